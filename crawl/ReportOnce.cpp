/*
 * Runs retried work and keeps each item's latest failure in one map, which decides whether the
 * next failure is thrown or swallowed.
 */
#include "crawl/ReportOnce.h"

#include <algorithm>
#include <exception>

namespace pictaro {

bool TReportOnce::Attempt(const std::string& item, const std::string& group,
                          const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    const std::string message = error.what();
    // Searched before this item's entry is replaced, so its own last failure counts; messages A,
    // B, A from a lone item are all thrown.
    const bool reported = std::any_of(FFailures.begin(), FFailures.end(), [&](const auto& failure) {
      return failure.second.Group == group && failure.second.Message == message;
    });
    FFailures[item] = {group, message};
    if (reported) return false;
    throw;
  }
  // Other items' failures stay, so GroupFailed can still be true.
  FFailures.erase(item);
  return true;
}

void TReportOnce::Forget(const std::function<bool(const std::string& item)>& gone) {
  std::erase_if(FFailures, [&](const auto& failure) { return gone(failure.first); });
}

bool TReportOnce::GroupFailed(const std::string& group) const {
  return std::any_of(FFailures.begin(), FFailures.end(),
                     [&](const auto& failure) { return failure.second.Group == group; });
}

}  // namespace pictaro
