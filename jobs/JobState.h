// A job's state, as the download manager's state file tells it. The program
// writes jsQueued when it submits a job; the download manager moves it on and
// ends it as cancelled, failed or done. jsNoState stands for a state file that
// is missing or holds nothing usable. Other values belong to the download
// manager; the type holds any of them.
#pragma once

namespace pictaro {

enum TJobState : int {
  jsQueued = 2,
  jsFetching = 3,
  jsCancelled = 6,
  jsFailed = 7,
  jsDone = 8,
  jsNoState = 100,
};

// Whether a job in this state is over: nothing changes it afterwards, and its
// files may go.
constexpr bool IsFinishedJobState(TJobState state) {
  return state == jsCancelled || state == jsFailed || state == jsDone || state == jsNoState;
}

}  // namespace pictaro
