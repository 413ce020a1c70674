// The layout tables and descriptors of the two scheduled-transaction dialogs
// and of the three password dialogs.
#include <iterator>

#include "app/shell/LRecordDialogs.h"

namespace {

using namespace layout_kinds;

// The "Schedule" group opens a new radio group, so "Every" and "Occurs once
// a month on" exclude each other only. An empty 16-point label stands in
// front of "No end date".
constexpr LLayoutControl kScheduledTransactionControls[] = {
    {102, kPullDown, nullptr, 238, 14, 240, 21},
    {103, kLabel, "Account:", 18, 16, 219, 21},
    {104, kPullDown, nullptr, 238, 44, 240, 21},
    {105, kLabel, "Transaction Type:", 18, 46, 219, 21},
    {107, kLabel, "Payee:", 18, 76, 220, 21},
    {106, kCombo, nullptr, 238, 74, 240, 0},
    {109, kLabel, "Amount:", 18, 108, 212, 21},
    {108, kText, nullptr, 238, 106, 240, 0},
    {111, kLabel, "Category:", 18, 140, 220, 21},
    {110, kCombo, nullptr, 238, 138, 240, 0},
    {113, kLabel, "Sub-Category:", 18, 172, 220, 21},
    {112, kCombo, nullptr, 238, 170, 240, 0},
    {115, kLabel, "Next Date:", 18, 204, 315, 21},
    {114, kDate, nullptr, 334, 202, 144, 0},
    {117, kLabel, "End Date:", 18, 236, 315, 21},
    {116, kDate, nullptr, 334, 234, 144, 0},
    {119, kLabel, "", 18, 266, 16, 21},
    {120, kCheck, "No end date", 40, 266, 438, 21},
    {121, kGroup, "Schedule", 18, 292, 460, 92},
    {123, kRadio, "Every", 30, 318, 208, 21},
    {124, kText, nullptr, 244, 318, 56, 0},
    {125, kPullDown, nullptr, 306, 318, 120, 21},
    {126, kLabel, " ", 432, 318, 32, 21},
    {128, kRadio, "Occurs once a month on", 30, 350, 208, 21},
    {129, kPullDown, nullptr, 244, 350, 80, 21},
    {130, kLabel, " of the month", 330, 350, 134, 21},
    {131, kCheck, "Remind me before this transaction occurs", 18, 394, 460, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 420, 460, 1},
};

// The same shape with one row more above "Next Date:".
constexpr LLayoutControl kScheduledInvestmentControls[] = {
    {102, kPullDown, nullptr, 238, 14, 240, 21},
    {103, kLabel, "Account:", 18, 16, 219, 21},
    {104, kPullDown, nullptr, 238, 44, 240, 21},
    {105, kLabel, "Action Type:", 18, 46, 219, 21},
    {107, kLabel, "No.of Shares:", 18, 76, 212, 21},
    {106, kText, nullptr, 238, 74, 240, 0},
    {109, kLabel, "Price Paid:", 18, 108, 212, 21},
    {108, kText, nullptr, 238, 106, 240, 0},
    {111, kLabel, "Commission:", 18, 140, 212, 21},
    {110, kText, nullptr, 238, 138, 240, 0},
    {113, kLabel, "Total Cost:", 18, 172, 212, 21},
    {112, kText, nullptr, 238, 170, 240, 0},
    {115, kLabel, "Security:", 18, 204, 220, 21},
    {114, kCombo, nullptr, 238, 202, 240, 0},
    {117, kLabel, "Next Date:", 18, 236, 315, 21},
    {116, kDate, nullptr, 334, 234, 144, 0},
    {119, kLabel, "End Date:", 18, 268, 315, 21},
    {118, kDate, nullptr, 334, 266, 144, 0},
    {121, kLabel, "", 18, 298, 16, 21},
    {122, kCheck, "No end date", 40, 298, 438, 21},
    {123, kGroup, "Schedule", 18, 324, 460, 92},
    {125, kRadio, "Every", 30, 350, 208, 21},
    {126, kText, nullptr, 244, 350, 56, 0},
    {127, kPullDown, nullptr, 306, 350, 120, 21},
    {128, kLabel, " ", 432, 350, 32, 21},
    {130, kRadio, "Occurs once a month on", 30, 382, 208, 21},
    {131, kPullDown, nullptr, 244, 382, 80, 21},
    {132, kLabel, " of the month", 330, 382, 134, 21},
    {133, kCheck, "Remind me before this transaction occurs", 18, 426, 460, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 452, 460, 1},
};

// Label 109: the dialog shows the stored hint there.
constexpr LLayoutControl kPasswordPromptControls[] = {
    {103, kLabel, "Please enter your password:", 18, 30, 444, 21, kLayoutCentred},
    {107, kText, nullptr, 144, 72, 240, 0, kLayoutPassword},
    {109, kLabel, "Password Hint", 18, 120, 444, 21},
    {110, kButton, "Send a recovery code to registered email", 18, 146, 444, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 178, 444, 1},
};

// The group runs from y 14 to 14 + 162 = 176, so it encloses the three password rows and label
// 111, which ends at 167; the hint and email rows start below it at 186. Fields 103, 106 and 108
// carry kLayoutPassword, while 112 and 114 do not. A field's label has the field's id plus one, as
// 104 for 103. Label 111 is plain text, so a change to the password rules has to be carried into
// its wording by hand.
constexpr LLayoutControl kChangePasswordControls[] = {
    {102, kGroup, "Password", 18, 14, 564, 162},
    {104, kLabel, "Current Password:", 30, 42, 262, 21},
    {103, kText, nullptr, 300, 40, 268, 0, kLayoutPassword},
    {107, kLabel, "New Password:", 30, 84, 262, 21},
    {106, kText, nullptr, 300, 82, 268, 0, kLayoutPassword},
    {109, kLabel, "Confirm New Password:", 30, 116, 262, 21},
    {108, kText, nullptr, 300, 114, 268, 0, kLayoutPassword},
    {111, kLabel, "The new password should contain lowercase and uppercase characters.", 54, 146, 514, 21},
    {113, kLabel, "Password Hint:", 18, 188, 274, 21},
    {112, kText, nullptr, 300, 186, 282, 0},
    {115, kLabel, "Recovery Email Address:", 18, 220, 274, 21},
    {114, kText, nullptr, 300, 218, 282, 0},
    {117, kLabel, "", 18, 250, 279, 21},
    {118, kCheck, "Send a test email", 303, 250, 279, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 276, 564, 1},
};

// Label 102 is two lines high.
constexpr LLayoutControl kRemovePasswordControls[] = {
    {102, kLabel, "To remove your Pursewell password, type the existing password.", 18, 14, 444, 38},
    {105, kLabel, "Current Password:", 18, 82, 214, 21},
    {104, kText, nullptr, 240, 80, 222, 0, kLayoutPassword},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 112, 444, 1},
};

}  // namespace

// The inner numbers follow from the separator, the last control of the array. The first is its y
// plus 16 (420 + 16 = 436). The third is its right end less 100 (18 + 460 - 100 = 378), and the
// fourth lies another 114 to the left (264). A row added above the separator moves it down, and
// the first number has to move with it; std::size takes in the new entry by itself.
const LLayoutTable kScheduledTransactionDialogTable{kScheduledTransactionControls,
                                                    std::size(kScheduledTransactionControls), {436, 18, 378, 264}};
// The additional row is 32 high, so the separator stands at 452 instead of 420 and the first
// number becomes 468. The width is the same, hence the same 378 and 264. Control ids do not carry
// over between the two scheduled dialogs: 114 is the Next Date picker in the other table but the
// Security combo here, where Next Date is 116.
const LLayoutTable kScheduledInvestmentDialogTable{kScheduledInvestmentControls,
                                                   std::size(kScheduledInvestmentControls), {468, 18, 378, 264}};
// The separator is 444 wide here and ends at 462, which gives 462 - 100 = 362 and 362 - 114 = 248;
// its y of 178 gives 194.
const LLayoutTable kPasswordPromptTable{kPasswordPromptControls, std::size(kPasswordPromptControls),
                                        {194, 18, 362, 248}};
// The widest of the tables: the separator ends at 18 + 564 = 582, giving 482 and 368, and its y of
// 276 gives 292.
const LLayoutTable kChangePasswordTable{kChangePasswordControls, std::size(kChangePasswordControls),
                                        {292, 18, 482, 368}};
// With the separator at y 112 the first number is 128; the width is that of the password prompt,
// so 362 and 248 recur.
const LLayoutTable kRemovePasswordTable{kRemovePasswordControls, std::size(kRemovePasswordControls),
                                        {128, 18, 362, 248}};

// Passes no button text, in keeping with the nullptr that ends this dialog's descriptor;
// CreateLayoutTable then falls back on its default.
void ScheduledTransactionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kScheduledTransactionDialogTable);
}

void ScheduledInvestmentDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kScheduledInvestmentDialogTable);
}

// The descriptor is defined further down and in turn points back to this function. That works
// because okText is read when the dialog is laid out, not during initialization, and because the
// included header already declares the descriptor. Keeping the text there leaves one place to
// change it.
void PasswordPromptLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPasswordPromptTable, kPasswordPromptDialogInfo.okText);
}

// Takes the text from this dialog's own descriptor; a copied layout function must have both the
// table and the descriptor exchanged, or it shows another dialog's wording.
void ChangePasswordLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kChangePasswordTable, kChangePasswordDialogInfo.okText);
}

void RemovePasswordLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kRemovePasswordTable, kRemovePasswordDialogInfo.okText);
}

// The size follows from the layout table: 496 is the separator's 460 plus a margin of 18 on both
// sides, and 473 is the table's first inner number plus 37 (436 + 37). When rows are added or
// removed, the array, the table and this height must change together.
const LRecordDialogInfo kScheduledTransactionDialogInfo{"Add/Edit Scheduled Transaction", 496, 473,
                                                        ScheduledTransactionDialogLayout,
                                                        "dlgaddscheduledtransaction", nullptr};
// One row of 32 more than the other scheduled dialog: 468 + 37 = 505, at the same width.
const LRecordDialogInfo kScheduledInvestmentDialogInfo{"Add/Edit Investment Scheduled Transaction", 496, 505,
                                                       ScheduledInvestmentDialogLayout,
                                                       "dlgaddinvestmentscheduledtransaction", nullptr};
// Width 444 + 2 * 18 = 480 and height 194 + 37 = 231. The closing string is the okText that
// PasswordPromptLayout hands on.
const LRecordDialogInfo kPasswordPromptDialogInfo{"Accessing Pursewell", 480, 231, PasswordPromptLayout,
                                                  "authenticate", "Authenticate"};
const LRecordDialogInfo kChangePasswordDialogInfo{"Change Password Settings", 600, 329, ChangePasswordLayout,
                                                  "passwordchange", "Change password"};
// The title and the closing okText happen to be the same words but are separate values, so
// rewording one leaves the other as it was. The height is 128 + 37 = 165.
const LRecordDialogInfo kRemovePasswordDialogInfo{"Remove Password", 480, 165, RemovePasswordLayout,
                                                  "passwordremove", "Remove Password"};
