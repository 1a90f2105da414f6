// Questions and messages for the user. The main window installs a prompter that
// shows message boxes; tests install one that answers and records; without one,
// messages go to standard error and every question is answered No.
#pragma once

#include <string>

namespace pictaro::platform {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A confirmation box with the buttons Yes and No: true on Yes.
  virtual bool Confirm(const std::string& message) = 0;
  // A message box with one OK button.
  virtual void ShowMessage(const std::string& message) = 0;
};

// Installs the prompter (not owned; nullptr restores the default) and returns
// the previous one.
Prompter* SetPrompter(Prompter* prompter);

bool Confirm(const std::string& message);
void ShowMessage(const std::string& message);

}  // namespace pictaro::platform
