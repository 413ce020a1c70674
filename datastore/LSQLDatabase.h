// The thin layer between the program and SQLite: the connection
// (LAppSQLDatabase), its store form that opens a data file of the program
// (LSQLDataStore<LAppSQLDatabase>), the forward-only query that reads the
// columns of its current row by position (LSQLQuery), the write transaction
// used by operations that must change several rows at once or not at all,
// and where the data files live.
//
// Everything here runs on the thread that owns the connection. Failures are
// quiet: a connection without a handle behaves as a database without rows,
// every statement on it fails and every query has no row.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LContainers.h"
#include "foundation/LString.h"

class LTaskContext;

struct sqlite3;
struct sqlite3_stmt;
class LStatementCache;

// SQLITE_ROW and SQLITE_DONE, for the headers that do not include sqlite3.h.
constexpr int kSQLiteRow = 100;
constexpr int kSQLiteDone = 101;
constexpr int kSQLiteInteger = 1;  // SQLITE_INTEGER, a column type
constexpr int kSQLiteText = 3;     // SQLITE_TEXT, a column type
constexpr int kSQLiteNull = 5;     // SQLITE_NULL, a column type

// The bytes bound to the one parameter of ExecWithBlob.
struct LBlob {
  const void* pData;
  uint64_t nLength;
};

// Where the data of a connection stands: it differs from an earlier stamp
// whenever rows may have changed since (a write through the connection, a
// rollback of one, a commit of another connection, the file opened again,
// another connection in its place). A reader that keeps what it read
// compares stamps to know whether to read again.
struct LDataChangeStamp {
  uint64_t nOpenSerial = 0;  // which open of which connection (LAppSQLDatabase::nOpenSerial)
  int64_t nChanges = -1;     // rows written through the connection (sqlite3_total_changes64)
  int64_t nVersion = -1;     // PRAGMA data_version: moves with other connections' commits
  // Rollbacks on the connection (LAppSQLDatabase::nRollbacks): rows read
  // inside a write that was then undone are not the book's.
  uint64_t nRollbacks = 0;

  bool operator==(const LDataChangeStamp&) const = default;
};

// A hold on the writes to one data file: every connection opened to the
// file while the hold is set asks mayWrite before it compiles a statement
// that would change the file, and the statement fails when the answer is
// false. mayWrite may wait for its answer; it is called on the thread of
// the connection. A null path takes the hold away (connections opened
// before keep asking, so mayWrite must go on answering).
void SetWriteHold(const char* path, bool (*mayWrite)());

class LAppSQLDatabase {
 public:
  sqlite3* hDb = nullptr;  // the open connection; null when none
  int32_t nReserved = 0;
  // How many reads on this connection have failed (a prepare or step of an
  // LSQLQuery or QueryInt that ended in an error): a routine that writes
  // what it read compares the count before and after, so that a value lost
  // to an error deep in a helper is never written.
  uint64_t nReadFailures = 0;
  // How many statements on this connection failed because the disk is
  // full (SQLITE_FULL, or an I/O error the system gave as ENOSPC): a
  // routine whose write failed compares the count with the one before it
  // to tell the user why (DataFileWriteFailure).
  uint64_t nDiskFullFailures = 0;

  LAppSQLDatabase();
  // Closes the handle when there is one.
  ~LAppSQLDatabase();
  LAppSQLDatabase(const LAppSQLDatabase&) = delete;
  LAppSQLDatabase& operator=(const LAppSQLDatabase&) = delete;

  // Opens the file read-only, or read-write and created when missing; waits
  // up to 20 seconds for a database that another connection has locked.
  // True on success; on failure there is no handle. A handle already open
  // is closed first.
  bool Open(const char* path, bool readOnly);
  // Opens an existing file read-write; a missing file is not created.
  bool OpenExisting(const char* path);
  // Closes the handle (statements still alive finish first).
  void Close();
  // The path of the connection's data file for another connection that
  // reads the same rows (a reader on another thread): false, and nothing
  // set, when another connection would not see what this one sees: no
  // handle, a database without a file (in memory, temporary), or a
  // transaction open on this connection.
  bool GetPathForReaders(LString& path);
  // True when the connection is open and holds no lock on the file: no
  // transaction open and no statement left stepping (a statement not reset
  // holds a read lock until it is).
  bool IsIdle();
  // Gives back what the connection holds of the file after a long job (an
  // import of many rows): the pages its cache keeps unused, and the pages
  // of its map of the file, which count in the process's resident set until
  // the map is made again. The rows are read as before (the map comes back
  // page by page as they are read). Only when the connection is idle (a
  // stepping statement may hold pages of the map); false then, and when
  // not open.
  bool ReleaseMemory();
  // For a connection that reads the book once and goes (a worker's): reads
  // plainly into a page cache of at most the given KiB, not through a map
  // of the file, whose pages would stay in the process's resident set while
  // the connection lives. The cache goes when the connection closes.
  void ReadThroughSmallCache(int kibibytes);
  // Makes every statement of the connection end early with an error (its
  // query Failed) once the context asks to stop: checked every few thousand
  // steps of SQLite's engine. Null checks nothing again. The context is not
  // owned and must outlive the check.
  void StopStatementsWhen(LTaskContext* context);
  // The context of StopStatementsWhen; null when none is checked. Other
  // connections reading for this one (in parts, on other threads) stop
  // with it.
  LTaskContext* StopContext() const { return pStopContext; }

  // sqlite3_prepare_v2 of the whole text; the SQLite result code.
  int Prepare(const char* sql, sqlite3_stmt** statement);
  // Notes the SQLite result of a statement run on the connection: one that
  // says the disk is full counts in nDiskFullFailures. Every step and exec
  // of the data store goes through it.
  void NoteResult(int result);
  // Runs the statements of the text; true on success.
  bool Exec(const char* sql);
  // Runs one statement with the bytes bound to its parameter 1 (not copied);
  // true when binding, stepping and finalizing succeeded.
  bool ExecWithBlob(const char* sql, const LBlob& blob);
  // Column 0 of the first row as an int (0 when the statement yields no
  // row); the out value is written only on success.
  bool QueryInt(const char* sql, int* out);

  // ---- Kept statements ----
  //
  // The connection keeps the statements of fixed SQL texts once prepared
  // (their values are bound anew for each use), so that a routine run many
  // times, or a loop over many rows, prepares each statement once per
  // connection. Close finalizes every kept statement; one still in use then
  // is finalized when it is given back. After a schema change SQLite
  // prepares a kept statement again by itself; a statement that no longer
  // compiles fails on its next step as a new one would.

  // A statement of the text, reset and with no value bound: a kept one, or
  // one newly prepared. The SQLite result code (an error without a handle);
  // on failure *statement is null.
  int TakeStatement(const char* sql, sqlite3_stmt** statement);
  // Gives back a statement of TakeStatement taken under `generation`:
  // reset, its values unbound and kept for the next use of its text; it is
  // finalized instead when the connection was closed since, or when the
  // connection keeps kMaxKeptStatements already.
  void GiveBackStatement(sqlite3_stmt* statement, uint64_t generation);
  // Runs one statement of fixed text without rows (BEGIN, COMMIT, a
  // SAVEPOINT) through the kept statements; true on success.
  bool ExecKept(const char* sql);
  // The number of statements kept and not in use.
  size_t CountKeptStatements() const;

  // Where the data stands now (see LDataChangeStamp); without a handle, or
  // when the version cannot be read, a stamp equal to no other.
  LDataChangeStamp ChangeStamp();

  // The fields of the data file's header that tell one committed state of
  // the file from another, as SQLite itself tells whether the pages it
  // holds from an earlier transaction are still the file's: the change
  // counter (which every commit that writes the file moves in a rollback
  // journal, whatever the locking mode: a connection that keeps its lock
  // moves it once for all its commits, and no other connection can read
  // meanwhile) and the page, free-list and schema numbers beside it.
  struct FileState {
    uint32_t nChangeCounter = 0;
    uint32_t nPages = 0;
    uint32_t nFreeListTrunk = 0;
    uint32_t nFreePages = 0;
    uint32_t nSchemaCookie = 0;
    bool operator==(const FileState&) const = default;
  };
  // The header's state as this connection's read transaction sees it. Only
  // inside a transaction that has read (so that it holds the file's shared
  // lock, under which no commit can change the file); false outside one,
  // for a file that keeps a write-ahead log (where commits need not move
  // the counter), without a file, or when it cannot be read.
  bool ReadFileState(FileState* state);

  // Counts the closes of the connection; a statement taken before the last
  // close is not kept when it comes back.
  uint64_t nGeneration = 0;
  // The number of the connection's current open among all opens of the
  // process (0 before the first): no two opens share one.
  uint64_t nOpenSerial = 0;
  // How many transactions and savepoints were rolled back on the
  // connection: whole transactions counted by SQLite's rollback hook
  // (ROLLBACK, a failed COMMIT, a trigger's RAISE(ROLLBACK)), savepoints by
  // LSQLWriteTransaction. Only ever grows.
  uint64_t nRollbacks = 0;
  LTaskContext* pStopContext = nullptr;  // of StopStatementsWhen; not owned
  // Called on the connection's thread each time a write is about to
  // commit on it (a whole transaction, or a statement that writes outside
  // one): SQLite's commit hook. It must not use the connection, and the
  // commit may still fail after it. Empty: nothing is called.
  std::function<void()> fnWriteCommitting;

  // The most statements a connection keeps: more than the program's fixed
  // texts, fewer than a loop over texts with values in them could make.
  static constexpr size_t kMaxKeptStatements = 512;

 private:
  bool OpenWithFlags(const char* path, int flags);

  std::unique_ptr<LStatementCache> pCache;  // the kept statements; made on first use
};

template <class T>
class LSQLDataStore;

// Asks a store constructor to open nothing.
enum LNoOpenTag { kNoOpen };

// The connection as the program holds it: created with new, opened on a data
// file of the program, deleted to close. The data file must exist: a store
// never creates an empty database in place of a missing data file (new data
// files come from the template). A store whose open failed has no handle.
template <>
class LSQLDataStore<LAppSQLDatabase> : public LAppSQLDatabase {
 public:
  // The default data file "database.db" in the Shared folder.
  LSQLDataStore();
  // The named data file (see GetNamedDatabasePath), after the one-time move
  // of a legacy file of that name.
  explicit LSQLDataStore(const char* name);
  // Opens nothing; the caller opens a path of its choice.
  explicit LSQLDataStore(LNoOpenTag) {}
};

using LDataStore = LSQLDataStore<LAppSQLDatabase>;

// One column of a query's current row: its name (cut at 259 characters) and
// the SQLite type of its value in the first row (1 integer, 2 float, 3 text,
// 4 blob, 5 null).
struct LSQLColumn {
  char szName[kShortTextSize];
  int32_t nType;
};

// One value of a row as LSQLQuery::GetValues reads it.
struct LSQLValue {
  int nType = kSQLiteNull;  // 1 integer ... 5 null; NULL out of range
  int64_t nInteger = 0;     // an integer's value; 0 for any other type
  std::string_view text;    // a text's bytes (valid until the next step); empty for any other type
};

// One statement and its current row; the query has a row exactly when
// nColumns is not 0. The usual form lives on the stack for one statement:
//
//   for (LSQLQuery q(store, "SELECT ID, Amount FROM ..."); q.nColumns; q.Next())
//     q.GetText(0, "", key);
//
// The end of the rows and an error (busy after the time-out, an I/O error)
// both end the loop; Failed tells them apart, so that a walk whose rows
// lead to a write can refuse to write what a cut-short walk gave.
class LSQLQuery {
 public:
  sqlite3_stmt* pStmt = nullptr;
  uint64_t nColumns = 0;
  LSQLColumn* pColumns = nullptr;
  // The SQLite result of the last prepare or step: SQLITE_ROW while there
  // is a row, SQLITE_DONE after the last one (and before any statement).
  int nResult = kSQLiteDone;

  LSQLQuery() = default;
  LSQLQuery(LAppSQLDatabase* store, const char* sql) { Execute(store, sql); }
  ~LSQLQuery();
  LSQLQuery(const LSQLQuery&) = delete;
  LSQLQuery& operator=(const LSQLQuery&) = delete;

  // Prepares the statement and steps to its first row. Nothing happens
  // without a handle. A failed prepare, a failed step or a statement without
  // rows leaves the query without a row.
  void Execute(LAppSQLDatabase* store, const char* sql);
  // The same with a kept statement of a fixed text (see TakeStatement) and
  // the text bound to its parameter 1 (copied); the statement goes back to
  // the connection when the query is finalized.
  void ExecuteKept(LAppSQLDatabase* store, const char* sql, const char* parameter);
  // Steps to the next row; anything but a row ends the query.
  void Next();
  // Finalizes the statement; the query has no row afterwards.
  void Finalize();
  // Whether preparing or stepping the statement failed, so that the rows
  // seen so far are not all of them.
  bool Failed() const { return nResult != kSQLiteRow && nResult != kSQLiteDone; }

  // Column n of the current row, bounded to 259 characters: the default for
  // a NULL value (isNull then true) or a column out of range (isNull false).
  // Returns the length of the text it was copied from.
  size_t GetText(uint64_t n, const char* defaultText, char out[kShortTextSize], bool* isNull = nullptr);
  // The same into a heap string, whole.
  void GetString(uint64_t n, const char* defaultText, LString& out, bool* isNull = nullptr);
  // Column n as a 64-bit integer: an integer value as it is, any other value
  // read from its text as ParseInt64 reads it; the default for a NULL value
  // or a column out of range.
  int64_t GetInt64(uint64_t n, int64_t defaultValue);
  // The bytes of a non-NULL blob of at least one byte; otherwise the buffer
  // is left empty.
  void GetBlob(uint64_t n, LDataBuffer& out);
  // The SQLite type of column n's value in the current row (1 integer ...
  // 5 null); 5 out of range.
  int GetType(uint64_t n);
  // Columns first .. first + count - 1 of the current row, as they are
  // stored (no conversion): for a long walk that reads several columns of
  // every row, at a fraction of the cost of a call per column and type.
  void GetValues(uint64_t first, uint64_t count, LSQLValue* out);

 private:
  // Counts a failed prepare or step on the connection.
  void NoteResult();
  // Steps to the first row of the prepared statement and reads the columns.
  void StepFirst();

  LAppSQLDatabase* pDb = nullptr;  // the connection of the statement; not owned
  bool bKept = false;              // the statement goes back to the connection
  uint64_t nGeneration = 0;        // of the connection when a kept statement was taken
};

// A statement of a fixed SQL text run many times with new parameters
// (bound, stepped, reset), for routines that repeat a statement per row,
// account or month. It is taken from the statements the connection keeps
// and given back when the object goes, so that making one costs no prepare
// after the first time. Values go in as parameters, never into the text.
// Failed prepares and steps count on the connection as LSQLQuery's do.
class LSQLStatement {
 public:
  LSQLStatement(LAppSQLDatabase* store, const char* sql);
  ~LSQLStatement();
  LSQLStatement(const LSQLStatement&) = delete;
  LSQLStatement& operator=(const LSQLStatement&) = delete;

  // Whether the statement could be prepared.
  bool IsValid() const { return pStmt != nullptr; }
  // Resets the statement for a new run; the parameters stay bound.
  void Reset();
  // Parameters count from 1. A null text binds NULL. BindText copies the
  // text; BindStaticText binds it in place, and the text must then stay
  // unchanged until the statement is reset or goes.
  void BindInt64(int n, int64_t value);
  void BindText(int n, const char* text);
  void BindStaticText(int n, const char* text, size_t length);
  void BindNull(int n);
  // Steps to the next row: true with a row, false at the end or on an
  // error (then Failed).
  bool Step();
  // Steps until the end: true when the statement ran through.
  bool Run();
  bool Failed() const { return nResult != kSQLiteRow && nResult != kSQLiteDone; }

  // Columns of the current row, read as LSQLQuery reads them.
  int64_t GetInt64(int n, int64_t defaultValue);
  // The column's text; the empty text for NULL.
  const char* GetText(int n);
  // The SQLite type of the column's value (1 integer ... 5 null).
  int GetType(int n);

 private:
  LAppSQLDatabase* pDb;  // not owned
  sqlite3_stmt* pStmt = nullptr;
  int nResult = kSQLiteDone;  // of the last prepare or step
  uint64_t nGeneration = 0;   // of the connection when the statement was taken
};

// Column 0 of the statement's first row as text (cut at 259 characters),
// or the default without a row or for NULL.
void QueryFirstText(LAppSQLDatabase* store, const char* sql, const char* defaultText, char out[kShortTextSize]);
// Column 0 of the statement's first row as LSQLQuery::GetInt64 reads it,
// or the default without a row or for NULL.
int64_t QueryFirstInt64(LAppSQLDatabase* store, const char* sql, int64_t defaultValue);
// The same two with a kept statement of a fixed text (see LSQLStatement)
// and the texts bound to its parameters ?1, ?2, ... in order; a null text
// binds NULL. For look-ups run once per row of a long walk or import.
void QueryFirstTextBound(LAppSQLDatabase* store, const char* sql, std::initializer_list<const char*> parameters,
                         const char* defaultText, char out[kShortTextSize]);
int64_t QueryFirstInt64Bound(LAppSQLDatabase* store, const char* sql, std::initializer_list<const char*> parameters,
                             int64_t defaultValue);
// Column 0 of every row of the statement as text (each cut at 259
// characters); NULL reads as the empty text.
std::vector<LShortString> QueryColumnTexts(LAppSQLDatabase* store, const char* sql);

// The message of a write to the data file that failed, with its reason
// when the connection met a full disk since its nDiskFullFailures was
// diskFullBefore.
constexpr const char* kDataFileNotWritten = "The data file could not be written.";
constexpr const char* kDataFileDiskFull = "The data file could not be written: the disk is full.";
const char* DataFileWriteFailure(const LAppSQLDatabase* store, uint64_t diskFullBefore);

// A write transaction: every change made on the connection while it lives is
// kept only when Commit succeeds; otherwise all of them are undone when it
// goes out of scope. Outside another transaction it takes the database's
// write lock at once (BEGIN IMMEDIATE), so that reading a value and writing
// what follows from it is one step for every connection; inside another one
// it is a savepoint of it.
class LSQLWriteTransaction {
 public:
  explicit LSQLWriteTransaction(LAppSQLDatabase* store);
  ~LSQLWriteTransaction();
  LSQLWriteTransaction(const LSQLWriteTransaction&) = delete;
  LSQLWriteTransaction& operator=(const LSQLWriteTransaction&) = delete;

  // Whether the transaction could be started.
  bool IsActive() const { return bActive; }
  // Keeps the changes; false (and everything undone) when that fails or the
  // transaction never started.
  bool Commit();
  // Keeps the changes as Commit does, the data file written and synced by
  // another thread while this one calls `waiting` as that begins and then
  // every `every` until it has ended, so that a window can show that the
  // work goes on. `waiting` must neither use the connection nor let
  // anything else use it (a window that paints itself; no event handled).
  // The commit cannot be stopped: the connection's stop check is not asked
  // meanwhile. Its commit hook (fnWriteCommitting) is called on this
  // thread, once the commit has ended. A nested transaction is kept by
  // Commit, without `waiting`.
  bool CommitWhileWaiting(const std::function<void()>& waiting, std::chrono::milliseconds every);

 private:
  // The end of a commit that succeeded or not: kept, or everything undone.
  bool Ended(bool committed);
  void Rollback();

  LAppSQLDatabase* pStore;
  bool bActive = false;
  bool bNested = false;
};

// A read transaction, begun by Begin: from its first read until it goes
// out of scope the connection holds the file's shared lock, so that all its
// reads see one committed state of the file (no commit of another
// connection comes between them). Outside another transaction only.
class LSQLReadTransaction {
 public:
  explicit LSQLReadTransaction(LAppSQLDatabase* store) : pStore(store) {}
  ~LSQLReadTransaction();
  LSQLReadTransaction(const LSQLReadTransaction&) = delete;
  LSQLReadTransaction& operator=(const LSQLReadTransaction&) = delete;

  // False when the transaction could not be begun.
  bool Begin();

 private:
  LAppSQLDatabase* pStore;  // not owned
  bool bBegun = false;
};

// While it lives, the connection reads its file through its page cache
// (as large as PRAGMA cache_size lets it grow) and not through its map of
// the file. A job that reads most of a long book once, such as the write of
// a long import or the register filled after it, then holds no more than
// that cache: every page read through a map stays in the process's
// resident set while the map lives, and the system maps the pages around
// each page read as well, so that reading the pages of one index spread
// over the file maps most of the file. The size of the map it had comes
// back at the end, and with it the map, page by page as rows are read.
// Nothing changes on a connection without a map (or none open); a map
// that a stepping statement still reads from stays as it is.
class LFileMapPause {
 public:
  explicit LFileMapPause(LAppSQLDatabase* store);
  ~LFileMapPause();
  LFileMapPause(const LFileMapPause&) = delete;
  LFileMapPause& operator=(const LFileMapPause&) = delete;

 private:
  LAppSQLDatabase* pStore;  // not owned; null when nothing was changed
  int64_t nMapBytes = 0;    // the size of the map to give back (PRAGMA mmap_size)
};

// ---- Data files ----
//
// All of them live in the Shared subfolder of the program's data folder:
// the user data file "pursewell.vdb", the template "pursewell-0.vdb" beside
// it, and the default data file "database.db" of earlier versions. Named
// data files are spelled in lower case, so that the document's name
// "Pursewell" and the user data file name one file.

// Paths are whole (kPathSize buffers), never cut: one that cannot be held
// whole, or is in a data folder that is not usable (IsDataFolderUsable), is
// the empty text, which names no file.
// The longest path SQLite opens a file by (its file layer's limit).
constexpr size_t kDataFilePathMax = 512;
// What the path of a data file adds to the program's data folder's:
// "/Shared/" and a data file name of up to 64 bytes with its suffixes.
constexpr size_t kDataFilePathRoom = 8 + 64;
// True when the data files can be opened by their whole paths in the
// program's data folder (its path and kDataFilePathRoom within
// kDataFilePathMax); otherwise false, and the program must not start, since
// neither its book nor its backups' checks could be opened. *folder (when
// given) receives the data folder's path either way.
bool IsDataFolderUsable(std::string* folder = nullptr);
// The program's data folder and its Shared subfolder, created when missing.
void GetSharedDataFolder(char out[kPathSize]);
// "%s/Shared/pursewell.vdb" with the program's data folder.
void GetUserDatabasePath(char out[kPathSize]);
// The legacy move of the name, then the name in lower case with ".vdb"
// behind it, in the Shared folder.
void GetNamedDatabasePath(char out[kPathSize], const char* name);

// One-time moves of data files from the folder layout of earlier versions:
// "database.db" from the program's data folder into the Shared folder (at
// start-up), and a named data file likewise (at every named open; one flag
// for all names). A move copies, leaves the old file in place and never
// replaces a data file that already exists.
void MigrateLegacyDatabaseFile();
void MigrateLegacyInstanceFile(const char* name);
