// What every Qt test program shares: one application object for the whole
// program (installed once by the file that names its kind), running the event
// loop until something holds, and screenshots for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/TempDir.h"
#include "tests/Wait.h"

namespace pictaro::test {

// The test program's application: QCoreApplication for tests without windows,
// QGuiApplication or QApplication for those that draw, the program's own
// gui::TApplication where errors must reach the error box as in the program.
template <class App>
class QtAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Pictures shown leave their thumbnails here, never in the user's cache.
    setenv("XDG_CACHE_HOME", FCache.Path().c_str(), 1);
    FApp = std::make_unique<App>(FArgc, FArgv);
    Started();
  }
  void TearDown() override { FApp.reset(); }

 protected:
  virtual void Started() {}

 private:
  int FArgc = 1;
  char FName[8] = "tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<App> FApp;
  TempDir FCache;
};

// Runs the event loop for a while.
inline void ProcessEvents(std::chrono::milliseconds time = std::chrono::milliseconds(20)) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() holds; false when it still does not once the
// timeout has passed.
inline bool ProcessUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  return WaitUntil(done, timeout, [] { ProcessEvents(std::chrono::milliseconds(5)); });
}

// Runs every call queued for the main thread so far, and what they queue while
// the loop runs.
inline void ProcessQueued() {
  bool reached = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(ProcessUntil([&] { return reached; }));
  ProcessEvents(std::chrono::milliseconds(0));
}

// Saves the widget as PICTARO_SCREENSHOTS/name.png when that variable is set.
inline void Screenshot(QWidget& widget, const std::string& name) {
  const char* folder = std::getenv("PICTARO_SCREENSHOTS");
  if (!folder) return;
  widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace pictaro::test
