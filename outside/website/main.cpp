// pictaro-website: serves the product's web site on this machine, so the
// Help menu's pages and the sample project work without the internet.
//
//   pictaro-website [--port N] [--root DIR]
//
// The site folder is DIR, by default the folder "site" beside the executable;
// the port is N (0 takes any free port), by default 8468. It listens on
// 127.0.0.1 only, prints the address it serves, and stops on SIGINT or SIGTERM.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "outside/website/SiteServer.h"
#include "platform/Files.h"

namespace {

constexpr int DefaultPort = 8468;

struct Options {
  int Port = DefaultPort;
  std::string Root;
};

int Usage() {
  std::fputs("usage: pictaro-website [--port N] [--root DIR]\n", stderr);
  return 2;
}

bool ParsePort(std::string_view text, int& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    if (option == "--port") {
      if (!ParsePort(value, options.Port)) return false;
    } else if (option == "--root") {
      options.Root = value;
    } else {
      return false;
    }
  }
  if (options.Root.empty()) options.Root = pictaro::platform::ExecutableDir() + "/site";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();

  // The stop signals are taken by one thread that ends the server; blocked
  // before the server starts its own threads, so none of them receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    website::SiteServer server(options.Root);
    if (!server.Bind(options.Port)) {
      std::fprintf(stderr, "pictaro-website: cannot listen on 127.0.0.1:%d\n", options.Port);
      return 1;
    }
    std::thread stopper([&server, &stopSignals] {
      int received = 0;
      sigwait(&stopSignals, &received);
      server.Stop();
    });
    std::printf("Serving %s at http://127.0.0.1:%d/\n", options.Root.c_str(), server.Port());
    std::fflush(stdout);
    server.Listen();
    // Listen also ends on its own (a failure): wake the stopper to finish.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pictaro-website: %s\n", error.what());
    return 1;
  }
  return 0;
}
