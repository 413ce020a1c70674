// The key bindings of the application's windows: static tables of
// accelerator entries that turn shortcuts into command ids, put the
// shortcuts on menu items and into toolbar tool tips. Every table is filled
// once, before main runs, by InitKeyBindingTables. Keys are written as on
// the toolkit's keyboard: Command is Ctrl here, and a Delete row also
// answers the Delete key of this keyboard (the toolkit's translation). No
// table takes a standard editing key (copy, cut, paste, undo, redo, select
// all) from the text fields and lists of its window.
#pragma once
#include <cstdint>

#include "toolkit/LKey.h"

// Key values of the tables.
constexpr uint32_t kKeyValueReturn = 0x24000000;
constexpr uint32_t kKeyValueForwardDelete = 0x75000000;
constexpr uint32_t kKeyValueCommandDelete = 0x33010000;

// The main window: menu bar, toolbar tool tips, context menu and key
// translation.
constexpr int kMainWindowKeyCount = 10;
extern LKeyToCommandMap gMainWindowKeys[kMainWindowKeyCount];

// Each window has one table: its key translation, its context menu's
// shortcuts and its toolbar's tool tips.
// The Accounts window and the record list windows (categories, payees,
// securities).
constexpr int kRecordListKeyCount = 5;
extern LKeyToCommandMap gRecordListKeys[kRecordListKeyCount];
// The budgets window.
constexpr int kBudgetsListKeyCount = 3;
extern LKeyToCommandMap gBudgetsListKeys[kBudgetsListKeyCount];
// The scheduled transactions and scheduled investments windows.
constexpr int kScheduledListKeyCount = 3;
extern LKeyToCommandMap gScheduledListKeys[kScheduledListKeyCount];
// The category and payee journal windows.
constexpr int kJournalKeyCount = 3;
extern LKeyToCommandMap gJournalKeys[kJournalKeyCount];
// The split transactions window.
constexpr int kSplitTransactionsKeyCount = 2;
extern LKeyToCommandMap gSplitTransactionsKeys[kSplitTransactionsKeyCount];
// The report window.
constexpr int kReportWindowKeyCount = 3;
extern LKeyToCommandMap gReportWindowKeys[kReportWindowKeyCount];

// Fills every table, entry by entry, in the order above. Runs by itself
// before main; calling it again writes the same entries.
void InitKeyBindingTables();
// The key of the first entry with the command; the empty key (value 0,
// flags false) when none has it or the count is 0.
LKey FindKeyForCommand(int command, const LKeyToCommandMap* table, int count);
