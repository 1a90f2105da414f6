// Certificate authorities trusted for https besides the system's: the
// certificates of one PEM file, read once when the program starts, so that a
// server with a certificate of its own (a test's, an intranet's) is verified
// like any other instead of going unchecked.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace morvane {

class ExtraTrust {
 public:
  // Fails with "Cannot read certificates from %s" when the file cannot be read
  // or holds no certificate.
  explicit ExtraTrust(const std::string& pemFile);
  ~ExtraTrust();
  ExtraTrust(const ExtraTrust&) = delete;
  ExtraTrust& operator=(const ExtraTrust&) = delete;

  // Has every connection of the transfer trust the certificates as well.
  void ApplyTo(CURL* easy) const;

 private:
  struct Certificates;
  std::unique_ptr<Certificates> FCertificates;
};

}  // namespace morvane
