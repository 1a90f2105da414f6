#include "components/DirWatch.h"

#include "components/WaitThread.h"
#include "platform/gui/Dialogs.h"

namespace pictaro {

TDirWatch::TDirWatch(QObject* owner) : QObject(owner) {}

TDirWatch::~TDirWatch() { SetActive(false); }

void TDirWatch::SetPathName(const std::string& value) {
  std::string path = value;
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path == FPathName) return;
  FPathName = path;
  if (FActive) Restart();
}

void TDirWatch::SetWatchSubtree(bool value) {
  if (value == FWatchSubtree) return;
  FWatchSubtree = value;
  if (FActive) Restart();
}

void TDirWatch::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    StartWorker();
  else
    StopWorker();
  FActive = value;
}

void TDirWatch::StartWorker() {
  FWorker = std::make_unique<TWaitThread>(this, FPathName, FWatchSubtree, ++FGeneration);
  FWorker->Start();
}

// The worker ends at once; whatever it already handed over is ignored, since
// the generation moves on.
void TDirWatch::StopWorker() {
  ++FGeneration;
  FWorker.reset();
}

void TDirWatch::Restart() {
  StopWorker();
  StartWorker();
}

const TDirWatch::TNotifyEvent& TDirWatch::ChangeEvent(int index) const {
  const TNotifyEvent* events[] = {&OnFileNameChanged, &OnDirNameChanged, &OnAttributesChanged,
                                  &OnSizeChanged, &OnLastWriteChanged};
  return *events[index];
}

void TDirWatch::ChangeNotified(std::uint64_t generation, int index) {
  if (generation != FGeneration) return;
  // A copy, so that the handler may reassign its own event.
  const TNotifyEvent handler = ChangeEvent(index);
  if (handler) handler(this);
}

void TDirWatch::WorkerEnded(std::uint64_t generation, int errCode) {
  if (generation != FGeneration) return;
  bool showMsg = true;
  if (OnError) {
    const TErrorEvent handler = OnError;
    handler(errCode, showMsg);
  }
  if (showMsg)
    gui::ShowMessageBox(gui::TMsgDlgType::mtInformation,
                        "Cannot watch directory. Error code " + std::to_string(errCode));
  // The handler or the message box may have stopped or restarted the watch.
  if (generation != FGeneration) return;
  StopWorker();
  FActive = false;
}

}  // namespace pictaro
