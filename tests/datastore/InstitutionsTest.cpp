// Financial institutions: adding and deleting rows, and the digest over
// their URLs checked against the openssl tool.
#include <gtest/gtest.h>

#include <string>

#include "LBuildSettings.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

std::string Sha256(const std::string& bytes) {
  return pwtest::RunProgram({"openssl", "dgst", "-sha256", "-r"}, nullptr, bytes).substr(0, 64);
}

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

TEST_F(Institutions, DigestCoversLiveUrlsWithTheSalt) {
  LFinancialInstitutionsTable institutions(store_.get());
  char digest[kShortTextSize];
  institutions.ComputeUrlDigest(digest);
  EXPECT_STREQ(digest, "");
  EXPECT_FALSE(institutions.IsUrlDigestChanged());  // nothing stored, nothing to cover

  Add("One", "https://one.example/ofx");
  Add("No URL", "");
  const std::string gone = Add("Gone", "https://gone.example/");
  Add("Two", "https://two.example/ofx");
  ASSERT_TRUE(institutions.DeleteInstitution(gone.c_str(), false));
  const std::string salt = PW_INSTITUTION_DIGEST_SALT;
  const std::string expected = Sha256("https://one.example/ofx" + salt + "https://two.example/ofx" + salt);
  institutions.ComputeUrlDigest(digest);
  EXPECT_EQ(digest, expected);
  // The deletion was written before the digest was stored.
  EXPECT_EQ(StoredDigest(), expected);
  EXPECT_FALSE(institutions.IsUrlDigestChanged());
  EXPECT_FALSE(institutions.DeleteInstitution(gone.c_str(), false));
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
// the row goes too, and the digest stays that of the rows that are there.
TEST_F(Institutions, RowAndDigestAreOneWrite) {
  LFinancialInstitutionsTable institutions(store_.get());
  char key[kShortTextSize];
  ASSERT_TRUE(institutions.AddInstitution(key, "One", "1", "O", "https://one.example/", "", 443, false, 22));
  const std::string rows = Sql(path_, "SELECT * FROM FinancialInstitutions");
  const std::string digest = StoredDigest();
  Sql(path_,
      "CREATE TRIGGER refuse BEFORE UPDATE ON Variables BEGIN SELECT RAISE(ABORT, 'full'); END;"
      "CREATE TRIGGER refuse2 BEFORE INSERT ON Variables BEGIN SELECT RAISE(ABORT, 'full'); END;");
  EXPECT_FALSE(institutions.AddInstitution(key, "Two", "2", "T", "https://two.example/", "", 443, false, 22));
  EXPECT_STREQ(key, "");
  EXPECT_FALSE(institutions.DeleteInstitution("1", false));
  EXPECT_EQ(Sql(path_, "SELECT * FROM FinancialInstitutions"), rows);
  EXPECT_EQ(StoredDigest(), digest);
  EXPECT_FALSE(institutions.IsUrlDigestChanged());
}

}  // namespace
