// The Investments table: the investment rows of an account, their dates and
// the cash they moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/LAppTable.h"

// The values of one investment row as the investment dialog, a schedule or
// an import writes it (AddInvestment, UpdateInvestment). Texts are not
// copied.
struct LInvestmentFields {
  int nAccount = 0;
  int64_t nAmount = 0;  // minor units
  const char* szNote = "";
  const char* szDate = "";  // "YYYY-MM-DD"
  bool bCleared = false;
  int nType = 0;            // a kInvestment* type
  int nSecurity = 0;        // a Securities key, or 0
  int nShares = 0;          // whole shares, negative for a sale
  int64_t nPricePaid = 0;   // minor units per share
  int64_t nCommission = 0;  // minor units
  int64_t nTotalCost = 0;   // minor units
};

class LInvestmentsTable : public LAppTable {
 public:
  explicit LInvestmentsTable(LDataStore* store) : LAppTable(store, "Investments") {}

  // The investment unless it is deleted (an empty Deleted counts as
  // deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // Sets Deleted of the live investment to "1"; false when there is none or
  // the write fails.
  bool MarkDeleted(const char* key);
  // MarkDeleted of each live investment of the keys (others are passed
  // over), in one write transaction: all of them or none (false).
  bool DeleteInvestments(const std::vector<std::string>& keys);
  // Rewrites every column of the live investment (Deleted "0"); false when
  // it is missing or the write fails.
  bool UpdateInvestment(const char* key, const LInvestmentFields& fields);

  // Writes a new live investment row (amounts in minor units); the new key
  // goes to keyOut.
  bool AddInvestment(char keyOut[kShortTextSize], const LInvestmentFields& fields);
  // The live investment's Security becomes the live security of that name,
  // created (empty symbol, price 0) when there is none.
  bool SetSecurityByName(const char* investmentKey, const char* securityName);
  bool GetFirstInvestmentDate(int account, char out[kShortTextSize]);
  bool GetLastInvestmentDate(int account, char out[kShortTextSize]);
  // Minus the account's cash up to the date: minus its starting balance and
  // the cash of its live investments from 1980-01-01 to the date
  // (InvestmentCash, LFinance.h).
  int64_t GetCashBalanceNegated(int account, const char* date);
  // The cash that the account's live investments moved from 1980-01-01 on
  // (up to its last one), its starting balance not counted.
  int64_t GetInvestmentsCash(int account);
};
