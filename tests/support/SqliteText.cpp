// The tests' reads of a data file through a read-only connection of their
// own, printed as the sqlite3 tool prints them; the tool for everything else.
#include "tests/support/SqliteText.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "testsupport/TestHome.h"

namespace pwtest {
namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Integrity checks stay the tool's: the judgement of a program apart from
// the test's.
bool ForTheTool(const std::string& statements) {
  return statements.find("integrity_check") != std::string::npos || statements.find("quick_check") != std::string::npos;
}

// Runs statements that only read on a read-only connection and appends what
// the tool prints in list mode to *out; false, with *out undefined, when
// they cannot all be read so (the file does not open, a statement writes,
// is a dot command or an EXPLAIN, or any step fails).
bool ReadInProcess(const std::string& path, const std::string& statements, std::string* out) {
  // The settings of the library that the program's connections make before
  // its first use, so that a test opening its first connection here leaves
  // the library as the program would find it.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  sqlite3* opened = nullptr;
  // The plain file system (not a test's default), as the tool opens it.
  const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, "unix");
  std::unique_ptr<sqlite3, CloseDb> db(opened);
  if (rc != SQLITE_OK) return false;
  // Every statement is prepared and checked before any runs.
  std::vector<Statement> prepared;
  const char* tail = statements.c_str();
  while (*tail) {
    sqlite3_stmt* statement = nullptr;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(db.get(), tail, -1, &statement, &next) != SQLITE_OK) return false;
    Statement owned(statement);
    if (next == tail) break;
    tail = next;
    if (!statement) continue;  // white space or a comment
    if (!sqlite3_stmt_readonly(statement) || sqlite3_stmt_isexplain(statement) != 0) return false;
    prepared.push_back(std::move(owned));
  }
  for (const Statement& statement : prepared) {
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(statement.get());
      for (int i = 0; i < columns; ++i) {
        // The tool prints every value as SQLite's text of it (REAL as
        // "%!.15g"), up to its first NUL; NULL as nothing.
        const unsigned char* text = sqlite3_column_text(statement.get(), i);
        if (text) out->append(reinterpret_cast<const char*>(text));
        out->push_back(i + 1 < columns ? '|' : '\n');
      }
    }
    if (step != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace

std::string SqliteToolOutput(const std::string& path, const std::string& statements, int* status) {
  return RunProgram({"sqlite3", "-batch", path, statements}, status);
}

std::string SqliteOutput(const std::string& path, const std::string& statements, int* status) {
  std::string out;
  if (!statements.empty() && statements[0] != '.' && !ForTheTool(statements) && ReadInProcess(path, statements, &out)) {
    static const bool check = [] {
      const char* value = std::getenv("PW_SQL_CHECK_WITH_TOOL");
      return value && std::strcmp(value, "1") == 0;
    }();
    if (check) {
      int toolStatus = -1;
      const std::string tool = SqliteToolOutput(path, statements, &toolStatus);
      if (tool != out || toolStatus != 0) {
        std::fprintf(stderr,
                     "in-process read differs from the sqlite3 tool (status %d) for: %s\n"
                     "in-process:\n%s\ntool:\n%s\n",
                     toolStatus, statements.c_str(), out.c_str(), tool.c_str());
        std::abort();
      }
    }
    if (status) *status = 0;
    return out;
  }
  return SqliteToolOutput(path, statements, status);
}

}  // namespace pwtest
