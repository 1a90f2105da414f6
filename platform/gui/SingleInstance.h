// One running copy of the program per program folder. The copy that runs holds
// a window class named after the folder's identity (its device and inode, so
// every path to the folder meets the same class while a copy of the folder
// elsewhere is an installation of its own) and listens for a later copy's
// request to come forward. The class goes with its process, however it ends.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "platform/WindowClass.h"

class QLocalServer;

namespace pictaro::gui {

class TSingleInstance : public QObject {
 public:
  explicit TSingleInstance(const std::string& programDir);
  ~TSingleInstance() override;

  // Whether this is the one running copy of its folder.
  bool First() const { return FHolder && FHolder->Held(); }
  // In a later copy: asks the running copy to come forward (without waiting
  // for it to do so).
  void ActivateRunning() const;
  // In the running copy: what a later copy's request does.
  std::function<void()> OnActivate;

 private:
  void Listen();

  std::string FClassName;
  std::unique_ptr<platform::WindowClassHolder> FHolder;
  QLocalServer* FServer = nullptr;
};

}  // namespace pictaro::gui
