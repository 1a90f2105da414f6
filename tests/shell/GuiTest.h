// What the window tests share: the program's own application object, so errors
// reach the error box as in the program, modal windows, and keys.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "platform/gui/Application.h"
#include "tests/QtApp.h"

namespace pictaro::test {

// How often the program was asked to terminate.
inline int TerminateRequests = 0;

class GuiEnvironment : public QtAppEnvironment<gui::TApplication> {
 protected:
  // A test program never ends when a test asks for it; tests read the count.
  void Started() override {
    gui::SetTerminateHandler([] { ++TerminateRequests; });
  }
};

inline const testing::Environment* const GuiEnvironmentInstalled =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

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

}  // namespace pictaro::test
