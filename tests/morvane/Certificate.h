// A certificate made by a test for its own https server: a self-signed
// certificate authority for 127.0.0.1 and localhost, valid for a day, with its
// private key, written as PEM files.
#pragma once

#include <string>

namespace morvane::test {

struct CertificateFiles {
  std::string Certificate;  // the certificate, PEM: also the file a client trusts
  std::string Key;          // its private key, PEM
};

// Writes cert.pem and key.pem into folder (with a trailing '/'); fails the
// test and returns empty names when OpenSSL cannot make them.
CertificateFiles MakeCertificate(const std::string& folder);

}  // namespace morvane::test
