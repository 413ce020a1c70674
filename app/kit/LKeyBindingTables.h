// The key bindings of the application's windows: static tables of
// accelerator entries that turn shortcuts into command ids, put the
// shortcuts on menu items and into toolbar tool tips. Each window's table
// stands beside the window (the main window's in app/shell, the record
// lists' in LRecordListWindow.cpp, the budgets' in app/planning, ...) and is
// filled from its bindings before main runs by an LKeyTableFiller beside
// it. Keys are written as on the toolkit's keyboard: Command is Ctrl here,
// and a Delete row also answers the Delete key of this keyboard (the
// toolkit's translation). No table takes a standard editing key (copy, cut,
// paste, undo, redo, select all) from the text fields and lists of its
// window.
#pragma once
#include <cstdint>

#include "toolkit/LKey.h"

// Key values of the tables.
constexpr uint32_t kKeyValueReturn = 0x24000000;
constexpr uint32_t kKeyValueForwardDelete = 0x75000000;
constexpr uint32_t kKeyValueCommandDelete = 0x33010000;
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

// One entry of a table as its window writes it: the key's value and the
// command.
struct LKeyBinding {
  uint32_t key;
  int command;
};

// Fills a window's table from its bindings, entry by entry, when it is
// made, and again at each InitKeyBindingTables. One stands at namespace
// scope right after its table in the window's file, so that the table is
// filled before main runs and any use of the table links it in.
class LKeyTableFiller {
 public:
  template <int N>
  LKeyTableFiller(LKeyToCommandMap (&table)[N], const LKeyBinding (&bindings)[N])
      : LKeyTableFiller(table, bindings, N) {}

 private:
  LKeyTableFiller(LKeyToCommandMap* table, const LKeyBinding* bindings, int count);
};

// Fills every table of the program again, in the order their fillers were
// made. The tables are filled before main runs; calling it again writes the
// same entries.
void InitKeyBindingTables();
// The key of the first entry with the command; the empty key (value 0,
// flags false) when none has it or the count is 0.
LKey FindKeyForCommand(int command, const LKeyToCommandMap* table, int count);
