// The layout of the Add Financial Institution dialog: it opens at its
// descriptor size with its controls in place, runs modally (Help, Escape),
// and its fields show what is typed.
#include <gtest/gtest.h>

#include "app/online/LAddFIDialog.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordDialogChecks.h"

namespace pwtest {
namespace {

const RecordDialogCase kInstitutionDialog{"institution-dialog", &kInstitutionDialogInfo, &kInstitutionDialogTable};

TEST(InstitutionDialogLayout, OpensWithItsControlsInPlaceAndNothingOverlapping) {
  CheckRecordDialogLayout(kInstitutionDialog);
}

TEST(InstitutionDialogLayout, RunsModallyHelpOpensItsTopicEscapeCancels) {
  CheckRecordDialogRunsModally(kInstitutionDialog);
}

TEST(InstitutionDialogFields, TextFieldsShowTheirText) {
  CheckRecordDialogFieldsHideOnlyPasswords(
      {&kInstitutionDialogInfo, {}, {kIdFIName, kIdFIId, kIdFIOrg, kIdFIUrl, kIdFIPort, kIdFIBankId}});
}

}  // namespace
}  // namespace pwtest
