// What the download manager can be told: the data folder, the limits of its
// transfers and how it runs. Values come from "morvane.ini" in the data folder
// (section "Settings"), then from the command line, which wins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

enum class Command { Run, Register, Status, Cancel, Help };

struct Settings {
  Command Action = Command::Run;
  std::string DataDir;      // D: the executable's folder unless overridden
  std::string CancelJobId;  // for Command::Cancel
  int MaxParallel = 6;      // transfers at the same time
  int MaxPerHost = 2;       // transfers to one host at the same time
  std::uint64_t MaxFileSize = std::uint64_t{64} << 20;
  int ConnectTimeout = 30;    // seconds to establish a connection
  int StallSeconds = 60;      // the span over which a transfer must keep MinSpeed
  int MinSpeed = 1024;        // bytes a second, on average over StallSeconds
  int MaxSeconds = 1800;      // the longest one transfer may take
  int RescanSeconds = 3;      // safety net behind the folder notifications
  bool ExitWhenIdle = false;  // stop once no job is left to fetch
  // A PEM file of certificate authorities trusted for https besides the
  // system's (a relative path counts from the data folder); none when empty.
  std::string ExtraCaFile;
};

// Reads the command line (without the program name) and the settings file.
// Fails with a message for an unknown option or a bad number.
Settings LoadSettings(const std::vector<std::string>& args);

extern const char* const Usage;

}  // namespace morvane
