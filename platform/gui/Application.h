// The application object. Its notify is the one place where an error that
// escapes a command or event handler, a timer tick or a queued call is caught
// and shown in the standard error box; the program then goes on with its next
// event. Help requests (F1 anywhere) go to one handler.
#pragma once

#include <QApplication>
#include <functional>

namespace pictaro::gui {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs on every help request of the application (F1 in any of its windows)
  // instead of the system's help.
  std::function<void()> OnHelp;
};

// Shows the error being handled in the standard error box. Call it only inside
// a catch block: the application's notify calls it, and so does work that must
// report an error and go on (a listing that continues past an unreadable file).
void ReportException();

// Asks the application to end: it ends as soon as its message loop takes over.
// Boxes shown meanwhile (during start-up, or a box already open) wait for their
// answer as always; the message loop then ends with exit code 0, and does not
// even start when the request came before it.
void Terminate();
// The program's message loop: runs until the main window closes or the
// program is asked to terminate, and returns the exit code.
int RunMessageLoop();
// What Terminate does; tests put a recorder here (nullptr: the real end).
// Returns the previous handler.
std::function<void()> SetTerminateHandler(std::function<void()> handler);

}  // namespace pictaro::gui
