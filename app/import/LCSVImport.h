// The import of comma-separated files, without its windows: the program's
// fields of a transaction or an investment, the map from the file's columns
// to those fields that the user builds from the first line (kept per
// account for the next file), and the line import that writes one row per
// data line, all lines in one write transaction. Lines whose date, amount
// or number of shares cannot be read exactly are skipped and reported by
// their line of the file, never stored with a guessed value; lines already
// in the account (a file imported again, a statement that overlaps the
// last) are left out and counted.
//
//   LStringList headings;
//   if (!ReadCSVFirstRecord(path, headings)) ... "Error opening file"
//   LCSVFieldMap map;
//   BuildCSVFieldMap(headings, assigned, kCSVTransactionFieldCount, map);
//   LCSVImportResult result;
//   ImportCSVTransactions(profile, accountKey, path, map, 1, result);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/LDocument.h"
#include "foundation/LString.h"

// The text of a field that no column of the file is assigned to.
constexpr const char* kCSVUnassigned = "Click to assign";

// The program's fields of a transaction line, in the order of the field list.
enum LCSVTransactionField {
  kCSVAmount = 0,
  kCSVTransactionDate,
  kCSVPayee,
  kCSVNote,
  kCSVCategoryName,
  kCSVTransactionNumber,
  kCSVTransactionFieldCount
};
// The same for an investment line.
enum LCSVInvestmentField {
  kCSVTotalCost = 0,
  kCSVInvestmentDate,
  kCSVInvestmentType,
  kCSVSecurityName,
  kCSVNumberOfShares,
  kCSVPricePaid,
  kCSVCommission,
  kCSVInvestmentNote,
  kCSVInvestmentFieldCount
};

// The field names the user sees.
extern const char* const kCSVTransactionFieldNames[kCSVTransactionFieldCount];
extern const char* const kCSVInvestmentFieldNames[kCSVInvestmentFieldCount];

// Messages of the field matching.
extern const char kCSVOpenErrorMessage[];
extern const char kCSVRequiredTransactionFieldsMessage[];
extern const char kCSVRequiredInvestmentFieldsMessage[];
extern const char kCSVInvestmentTypeMessage[];
extern const char kCSVSuccessMessage[];
extern const char kCSVEmptyFileMessage[];

// Which program field each column of the file feeds.
struct LCSVFieldMap {
  // One entry per field of the file's first line: the program field, or -1.
  std::vector<int> arrFieldOfColumn;
  // One entry per program field: the column chosen for it, or -1. A column
  // chosen for two fields feeds only the later one (arrFieldOfColumn), so
  // the earlier one's entry names a column that feeds another field; the
  // imports refuse such a map.
  std::vector<int> arrChosenColumn;
  // The texts of the file's first line, which name the columns in messages.
  std::vector<std::string> arrHeadings;
  // Whether a column is assigned to the field.
  bool HasField(int field) const;
};

// One data line that was not imported, and why.
struct LCSVSkippedLine {
  int nLine = 0;                       // the file's line (from 1) where the record begins
  char szReason[kShortTextSize] = {};  // "the amount \"12abc\" cannot be read"
};

// What a line import did.
struct LCSVImportResult {
  int nImported = 0;
  // The date order (kDateOrder...) the file's dates were read in, and
  // whether the message names it: the dates were read in an order other
  // than the system's, or would also all read in another order.
  int nDateOrder = -1;
  bool bDateOrderNamed = false;
  // Lines left out because the account holds them already.
  int nAlreadyThere = 0;
  std::vector<LCSVSkippedLine> arrSkipped;
  // The lines (from 1) imported with a payee longer than a payee's name
  // holds, shortened to fit (cut before a character).
  std::vector<int> arrShortenedPayees;
  char szError[kShortTextSize] = {};  // why nothing was imported; empty on success
};

// The field matching last imported into an account, to offer for its next
// file.
struct LCSVFieldChoice {
  int nSkipLines = 0;                 // records before the data
  int nColumns = 0;                   // fields of that file's first line
  std::vector<int> arrColumnOfField;  // per program field: its column, or -1
};
// The account's last field matching for the number of program fields;
// false when there is none (or it was for the other kind of fields).
bool LoadCSVFieldChoice(LDataStore* store, const char* accountKey, int fieldCount, LCSVFieldChoice& out);
// Whether the record looks like data rather than headings: one of its
// fields reads as a date.
bool IsCSVDataRecord(const LStringList& fields);
// The message that tells the user what a successful import did: the
// success text and the lines imported, or the lines refused (by line, with
// why, the first ones of many) and the lines imported; then the lines whose
// payee was shortened and the lines already in the account.
LString DescribeCSVImport(const LCSVImportResult& result);

// The fields of the file's first record (the preview); false when the file
// is missing, locked for 5000 ms, unreadable or empty.
bool ReadCSVFirstRecord(const char* path, LStringList& fields);
// The same from a reader the caller holds open (and so keeps its lock);
// the reader is opened with kCSVLockWaitMs.
class LCSVFileReader;
constexpr int kCSVLockWaitMs = 5000;
bool ReadCSVFirstRecord(const LCSVFileReader& reader, LStringList& fields);
// The map from the texts assigned to each program field (kCSVUnassigned or
// one of the headings): each field goes to the first heading with its
// text; a heading chosen for two fields keeps the later one.
void BuildCSVFieldMap(const LStringList& headings, const char* const* assigned, int fieldCount, LCSVFieldMap& map);

// A date field as "YYYY-MM-DD": three numbers separated by '-', '.', '/'
// or '\' (the same separator twice) in the system's date order, a year of
// one or two digits by the two-digit rule; a date whose first number has
// three or four digits ("2026-12-13") reads year first in every order; a
// time after a blank is ignored. False (and the empty text) for any other
// text and for dates outside 1970 to 2999.
bool ConvertCSVDate(const char* text, char out[kShortTextSize]);
// The same in the given date order (kDateOrder...).
bool ConvertCSVDateInOrder(const char* text, int order, char out[kShortTextSize]);
// The one date order for all the dates of a file (the texts of its date
// column): the system's when every text that reads as a date in some order
// reads in it; else the one order in which all of them read; else the
// system's. *named is set when the order is not the system's, or when
// another order would also read every date as some other day.
int ChooseCSVDateOrder(const std::vector<std::string>& dates, bool* named);
// The words that name a date order for the user ("month/day/year").
const char* DescribeCSVDateOrder(int order);
// The investment type code of a name ("Buy" 0 ... "Withdraw" 6, without
// regard to case); 0 for any other text.
int InvestmentTypeFromName(const char* name);
// Whether the text is one of the seven investment type names.
bool IsInvestmentTypeName(const char* name);

// Imports every data line after the first skipLines records as a cleared
// transaction of the account (its payee created when new, its category
// created as a top-level expense category when no category has that name),
// then rebuilds the account's monthly balances and keeps the map for the
// account's next file, all in one write transaction. The amount's sign is
// the account's: in an asset account money in is positive; in a liability
// (a credit card) a positive amount is a charge and is stored as raising
// what is owed, as a statement's charges are. A line whose date, amount and
// payee text, or whose number and amount, equal a transaction of the
// account not already taken by an earlier line is left out and counted.
// Lines without a readable date or amount, holding a NUL byte, or longer
// than the 7999 characters a line may hold, are skipped and listed. The
// dates of all lines are read in one order (ChooseCSVDateOrder). False with
// szError when the required fields are not assigned (a required field
// whose column a later field took names that column), when one column is
// given to two fields (the message names the column and both), when no line's date
// can be read in any order (the error names the column chosen for the
// date: a column of texts, most likely), when a quoted field is never
// closed (the error names the line where it begins: the file cannot be
// split into lines) or a write failed: then nothing is written.
bool ImportCSVTransactions(LProfile* profile, const char* accountKey, const char* path, const LCSVFieldMap& map,
                           int skipLines, LCSVImportResult& result);
// The same for investment lines (the same errors for the required fields,
// a column given to two fields and the dates): every line's type is checked first (a
// line with another type refuses the whole file); lines without a readable
// date, amount or whole number of shares are skipped and listed. The signs
// are those the investment dialog stores; the security is found or created
// by name. A line whose stored values (date, type, security, shares, price,
// commission, total) equal an investment row of the account not already
// taken by an earlier line is left out and counted.
bool ImportCSVInvestments(LProfile* profile, const char* accountKey, const char* path, const LCSVFieldMap& map,
                          int skipLines, LCSVImportResult& result);
