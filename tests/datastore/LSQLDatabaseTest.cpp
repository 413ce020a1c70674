// The connection and the query cursor against databases made with the
// sqlite3 tool.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LTaskContext.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/FullDisk.h"
#include "tests/support/MappedResident.h"

namespace {

using pwtest::MappedResidentKB;
using pwtest::Sql;

class SQLDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::MakeTempDir("q") + "/q.db";
    Sql(path,
        "CREATE TABLE T (ID INTEGER, Name TEXT, Data BLOB);"
        "INSERT INTO T VALUES (1, NULL, x'');"
        "INSERT INTO T VALUES (2, '" +
            std::string(300, 'x') + "', x'00ff10');");
    store = pwtest::OpenStore(path);
    ASSERT_NE(store->hDb, nullptr);
  }
  std::string path;
  std::unique_ptr<LDataStore> store;
};

TEST_F(SQLDatabase, StatementWithoutRows) {
  LSQLQuery query(store.get(), "SELECT Name FROM T WHERE ID = 99");
  EXPECT_EQ(query.nColumns, 0u);
  char text[kShortTextSize];
  bool isNull = true;
  query.GetText(0, "none", text, &isNull);
  EXPECT_STREQ(text, "none");
  EXPECT_FALSE(isNull);
  int value = -1;
  EXPECT_TRUE(store->QueryInt("SELECT ID FROM T WHERE ID = 99", &value));
  EXPECT_EQ(value, 0);
}

// An error part-way through the rows ends the loop as the last row does;
// Failed tells the two apart.
TEST_F(SQLDatabase, AnErrorIsNotTheEndOfTheRows) {
  const char* walk =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
      "SELECT CASE WHEN i < 5 THEN i ELSE abs(-9223372036854775807 - 1) END FROM n";
  int rows = 0;
  LSQLQuery query(store.get(), walk);
  for (; query.nColumns; query.Next()) ++rows;
  EXPECT_EQ(rows, 4);
  EXPECT_TRUE(query.Failed());
  query.Next();  // stays ended
  EXPECT_EQ(query.nColumns, 0u);

  LSQLQuery whole(store.get(), "SELECT ID FROM T");
  for (rows = 0; whole.nColumns; whole.Next()) ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(whole.Failed());
  LSQLQuery none(store.get(), "SELECT ID FROM T WHERE ID = 99");
  EXPECT_FALSE(none.Failed());
  LSQLQuery bad(store.get(), "SELECT Missing FROM T");
  EXPECT_TRUE(bad.Failed());
}

TEST_F(SQLDatabase, ReadsColumnsByPosition) {
  LSQLQuery query(store.get(), "SELECT ID, Name, Data FROM T ORDER BY ID");
  ASSERT_EQ(query.nColumns, 3u);
  EXPECT_STREQ(query.pColumns[1].szName, "Name");
  EXPECT_EQ(query.pColumns[1].nType, 5);  // NULL in the first row
  char text[kShortTextSize];
  bool isNull = false;
  query.GetText(1, "dflt", text, &isNull);
  EXPECT_STREQ(text, "dflt");
  EXPECT_TRUE(isNull);
  query.GetText(7, "out", text, &isNull);
  EXPECT_STREQ(text, "out");
  EXPECT_FALSE(isNull);
  LDataBuffer blob;
  query.GetBlob(2, blob);
  EXPECT_EQ(blob.nSize, 0u);

  query.Next();
  ASSERT_EQ(query.nColumns, 3u);
  EXPECT_EQ(query.GetText(1, "", text), 300u);
  EXPECT_EQ(std::strlen(text), 259u);
  LString whole;
  query.GetString(1, "", whole);
  EXPECT_EQ(whole.Length(), 300u);
  query.GetBlob(2, blob);
  ASSERT_EQ(blob.nSize, 3u);
  EXPECT_EQ(blob.pData[1], 0xff);

  query.Next();
  EXPECT_EQ(query.nColumns, 0u);
}

// A row's values as stored: an integer's value, a text's bytes whole (a NUL
// byte within), nothing read from the other types, NULL past the columns.
TEST_F(SQLDatabase, ReadsARowsValuesAsStored) {
  LSQLQuery query(store.get(), "SELECT 7, 'a' || char(0) || 'b', 2.5, x'31', NULL");
  LSQLValue values[6];
  query.GetValues(0, 6, values);
  const int types[] = {kSQLiteInteger, kSQLiteText, 2, 4, kSQLiteNull, kSQLiteNull};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(values[i].nType, types[i]) << i;
    EXPECT_EQ(values[i].nInteger, i == 0 ? 7 : 0) << i;
    EXPECT_EQ(values[i].text, i == 1 ? std::string_view("a\0b", 3) : std::string_view()) << i;
  }
  query.GetValues(1, 1, values);
  EXPECT_EQ(values[0].text.size(), 3u);
}

TEST_F(SQLDatabase, ExecAndBlob) {
  EXPECT_TRUE(store->Exec("INSERT INTO T (ID, Name) VALUES (3, 'c')"));
  EXPECT_FALSE(store->Exec("INSERT INTO Missing VALUES (1)"));
  const unsigned char bytes[] = {1, 0, 2};
  EXPECT_TRUE(store->ExecWithBlob("UPDATE T SET Data = ? WHERE ID = 3", LBlob{bytes, 3}));
  EXPECT_EQ(Sql(path, "SELECT hex(Data) FROM T WHERE ID = 3"), "010002");
  EXPECT_FALSE(store->ExecWithBlob("UPDATE Missing SET Data = ?", LBlob{bytes, 3}));
  int value = 0;
  EXPECT_FALSE(store->QueryInt("SELECT nonsense FROM", &value));
}

// A statement of a fixed text is prepared once and used again; one in use
// while the same text is asked for again gives a second one; a kept
// statement follows changes of the schema and fails, counted, once its
// table is gone; closing finalizes the kept ones and one still in use
// when it comes back.
TEST_F(SQLDatabase, KeptStatements) {
  const char* byId = "SELECT Name FROM T WHERE ID = ?1";
  EXPECT_EQ(store->CountKeptStatements(), 0u);
  sqlite3_stmt* first = nullptr;
  {
    LSQLStatement q(store.get(), byId);
    q.BindInt64(1, 2);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(std::string(q.GetText(0)), std::string(300, 'x'));
    {
      LSQLStatement again(store.get(), byId);  // the first is still in use
      again.BindInt64(1, 1);
      ASSERT_TRUE(again.Step());
      EXPECT_EQ(again.GetType(0), kSQLiteNull);
    }
    EXPECT_EQ(store->CountKeptStatements(), 1u);
    ASSERT_EQ(store->TakeStatement(byId, &first), 0);  // the one just given back
    store->GiveBackStatement(first, store->nGeneration);
  }
  EXPECT_EQ(store->CountKeptStatements(), 2u);
  {
    // Given back reset and unbound: the next use sees no old value.
    LSQLStatement q(store.get(), byId);
    ASSERT_FALSE(q.Step());
    EXPECT_FALSE(q.Failed());
  }

  const char* all = "SELECT * FROM T ORDER BY ID";
  {
    LSQLQuery q;
    q.ExecuteKept(store.get(), all, nullptr);
    EXPECT_EQ(q.nColumns, 3u);
  }
  ASSERT_TRUE(store->Exec("ALTER TABLE T ADD COLUMN Extra TEXT DEFAULT 'e'"));
  {
    LSQLQuery q;
    q.ExecuteKept(store.get(), all, nullptr);
    ASSERT_EQ(q.nColumns, 4u);
    char text[kShortTextSize];
    q.GetText(3, "", text);
    EXPECT_STREQ(text, "e");
  }
  ASSERT_TRUE(store->Exec("DROP TABLE T"));
  const uint64_t failures = store->nReadFailures;
  {
    LSQLQuery q;
    q.ExecuteKept(store.get(), all, nullptr);
    EXPECT_EQ(q.nColumns, 0u);
    EXPECT_TRUE(q.Failed());
  }
  EXPECT_GT(store->nReadFailures, failures);

  // Closed with a statement in use: finalized when it goes (the sanitizer
  // build sees a leak or a use after the close otherwise).
  LSQLStatement held(store.get(), "SELECT 1");
  store->Close();
  EXPECT_EQ(store->CountKeptStatements(), 0u);
}

// The stamp moves with every change of the rows, whoever makes it, and
// with nothing else.
TEST_F(SQLDatabase, ChangeStampMovesWithTheData) {
  const LDataChangeStamp start = store->ChangeStamp();
  { LSQLQuery read(store.get(), "SELECT Name FROM T"); }
  EXPECT_EQ(store->ChangeStamp(), start) << "a read changes nothing";

  ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'a' WHERE ID = 1"));
  const LDataChangeStamp written = store->ChangeStamp();
  EXPECT_NE(written, start) << "a write through the connection";

  ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'b' WHERE ID = 99"));
  EXPECT_EQ(store->ChangeStamp(), written) << "a write that touched no row";

  Sql(path, "INSERT INTO T VALUES (3, 'other', NULL);");
  const LDataChangeStamp other = store->ChangeStamp();
  EXPECT_NE(other, written) << "a commit of another connection (the sqlite3 tool)";

  ASSERT_TRUE(store->OpenExisting(path.c_str()));
  const LDataChangeStamp reopened = store->ChangeStamp();
  EXPECT_NE(reopened, other) << "the file opened again";

  // Another connection put in the first one's place, as a restore does:
  // its counts start where a fresh connection's do, its stamp is its own.
  store.reset();
  store = pwtest::OpenStore(path);
  const LDataChangeStamp fresh = store->ChangeStamp();
  EXPECT_NE(fresh, reopened);
  store.reset();
  store = pwtest::OpenStore(path);
  EXPECT_NE(store->ChangeStamp(), fresh) << "a new connection on the same file";

  LDataStore closed(kNoOpen);
  EXPECT_NE(closed.ChangeStamp(), closed.ChangeStamp()) << "no handle: a stamp equal to no other";
}

// The connection tells of each write it commits, whole transactions once,
// and of nothing else: reads, a transaction undone, another connection's
// commits.
TEST_F(SQLDatabase, EachCommittedWriteIsToldOnce) {
  int told = 0;
  store->fnWriteCommitting = [&told] { ++told; };
  const struct {
    const char* what;
    const char* sql;  // run on the connection; empty: the sqlite3 tool writes
    int told;         // the notices it gives
  } kCases[] = {
      {"a read", "SELECT Name FROM T", 0},
      {"a write outside a transaction", "UPDATE T SET Name = 'a' WHERE ID = 1", 1},
      {"a transaction of two writes",
       "BEGIN; UPDATE T SET Name = 'b' WHERE ID = 1; INSERT INTO T VALUES (5, 'e', NULL); "
       "COMMIT;",
       1},
      {"a transaction undone", "BEGIN; UPDATE T SET Name = 'c' WHERE ID = 1; ROLLBACK;", 0},
      {"another connection's commit", "", 0},
  };
  for (const auto& c : kCases) {
    told = 0;
    if (c.sql[0])
      EXPECT_TRUE(store->Exec(c.sql)) << c.what;
    else
      Sql(path, "INSERT INTO T VALUES (6, 'other', NULL);");
    EXPECT_EQ(told, c.told) << c.what;
  }
  told = 0;
  {
    LSQLWriteTransaction outer(store.get());
    ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'outer' WHERE ID = 1"));
    {
      LSQLWriteTransaction nested(store.get());
      ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'nested' WHERE ID = 2"));
      EXPECT_TRUE(nested.Commit());
    }
    EXPECT_EQ(told, 0) << "a savepoint released inside a transaction";
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(told, 1) << "the write transaction committed";
  EXPECT_EQ(Sql(path, "SELECT Name FROM T WHERE ID IN (1, 2) ORDER BY ID;"), "outer\nnested");
}

// A reader that read inside a write sees its stamp move when that write is
// undone: the rows it read were never the book's. Whole transactions (by
// the write transaction, by a plain ROLLBACK, by a trigger's
// RAISE(ROLLBACK)) and savepoints alike.
TEST_F(SQLDatabase, ChangeStampMovesWithARollback) {
  const std::string before = Sql(path, "SELECT * FROM T ORDER BY ID;");
  {
    LDataChangeStamp inside;
    {
      LSQLWriteTransaction write(store.get());
      ASSERT_TRUE(write.IsActive());
      ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'uncommitted' WHERE ID = 1"));
      inside = store->ChangeStamp();
    }
    EXPECT_NE(store->ChangeStamp(), inside) << "a write transaction that was not committed";
  }
  {
    LSQLWriteTransaction outer(store.get());
    ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'outer' WHERE ID = 1"));
    LDataChangeStamp inside;
    {
      LSQLWriteTransaction nested(store.get());
      ASSERT_TRUE(store->Exec("UPDATE T SET Name = 'nested' WHERE ID = 1"));
      inside = store->ChangeStamp();
    }
    EXPECT_NE(store->ChangeStamp(), inside) << "a nested write undone to its savepoint";
  }
  ASSERT_TRUE(store->Exec("BEGIN; UPDATE T SET Name = 'plain' WHERE ID = 1;"));
  LDataChangeStamp inside = store->ChangeStamp();
  ASSERT_TRUE(store->Exec("ROLLBACK"));
  EXPECT_NE(store->ChangeStamp(), inside) << "ROLLBACK";
  ASSERT_TRUE(
      store->Exec("CREATE TEMP TRIGGER undo AFTER UPDATE ON T WHEN NEW.Name = 'refused' "
                  "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"));
  ASSERT_TRUE(store->Exec("BEGIN; UPDATE T SET Name = 'kept for a moment' WHERE ID = 1;"));
  inside = store->ChangeStamp();
  EXPECT_FALSE(store->Exec("UPDATE T SET Name = 'refused' WHERE ID = 2"));
  EXPECT_NE(store->ChangeStamp(), inside) << "a trigger's RAISE(ROLLBACK)";
  ASSERT_TRUE(store->Exec("DROP TRIGGER undo"));
  // Nothing of it reached the file.
  EXPECT_EQ(Sql(path, "SELECT * FROM T ORDER BY ID;"), before);
}

// Another connection reads the file only when it would see the same rows:
// not inside a write, not from a database without a file.
TEST_F(SQLDatabase, PathForReadersOnlyWhenAnotherConnectionSeesTheSameRows) {
  LString shown;
  ASSERT_TRUE(store->GetPathForReaders(shown));
  LDataStore reader(kNoOpen);
  ASSERT_TRUE(reader.Open(shown.c_str(), true));
  int rows = 0;
  EXPECT_TRUE(reader.QueryInt("SELECT COUNT(*) FROM T", &rows));
  EXPECT_EQ(rows, 2);
  {
    LSQLWriteTransaction write(store.get());
    ASSERT_TRUE(store->Exec("INSERT INTO T VALUES (3, 'not yet', NULL)"));
    LString inside("unchanged");
    EXPECT_FALSE(store->GetPathForReaders(inside));
    EXPECT_STREQ(inside.c_str(), "unchanged");
  }
  LDataStore memory(kNoOpen);
  ASSERT_TRUE(memory.Open(":memory:", false));
  EXPECT_FALSE(memory.GetPathForReaders(shown));
  LDataStore closed(kNoOpen);
  EXPECT_FALSE(closed.GetPathForReaders(shown));
}

// A context that asks to stop after a number of checks.
class StopAfterChecks : public LSimpleTaskContext {
 public:
  explicit StopAfterChecks(int checks) : nLeft(checks) {}
  bool IsStopRequested() override { return --nLeft < 0; }
  int nLeft;  // checks answered "go on" before the first "stop"
};

// A write committed while the calling thread waits is kept or undone as
// Commit keeps or undoes it: the file holds it, or nothing of it and no
// transaction is left open. The waiting and the commit's notice run on
// the calling thread, and the statements' stop check is back afterwards.
TEST_F(SQLDatabase, ACommitWhileWaitingEndsAsCommitDoes) {
  ASSERT_TRUE(
      store->Exec("PRAGMA foreign_keys = ON; CREATE TABLE P (ID INTEGER PRIMARY KEY); "
                  "CREATE TABLE C (P INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED);"));
  const std::thread::id caller = std::this_thread::get_id();
  StopAfterChecks check(1000);
  store->StopStatementsWhen(&check);
  const struct {
    const char* what;
    const char* sql;  // the write
    bool kept;
  } kCases[] = {
      {"a write the file takes", "INSERT INTO T VALUES (7, 'kept', NULL)", true},
      {"a write whose commit fails (a child row without its parent)",
       "INSERT INTO T VALUES (8, 'undone', NULL); INSERT INTO C VALUES (99)", false},
  };
  for (const auto& c : kCases) {
    int waits = 0, told = 0;
    bool elsewhere = false;
    store->fnWriteCommitting = [&] {
      ++told;
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
    };
    {
      LSQLWriteTransaction write(store.get());
      ASSERT_TRUE(store->Exec(c.sql)) << c.what;
      EXPECT_EQ(write.CommitWhileWaiting(
                    [&] {
                      ++waits;
                      elsewhere = elsewhere || std::this_thread::get_id() != caller;
                    },
                    std::chrono::milliseconds(1)),
                c.kept)
          << c.what;
    }
    EXPECT_GE(waits, 1) << c.what;
    EXPECT_EQ(told, c.kept ? 1 : 0) << c.what;
    EXPECT_FALSE(elsewhere) << c.what;
    EXPECT_EQ(store->StopContext(), &check) << c.what;
    EXPECT_TRUE(store->IsIdle()) << c.what;
  }
  store->fnWriteCommitting = nullptr;
  store->StopStatementsWhen(nullptr);
  EXPECT_EQ(Sql(path, "SELECT group_concat(ID) FROM (SELECT ID FROM T ORDER BY ID); SELECT COUNT(*) FROM C;"),
            "1,2,7\n0");
}

// A long statement ends early, as a failure, once its context asks to stop;
// without the check, or after it is taken off, it runs to its end.
TEST_F(SQLDatabase, StatementsStopWhenTheContextAsks) {
  const char* walk =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) SELECT SUM(i) FROM n";
  StopAfterChecks stop(2);
  store->StopStatementsWhen(&stop);
  LSQLQuery stopped(store.get(), walk);
  EXPECT_EQ(stopped.nColumns, 0u);
  EXPECT_TRUE(stopped.Failed());
  EXPECT_LT(stop.nLeft, 0);
  store->StopStatementsWhen(nullptr);
  LSQLQuery whole(store.get(), walk);
  ASSERT_NE(whole.nColumns, 0u);
  EXPECT_EQ(whole.GetInt64(0, 0), 2000001000000LL);
}

// Read page by page through the connection's map of the file, a book's
// pages stay in the process's resident set; ReleaseMemory gives them back
// and the rows read as before. While a statement steps nothing is given
// back (it may hold pages of the map).
TEST_F(SQLDatabase, ReleaseMemoryGivesBackTheMappedFile) {
  Sql(path,
      "CREATE TABLE Big (V TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
      "INSERT INTO Big SELECT printf('%0500d', i) FROM n;");
  int matching = 0;
  ASSERT_TRUE(store->QueryInt("SELECT COUNT(*) FROM Big WHERE V LIKE '%7'", &matching));
  EXPECT_EQ(matching, 400);
  EXPECT_GT(MappedResidentKB(path), 1000);
  {
    LSQLQuery stepping(store.get(), "SELECT V FROM Big");
    ASSERT_NE(stepping.nColumns, 0u);
    EXPECT_FALSE(store->ReleaseMemory());
  }
  EXPECT_TRUE(store->ReleaseMemory());
  EXPECT_LT(MappedResidentKB(path), 100);
  matching = 0;
  ASSERT_TRUE(store->QueryInt("SELECT COUNT(*) FROM Big WHERE V LIKE '%7'", &matching));
  EXPECT_EQ(matching, 400);
}

// While a pause lives the connection reads its file through its page cache:
// the pages read, also inside a write transaction, stay out of the
// process's resident set and the rows read the same. At its end the map
// comes back at the size it had. A pause inside another, and one on a
// connection without a map, leave the map as they found it.
TEST_F(SQLDatabase, FileMapPauseReadsWithoutTheMap) {
  Sql(path,
      "CREATE TABLE Big (V TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
      "INSERT INTO Big SELECT printf('%0500d', i) FROM n;");
  auto count = [this] {
    int matching = -1;
    EXPECT_TRUE(store->QueryInt("SELECT COUNT(*) FROM Big WHERE V LIKE '%7'", &matching));
    return matching;
  };
  auto mapSize = [](LDataStore* connection) { return QueryFirstInt64(connection, "PRAGMA mmap_size", -1); };
  const int64_t usual = mapSize(store.get());
  ASSERT_GT(usual, 0);
  {
    const LFileMapPause pause(store.get());
    EXPECT_EQ(mapSize(store.get()), 0);
    EXPECT_EQ(count(), 400);
    { const LFileMapPause inner(store.get()); }
    EXPECT_EQ(mapSize(store.get()), 0);
    LSQLWriteTransaction transaction(store.get());
    ASSERT_TRUE(transaction.IsActive());
    ASSERT_TRUE(store->Exec("INSERT INTO Big SELECT V || 'x' FROM Big"));
    EXPECT_EQ(count(), 400);
    ASSERT_TRUE(transaction.Commit());
    EXPECT_LT(MappedResidentKB(path), 100);
  }
  EXPECT_EQ(mapSize(store.get()), usual);
  EXPECT_EQ(count(), 400);
  EXPECT_GT(MappedResidentKB(path), 1000);

  std::unique_ptr<LDataStore> unmapped = pwtest::OpenStore(path);
  ASSERT_TRUE(unmapped->Exec("PRAGMA mmap_size = 0"));
  { const LFileMapPause pause(unmapped.get()); }
  EXPECT_EQ(mapSize(unmapped.get()), 0);
}

// The disk fills up while a write transaction writes: when its pages
// spill from the cache into the file, or at its commit. The write fails,
// and the transaction is rolled back at once, nested in another or not,
// while the connection stays open: no journal is left, the file has its
// old size and bytes (the room the write took is free again), and the
// next write succeeds.
TEST(SQLWriteTransaction, AFullDiskIsRolledBackAtOnce) {
  pwtest::FullDisk disk;
  const struct {
    const char* what;
    bool nested;
    int rows;  // a few fit the cache and are written at the commit
  } kCases[] = {{"spill", false, 4000}, {"spill, nested", true, 4000}, {"commit", false, 40}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string path = pwtest::MakeTempDir("full") + "/full.db";
    Sql(path, "CREATE TABLE T (ID INTEGER, Name TEXT); INSERT INTO T VALUES (1, 'one');");
    const std::string before = pwtest::ReadFileText(path);
    std::unique_ptr<LDataStore> store = pwtest::OpenStore(path);
    ASSERT_TRUE(store->Exec("PRAGMA cache_size = 16"));
    bool written = true;
    {
      LSQLWriteTransaction outer(store.get());
      std::optional<LSQLWriteTransaction> inner;
      if (c.nested) inner.emplace(store.get());
      pwtest::FullDisk::left = 16 * 1024;
      for (int i = 0; i < c.rows && written; ++i)
        written = store->Exec(
            ("INSERT INTO T VALUES (" + std::to_string(i + 2) + ", '" + std::string(200, 'n') + "')").c_str());
      if (written && inner) written = inner->Commit();
      if (written) written = outer.Commit();
      pwtest::FullDisk::left = -1;
      EXPECT_FALSE(written);
      // What follows is checked before the transactions' end when the
      // commit failed: the failed commit itself rolls back.
      if (c.rows == 40) {
        EXPECT_FALSE(FileExists((path + "-journal").c_str()));
        EXPECT_TRUE(pwtest::ReadFileText(path) == before);
      }
    }
    EXPECT_FALSE(FileExists((path + "-journal").c_str()));
    EXPECT_EQ(pwtest::FileSize(path), static_cast<long long>(before.size()));
    EXPECT_TRUE(pwtest::ReadFileText(path) == before);
    EXPECT_TRUE(store->Exec("INSERT INTO T VALUES (9, 'nine')"));
    EXPECT_EQ(Sql(path, "SELECT group_concat(ID) FROM T;"), "1,9");
  }
}

TEST(SQLDatabaseWithoutHandle, BehavesAsEmpty) {
  LDataStore store(kNoOpen);
  EXPECT_FALSE(store.Exec("SELECT 1"));
  int value = 7;
  EXPECT_FALSE(store.QueryInt("SELECT 1", &value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(store.ExecWithBlob("SELECT ?", LBlob{"", 0}));
  EXPECT_FALSE(store.ReleaseMemory());
  LSQLQuery query(&store, "SELECT 1");
  EXPECT_EQ(query.nColumns, 0u);
  // A missing file is not created by OpenExisting.
  const std::string missing = pwtest::MakeTempDir("m") + "/none.vdb";
  EXPECT_FALSE(store.OpenExisting(missing.c_str()));
  EXPECT_EQ(store.hDb, nullptr);
  EXPECT_TRUE(pwtest::ReadFileText(missing).empty());
  EXPECT_FALSE(FileExists(missing.c_str()));
}

}  // namespace
