// The product's web site served on 127.0.0.1 from a thread of the test, on a
// free port or on one the test reserved before.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "outside/website/SiteServer.h"

namespace pictaro::test {

class LocalWebSite {
 public:
  explicit LocalWebSite(int port = 0) : FServer(PICTARO_WEBSITE_ROOT) {
    if (FServer.Bind(port)) FThread = std::thread([this] { FServer.Listen(); });
  }
  ~LocalWebSite() {
    FServer.Stop();
    if (FThread.joinable()) FThread.join();
  }
  LocalWebSite(const LocalWebSite&) = delete;
  LocalWebSite& operator=(const LocalWebSite&) = delete;

  bool Serving() const { return FThread.joinable(); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(FServer.Port()); }

  // A port of 127.0.0.1 that nothing listens on now: connections to it are
  // refused until a site takes it.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
  }

 private:
  website::SiteServer FServer;
  std::thread FThread;
};

}  // namespace pictaro::test
