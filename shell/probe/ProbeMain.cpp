// pictaro-probe: shows what the program sees in its files and inputs, as JSON.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "shell/probe/Probe.h"

namespace {

using namespace pictaro::probe;

// One row per command: Name is matched against the first argument, Usage is printed in the help,
// and Run returns the exit status.
struct Command {
  std::string_view Name;
  std::string_view Usage;
  int (*Run)(Args);
};

constexpr Command Commands[] = {
    {"project", "project FILE", ProbeProject},
    {"url", "url TEXT [--modern-web]", ProbeUrl},
    {"resolve", "resolve REF BASE", ProbeResolve},
    {"links",
     "links FILE [--base URL] [--tags N] [--relative] [--start N] [--end N] [--modern-web]",
     ProbeLinks},
    {"crawl",
     "crawl PAGE --start URL [--parent URL] [--level N] [--max-levels N] [--max-pages N]\n"
     "                      [--max-images N] [--pages N] [--images N] [--img-ext LIST]\n"
     "                      [--page-ext LIST] [--queued URL]... [--modern-web]",
     ProbeCrawl},
};

int Usage() {
  std::fputs("usage:\n", stderr);
  // A string_view need not end in a null, so its length is passed as the precision.
  for (const Command& command : Commands)
    std::fprintf(stderr, "  pictaro-probe %.*s\n", static_cast<int>(command.Usage.size()),
                 command.Usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // argc is at least 2 here, so argv + 2 is at most the end; with nothing after the command name
  // the range is empty.
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Command& command : Commands) {
    if (command.Name != argv[1]) continue;
    // An exception from a command ends with status 1, apart from the 2 that wrong usage gives.
    try {
      return command.Run(args);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  return Usage();
}
