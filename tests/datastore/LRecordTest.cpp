// The record object's fields and the enciphered forms of its protected and
// encrypted fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datastore/LAccountsTable.h"
#include "datastore/LVariablesTable.h"
#include "foundation/LCodecs.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

// Checks how a record turns field text into numbers, how it keeps its field list and modified
// flag, and in what form protected and encrypted values are stored. The first tests use records
// with no table behind them; later ones go through the accounts and variables tables on a new data
// file. There the Sql helper reads and writes raw rows beside the open store, so the stored text
// can be compared with what the getters return.
TEST(Record, NumberGetters) {
  LTransaction record;
  const struct {
    const char* text;
    // For text out of range this is strtol's result cut to int, so it depends on the width of
    // long: a 64-bit long gives -1 and 0 for the last two cases, a 32-bit one the limits of int.
    int asInt;
    // Out-of-range text stops at plus or minus 9223372036854775807, so the lower bound is one
    // above the smallest 64-bit value.
    long long asInt64;
  } kCases[] = {
      {"42abc", 42, 42},
      {"abc", 0, 0},
      {"-7", -7, -7},
      {"99999999999999999999", static_cast<int>(std::strtol("99999999999999999999", nullptr, 10)),
       9223372036854775807LL},
      {"-99999999999999999999", static_cast<int>(std::strtol("-99999999999999999999", nullptr, 10)),
       -9223372036854775807LL},
  };
  for (const auto& c : kCases) {
    record.SetString("N", c.text);
    EXPECT_EQ(record.GetInt("N", 5), c.asInt) << c.text;
    EXPECT_EQ(record.GetInt64("N", 5), c.asInt64) << c.text;
  }
  // Empty text yields the caller's default, as a missing field does, while "abc" above yields 0
  // and ignores the default.
  record.SetString("N", "");
  EXPECT_EQ(record.GetInt("N", 5), 5);
  EXPECT_EQ(record.GetInt64("N", 5), 5);
  EXPECT_EQ(record.GetInt("Missing", 3), 3);
  EXPECT_TRUE(record.GetBool("Missing", true));
  // The comma is skipped as a digit separator instead of ending the number at -1.
  record.SetString("D", "-1,234.5678");
  EXPECT_DOUBLE_EQ(record.GetDouble("D", 0), -1234.5678);
  EXPECT_DOUBLE_EQ(record.GetDouble("Missing", 2.5), 2.5);
  record.SetInt64("M", -9000000000LL);
  char text[kShortTextSize];
  record.GetString("M", "", text);
  EXPECT_STREQ(text, "-9000000000");
}

TEST(Record, FieldsAndLifeCycle) {
  LTransaction record;
  EXPECT_FALSE(record.bModified);
  const std::string longName(70, 'n');
  record.SetString(longName.c_str(), "v");
  EXPECT_EQ(std::strlen(record.lstFields.pHead->szName), 63u);
  // The lookup has to match the name as cut to 63 characters. Otherwise the same 70-character name
  // would append a second field on each call.
  EXPECT_EQ(record.SetString(longName.c_str(), "v"), 0);
  EXPECT_EQ(record.lstFields.Count(), 1u);
  EXPECT_TRUE(record.bModified);
  record.SetString("A", "1");
  EXPECT_STREQ(record.lstFields.pHead->pNext->szName, "A");  // appended at the end

  LTransaction blank;
  record.TakeFrom(blank);
  EXPECT_EQ(record.lstFields.pHead, nullptr);
  EXPECT_FALSE(record.bModified);
  EXPECT_STREQ(record.szKey, "");
}

// ---- Enciphered fields ----

// The cipher bytes of a stored value.
uint64_t CipherBytes(const std::string& base64) {
  LDataBuffer bytes;
  return Base64Decode(base64.c_str(), base64.size(), bytes);
}

TEST(ProtectedFields, StoredForms) {
  LTransaction record;
  const struct {
    const char* text;
    // Whole 8-byte blocks with at least one byte beyond the text: (length / 8 + 1) * 8. Seven
    // characters fit in 8 bytes, but eight need 16.
    uint64_t blockBytes;
  } kCases[] = {{"", 8}, {"1234567", 8}, {"12345678", 16}, {"123456789012345", 16}};
  for (const auto& c : kCases) {
    record.SetProtectedField("P", c.text);
    char stored[kShortTextSize];
    record.GetString("P", "", stored);
    // The leading dot marks a protected value and is skipped before decoding; an encrypted field,
    // checked below, is Base64 from its first character.
    ASSERT_EQ(stored[0], '.') << c.text;
    EXPECT_EQ(CipherBytes(stored + 1), c.blockBytes) << c.text;
    EXPECT_EQ(std::strchr(stored, '\n'), nullptr);
    char plain[kShortTextSize];
    record.GetProtectedField("P", plain);
    EXPECT_STREQ(plain, c.text);

    record.SetEncryptedField("E", c.text);
    record.GetString("E", "", stored);
    EXPECT_EQ(CipherBytes(stored), c.blockBytes) << c.text;
    LString back;
    record.GetEncryptedField("E", back);
    EXPECT_STREQ(back.c_str(), c.text);
  }
  // Named setters store the empty text as it is.
  record.SetAcctNotesField("");
  // Both the buffer and the default are "x", so the check passes only if the field exists and
  // holds empty text.
  char stored[kShortTextSize] = "x";
  record.GetString("AcctNotes", "x", stored);
  EXPECT_STREQ(stored, "");
  // A value that does not decode reads as the empty text.
  record.SetString("Bad", ".!!");
  char plain[kShortTextSize] = "x";
  record.GetProtectedField("Bad", plain);
  EXPECT_STREQ(plain, "");
}

TEST(ProtectedFields, PlainValuesBecomeProtectedWhenWritten) {
  const std::string path = pwtest::NewDataFile();
  Sql(path, "UPDATE Accounts SET AcctDescription = 'Joint account' WHERE ID = 1");
  auto store = pwtest::OpenStore(path);
  LAccountsTable accounts(store.get());
  // Reads the description; the record is written when it goes (a debug
  // build reports it: nothing saved it).
  pwtest::UnsavedRecords unsaved;
  auto readDescription = [&accounts](bool convertsPlainText) {
    LTransaction account;
    ASSERT_TRUE(accounts.table.FindByKey(account, "1"));
    char text[kShortTextSize];
    account.GetProtectedField("AcctDescription", text);
    EXPECT_STREQ(text, "Joint account");
    // Reading plain text through the protected getter marks the record modified, which is what
    // gets it rewritten in enciphered form. A value already enciphered leaves the record
    // untouched.
    EXPECT_EQ(account.bModified, convertsPlainText);
  };
  readDescription(true);
  const std::string stored = Sql(path, "SELECT AcctDescription FROM Accounts WHERE ID = 1");
  EXPECT_EQ(stored[0], '.');
  EXPECT_EQ(stored.find("Joint"), std::string::npos);
  readDescription(false);
  // Two reads but one report: the second record was unmodified when it went.
  EXPECT_EQ(unsaved.count(), pwtest::UnsavedRecords::Reported(1));

  EXPECT_TRUE(accounts.ProtectAccountTextFields());
  // Puts plain text back into every row, so the next call has notes to convert in all three
  // accounts.
  Sql(path, "UPDATE Accounts SET AcctNotes = 'plain note'");
  EXPECT_TRUE(accounts.ProtectAccountTextFields());
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Accounts WHERE AcctNotes LIKE '.%'"), "3");
}

// ---- Secure values ----

class SecureValues : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
  }
  // The framed text of a stored value.
  std::string Framed(const char* name, const char* key) {
    LVariablesTable variables(store.get());
    LTransaction record;
    // The key must be in place before the value is deciphered below. Reading the field directly
    // keeps the frame that GetSecureValue strips.
    record.cipher.SetKey(key);
    if (!variables.table.FindByKey(record, name)) return "";
    LString text;
    record.GetEncryptedField("Value", text);
    return text.c_str();
  }
  std::string path;
  std::unique_ptr<LDataStore> store;
};

TEST_F(SecureValues, Framing) {
  LVariablesTable variables(store.get());
  // The lengths sit on either side of the limit: up to 24 characters are framed with a length
  // letter and filler, 25 with "$$" and no filler.
  const std::string v24(24, 'v'), v25(25, 'w');
  ASSERT_TRUE(variables.SetSecureValue("S24", "key one", v24.c_str()));
  ASSERT_TRUE(variables.SetSecureValue("S25", "key one", v25.c_str()));
  ASSERT_TRUE(variables.SetSecureValue("S0", "key one", ""));
  const std::string f24 = Framed("S24", "key one");
  EXPECT_EQ(f24.size(), 27u);
  // The second character is the length counted from 'A': 'A' + 24 is 'Y'. The text follows, then
  // filler up to 25 characters, 27 with the prefix.
  EXPECT_EQ(f24.substr(0, 26), "$Y" + v24);
  EXPECT_TRUE(f24[26] >= 'a' && f24[26] <= 'z');
  EXPECT_EQ(Framed("S25", "key one"), "$$" + v25);
  EXPECT_EQ(Framed("S0", "key one").substr(0, 2), "$A");
  EXPECT_EQ(Framed("S0", "key one").size(), 27u);

  char out[kShortTextSize];
  EXPECT_TRUE(variables.GetSecureValue("S24", "key one", out));
  EXPECT_EQ(out, v24);
  EXPECT_TRUE(variables.GetSecureValue("S25", "key one", out));
  EXPECT_EQ(out, v25);
  EXPECT_TRUE(variables.GetSecureValue("S0", "key one", out));
  EXPECT_STREQ(out, "");
  // A name that was never stored is a success with empty text; the wrong key below also gives
  // empty text, so the return value tells the two apart.
  EXPECT_TRUE(variables.GetSecureValue("Missing", "key one", out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(variables.GetSecureValue("S24", "key two", out));
  EXPECT_STREQ(out, "");
  // Nothing readable is left in the file.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Variables WHERE Value LIKE '%vvv%'"), "0");
}

TEST_F(SecureValues, PlainValues) {
  LVariablesTable variables(store.get());
  char out[kShortTextSize];
  variables.GetValue("X", "dflt", out);
  EXPECT_STREQ(out, "dflt");
  EXPECT_EQ(variables.GetIntValue("X", 9), 9);
  EXPECT_TRUE(variables.SetIntValue("X", 12));
  // The apostrophe would end an SQL literal early if it were not escaped or bound on the way to
  // the row.
  EXPECT_TRUE(variables.SetValue("Y", "it's"));
  EXPECT_EQ(variables.GetIntValue("X", 9), 12);
  EXPECT_EQ(Sql(path, "SELECT ID, Value FROM Variables ORDER BY ID"), "X|12\nY|it's");
}

}  // namespace
