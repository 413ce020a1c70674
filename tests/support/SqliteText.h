// What the sqlite3 tool prints for statements run on a data file, the
// independent reader of the tests' checks: reads come from a read-only
// connection of the test process (no program started), anything else from
// the tool itself.
#pragma once

#include <string>

namespace pwtest {

// Runs the statements on the file and returns what `sqlite3 -batch <path>
// <statements>` prints on its standard output: rows in list mode, columns
// separated by '|', NULL as nothing, numbers as the tool writes them, each
// row ending in a line break. The tool's exit status goes to *status when
// given (0 when the statements ran). Statements that only read run
// in-process through a read-only connection, giving the same text; the rest
// (writes, dot commands, integrity checks, whatever fails in-process) run
// through the tool. With PW_SQL_CHECK_WITH_TOOL=1 in the environment every
// in-process read is also run through the tool, and a difference stops the
// test process.
std::string SqliteOutput(const std::string& path, const std::string& statements, int* status = nullptr);

// The same, always through the sqlite3 tool: for tests where the tool, a
// program apart from the test's, is the point (a change made from outside,
// a file the tool writes or judges).
std::string SqliteToolOutput(const std::string& path, const std::string& statements, int* status = nullptr);

}  // namespace pwtest
