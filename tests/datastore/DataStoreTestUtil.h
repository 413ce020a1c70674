// Helpers of the data store tests: fresh data files made from the build's
// template, the sqlite3 command-line tool as the independent reader, and a
// recorder of the statements a connection runs.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datastore/LSQLDatabase.h"
#include "testsupport/TestHome.h"

namespace pwtest {

inline std::string TemplatePath() {
  const char* build = std::getenv("PW_BUILD_DIR");
  return std::string(build ? build : ".") + "/share/pursewell/pursewell-0.vdb";
}

// A copy of the template in a new folder of the test home.
inline std::string NewDataFile(const char* name = "data.vdb") {
  const std::string path = MakeTempDir("db") + "/" + name;
  WriteFileText(path, ReadFileText(TemplatePath()));
  return path;
}

// Runs statements with the sqlite3 tool; its output without the last line
// break. The status goes to *status when given.
inline std::string Sql(const std::string& path, const std::string& statements,
                       int* status = nullptr) {
  std::string out = RunProgram({"sqlite3", "-batch", path, statements}, status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline std::unique_ptr<LDataStore> OpenStore(const std::string& path) {
  auto store = std::make_unique<LDataStore>(kNoOpen);
  store->Open(path.c_str(), false);
  return store;
}

// Records the text of every statement the connection runs.
class StatementLog {
 public:
  explicit StatementLog(LAppSQLDatabase* store) : db_(store->hDb) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::Trace, this);
  }
  ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  std::vector<std::string> statements;

 private:
  static int Trace(unsigned, void* context, void* statement, void*) {
    auto* self = static_cast<StatementLog*>(context);
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    self->statements.push_back(text ? text : "");
    return 0;
  }
  sqlite3* db_;
};

}  // namespace pwtest
