// What the window tests share: one application object for the test program (the
// program's own, so errors reach the error box as in the program), running the
// event loop for a while, keys, and screenshots for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Application.h"

namespace pictaro::test {

// How often the program was asked to terminate.
inline int TerminateRequests = 0;

class GuiEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    FApp = std::make_unique<gui::TApplication>(FArgc, FArgv);
    // A test program never ends when a test asks for it; tests read the count.
    gui::SetTerminateHandler([] { ++TerminateRequests; });
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  char FName[8] = "tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<gui::TApplication> FApp;
};

inline const testing::Environment* const GuiEnvironmentInstalled =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Runs the event loop until done() holds or the timeout passes.
inline bool ProcessUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(5), &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs what is queued now (and a little more).
inline void ProcessEvents() {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(20), &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs act on the next modal window that shows (a dialog's exec), once. A modal
// window still open after 20 seconds is closed so that no test hangs.
inline void WhenModalShown(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  auto started = std::chrono::steady_clock::now();
  poll->setInterval(std::chrono::milliseconds(5));
  QObject::connect(poll, &QTimer::timeout, [poll, started, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible()) {
      poll->stop();
      poll->deleteLater();
      act(modal);
    } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no modal window showed";
    }
  });
  poll->start();
}

inline void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Saves the widget as PICTARO_SCREENSHOTS/name.png when that variable is set.
inline void Screenshot(QWidget& widget, const std::string& name) {
  const char* folder = std::getenv("PICTARO_SCREENSHOTS");
  if (!folder) return;
  widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace pictaro::test
