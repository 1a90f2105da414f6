// Errors of work that is tried again and again (a delivered page, a journal,
// the index page) reach the user once. Items belong to a group (the project
// whose page or journal it is): a failure is reported unless an item of the
// same group failed with the same message before, and kept quiet while it
// keeps failing that way. A success, or the item's file going away, forgets
// the item's failure.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace pictaro {

class TReportOnce {
 public:
  // Runs step for item of group. A failure already reported in the group with
  // the same message returns false; any other failure reaches the caller.
  // True when the step succeeded.
  bool Attempt(const std::string& item, const std::string& group,
               const std::function<void()>& step);
  // Forgets the failures of items for which gone says true.
  void Forget(const std::function<bool(const std::string& item)>& gone);
  // Whether an item of the group failed (and was not forgotten since).
  bool GroupFailed(const std::string& group) const;

 private:
  struct TFailure {
    std::string Group;
    std::string Message;
  };
  std::map<std::string, TFailure> FFailures;  // by item
};

}  // namespace pictaro
