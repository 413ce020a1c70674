// Table accessor, records written back, cursors and key allocation, read
// back with the sqlite3 tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "datastore/LAccountsTable.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;
using pwtest::StatementLog;

class SQLTable : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::MakeTempDir("t") + "/t.db";
    Sql(path,
        "CREATE TABLE T (ID INTEGER UNIQUE, B BLOB, G TEXT, F TEXT);"
        "INSERT INTO T (ID, F, G) VALUES (5, 'f', 'g');");
    store = pwtest::OpenStore(path);
  }
  std::string path;
  std::unique_ptr<LDataStore> store;
};

TEST_F(SQLTable, FirstKeysAndRecordKeys) {
  LSQLTable table(store.get(), "T");
  char key[kShortTextSize];
  table.AllocateKey(key);
  EXPECT_STREQ(key, "1");
  table.AllocateKey(key);
  EXPECT_STREQ(key, "2");
  EXPECT_EQ(Sql(path, "SELECT ListName, NextKey FROM RecordKeys"), "T|3");
  // A NextKey that is not a number counts as 0; the text itself is handed out.
  Sql(path, "UPDATE RecordKeys SET NextKey = 'abc'");
  table.AllocateKey(key);
  EXPECT_STREQ(key, "abc");
  EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"), "1");
}

// A run of keys hands out the keys AllocateKey would, writes RecordKeys
// once, and takes them back with the transaction; outside a transaction or
// with a NextKey that is no plain number each key is allocated alone.
TEST_F(SQLTable, RunsOfKeys) {
  LSQLTable table(store.get(), "T");
  char key[kShortTextSize];
  table.AllocateKey(key);  // RecordKeys now says 2
  {
    LSQLWriteTransaction transaction(store.get());
    LKeyRun run(&table);
    for (const char* expected : {"2", "3", "4"}) {
      ASSERT_TRUE(run.Next(key));
      EXPECT_STREQ(key, expected);
    }
    EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"), "2");  // written by Finish
    ASSERT_TRUE(run.Finish());
    EXPECT_TRUE(transaction.Commit());
  }
  EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"), "5");
  {
    LSQLWriteTransaction transaction(store.get());
    LKeyRun run(&table);
    ASSERT_TRUE(run.Next(key));
    EXPECT_STREQ(key, "5");
    ASSERT_TRUE(run.Finish());
  }  // rolled back
  EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"), "5");
  for (const char* next : {"5", "007", "abc"}) {
    Sql(path, std::string("UPDATE RecordKeys SET NextKey = '") + next + "'");
    LKeyRun run(&table);  // no transaction: one by one
    char expected[kShortTextSize];
    CopyStringBounded(expected, next, sizeof expected);
    ASSERT_TRUE(run.Next(key));
    EXPECT_STREQ(key, expected) << next;
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"),
              std::string(next) == "abc" ? "1" : std::to_string(std::atoi(next) + 1))
        << next;
  }
}

TEST_F(SQLTable, UpdateStatements) {
  LSQLTable table(store.get(), "T");
  LTransaction record;
  ASSERT_TRUE(table.FindByKey(record, "5"));
  StatementLog log(store.get());
  record.SetString("F", "v");
  EXPECT_TRUE(record.Save());
  record.SetString("F", "v2");
  record.SetString("G", "w");
  EXPECT_TRUE(record.Save());
  record.SetKey("new");
  record.SetString("F", "O'Brien");
  EXPECT_TRUE(record.Save());
  ASSERT_EQ(log.statements.size(), 3u);
  EXPECT_EQ(log.statements[0], "UPDATE T SET F = 'v' WHERE ID = '5'");
  EXPECT_EQ(log.statements[1], "UPDATE T SET F = 'v2', G = 'w' WHERE ID = '5'");
  EXPECT_EQ(log.statements[2], "UPDATE T SET ID = 'new', F = 'O''Brien' WHERE ID = '5'");
  EXPECT_STREQ(record.szStoredKey, "new");
  EXPECT_EQ(Sql(path, "SELECT ID, F, G FROM T"), "new|O'Brien|w");
}

TEST_F(SQLTable, InsertStatementAndFindOrCreate) {
  LSQLTable table(store.get(), "T");
  {
    LTransaction record;
    table.NewRecord(record);
    StatementLog log(store.get());
    record.SetString("F", "a");
    record.SetString("G", "b");
    EXPECT_TRUE(record.Save());
    ASSERT_FALSE(log.statements.empty());
    EXPECT_EQ(log.statements.back(), "INSERT INTO T (ID, F, G) VALUES ('1', 'a', 'b')");
  }
  {
    LTransaction record;
    table.FindOrCreate(record, "77");
    EXPECT_FALSE(record.bModified);
    record.SetString("F", "x");
    EXPECT_TRUE(record.Save());
  }
  EXPECT_EQ(Sql(path, "SELECT ID, F FROM T ORDER BY ID"), "1|a\n5|f\n77|x");
  EXPECT_TRUE(table.KeyExists("77"));
  EXPECT_FALSE(table.KeyExists("78"));
  LSQLTable missing(store.get(), "Missing");
  EXPECT_FALSE(missing.KeyExists("1"));
}

// A record destroyed or reset while modified still writes itself, and a
// debug build reports it: its writer did not save it.
TEST_F(SQLTable, RecordDestroyedWhileModifiedIsWrittenAndReported) {
  pwtest::UnsavedRecords unsaved;
  LSQLTable table(store.get(), "T");
  {
    LTransaction record;
    ASSERT_TRUE(table.FindByKey(record, "5"));
    record.SetString("G", "changed");
    // Setting the same text again changes nothing.
    EXPECT_EQ(record.SetString("G", "changed"), 0);
  }
  EXPECT_EQ(Sql(path, "SELECT G FROM T WHERE ID = 5"), "changed");
  EXPECT_EQ(unsaved.count(), pwtest::UnsavedRecords::Reported(1));
  {
    LTransaction record;
    ASSERT_TRUE(table.FindByKey(record, "5"));
    EXPECT_EQ(record.SetString("F", "f"), 0);  // the text it already holds
    Sql(path, "UPDATE T SET F = 'elsewhere'");
  }
  EXPECT_EQ(Sql(path, "SELECT F FROM T WHERE ID = 5"), "elsewhere");
  EXPECT_EQ(unsaved.count(), pwtest::UnsavedRecords::Reported(1));
  {
    LTransaction record;
    ASSERT_TRUE(table.FindByKey(record, "5"));
    record.SetString("G", "reset");
    record.Reset();
    EXPECT_EQ(unsaved.count(), pwtest::UnsavedRecords::Reported(2));
    ASSERT_TRUE(table.FindByKey(record, "5"));
    record.SetString("G", "discarded");
    record.DiscardChanges();
  }
  EXPECT_EQ(Sql(path, "SELECT G FROM T WHERE ID = 5"), "reset");
  EXPECT_EQ(unsaved.count(), pwtest::UnsavedRecords::Reported(2));
}

TEST_F(SQLTable, Cursor) {
  Sql(path, "INSERT INTO T (ID, F) VALUES (6, 'six')");
  LSQLTable table(store.get(), "T");
  LTransaction record;
  int rows = 0;
  {
    LRecordCursor cursor(&table, record);
    while (record.pStore) {
      ++rows;
      record.SetString("G", "seen");
      cursor.Next(record);
    }
  }
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM T WHERE G = 'seen'"), "2");

  // New keys can be allocated and rows added while a cursor is open.
  LSQLTable other(store.get(), "U");
  Sql(path, "CREATE TABLE U (ID INTEGER UNIQUE, F TEXT)");
  {
    LRecordCursor cursor(&table, record);
    while (record.pStore) {
      LTransaction added;
      other.NewRecord(added);
      added.SetString("F", record.szKey);
      EXPECT_TRUE(added.Save());
      cursor.Next(record);
    }
  }
  EXPECT_EQ(Sql(path, "SELECT group_concat(ID || ':' || F) FROM U"), "1:5,2:6");

  Sql(path, "CREATE TABLE E (ID INTEGER)");
  LSQLTable empty(store.get(), "E");
  LTransaction none;
  LRecordCursor cursor(&empty, none);
  EXPECT_EQ(none.pStore, nullptr);
  EXPECT_EQ(none.lstFields.pHead, nullptr);
}

TEST_F(SQLTable, BlobFieldsAreWrittenWhole) {
  Sql(path, "UPDATE T SET B = x'00ff7f' WHERE ID = 5");
  LSQLTable table(store.get(), "T");
  LTransaction record;
  ASSERT_TRUE(table.FindByKey(record, "5"));
  // Stored again as a new row under another key: every field is inserted.
  record.SetKey("9");
  record.szStoredKey[0] = '\0';
  EXPECT_TRUE(record.Save());
  EXPECT_EQ(Sql(path, "SELECT F, G, hex(B) FROM T WHERE ID = 9"), "f|g|00FF7F");
}

// A write that fails is reported and keeps the record a new row, so that the
// next write inserts it instead of updating a row that is not there.
TEST_F(SQLTable, FailedInsertIsReported) {
  LSQLTable table(store.get(), "T");
  LTransaction record;
  table.FindOrCreate(record, "5x");
  record.SetString("Nope", "1");
  EXPECT_FALSE(record.Save());
  EXPECT_STREQ(record.szStoredKey, "");
}

// Key allocation whose write to RecordKeys fails hands out no key, and the
// new record then inserts nothing.
TEST_F(SQLTable, FailedAllocationGivesNoKey) {
  LSQLTable table(store.get(), "T");
  char key[kShortTextSize];
  table.AllocateKey(key);
  ASSERT_STREQ(key, "1");
  Sql(path, "CREATE TRIGGER NoKeys BEFORE UPDATE ON RecordKeys BEGIN SELECT RAISE(ABORT, 'no'); END");
  table.AllocateKey(key);
  EXPECT_STREQ(key, "");
  {
    LTransaction record;
    table.NewRecord(record);
    EXPECT_FALSE(record.bModified);
  }
  EXPECT_EQ(Sql(path, "SELECT NextKey FROM RecordKeys"), "2");
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM T"), "1");
}

TEST_F(SQLTable, LiveRecords) {
  const std::string data = pwtest::NewDataFile();
  Sql(data, "UPDATE Accounts SET Deleted = '' WHERE ID = 2; UPDATE Accounts SET Deleted = 1 WHERE ID = 3");
  auto dataStore = pwtest::OpenStore(data);
  LAccountsTable accounts(dataStore.get());
  LTransaction record;
  EXPECT_TRUE(accounts.GetLiveRecord(record, "1"));
  EXPECT_FALSE(accounts.GetLiveRecord(record, "2"));  // an empty Deleted counts as deleted
  EXPECT_EQ(record.lstFields.pHead, nullptr);
  EXPECT_NE(record.pStore, nullptr);  // emptied in place, link kept
  EXPECT_FALSE(accounts.GetLiveRecord(record, "3"));
  EXPECT_TRUE(accounts.GetLiveRecord(record, "3", true));
}

}  // namespace
