// Helpers of the data store tests: fresh data files made from the build's
// template, the sqlite3 command-line tool (or what it would print) as the
// independent reader, a
// recorder of the statements a connection runs, and an error injected in the
// middle of a walk over rows.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "tests/support/SqliteText.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// The build's template data file: under $PW_BUILD_DIR (ctest sets it), else
// under the build folder that holds this test program (<build>/tests/<name>).
// A missing template stops the program with where it looked, rather than
// letting every test fail on an empty file.
inline std::string TemplatePath() {
  static const std::string path = [] {
    std::string build;
    if (const char* dir = std::getenv("PW_BUILD_DIR")) {
      build = dir;
    } else {
      std::error_code error;
      build = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path().string();
    }
    std::string file = build + "/share/pursewell/pursewell-0.vdb";
    if (!std::filesystem::is_regular_file(file)) {
      std::fprintf(stderr,
                   "The template data file %s does not exist. Run the tests with ctest from the build "
                   "folder, or set PW_BUILD_DIR to the build folder.\n",
                   file.c_str());
      std::exit(2);
    }
    return file;
  }();
  return path;
}

// A copy of the template in a new folder of the test home.
inline std::string NewDataFile(const char* name = "data.vdb") {
  const std::string path = MakeTempDir("db") + "/" + name;
  WriteFileText(path, ReadFileText(TemplatePath()));
  return path;
}

// Runs statements as the sqlite3 tool does; its output without the last line
// break. The status goes to *status when given. Reads run in-process through
// a read-only connection, the rest through the tool (SqliteOutput).
inline std::string Sql(const std::string& path, const std::string& statements, int* status = nullptr) {
  std::string out = SqliteOutput(path, statements, status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The same, always through the sqlite3 tool: where a program apart from the
// test's is the point.
inline std::string SqlTool(const std::string& path, const std::string& statements, int* status = nullptr) {
  std::string out = SqliteToolOutput(path, statements, status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Takes the template's category tree out of the book, for tests that bring
// categories of their own: the book as it was before the tree came.
inline void RemoveTemplateCategories(const std::string& path) {
  Sql(path, "DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName = 'Categories';");
}

// While it lives, records reset or destroyed with unsaved changes are
// counted (debug builds report them) instead of stopping the test: for the
// tests of the rule that such a record writes itself.
class UnsavedRecords {
 public:
  UnsavedRecords() : previous_(SetUnsavedRecordHandler(&Counted)) { count_ = 0; }
  ~UnsavedRecords() { SetUnsavedRecordHandler(previous_); }
  UnsavedRecords(const UnsavedRecords&) = delete;
  UnsavedRecords& operator=(const UnsavedRecords&) = delete;
  // What a debug build reports for n such records: n; an optimized one: 0.
  static int Reported(int n) {
#ifdef NDEBUG
    (void)n;
    return 0;
#else
    return n;
#endif
  }
  int count() const { return count_; }

 private:
  static void Counted(const char*, const char*) { ++count_; }
  static inline int count_ = 0;
  LUnsavedRecordHandler previous_;
};

inline std::unique_ptr<LDataStore> OpenStore(const std::string& path) {
  auto store = std::make_unique<LDataStore>(kNoOpen);
  store->Open(path.c_str(), false);
  return store;
}

// Records every statement the connection runs, with the values bound to
// its parameters written in.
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
    // The text with the values bound to its parameters, as it ran.
    char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    self->statements.push_back(text ? text : "");
    sqlite3_free(text);
    return 0;
  }
  sqlite3* db_;
};

// Cuts a walk short with an error, as a busy time-out or an I/O error would:
// once a statement whose text holds `marker` has started, the connection's
// work is interrupted (SQLITE_INTERRUPT) after about `steps` hundred
// virtual-machine steps, once.
class WalkInterrupter {
 public:
  WalkInterrupter(LAppSQLDatabase* store, const char* marker, int steps)
      : db_(store->hDb), marker_(marker), left_(steps) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &WalkInterrupter::Trace, this);
    sqlite3_progress_handler(db_, 100, &WalkInterrupter::Progress, this);
  }
  ~WalkInterrupter() {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  WalkInterrupter(const WalkInterrupter&) = delete;
  WalkInterrupter& operator=(const WalkInterrupter&) = delete;

  bool fired = false;

 private:
  static int Trace(unsigned, void* context, void* statement, void*) {
    auto* self = static_cast<WalkInterrupter*>(context);
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (text && std::strstr(text, self->marker_)) self->armed_ = true;
    return 0;
  }
  static int Progress(void* context) {
    auto* self = static_cast<WalkInterrupter*>(context);
    if (!self->armed_ || self->fired || --self->left_ > 0) return 0;
    self->fired = true;
    return 1;
  }
  sqlite3* db_;
  const char* marker_;
  int left_;
  bool armed_ = false;
};

}  // namespace pwtest
