/*
 * Turns the command line and the data folder's morvane.ini into one Settings value, and holds the
 * usage text. LoadSettings first walks the arguments, because the data folder they name decides
 * which settings file is read. Numbers given as options wait as text until that file has been
 * applied, then are checked and written over its values. Options and file keys share one table of
 * names, ranges and setters, so both pass the same checks. A bad number, an unknown option or a
 * missing value ends the load with an exception.
 */
#include "outside/morvane/Settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/Profile.h"

namespace morvane {

using pictaro::Exception;
using pictaro::Format;
namespace platform = pictaro::platform;

// The defaults in parentheses are typed by hand: they repeat the initial values in Settings
// (67108864 is 64 << 20), so a change to one needs the other.
const char* const Usage =
    "Usage: morvane [--dir D] [options]      fetch the jobs in D/Data/Jobs until stopped\n"
    "       morvane --register [--dir D]     write the registry values and exit\n"
    "       morvane --status [--dir D]       list the jobs and their states\n"
    "       morvane --cancel JOBID [--dir D] cancel a job that is not finished\n"
    "Options (also keys of section [Settings] in D/morvane.ini):\n"
    "  --parallel N         MaxParallel     transfers at the same time (6)\n"
    "  --per-host N         MaxPerHost      transfers to one host at the same time (2)\n"
    "  --max-size BYTES     MaxFileSize     largest file fetched (67108864)\n"
    "  --connect-timeout S  ConnectTimeout  seconds to connect (30)\n"
    "  --stall-seconds S    StallSeconds    span over which MinSpeed is kept (60)\n"
    "  --min-speed BYTES    MinSpeed        bytes a second a transfer keeps up (1024)\n"
    "  --max-seconds S      MaxSeconds      longest a transfer may take (1800)\n"
    "  --rescan-seconds S   RescanSeconds   folder rescan period (3)\n"
    "  --extra-ca FILE      ExtraCaFile     PEM certificates trusted for https besides\n"
    "                                       the system's (none)\n"
    "  --exit-when-idle     stop once no job is left to fetch\n"
    "D defaults to $MORVANE_HOME, else the executable's folder; installed for everyone\n"
    "(a folder this user cannot write, or one marked installed-for-everyone),\n"
    "$XDG_DATA_HOME/morvane (~/.local/share/morvane).\n";

namespace {

constexpr const char* SettingsSection = "Settings";

// Takes plain decimal digits only: from_chars skips no blanks and reads no plus sign or "0x"
// prefix. "12x" stops short of the end, an empty text has no digits and a number beyond 64 bits
// reports an error, so each is refused like one outside min to max. The name is the option or the
// key, whichever the user wrote.
std::uint64_t ParseNumber(const std::string& name, const std::string& text, std::uint64_t min,
                          std::uint64_t max) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw Exception(Format("Bad value for %s: \"%s\"", name.c_str(), text.c_str()));
  return value;
}

// Max must fit the field that Apply writes, since most setters narrow the number to int with no
// check of their own.
struct NumberSetting {
  const char* Option;
  const char* Key;
  std::uint64_t Min;
  std::uint64_t Max;
  std::function<void(Settings&, std::uint64_t)> Apply;
};

// Built once and never changed, so pointers to its entries stay valid and can serve as keys in
// LoadSettings. The minimum of 1 keeps out zero, which libcurl reads as no limit or its own
// default for the timeouts and the low speed check.
const std::vector<NumberSetting>& NumberSettings() {
  static const std::vector<NumberSetting> table = {
      {"--parallel", "MaxParallel", 1, 100,
       [](Settings& s, std::uint64_t v) { s.MaxParallel = static_cast<int>(v); }},
      {"--per-host", "MaxPerHost", 1, 100,
       [](Settings& s, std::uint64_t v) { s.MaxPerHost = static_cast<int>(v); }},
      {"--max-size", "MaxFileSize", 1, std::uint64_t{1} << 50,
       [](Settings& s, std::uint64_t v) { s.MaxFileSize = v; }},
      {"--connect-timeout", "ConnectTimeout", 1, 3600,
       [](Settings& s, std::uint64_t v) { s.ConnectTimeout = static_cast<int>(v); }},
      {"--stall-seconds", "StallSeconds", 1, 3600,
       [](Settings& s, std::uint64_t v) { s.StallSeconds = static_cast<int>(v); }},
      {"--min-speed", "MinSpeed", 1, 1 << 30,
       [](Settings& s, std::uint64_t v) { s.MinSpeed = static_cast<int>(v); }},
      {"--max-seconds", "MaxSeconds", 1, 7 * 24 * 3600,
       [](Settings& s, std::uint64_t v) { s.MaxSeconds = static_cast<int>(v); }},
      {"--rescan-seconds", "RescanSeconds", 1, 3600,
       [](Settings& s, std::uint64_t v) { s.RescanSeconds = static_cast<int>(v); }},
  };
  return table;
}

const NumberSetting* FindOption(const std::string& option) {
  for (const auto& setting : NumberSettings())
    if (option == setting.Option) return &setting;
  return nullptr;
}

// $MORVANE_HOME, else the executable's folder, or the user's own data folder
// when the program is installed for everyone.
std::string DefaultDataDir() {
  const char* home = std::getenv("MORVANE_HOME");
  if (home && *home) return home;
  return platform::FindInstallPlace(platform::ExecutableDir(), "morvane").DataDir;
}

// The folder is registered for other programs to find: always a full path,
// without a trailing separator unless it is the root.
std::string FullPath(const std::string& folder) {
  // Resolves "." and ".." in the text alone, without looking at links: "/srv/a/../b/" becomes
  // "/srv/b/", and loses its last slash below.
  const std::filesystem::path full = std::filesystem::absolute(folder).lexically_normal();
  if (full == full.root_path()) return full.string();
  return platform::ExcludeTrailingDelimiter(full.string());
}

// Needs DataDir set. A key that is missing or empty leaves the default in place; a bad number
// fails even when an option would override it.
void ReadSettingsFile(Settings& settings) {
  const platform::IniFile ini(platform::JoinPath(settings.DataDir, "morvane.ini"));
  settings.ExtraCaFile = ini.ReadString(SettingsSection, "ExtraCaFile", "");
  for (const auto& setting : NumberSettings()) {
    const std::string text = ini.ReadString(SettingsSection, setting.Key, "");
    if (!text.empty())
      setting.Apply(settings, ParseNumber(setting.Key, text, setting.Min, setting.Max));
  }
}

}  // namespace

Settings LoadSettings(const std::vector<std::string>& args) {
  Settings settings;
  std::string dir;
  // Keyed by table entry, so an option given twice keeps its last value.
  std::map<const NumberSetting*, std::string> overrides;
  std::optional<std::string> extraCaFile;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not take it for an option; whatever follows is
    // accepted, even text starting with "--".
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw Exception(Format("Missing value after %s", arg.c_str()));
      return args[++i];
    };
    if (arg == "--register") {
      settings.Action = Command::Register;
    } else if (arg == "--status") {
      settings.Action = Command::Status;
    } else if (arg == "--cancel") {
      settings.Action = Command::Cancel;
      settings.CancelJobId = value();
    } else if (arg == "--help" || arg == "-h") {
      settings.Action = Command::Help;
    } else if (arg == "--exit-when-idle") {
      settings.ExitWhenIdle = true;
    } else if (arg == "--extra-ca") {
      extraCaFile = value();
    } else if (arg == "--dir") {
      dir = value();
    } else if (const NumberSetting* setting = FindOption(arg)) {
      overrides[setting] = value();
    } else {
      throw Exception(Format("Unknown option %s", arg.c_str()));
    }
  }
  settings.DataDir = FullPath(dir.empty() ? DefaultDataDir() : dir);
  ReadSettingsFile(settings);
  for (const auto& [setting, text] : overrides)
    setting->Apply(settings, ParseNumber(setting->Option, text, setting->Min, setting->Max));
  // Being optional, an empty name given on the command line still replaces the file's, which
  // leaves no extra certificates.
  if (extraCaFile) settings.ExtraCaFile = *extraCaFile;
  // A relative file name means the same whatever folder the program runs in.
  if (!settings.ExtraCaFile.empty() && !settings.ExtraCaFile.starts_with('/')) {
    settings.ExtraCaFile = platform::JoinPath(settings.DataDir, settings.ExtraCaFile);
  }
  return settings;
}

}  // namespace morvane
