// The compact rows of the record lists, the keys a search matches and the
// deletion of several records in one write transaction (LRecordRows.h).
#include "app/transactions/LRecordRows.h"

#include <algorithm>
#include <cstring>

#include "foundation/LString.h"

void LKeyedTextRows::Add(int64_t key, const char* text) {
  keys.push_back(key);
  offsets.push_back(texts.size());
  texts.append(text ? text : "");
  texts.push_back('\0');
}

bool ReadKeyedTextRows(LDataStore* store, const char* sql, LKeyedTextRows* rows) {
  LSQLStatement statement(store, sql);
  if (!statement.IsValid()) return false;
  while (statement.Step()) rows->Add(statement.GetInt64(0, 0), statement.GetText(1));
  return !statement.Failed();
}

bool ReadMatchingKeys(LDataStore* store, const char* sql, const char* text,
                      std::vector<int64_t>* keys) {
  keys->clear();
  // LIKE, not instr(lower(...)): it compares in place, where lower() copies
  // every value first.
  std::string pattern = "%";
  for (const char* p = text; *p; ++p) {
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
