/*
 * Checks that an installed prompter receives the questions and messages, and that without one
 * Confirm answers no.
 */
#include "platform/Prompt.h"

#include <gtest/gtest.h>

namespace pictaro::platform {
namespace {

class Answering : public Prompter {
 public:
  bool Confirm(const std::string& message) override {
    asked = message;
    return true;
  }
  void ShowMessage(const std::string& message) override { shown = message; }
  std::string asked, shown;
};

TEST(Prompt, InstalledPrompterAnswersAndDefaultSaysNo) {
  Answering answering;
  EXPECT_EQ(SetPrompter(&answering), nullptr);
  EXPECT_TRUE(Confirm("Start it now?"));
  ShowMessage("Hello");
  EXPECT_EQ(answering.asked, "Start it now?");
  EXPECT_EQ(answering.shown, "Hello");
  // Takes the local prompter out again before it goes out of scope; the previous one is handed
  // back.
  EXPECT_EQ(SetPrompter(nullptr), &answering);
  EXPECT_FALSE(Confirm("Start it now?"));
}

}  // namespace
}  // namespace pictaro::platform
