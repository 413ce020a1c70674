// The payee operations on temporary books: lookups by name, update and
// delete, the find test, the default category, moves and merges, the list
// and the Add/Edit Payee rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/transactions/LPayees.h"
#include "tests/app/BookFixture.h"

namespace {

// Runs the payee operations against a temporary book and checks the rows they leave. Payees,
// categories and transactions go in through the fixture's helpers, with plain SQL for unusual
// flags; the operation works on an LPayAccountsTable over store(), and Query reads the result back
// as text. Deleting a payee only sets its Deleted flag, so many checks turn on whether a call
// still sees such a row. Deletes of several payees and merges are also run with a trigger that
// aborts one step, and the whole dump must then be the same as before.
class Payees : public pwtest::BookFixture {};

TEST_F(Payees, FindIdByNameTakesLiveRowsFirstAndUnassignedAsNone) {
  const std::string gone = AddPayee("Acme", "", "1");
  const std::string empty = AddPayee("Blank");
  // An empty Deleted is not the same as 0: this payee doesn't count as live and is found only when
  // deleted ones are included.
  Query("UPDATE PayAccounts SET Deleted = '' WHERE ID = " + empty);
  // A live payee of this very name is in the table, yet looking it up must give 0, meaning no
  // payee, and not the row's own ID.
  AddPayee("Unassigned");
  LPayAccountsTable table(store());
  // The key is the ID found, 0 for "Unassigned" and -1 when nothing matches. The match is exact in
  // case, so "acme" finds nothing.
  struct Case {
    const char* name;
    bool includeDeleted;
    int key;
  };
  const Case kCases[] = {
      {"Unassigned", false, 0}, {"Unassigned", true, 0},           {"Acme", false, -1}, {"Acme", true, std::stoi(gone)},
      {"Blank", false, -1},     {"Blank", true, std::stoi(empty)}, {"acme", true, -1},  {"Nobody", true, -1},
  };
  // Each look-up binds the name to one of two statements the connection
  // keeps (live payees, then any), so an import's many names prepare
  // nothing new.
  const size_t kept = store()->CountKeptStatements();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.includeDeleted ? " +deleted" : ""));
    EXPECT_EQ(FindIdByName(table, c.name, c.includeDeleted), c.key);
  }
  // Eight lookups ran, but only two statements were added: a new one for each name would have
  // raised the count further.
  EXPECT_EQ(store()->CountKeptStatements(), kept + 2);
  // The deleted Acme is older and would match as well, since deleted payees are included. The live
  // one must win.
  const std::string live = AddPayee("Acme");
  EXPECT_EQ(FindIdByName(table, "Acme", true), std::stoi(live));
}

TEST_F(Payees, NamesAreStoredAndFoundExactly) {
  static const char* const kNames[] = {"O'Brien", "50% Off", "Zoë's Café", "a_b", "x'); DELETE FROM PayAccounts; --"};
  LPayAccountsTable table(store());
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    char key[kShortTextSize];
    // The same text goes in as name and as notes, so one pass checks both columns. AddPayee writes
    // the new ID into key.
    ASSERT_TRUE(table.AddPayee(key, name, name, false));
    EXPECT_EQ(FindIdByName(table, name, false), std::stoi(key));
    EXPECT_EQ(Query("SELECT PayName || '|' || Notes FROM PayAccounts WHERE ID = " + std::string(key)),
              std::string(name) + "|" + name);
    // The text comes before the key here, while NameContains for categories takes the key first.
    // Both are strings, so the compiler won't notice a swap.
    EXPECT_TRUE(NameOrNotesContain(table, name, key));
  }
  EXPECT_EQ(FindIdByName(table, "50_ Off", false), -1);
  EXPECT_EQ(FindIdByName(table, "ZOË'S CAFÉ", false), -1);
  // One row for each of the five names: the DELETE inside the last one was stored as text and
  // never run.
  EXPECT_EQ(Query("SELECT count(*) FROM PayAccounts"), "5");
}

TEST_F(Payees, UpdateAndDeleteTouchOnlyLivePayees) {
  const std::string acme = AddPayee("Acme", "old");
  const std::string bolt = AddPayee("Bolt");
  const std::string gone = AddPayee("Gone", "", "1");
  LPayAccountsTable table(store());
  EXPECT_FALSE(UpdatePayee(table, acme.c_str(), "Bolt", "", false));  // another's name
  // An update doesn't bring a deleted payee back; it fails, just as for a name that another payee
  // has.
  EXPECT_FALSE(UpdatePayee(table, gone.c_str(), "Back", "", false));
  EXPECT_TRUE(UpdatePayee(table, acme.c_str(), "Acme Corp", "new", false));
  EXPECT_EQ(Query("SELECT PayName, Notes, Deleted FROM PayAccounts WHERE ID = " + acme), "Acme Corp|new|0");
  EXPECT_TRUE(DeletePayee(table, bolt.c_str()));
  // The first call left the row in place with Deleted = 1, so the second finds no live payee and
  // returns false.
  EXPECT_FALSE(DeletePayee(table, bolt.c_str()));
  EXPECT_FALSE(DeletePayee(table, gone.c_str()));
  EXPECT_EQ(Query("SELECT Deleted FROM PayAccounts WHERE ID = " + bolt), "1");
}

TEST_F(Payees, FindMatchesNameOrNotesWithoutAsciiCase) {
  const std::string corp = AddPayee("Acme Corp");
  const std::string shop = AddPayee("Corner shop", "buys from ACME");
  const std::string other = AddPayee("Other", "nothing");
  LPayAccountsTable table(store());
  EXPECT_TRUE(NameOrNotesContain(table, "ACME", corp.c_str()));
  // "Corner shop" matches through its notes alone.
  EXPECT_TRUE(NameOrNotesContain(table, "acme", shop.c_str()));
  EXPECT_FALSE(NameOrNotesContain(table, "ACME", other.c_str()));
  Query("UPDATE PayAccounts SET Deleted = 1 WHERE ID = " + corp);
  EXPECT_FALSE(NameOrNotesContain(table, "ACME", corp.c_str()));
}

TEST_F(Payees, DefaultCategoryGivesTheParentAndTheChild) {
  const int food = std::stoi(AddCategory("Food", 0, true));
  const int dining = std::stoi(AddCategory("Dining", food, false));
  const int gone = std::stoi(AddCategory("Gone", 0, false, true, "1"));
  const std::string payee = AddPayee("Cafe");
  LPayAccountsTable table(store());
  struct Case {
    int category;
    bool found;
    int top, child;
  };
  // A child category gives its parent as top and itself as child, so Dining yields Food and
  // Dining. A top-level category gives itself and 0. No category, or a deleted one, gives false
  // and 0 for both.
  const Case kCases[] = {{dining, true, food, dining}, {food, true, food, 0}, {0, false, 0, 0}, {gone, false, 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.category);
    // No WHERE is needed: Cafe is the only payee in the book.
    Query("UPDATE PayAccounts SET Category = " + std::to_string(c.category));
    // Starting from -1 shows that both outputs are written even when the call returns false; the
    // expected zeros can't be leftovers.
    int top = -1, child = -1;
    EXPECT_EQ(GetDefaultCategory(table, payee.c_str(), &top, &child), c.found);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(child, c.child);
  }
}

TEST_F(Payees, ListLeavesOutDeletedAndBalancingEntryPayees) {
  const std::string zed = AddPayee("Zed");
  AddPayee("Balance Adjusting Entry");
  AddPayee("Gone", "", "1");
  const std::string blank = AddPayee("Blank");
  // A NULL flag keeps a payee out of this list, although a category with a NULL flag is still
  // listed.
  Query("UPDATE PayAccounts SET Deleted = NULL WHERE ID = " + blank);
  const std::string acme = AddPayee("Acme");
  LPayAccountsTable table(store());
  LKeyedTextRows rows;
  // In table order, Zed comes before Acme because it was added first; sorted by name they would be
  // the other way round.
  ASSERT_TRUE(ListPayees(table, kRecordsInTableOrder, &rows));
  std::string names;
  for (size_t r = 0; r < rows.Size(); ++r) names += std::to_string(rows.Key(r)) + "=" + rows.Text(r) + std::string(";");
  EXPECT_EQ(names, zed + "=Zed;" + acme + "=Acme;");
}

// The search of the whole list gives the keys that the one-payee test finds
// the text in, for every live and deleted payee.
TEST_F(Payees, FindOverTheListAgreesWithTheOnePayeeTest) {
  const std::vector<std::string> keys = {AddPayee("Acme Corp"),      AddPayee("Bolt", "paid ACME for bolts"),
                                         AddPayee("ACME", "", "1"),  AddPayee("Zoë's Café", "50% off"),
                                         AddPayee("O'Brien", ""),    AddPayee("Blank", "acme"),
                                         AddPayee("C:\\Back\\slash")};
  // Blank now has a flag that is neither 0 nor 1, and NULL notes in place of "acme". Both searches
  // have to treat such a row alike.
  Query("UPDATE PayAccounts SET Deleted = '', Notes = NULL WHERE ID = " + keys[5]);
  LPayAccountsTable table(store());
  for (const char* text : {"acme", "ACME", "me c", "o'b", "50%", "_", "Zoë", "zoË", "k\\s", "\\", "", "nothing"}) {
    SCOPED_TRACE(text);
    std::vector<int64_t> found;
    ASSERT_TRUE(FindPayeesContaining(table, text, &found));
    std::string expected, got;
    for (const std::string& key : keys) {
      if (NameOrNotesContain(table, text, key.c_str())) expected += key + ";";
      // The search must return its keys in ascending order, or binary_search could miss some of
      // them.
      if (std::binary_search(found.begin(), found.end(), std::stoll(key))) got += key + ";";
    }
    EXPECT_EQ(got, expected);
  }
  std::vector<int64_t> found;
  ASSERT_TRUE(FindPayeesContaining(table, "acme", &found));
  // The first matches by name and the second by its notes. The payee named "ACME" is deleted, and
  // Blank lost its notes above, so neither is found.
  EXPECT_EQ(found, (std::vector<int64_t>{std::stoll(keys[0]), std::stoll(keys[1])}));
}

TEST_F(Payees, DeletingSeveralIsOneWrite) {
  const std::string a = AddPayee("A"), b = AddPayee("B"), gone = AddPayee("C", "", "1");
  LPayAccountsTable table(store());
  // Only B's row trips the trigger. A comes first in the list, so it is already marked deleted
  // when B fails, and the unchanged dump shows that mark was taken back.
  Query("CREATE TRIGGER NoB BEFORE UPDATE ON PayAccounts WHEN OLD.ID = " + b +
        " BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump");
  EXPECT_FALSE(DeletePayees(table, {a, b}));
  EXPECT_EQ(Query(".dump"), before);
  Query("DROP TRIGGER NoB");
  // A payee no longer live is passed over.
  EXPECT_TRUE(DeletePayees(table, {a, gone, b}));
  EXPECT_EQ(Query("SELECT group_concat(Deleted) FROM PayAccounts"), "1,1,1");
  char name[kShortTextSize], notes[kShortTextSize];
  // The name buffer was never set before this call, so the empty string checked next was written
  // by LoadPayee although it failed.
  EXPECT_FALSE(LoadPayee(table, a.c_str(), name, notes));
  EXPECT_STREQ(name, "");
}

TEST_F(Payees, MergeMovesTransactionsAndSchedulesInOneTransaction) {
  const std::string a = AddPayee("A", "notes of A");
  const std::string b = AddPayee("B", "notes of B");
  const int ia = std::stoi(a), ib = std::stoi(b);
  AddTransaction(1, -100, 4, "2024-01-01", 0, ia);
  AddTransaction(1, 200, 0, "2024-01-02", 0, ia);
  AddTransaction(1, -300, 5, "2024-01-03", 0, ia);  // a transfer line stays
  AddTransaction(2, -400, 4, "2024-01-04", 0, ib);
  Query(
      "INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, Deleted) VALUES "
      "(1, 1, -50, " +
      a + ", 0), (2, 1, -60, " + b + ", 0)");
  LPayAccountsTable table(store());

  // A failure in the last step leaves everything as it was.
  Query(
      "CREATE TRIGGER NoScheduleUpdate BEFORE UPDATE ON ScheduledTransactions BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump");
  // The arguments are the payee that goes, the one that stays, and the name and notes the
  // remaining one is to have.
  EXPECT_FALSE(MergePayee(table, a.c_str(), b.c_str(), "B", "notes of A"));
  EXPECT_EQ(Query(".dump"), before);

  Query("DROP TRIGGER NoScheduleUpdate");
  ASSERT_TRUE(MergePayee(table, a.c_str(), b.c_str(), "B", "notes of A"));
  // A is marked deleted but keeps its text; B stays live with the notes passed in, not its own.
  EXPECT_EQ(Query("SELECT PayName, Notes, Deleted FROM PayAccounts ORDER BY ID"), "A|notes of A|1\nB|notes of A|0");
  // The type is read along with the payee to show which lines moved: types 4 and 0 went from A to
  // B, while the type 5 line still names A.
  EXPECT_EQ(Query("SELECT TransactionType, PayAccount FROM Transactions ORDER BY ID"),
            "4|" + b + "\n0|" + b + "\n5|" + a + "\n4|" + b);
  EXPECT_EQ(Query("SELECT PayAccount FROM ScheduledTransactions ORDER BY ID"), b + "\n" + b);
}

TEST_F(Payees, SaveRulesAddUpdateAndReplace) {
  const std::string acme = AddPayee("Acme", "old notes");
  const std::string bolt = AddPayee("Bolt", "bolt notes");
  AddTransaction(1, -100, 4, "2024-01-01", 0, std::stoi(bolt));
  LPayAccountsTable table(store());
  LFormProblem problem;
  char key[kShortTextSize];

  // The name is trimmed before it is checked, so two spaces count as no name at all.
  EXPECT_EQ(SavePayee(table, "", "  ", "x", false, key, &problem), kFormInvalid);
  EXPECT_EQ(problem.nControl, 102);
  EXPECT_STREQ(problem.szMessage, "Please enter a name for this payee.");

  // A key of "0" adds a payee just as "" does, and key receives the new ID. Both name and notes
  // are stored trimmed.
  EXPECT_EQ(SavePayee(table, "0", " New ", " n ", false, key, &problem), kFormSaved);
  EXPECT_EQ(Query("SELECT PayName || '|' || Notes FROM PayAccounts WHERE ID = " + std::string(key)), "New|n");
  // Editing keeps its own name.
  EXPECT_EQ(SavePayee(table, acme.c_str(), "Acme", "newer", false, key, &problem), kFormSaved);
  EXPECT_EQ(Query("SELECT Notes FROM PayAccounts WHERE ID = " + acme), "newer");

  // A new payee of an existing name: ask, then only the existing one's
  // notes change.
  EXPECT_EQ(SavePayee(table, "", "Acme", "replaced", false, key, &problem), kFormNeedsConfirm);
  // The true says that the user has confirmed the replacement; the same call with false only asks.
  EXPECT_EQ(SavePayee(table, "", "Acme", "replaced", true, key, &problem), kFormSaved);
  // No payee was added, so the key handed back is the existing Acme's, and the count below stays
  // at 1.
  EXPECT_EQ(key, acme);
  EXPECT_EQ(Query("SELECT count(*), Notes FROM PayAccounts WHERE PayName = 'Acme'"), "1|replaced");

  // Renaming Bolt to Acme: Acme takes Bolt's notes, Bolt goes, its
  // payments move.
  EXPECT_EQ(SavePayee(table, bolt.c_str(), "Acme", "bolt notes", false, key, &problem), kFormNeedsConfirm);
  // Confirming a rename onto another payee's name merges the two. Acme's ID survives with Bolt's
  // notes, Bolt's row is marked deleted, and its one transaction now names Acme.
  EXPECT_EQ(SavePayee(table, bolt.c_str(), "Acme", "bolt notes", true, key, &problem), kFormSaved);
  EXPECT_EQ(Query("SELECT ID, Notes, Deleted FROM PayAccounts WHERE PayName IN ('Acme', 'Bolt') "
                  "ORDER BY ID"),
            acme + "|bolt notes|0\n" + bolt + "|bolt notes|1");
  EXPECT_EQ(Query("SELECT PayAccount FROM Transactions"), acme);
}

}  // namespace
