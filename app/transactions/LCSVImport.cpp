// The CSV import: field names and map, the date rule, and the line imports
// of transactions and investments.
#include "app/transactions/LCSVImport.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/transactions/LCategories.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LCSV.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

// The array is sized by its count constant: a list longer than the count does not compile, but a
// shorter one does and leaves null pointers at the end.
const char* const kCSVTransactionFieldNames[kCSVTransactionFieldCount] = {
    "Amount", "Transaction Date", "Payee", "Note", "Category Name", "Transaction Number"};
const char* const kCSVInvestmentFieldNames[kCSVInvestmentFieldCount] = {
    "Total Cost",   "Investment Date",      "Investment Type", "Security Name",
    "No. of Shares", "Price paid per share", "Comission",      "Note"};

const char kCSVOpenErrorMessage[] =
    "The file you have selected could not be opened for reading. Please close any other "
    "applications that may be using it.";
const char kCSVRequiredTransactionFieldsMessage[] =
    "The Amount and Transaction Date fields must have fields from the CSV file assigned in order "
    "to import.";
const char kCSVRequiredInvestmentFieldsMessage[] =
    "Cost and Investment Date fields must have fields from the CSV file assigned in order to "
    "import.";
const char kCSVInvestmentTypeMessage[] =
    "This file is not in the correct format. The investment type field must contain one of these "
    "values:\nBuy, Sell, Dividend, Income, MiscExpense, Deposit, or Withdraw";
const char kCSVDateErrorsMessage[] =
    "Some transactions were not imported correctly as a result of improper date formatting.";
const char kCSVSuccessMessage[] = "CSV file was imported successfully.";

namespace {

constexpr const char* kWriteFailed = "The data file could not be written.";
constexpr int kLockTimeoutMs = kCSVLockWaitMs;

// The investment type names in the order of their codes.
constexpr const char* kInvestmentTypeNames[] = {"Buy",         "Sell",    "Dividend", "Income",
                                                "MiscExpense", "Deposit", "Withdraw"};
// These values are the indexes of kInvestmentTypeNames. InvestmentTypeFromName returns such an
// index, and the import switches on it and stores it, so both lists must change together.
enum { kBuy, kSell, kDividend, kIncome, kMiscExpense, kDeposit, kWithdraw };

// The texts of one data line by program field ("" for fields no column
// feeds).
struct LCSVLine {
  // Counted from 1 over the whole file, skipped heading lines included, so a reported number
  // matches the record's place in the file.
  int nRecord = 0;
  // Sized for the investment fields, the longer of the two name lists, so one type serves both
  // imports.
  LShortString arrFields[kCSVInvestmentFieldCount];
};

// Walks the data lines of the file: the records after the first skipLines.
// 0 when the file split into records; else the file's line where a quoted
// field begins that is never closed (the walk stops before that record).
template <class Fn>
int ForEachDataLine(const char* path, const LCSVFieldMap& map, int skipLines, Fn fn) {
  LCSVFileReader reader(path, kLockTimeoutMs);
  int record = 0;
  for (; reader.HasRecord(); reader.ReadRecord()) {
    // Tested before the skip count, so an unclosed quote in a skipped heading line also ends the
    // walk.
    if (reader.bOpenQuote) return reader.nRecordLine;
    // With skipLines 1, record 1 is passed over and the first line handed to fn has nRecord 2.
    if (++record <= skipLines) continue;
    LCSVLine line;
    line.nRecord = record;
    size_t column = 0;
    // Columns beyond the map are ignored, and a line with fewer columns leaves its remaining
    // fields empty.
    for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd && column < map.arrFieldOfColumn.size();
         t.NextField(), ++column) {
      const int field = map.arrFieldOfColumn[column];
      if (field >= 0 && field < kCSVInvestmentFieldCount) line.arrFields[field] = t.strField.c_str();
    }
    for (LShortString& f : line.arrFields) TrimBlanks(f);
    // A callback that stops the walk also gives 0, so the caller must keep its own flag to tell a
    // stop from a full walk.
    if (!fn(line)) return 0;
  }
  return 0;
}

// The format must hold exactly one %s, which receives the value. A reason too long for the buffer
// is cut.
void Skip(LCSVImportResult& result, int record, const char* format, const char* value) {
  LCSVSkippedLine& skipped = result.arrSkipped.emplace_back();
  skipped.nRecord = record;
  SNPrintf(skipped.szReason, sizeof skipped.szReason, format, value);
}

// A money field: empty gives 0; otherwise it must be an amount in the
// regional symbols within the money limit.
bool ReadMoneyField(const LProfile& profile, const char* text, int64_t* out) {
  *out = 0;
  if (!*text) return true;
  if (!profile.IsValidAmount(text)) return false;
  *out = ParseMoney(profile, text);
  // Both limits are exclusive. The value is already in out when this fails, so callers must go by
  // the return value.
  return *out < kMoneyLimit && *out > -kMoneyLimit;
}

// A number of shares: a whole number (a fraction of zeros allowed); empty
// gives 0.
bool ReadShares(const char* text, int* out) {
  *out = 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    value = value * 10 + (*p - '0');
    // Tested after each digit, so the 64-bit value never comes near overflow. The limit holds for
    // both signs: 2147483648 is refused with a minus too, which keeps later negation of the int in
    // range.
    if (value > INT_MAX) return false;
  }
  if (*p == '.' || *p == ',') {
    for (++p; *p == '0'; ++p) {
    }
  }
  if (*p) return false;
  // Without digits only a wholly empty text passes, as 0. A lone sign or \".0\" is refused.
  if (digits == 0) return !*text;
  *out = static_cast<int>(negative ? -value : value);
  return true;
}

// Negates through unsigned arithmetic, because negating the smallest int64_t as a signed value is
// undefined. 500 gives -500, and the smallest value gives itself.
int64_t WrappingNegate(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// Checks the required fields; the message goes to the result.
bool HasRequiredFields(const LCSVFieldMap& map, int amountField, int dateField,
                       const char* message, LCSVImportResult& result) {
  if (map.HasField(amountField) && map.HasField(dateField)) return true;
  CopyStringBounded(result.szError, message, sizeof result.szError);
  return false;
}

// Callers return this without committing, so the count and the skipped lines gathered so far are
// cleared: they would describe an import that was not kept. The constant false lets a caller fail
// in one return statement.
bool Fail(LCSVImportResult& result, const char* message) {
  CopyStringBounded(result.szError, message, sizeof result.szError);
  result.nImported = 0;
  result.arrSkipped.clear();
  return false;
}

// The error of a file whose quoted field at that line is never closed.
bool FailUnclosedQuote(LCSVImportResult& result, int line) {
  char message[kShortTextSize];
  SNPrintf(message, sizeof message,
           "Line %d of the file opens a quoted field that is never closed, so the file cannot be read. "
           "Nothing was imported.",
           line);
  return Fail(result, message);
}

// The category key of a line's text: the category of that display name,
// created as a top-level expense category when there is none; "Not
// categorized" for an empty text or one that still does not resolve.
bool CategoryOfText(LCategoriesTable& categories, const char* text, int* key) {
  *key = -1;
  if (*text) {
    *key = categories.FindIdByDisplayName(text);
    // The table is searched again after the add, because AddCategory reports only success, not the
    // new key. False from this function means that the add failed; an unresolved name is not an
    // error.
    if (*key == -1) {
      if (!categories.AddCategory(text, false, 0, false, "", true)) return false;
      *key = categories.FindIdByDisplayName(text);
    }
  }
  if (*key == -1) *key = categories.FindId(kNotCategorizedName, "");
  return true;
}

}  // namespace

bool LCSVFieldMap::HasField(int field) const {
  for (int f : arrFieldOfColumn)
    if (f == field) return true;
  return false;
}

bool ReadCSVFirstRecord(const char* path, LStringList& fields) {
  // The temporary reader lives until the call returns, so binding it to the reference parameter is
  // sound.
  return ReadCSVFirstRecord(LCSVFileReader(path, kLockTimeoutMs), fields);
}

// Reads the reader's current record without moving on, so it is the first one only for a reader
// that has not advanced. The list is emptied first and stays empty on false.
bool ReadCSVFirstRecord(const LCSVFileReader& reader, LStringList& fields) {
  fields.RemoveAll();
  if (!reader.HasRecord()) return false;
  for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField()) fields.Add(t.strField.c_str());
  return true;
}

void BuildCSVFieldMap(const LStringList& headings, const char* const* assigned, int fieldCount,
                      LCSVFieldMap& map) {
  // Each column starts at -1, meaning no field, which the line walk passes over.
  map.arrFieldOfColumn.assign(headings.Count(), -1);
  for (int field = 0; field < fieldCount; ++field) {
    if (!assigned[field]) continue;
    for (uint64_t column = 0; column < headings.Count(); ++column) {
      // The match is exact, case included, and only the first column with the heading is taken.
      // When two fields are assigned the same heading, the later field replaces the earlier one in
      // that column, and HasField is then false for the earlier.
      if (std::strcmp(headings[column], assigned[field]) != 0) continue;
      map.arrFieldOfColumn[column] = field;
      break;
    }
  }
}

// Turns a date text into YYYY-MM-DD; out is empty on failure. In month-day-year order, \"3/4/25
// 10:15\" loses its time, splits into 3, 4 and 25, and gives 2025-03-04.
bool ConvertCSVDate(const char* text, char out[kShortTextSize]) {
  out[0] = '\0';
  char date[kShortTextSize];
  CopyStringBounded(date, text, sizeof date);
  TrimBlanks(date);
  date[std::strcspn(date, " \t")] = '\0';  // a time after the date
  int numbers[3] = {}, count = 0, digits = 0;
  char separator = '\0';
  for (const char* p = date;; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      // At most four digits per number, which also keeps the sum below from overflowing.
      if (++digits > 4) return false;
      numbers[count] = numbers[count] * 10 + (*p - '0');
      continue;
    }
    // Reached at a separator or the end with no digit before it: refuses an empty text, a leading
    // or trailing separator and two in a row.
    if (digits == 0) return false;
    if (!*p) break;
    if (*p != '-' && *p != '.' && *p != '/' && *p != '\\') return false;
    // Both separators must be the same character. Refusing a third one also keeps count within the
    // three elements of numbers.
    if ((separator && *p != separator) || ++count > 2) return false;
    separator = *p;
    digits = 0;
  }
  if (count != 2) return false;
  int year, month, day;
  // Dashes mean year first whatever the region. The century is not filled in on this path, so
  // \"24-01-05\" is year 24 and fails the range test below.
  if (separator == '-') {
    year = numbers[0], month = numbers[1], day = numbers[2];
  } else {
    switch (GetLocaleDateOrder()) {
      case kDateOrderMonthDayYear:
        month = numbers[0], day = numbers[1], year = numbers[2];
        break;
      case kDateOrderYearMonthDay:
        year = numbers[0], month = numbers[1], day = numbers[2];
        break;
      default:
        day = numbers[0], month = numbers[1], year = numbers[2];
        break;
    }
    // Two-digit years split at 70: 69 becomes 2069 and 70 becomes 1970. Years from 100 up stay as
    // written.
    if (year <= 69) {
      year += 2000;
    } else if (year < 100) {
      year += 1900;
    }
  }
  // The month is tested before DaysInMonth is called, so that call gets only months 1 to 12.
  if (year < 1970 || year > 2999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  SNPrintf(out, kShortTextSize, "%.4d-%.2d-%.2d", year, month, day);
  return true;
}

// The case of letters does not matter. An unknown or empty name gives 0, the same as Buy, so a
// caller that must tell them apart asks IsInvestmentTypeName first.
int InvestmentTypeFromName(const char* name) {
  for (int i = 0; i < 7; ++i)
    if (strcasecmp(name, kInvestmentTypeNames[i]) == 0) return i;
  return 0;
}

bool IsInvestmentTypeName(const char* name) {
  for (const char* type : kInvestmentTypeNames)
    if (strcasecmp(name, type) == 0) return true;
  return false;
}

// Runs as one write transaction. A line with an unreadable date or amount is skipped and reported
// while the rest go on; a failed write or an unclosed quote gives up the whole import.
bool ImportCSVTransactions(LProfile* profile, const char* accountKey, const char* path,
                           const LCSVFieldMap& map, int skipLines, LCSVImportResult& result) {
  result = LCSVImportResult();
  if (!HasRequiredFields(map, kCSVAmount, kCSVTransactionDate,
                         kCSVRequiredTransactionFieldsMessage, result))
    return false;
  LDataStore* store = profile->pStore;
  const int account = static_cast<int>(ParseInt64(accountKey));
  LAccountsTable accounts(store);
  const bool asset = accounts.IsAssetAccount(accountKey);
  LTransactionsTable transactions(store);
  LCategoriesTable categories(store);

  // Opened before the walk, since lines may add payees and categories as well as transactions, and
  // all of these belong to the same commit.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return Fail(result, kWriteFailed);
  // Each statement is prepared once for all the lines; payees and
  // categories are looked up once per name.
  LTransactionBatch batch(store);
  // Keyed by the text as it stands in the file. The fallback key is remembered too, so an empty
  // text or an unresolved name is looked up once.
  std::unordered_map<std::string, int, LTextHash, std::equal_to<>> categoryOfText;
  bool written = true;
  const int unclosed = ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
    char date[kShortTextSize];
    int64_t amount = 0;
    // Date and amount are checked before any payee or category is looked up, so a skipped line
    // adds neither.
    if (!ConvertCSVDate(line.arrFields[kCSVTransactionDate], date)) {
      Skip(result, line.nRecord, "The date \"%s\" cannot be read.", line.arrFields[kCSVTransactionDate].c_str());
      return true;
    }
    // ReadMoneyField accepts an empty text as 0, so the required amount is tested for emptiness
    // here.
    if (!line.arrFields[kCSVAmount][0] || !ReadMoneyField(*profile, line.arrFields[kCSVAmount], &amount)) {
      Skip(result, line.nRecord, "The amount \"%s\" cannot be read.", line.arrFields[kCSVAmount].c_str());
      return true;
    }
    const bool categoryMapped = map.HasField(kCSVCategoryName);
    const char* categoryText = categoryMapped ? line.arrFields[kCSVCategoryName].c_str() : "";
    auto known = categoryOfText.find(std::string_view(categoryText));
    if (known == categoryOfText.end()) {
      int category = -1;
      // The assignment records the failure and its value, false, stops the walk; the test after
      // the walk then reports it.
      if (!CategoryOfText(categories, categoryText, &category)) return written = false;
      known = categoryOfText.emplace(categoryText, category).first;
    }
    LBatchTransaction row;
    if (!batch.FindOrAddPayee(line.arrFields[kCSVPayee].c_str(), &row.nPayee)) return written = false;
    row.nAccount = account;
    row.nAmount = amount;
    row.szNote = line.arrFields[kCSVNote].c_str();
    row.nCategory = known->second;
    row.szDate = date;
    row.szNumber = line.arrFields[kCSVTransactionNumber].c_str();
    row.nTaxDeductible = kTaxUseCategory;
    row.bCleared = true;
    // On an asset account 25 is a deposit and -25 a purchase; on other accounts it is the reverse.
    // Zero counts as positive. The stored amount keeps its sign.
    row.nType = (amount >= 0) == asset ? kTransactionDeposit : kTransactionPurchase;
    char key[kShortTextSize];
    written = batch.Insert(key, row);
    if (written) ++result.nImported;
    return written;
  });
  // Tested first, because a walk stopped by a failed write returns 0 and would pass for a complete
  // one.
  if (!written) return Fail(result, kWriteFailed);
  if (unclosed) return FailUnclosedQuote(result, unclosed);
  if (!batch.Finish()) return Fail(result, kWriteFailed);
  char first[kShortTextSize];
  // Imported lines can carry any date, so the month balances are rebuilt from the account's first
  // transaction. This comes after the batch is finished and before the commit, so rows and
  // balances are kept together.
  if (transactions.GetFirstTransactionDate(account, first)) {
    LMonthlyBalancesTable months(store);
    if (!months.Rebuild(account, first)) return Fail(result, kWriteFailed);
  }
  if (!transaction.Commit()) return Fail(result, kWriteFailed);
  return true;
}

bool ImportCSVInvestments(LProfile* profile, const char* accountKey, const char* path,
                          const LCSVFieldMap& map, int skipLines, LCSVImportResult& result) {
  result = LCSVImportResult();
  if (!HasRequiredFields(map, kCSVTotalCost, kCSVInvestmentDate,
                         kCSVRequiredInvestmentFieldsMessage, result))
    return false;
  // Every line's type first: a file with another word there is refused whole.
  bool typesValid = true;
  // Without a type column there is nothing to check, and each line becomes a Buy. With one, an
  // empty cell is not a type name and refuses the file. This pass ends before the write
  // transaction opens.
  if (map.HasField(kCSVInvestmentType)) {
    const int unclosed = ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
      typesValid = IsInvestmentTypeName(line.arrFields[kCSVInvestmentType].c_str());
      return typesValid;
    });
    if (unclosed) return FailUnclosedQuote(result, unclosed);
  }
  if (!typesValid) return Fail(result, kCSVInvestmentTypeMessage);

  LDataStore* store = profile->pStore;
  const int account = static_cast<int>(ParseInt64(accountKey));
  LInvestmentsTable investments(store);
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return Fail(result, kWriteFailed);
  bool written = true;
  const int unclosed = ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
    char date[kShortTextSize];
    if (!ConvertCSVDate(line.arrFields[kCSVInvestmentDate], date)) {
      Skip(result, line.nRecord, "The date \"%s\" cannot be read.", line.arrFields[kCSVInvestmentDate].c_str());
      return true;
    }
    int64_t total = 0, price = 0, commission = 0;
    const struct {
      int field;
      int64_t* value;
    } money[] = {{kCSVTotalCost, &total}, {kCSVPricePaid, &price}, {kCSVCommission, &commission}};
    // Unlike a transaction's amount, an empty cell is accepted here and gives 0.
    for (const auto& m : money) {
      if (!ReadMoneyField(*profile, line.arrFields[m.field], m.value)) {
        Skip(result, line.nRecord, "The amount \"%s\" cannot be read.", line.arrFields[m.field].c_str());
        return true;
      }
    }
    int shares = 0;
    if (!ReadShares(line.arrFields[kCSVNumberOfShares], &shares)) {
      Skip(result, line.nRecord, "The number of shares \"%s\" is not a whole number.",
           line.arrFields[kCSVNumberOfShares].c_str());
      return true;
    }
    const int type = InvestmentTypeFromName(line.arrFields[kCSVInvestmentType].c_str());
    // An empty cost and a written 0 are treated alike. The total is worked out before the sign
    // changes below, from the numbers as the file gives them.
    if (total == 0) {
      // Worked out as the dialog does, refused when it leaves the money range.
      int64_t computed = 0;
      // computed is compared with the limits only when the calculation succeeded.
      if (!WorkOutInvestmentTotal(type, price, shares, commission, &computed) || computed >= kMoneyLimit ||
          computed <= -kMoneyLimit) {
        Skip(result, line.nRecord, "The total cost of \"%s\" shares is too large.",
             line.arrFields[kCSVNumberOfShares].c_str());
        return true;
      }
      total = computed;
    }
    // Sets the signs to be stored. A Buy of 10 shares at 5 for 50 keeps 10 shares with price -5
    // and total -50; a Sell stores -10 shares and leaves the money as it is. A Dividend negates
    // only its total, and Income and Deposit change nothing. The commission keeps its sign
    // throughout.
    switch (type) {
      case kBuy:
      case kMiscExpense:
      case kWithdraw:
        price = WrappingNegate(price);
        total = WrappingNegate(total);
        break;
      case kSell:
        shares = -shares;
        break;
      case kDividend:
        total = WrappingNegate(total);
        break;
      default:
        break;
    }
    char key[kShortTextSize];
    // The security is set through the key that AddInvestment fills in, so the order matters. A
    // line counts as imported only when both steps succeed.
    written = investments.AddInvestment(key, account, 0, line.arrFields[kCSVInvestmentNote], date,
                                        false, type, 0, shares, price, commission, total) &&
              investments.SetSecurityByName(key, line.arrFields[kCSVSecurityName].c_str());
    if (written) ++result.nImported;
    return written;
  });
  if (!written) return Fail(result, kWriteFailed);
  if (unclosed) return FailUnclosedQuote(result, unclosed);
  // Skipped lines do not prevent the commit: the result then holds both the imported count and the
  // reasons for the lines left out.
  if (!transaction.Commit()) return Fail(result, kWriteFailed);
  return true;
}
