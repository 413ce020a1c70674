// Build step: makes the template data file from the schema text.
//
//   pw_make_data_template <schema.sql> <output.vdb>
//
// The statements run on a new database beside the output, which then
// replaces the output in one rename, so an interrupted build never leaves a
// half-made template behind.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <schema.sql> <output.vdb>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const std::string output = argv[2];
  const std::string temporary = output + ".tmp";
  unlink(temporary.c_str());

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  char* error = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &error);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1],
                 error ? error : (db ? sqlite3_errmsg(db) : "cannot create the database"));
    sqlite3_free(error);
    sqlite3_close(db);
    unlink(temporary.c_str());
    return 1;
  }
  if (sqlite3_close(db) != SQLITE_OK || std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
    unlink(temporary.c_str());
    return 1;
  }
  return 0;
}
