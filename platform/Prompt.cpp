/*
 * Sends questions and messages to one process-wide prompter, held in an atomic pointer that starts
 * at a console fallback and is never null.
 */
#include "platform/Prompt.h"

#include <atomic>
#include <cstdio>

namespace pictaro::platform {

namespace {

class ConsolePrompter final : public Prompter {
 public:
  bool Confirm(const std::string& message) override {
    std::fprintf(stderr, "%s [No]\n", message.c_str());
    return false;
  }
  void ShowMessage(const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
};

ConsolePrompter consolePrompter;
std::atomic<Prompter*> current{&consolePrompter};

}  // namespace

Prompter* SetPrompter(Prompter* prompter) {
  Prompter* previous = current.exchange(prompter ? prompter : &consolePrompter);
  // The fallback is reported as nullptr, so a caller can pass the result back to SetPrompter to
  // restore whatever was installed before.
  return previous == &consolePrompter ? nullptr : previous;
}

bool Confirm(const std::string& message) { return current.load()->Confirm(message); }

void ShowMessage(const std::string& message) { current.load()->ShowMessage(message); }

}  // namespace pictaro::platform
