// The layout tables and descriptors of the transaction and investment dialogs
// and of the category, payee, security, institution and reconcile dialogs.
#include "app/shell/LRecordDialogs.h"

#include <iterator>

namespace {

using namespace layout_kinds;

// Labels 103, 112: the transaction dialog changes their texts with the type.
constexpr LLayoutControl kTransactionControls[] = {
    {102, kPullDown, nullptr, 222, 14, 240, 21},  // account
    {103, kLabel, "From Account:", 18, 16, 203, 21},
    {105, kLabel, "Transaction Date:", 18, 46, 283, 21},
    {104, kDate, nullptr, 302, 44, 160, 0},
    {106, kPullDown, nullptr, 222, 76, 240, 21},  // transaction type
    {107, kLabel, "Transaction Type:", 18, 78, 203, 21},
    {110, kLabel, "Check Number:", 18, 108, 196, 21},
    {109, kText, nullptr, 222, 106, 240, 0},
    {112, kLabel, "Payee:", 18, 140, 204, 21},
    {111, kCombo, nullptr, 222, 138, 240, 0},  // payee
    {116, kLabel, "Note:", 18, 170, 198, 21},
    {117, kNote, nullptr, 222, 170, 240, 68},
    {119, kLabel, "Category:", 18, 250, 204, 21},
    {118, kCombo, nullptr, 222, 248, 240, 0},  // category
    {122, kLabel, "Sub-Category:", 18, 282, 204, 21},
    {121, kCombo, nullptr, 222, 280, 240, 0},  // sub-category
    {124, kLabel, "Amount:", 18, 314, 196, 21},
    {123, kText, nullptr, 222, 312, 240, 0},
    {127, kButton, "Split Transaction", 222, 344, 240, 21},
    {128, kPullDown, nullptr, 222, 376, 240, 21},  // tax deductible
    {129, kLabel, "Tax Deductible:", 18, 378, 203, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 406, 444, 1},
};

// The rows give id, kind, text, x, y, width and height. Labels start at x 18 and fields at 222
// with width 240, so the fields and the separator (18 + 444) both end at 462. The ids agree with
// the transaction table only up to 107: 109 is the security here but the check number there, and
// the note is 114 here but 117 there, so code for one dialog can't borrow the ids of the other.
constexpr LLayoutControl kInvestmentControls[] = {
    {102, kPullDown, nullptr, 222, 14, 240, 21},  // account
    {103, kLabel, "To Account:", 18, 16, 203, 21},
    {105, kLabel, "Transaction Date:", 18, 46, 203, 21},
    {104, kDate, nullptr, 222, 44, 240, 0},
    {106, kPullDown, nullptr, 222, 76, 240, 21},  // investment type
    {107, kLabel, "Transaction Type:", 18, 78, 203, 21},
    {110, kLabel, "Security Name:", 18, 108, 204, 21},
    {109, kCombo, nullptr, 222, 106, 240, 0},  // security
    {113, kLabel, "Note:", 18, 138, 198, 21},
    {114, kNote, nullptr, 222, 138, 240, 68},
    {116, kLabel, "Number of Shares:", 18, 218, 196, 21},
    {115, kText, nullptr, 222, 216, 240, 0},
    {119, kLabel, "Price Paid per Share:", 18, 250, 196, 21},
    {118, kText, nullptr, 222, 248, 240, 0},
    {121, kLabel, "Commission:", 18, 282, 196, 21},
    {120, kText, nullptr, 222, 280, 240, 0},
    {123, kLabel, "Total Cost:", 18, 314, 196, 21},
    {122, kText, nullptr, 222, 312, 240, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 344, 444, 1},
};

// Each label sits 2 below the top of its field, for example 16 against 14, and the rows are 32
// apart (14, 46, 78). The dates are narrower than the balance but start further right, so 302 +
// 160 and 240 + 222 both end at 462.
constexpr LLayoutControl kReconcileStartControls[] = {
    {103, kLabel, "Last Reconciled Date:", 18, 16, 283, 21},
    {102, kDate, nullptr, 302, 14, 160, 0},
    {105, kLabel, "Bank Statement Date:", 18, 48, 283, 21},
    {104, kDate, nullptr, 302, 46, 160, 0},
    {107, kLabel, "Closing Balance:", 18, 80, 214, 21},
    {106, kText, nullptr, 240, 78, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 110, 444, 1},
};

// The radio buttons form the window's first radio group; 106 marks a parent
// (header) category, 107 chooses the parent of a child category.
constexpr LLayoutControl kCategoryControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {104, kRadio, "Expense", 240, 46, 222, 21},
    {105, kRadio, "Income", 240, 72, 222, 21},
    {106, kCheck, "Parent Category", 240, 98, 222, 21},
    {107, kPullDown, nullptr, 240, 124, 222, 21},
    {108, kLabel, "Parent Category:", 18, 126, 221, 21},
    {109, kCheck, "Tax Deductible Category", 240, 154, 222, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 180, 444, 1},
};

// The note starts at 243, 3 right of the name, and is 3 narrower, so its right edge stays at 462.
// It ends at 46 + 68 = 114, which leaves 10 before the separator; a taller note needs the
// separator, the table's 140 and the descriptor's 177 moved by the same amount to keep the
// spacing.
constexpr LLayoutControl kPayeeControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "Notes:", 18, 46, 219, 21},
    {106, kNote, nullptr, 243, 46, 219, 68},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 124, 444, 1},
};

// In each row the field has an even id and its label the next odd one. Ids are unique only within
// one dialog: 104 is the symbol here, the statement date in the reconcile dialog and the Expense
// button in the category dialog.
constexpr LLayoutControl kSecurityControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "Symbol:", 18, 48, 214, 21},
    {104, kText, nullptr, 240, 46, 222, 0},
    {107, kLabel, "Price:", 18, 80, 214, 21},
    {106, kText, nullptr, 240, 78, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 110, 444, 1},
};

// The six fields stand in steps of 32, from 14 to 174. One more row would take 206 for its field
// and move the separator to 238, the table's 222 to 254 and the descriptor's 259 to 291.
constexpr LLayoutControl kInstitutionControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "ID:", 18, 48, 214, 21},
    {104, kText, nullptr, 240, 46, 222, 0},
    {107, kLabel, "ORG Name:", 18, 80, 214, 21},
    {106, kText, nullptr, 240, 78, 222, 0},
    {109, kLabel, "URL:", 18, 112, 214, 21},
    {108, kText, nullptr, 240, 110, 222, 0},
    {111, kLabel, "Port Number:", 18, 144, 214, 21},
    {110, kText, nullptr, 240, 142, 222, 0},
    {113, kLabel, "Bank ID:", 18, 176, 214, 21},
    {112, kText, nullptr, 240, 174, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 206, 444, 1},
};

}  // namespace

// The count comes from std::size, so an added row is counted without further change. The first
// number of the last group follows the separator: 406 + 16 = 422. The header's extern declarations
// let other sources use these constants, while the row arrays stay private to this one.
const LLayoutTable kTransactionDialogTable{kTransactionControls, std::size(kTransactionControls), {422, 18, 362, 248}};
// Here 344 + 16 = 360, which is 62 less than the transaction table; the descriptor heights 459 and
// 397 differ by the same 62.
const LLayoutTable kInvestmentDialogTable{kInvestmentControls, std::size(kInvestmentControls), {360, 18, 362, 248}};
const LLayoutTable kReconcileStartDialogTable{kReconcileStartControls, std::size(kReconcileStartControls),
                                              {126, 18, 362, 248}};
// The last check box ends at 154 + 21 = 175, the separator stands at 180, and 180 + 16 gives the
// 196.
const LLayoutTable kCategoryDialogTable{kCategoryControls, std::size(kCategoryControls), {196, 18, 362, 248}};
const LLayoutTable kPayeeDialogTable{kPayeeControls, std::size(kPayeeControls), {140, 18, 362, 248}};
const LLayoutTable kSecurityDialogTable{kSecurityControls, std::size(kSecurityControls), {126, 18, 362, 248}};
const LLayoutTable kInstitutionDialogTable{kInstitutionControls, std::size(kInstitutionControls), {222, 18, 362, 248}};

// The callback's parameters name no table, so each dialog needs a function of its own that binds
// one. CreateLayoutTable does the work for all of them.
void TransactionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kTransactionDialogTable);
}

// No row stands for the buttons that withButtons asks for: the rows end with the separator, and
// the flag is passed on unchanged.
void InvestmentDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kInvestmentDialogTable);
}

void ReconcileStartDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kReconcileStartDialogTable);
}

void CategoryDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kCategoryDialogTable);
}

void PayeeDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPayeeDialogTable);
}

void SecurityDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kSecurityDialogTable);
}

void InstitutionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kInstitutionDialogTable);
}

// The width is the separator's 444 with 18 on either side. The height is the table's first number
// plus 37, here 422 + 37 = 459, and the other descriptors below keep the same sum.
const LRecordDialogInfo kTransactionDialogInfo{"Add/Edit Transaction", 480, 459, TransactionDialogLayout,
                                               "dlgtransaction", nullptr};
const LRecordDialogInfo kInvestmentDialogInfo{"Add/Edit Investment", 480, 397, InvestmentDialogLayout,
                                              "dlginvestment", nullptr};
const LRecordDialogInfo kReconcileStartDialogInfo{"Reconcile Transactions", 480, 163, ReconcileStartDialogLayout,
                                                  "dlgreconcile", nullptr};
const LRecordDialogInfo kCategoryDialogInfo{"Add/Edit Category", 480, 233, CategoryDialogLayout, "dlgaddcategory",
                                            nullptr};
const LRecordDialogInfo kPayeeDialogInfo{"Add/Edit Payee", 480, 177, PayeeDialogLayout, "dlgaddpayee", nullptr};
const LRecordDialogInfo kSecurityDialogInfo{"Add/Edit Security", 480, 163, SecurityDialogLayout, "dlgaddsecurity",
                                            nullptr};
// LInstitutionDialog hands this descriptor to its base and adds nothing itself, so its title, size
// and layout are all chosen here.
const LRecordDialogInfo kInstitutionDialogInfo{"Add Financial Institution", 480, 259, InstitutionDialogLayout,
                                               "dlgaddfi", nullptr};
