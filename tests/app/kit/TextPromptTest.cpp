// The one-line text prompt: its texts, the keyboard focus on its input with
// the offered text selected, the typed answer on OK, the offered text kept
// on Cancel and the Help button only with a topic.
#include <gtest/gtest.h>

#include "app/kit/LTextPrompt.h"
#include "tests/app/kit/TextPromptSteps.h"

namespace pwtest {
namespace {

TEST(TextPrompt, AnswersOnOKAndKeepsTheTextOnCancel) {
  char text[kShortTextSize] = "offered";
  PromptSeen seen;
  bool ok = false;
  ASSERT_TRUE(RunModalWith(
      [&] {
        ok = RunTextPromptDialog(text, "Find the Payee", nullptr, "Enter the string you want to search for here.",
                                 nullptr, nullptr, "Search");
        return true;
      },
      {AnswerTextPrompt(&seen, "  typed text ", kCmdOK, "text-prompt")}));
  EXPECT_TRUE(ok);
  EXPECT_STREQ(text, "  typed text ");  // as typed: the caller trims
  EXPECT_EQ(seen.title, "Find the Payee");
  EXPECT_EQ(seen.label, "Enter the string you want to search for here.");
  EXPECT_EQ(seen.input, "offered");  // offered whole and selected
  EXPECT_TRUE(seen.inputFocused);
  EXPECT_EQ(seen.okTitle, "Search");
  EXPECT_FALSE(seen.help);

  // Cancel: the buffer keeps its text. Without a label the title names the
  // input; with a topic the Help button shows.
  ASSERT_TRUE(RunModalWith(
      [&] {
        ok = RunTextPromptDialog(text, "Name", nullptr, nullptr, "findtopic", nullptr, "OK");
        return true;
      },
      {AnswerTextPrompt(&seen, "lost", kCmdCancel)}));
  EXPECT_FALSE(ok);
  EXPECT_STREQ(text, "  typed text ");
  EXPECT_EQ(seen.label, "Name:");
  EXPECT_TRUE(seen.help);
}

}  // namespace
}  // namespace pwtest
