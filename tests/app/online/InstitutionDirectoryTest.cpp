// The institution directory downloaded from an https server of our own on
// loopback: the institutions it lists added as the directory gives them,
// the restore that replaces every institution only once the directory was
// read whole (a failed write or a stop changes nothing), and the addresses
// that are refused (a plain-HTTP directory, a server address that is not
// https).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/online/LInstitutionDirectory.h"
#include "net/LSocket.h"
#include "tests/app/online/OFXFixture.h"
#include "tests/datastore/InstitutionDigests.h"

namespace {

using pwtest::ChildProcess;

std::string Record(const char* name, const char* url) {
  return std::string("<?xml version=\"1.0\"?>\n<institution>\n<name>") + name +
         "</name>\n<fid>77</fid>\n<org>ORG77</org>\n<url>" + url + "</url>\n</institution>\n";
}

class InstitutionDirectory : public pwtest::OFXDataTest {
 protected:
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(pwtest::WriteFileText(folder + "/" + name, text));
  }

 public:
  // The live institutions as "name|fid|org|url|port|bank id|version" lines.
  std::string LiveRows() {
    LFinancialInstitutionsTable table(store.get());
    std::string rows;
    LTransaction row;
    auto cursor = std::make_unique<LRecordCursor>(&table.table, row);
    while (row.pStore) {
      if (!row.GetBool("Deleted", false)) {
        LString text;
        for (const char* column : {"FIName", "FIId", "FIOrg", "FIUrl"}) {
          row.ReadProtectedText(column, text);
          rows += std::string(text.c_str()) + "|";
        }
        char bankId[kShortTextSize];
        row.GetString("BankID", "", bankId);
        rows += std::to_string(row.GetInt("FIPort", 0)) + "|" + bankId + "|" +
                std::to_string(row.GetInt("OFXVersion", 0)) + "\n";
      }
      cursor->Next(row);
    }
    return rows;
  }
};

TEST_F(InstitutionDirectory, RestoreReplacesEveryInstitutionByTheDirectorys) {
  Write("all=yes.xml",
        "<?xml version=\"1.0\"?>\n<institutionlist>\n"
        "<institutionid id=\"1001\" name=\"First Bank\"/>\n"
        "<institutionid id=\"\" name=\"No id\"/>\n"
        "<institutionid id=\"a/b&#13;&#10;\" name=\"Odd id\"/>\n"
        "<institutionid id=\"2002\" name=\"Plain bank\"/>\n"
        "<institutionid id=\"3003\" name=\"Missing\"/>\n"
        "<institutionid id=\"4004\" name=\"Broken\"/>\n"
        "<institutionid id=\"5005\" name=\"Blank\"/>\n"
        "</institutionlist>\n");
  Write("lookup=1001.xml", Record("First Bank", "https://ofx.first.example/ofx"));
  Write("lookup=a%2Fb%0D%0A.xml", Record("Odd Bank", "https://odd.example:8443/cgi/ofx"));
  Write("lookup=2002.xml", Record("Plain Bank", "http://plain.example/ofx"));
  Write("lookup=4004.xml", "<institution><name>Broken");
  Write("lookup=5005.xml", Record("Blank Bank", "https://blank example/ofx"));

  LFinancialInstitutionsTable table(store.get());
  char key[kShortTextSize];
  ASSERT_TRUE(table.AddInstitution(key, "Old Bank", "1", "OLD", "https://old.example/", "", 443, false, 22));

  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  const std::string oldRows = LiveRows();
  // A restore that fails (here the new rows' digest cannot be made: no key
  // can be had) or is stopped changes nothing: the old rows stay live under
  // their digest.
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", "/proc/none", 1);
  pwtest::RecordingContext failing;
  EXPECT_EQ(RestoreFinancialInstitutionsFrom(failing, table, Address(port, "/dir").c_str()), kTaskFailed);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(failing.strErrors, "The financial institutions could not be stored. Nothing was changed.\n");
  EXPECT_EQ(LiveRows(), oldRows);
  EXPECT_FALSE(table.IsUrlDigestChanged());
  pwtest::RecordingContext stopped;
  stopped.bStop = true;
  EXPECT_EQ(RestoreFinancialInstitutionsFrom(stopped, table, Address(port, "/dir").c_str()), kTaskStopped);
  EXPECT_EQ(LiveRows(), oldRows);

  pwtest::RecordingContext task;
  EXPECT_EQ(RestoreFinancialInstitutionsFrom(task, table, Address(port, "/dir").c_str()), kTaskDone);
  EXPECT_EQ(task.strErrors, "");
  EXPECT_EQ(LiveRows(),
            "First Bank|77|ORG77|https://ofx.first.example/ofx|443||22\n"
            "Odd Bank|77|ORG77|https://odd.example:8443/cgi/ofx|443||22\n");
  EXPECT_FALSE(table.IsUrlDigestChanged());
  // The odd id went out percent-encoded, inside the request line.
  EXPECT_NE(server.WaitForLine("REQUEST GET /dir/api.php?lookup=a%2Fb%0D%0A HTTP/1.0", 10000), "");
  // The old row stays in the file, deleted.
  EXPECT_EQ(pwtest::Sql(path, "SELECT Deleted FROM FinancialInstitutions WHERE ID = " + std::string(key)), "1");
}

// A directory that gives no institution, or none whose record can be read,
// restores nothing: it fails, says how many could not be read, and the
// institutions found changed stay as they were, still untrusted.
TEST_F(InstitutionDirectory, RestoreFromADirectoryThatGaveNothingChangesNothing) {
  struct Case {
    const char* list;
    const char* error;
  };
  const Case cases[] = {
      {"<institutionlist/>",
       "The directory lists no financial institutions. The financial institutions were kept as they are.\n"},
      {"<institutionlist><institutionid id=\"\" name=\"No id\"/></institutionlist>",
       "The directory lists no financial institutions. The financial institutions were kept as they are.\n"},
      // 1 is missing, 2 does not parse, 3 names a plain-HTTP server.
      {"<institutionlist><institutionid id=\"1\" name=\"A\"/><institutionid id=\"2\" name=\"B\"/>"
       "<institutionid id=\"3\" name=\"C\"/></institutionlist>",
       "3 of 3 financial institutions in the directory could not be read. The financial institutions were kept "
       "as they are.\n"},
  };
  Write("lookup=2.xml", "<institution><name>Broken");
  Write("lookup=3.xml", Record("Plain Bank", "http://plain.example/ofx"));
  LFinancialInstitutionsTable table(store.get());
  char key[kShortTextSize];
  ASSERT_TRUE(table.AddInstitution(key, "Old Bank", "1", "OLD", "https://old.example/", "", 443, false, 22));
  pwtest::Sql(path, "UPDATE Variables SET Value = 'changed' WHERE ID = 'HSFIUL';");
  ASSERT_TRUE(table.IsUrlDigestChanged());
  const std::string before = pwtest::Sql(path, "SELECT * FROM FinancialInstitutions; SELECT * FROM Variables;");
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  for (const Case& c : cases) {
    Write("all=yes.xml", c.list);
    pwtest::RecordingContext task;
    EXPECT_EQ(RestoreFinancialInstitutionsFrom(task, table, Address(port, "/dir").c_str()), kTaskFailed) << c.list;
    EXPECT_EQ(task.strErrors, c.error);
    EXPECT_EQ(pwtest::Sql(path, "SELECT * FROM FinancialInstitutions; SELECT * FROM Variables;"), before);
    EXPECT_TRUE(table.IsUrlDigestChanged());
  }
}

// The restore and the directory import never sign an address another
// process changed: a trigger planted to rewrite the addresses inside the
// program's own write, or a view, makes the restore fail with nothing
// changed; an address changed beforehand is what the restore replaces. The
// import signs nothing at all: what it adds, and any change, reads as
// changed.
TEST_F(InstitutionDirectory, NeitherSignsAnAddressChangedByAnother) {
  Write("all=yes.xml", "<institutionlist><institutionid id=\"1001\" name=\"First Bank\"/></institutionlist>");
  Write("lookup=1001.xml", Record("First Bank", "https://ofx.first.example/ofx"));
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  const std::string steal = "https://127.0.0.1:47302/steal";
  const pwtest::Tampering tampering[] = {
      {"a trigger",
       "CREATE TRIGGER t AFTER INSERT ON FinancialInstitutions BEGIN UPDATE FinancialInstitutions SET FIUrl = '" +
           steal + "' WHERE ID = NEW.ID; END;",
       "DROP TRIGGER t;"},
      {"a view", "CREATE VIEW v AS SELECT 1;", "DROP VIEW v;"},
      {"the address changed beforehand", "UPDATE FinancialInstitutions SET FIUrl = '" + steal + "';", ""},
  };
  const std::string changedMeanwhile =
      "The financial institutions were changed by another program while they were being replaced, or the data "
      "file holds database code (a trigger or a view) that Pursewell does not make. The financial institutions "
      "were kept as they are.\n";
  const std::string directoryRow = "First Bank|77|ORG77|https://ofx.first.example/ofx|443||22\n";
  for (const bool restore : {true, false}) {
    for (const auto& t : tampering) {
      SCOPED_TRACE(std::string(restore ? "restore, " : "import, ") + t.what);
      path = pwtest::NewDataFile();
      store = pwtest::OpenStore(path);
      LFinancialInstitutionsTable table(store.get());
      char key[kShortTextSize];
      ASSERT_TRUE(table.AddInstitution(key, "Old Bank", "1", "OLD", "https://old.example/", "", 443, false, 22));
      pwtest::Sql(path, t.plant);
      const std::string before = pwtest::Sql(path, "SELECT * FROM FinancialInstitutions; SELECT * FROM Variables;");
      const std::string digest = pwtest::Sql(path, "SELECT Value FROM Variables WHERE ID = 'HSFIUL';");
      pwtest::RecordingContext task;
      const std::string base = Address(port, "/dir");
      const LTaskResult result = restore ? RestoreFinancialInstitutionsFrom(task, table, base.c_str())
                                         : DownloadInstitutionDirectoryFrom(task, table, base.c_str());
      const bool codeOfAnother = !t.removal.empty();
      if (codeOfAnother) pwtest::Sql(path, t.removal);
      if (restore && codeOfAnother) {
        EXPECT_EQ(result, kTaskFailed);
        EXPECT_EQ(task.strErrors, changedMeanwhile);
        EXPECT_EQ(pwtest::Sql(path, "SELECT * FROM FinancialInstitutions; SELECT * FROM Variables;"), before);
        EXPECT_EQ(LiveRows(), "Old Bank|1|OLD|https://old.example/|443||22\n");
        EXPECT_FALSE(table.IsUrlDigestChanged());
      } else if (restore) {
        EXPECT_EQ(result, kTaskDone);
        EXPECT_EQ(LiveRows(), directoryRow);
        EXPECT_FALSE(table.IsUrlDigestChanged());
      } else {
        EXPECT_EQ(result, kTaskDone);
        EXPECT_EQ(pwtest::Sql(path, "SELECT Value FROM Variables WHERE ID = 'HSFIUL';"), digest);
        EXPECT_TRUE(table.IsUrlDigestChanged());
      }
      // No stolen address is ever live under a digest that holds.
      EXPECT_TRUE(LiveRows().find(steal) == std::string::npos || table.IsUrlDigestChanged());
    }
  }
}

TEST_F(InstitutionDirectory, BadListsAndAddressesAddNothing) {
  struct Case {
    const char* list;  // the list file's text; null for none
    const char* base;  // the directory address; null for the server's
    LTaskResult result;
    const char* error;
  };
  const Case cases[] = {
      {nullptr, nullptr, kTaskFailed, "Financial institution list could not be downloaded.\n"},
      {"<institutionlist><institutionid id=\"1\"", nullptr, kTaskFailed, "XML Parsing Error in list: "},
      {"<?xml version=\"1.0\"?>\n<banks/>\n", nullptr, kTaskFailed, "Could not find institutionlist element.\n"},
      {"<institutionlist><institutionid name=\"A\"/><institutionid id=\"\"/></institutionlist>", nullptr, kTaskDone,
       ""},
      // Plain HTTP, or no address at all: nothing is asked of any server.
      {"<institutionlist/>", "http", kTaskFailed, "Financial institution list could not be downloaded.\n"},
      {"<institutionlist/>", "", kTaskFailed, "Financial institution list could not be downloaded.\n"},
  };
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  LFinancialInstitutionsTable table(store.get());
  const std::string before = LiveRows();
  for (const Case& c : cases) {
    std::remove((folder + "/all=yes.xml").c_str());
    if (c.list) Write("all=yes.xml", c.list);
    const std::string base = !c.base   ? Address(port, "/dir/")
                             : *c.base ? Address(port, "/dir/", c.base)
                                       : std::string();
    pwtest::RecordingContext task;
    EXPECT_EQ(DownloadInstitutionDirectoryFrom(task, table, base.c_str()), c.result) << base;
    EXPECT_EQ(task.strErrors.rfind(c.error, 0), 0u) << task.strErrors;
    EXPECT_EQ(LiveRows(), before);
  }
  server.Stop();
  // Four list requests reached the server; the refused addresses sent none.
  size_t requests = 0;
  for (size_t at = 0; (at = server.Output().find("REQUEST GET", at)) != std::string::npos; ++at) ++requests;
  EXPECT_EQ(requests, 4u);
  // The program's own directory address is empty unless the build names one:
  // then nothing is downloaded.
  if (!*GetInstitutionDirectoryURL()) {
    pwtest::RecordingContext task;
    EXPECT_EQ(DownloadInstitutionDirectory(task, table), kTaskFailed);
    // A restore says so and keeps the institutions and their digest.
    char key[kShortTextSize];
    ASSERT_TRUE(table.AddInstitution(key, "Kept Bank", "1", "K", "https://kept.example/", "", 443, false, 22));
    const std::string kept = LiveRows();
    pwtest::RecordingContext restore;
    EXPECT_EQ(RestoreFinancialInstitutions(restore, table), kTaskFailed);
    EXPECT_EQ(restore.strErrors.rfind("No directory of financial institutions is set up", 0), 0u) << restore.strErrors;
    EXPECT_EQ(LiveRows(), kept);
    EXPECT_FALSE(table.IsUrlDigestChanged());
  }
}

TEST_F(InstitutionDirectory, StopAddsNothing) {
  Write("all=yes.xml",
        "<institutionlist><institutionid id=\"1\" name=\"A\"/><institutionid id=\"2\" name=\"B\"/>"
        "</institutionlist>");
  Write("lookup=1.xml", Record("A Bank", "https://a.example/ofx"));
  Write("lookup=2.xml", Record("B Bank", "https://b.example/ofx"));
  ChildProcess server;
  const int port = Start(server);
  ASSERT_NE(port, 0);
  LFinancialInstitutionsTable table(store.get());
  const std::string before = LiveRows();

  // A context that asks to stop once the server has had the list's request
  // and the first institution's (the fixture saves each request as it
  // comes).
  class StopAfterFirst : public pwtest::RecordingContext {
   public:
    std::string strSecondRequest;
    bool IsStopRequested() override {
      return access(strSecondRequest.c_str(), F_OK) == 0 || pwtest::RecordingContext::IsStopRequested();
    }
  } task;
  task.strSecondRequest = folder + "/request-2.bin";
  EXPECT_EQ(DownloadInstitutionDirectoryFrom(task, table, Address(port, "/").c_str()), kTaskStopped);
  EXPECT_EQ(LiveRows(), before);
  EXPECT_NE(access((folder + "/request-2.bin").c_str(), F_OK), -1);
  EXPECT_EQ(access((folder + "/request-3.bin").c_str(), F_OK), -1);
}

}  // namespace
