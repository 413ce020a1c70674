// The filling of the key-binding tables of the application's windows
// (LKeyBindingTables.h) and the look-up of a command's key.
#include "app/kit/LKeyBindingTables.h"

#include <vector>

namespace {

// A window's table and the bindings it is filled from.
struct LFilledTable {
  LKeyToCommandMap* table;
  const LKeyBinding* bindings;
  int count;
};

// The tables filled so far, in the order their fillers were made; made at
// its first use, so that the filler of any file, run before main, finds it.
std::vector<LFilledTable>& FilledTables() {
  static std::vector<LFilledTable> tables;
  return tables;
}

void Fill(const LFilledTable& filled) {
  for (int i = 0; i < filled.count; ++i) {
    filled.table[i].key = LKey(filled.bindings[i].key, false);
    filled.table[i].nCommand = filled.bindings[i].command;
  }
}

}  // namespace

LKeyTableFiller::LKeyTableFiller(LKeyToCommandMap* table, const LKeyBinding* bindings, int count) {
  FilledTables().push_back({table, bindings, count});
  Fill(FilledTables().back());
}

void InitKeyBindingTables() {
  for (const LFilledTable& filled : FilledTables()) Fill(filled);
}

LKey FindKeyForCommand(int command, const LKeyToCommandMap* table, int count) {
  for (int i = 0; table && i < count; ++i)
    if (table[i].nCommand == command) return table[i].key;
  return LKey();
}
