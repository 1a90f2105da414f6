#include "outside/morvane/StateFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/Exception.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"

namespace morvane {

namespace platform = pictaro::platform;

namespace {

// State files hold a few short lines; anything much larger is not one.
constexpr std::uint64_t StateFileMax = 1 << 20;

JobState StateOf(const platform::ProfileText& text) {
  JobState state;
  state.State =
      platform::ParseProfileInteger(text.Find("STATE", "State").value_or("")).value_or(StateNone);
  state.IfRange = text.Find("RESUME", "IfRange").value_or("");
  return state;
}

}  // namespace

const char* StateName(int state) {
  switch (state) {
    case StateQueued:
      return "queued";
    case StateFetching:
      return "fetching";
    case StateCancelled:
      return "cancelled";
    case StateFailed:
      return "failed";
    case StateDone:
      return "done";
    case StateNone:
      return "none";
    default:
      return "unknown";
  }
}

StateFile::StateFile(std::string path) : FFile(std::move(path), StateFileMax) {}

JobState StateFile::Read() {
  std::string bytes;
  if (!FFile.Read(bytes)) return {};
  return StateOf(platform::ProfileText::Parse(bytes));
}

StateChange StateFile::Change(int state, std::initializer_list<int> allowed,
                              const std::string* ifRange) {
  const auto fail = [&] {
    throw pictaro::Exception(pictaro::Format("Unable to write to %s", FFile.Path().c_str()));
  };
  const auto isAllowed = [&](int current) {
    return std::find(allowed.begin(), allowed.end(), current) != allowed.end();
  };
  std::string bytes;
  if (!FFile.Read(bytes)) {
    if (errno == ENOENT) return StateChange::Gone;
    fail();
  }
  platform::ProfileText text = platform::ProfileText::Parse(bytes);
  if (!isAllowed(StateOf(text).State)) return StateChange::Refused;
  text.Set("STATE", "State", std::to_string(state));
  if (ifRange) text.Set("RESUME", "IfRange", *ifRange);
  // The file may have changed since it was read: the exchange hands back what
  // it held at that instant, and a state that may not be replaced is put back.
  std::string previous;
  if (!FFile.Replace(text.Format(), previous)) {
    if (errno == ENOENT) return StateChange::Gone;
    fail();
  }
  if (isAllowed(StateOf(platform::ProfileText::Parse(previous)).State)) return StateChange::Made;
  std::string ours;
  if (!FFile.Replace(previous, ours)) {
    if (errno == ENOENT) return StateChange::Gone;
    fail();
  }
  return StateChange::Refused;
}

}  // namespace morvane
