// The login password as the data file keeps it: the hashed form checked
// against Python's hashlib, no password recoverable from the file, the
// online-banking values readable after every change, the conversion of the
// old reversible form, a process killed between the password's write and
// the re-keying, a failed write, and the single-use recovery codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "datastore/LAccountsTable.h"
#include "datastore/LPasswordStore.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/ChildProcess.h"

namespace {

using pwtest::Sql;

struct Values {
  char v[5][kShortTextSize] = {};
};

class PasswordStore : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
  }
  // Online-banking values of accounts 1 and 2, stored under their keys now.
  void SaveCredentials() {
    LAccountsTable accounts(store.get());
    ASSERT_TRUE(accounts.SaveOnlineCredentials("1", "12", "021000021", "1234567890", "jdoe", "bank-pw-1"));
    ASSERT_TRUE(accounts.SaveOnlineCredentials("2", "13", "021000089", "5555", "jane", "bank-pw-2"));
  }
  // Both accounts' values read back with the keys of the moment.
  void ExpectCredentials(LDataStore* s) {
    LAccountsTable accounts(s);
    Values a, b;
    EXPECT_TRUE(accounts.LoadOnlineCredentials("1", a.v[0], a.v[1], a.v[2], a.v[3], a.v[4], ""));
    EXPECT_STREQ(a.v[2], "1234567890");
    EXPECT_STREQ(a.v[4], "bank-pw-1");
    EXPECT_TRUE(accounts.LoadOnlineCredentials("2", b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], ""));
    EXPECT_STREQ(b.v[3], "jane");
    EXPECT_STREQ(b.v[4], "bank-pw-2");
  }
  // The password of earlier versions, enciphered reversibly.
  void StoreReversiblePassword(const char* password) {
    LAppTable misc(store.get(), "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    options.SetEncryptedField("Password", password);
    ASSERT_TRUE(options.Save());
  }
  std::string StoredPassword() { return Sql(path, "SELECT Password FROM Misc WHERE ID = 'Options'"); }

  std::string path;
  std::unique_ptr<LDataStore> store;
};

// PBKDF2-HMAC-SHA256 of the password with the salt (hexadecimal), by Python.
std::string PythonHash(const std::string& password, const std::string& saltHex, const std::string& iterations) {
  return pwtest::RunProgram({pwtest::kSystemPython, "-c",
                             "import hashlib,sys;print(hashlib.pbkdf2_hmac('sha256',sys.argv[1].encode(),"
                             "bytes.fromhex(sys.argv[2]),int(sys.argv[3])).hex(),end='')",
                             password, saltHex, iterations});
}

TEST_F(PasswordStore, HashedFormAgreesWithPythonAndMatchesOnlyThePassword) {
  LString stored, again;
  ASSERT_TRUE(HashLoginPassword("Abcdef1 \xC3\xA9", stored));
  ASSERT_TRUE(HashLoginPassword("Abcdef1 \xC3\xA9", again));
  const std::string text = stored.c_str();
  // "$pbkdf2-sha256$600000$<32 hex>$<64 hex>"
  ASSERT_EQ(text.rfind("$pbkdf2-sha256$600000$", 0), 0u) << text;
  const std::string salt = text.substr(22, 32), hash = text.substr(55);
  EXPECT_EQ(text[54], '$');
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(PythonHash("Abcdef1 \xC3\xA9", salt, "600000"), hash);
  // A new salt each time.
  EXPECT_STRNE(stored.c_str(), again.c_str());
  EXPECT_TRUE(IsHashedPasswordText(stored.c_str()));
  EXPECT_TRUE(MatchesHashedPassword(stored.c_str(), "Abcdef1 \xC3\xA9"));
  EXPECT_FALSE(MatchesHashedPassword(stored.c_str(), "abcdef1 \xC3\xA9"));
  // A hash made elsewhere with fewer iterations checks with its own count;
  // every byte of the password counts.
  const std::string salt2 = "000102030405060708090a0b0c0d0e0f";
  const std::string other = "$pbkdf2-sha256$1000$" + salt2 + "$" + PythonHash("Abcdef1 \xC3\xA9", salt2, "1000");
  EXPECT_TRUE(MatchesHashedPassword(other.c_str(), "Abcdef1 \xC3\xA9"));
  for (const char* wrong : {"Abcdef1 \xC3\xA8", "Abcdef1", "", "Abcdef1 \xC3\xA9 "})
    EXPECT_FALSE(MatchesHashedPassword(other.c_str(), wrong)) << wrong;
  // Malformed texts and iteration counts outside the bounds never match.
  const std::string bad[] = {"",
                             "$",
                             "$pbkdf2-sha256$",
                             "$pbkdf2-sha1" + other.substr(14),
                             "$pbkdf2-sha256$999$" + salt2 + "$" + PythonHash("Abcdef1 \xC3\xA9", salt2, "999"),
                             "$pbkdf2-sha256$10000001$" + salt2 + "$" + hash,
                             other.substr(0, 22) + other.substr(24),
                             other + "00"};
  for (const std::string& b : bad) EXPECT_FALSE(MatchesHashedPassword(b.c_str(), "Abcdef1 \xC3\xA9")) << b;
}

TEST_F(PasswordStore, NoPasswordCanBeReadFromTheFileAndBankValuesStayReadable) {
  SaveCredentials();
  ASSERT_TRUE(WritePasswordSettings(store.get(), "Abcdef1", "my hint", "me@example.com"));
  const std::string stored = StoredPassword();
  EXPECT_EQ(stored.rfind("$pbkdf2-sha256$", 0), 0u) << stored;
  EXPECT_EQ(pwtest::ReadFileText(path).find("Abcdef1"), std::string::npos);
  // The reversible reading of the column gives nothing like the password.
  {
    LAppTable misc(store.get(), "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    LString deciphered;
    options.GetEncryptedField("Password", deciphered);
    EXPECT_EQ(std::string(deciphered.c_str()).find("Abcdef1"), std::string::npos);
  }
  EXPECT_EQ(Sql(path, "SELECT substr(PasswordHint, 1, 1) FROM Misc WHERE ID = 'Options'"), ".");
  LPasswordSettings settings;
  ASSERT_TRUE(LoadPasswordSettings(store.get(), &settings));
  EXPECT_TRUE(settings.bHasPassword);
  EXPECT_STREQ(settings.strHint.c_str(), "my hint");
  EXPECT_STREQ(settings.strAddress.c_str(), "me@example.com");
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "Abcdef1"));
  EXPECT_FALSE(VerifyStoredPassword(store.get(), "abcdef1"));
  ExpectCredentials(store.get());

  // Changed, then removed: the values follow every key.
  ASSERT_TRUE(WritePasswordSettings(store.get(), "Xyzabc9", "", "me@example.com"));
  EXPECT_FALSE(VerifyStoredPassword(store.get(), "Abcdef1"));
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "Xyzabc9"));
  EXPECT_EQ(Sql(path, "SELECT PasswordHint FROM Misc WHERE ID = 'Options'"), "");
  ExpectCredentials(store.get());
  ASSERT_TRUE(WritePasswordSettings(store.get(), "", "", ""));
  EXPECT_EQ(StoredPassword(), "");
  EXPECT_FALSE(HasStoredPassword(store.get()));
  EXPECT_FALSE(VerifyStoredPassword(store.get(), ""));
  ExpectCredentials(store.get());
}

TEST_F(PasswordStore, ReversiblePasswordIsConvertedOnceWithTheBankValues) {
  StoreReversiblePassword("OldPass1");
  SaveCredentials();
  // Before the conversion the old form still opens.
  EXPECT_TRUE(HasStoredPassword(store.get()));
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "OldPass1"));
  EXPECT_FALSE(VerifyStoredPassword(store.get(), "OldPass"));
  ASSERT_TRUE(ConvertReversiblePassword(store.get()));
  const std::string stored = StoredPassword();
  EXPECT_EQ(stored.rfind("$pbkdf2-sha256$", 0), 0u) << stored;
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "OldPass1"));
  ExpectCredentials(store.get());
  // A second run changes nothing.
  ASSERT_TRUE(ConvertReversiblePassword(store.get()));
  EXPECT_EQ(StoredPassword(), stored);

  // An enciphered empty text (a password removed by an earlier version)
  // becomes the empty text.
  StoreReversiblePassword("");
  EXPECT_FALSE(HasStoredPassword(store.get()));
  ASSERT_TRUE(ConvertReversiblePassword(store.get()));
  EXPECT_EQ(StoredPassword(), "");
}

// Killed between the password's write and the re-keying: the write
// transaction never committed, so the old password and the values under the
// old key are what the file holds.
void KillHook() { raise(SIGKILL); }

TEST_F(PasswordStore, KilledBetweenThePasswordAndTheRekeyLeavesBothReadable) {
  struct Case {
    const char* name;
    bool convert;  // the conversion of the old form, else a change of password
  } cases[] = {{"change", false}, {"conversion", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
    if (c.convert)
      StoreReversiblePassword("OldPass1");
    else
      ASSERT_TRUE(WritePasswordSettings(store.get(), "OldPass1", "", ""));
    SaveCredentials();
    const std::string before = StoredPassword();
    store.reset();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto child = pwtest::OpenStore(path);
      SetPasswordRekeyHookForTesting(KillHook);
      if (c.convert)
        ConvertReversiblePassword(child.get());
      else
        WritePasswordSettings(child.get(), "NewPass2", "", "");
      _exit(0);  // not reached: the hook kills the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Sql(path, "PRAGMA integrity_check;"), "ok");
    store = pwtest::OpenStore(path);
    EXPECT_EQ(StoredPassword(), before);
    EXPECT_TRUE(VerifyStoredPassword(store.get(), "OldPass1"));
    ExpectCredentials(store.get());
  }
}

TEST_F(PasswordStore, FailedRekeyWritesNothing) {
  ASSERT_TRUE(WritePasswordSettings(store.get(), "OldPass1", "hint", "a@example.com"));
  SaveCredentials();
  const std::string before = Sql(path, "SELECT Password, PasswordHint, Email FROM Misc; SELECT * FROM Variables");
  Sql(path,
      "CREATE TRIGGER NoRekey BEFORE UPDATE ON Variables WHEN NEW.ID = 'SSACUP2' "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  EXPECT_FALSE(WritePasswordSettings(store.get(), "NewPass2", "", ""));
  EXPECT_EQ(Sql(path, "SELECT Password, PasswordHint, Email FROM Misc; SELECT * FROM Variables"), before);
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "OldPass1"));
  ExpectCredentials(store.get());
}

TEST_F(PasswordStore, RecoveryCodeIsHashedExpiresAndServesOnce) {
  ASSERT_TRUE(WritePasswordSettings(store.get(), "OldPass1", "", "me@example.com"));
  SaveCredentials();
  char code[kShortTextSize];
  ASSERT_TRUE(IssueRecoveryCode(store.get(), code));
  ASSERT_EQ(std::strlen(code), 14u) << code;
  EXPECT_EQ(code[4], '-');
  EXPECT_EQ(code[9], '-');
  std::string plain = std::string(code, 4) + std::string(code + 5, 4) + std::string(code + 10, 4);
  // Kept hashed: the code is nowhere in the file.
  EXPECT_EQ(pwtest::ReadFileText(path).find(plain), std::string::npos);
  EXPECT_EQ(Sql(path, "SELECT substr(Value, 1, 15) FROM Variables WHERE ID = 'PasswordRecoveryCode'"),
            "$pbkdf2-sha256$");
  const time_t issued = std::atoll(Sql(path, "SELECT Value FROM Variables WHERE ID = 'PasswordRecoveryTime'").c_str());
  ASSERT_GT(issued, 0);
  std::string lower = plain;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Case {
    std::string typed;
    time_t at;
    bool good;
  } cases[] = {{code, issued, true},
               {" " + lower + " ", issued + kRecoveryCodeLifetime, true},
               {code, issued + kRecoveryCodeLifetime + 1, false},
               {code, issued - 1, false},
               {plain.substr(1) + "A", issued, false},
               {"OldPass1", issued, false}};
  for (const Case& c : cases) EXPECT_EQ(CheckRecoveryCode(store.get(), c.typed.c_str(), c.at), c.good) << c.typed;
  EXPECT_TRUE(LooksLikeRecoveryCode(lower.c_str()));
  EXPECT_FALSE(LooksLikeRecoveryCode("Abcdef1"));

  // The code sets a new password once, and the bank values follow.
  ASSERT_TRUE(WritePasswordSettings(store.get(), "NewPass2", "", "me@example.com", code));
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "NewPass2"));
  ExpectCredentials(store.get());
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Variables WHERE ID LIKE 'PasswordRecovery%'"), "0");
  EXPECT_FALSE(WritePasswordSettings(store.get(), "Third3abc", "", "me@example.com", code));
  EXPECT_TRUE(VerifyStoredPassword(store.get(), "NewPass2"));

  // A revoked code is gone.
  ASSERT_TRUE(IssueRecoveryCode(store.get(), code));
  ASSERT_TRUE(RevokeRecoveryCode(store.get()));
  EXPECT_FALSE(CheckRecoveryCode(store.get(), code, issued));
}

}  // namespace
