// Installing the user data file from the template data file
// "pursewell-0.vdb", and bringing an older data file up to the template's
// schema: missing tables are created and missing columns added, nothing is
// ever dropped, renamed or retyped. The data steps that follow an upgrade
// complete the template's institutions, move the
// online-banking values into the secure variables once, replace an old
// reversible password by its hash, and rebuild every account's monthly
// balances.
#pragma once

#include <ctime>
#include <string>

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
  char szPath[kPathSize] = {};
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
// upgrade: on false nothing of it stays. Both lists are emptied. A file
// that holds triggers or views (ListForeignSchemaObjects) is not upgraded:
// false before any write, with their names in *foreign when given.
bool UpgradeDataFile(LSchemaList& user, const char* templatePath, std::string* foreign = nullptr);
// Runs one statement on the list's file over the upgrade's connection or
// a connection of its own; false when the file does not exist (it is never
// created) or the statement fails.
bool ExecOnDataFile(LSchemaList& list, const char* sql);
// Adds to the user's file each live institution of the template with an
// OFX version of 20 or more (443 when empty) that the user's file has no
// live institution for (same FI id, organisation and URL). The user's own
// institutions are left as they are. When the stored URL digest matched
// the user's institutions, it is stored again to cover the added ones; one
// that did not match is left so. All of them or none: false when a walk or
// a write failed.
bool RefreshInstitutions(LSchemaList& user, LSchemaList& templateList);

// ---- Objects the schema does not make ----

// The triggers and views of a data file, which the program's schema
// (schema.sql) never makes, each named as trigger "name" or view "name",
// joined with ", " in name order; "" when there is none or the file cannot
// be read. Reads sqlite_master only: none of them runs.
std::string ListForeignSchemaObjects(const char* path);
std::string ListForeignSchemaObjects(LAppSQLDatabase* db);
// The message that refuses the data file at the path for those objects.
std::string ForeignSchemaObjectsMessage(const char* path, const std::string& objects);

// ---- Data steps on the user data file ----

// Stores the institutions' URL digest only where the book has none and its
// addresses already verify (a book with no address at all); a book whose
// digest is missing or does not verify while it holds addresses stays so
// until the user confirms them (the restore of the institutions): a start
// never takes whatever the book holds for the addresses the user chose.
void RefreshInstitutionDigest();
// While the Variables value "IACKV" is 0, moves the online-banking values
// of every live account into the secure variables.
void MoveCredentialsOnce();
// Replaces a password kept in the reversible form of earlier versions by
// its hash, re-keying the online-banking values with it
// (ConvertReversiblePassword, LPasswordStore.h).
void ConvertStoredPasswordOnce();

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

// What the user data file is, before the install touches it.
enum LDataFileState : int {
  kDataFileMissing = 0,      // no file, or an SQLite file without any table: no data
  kDataFileUsable = 1,       // a data file SQLite reads whole, which the program may write
  kDataFileDamaged = 2,      // not an SQLite file, or one SQLite finds damaged (truncated, overwritten)
  kDataFileReadOnly = 3,     // the user took the owner's write permission away, or the
                             // program cannot write the file or its folder
  kDataFileForeignCode = 4,  // it holds triggers or views the program does not make
};
// The state of the data file at the path, read without writing anything
// (SQLite's quick check over every page). For a damaged file *reason (when
// given) says what SQLite found; for one with code the program does not
// make, the message that names it (ForeignSchemaObjectsMessage). A file SQLite cannot read for another
// cause (locked, unreadable) counts as usable: opening it reports that.
LDataFileState CheckDataFile(const char* path, LString* reason = nullptr);
// Starts SQLite's check of the user data file on a thread of its own, so
// that it runs while the program's windows are being set up; the next
// CheckDataFile of that file takes its finding when the file is unchanged
// since (else it checks again); so does the CheckDataFile after an install
// that found the file sound, when the file is as the install left it.
// Nothing when there is no file. A check an earlier start left unanswered is
// dropped, never taken for this start's.
void StartDataFileCheck();
// Whether the check StartDataFileCheck began has answered (true when none
// runs).
bool IsDataFileCheckAnswered();
// Whether the start may open the user data file while that check still
// runs: the file is the one it reads, unchanged since, and its schema needs
// no upgrade (read only). Then the writes to the file are held from now on
// (SetWriteHold) until the check answers: they go on when it found the file
// sound and fail when it found it damaged. False, with nothing held, when
// the check has answered or the file needs its install or upgrade first.
bool OpenBeforeDataFileCheck();
// Tests: a function the check's thread runs before it reads the file
// (null for none).
void SetDataFileCheckHookForTesting(void (*hook)());
// Tests: how many times the whole file has been checked (SQLite's quick
// check of a data file, early or not) since the program started.
int DataFileContentChecksForTesting();
// The name a damaged data file is kept under, in the folder above its own
// (outside the folder a restore replaces): "<title>-damaged-<local date and
// time as YYYYMMDD-HHMMSS><extension>". False when it does not fit.
bool MakeDamagedDataFilePath(char out[kPathSize], const char* path, time_t now);
// Keeps the damaged data file at `aside`: renamed there, or with
// keepInPlace a second name (a hard link, else a safe copy) while the file
// stays where it is. False, with nothing changed, when that failed.
bool SetDataFileAside(const char* path, const char* aside, bool keepInPlace);

// The outcome of InstallOrUpgradeDataFile.
enum LInstallResult : int {
  kInstallDone = 0,      // installed, or upgraded with the data steps run
  kInstallFailed = 1,    // told through the message handler
  kInstallDamaged = 2,   // the data file is damaged: left untouched, nothing told
  kInstallReadOnly = 3,  // the data file cannot be written: left untouched, nothing told
  kInstallRefused = 4,   // the data file holds triggers or views: left untouched, *reason names them
};

// Installs the user data file from the template beside it, or upgrades an
// existing one and runs the data steps; then rebuilds the monthly
// balances. The upgrade takes the group's and others' permissions away from
// the user data file (earlier versions gave it the template's mode), never
// adding one; an installed file is the owner's only (0600). A failure is
// shown through the handler and leaves the user's file as the statements
// that ran made it; a failed installation leaves no data file behind. A data
// file that holds no table holds no data: the template takes its place. A
// damaged or read-only data file is left as it is and only reported
// (*reason, when given: what SQLite found in a damaged one); so is one that
// holds triggers or views (*reason: the message that names them).
LInstallResult InstallOrUpgradeDataFile(LString* reason = nullptr);

// Puts the template of the installed tree (the resources folder) beside the
// user's data file, where the install and the early check take it from.
void PlaceTemplateBesideDataFile();
// The installation step: the template from the installed tree is put beside
// the user's data file and InstallOrUpgradeDataFile installs or upgrades the
// user's file from it. False (and the message in *problem) when it failed;
// *result (when given) tells a damaged data file (SQLite's words in
// *problem), a read-only one and one with triggers or views (the message
// naming them in *problem), which are left as they are.
bool InstallUserDataFile(LString* problem, LInstallResult* result = nullptr);
