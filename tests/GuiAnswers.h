// Answers the program's message, confirmation and input boxes in tests: each box
// is recorded, and its answer taken from what the test queued (Yes, OK with a
// text) or, when nothing is queued, No and Cancel.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Dialogs.h"

namespace pictaro::test {

class GuiAnswers : public gui::TAnswerer {
 public:
  GuiAnswers() { FPrevious = gui::SetAnswerer(this); }
  ~GuiAnswers() override { gui::SetAnswerer(FPrevious); }
  GuiAnswers(const GuiAnswers&) = delete;
  GuiAnswers& operator=(const GuiAnswers&) = delete;

  bool Confirm(const std::string& message) override {
    Asked.push_back(message);
    if (OnBox) OnBox();
    if (Yes.empty()) return false;
    const bool answer = Yes.front();
    Yes.pop_front();
    return answer;
  }
  void Message(gui::TMsgDlgType type, const std::string& message) override {
    (type == gui::TMsgDlgType::mtError ? Errors : Shown).push_back(message);
    if (OnBox) OnBox();
  }
  std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                   const std::string&) override {
    Asked.push_back(caption + ": " + prompt);
    if (OnBox) OnBox();
    if (Texts.empty()) return std::nullopt;
    auto answer = Texts.front();
    Texts.pop_front();
    return answer;
  }

  std::deque<bool> Yes;                          // answers to confirmations, in order
  std::deque<std::optional<std::string>> Texts;  // answers to input boxes (nullopt: Cancel)
  std::vector<std::string> Asked;                // confirmations and input prompts
  std::vector<std::string> Errors;               // standard error boxes
  std::vector<std::string> Shown;                // other message boxes
  std::function<void()> OnBox;                   // runs while a box is "open"

 private:
  gui::TAnswerer* FPrevious = nullptr;
};

}  // namespace pictaro::test
