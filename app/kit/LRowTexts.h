// The helpers every model of list rows shares (the register, the investment
// register, Find, reconciliation): the rows' texts kept in one buffer
// (LRowTexts, each text added once by its key with AddOnce), names read by
// key through one prepared statement (LNameLookup), and a note made fit for
// one line of a list (CleanNote).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"

// The texts of many rows in one buffer, each ended by NUL: a row keeps the
// offsets that Add gave. Offset 0 is the empty text.
class LRowTexts {
 public:
  LRowTexts() { Clear(); }
  // Forgets the texts and gives their memory back.
  void Clear() { std::string(1, '\0').swap(strTexts); }
  uint32_t Add(const char* text);
  // The offset of the text kept for the key in offsets; a key met for the
  // first time has its text written by makeText(char[kShortTextSize]) and
  // added once.
  template <class MakeText>
  uint32_t AddOnce(std::unordered_map<int64_t, uint32_t>& offsets, int64_t key, MakeText makeText) {
    const auto found = offsets.find(key);
    if (found != offsets.end()) return found->second;
    char text[kShortTextSize];
    makeText(text);
    return offsets[key] = Add(text);
  }
  const char* Get(uint32_t offset) const { return strTexts.c_str() + offset; }

 private:
  std::string strTexts;
};

// A name by key (a payee's, an account's) through a statement prepared once
// whose ?1 is the key: each key is read once per lookup object, a key
// without a row reads as the empty text.
class LNameLookup {
 public:
  LNameLookup(LDataStore* store, const char* sql) : statement(store, sql) {}
  const std::string& Name(int64_t key);

 private:
  LSQLStatement statement;
  std::unordered_map<int64_t, std::string> names;  // the names read so far
};

// The one-line form of a note for a list cell: line feeds removed, carriage
// returns as blanks.
void CleanNote(const char* note, char out[kShortTextSize]);
