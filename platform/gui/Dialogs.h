// The one layer through which the program asks and tells the user: confirmation
// boxes (Yes/No), message boxes (OK), the single-line input box and the standard
// error box. Tests install an answerer and no box is shown; without one, a real
// modal box opens (its loop keeps running timers and queued calls).
#pragma once

#include <optional>
#include <string>

namespace pictaro::gui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

class TAnswerer {
 public:
  virtual ~TAnswerer() = default;
  // A confirmation box with Yes and No: true on Yes.
  virtual bool Confirm(const std::string& message) = 0;
  // A message box with one OK button (the error box is one of type mtError).
  virtual void Message(TMsgDlgType type, const std::string& message) = 0;
  // An input box: the text on OK, nothing on Cancel.
  virtual std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultText) = 0;
};

// Installs the answerer (not owned; nullptr brings back the real boxes) and
// returns the previous one.
TAnswerer* SetAnswerer(TAnswerer* answerer);

// Yes/No; only Yes proceeds.
bool Confirm(const std::string& message);
// A message box of the type with one OK button.
void ShowMessageBox(TMsgDlgType type, const std::string& message);
// The standard error box: the message and one OK button.
void ShowErrorBox(const std::string& message);
// Caption, prompt and a line of text: true on OK with value set to the text;
// false on Cancel, value unchanged.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

// True while a standard error box is open: work that would raise the same error
// again (the page timer) waits until it is closed.
bool ErrorBoxShowing();

}  // namespace pictaro::gui
