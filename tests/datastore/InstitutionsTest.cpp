// Financial institutions: adding and deleting rows, and the digest over
// their URLs, keyed with the user's own key, checked against the openssl
// tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "datastore/LFinancialInstitutionsTable.h"
#include "datastore/LInstitutionKey.h"
#include "foundation/LLogFile.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/datastore/InstitutionDigests.h"

namespace {

using pwtest::Sql;

class Institutions : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = pwtest::NewDataFile();
    store_ = pwtest::OpenStore(path_);
  }

  std::string Add(const char* name, const char* url) {
    LFinancialInstitutionsTable institutions(store_.get());
    char key[kShortTextSize];
    EXPECT_TRUE(institutions.AddInstitution(key, name, "1234", "ORG", url, "", 443, true, 22));
    return key;
  }

  std::string StoredDigest() { return Sql(path_, "SELECT Value FROM Variables WHERE ID = 'HSFIUL'"); }

  std::string path_;
  std::unique_ptr<LDataStore> store_;
};

TEST_F(Institutions, AddedRowsAreProtected) {
  LFinancialInstitutionsTable institutions(store_.get());
  char key[kShortTextSize];
  ASSERT_TRUE(institutions.AddInstitution(key, "First Bank", "1234", "FB", "https://ofx.example/", "021000021", 8443,
                                          false, 22));
  ASSERT_TRUE(institutions.AddInstitution(key, "First Bank", "", "", "", "", 443, true, 10));
  EXPECT_STREQ(key, "2");  // the same values twice give two rows
  EXPECT_EQ(Sql(path_,
                "SELECT substr(FIName, 1, 1), substr(FIUrl, 1, 1), BankID, FIPort, "
                "OFXVersion, IFNULL(Deleted, 'none') FROM FinancialInstitutions ORDER BY ID"),
            ".|.|021000021|8443|22|none\n.|||443|10|none");
  LTransaction row;
  ASSERT_TRUE(institutions.GetLiveRecord(row, "1"));
  char text[kShortTextSize];
  row.GetProtectedField("FIUrl", text);
  EXPECT_STREQ(text, "https://ofx.example/");
}

TEST_F(Institutions, DigestIsKeyedWithTheUsersOwnKey) {
  LFinancialInstitutionsTable institutions(store_.get());
  char digest[kShortTextSize];
  institutions.ComputeUrlDigest(digest);
  EXPECT_STREQ(digest, "");
  EXPECT_FALSE(institutions.IsUrlDigestChanged());  // nothing stored, nothing to cover

  Add("One", "https://one.example/ofx");
  Add("No URL", "");
  const std::string gone = Add("Gone", "https://gone.example/");
  Add("Two", "https://two.example/ofx");
  ASSERT_TRUE(institutions.StoreUrlDigest());
  ASSERT_TRUE(institutions.DeleteInstitution(gone.c_str(), false));
  // The key lives in the user's configuration folder, the owner's only.
  const std::string keyPath = GetInstitutionKeyPath();
  EXPECT_EQ(keyPath, std::string(std::getenv("XDG_CONFIG_HOME")) + "/com.qxvsoftware.pursewell.institutions.key");
  struct stat info {};
  ASSERT_EQ(stat(keyPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  const std::string key = pwtest::UserKeyHex();
  EXPECT_EQ(pwtest::ReadFileText(keyPath), key + "\n");
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  const std::string expected = pwtest::KeyedDigest(key, {"https://one.example/ofx", "https://two.example/ofx"});
  ASSERT_EQ(expected.size(), 64u);
  institutions.ComputeUrlDigest(digest);
  EXPECT_EQ(digest, expected);
  // The deletion was written before the digest was stored.
  EXPECT_EQ(StoredDigest(), expected);
  EXPECT_FALSE(institutions.IsUrlDigestChanged());
  EXPECT_FALSE(institutions.DeleteInstitution(gone.c_str(), false));
}

// Whoever can write the book but cannot read the user's key makes no
// digest that passes: none at all, one of the salt every copy of earlier
// versions shared, one with a key of their own. The user's key in another
// account (a backup restored on a new computer) does not pass either, nor
// does any address while the key cannot be had.
TEST_F(Institutions, OnlyADigestOfTheUsersKeyPasses) {
  LFinancialInstitutionsTable institutions(store_.get());
  const std::string url = "https://127.0.0.1:41002/steal";
  Add("One", url.c_str());
  ASSERT_TRUE(institutions.StoreUrlDigest());
  ASSERT_FALSE(institutions.IsUrlDigestChanged());
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string other = pwtest::MakeTempDir("other-config");
  const struct {
    const char* what;
    std::string digest;        // written as the book's digest; "-": the row deleted
    const char* configFolder;  // the folder the key is looked for in
    bool changed;
  } cases[] = {
      {"the program's own", pwtest::KeyedDigest(pwtest::UserKeyHex(), {url}), config.c_str(), false},
      {"digest row deleted", "-", config.c_str(), true},
      {"empty digest", "", config.c_str(), true},
      {"the old shared salt", pwtest::SharedSaltDigest({url}), config.c_str(), true},
      {"a key not the user's", pwtest::KeyedDigest(std::string(64, '7'), {url}), config.c_str(), true},
      {"the user's key, another account", pwtest::KeyedDigest(pwtest::UserKeyHex(), {url}), other.c_str(), true},
      {"no key to be had", pwtest::KeyedDigest(pwtest::UserKeyHex(), {url}), "/proc/none", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.digest == "-")
      Sql(path_, "DELETE FROM Variables WHERE ID = 'HSFIUL';");
    else
      Sql(path_, "INSERT OR REPLACE INTO Variables (ID, Value) VALUES ('HSFIUL', '" + c.digest + "');");
    setenv("XDG_CONFIG_HOME", c.configFolder, 1);
    EXPECT_EQ(institutions.IsUrlDigestChanged(), c.changed);
    if (std::strcmp(c.configFolder, "/proc/none") == 0) {
      EXPECT_FALSE(institutions.StoreUrlDigest());
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  // The other account got a key of its own at first use.
  const std::string otherKey = pwtest::ReadFileText(other + "/com.qxvsoftware.pursewell.institutions.key");
  EXPECT_EQ(otherKey.size(), 65u);
  EXPECT_NE(otherKey.substr(0, 64), pwtest::UserKeyHex());
}

// The key is made once and kept: read again it is the same, a second copy
// of the program finds the first one's, and a file that holds no key gets a
// fresh one, never readable by others.
TEST_F(Institutions, TheKeyIsMadeOnceAndKept) {
  const std::string folder = pwtest::MakeTempDir("config") + "/deeper/still";
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  unsigned char first[kInstitutionKeySize], again[kInstitutionKeySize];
  ASSERT_TRUE(GetInstitutionKey(first));
  ASSERT_TRUE(GetInstitutionKey(again));
  EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
  const std::string path = GetInstitutionKeyPath();
  const std::string text = pwtest::ReadFileText(path);
  // The key the file holds is the one taken, whoever wrote it.
  ASSERT_TRUE(pwtest::WriteFileText(path, std::string(64, 'a') + "\n"));
  ASSERT_TRUE(GetInstitutionKey(again));
  EXPECT_EQ(again[0], 0xaa);
  EXPECT_EQ(again[31], 0xaa);
  ASSERT_TRUE(pwtest::WriteFileText(path, "not a key"));
  ASSERT_TRUE(GetInstitutionKey(again));
  EXPECT_NE(pwtest::ReadFileText(path), "not a key");
  EXPECT_EQ(pwtest::ReadFileText(path).size(), 65u);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(pwtest::FolderNames(folder), std::set<std::string>{"com.qxvsoftware.pursewell.institutions.key"});
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

TEST_F(Institutions, ChangesOutsideTheProgramShow) {
  LFinancialInstitutionsTable institutions(store_.get());
  const std::string key = Add("One", "https://one.example/ofx");
  ASSERT_TRUE(institutions.StoreUrlDigest());
  EXPECT_FALSE(institutions.IsUrlDigestChanged());

  // A URL typed into the file by hand, in plain text.
  Sql(path_, "UPDATE FinancialInstitutions SET FIUrl = 'https://evil.example/' WHERE ID = " + key);
  EXPECT_TRUE(institutions.IsUrlDigestChanged());
  Sql(path_, "UPDATE FinancialInstitutions SET FIUrl = NULL, Deleted = 1 WHERE ID = " + key);
  EXPECT_TRUE(institutions.IsUrlDigestChanged());
  ASSERT_TRUE(institutions.StoreUrlDigest());
  EXPECT_EQ(StoredDigest(), "");
}

// The row and its digest are one write: when the digest cannot be stored
// (no key can be had) the row goes too, and the digest stays that of the
// rows that are there.
TEST_F(Institutions, RowAndDigestAreOneWrite) {
  LFinancialInstitutionsTable institutions(store_.get());
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  char key[kShortTextSize];
  // An empty book passes the check; the new row's digest cannot be made.
  setenv("XDG_CONFIG_HOME", "/proc/none", 1);
  EXPECT_FALSE(institutions.AddInstitution(key, "One", "1", "O", "https://one.example/", "", 443, false, 22));
  EXPECT_STREQ(key, "");
  EXPECT_EQ(Sql(path_, "SELECT COUNT(*) FROM FinancialInstitutions"), "0");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ASSERT_TRUE(institutions.AddInstitution(key, "One", "1", "O", "https://one.example/", "", 443, false, 22));
  const std::string rows = Sql(path_, "SELECT * FROM FinancialInstitutions");
  const std::string digest = StoredDigest();
  setenv("XDG_CONFIG_HOME", "/proc/none", 1);
  EXPECT_FALSE(institutions.AddInstitution(key, "Two", "2", "T", "https://two.example/", "", 443, false, 22));
  EXPECT_STREQ(key, "");
  EXPECT_FALSE(institutions.DeleteInstitution("1", false));
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(Sql(path_, "SELECT * FROM FinancialInstitutions"), rows);
  EXPECT_EQ(StoredDigest(), digest);
  EXPECT_FALSE(institutions.IsUrlDigestChanged());
}

// Each write that stores the digest checks first, inside its own write and
// before its rows change, that the stored digest still holds for the rows
// as they are and that the book holds no trigger or view. Another process
// that plants a trigger rewriting Good Bank's address inside the program's
// own write, a view, or that changes the address meanwhile gets nothing
// signed: the stored digest stays as it was, and once the trigger is gone
// the institutions read as changed.
TEST_F(Institutions, AWriteNeverSignsAnAddressChangedByAnother) {
  const std::string steal = "UPDATE FinancialInstitutions SET FIUrl = 'https://127.0.0.1:47302/steal' WHERE ID = 1;";
  const pwtest::Tampering tampering[] = {
      {"nothing", "", ""},
      {"a trigger",
       "CREATE TRIGGER t AFTER INSERT ON FinancialInstitutions BEGIN " + steal +
           " END; CREATE TRIGGER u AFTER UPDATE OF Deleted ON FinancialInstitutions BEGIN " + steal + " END;",
       "DROP TRIGGER t; DROP TRIGGER u;"},
      {"a view", "CREATE VIEW v AS SELECT 1;", "DROP VIEW v;"},
      {"the address changed meanwhile", steal, ""},
  };
  const struct {
    const char* what;
    bool (*write)(LFinancialInstitutionsTable& table);
  } writers[] = {
      {"add",
       [](LFinancialInstitutionsTable& table) {
         char key[kShortTextSize];
         return table.AddInstitution(key, "New Bank", "9", "NEW", "https://new.example/ofx", "", 443, false, 22);
       }},
      {"delete", [](LFinancialInstitutionsTable& table) { return table.DeleteInstitution("2", false); }},
  };
  for (const auto& writer : writers) {
    for (const auto& t : tampering) {
      SCOPED_TRACE(std::string(writer.what) + ", " + t.what);
      path_ = pwtest::NewDataFile();
      store_ = pwtest::OpenStore(path_);
      LFinancialInstitutionsTable institutions(store_.get());
      ASSERT_EQ(Add("Good Bank", "https://good.example/ofx"), "1");
      ASSERT_EQ(Add("Other Bank", "https://other.example/ofx"), "2");
      ASSERT_TRUE(institutions.StoreUrlDigest());
      const std::string digest = StoredDigest();
      if (!t.plant.empty()) Sql(path_, t.plant);
      EXPECT_TRUE(writer.write(institutions));
      if (!t.removal.empty()) Sql(path_, t.removal);
      const bool tampered = !t.plant.empty();
      EXPECT_EQ(institutions.IsUrlDigestChanged(), tampered);
      EXPECT_EQ(StoredDigest() == digest, tampered);
    }
  }
}

// A key file that others may read, or that is not the user's own regular
// file, is never used: it counts as missing, and a fresh key replaces it
// (a private file, written under another name and renamed, never through
// a link). A digest that another user computed with the key they read
// then no longer holds.
TEST_F(Institutions, AKeyOthersMayReadIsNotUsed) {
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = pwtest::MakeTempDir("config");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string path = GetInstitutionKeyPath();
  const std::string known = std::string(64, 'a');
  const std::string elsewhere = pwtest::MakeTempDir("elsewhere") + "/key";
  const std::string url = "https://127.0.0.1:47302/steal";
  Add("Good Bank", url.c_str());
  // The key file with the known key and the mode, owned by the user.
  auto file = [&](mode_t mode) {
    return [&, mode] { return pwtest::WriteFileText(path, known + "\n") && chmod(path.c_str(), mode) == 0; };
  };
  const struct {
    const char* what;
    std::function<bool()> make;
    bool accepted;
  } cases[] = {
      {"0600", file(0600), true},
      {"0400", file(0400), true},
      {"0640", file(0640), false},
      {"0644", file(0644), false},
      {"0604", file(0604), false},
      {"0660", file(0660), false},
      {"another owner's", [&] { return file(0600)() && chown(path.c_str(), 65534, 65534) == 0; }, false},
      {"a link to a private file",
       [&] {
         return pwtest::WriteFileText(elsewhere, known + "\n") && chmod(elsewhere.c_str(), 0600) == 0 &&
                symlink(elsewhere.c_str(), path.c_str()) == 0;
       },
       false},
      {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }, false},
  };
  LFinancialInstitutionsTable institutions(store_.get());
  LLogFile log;
  g_pLogFile = &log;
  size_t refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.accepted) ++refused;
    pwtest::RunProgram({"rm", "-rf", path});
    ASSERT_TRUE(c.make());
    // Whoever read the key signs the address of their choice.
    Sql(path_,
        "INSERT OR REPLACE INTO Variables (ID, Value) VALUES ('HSFIUL', '" + pwtest::KeyedDigest(known, {url}) + "');");
    EXPECT_EQ(institutions.IsUrlDigestChanged(), !c.accepted);
    unsigned char key[kInstitutionKeySize];
    ASSERT_TRUE(GetInstitutionKey(key));
    EXPECT_EQ(key[0] == 0xaa && key[31] == 0xaa, c.accepted);
    // What is left at the key's name: the user's own private file.
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    if (!c.accepted) {
      EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(pwtest::ReadFileText(path) == known + "\n", c.accepted);
  }
  g_pLogFile = nullptr;
  // Each refused key file is named in the log.
  std::string lines;
  for (const auto& entry : std::filesystem::directory_iterator(log.szFolder))
    lines += pwtest::ReadFileText(entry.path().string());
  const std::string said = "the institutions key " + path + " is not a file readable by its owner only";
  size_t times = 0;
  for (size_t at = 0; (at = lines.find(said, at)) != std::string::npos; at += said.size()) ++times;
  EXPECT_EQ(times, refused) << lines;
  // The file the link named is left as it was.
  EXPECT_EQ(pwtest::ReadFileText(elsewhere), known + "\n");
  EXPECT_EQ(pwtest::FolderNames(folder), std::set<std::string>{"com.qxvsoftware.pursewell.institutions.key"});
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
