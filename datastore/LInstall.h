// Installing the user data file from the template data file
// "pursewell-0.vdb", and bringing an older data file up to the template's
// schema: missing tables are created and missing columns added, nothing is
// ever dropped, renamed or retyped. The data steps that follow an upgrade
// complete the template's institutions, refresh their digest, move the
// online-banking values into the secure variables once, replace an old
// reversible password by its hash, and rebuild every account's monthly
// balances.
#pragma once

#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"

// ---- Schemas ----

// One column of a CREATE TABLE statement: its name and the text after the
// name up to the next comma or closing parenthesis at the top level (the
// type and constraints).
struct LSchemaColumn {
  LSchemaColumn* pNext = nullptr;
  char szName[kShortTextSize] = {};
  char szDefinition[kShortTextSize] = {};
};

// One table of a data file: its name, its CREATE statement and its columns
// in the statement's order.
struct LSchemaTable {
  LSchemaTable* pNext = nullptr;
  LList<LSchemaColumn> lstColumns;
  char szName[kShortTextSize] = {};
  LString strCreate;
};

// The tables of the data file at szPath (each read table goes to the head),
// and its indexes (name and CREATE statement; no columns).
struct LSchemaList {
  LList<LSchemaTable> lstTables;
  LList<LSchemaTable> lstIndexes;
  char szPath[kShortTextSize] = {};
  // The connection of the upgrade in progress, inside its exclusive write
  // transaction; null: each step opens a connection of its own.
  LDataStore* pStore = nullptr;
};

// Fills the list from its file's sqlite_master. False when the file does
// not exist, shows no table or could not be read whole (the list is then
// left as it was).
bool ReadSchema(LSchemaList& list);
// The column entries of a CREATE TABLE statement (table constraints are not
// columns).
void ParseSchemaColumns(LSchemaTable& table);
// Brings the user's file up to the template's tables: each template table
// whose statement the user file lacks (names and statements compared
// without regard to case) is created, or gets the columns it lacks added,
// one statement at a time, in the template's order. A table whose missing
// columns would not stand in the template's order when added at its end
// (it has a later column but lacks an earlier one) is rebuilt in that order
// instead, its rows, the user's own columns, indexes and triggers kept, in
// one step. Then each template index whose name the user file lacks is
// created (an index changes no stored value). The first failing statement
// ends the upgrade with false; what ran before it stays. True when every
// statement ran (also when none was needed).
bool UpgradeSchema(LSchemaList& user, LSchemaList& templateList);
// Tests only: a function UpgradeSchema calls after each statement it ran,
// with the number of statements run so far (null: none).
void SetUpgradeStepHookForTesting(void (*hook)(int step));
// Reads the template's schema, then, under one exclusive write transaction
// on the user's file, reads the user's schema again (another copy of the
// program may have upgraded the file meanwhile), runs UpgradeSchema and,
// when that succeeded, RefreshInstitutions. The result of the schema
// upgrade: on false nothing of it stays. Both lists are emptied.
bool UpgradeDataFile(LSchemaList& user, const char* templatePath);
// Runs one statement on the list's file over the upgrade's connection or
// a connection of its own; false when the file does not exist (it is never
// created) or the statement fails.
bool ExecOnDataFile(LSchemaList& list, const char* sql);
// Adds to the user's file each live institution of the template with an
// OFX version of 20 or more (443 when empty) that the user's file has no
// live institution for (same FI id, organisation and URL). The user's own
// institutions are left as they are. The digest is not stored here. All of
// them or none: false when a walk or a write failed.
bool RefreshInstitutions(LSchemaList& user, LSchemaList& templateList);

// ---- Data steps on the user data file ----

// Stores the institutions' URL digest when it differs from the stored one.
void RefreshInstitutionDigest();
// While the Variables value "IACKV" is 0, moves the online-banking values
// of every live account into the secure variables.
void MoveCredentialsOnce();
// Replaces a password kept in the reversible form of earlier versions by
// its hash, re-keying the online-banking values with it
// (ConvertReversiblePassword, LPasswordStore.h).
void ConvertStoredPasswordOnce();
// Rebuilds the monthly balances of every live account of the user data file
// from its first transaction, unless the month cache's mark shows them
// current (RebuildMonthlyBalancesWhenStale, LFinance.h).
void RebuildAllMonthlyBalances();

// ---- Installation ----

// The message box of a failed installation: no owner window, the critical
// style (2), one button.
struct LInstallMessage {
  int nStyle;
  const char* szText;
  const char* szHeading;
  const char* szButton;
};
using LInstallMessageHandler = void (*)(const LInstallMessage& message);

// Who shows the message of a failed installation; set before the
// installation runs. The handler is called on the installing thread.
// Without one the text goes to standard error.
void SetInstallMessageHandler(LInstallMessageHandler handler);

// Installs the user data file from the template beside it, or upgrades an
// existing one and runs the data steps; then rebuilds the monthly
// balances. The user data file is readable by its owner only (0600). A failure is shown through the handler and leaves the user's
// file as the statements that ran made it; a failed installation leaves no
// data file behind. A data file that holds no table holds no data: the
// template takes its place.
void InstallOrUpgradeDataFile();
