// What each kind of script dialog says, offers and, with nobody to ask, answers.
#include <gtest/gtest.h>

#include "framework/core/desktop/script_dialogs.hpp"

namespace kestrin::framework {
namespace {

std::string buttons_of(const ScriptDialogText& text) {
  std::string out;
  for (const auto& button : text.buttons) out += button.label + (button.accepts ? "+ " : "- ");
  return out;
}

TEST(ScriptDialogs, EachKindSaysAndOffersItsOwn) {
  struct Case {
    ScriptDialogKind kind;
    bool question;
    const char* message;
    const char* secondary;
    const char* buttons;
    bool dismissed;
  } cases[] = {
      {ScriptDialogKind::alert, false, "the page's words", "", "_OK+ ", false},
      {ScriptDialogKind::confirm, false, "the page's words", "", "_Cancel- _OK+ ", false},
      {ScriptDialogKind::prompt, false, "the page's words", "", "_Cancel- _OK+ ", false},
      // The page's own words never ask whether to leave: a page could word it to keep the user.
      {ScriptDialogKind::leaving, true, "Leave this page?", "Changes you made may not be saved.", "_Stay- _Leave+ ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ScriptDialogText text = script_dialog_text(c.kind, "the page's words");
    EXPECT_EQ(text.question, c.question);
    EXPECT_EQ(text.message, c.message);
    EXPECT_EQ(text.secondary, c.secondary);
    EXPECT_EQ(buttons_of(text), c.buttons);
    EXPECT_EQ(dismissed_confirmation(c.kind), c.dismissed);
  }
}

}  // namespace
}  // namespace kestrin::framework
