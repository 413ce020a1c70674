// What the lists of named records ask of the book beyond one record: their
// rows kept compactly (the list windows of payees, categories and securities
// and the choice boxes of the entry dialogs), the order they are read in, the
// keys of the records a search text matches, and the selected records
// deleted together. Not for the register's rows, which have their own model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datastore/LSQLDatabase.h"

// The rows of a list of records, each a key and one text, in the order they
// were added. The texts live in one buffer, so that a list of 50,000 rows
// costs three allocations, not 50,000. Texts are UTF-8.
class LKeyedTextRows {
 public:
  void Clear();
  void Add(int64_t key, const char* text);
  size_t Size() const { return keys.size(); }
  int64_t Key(size_t row) const { return keys[row]; }
  const char* Text(size_t row) const { return texts.data() + offsets[row]; }
  // The texts and keys as arrays, for filling a choice box at once; the
  // pointers hold until the rows change. The dialogs read item data back as
  // int keys, so a key out of that range is given as 0 (none).
  std::vector<const char*> Texts() const;
  std::vector<uint64_t> Data() const;

 private:
  std::vector<int64_t> keys;
  std::vector<size_t> offsets;  // where each row's text begins in texts
  std::string texts;            // every row's text followed by a NUL
};

// The order a list of named records is read in: as the table holds them (the
// list windows sort their rows themselves), or by name without regard to
// letter case, equal names in table order (the choice boxes).
enum LRecordOrder : int { kRecordsInTableOrder = 0, kRecordsByName = 1 };

// Adds the rows of a statement whose columns are the key and the text.
// False when the statement failed: the rows read are then not all of them.
bool ReadKeyedTextRows(LSQLStatement& statement, LKeyedTextRows* rows);
bool ReadKeyedTextRows(LDataStore* store, const char* sql, LKeyedTextRows* rows);

// The keys of a statement's first column, sorted, for the search of a list
// window: the statement's ?1 is bound to a LIKE pattern (with the escape
// character '\': "Name LIKE ?1 ESCAPE '\'") that finds the text anywhere
// in a column, letter case of ASCII letters ignored (as MakeLowerInPlace
// does), '%' and '_' taken as they are. False when the statement failed.
bool ReadMatchingKeys(LDataStore* store, const char* sql, const char* text, std::vector<int64_t>* keys);

// Deletes the records of the keys in one write transaction: remove runs for
// each key whose record isLive answers for, in the order given; a record that
// is no longer live is left alone. False, with nothing changed, when the
// transaction could not start or a remove failed.
bool DeleteLiveRecords(LDataStore* store, const std::vector<std::string>& keys,
                       const std::function<bool(const char* key)>& isLive,
                       const std::function<bool(const char* key)>& remove);
