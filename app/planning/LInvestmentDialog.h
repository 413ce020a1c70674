// The Add/Edit Investment dialog: one investment transaction of an
// investment account (a buy, sell, dividend, income, expense, deposit or
// withdrawal of a security), every amount typed without sign. It creates a
// security when the user types a new name, enables the amount fields the
// type uses, and saves through SaveInvestmentForm (LInvestmentForm.h); it
// runs no SQL of its own. The controls and their places come from its
// layout table (LInvestmentDialog.cpp).
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/planning/LInvestmentForm.h"
#include "app/planning/LSecurityBox.h"
#include "datastore/LDocument.h"

// Controls (the layout table's ids) and commands.
constexpr int kIdInvestmentAccount = kInvestmentAccountControl;    // 102
constexpr int kIdInvestmentDate = kInvestmentDateControl;          // 104
constexpr int kIdInvestmentType = kInvestmentTypeControl;          // 106
constexpr int kIdInvestmentSecurity = kInvestmentSecurityControl;  // 109
constexpr int kIdInvestmentNote = 114;
constexpr int kIdInvestmentShares = kInvestmentSharesControl;          // 115
constexpr int kIdInvestmentPrice = kInvestmentPriceControl;            // 118
constexpr int kIdInvestmentCommission = kInvestmentCommissionControl;  // 120
constexpr int kIdInvestmentTotal = kInvestmentTotalControl;            // 122
constexpr int kIdInvestmentTotalLabel = 123;
constexpr int kCmdInvestmentSecurityLeft = 2001;
constexpr int kCmdInvestmentTypeChanged = 2002;

// The Add/Edit Investment dialog's layout: the callback creates the controls
// of the table at their places (points from the origin), the standard buttons
// only with the flag; and the descriptor (title, size, help topic, OK text)
// the dialog runs under.
void InvestmentDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kInvestmentDialogTable;
extern const LRecordDialogInfo kInvestmentDialogInfo;

class LInvestmentDialog : public LRecordDialog {
 public:
  // The investment of the key (empty or "0": a new one) in the account of
  // the key.
  LInvestmentDialog(LProfile* profile, const char* accountKey, const char* investmentKey);

  void OnInitDialog() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;

  void FillSecurityList();
  // Enables the amount fields the type uses; label 123 names the total.
  void OnTypeChanged();
  // A typed security name: the security of that name, created with the
  // typed price when there is none. The name of the stored row's security,
  // deleted since, stays that security.
  void OnSecurityLeft();

  LProfile* pProfile;                         // the document; not owned
  char szInvestmentKey[kShortTextSize] = {};  // empty for a new investment (then its key after OK)
  char szAccountKey[kShortTextSize] = {};     // the investment account as decimal text
  int nAccountId = 0;

 private:
  int SelectedType();
  // The key of the security item whose text is the box's text (or of the
  // stored row's security, deleted since, while the box shows its name); 0
  // when none.
  int ChosenSecurity();
  LSecurityBox securityBox;  // the stored row's security in the box
};

// The question of a write that leaves a holding short (kFormNeedsConfirm of
// SaveInvestmentForm or DeleteInvestmentRows), with its heading, over the
// view: true on Yes; No, Return, Escape and the close box answer no.
bool ConfirmShortHolding(LNativeView owner, const LFormProblem& problem);

// Runs the dialog over the view for the account and the investment (empty
// or "0": a new one); true when it ended with OK.
bool RunInvestmentDialog(LProfile* profile, LNativeView parentView, const char* accountKey, const char* investmentKey);
// The dialog as the main window opens it: the selected investment account
// and the row's investment (0: a new one).
bool RunInvestmentDialogWindow(const LShellWindowArgs& args);
