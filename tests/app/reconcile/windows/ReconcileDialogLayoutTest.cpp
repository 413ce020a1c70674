// The layout of the reconcile start dialog: it opens at its descriptor size
// with its controls in place and runs modally (Help, Escape).
#include <gtest/gtest.h>

#include "app/reconcile/LReconcileWindow.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordDialogChecks.h"

namespace pwtest {
namespace {

const RecordDialogCase kStartDialog = {"reconcile-start-dialog", &kReconcileStartDialogInfo,
                                       &kReconcileStartDialogTable};

TEST(ReconcileDialogsLayout, TheStartDialogOpensWithItsControlsInPlaceAndNothingOverlapping) {
  CheckRecordDialogLayout(kStartDialog);
}

TEST(ReconcileDialogsLayout, TheStartDialogRunsModallyHelpOpensItsTopicEscapeCancels) {
  CheckRecordDialogRunsModally(kStartDialog);
}

}  // namespace
}  // namespace pwtest
