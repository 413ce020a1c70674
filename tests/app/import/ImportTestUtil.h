// Helpers of the import tests: a document over a fresh copy of the
// template data file with fixed regional options, the test data folder, and
// the rows the sqlite3 tool reads back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/LDocument.h"
#include "foundation/LDateTime.h"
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
    RemoveTemplateCategories(path);  // the tests name their own
    profile.pStore = new LDataStore(kNoOpen);
    profile.pStore->Open(path.c_str(), false);
    CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile.szThousandsSymbol, ",", kShortTextSize);
    profile.szCurrencySymbol[0] = '\0';
    profile.nCurrencyDigits = 2;
  }
  std::string Query(const std::string& sql) { return Sql(path, sql); }
};

inline std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// One transaction as ofxdump prints it.
struct DumpedTransaction {
  std::string date;  // "YYYY-MM-DD" of its UTC time
  int64_t amount;    // cents
  std::string text;  // name; memo as the statement reader joins them
  std::string fitid;
  std::string account;  // the statement's ACCTID
};

// The transactions of a statement file as libofx's ofxdump reads it, in
// the order of the file.
inline std::vector<DumpedTransaction> OfxdumpTransactions(const std::string& path) {
  int status = -1;
  const std::string out = RunProgram({"sh", "-c", "TZ=UTC exec ofxdump \"$0\" 2>/dev/null", path}, &status);
  EXPECT_EQ(status, 0) << path;
  std::vector<DumpedTransaction> rows;
  std::string date, amount, name, memo, fitid, account;
  bool inTransaction = false;
  auto flush = [&] {
    if (inTransaction) {
      const std::string text = name.empty() ? memo : memo.empty() ? name : name + "; " + memo;
      rows.push_back({date, std::stoll(amount), text, fitid, account});
    }
    date = amount = name = memo = fitid = account = "";
  };
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("ofx_proc_", 0) == 0) {
      flush();
      inTransaction = line == "ofx_proc_transaction():";
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
    if (key == "Account ID") {
      // "<bank id>  <account id>" for a bank account: the last word.
      account = value.substr(value.find_last_of(' ') == std::string::npos ? 0 : value.find_last_of(' ') + 1);
    } else if (key == "Date posted") {
      // "Sat Feb  3 10:59:00 2024 UTC"
      std::istringstream in(value);
      std::string weekday, month, time, year;
      int day = 0;
      in >> weekday >> month >> day >> time >> year;
      int m = 0;
      while (m < 12 && month != kMonthAbbreviations[m]) ++m;
      char text[64];
      std::snprintf(text, sizeof text, "%s-%.2d-%.2d", year.c_str(), m + 1, day);
      date = text;
    } else if (key == "Total money amount") {
      std::string digits;
      for (char c : value)
        if (c != '.') digits += c;
      amount = digits;
    } else if (key == "Name of payee or transaction description") {
      name = value;
    } else if (key == "Extra transaction information (memo)") {
      memo = value;
    } else if (key == "Financial institution's ID for this transaction") {
      fitid = value;
    }
  }
  flush();
  return rows;
}

}  // namespace pwtest
