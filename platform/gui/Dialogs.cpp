/*
 * Asks and tells the user through one switch: each box goes to the installed answerer if there is
 * one, and otherwise to a modal Qt box over the active window. Error boxes pass through
 * ShowMessageBox like the others, but are counted while open so that ErrorBoxShowing can report
 * them.
 */
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/gui/Utf8.h"

namespace pictaro::gui {

namespace {

TAnswerer* answerer = nullptr;
// A count, not a flag: a modal box keeps timers running, so a second error box can open over the
// first, and closing one must not hide the other.
int errorBoxes = 0;

QWidget* Owner() { return QApplication::activeWindow(); }

QString Title() { return QApplication::applicationDisplayName(); }

}  // namespace

TAnswerer* SetAnswerer(TAnswerer* value) {
  TAnswerer* previous = answerer;
  answerer = value;
  return previous;
}

bool Confirm(const std::string& message) {
  if (answerer) return answerer->Confirm(message);
  return QMessageBox::question(Owner(), Title(), Text(message), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

void ShowMessageBox(TMsgDlgType type, const std::string& message) {
  if (answerer) return answerer->Message(type, message);
  QMessageBox::Icon icon = QMessageBox::Information;
  if (type == TMsgDlgType::mtError) icon = QMessageBox::Critical;
  if (type == TMsgDlgType::mtWarning) icon = QMessageBox::Warning;
  if (type == TMsgDlgType::mtConfirmation) icon = QMessageBox::Question;
  QMessageBox box(icon, Title(), Text(message), QMessageBox::Ok, Owner());
  box.exec();
}

void ShowErrorBox(const std::string& message) {
  ++errorBoxes;
  struct Closed {
    // The destructor takes the count back even when showing the box throws.
    ~Closed() { --errorBoxes; }
  } closed;
  ShowMessageBox(TMsgDlgType::mtError, message);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  if (answerer) {
    // The current value goes in as the default text and is overwritten only by an answer.
    const auto answer = answerer->Input(caption, prompt, value);
    if (!answer) return false;
    value = *answer;
    return true;
  }
  bool ok = false;
  const QString text = QInputDialog::getText(Owner(), Text(caption), Text(prompt),
                                             QLineEdit::Normal, Text(value), &ok);
  if (!ok) return false;
  const QByteArray bytes = text.toUtf8();
  value.assign(bytes.constData(), std::size_t(bytes.size()));
  return true;
}

bool ErrorBoxShowing() { return errorBoxes > 0; }

}  // namespace pictaro::gui
