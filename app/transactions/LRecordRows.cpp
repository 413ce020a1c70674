// The compact rows of the record lists, the keys a search matches and the
// deletion of several records in one write transaction (LRecordRows.h).
#include "app/transactions/LRecordRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/LString.h"

// Keeps key and text rows in three parallel containers, runs the reads that fill them or collect
// matching keys, and deletes records together. Add extends keys, offsets and texts in step and
// Clear empties all three, so that one row number fits them all. ReadKeyedTextRows appends to the
// rows it is given, while ReadMatchingKeys empties its vector first. DeleteLiveRecords leaves
// before Commit as soon as one remove fails.
void LKeyedTextRows::Clear() {
  keys.clear();
  offsets.clear();
  texts.clear();
}

void LKeyedTextRows::Add(int64_t key, const char* text) {
  keys.push_back(key);
  // The offset is taken before the text is appended: "Ann" and then "Bo" begin at 0 and 4, as the
  // NUL counts too.
  offsets.push_back(texts.size());
  texts.append(text ? text : "");
  texts.push_back('\0');
}

std::vector<const char*> LKeyedTextRows::Texts() const {
  std::vector<const char*> all(keys.size());
  for (size_t row = 0; row < all.size(); ++row) all[row] = Text(row);
  return all;
}

std::vector<uint64_t> LKeyedTextRows::Data() const {
  std::vector<uint64_t> data(keys.size());
  for (size_t row = 0; row < data.size(); ++row)
    data[row] = keys[row] > 0 && keys[row] <= INT32_MAX ? static_cast<uint64_t>(keys[row]) : 0;
  return data;
}

bool ReadKeyedTextRows(LSQLStatement& statement, LKeyedTextRows* rows) {
  if (!statement.IsValid()) return false;
  while (statement.Step()) rows->Add(statement.GetInt64(0, 0), statement.GetText(1));
  return !statement.Failed();
}

bool ReadKeyedTextRows(LDataStore* store, const char* sql, LKeyedTextRows* rows) {
  LSQLStatement statement(store, sql);
  return ReadKeyedTextRows(statement, rows);
}

bool ReadMatchingKeys(LDataStore* store, const char* sql, const char* text, std::vector<int64_t>* keys) {
  keys->clear();
  // LIKE, not instr(lower(...)): it compares in place, where lower() copies
  // every value first.
  std::string pattern = "%";
  for (const char* p = text; *p; ++p) {
    // The backslash has to go in before the character it escapes: the text 5% gives the pattern
    // %5\%%.
    if (*p == '%' || *p == '_' || *p == '\\') pattern.push_back('\\');
    pattern.push_back(*p);
  }
  pattern.push_back('%');
  LSQLStatement statement(store, sql);
  if (!statement.IsValid()) return false;
  statement.BindText(1, pattern.c_str());
  while (statement.Step()) keys->push_back(statement.GetInt64(0, 0));
  std::sort(keys->begin(), keys->end());
  return !statement.Failed();
}

bool DeleteLiveRecords(LDataStore* store, const std::vector<std::string>& keys,
                       const std::function<bool(const char* key)>& isLive,
                       const std::function<bool(const char* key)>& remove) {
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  for (const std::string& key : keys)
    if (isLive(key.c_str()) && !remove(key.c_str())) return false;
  return transaction.Commit();
}
