// The key-binding tables of the application's windows and their filling at
// program start.
#include "app/kit/LKeyBindingTables.h"

#include "app/kit/LCommandIds.h"

namespace {

// Command (Ctrl here) with a letter or the comma.
constexpr uint32_t kKeyCommandComma = 0x1002C;
constexpr uint32_t kKeyCommandE = 0x10045;
constexpr uint32_t kKeyCommandF = 0x10046;
constexpr uint32_t kKeyCommandG = 0x10047;
constexpr uint32_t kKeyCommandI = 0x10049;
constexpr uint32_t kKeyCommandN = 0x1004E;
constexpr uint32_t kKeyCommandO = 0x1004F;
constexpr uint32_t kKeyCommandP = 0x10050;
constexpr uint32_t kKeyCommandR = 0x10052;
constexpr uint32_t kKeyCommandS = 0x10053;
constexpr uint32_t kKeyCommandT = 0x10054;
// Command and Shift with a letter.
constexpr uint32_t kKeyCommandShiftV = 0x30056;

struct Binding {
  uint32_t key;
  int command;
};

template <int N>
void Fill(LKeyToCommandMap (&table)[N], const Binding (&bindings)[N]) {
  for (int i = 0; i < N; ++i) {
    table[i].key = LKey(bindings[i].key, false);
    table[i].nCommand = bindings[i].command;
  }
}

constexpr Binding kMainWindow[kMainWindowKeyCount] = {
    {kKeyCommandN, kCmdAddTransaction},  // a transaction, or an investment in an investment account
    {kKeyCommandComma, kCmdSettings},
    {kKeyCommandE, kCmdEdit},
    {kKeyCommandF, kCmdFind},
    {kKeyCommandG, kCmdFindNext},
    {kKeyValueCommandDelete, kCmdDelete},
    {kKeyCommandShiftV, kCmdVoid},  // Ctrl+V stays paste in text fields
    {kKeyCommandR, kCmdRetrieveTransactions},
    {kKeyCommandT, kCmdTransferFunds},
    {kKeyCommandI, kCmdAccountInformation},
};
constexpr Binding kRecordList[kRecordListKeyCount] = {
    {kKeyCommandN, kCmdListAdd},  {kKeyValueForwardDelete, kCmdListDelete}, {kKeyValueReturn, kCmdListEdit},
    {kKeyCommandF, kCmdListFind}, {kKeyCommandG, kCmdListFindNext},
};
constexpr Binding kBudgetsList[kBudgetsListKeyCount] = {
    {kKeyCommandN, kCmdBudgetNew}, {kKeyCommandO, kCmdBudgetEdit}, {kKeyValueForwardDelete, kCmdBudgetDelete},
};
constexpr Binding kScheduledList[kScheduledListKeyCount] = {
    {kKeyCommandN, kCmdScheduleNew}, {kKeyValueForwardDelete, kCmdScheduleDelete}, {kKeyValueReturn, kCmdScheduleOpen},
};
constexpr Binding kJournal[kJournalKeyCount] = {
    {kKeyCommandN, kCmdJournalAdd}, {kKeyValueForwardDelete, kCmdJournalDelete}, {kKeyValueReturn, kCmdJournalEdit},
};
constexpr Binding kSplitTransactions[kSplitTransactionsKeyCount] = {
    {kKeyCommandN, kCmdSplitAdd}, {kKeyValueCommandDelete, kCmdSplitDelete},
};
constexpr Binding kReportWindow[kReportWindowKeyCount] = {
    {kKeyCommandP, kCmdReportPrint}, {kKeyCommandS, kCmdReportSavePDF}, {kKeyCommandE, kCmdReportEmail},
};

}  // namespace

LKeyToCommandMap gMainWindowKeys[kMainWindowKeyCount];
LKeyToCommandMap gRecordListKeys[kRecordListKeyCount];
LKeyToCommandMap gBudgetsListKeys[kBudgetsListKeyCount];
LKeyToCommandMap gScheduledListKeys[kScheduledListKeyCount];
LKeyToCommandMap gJournalKeys[kJournalKeyCount];
LKeyToCommandMap gSplitTransactionsKeys[kSplitTransactionsKeyCount];
LKeyToCommandMap gReportWindowKeys[kReportWindowKeyCount];

namespace {

// Fills the tables before main runs (after their own initialisation above);
// referring to any table links this in.
[[maybe_unused]] const bool kTablesFilled = (InitKeyBindingTables(), true);

}  // namespace

void InitKeyBindingTables() {
  Fill(gMainWindowKeys, kMainWindow);
  Fill(gRecordListKeys, kRecordList);
  Fill(gBudgetsListKeys, kBudgetsList);
  Fill(gScheduledListKeys, kScheduledList);
  Fill(gJournalKeys, kJournal);
  Fill(gSplitTransactionsKeys, kSplitTransactions);
  Fill(gReportWindowKeys, kReportWindow);
}

LKey FindKeyForCommand(int command, const LKeyToCommandMap* table, int count) {
  for (int i = 0; table && i < count; ++i)
    if (table[i].nCommand == command) return table[i].key;
  return LKey();
}
