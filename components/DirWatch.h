// TDirWatch: a non-visual component that watches one folder and raises an event
// on the main thread for each kind of change. The waiting happens on a worker
// thread (TWaitThread), so the user interface never blocks on the file system.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pictaro {

class TWaitThread;

class TDirWatch : public QObject {
 public:
  using TNotifyEvent = std::function<void(TDirWatch* sender)>;
  // errCode: the system error code the watch ended with; showMsg is true on
  // entry, set it to false to suppress the standard message.
  using TErrorEvent = std::function<void(int errCode, bool& showMsg)>;

  explicit TDirWatch(QObject* owner = nullptr);
  ~TDirWatch() override;

  // The watched folder, held without a trailing separator.
  const std::string& PathName() const { return FPathName; }
  void SetPathName(const std::string& value);
  bool WatchSubtree() const { return FWatchSubtree; }
  void SetWatchSubtree(bool value);
  bool Active() const { return FActive; }
  void SetActive(bool value);

  // Raised on the main thread with this component as sender, only when assigned.
  TNotifyEvent OnFileNameChanged;    // a file was created, deleted or renamed
  TNotifyEvent OnDirNameChanged;     // a folder was created, deleted or renamed
  TNotifyEvent OnAttributesChanged;  // attributes of an entry changed
  TNotifyEvent OnSizeChanged;        // the size of a file changed
  TNotifyEvent OnLastWriteChanged;   // the last-write time of a file changed
  TErrorEvent OnError;               // the watch ended by itself

 private:
  friend class TWaitThread;

  void StartWorker();
  void StopWorker();
  void Restart();
  const TNotifyEvent& ChangeEvent(int index) const;
  // Called on the main thread by the worker of the given generation.
  void ChangeNotified(std::uint64_t generation, int index);
  void WorkerEnded(std::uint64_t generation, int errCode);

  std::string FPathName;
  bool FWatchSubtree = false;
  bool FActive = false;
  std::unique_ptr<TWaitThread> FWorker;
  std::uint64_t FGeneration = 0;  // of the current worker; each start and stop moves it on
};

}  // namespace pictaro
