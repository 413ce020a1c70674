// The online-banking values of the accounts: stored enciphered under the
// per-account key, decoys in the Accounts columns, re-keyed on a password
// change, moved once out of the plain columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datastore/LAccountsTable.h"
#include "datastore/LAppTable.h"
#include "datastore/LVariablesTable.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

struct Values {
  char v[5][kShortTextSize] = {};
};

class Credentials : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
  }
  bool Load(const char* account, Values& values, const char* key = "") {
    LAccountsTable accounts(store.get());
    return accounts.LoadOnlineCredentials(account, values.v[0], values.v[1], values.v[2], values.v[3], values.v[4],
                                          key);
  }
  bool Save(const char* account, const char* suffix) {
    LAccountsTable accounts(store.get());
    const std::string v[5] = {std::string("12") + suffix, std::string("021000021") + suffix,
                              std::string("1234567890") + suffix, std::string("jdoe") + suffix,
                              std::string("p'w") + suffix};
    return accounts.SaveOnlineCredentials(account, v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(),
                                          v[4].c_str());
  }
  void ChangePassword(const char* password) {
    LAppTable misc(store.get(), "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    options.SetEncryptedField("Password", password);
    ASSERT_TRUE(options.Save());
  }
  // A protected or encrypted Accounts column as plain text.
  std::string Column(const char* account, const char* column) {
    LAccountsTable accounts(store.get());
    LTransaction record;
    accounts.table.FindByKey(record, account);
    LString text;
    if (std::strcmp(column, "AcctUserPass") == 0)
      record.GetEncryptedField(column, text);
    else
      record.ReadProtectedText(column, text);
    return text.c_str();
  }
  std::string path;
  std::unique_ptr<LDataStore> store;
};

TEST_F(Credentials, SavedEncipheredWithDecoys) {
  ASSERT_TRUE(Save("1", ""));
  EXPECT_EQ(Sql(path, "SELECT Value FROM Variables WHERE ID = 'IACKV'"), "1");
  EXPECT_EQ(Sql(path,
                "SELECT group_concat(ID) FROM (SELECT ID FROM Variables WHERE ID LIKE "
                "'SSAC%' ORDER BY ID)"),
            "SSACAN1,SSACFI1,SSACRN1,SSACUI1,SSACUP1");
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM Variables WHERE Value LIKE '%1234567890%' OR Value "
                "LIKE '%jdoe%'"),
            "0");
  Values values;
  ASSERT_TRUE(Load("1", values));
  EXPECT_STREQ(values.v[2], "1234567890");
  EXPECT_STREQ(values.v[4], "p'w");
  // Decoys: a backslash and 3, 9, 9-12, 6-13 and 6-13 letters.
  const struct {
    const char* column;
    size_t least, most;
  } kDecoys[] = {{"FinancialInstitution", 3, 3},
                 {"RoutingNumber", 9, 9},
                 {"AcctNumber", 9, 12},
                 {"AcctUserID", 6, 13},
                 {"AcctUserPass", 6, 13}};
  for (const auto& d : kDecoys) {
    const std::string text = Column("1", d.column);
    ASSERT_FALSE(text.empty()) << d.column;
    EXPECT_EQ(text[0], '\\') << d.column;
    EXPECT_GE(text.size() - 1, d.least) << d.column;
    EXPECT_LE(text.size() - 1, d.most) << d.column;
  }
  EXPECT_EQ(Sql(path, "SELECT substr(AcctNumber, 1, 1) FROM Accounts WHERE ID = 1"), ".");
  // Another account's key does not open them.
  Values other;
  LAccountsTable accounts(store.get());
  char key2[kShortTextSize];
  LVariablesTable variables(store.get());
  ASSERT_TRUE(accounts.GetCredentialKey(variables, "2", key2));
  EXPECT_FALSE(Load("1", other, key2));
  EXPECT_STREQ(other.v[2], "");

  ASSERT_TRUE(accounts.DeleteOnlineCredentials("1"));
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Variables WHERE ID LIKE 'SSAC%'"), "0");
}

TEST_F(Credentials, KeyDependsOnPasswordAndStaysShort) {
  LAccountsTable accounts(store.get());
  char before[kShortTextSize], after[kShortTextSize];
  accounts.BuildCredentialKey("1", before);
  Sql(path, "UPDATE Accounts SET AcctName = '" + std::string(200, 'n') + "' WHERE ID = 1");
  accounts.BuildCredentialKey("1", before);
  ChangePassword("secret");
  accounts.BuildCredentialKey("1", after);
  EXPECT_LE(std::strlen(before), 50u);
  EXPECT_LE(std::strlen(after), 50u);
  EXPECT_STRNE(before, after);
  // A later scheme is unknown: no key, nothing read or written.
  Sql(path, "INSERT INTO Variables (ID, Value) VALUES ('IACKV', '2')");
  LVariablesTable variables(store.get());
  EXPECT_FALSE(accounts.GetCredentialKey(variables, "1", after));
  EXPECT_FALSE(Save("1", ""));
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Variables WHERE ID LIKE 'SSAC%'"), "0");
}

// A failed secure write leaves everything as it was: the plain columns keep
// the values and no partial set is stored.
TEST_F(Credentials, FailedSaveChangesNothing) {
  Sql(path,
      "UPDATE Accounts SET AcctNumber = '555' WHERE ID = 1;"
      "CREATE TRIGGER NoPassword BEFORE INSERT ON Variables WHEN NEW.ID LIKE 'SSACUP%' "
      "BEGIN SELECT RAISE(ABORT, 'full'); END;");
  EXPECT_FALSE(Save("1", ""));
  EXPECT_EQ(Sql(path, "SELECT AcctNumber FROM Accounts WHERE ID = 1"), "555");
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Variables"), "0");
}

TEST_F(Credentials, RekeyedOnPasswordChange) {
  ASSERT_TRUE(Save("1", "a"));
  ASSERT_TRUE(Save("2", "b"));
  // Account 3's values were stored under a key that no longer fits.
  ASSERT_TRUE(Save("3", "c"));
  {
    LVariablesTable variables(store.get());
    ASSERT_TRUE(variables.SetSecureValue("SSACAN3", "some other key", "kept as it is"));
  }
  const std::string stored3 = Sql(path, "SELECT Value FROM Variables WHERE ID = 'SSACAN3'");

  LAccountsTable accounts(store.get());
  accounts.CollectCredentialKeys();
  EXPECT_EQ(accounts.lstCredentialKeys.Count(), 3u);
  ChangePassword("new password");
  ASSERT_TRUE(accounts.RekeyOnlineCredentials());
  EXPECT_EQ(accounts.lstCredentialKeys.pHead, nullptr);

  Values values;
  ASSERT_TRUE(Load("1", values));
  EXPECT_STREQ(values.v[0], "12a");
  ASSERT_TRUE(Load("2", values));
  EXPECT_STREQ(values.v[3], "jdoeb");
  EXPECT_EQ(Sql(path, "SELECT Value FROM Variables WHERE ID = 'SSACAN3'"), stored3);
}

TEST_F(Credentials, FailedRekeyKeepsTheOldKeys) {
  ASSERT_TRUE(Save("1", "a"));
  ASSERT_TRUE(Save("2", "b"));
  LAccountsTable accounts(store.get());
  accounts.CollectCredentialKeys();
  ChangePassword("new password");
  Sql(path,
      "CREATE TRIGGER NoRekey BEFORE UPDATE ON Variables WHEN NEW.ID = 'SSACUP1' "
      "BEGIN SELECT RAISE(ABORT, 'full'); END;");
  const std::string before = Sql(path, "SELECT group_concat(Value) FROM Variables");
  EXPECT_FALSE(accounts.RekeyOnlineCredentials());
  EXPECT_EQ(Sql(path, "SELECT group_concat(Value) FROM Variables"), before);
}

TEST_F(Credentials, MovedOnceFromThePlainColumns) {
  {
    LAccountsTable accounts(store.get());
    LTransaction record;
    ASSERT_TRUE(accounts.table.FindByKey(record, "1"));
    record.SetString("FinancialInstitution", "7");
    record.SetString("RoutingNumber", "021000021");
    record.SetAcctNumberField("987654321");
    record.SetString("AcctUserID", "jdoe");
    record.SetEncryptedField("AcctUserPass", "hunter2");
    ASSERT_TRUE(record.Save());
    // Account 2 already holds a decoy: it has no values to move.
    ASSERT_TRUE(accounts.table.FindByKey(record, "2"));
    record.SetString("RoutingNumber", "\\abcdefghi");
    record.SetString("AcctUserID", "someone");
    ASSERT_TRUE(record.Save());
  }
  LAccountsTable accounts(store.get());
  ASSERT_TRUE(accounts.MoveCredentialsToVariables());
  Values values;
  ASSERT_TRUE(Load("1", values));
  EXPECT_STREQ(values.v[0], "7");
  EXPECT_STREQ(values.v[1], "021000021");
  EXPECT_STREQ(values.v[2], "987654321");
  EXPECT_STREQ(values.v[3], "jdoe");
  EXPECT_STREQ(values.v[4], "hunter2");
  ASSERT_TRUE(Load("2", values));
  EXPECT_STREQ(values.v[3], "");
  for (const char* account : {"1", "2", "3"})
    for (const char* column : {"FinancialInstitution", "RoutingNumber", "AcctNumber", "AcctUserID", "AcctUserPass"})
      EXPECT_EQ(Column(account, column)[0], '\\') << account << " " << column;
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM Accounts WHERE AcctUserID LIKE '%jdoe%' OR "
                "RoutingNumber LIKE '%0210%'"),
            "0");
}

}  // namespace
