// The OK rules of the two schedule dialogs (a scheduled transaction and a
// scheduled investment transaction) as functions over the values the dialog
// holds: each checks the form in the dialog's order, stops at the first
// fault with the control and the message for the bubble tip (LFormProblem),
// and otherwise writes the schedule (with any payee it creates) in one SQL
// transaction.
#pragma once

#include "app/transactions/LFormProblem.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"

// The largest count of an "Every N days, weeks or months" period.
constexpr int kMaxPeriodCount = 999;

// A period count typed in the "Every" box: blanks trimmed, a whole number
// from 1 to kMaxPeriodCount, digits only. False for anything else.
bool ReadPeriodCount(const char* text, int* count);

// The values of the Add/Edit Scheduled Transaction dialog. Item data of -1
// means that no item of the box is selected.
struct LScheduledTransactionForm {
  char szScheduleKey[kShortTextSize] = {};  // the schedule edited; empty or "0": a new one
  char szSourceKey[kShortTextSize] = {};    // transaction a new schedule is made from
  int nAccount = 0;                         // selected account (102)
  int nType = 0;                            // selected transaction type (104)
  int nPartyItem = -1;                      // selected payee, or transfer account (106)
  char szPartyText[kShortTextSize] = {};    // text of 106
  char szAmountText[kShortTextSize] = {};   // 108
  int nCategoryItem = -1;                   // selected category (110)
  char szCategoryText[kShortTextSize] = {};
  int nSubCategoryItem = -1;  // selected sub-category (112)
  char szSubCategoryText[kShortTextSize] = {};
  char szNextDate[kShortTextSize] = {};   // next date picker (114), "YYYY-MM-DD"
  char szEndDate[kShortTextSize] = {};    // end date picker (116)
  bool bNoEndDate = true;                 // "No end date" (120)
  bool bEvery = false;                    // "Every" (123) rather than a day of the month (128)
  char szCountText[kShortTextSize] = {};  // count (124)
  int nUnit = 1;                          // unit (125): days, weeks or months
  char szDayText[kShortTextSize] = {};    // day of the month (129), "1" to "31"
  bool bReminders = false;                // reminder check box (131)
};

// The dialog's OK: kFormSaved when the schedule was written; kFormInvalid
// with the problem when the form was refused; kFormNotWritten when the
// schedule edited is gone or a write failed (nothing is kept).
LFormResult SaveScheduledTransactionForm(LProfile* profile, const LScheduledTransactionForm& form,
                                         LFormProblem* problem);

// The values of the Add/Edit Investment Scheduled Transaction dialog.
struct LScheduledInvestmentForm {
  char szScheduleKey[kShortTextSize] = {};     // the schedule edited; empty or "0": a new one
  int nAccount = 0;                            // selected investment account (102)
  int nAction = 0;                             // selected action (104)
  char szSharesText[kShortTextSize] = {};      // 106
  char szPriceText[kShortTextSize] = {};       // 108
  char szCommissionText[kShortTextSize] = {};  // 110
  char szTotalText[kShortTextSize] = {};       // 112
  int nSecurityItem = -1;                      // selected security (114)
  char szNextDate[kShortTextSize] = {};        // 116
  char szEndDate[kShortTextSize] = {};         // 118
  bool bNoEndDate = true;                      // 122
  bool bEvery = false;                         // 125 rather than 130
  char szCountText[kShortTextSize] = {};       // 126
  int nUnit = 1;                               // 127
  char szDayText[kShortTextSize] = {};         // 131
  bool bReminders = false;                     // 133
};

// The dialog's OK, with the same results.
LFormResult SaveScheduledInvestmentForm(LProfile* profile, const LScheduledInvestmentForm& form, LFormProblem* problem);
