// The Add/Edit Account dialog: an account's name, type, description,
// starting balance, check number and notes, and its online-banking
// connection (institution, routing and account numbers, user ID, password,
// password prompt, last import date). It writes the account and its
// protected credentials itself when it ends with OK; nothing before.
#pragma once

#include <cstdint>

#include "app/kit/LDialogLayout.h"
#include "datastore/LDocument.h"

class LFinancialInstitutionsTable;

// Control ids of the dialog (the field's id is even, its label's the next
// odd one).
constexpr int kIdAccountType = 102;
constexpr int kIdAccountTypeLabel = 103;
constexpr int kIdAccountName = 104;
constexpr int kIdAccountNameLabel = 105;
constexpr int kIdAccountDescription = 106;
constexpr int kIdAccountDescriptionLabel = 107;
constexpr int kIdStartingBalance = 108;
constexpr int kIdStartingBalanceLabel = 109;
constexpr int kIdCurrentBalance = 110;
constexpr int kIdCurrentBalanceLabel = 111;
constexpr int kIdCheckNumber = 112;
constexpr int kIdCheckNumberLabel = 113;
constexpr int kIdOnlineAccess = 114;
constexpr int kIdOnlineGroup = 115;
constexpr int kIdInstitutionLabel = 119;
constexpr int kIdInstitution = 121;
constexpr int kIdRoutingNumber = 122;
constexpr int kIdRoutingNumberLabel = 123;
constexpr int kIdAccountNumber = 124;
constexpr int kIdAccountNumberLabel = 125;
constexpr int kIdUserId = 126;
constexpr int kIdUserIdLabel = 127;
constexpr int kIdPassword = 128;
constexpr int kIdPasswordLabel = 129;
constexpr int kIdPromptPassword = 130;
constexpr int kIdLastImport = 131;
constexpr int kIdLastImportLabel = 132;
constexpr int kIdSavedPasswordNote = 133;  // what a saved password is worth
constexpr int kIdAccountNotesLabel = 135;
constexpr int kIdAccountNotes = 136;
// Commands of the starting balance's text, the institution list and the
// account type.
constexpr int kCmdStartingBalanceChanged = 2001;
constexpr int kCmdInstitutionChanged = 2004;
constexpr int kCmdAccountTypeChanged = 2005;

// Creates the dialog's controls at their places (points from the origin);
// the standard buttons only with the flag.
void AccountDialogLayout(LWindow* dialog, int x, int y, bool withButtons);

// The descriptor, help topic and layout the dialog runs under.
extern const LRecordDialogInfo kAccountDialogInfo;

class LAccountDialog : public LRecordDialog {
 public:
  // key "0": a new account of the default AccountTypes ID.
  LAccountDialog(LProfile* document, const char* key, int defaultType);
  ~LAccountDialog() override = default;

  void OnInitDialog() override;
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;

  // Refills the institution list; with prompt, changed institution data is
  // first offered for restoring.
  void FillInstitutionList(bool prompt);

  char szAccountKey[kShortTextSize] = {};     // the account edited; empty for a new one
  int nDefaultType;                           // AccountTypes ID of a new account
  char szAccountNumber[kShortTextSize] = {};  // the credentials' account number, plain
  char szMaskedNumber[kShortTextSize] = {};   // szAccountNumber as shown
  int64_t nPrevStartingBalance = 0;           // the starting balance last shown, minor units
  // The Last Import date offered ("YYYY-MM-DD") to an account that never
  // downloaded; OK keeps such an account without a LastRetrieved unless the
  // user chose another date. Empty when the account has one.
  char szOfferedLastImport[kShortTextSize] = {};
  bool bInBudget = false;                // the account belongs to a budget
  bool bInstitutionDataChanged = false;  // the institutions' digest no longer matches
  bool bChangedNoticeShown = false;      // the changed data was told of (or offered) in this run
  LProfile* pDocument;                   // not owned
  LToolTip tooltip;

 private:
  // Shows the text in the dialog's bubble tip at the control; false.
  bool Refuse(int id, const char* text);
  // The editor's fields from the stored account; the institution's name
  // goes to institutionName.
  void LoadAccount(char institutionName[kShortTextSize]);
  void OnInstitutionChanged();
  // Offers the restore of changed institution data (PromptRestoreInstitutions);
  // a copy without a directory tells what to do once per dialog. True when
  // the institutions were restored.
  bool OfferRestore(LFinancialInstitutionsTable& institutions);
};
