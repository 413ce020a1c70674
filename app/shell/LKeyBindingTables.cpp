// The key-binding tables of the application's windows and their filling at
// program start.
#include "app/shell/LKeyBindingTables.h"

namespace {

// Holds the windows' shortcuts as constant pairs of key and command and copies them into the
// global accelerator tables before main runs. FindKeyForCommand then looks up the key that belongs
// to a command. Some windows share one source table, so a change to kListMenu reaches the
// accounts, categories, payees and securities lists alike. In the values here the low byte is the
// letter's character code, 0x4E for N, and 0x10000 is the modifier they share.
constexpr uint32_t kCmdN = 0x1004E;
constexpr uint32_t kCmdO = 0x1004F;
constexpr uint32_t kCmdE = 0x10045;
constexpr uint32_t kCmdF = 0x10046;
constexpr uint32_t kCmdG = 0x10047;
constexpr uint32_t kCmdP = 0x10050;
constexpr uint32_t kCmdS = 0x10053;

struct Binding {
  uint32_t key;
  int command;
};

// N is deduced from both arrays, so a target and a source of different length do not compile. A
// source with fewer rows than its count does compile: the rest are zero, and a binding of key 0 to
// command 0 is copied.
template <int N>
void Fill(LAccelerator (&table)[N], const Binding (&bindings)[N]) {
  for (int i = 0; i < N; ++i) {
    table[i].key = LKey(bindings[i].key, false);
    table[i].nCommand = bindings[i].command;
  }
}

constexpr Binding kMainWindow[kMainWindowKeyCount] = {
    {kCmdN, 3004},                   // add a transaction or an investment
    {0x1002C, 2001},                 // Settings
    {kCmdE, 3002},                   // edit
    {kCmdF, 3006},                   // find
    {kCmdG, 3007},                   // find next
    {kKeyValueCommandDelete, 3017},  // delete
    {0x30056, 3008},                 // void: Ctrl+Shift+V (Ctrl+V pastes)
    {0x10052, 3009},                 // retrieve transactions
    {0x10054, 3010},                 // transfer funds
    {0x10049, 3011},                 // account information
};
constexpr Binding kListMenu[kListMenuKeyCount] = {
    {kKeyValueReturn, 1002}, {kCmdN, 1003}, {kKeyValueForwardDelete, 1007}, {kCmdF, 1004}, {kCmdG, 1005},
};
constexpr Binding kListToolbar[kListToolbarKeyCount] = {
    {kCmdN, 1003}, {kKeyValueForwardDelete, 1007}, {kKeyValueReturn, 1002},
};
// Command numbers belong to one window: 1002 is the forward delete key here but Return in
// kListMenu. A lookup therefore needs the table of the window that handles the command.
constexpr Binding kBudgetsList[kBudgetsListKeyCount] = {
    {kCmdN, 1000}, {kCmdO, 1001}, {kKeyValueForwardDelete, 1002},
};
constexpr Binding kNewDeleteOpen[kScheduledListKeyCount] = {
    {kCmdN, 1000}, {kKeyValueForwardDelete, 1001}, {kKeyValueReturn, 1002},
};
constexpr Binding kSplitTransactions[kSplitTransactionsKeyCount] = {
    {kCmdN, 1003}, {kKeyValueCommandDelete, 1004},
};
constexpr Binding kReportWindow[kReportWindowKeyCount] = {
    {kCmdP, 1001}, {kCmdS, 1006}, {kCmdE, 1003},
};

}  // namespace

LAccelerator gMainWindowKeys[kMainWindowKeyCount];
LAccelerator gAccountsListMenuKeys[kListMenuKeyCount];
LAccelerator gAccountsListToolbarKeys[kListToolbarKeyCount];
LAccelerator gCategoriesListMenuKeys[kListMenuKeyCount];
LAccelerator gCategoriesListToolbarKeys[kListToolbarKeyCount];
LAccelerator gPayeesListMenuKeys[kListMenuKeyCount];
LAccelerator gPayeesListToolbarKeys[kListToolbarKeyCount];
LAccelerator gSecuritiesListMenuKeys[kListMenuKeyCount];
LAccelerator gSecuritiesListToolbarKeys[kListToolbarKeyCount];
LAccelerator gBudgetsListKeys[kBudgetsListKeyCount];
LAccelerator gScheduledListKeys[kScheduledListKeyCount];
LAccelerator gInvestmentScheduledListKeys[kScheduledListKeyCount];
LAccelerator gJournalKeys[kJournalKeyCount];
LAccelerator gSplitTransactionsKeys[kSplitTransactionsKeyCount];
LAccelerator gReportWindowKeys[kReportWindowKeyCount];

namespace {

// Fills the tables before main runs (after their own initialisation above);
// referring to any table links this in.
[[maybe_unused]] const bool kTablesFilled = (InitKeyBindingTables(), true);

}  // namespace

// Every entry is assigned from constants, so a further call writes the same bindings again and
// undoes changes made to the tables since.
void InitKeyBindingTables() {
  Fill(gMainWindowKeys, kMainWindow);
  Fill(gAccountsListMenuKeys, kListMenu);
  Fill(gAccountsListToolbarKeys, kListToolbar);
  Fill(gCategoriesListMenuKeys, kListMenu);
  Fill(gCategoriesListToolbarKeys, kListToolbar);
  Fill(gPayeesListMenuKeys, kListMenu);
  Fill(gPayeesListToolbarKeys, kListToolbar);
  Fill(gSecuritiesListMenuKeys, kListMenu);
  Fill(gSecuritiesListToolbarKeys, kListToolbar);
  Fill(gBudgetsListKeys, kBudgetsList);
  Fill(gScheduledListKeys, kNewDeleteOpen);
  Fill(gInvestmentScheduledListKeys, kNewDeleteOpen);
  // This compiles only while kJournalKeyCount equals kScheduledListKeyCount; a journal shortcut of
  // its own needs a separate source table.
  Fill(gJournalKeys, kNewDeleteOpen);
  Fill(gSplitTransactionsKeys, kSplitTransactions);
  Fill(gReportWindowKeys, kReportWindow);
}

// The first match wins when a command has several keys. A null table, a count of 0 or an unlisted
// command gives a default-constructed key.
LKey FindKeyForCommand(int command, const LAccelerator* table, int count) {
  for (int i = 0; table && i < count; ++i)
    if (table[i].nCommand == command) return table[i].key;
  return LKey();
}
