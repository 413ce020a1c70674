// Helpers of the import tests: a document over a fresh copy of the
// template data file with fixed regional options, the test data folder, and
// the rows the sqlite3 tool reads back.
#pragma once

#include <cstdlib>
#include <string>

#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace pwtest {

inline std::string OfxDataPath(const char* name) {
  const char* dir = std::getenv("PW_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/tests/data/ofx/" + name;
}

// A document on a new data file: "." decimal, "," grouping, two currency
// digits, no currency symbol.
struct TestDocument {
  std::string path = NewDataFile();
  LProfile profile;

  TestDocument() {
    profile.pStore = new LDataStore(kNoOpen);
    profile.pStore->Open(path.c_str(), false);
    CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile.szThousandsSymbol, ",", kShortTextSize);
    profile.szCurrencySymbol[0] = '\0';
    profile.nCurrencyDigits = 2;
  }
  std::string Query(const std::string& sql) { return Sql(path, sql); }
};

}  // namespace pwtest
