// The Add/Edit Investment dialog's side of the book: the rows of its lists
// (investment accounts, securities), its values read from a stored
// investment with the signs turned for display, and the OK rule that checks
// them in the dialog's order and writes the Investments row in one write
// transaction. No window code here.
#pragma once

#include <string>

#include "app/planning/LInvestments.h"
#include "app/transactions/LFormProblem.h"
#include "app/transactions/LRecordRows.h"
#include "datastore/LDocument.h"

// Controls of the dialog that the rule names; 0 stands for a message box.
constexpr int kInvestmentAccountControl = 102;
constexpr int kInvestmentDateControl = 104;
constexpr int kInvestmentTypeControl = 106;
constexpr int kInvestmentSecurityControl = 109;
constexpr int kInvestmentSharesControl = 115;
constexpr int kInvestmentPriceControl = 118;
constexpr int kInvestmentCommissionControl = 120;
constexpr int kInvestmentTotalControl = 122;

// The live investment accounts (AcctType 4; an empty Deleted counts as
// deleted) in table order. (The security box lists the securities by name:
// ListSecurities in LSecurities.h.)
void ListInvestmentAccounts(LDataStore* store, LKeyedTextRows* out);
// The live account's name; empty when it is not live.
void GetInvestmentAccountName(LDataStore* store, int account, char out[kShortTextSize]);

// What the dialog holds.
struct LInvestmentForm {
  char szKey[kShortTextSize] = {};   // the investment edited; empty or "0" for a new one
  int nAccount = 0;                  // the chosen investment account
  char szDate[kShortTextSize] = {};  // the chosen date, "YYYY-MM-DD"
  int nType = kInvestmentBuy;        // the chosen type code
  int nSecurity = 0;                 // key of the chosen security; 0 none
  std::string strNote;
  // The amount boxes as typed, every amount without sign. A box the type
  // does not use (InvestmentFieldUsed) reads as empty, whatever it holds.
  char szSharesText[kShortTextSize] = {};
  char szPriceText[kShortTextSize] = {};
  char szCommissionText[kShortTextSize] = {};
  char szTotalText[kShortTextSize] = {};
  // The user agreed, after being asked, to store what leaves a holding
  // short: a sale of more shares than the account holds (a short sale), or
  // a change of a buy that leaves too few for the later sales.
  bool bShortSaleConfirmed = false;
};

// Fills the form from the live investment: its values, the amounts without
// the signs they are stored with (shares as "%d", money formatted). False
// (form untouched) when it is not live.
bool LoadInvestmentForm(LProfile* profile, const char* key, LInvestmentForm* form);

// The dialog's OK: the amount boxes (those the type uses) checked in order,
// the reconciled-date guard, then, with a total of 0 worked out as price x
// shares + commission and the type's signs turned, the row written: a new
// one (Amount 0, not cleared; its key goes to form->szKey) or the stored
// one rewritten keeping its Cleared. kFormSaved; kFormInvalid with the
// problem (control 0: "Cannot open transaction and save changes.", titled
// "Edit Investment", when the stored one is gone); kFormNeedsConfirm, with
// the question and its heading in the problem, when the save leaves a
// holding short (CheckHoldingsLeftShort, LInvestmentHoldings.h: a sale of
// more shares of the security than the account holds on its date or on any
// later day, or a holding the save lowers below zero on some day) and the
// form does not say the user agreed; the check is made in the save's write
// transaction. kFormNotWritten when a write failed (nothing changed).
LFormResult SaveInvestmentForm(LProfile* profile, LInvestmentForm* form, LFormProblem* problem);
