// The local web site's server: serves the files of one folder on 127.0.0.1,
// GET and HEAD only, never outside that folder, and logs nothing.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

namespace website {

class SiteServer {
 public:
  // The largest file served.
  static constexpr std::uint64_t MaxFileSize = std::uint64_t{64} << 20;

  // Serves the folder root. Throws std::runtime_error when it is no folder.
  explicit SiteServer(const std::string& root);
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // Takes the port on 127.0.0.1 (0: any free port). False when it cannot.
  bool Bind(int port);
  int Port() const { return FPort; }
  // Serves requests until Stop is called (from any thread).
  void Listen();
  void Stop();

 private:
  void Serve(const httplib::Request& request, httplib::Response& response) const;

  int FRootFd = -1;
  int FPort = 0;
  httplib::Server FServer;
};

}  // namespace website
