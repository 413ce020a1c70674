// The CSV import: field names and map, the date rule, and the line imports
// of transactions and investments.
#include "app/import/LCSVImport.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/import/LOFXStatement.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LCSV.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"

const char* const kCSVTransactionFieldNames[kCSVTransactionFieldCount] = {
    "Amount", "Transaction Date", "Payee", "Note", "Category Name", "Transaction Number"};
const char* const kCSVInvestmentFieldNames[kCSVInvestmentFieldCount] = {
    "Total Cost",    "Investment Date",      "Investment Type", "Security Name",
    "No. of Shares", "Price paid per share", "Comission",       "Note"};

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
const char kCSVSuccessMessage[] = "CSV file was imported successfully.";
const char kCSVEmptyFileMessage[] = "The file you have selected is empty: it holds no lines to import.";

namespace {

constexpr int kLockTimeoutMs = kCSVLockWaitMs;
// The Variables entry of an account's last field matching ("CSVMAP" and the
// account's key): "<records skipped>;<columns>;<column of each field>,...".
constexpr const char* kFieldChoiceFormat = "CSVMAP%s";
// Refused lines named at most in the message after an import.
constexpr size_t kSkippedLinesNamed = 8;
// The bytes (with the end) a column's name or a field's text keeps in a
// message, so that the message is whole.
constexpr uint64_t kNamedTextSize = 41;

// The investment type names in the order of their codes.
constexpr const char* kInvestmentTypeNames[] = {"Buy",         "Sell",    "Dividend", "Income",
                                                "MiscExpense", "Deposit", "Withdraw"};
enum { kBuy, kSell, kDividend, kIncome, kMiscExpense, kDeposit, kWithdraw };

// The texts of one data line by program field ("" for fields no column
// feeds).
struct LCSVLine {
  int nLine = 0;      // the file's line where the record begins
  bool bNul = false;  // the record held a NUL byte
  // The record is longer than the reader holds (its length in characters):
  // its fields past the cut are not known.
  bool bTooLong = false;
  uint64_t nLength = 0;
  LShortString arrFields[kCSVInvestmentFieldCount];
  // The field's text (without blanks at either end) was longer than the
  // 259 bytes a field keeps: arrFields holds its start, cut before a
  // character.
  bool arrCut[kCSVInvestmentFieldCount] = {};
};

// The field without the blanks at either end into out, cut before the
// character that would pass the 259 bytes out holds; true when it was cut.
bool CopyField(const LString& field, LShortString& out) {
  const char* text = field.c_str();
  size_t begin = 0, end = field.Length();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  CopyUTF8Bounded(out.szBuffer, text + begin, sizeof out.szBuffer);
  TrimBlanks(out.szBuffer);
  return end - begin >= sizeof out.szBuffer;
}

// Walks the data lines of the file: the records after the first skipLines.
// 0 when the file split into records; else the file's line where a quoted
// field begins that is never closed (the walk stops before that record).
template <class Fn>
int ForEachDataLine(const char* path, const LCSVFieldMap& map, int skipLines, Fn fn) {
  LCSVFileReader reader(path, kLockTimeoutMs);
  int record = 0;
  for (; reader.HasRecord(); reader.ReadRecord()) {
    if (reader.bOpenQuote) return reader.nRecordLine;
    if (++record <= skipLines) continue;
    LCSVLine line;
    line.nLine = reader.nRecordLine;
    line.bNul = reader.bNulInRecord;
    line.bTooLong = reader.bTooLong;
    line.nLength = reader.nRecordLength;
    size_t column = 0;
    for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd && column < map.arrFieldOfColumn.size();
         t.NextField(), ++column) {
      const int field = map.arrFieldOfColumn[column];
      if (field >= 0 && field < kCSVInvestmentFieldCount)
        line.arrCut[field] = CopyField(t.strField, line.arrFields[field]);
    }
    if (!fn(line)) return 0;
  }
  return 0;
}

// Whether the text reads as a date in one of the date orders.
bool IsDateInSomeOrder(const char* text) {
  char date[kShortTextSize];
  for (int order : {kDateOrderMonthDayYear, kDateOrderDayMonthYear, kDateOrderYearMonthDay})
    if (ConvertCSVDateInOrder(text, order, date)) return true;
  return false;
}

// The text that names the column in messages: its first-line text, cut
// to a length a message can hold.
LShortString ColumnName(const LCSVFieldMap& map, int column) {
  LShortString name;
  if (column >= 0 && static_cast<size_t>(column) < map.arrHeadings.size())
    StrlcpyUTF8(name.szBuffer, map.arrHeadings[static_cast<size_t>(column)].c_str(), kNamedTextSize);
  return name;
}

// The column chosen for the field, or -1 (also when a later field took it).
int ChosenColumn(const LCSVFieldMap& map, int field) {
  if (field >= 0 && static_cast<size_t>(field) < map.arrChosenColumn.size())
    return map.arrChosenColumn[static_cast<size_t>(field)];
  for (size_t column = 0; column < map.arrFieldOfColumn.size(); ++column)
    if (map.arrFieldOfColumn[column] == field) return static_cast<int>(column);
  return -1;
}

// The order the dates of the file's date column are read in, for all its
// lines alike (ChooseCSVDateOrder); kept in the result for the message.
// False, with the error in the result, when the file has data lines and
// none of their dates reads in any order: the column chosen for the date
// (dateName, the field's name) holds no dates.
bool ReadFileDateOrder(const char* path, const LCSVFieldMap& map, int skipLines, int dateField, const char* dateName,
                       LCSVImportResult& result, int* order) {
  std::vector<std::string> dates;
  int firstLine = 0;
  ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
    if (line.bNul || line.bTooLong) return true;
    if (dates.empty()) firstLine = line.nLine;
    dates.emplace_back(line.arrFields[dateField].c_str());
    return true;
  });
  *order = result.nDateOrder = ChooseCSVDateOrder(dates, &result.bDateOrderNamed);
  if (dates.empty() ||
      std::any_of(dates.begin(), dates.end(), [](const std::string& d) { return IsDateInSomeOrder(d.c_str()); }))
    return true;
  char first[kShortTextSize];
  StrlcpyUTF8(first, dates.front().c_str(), kNamedTextSize);
  SNPrintf(result.szError, sizeof result.szError,
           "No date in the \"%s\" column can be read (line %d holds \"%s\"): choose the column of the dates for "
           "%s. Nothing was imported.",
           ColumnName(map, ChosenColumn(map, dateField)).c_str(), firstLine, first, dateName);
  return false;
}

void Skip(LCSVImportResult& result, const LCSVLine& line, const char* format, const char* value = "") {
  LCSVSkippedLine& skipped = result.arrSkipped.emplace_back();
  skipped.nLine = line.nLine;
  SNPrintf(skipped.szReason, sizeof skipped.szReason, format, value);
}

constexpr const char* kNulReason = "the line holds a NUL byte (a zero byte), which no text has";

// Skips a line too long to be read whole (with its length), or one holding
// a NUL byte; false for any other line.
bool SkipUnreadableLine(LCSVImportResult& result, const LCSVLine& line) {
  if (line.bTooLong) {
    char length[kShortTextSize];
    SNPrintf(length, sizeof length, "%llu", static_cast<unsigned long long>(line.nLength));
    Skip(result, line, "the line is %s characters long, more than the 7999 a line may hold", length);
    return true;
  }
  if (line.bNul) {
    Skip(result, line, kNulReason);
    return true;
  }
  return false;
}

// A money field: empty gives 0; otherwise it must be an amount in the
// regional symbols within the money limit. Null when it is, else why not
// (a format for the text).
const char* ReadMoneyField(const LProfile& profile, const char* text, int64_t* out) {
  *out = 0;
  if (!*text) return nullptr;
  if (!profile.IsValidAmount(text)) return "the amount \"%s\" cannot be read";
  *out = ParseMoney(profile, text);
  if (*out<kMoneyLimit&& * out> - kMoneyLimit) return nullptr;
  *out = 0;
  return "the amount \"%s\" is too large";
}

// The rows of the account that lines of a file may already stand for,
// found by keys of a few kinds; each row is taken by one line at most.
class LExistingRows {
 public:
  static constexpr int kKinds = 2;
  void Add(int kind, const std::string& key, int row) {
    index_[kind][key].push_back(row);
    if (static_cast<size_t>(row) >= taken_.size()) taken_.resize(static_cast<size_t>(row) + 1, false);
  }
  // Takes the first row of that kind and key not taken yet; false when
  // there is none.
  bool Take(int kind, const std::string& key) {
    const auto found = index_[kind].find(key);
    if (found == index_[kind].end()) return false;
    for (int row : found->second) {
      if (taken_[static_cast<size_t>(row)]) continue;
      taken_[static_cast<size_t>(row)] = true;
      return true;
    }
    return false;
  }

 private:
  std::unordered_map<std::string, std::vector<int>> index_[kKinds];
  std::vector<bool> taken_;
};

// Keys of the transactions' index: by date, amount and payee text; by
// number and amount.
enum { kByText = 0, kByNumber = 1 };

// A date as the keys hold it: "YYYY-MM-DD", whether it was stored padded
// or not; the text as it stands when it is no date.
std::string DateKey(const char* date) {
  char padded[kShortTextSize];
  return ConvertCSVDate(date, padded) ? std::string(padded) : std::string(date);
}

// A name as the keys hold it: letter case does not tell payees apart.
void AppendLowered(std::string& key, const char* name) {
  for (const char* p = name; *p; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

std::string TextKey(const char* date, int64_t amount, const char* payee) {
  std::string key = DateKey(date) + '\x1f' + std::to_string(amount) + '\x1f';
  AppendLowered(key, payee);
  return key;
}

std::string NumberKey(const char* number, int64_t amount) {
  return std::string(number) + '\x1f' + std::to_string(amount);
}

// The account's live transactions by date, amount and payee name, and by
// number and amount.
void LoadExistingTransactions(LDataStore* store, int account, LExistingRows& rows) {
  const LString sql = StringPrintf(
      "SELECT t.TransactionDate, t.Amount, IFNULL(p.PayName, ''), IFNULL(t.TransactionNumber, '') "
      "FROM Transactions t LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
      "WHERE t.Account = %d AND IFNULL(CAST(t.Deleted AS INTEGER), 0) = 0 ORDER BY t.ID",
      account);
  int row = 0;
  char date[kShortTextSize], payee[kShortTextSize], number[kShortTextSize];
  for (LSQLQuery q(store, sql.c_str()); q.nColumns; q.Next(), ++row) {
    q.GetText(0, "", date);
    const int64_t amount = q.GetInt64(1, 0);
    q.GetText(2, "", payee);
    q.GetText(3, "", number);
    rows.Add(kByText, TextKey(date, amount, TrimBlanks(payee)), row);
    if (*TrimBlanks(number)) rows.Add(kByNumber, NumberKey(number, amount), row);
  }
}

// The key of an investment row: every value the import stores.
std::string InvestmentKey(const char* date, int type, const char* security, int64_t shares, int64_t price,
                          int64_t commission, int64_t total) {
  std::string key = DateKey(date);
  for (int64_t value : {static_cast<int64_t>(type), shares, price, commission, total})
    key += '\x1f' + std::to_string(value);
  key += '\x1f';
  AppendLowered(key, security);
  return key;
}

void LoadExistingInvestments(LDataStore* store, int account, LExistingRows& rows) {
  const LString sql = StringPrintf(
      "SELECT i.TransactionDate, i.InvestmentType, IFNULL(s.SecurityName, ''), i.NumberOfShares, i.PricePaid, "
      "i.Commission, i.TotalCost FROM Investments i LEFT JOIN Securities s ON s.ID = i.Security "
      "WHERE i.Account = %d AND IFNULL(CAST(i.Deleted AS INTEGER), 0) = 0 ORDER BY i.ID",
      account);
  int row = 0;
  char date[kShortTextSize], security[kShortTextSize];
  for (LSQLQuery q(store, sql.c_str()); q.nColumns; q.Next(), ++row) {
    q.GetText(0, "", date);
    q.GetText(2, "", security);
    rows.Add(kByText,
             InvestmentKey(date, static_cast<int>(q.GetInt64(1, 0)), security, q.GetInt64(3, 0), q.GetInt64(4, 0),
                           q.GetInt64(5, 0), q.GetInt64(6, 0)),
             row);
  }
}

// Keeps the map as the account's last field matching.
bool SaveFieldChoice(LDataStore* store, const char* accountKey, const LCSVFieldMap& map, int skipLines,
                     int fieldCount) {
  LString value = StringPrintf("%d;%zu;", skipLines, map.arrFieldOfColumn.size());
  for (int field = 0; field < fieldCount; ++field) {
    int column = -1;
    for (size_t c = 0; c < map.arrFieldOfColumn.size() && column < 0; ++c)
      if (map.arrFieldOfColumn[c] == field) column = static_cast<int>(c);
    value.Append(StringPrintf(field ? ",%d" : "%d", column).c_str());
  }
  char name[kShortTextSize];
  SNPrintf(name, sizeof name, kFieldChoiceFormat, accountKey);
  return LVariablesTable(store).SetValue(name, value.c_str());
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
    if (value > INT_MAX) return false;
  }
  if (*p == '.' || *p == ',') {
    for (++p; *p == '0'; ++p) {
    }
  }
  if (*p) return false;
  if (digits == 0) return !*text;
  *out = static_cast<int>(negative ? -value : value);
  return true;
}

int64_t WrappingNegate(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// Checks the required fields (by the names the user sees); the message
// goes to the result. A required field whose column a later field took is
// told with that column and that field.
bool HasRequiredFields(const LCSVFieldMap& map, const char* const* names, int amountField, int dateField,
                       const char* message, LCSVImportResult& result) {
  if (map.HasField(amountField) && map.HasField(dateField)) return true;
  for (const auto& [field, holds] : {std::pair{dateField, "dates"}, std::pair{amountField, "amounts"}}) {
    const int column = ChosenColumn(map, field);
    if (map.HasField(field) || column < 0) continue;
    const int taker = map.arrFieldOfColumn[static_cast<size_t>(column)];
    SNPrintf(result.szError, sizeof result.szError,
             "The \"%s\" column is chosen for %s and also for %s, which takes it: choose the column of the %s "
             "for %s.",
             ColumnName(map, column).c_str(), names[field], taker >= 0 ? names[taker] : "another field", holds,
             names[field]);
    return false;
  }
  CopyStringBounded(result.szError, message, sizeof result.szError);
  return false;
}

// Checks that no column is given to two fields (by the names the user
// sees): the later would take it from the earlier without a word. The
// message names the column and the two fields.
bool HasOneFieldPerColumn(const LCSVFieldMap& map, const char* const* names, LCSVImportResult& result) {
  const std::vector<int>& chosen = map.arrChosenColumn;
  for (size_t field = 0; field < chosen.size(); ++field) {
    if (chosen[field] < 0) continue;
    for (size_t other = field + 1; other < chosen.size(); ++other) {
      if (chosen[other] != chosen[field]) continue;
      SNPrintf(result.szError, sizeof result.szError,
               "The \"%s\" column is given to two fields, %s and %s: a column can feed only one field. Give it "
               "to one of them.",
               ColumnName(map, chosen[field]).c_str(), names[field], names[other]);
      return false;
    }
  }
  return true;
}

bool Fail(LCSVImportResult& result, const char* message) {
  CopyStringBounded(result.szError, message, sizeof result.szError);
  result.nImported = 0;
  result.arrSkipped.clear();
  return false;
}

// The error of a write to the book that failed, with its reason when the
// disk is full (the connection's count of such failures was diskFull
// before the import).
bool FailWrite(LCSVImportResult& result, LDataStore* store, uint64_t diskFull) {
  return Fail(result, DataFileWriteFailure(store, diskFull));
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
// created as a top-level expense category when there is none; for an empty
// text or one that still does not resolve, what the transaction dialog and
// the statement import store for a row without a category.
bool CategoryOfText(LCategoriesTable& categories, const char* text, int* key) {
  *key = -1;
  if (*text) {
    *key = categories.FindIdByDisplayName(text);
    if (*key == -1) {
      if (!categories.AddCategory(text, false, 0, false, "", true)) return false;
      *key = categories.FindIdByDisplayName(text);
    }
  }
  if (*key == -1) *key = NotCategorizedKey(categories);
  return true;
}

}  // namespace

bool LCSVFieldMap::HasField(int field) const {
  for (int f : arrFieldOfColumn)
    if (f == field) return true;
  return false;
}

bool ReadCSVFirstRecord(const char* path, LStringList& fields) {
  return ReadCSVFirstRecord(LCSVFileReader(path, kLockTimeoutMs), fields);
}

bool ReadCSVFirstRecord(const LCSVFileReader& reader, LStringList& fields) {
  fields.RemoveAll();
  if (!reader.HasRecord()) return false;
  for (LCSVTokenizer t(reader.GetRecord()); !t.bEnd; t.NextField()) fields.Add(t.strField.c_str());
  return true;
}

void BuildCSVFieldMap(const LStringList& headings, const char* const* assigned, int fieldCount, LCSVFieldMap& map) {
  map.arrFieldOfColumn.assign(headings.Count(), -1);
  map.arrChosenColumn.assign(static_cast<size_t>(fieldCount > 0 ? fieldCount : 0), -1);
  map.arrHeadings.clear();
  for (uint64_t column = 0; column < headings.Count(); ++column) map.arrHeadings.emplace_back(headings[column]);
  for (int field = 0; field < fieldCount; ++field) {
    if (!assigned[field]) continue;
    for (uint64_t column = 0; column < headings.Count(); ++column) {
      if (std::strcmp(headings[column], assigned[field]) != 0) continue;
      map.arrFieldOfColumn[column] = field;
      map.arrChosenColumn[static_cast<size_t>(field)] = static_cast<int>(column);
      break;
    }
  }
}

bool ConvertCSVDate(const char* text, char out[kShortTextSize]) {
  return ConvertCSVDateInOrder(text, GetLocaleDateOrder(), out);
}

bool ConvertCSVDateInOrder(const char* text, int order, char out[kShortTextSize]) {
  out[0] = '\0';
  char date[kShortTextSize];
  CopyStringBounded(date, text, sizeof date);
  TrimBlanks(date);
  date[std::strcspn(date, " \t")] = '\0';  // a time after the date
  // The three numbers and how many digits each has; one separator ('-',
  // '.', '/' or '\\') between them, the same both times.
  int numbers[3] = {}, widths[3] = {}, count = 0, digits = 0;
  char separator = '\0';
  for (const char* p = date;; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      if (++digits > 4) return false;
      numbers[count] = numbers[count] * 10 + (*p - '0');
      continue;
    }
    if (digits == 0) return false;
    widths[count] = digits;
    if (!*p) break;
    if (*p != '-' && *p != '.' && *p != '/' && *p != '\\') return false;
    if ((separator && *p != separator) || ++count > 2) return false;
    separator = *p;
    digits = 0;
  }
  if (count != 2) return false;
  // Whatever the separator, the order decides which number is which; a
  // first number of three or four digits can only be a year, so such a
  // date ("2026-12-13") reads year first in every order.
  int year, month, day, yearDigits;
  switch (widths[0] > 2 ? kDateOrderYearMonthDay : order) {
    case kDateOrderMonthDayYear:
      month = numbers[0], day = numbers[1], year = numbers[2], yearDigits = widths[2];
      break;
    case kDateOrderYearMonthDay:
      year = numbers[0], month = numbers[1], day = numbers[2], yearDigits = widths[0];
      break;
    default:
      day = numbers[0], month = numbers[1], year = numbers[2], yearDigits = widths[2];
      break;
  }
  // A year of one or two digits: 00 to 69 are 2000 to 2069, 70 to 99 are
  // 1970 to 1999.
  if (yearDigits <= 2) year += year <= 69 ? 2000 : 1900;
  if (year < 1970 || year > 2999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  SNPrintf(out, kShortTextSize, "%.4d-%.2d-%.2d", year, month, day);
  return true;
}

int ChooseCSVDateOrder(const std::vector<std::string>& dates, bool* named) {
  constexpr int kOrders = 3;
  static_assert(kDateOrderMonthDayYear < kOrders && kDateOrderDayMonthYear < kOrders &&
                kDateOrderYearMonthDay < kOrders);
  const int system = GetLocaleDateOrder();
  // Per order: whether every date reads in it; per pair of orders: whether
  // some date reads in both as different days.
  bool readsAll[kOrders] = {true, true, true};
  bool differ[kOrders][kOrders] = {};
  for (const std::string& text : dates) {
    char read[kOrders][kShortTextSize];
    bool reads[kOrders];
    bool any = false;
    for (int o = 0; o < kOrders; ++o) any |= reads[o] = ConvertCSVDateInOrder(text.c_str(), o, read[o]);
    // A text that is no date in any order is refused whatever the order.
    if (!any) continue;
    for (int o = 0; o < kOrders; ++o) {
      readsAll[o] = readsAll[o] && reads[o];
      for (int other = 0; other < kOrders; ++other)
        if (reads[o] && reads[other] && std::strcmp(read[o], read[other]) != 0) differ[o][other] = true;
    }
  }
  int chosen = system;
  if (system < 0 || system >= kOrders || !readsAll[system]) {
    int only = -1, count = 0;
    for (int o = 0; o < kOrders; ++o)
      if (readsAll[o]) only = o, ++count;
    if (count == 1) chosen = only;
  }
  *named = chosen != system;
  if (chosen >= 0 && chosen < kOrders)
    for (int o = 0; o < kOrders; ++o)
      if (o != chosen && readsAll[o] && differ[chosen][o]) *named = true;
  return chosen;
}

const char* DescribeCSVDateOrder(int order) {
  switch (order) {
    case kDateOrderMonthDayYear:
      return "month/day/year";
    case kDateOrderYearMonthDay:
      return "year/month/day";
    default:
      return "day/month/year";
  }
}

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

bool LoadCSVFieldChoice(LDataStore* store, const char* accountKey, int fieldCount, LCSVFieldChoice& out) {
  out = LCSVFieldChoice();
  char name[kShortTextSize], value[kShortTextSize];
  SNPrintf(name, sizeof name, kFieldChoiceFormat, accountKey);
  LVariablesTable(store).GetValue(name, "", value);
  const char* p = value;
  char* end = nullptr;
  const long skip = std::strtol(p, &end, 10);
  if (end == p || *end != ';' || skip < 0 || skip > INT_MAX) return false;
  p = end + 1;
  const long columns = std::strtol(p, &end, 10);
  if (end == p || *end != ';' || columns <= 0 || columns > INT_MAX) return false;
  p = end + 1;
  std::vector<int> fields;
  while (*p) {
    const long column = std::strtol(p, &end, 10);
    if (end == p || column < -1 || column >= columns) return false;
    fields.push_back(static_cast<int>(column));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  if (static_cast<int>(fields.size()) != fieldCount) return false;
  out.nSkipLines = static_cast<int>(skip);
  out.nColumns = static_cast<int>(columns);
  out.arrColumnOfField = std::move(fields);
  return true;
}

bool IsCSVDataRecord(const LStringList& fields) {
  // A date in any order: the file's order is chosen from all its dates.
  for (uint64_t i = 0; i < fields.Count(); ++i)
    if (IsDateInSomeOrder(fields[i])) return true;
  return false;
}

LString DescribeCSVImport(const LCSVImportResult& result) {
  LString text;
  auto lines = [](int n) { return n == 1 ? LString("One line") : StringPrintf("%d lines", n); };
  if (result.arrSkipped.empty() && result.nImported == 0 && result.nAlreadyThere > 0) {
    text.Assign("Every line of the file is already in the account: nothing was imported.");
    return text;
  }
  if (result.arrSkipped.empty()) {
    text.Assign(kCSVSuccessMessage);
    text.Append(" ");
    text.Append(lines(result.nImported).c_str());
    text.Append(result.nImported == 1 ? " was imported." : " were imported.");
  } else {
    text = lines(static_cast<int>(result.arrSkipped.size()));
    text.Append(result.arrSkipped.size() == 1 ? " of the file was not imported:" : " of the file were not imported:");
    for (size_t i = 0; i < result.arrSkipped.size() && i < kSkippedLinesNamed; ++i) {
      const LCSVSkippedLine& skipped = result.arrSkipped[i];
      AppendFormat(text, "\nLine %d: %s.", skipped.nLine, skipped.szReason);
    }
    if (result.arrSkipped.size() > kSkippedLinesNamed)
      AppendFormat(text, "\n... and %zu more.", result.arrSkipped.size() - kSkippedLinesNamed);
    text.Append("\n");
    text.Append(lines(result.nImported).c_str());
    text.Append(result.nImported == 1 ? " was imported." : " were imported.");
  }
  if (result.bDateOrderNamed)
    AppendFormat(text, "\nThe dates of the file were read as %s.", DescribeCSVDateOrder(result.nDateOrder));
  if (!result.arrShortenedPayees.empty()) {
    const std::vector<int>& shortened = result.arrShortenedPayees;
    if (shortened.size() == 1) {
      AppendFormat(text,
                   "\nThe payee of line %d is longer than the %d characters a payee's name may hold: it was "
                   "shortened to fit.",
                   shortened.front(), kPayeeNameLength);
    } else {
      AppendFormat(text,
                   "\nThe payees of %zu lines are longer than the %d characters a payee's name may hold: they "
                   "were shortened to fit (lines",
                   shortened.size(), kPayeeNameLength);
      for (size_t i = 0; i < shortened.size() && i < kSkippedLinesNamed; ++i)
        AppendFormat(text, i ? ", %d" : " %d", shortened[i]);
      if (shortened.size() > kSkippedLinesNamed)
        AppendFormat(text, " and %zu more", shortened.size() - kSkippedLinesNamed);
      text.Append(").");
    }
  }
  if (result.nAlreadyThere > 0) {
    text.Append("\n");
    text.Append(lines(result.nAlreadyThere).c_str());
    text.Append(result.nAlreadyThere == 1 ? " was already in the account and was not imported again."
                                          : " were already in the account and were not imported again.");
  }
  return text;
}

bool ImportCSVTransactions(LProfile* profile, const char* accountKey, const char* path, const LCSVFieldMap& map,
                           int skipLines, LCSVImportResult& result) {
  result = LCSVImportResult();
  if (!HasRequiredFields(map, kCSVTransactionFieldNames, kCSVAmount, kCSVTransactionDate,
                         kCSVRequiredTransactionFieldsMessage, result) ||
      !HasOneFieldPerColumn(map, kCSVTransactionFieldNames, result))
    return false;
  int dateOrder = 0;
  if (!ReadFileDateOrder(path, map, skipLines, kCSVTransactionDate, kCSVTransactionFieldNames[kCSVTransactionDate],
                         result, &dateOrder))
    return false;
  LDataStore* store = profile->pStore;
  const uint64_t diskFull = store->nDiskFullFailures;
  const int account = static_cast<int>(ParseInt64(accountKey));
  LAccountsTable accounts(store);
  const bool asset = accounts.IsAssetAccount(accountKey);
  LTransactionsTable transactions(store);
  LCategoriesTable categories(store);

  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return FailWrite(result, store, diskFull);
  // Each statement is prepared once for all the lines; payees and
  // categories are looked up once per name.
  LTransactionBatch batch(store);
  std::unordered_map<std::string, int, LTextHash, std::equal_to<>> categoryOfText;
  LExistingRows existing;
  LoadExistingTransactions(store, account, existing);
  bool written = true;
  const int unclosed = ForEachDataLine(path, map, skipLines, [&](LCSVLine& line) {
    if (SkipUnreadableLine(result, line)) return true;
    char date[kShortTextSize];
    int64_t amount = 0;
    if (!ConvertCSVDateInOrder(line.arrFields[kCSVTransactionDate], dateOrder, date)) {
      Skip(result, line, "the date \"%s\" cannot be read", line.arrFields[kCSVTransactionDate].c_str());
      return true;
    }
    const char* amountProblem = line.arrFields[kCSVAmount][0]
                                    ? ReadMoneyField(*profile, line.arrFields[kCSVAmount], &amount)
                                    : "the amount \"%s\" cannot be read";
    if (amountProblem) {
      Skip(result, line, amountProblem, line.arrFields[kCSVAmount].c_str());
      return true;
    }
    // The payee as plain text: a quoted field may hold line breaks.
    MakePlainText(line.arrFields[kCSVPayee].szBuffer);
    const char* payee = line.arrFields[kCSVPayee].c_str();
    const char* number = line.arrFields[kCSVTransactionNumber].c_str();
    // In a liability a positive amount is a charge: it raises what is owed.
    const int64_t stored = asset ? amount : -amount;
    if ((*number && existing.Take(kByNumber, NumberKey(number, stored))) ||
        existing.Take(kByText, TextKey(date, stored, payee))) {
      ++result.nAlreadyThere;
      return true;
    }
    const bool categoryMapped = map.HasField(kCSVCategoryName);
    const char* categoryText = categoryMapped ? line.arrFields[kCSVCategoryName].c_str() : "";
    auto known = categoryOfText.find(std::string_view(categoryText));
    if (known == categoryOfText.end()) {
      int category = -1;
      if (!CategoryOfText(categories, categoryText, &category)) return written = false;
      known = categoryOfText.emplace(categoryText, category).first;
    }
    LBatchTransaction row;
    if (!batch.FindOrAddPayee(payee, &row.nPayee)) return written = false;
    row.nAccount = account;
    row.nAmount = stored;
    row.szNote = line.arrFields[kCSVNote].c_str();
    row.nCategory = known->second;
    row.szDate = date;
    row.szNumber = number;
    row.nTaxDeductible = kTaxUseCategory;
    row.bCleared = true;
    row.nType = (amount >= 0) == asset ? kTransactionDeposit : kTransactionPurchase;
    char key[kShortTextSize];
    written = batch.Insert(key, row);
    if (written) ++result.nImported;
    if (written && line.arrCut[kCSVPayee]) result.arrShortenedPayees.push_back(line.nLine);
    return written;
  });
  if (!written) return FailWrite(result, store, diskFull);
  if (unclosed) return FailUnclosedQuote(result, unclosed);
  if (!batch.Finish()) return FailWrite(result, store, diskFull);
  char first[kShortTextSize];
  if (transactions.GetFirstTransactionDate(account, first)) {
    LMonthlyBalancesTable months(store);
    if (!months.Rebuild(account, first)) return FailWrite(result, store, diskFull);
  }
  // The account's current balance is written with its rows, as every writer
  // of the book writes it.
  if (!accounts.UpdateCurrentBalance(accountKey) ||
      !SaveFieldChoice(store, accountKey, map, skipLines, kCSVTransactionFieldCount) || !transaction.Commit())
    return FailWrite(result, store, diskFull);
  return true;
}

bool ImportCSVInvestments(LProfile* profile, const char* accountKey, const char* path, const LCSVFieldMap& map,
                          int skipLines, LCSVImportResult& result) {
  result = LCSVImportResult();
  if (!HasRequiredFields(map, kCSVInvestmentFieldNames, kCSVTotalCost, kCSVInvestmentDate,
                         kCSVRequiredInvestmentFieldsMessage, result) ||
      !HasOneFieldPerColumn(map, kCSVInvestmentFieldNames, result))
    return false;
  // Every line's type first: a file with another word there is refused whole.
  bool typesValid = true;
  if (map.HasField(kCSVInvestmentType)) {
    const int unclosed = ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
      // A line with a NUL byte, or too long to be read whole, is refused on
      // its own below.
      typesValid = line.bNul || line.bTooLong || IsInvestmentTypeName(line.arrFields[kCSVInvestmentType].c_str());
      return typesValid;
    });
    if (unclosed) return FailUnclosedQuote(result, unclosed);
  }
  if (!typesValid) return Fail(result, kCSVInvestmentTypeMessage);
  int dateOrder = 0;
  if (!ReadFileDateOrder(path, map, skipLines, kCSVInvestmentDate, kCSVInvestmentFieldNames[kCSVInvestmentDate], result,
                         &dateOrder))
    return false;

  LDataStore* store = profile->pStore;
  const uint64_t diskFull = store->nDiskFullFailures;
  const int account = static_cast<int>(ParseInt64(accountKey));
  LInvestmentsTable investments(store);
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return FailWrite(result, store, diskFull);
  LExistingRows existing;
  LoadExistingInvestments(store, account, existing);
  bool written = true;
  const int unclosed = ForEachDataLine(path, map, skipLines, [&](const LCSVLine& line) {
    if (SkipUnreadableLine(result, line)) return true;
    char date[kShortTextSize];
    if (!ConvertCSVDateInOrder(line.arrFields[kCSVInvestmentDate], dateOrder, date)) {
      Skip(result, line, "the date \"%s\" cannot be read", line.arrFields[kCSVInvestmentDate].c_str());
      return true;
    }
    int64_t total = 0, price = 0, commission = 0;
    const struct {
      int field;
      int64_t* value;
    } money[] = {{kCSVTotalCost, &total}, {kCSVPricePaid, &price}, {kCSVCommission, &commission}};
    for (const auto& m : money) {
      if (const char* problem = ReadMoneyField(*profile, line.arrFields[m.field], m.value)) {
        Skip(result, line, problem, line.arrFields[m.field].c_str());
        return true;
      }
    }
    int shares = 0;
    if (!ReadShares(line.arrFields[kCSVNumberOfShares], &shares)) {
      Skip(result, line, "the number of shares \"%s\" is not a whole number",
           line.arrFields[kCSVNumberOfShares].c_str());
      return true;
    }
    const int type = InvestmentTypeFromName(line.arrFields[kCSVInvestmentType].c_str());
    if (total == 0) {
      // Worked out as the dialog does, refused when it leaves the money range.
      int64_t computed = 0;
      if (!WorkOutInvestmentTotal(type, price, shares, commission, &computed) || computed >= kMoneyLimit ||
          computed <= -kMoneyLimit) {
        Skip(result, line, "the total cost of \"%s\" shares is too large", line.arrFields[kCSVNumberOfShares].c_str());
        return true;
      }
      total = computed;
    }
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
    if (existing.Take(kByText, InvestmentKey(date, type, line.arrFields[kCSVSecurityName].c_str(), shares, price,
                                             commission, total))) {
      ++result.nAlreadyThere;
      return true;
    }
    char key[kShortTextSize];
    written = investments.AddInvestment(key, {.nAccount = account,
                                              .szNote = line.arrFields[kCSVInvestmentNote],
                                              .szDate = date,
                                              .nType = type,
                                              .nShares = shares,
                                              .nPricePaid = price,
                                              .nCommission = commission,
                                              .nTotalCost = total}) &&
              investments.SetSecurityByName(key, line.arrFields[kCSVSecurityName].c_str());
    if (written) ++result.nImported;
    return written;
  });
  if (!written) return FailWrite(result, store, diskFull);
  if (unclosed) return FailUnclosedQuote(result, unclosed);
  if (!LAccountsTable(store).UpdateCurrentBalance(accountKey) ||
      !SaveFieldChoice(store, accountKey, map, skipLines, kCSVInvestmentFieldCount) || !transaction.Commit())
    return FailWrite(result, store, diskFull);
  return true;
}
