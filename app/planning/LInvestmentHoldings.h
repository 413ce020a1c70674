// The shares of a security that an investment account holds, day by day,
// and the guard every write of investment rows passes before it leaves a
// holding short (below zero shares) without the user's word: the investment
// dialog's save (SaveInvestmentForm, LInvestmentForm.h) and the register's
// delete of the selected investments. Buys, sells and dividends count with
// their stored NumberOfShares; deleted rows and other types do not. No
// window code here: the windows ask the question (ConfirmShortHolding,
// LInvestmentDialog.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/planning/LInvestments.h"
#include "app/transactions/LFormProblem.h"
#include "datastore/LDocument.h"

// One investment row as the holdings count it, with its stored values.
struct LHoldingRow {
  int nAccount = 0;
  int nSecurity = 0;                 // a Securities key; 0 none
  char szDate[kShortTextSize] = {};  // TransactionDate as stored, "YYYY-MM-DD"
  int nType = kInvestmentBuy;        // only Buy, Sell and Dividend rows hold shares
  int64_t nShares = 0;               // NumberOfShares as stored: negative for a sale
};

// The live investment row of the key as the holdings count it; false when
// it is not live (or the read failed).
bool ReadHoldingRow(LDataStore* store, const char* key, LHoldingRow* row);

// The check a write of investment rows makes inside its write transaction,
// before it writes: the rows it takes away (an edited row's stored values,
// the deleted rows) and the row it writes (null: none) against the book as
// it is, which gives the holdings as they will be after the write. It asks
// (kFormNeedsConfirm, the question and the heading `title` in the problem,
// at the shares control 115):
// 1. when the row written is a sale and its holding is below zero on its
//    date or on a later day: "This sale of N shares is more than the M
//    shares of the security that the account holds on that date." (or on
//    the later day that holds fewest, "..., after a later sale."), "Do you
//    want to save it as a short sale?";
// 2. otherwise when the write lowers a holding to below zero on some day (a
//    buy lowered, deleted, moved later or to another security or account):
//    the first such day, with the account, the security and the shortfall
//    named ("This change leaves the account "A" short of N shares of "S" on
//    <date>." and for a delete "Deleting these investments leaves ...").
// A holding short before the write and not lowered by it asks nothing more.
// kFormSaved when nothing asks; kFormNotWritten when the book could not be
// read.
LFormResult CheckHoldingsLeftShort(const LProfile& profile, const std::vector<LHoldingRow>& removed,
                                   const LHoldingRow* added, const char* title, LFormProblem* problem);

// The register's delete of the selected investments: the live rows of the
// keys (others are passed over) marked deleted in one write transaction,
// all or none. Unless `confirmed`, a delete that leaves a holding short
// writes nothing and answers kFormNeedsConfirm with the question (heading
// "Delete Investments"). kFormSaved, or kFormNotWritten when the book could
// not be read or written (nothing changed).
LFormResult DeleteInvestmentRows(const LProfile& profile, const std::vector<std::string>& keys, bool confirmed,
                                 LFormProblem* problem);
