// The layouts of the login, Change Password Settings and Remove Password
// dialogs: each opens at its descriptor size with its controls in place and
// runs modally (Help, Escape); the password fields hide their text and the
// login's first line is centred.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/settings/LPasswordDialogs.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordDialogChecks.h"

namespace pwtest {
namespace {

const RecordDialogCase kDialogs[] = {
    {"password-prompt-dialog", &kPasswordPromptDialogInfo, &kPasswordPromptTable},
    {"change-password-dialog", &kChangePasswordDialogInfo, &kChangePasswordTable},
    {"remove-password-dialog", &kRemovePasswordDialogInfo, &kRemovePasswordTable},
};

TEST(PasswordDialogsLayout, EveryLayoutOpensWithItsControlsInPlaceAndNothingOverlapping) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogLayout(c);
}

TEST(PasswordDialogsLayout, EveryDialogRunsModallyHelpOpensItsTopicEscapeCancels) {
  for (const RecordDialogCase& c : kDialogs) CheckRecordDialogRunsModally(c);
}

// The fields that take a password hide their text, the hint and the
// recovery address do not.
TEST(PasswordDialogsFields, PasswordFieldsHideTheirText) {
  const RecordDialogFieldsCase cases[] = {
      {&kPasswordPromptDialogInfo, {107}, {}},
      {&kChangePasswordDialogInfo, {103, 106, 108}, {112, 114}},
      {&kRemovePasswordDialogInfo, {104}, {}},
  };
  for (const RecordDialogFieldsCase& c : cases) CheckRecordDialogFieldsHideOnlyPasswords(c);
}

// The prompt's first line is centred over the full width.
TEST(PasswordDialogsFields, PromptLineIsCentred) {
  LRecordDialog dlg(kPasswordPromptDialogInfo);
  ASSERT_TRUE(dlg.Create());
  auto* label = dynamic_cast<QLabel*>(Control(&dlg, 103));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(label->width(), 444);
  dlg.Destroy();
}

}  // namespace
}  // namespace pwtest
