// The Add/Edit Account dialog (LAccountDialog.h): its layout, filling the
// fields from the stored account and its credentials, the institution list,
// the live current balance, and the checks and the write of OK.
#include "app/shell/LAccountDialog.h"

#include <cstring>
#include <ctime>
#include <iterator>

#include "app/online/LInstitutionDialog.h"
#include "app/online/LInstitutionPrompts.h"
#include "app/shell/LAccountsListModel.h"
#include "datastore/LAccountBalances.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"

namespace {

// ---- Layout ----

using namespace layout_kinds;

// What a saved bank password is worth, told beside the box that keeps it
// out of the book. The password is enciphered with a key the program
// builds from the book itself, so a copy of the book gives it away.
constexpr const char* kSavedPasswordNote =
    "A saved password can be read by anyone who can read your files (the book or a backup of it). Tick "
    "\"Prompt me for my password when connecting to my bank\" to keep it out of the book.";

const LLayoutControl kAccountControls[] = {
    {kIdAccountType, kPullDown, "", 206, 14, 336, 21},
    {kIdAccountTypeLabel, kLabel, "Type of Account:", 18, 16, 187, 21},
    {kIdAccountNameLabel, kLabel, "Account Name:", 18, 46, 180, 21},
    {kIdAccountName, kText, "", 206, 44, 336, 21},
    {kIdAccountDescriptionLabel, kLabel, "Description:", 18, 78, 180, 21},
    {kIdAccountDescription, kText, "", 206, 76, 336, 21},
    {kIdStartingBalanceLabel, kLabel, "Starting Balance:", 18, 110, 180, 21},
    {kIdStartingBalance, kText, "", 206, 108, 336, 21},
    {kIdCurrentBalanceLabel, kLabel, "Current Balance:", 18, 142, 180, 21},
    {kIdCurrentBalance, kText, "", 206, 140, 336, 21, kLayoutReadOnly},
    {kIdCheckNumberLabel, kLabel, "Current Check No.:", 18, 174, 180, 21},
    {kIdCheckNumber, kText, "", 206, 172, 336, 21},
    {kIdOnlineAccess, kCheck, "Enable online account access", 18, 204, 524, 21},
    {kIdOnlineGroup, kGroup, "Online Access", 18, 230, 524, 298},
    {kIdInstitutionLabel, kLabel, "Financial Institution:", 30, 256, 156, 21},
    {kIdInstitution, kPullDown, "", 192, 256, 336, 21},
    {kIdRoutingNumberLabel, kLabel, "Routing Number:", 30, 288, 154, 21},
    {kIdRoutingNumber, kText, "", 192, 286, 336, 21},
    {kIdAccountNumberLabel, kLabel, "Account Number:", 30, 320, 154, 21},
    {kIdAccountNumber, kText, "", 192, 318, 336, 21},
    {kIdUserIdLabel, kLabel, "User ID:", 30, 352, 154, 21},
    {kIdUserId, kText, "", 192, 350, 336, 21},
    {kIdPasswordLabel, kLabel, "Password:", 30, 384, 154, 21},
    {kIdPassword, kText, "", 192, 382, 336, 21, kLayoutPassword},
    {kIdPromptPassword, kCheck, "Prompt me for my password when connecting to my bank", 30, 414, 498, 21},
    {kIdSavedPasswordNote, kLabel, kSavedPasswordNote, 30, 440, 498, 48},
    {kIdLastImportLabel, kLabel, "Last Import:", 30, 494, 337, 21},
    {kIdLastImport, kDate, "", 368, 492, 160, 24},
    {kIdAccountNotesLabel, kLabel, "Notes:", 18, 538, 182, 21},
    {kIdAccountNotes, kNote, "", 206, 538, 336, 68},
    {kIdButtonSeparator, kSeparator, "", 18, 616, 524, 1},
};

const LLayoutTable kAccountLayout = {kAccountControls, std::size(kAccountControls), {632, 18, 442, 328}};

// ---- Texts ----

constexpr const char* kSelectOne = "Select one";
constexpr const char* kAddInstitution = "Add new Financial Institution";
constexpr const char* kDownloadInstitutions = "Download Financial Institutions";
// The data of those two items: no institution key (a positive int) takes
// them, so that looking an institution up by its key never finds them.
constexpr uint64_t kAddInstitutionData = 1ULL << 40;
constexpr uint64_t kDownloadInstitutionsData = kAddInstitutionData + 1;
constexpr const char* kInstitutionsNotChanged = "The financial institutions could not be changed.";

const LToolTipRecord kAccountToolTips[] = {
    {kIdStartingBalance,
     "Enter the balance held by the account prior to the earliest transaction entered or "
     "imported into Pursewell."},
    {kIdInstitutionLabel,
     "Select the name of the financial institution with which the account should be "
     "associated. Alternatively, new financial institution information may be entered by using "
     "the Add new financial institution selection."},
    {kIdRoutingNumber, "Enter the routing number for your financial institution."},
    {kIdAccountNumber, "Enter the account number issued by the financial institution holding the account."},
    {kIdUserId, "Enter the user ID issued by the financial institution for accessing the account."},
    {kIdPassword, "Enter the password associated with the above user ID."},
};

// The controls online access enables, and those the password prompt check
// box disables in turn.
constexpr int kOnlineControls[] = {kIdOnlineGroup,        kIdInstitution,    kIdInstitutionLabel,   kIdRoutingNumber,
                                   kIdRoutingNumberLabel, kIdAccountNumber,  kIdAccountNumberLabel, kIdUserId,
                                   kIdUserIdLabel,        kIdPromptPassword, kIdSavedPasswordNote,  kIdLastImport,
                                   kIdLastImportLabel};
constexpr int kPasswordControls[] = {kIdPassword, kIdPasswordLabel};

}  // namespace

void AccountDialogLayout(LWindow* dialog, int x, int y, bool withButtons) {
  CreateLayoutTable(dialog, x, y, withButtons, kAccountLayout);
}

const LRecordDialogInfo kAccountDialogInfo = {"Add/Edit Account", 560,    669, AccountDialogLayout,
                                              "dlgaddaccount",    nullptr};

LAccountDialog::LAccountDialog(LProfile* document, const char* key, int defaultType)
    : LRecordDialog(kAccountDialogInfo), nDefaultType(defaultType), pDocument(document) {
  if (std::strcmp(key, "0") != 0) CopyStringBounded(szAccountKey, key, sizeof szAccountKey);
  bInBudget = szAccountKey[0] && LAccountsTable(document->pStore).IsAccountInBudget(szAccountKey);
  bInstitutionDataChanged = LFinancialInstitutionsTable(document->pStore).IsUrlDigestChanged();
}

void LAccountDialog::OnInitDialog() {
  LDataStore* store = pDocument->pStore;
  const bool editing = szAccountKey[0] != '\0';
  // 1. Title.
  SetTitle(editing ? "Edit Account" : "Add Account");
  // 2.-3. The account types: an investment account keeps its type, no other
  // account becomes one.
  const bool investment = editing && LAccountsTable(store).IsInvestmentAccount(szAccountKey);
  {
    LAppTable types(store, "AccountTypes");
    LTransaction type;
    LRecordCursor cursor(&types.table, type);
    for (; type.pStore; cursor.Next(type)) {
      const int id = static_cast<int>(ParseInt64(type.szKey));
      if (editing && (id == kAccountTypeInvestment) != investment) continue;
      char name[kShortTextSize];
      type.GetString("AccountTypeName", "", name);
      AddPullDownItemWithData(kIdAccountType, name, static_cast<uint64_t>(id));
    }
  }
  // 4. Tool tips; the picker shows the date only.
  SetToolTips(kAccountToolTips, static_cast<int>(std::size(kAccountToolTips)), nullptr, 0);
  SetDatePickerDateOnly(kIdLastImport);

  char institutionName[kShortTextSize] = "";
  if (editing) {
    // 5. The stored account.
    LoadAccount(institutionName);
  } else {
    // 6. A new account.
    SelectPullDownItem(kIdAccountType, FindPullDownItemByData(kIdAccountType, static_cast<uint64_t>(nDefaultType)));
    const time_t now = std::time(nullptr);
    const time_t monthAgo = AddMonths(&now, -1);
    SetDateTime(kIdLastImport, &monthAgo);
    FormatDate(monthAgo, szOfferedLastImport);
    SetCheck(kIdOnlineAccess, 0);
    SetCheck(kIdPromptPassword, 1);
    // A new account starts at 0.00, which the user may type over.
    nPrevStartingBalance = 0;
    char zero[kShortTextSize];
    FormatMoney(*pDocument, 0, zero, "", false);
    SetControlText(kIdStartingBalance, zero);
    SetControlText(kIdCurrentBalance, zero);
  }
  // 7. The institutions, the account's selected.
  FillInstitutionList(GetCheck(kIdOnlineAccess));
  if (institutionName[0])
    SelectPullDownItemByTitle(kIdInstitution, institutionName);
  else
    SelectPullDownItem(kIdInstitution, 0);
  // 8. Connection data that cannot be trusted is not shown.
  if (bInstitutionDataChanged)
    for (int id : {kIdRoutingNumber, kIdAccountNumber, kIdUserId, kIdPassword}) SetControlText(id, "");
  // 9. Commands of the institution list and the starting balance.
  SetPullDownSelectionCommand(kIdInstitution, kCmdInstitutionChanged);
  SetPullDownSelectionCommand(kIdAccountType, kCmdAccountTypeChanged);
  SetTextChangedCommand(kIdStartingBalance, kCmdStartingBalanceChanged);
  SetAmountInput(kIdStartingBalance);
  // 10. An account in a budget keeps its type.
  if (bInBudget) EnableControl(kIdAccountType, false);
  OnUpdateControls();
}

void LAccountDialog::LoadAccount(char institutionName[kShortTextSize]) {
  LDataStore* store = pDocument->pStore;
  LAccountsTable accounts(store);
  LTransaction account;
  // A row that cannot be loaded leaves the fields empty.
  if (accounts.GetLiveRecord(account, szAccountKey)) {
    char text[kShortTextSize];
    LString longText;
    account.GetString("AcctName", "", text);
    SetControlText(kIdAccountName, text);
    // Read without writing anything back: nothing is stored before OK.
    account.ReadProtectedText("AcctDescription", longText);
    SetControlText(kIdAccountDescription, longText.c_str());
    nPrevStartingBalance = account.GetInt64("AcctStartingBal", 0);
    FormatMoney(*pDocument, nPrevStartingBalance, text, "", false);
    SetControlText(kIdStartingBalance, text);

    // The balance every window shows, whatever is stored.
    FormatMoney(*pDocument, LAccountBalances(store).LatestBalance(szAccountKey), text, "", false);
    SetControlText(kIdCurrentBalance, text);

    SNPrintf(text, sizeof text, "%d", account.GetInt("AcctCurrentCheckNum", 0));
    SetControlText(kIdCheckNumber, text);
    account.ReadProtectedText("AcctNotes", longText);
    SetControlText(kIdAccountNotes, longText.c_str());
    SelectPullDownItem(kIdAccountType,
                       FindPullDownItemByData(kIdAccountType, static_cast<uint64_t>(account.GetInt("AcctType", 0))));
    account.GetString("LastRetrieved", "", text);
    time_t lastImport = 0;
    if (!ReadScheduleDate(text, &lastImport)) {
      const time_t now = std::time(nullptr);
      lastImport = AddMonths(&now, -1);
      FormatDate(lastImport, szOfferedLastImport);
    }
    SetDateTime(kIdLastImport, &lastImport);
  }

  char institution[kShortTextSize], routing[kShortTextSize], userId[kShortTextSize], password[kShortTextSize];
  if (!accounts.LoadOnlineCredentials(szAccountKey, institution, routing, szAccountNumber, userId, password, "")) {
    LMessageBox box(hView,
                    "Error reading online access connection data. We recommend scanning your "
                    "computer for malware and disk errors.\nPlease review and save your account "
                    "online access data.",
                    "Security warning");
    box.style = kAlertStyleWarning;
    box.Show();
  }
  MaskAccountNumber(szAccountNumber, szMaskedNumber);
  {
    LFinancialInstitutionsTable institutions(store);
    LTransaction row;
    LString name;
    if (institution[0] && institutions.GetLiveRecord(row, institution)) row.ReadProtectedText("FIName", name);
    CopyStringBounded(institutionName, name.c_str(), kShortTextSize);
  }
  if (institutionName[0]) {
    SetControlText(kIdRoutingNumber, routing);
    SetControlText(kIdAccountNumber, szMaskedNumber);
    SetControlText(kIdUserId, userId);
    SetControlText(kIdPassword, password);
  }
  if (userId[0] && !password[0]) SetCheck(kIdPromptPassword, 1);
  // EnableOnlineAccess 1 is on; 0 is on for an account whose numbers are
  // stored (before the flag existed); anything else is off.
  const int online = account.pStore ? account.GetInt("EnableOnlineAccess", 2) : 2;
  SetCheck(kIdOnlineAccess, online == 1 || (online == 0 && routing[0] && szAccountNumber[0]));
}

void LAccountDialog::FillInstitutionList(bool prompt) {
  ClearPullDown(kIdInstitution);
  LFinancialInstitutionsTable institutions(pDocument->pStore);
  if (prompt && bInstitutionDataChanged) bInstitutionDataChanged = !OfferRestore(institutions);
  AddPullDownItemWithData(kIdInstitution, kSelectOne, 0);
  AddPullDownSeparator(kIdInstitution);
  AddPullDownItemWithData(kIdInstitution, kAddInstitution, kAddInstitutionData);
  AddPullDownSeparator(kIdInstitution);
  bool added = false;
  if (!bInstitutionDataChanged) {
    LTransaction row;
    LRecordCursor cursor(&institutions.table, row);
    for (; row.pStore; cursor.Next(row)) {
      if (row.GetBool("Deleted", false)) continue;
      LString name;
      row.ReadProtectedText("FIName", name);
      AddPullDownItemWithData(kIdInstitution, name.c_str(), static_cast<uint64_t>(ParseInt64(row.szKey)));
      added = true;
    }
  }
  char country[kShortTextSize];
  GetLocaleCountryCode(country);
  // The directory download only where this copy has a directory to ask.
  if (!added && std::strcmp(country, "US") == 0 && CanDownloadInstitutions()) {
    AddPullDownItemWithData(kIdInstitution, kDownloadInstitutions, kDownloadInstitutionsData);
    SelectPullDownItem(kIdInstitution, 0);
  }
}

void LAccountDialog::OnUpdateControls() {
  // A cash account has no bank to connect to.
  const int typeSelected = GetPullDownSelection(kIdAccountType);
  const bool cash = typeSelected >= 0 && GetPullDownItemData(kIdAccountType, typeSelected) == kAccountTypeCash;
  if (cash) SetCheck(kIdOnlineAccess, 0);
  EnableControl(kIdOnlineAccess, !cash);
  const bool on = GetCheck(kIdOnlineAccess);
  const bool passwordOn = on && !GetCheck(kIdPromptPassword);
  for (int id : kOnlineControls) EnableControl(id, on);
  for (int id : kPasswordControls) EnableControl(id, passwordOn);
}

void LAccountDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdOnlineAccess:
      OnUpdateControls();
      if (GetCheck(kIdOnlineAccess) && bInstitutionDataChanged) {
        LFinancialInstitutionsTable institutions(pDocument->pStore);
        const bool restored = OfferRestore(institutions);
        if (restored && !LAccountsTable(pDocument->pStore).ResetOnlineAccess(szAccountKey))
          ShowErrorMessage("The account's online access could not be reset.");
        bInstitutionDataChanged = !restored;
      }
      break;
    case kIdPromptPassword:
      if (GetCheck(kIdPromptPassword)) {
        SetControlText(kIdPassword, "");
        EnableControl(kIdPassword, false);
      } else {
        EnableControl(kIdPassword, true);
      }
      break;
    case kCmdStartingBalanceChanged: {
      // The current balance moves with every change of the starting balance.
      char text[kShortTextSize];
      GetControlText(kIdStartingBalance, text, sizeof text);
      const int64_t start = ParseMoney(*pDocument, text);
      GetControlText(kIdCurrentBalance, text, sizeof text);
      const int64_t current = ParseMoney(*pDocument, text);
      FormatMoney(*pDocument, AddAmounts(current, AddAmounts(start, NegateAmount(nPrevStartingBalance))), text, "",
                  false);
      SetControlText(kIdCurrentBalance, text);
      nPrevStartingBalance = start;
      break;
    }
    case kCmdInstitutionChanged:
      OnInstitutionChanged();
      break;
    case kCmdAccountTypeChanged:
      OnUpdateControls();
      break;
    default:
      break;
  }
  LDialog::OnCommand(command, extraDetail);
}

void LAccountDialog::OnInstitutionChanged() {
  char title[kShortTextSize];
  GetPullDownSelectedText(kIdInstitution, title);
  LFinancialInstitutionsTable institutions(pDocument->pStore);
  if (std::strcmp(title, kAddInstitution) == 0) {
    if (bInstitutionDataChanged) {
      if (!institutions.DiscardAll()) {
        ShowErrorMessage(kInstitutionsNotChanged);
        SelectPullDownItem(kIdInstitution, 0);
        return;
      }
      bInstitutionDataChanged = false;
    }
    char key[kShortTextSize] = "";
    if (RunInstitutionDialog(pDocument, hView, key)) {
      // Read again: the institutions may have been changed while the
      // dialogs were open (the write then signed nothing). They are then
      // treated as at the start, offered for restoring and not listed.
      bInstitutionDataChanged = institutions.IsUrlDigestChanged();
      FillInstitutionList(true);
      const int item = FindPullDownItemByData(kIdInstitution, static_cast<uint64_t>(ParseInt64(key)));
      SelectPullDownItem(kIdInstitution, item >= 0 ? item : 0);
    } else {
      SelectPullDownItem(kIdInstitution, 0);
    }
  } else if (std::strcmp(title, kDownloadInstitutions) == 0) {
    DownloadAndImportInstitutions(institutions, hView);
    // The download stores the new digest with the rows it replaced; a
    // failed or stopped one leaves the data as trusted as it was.
    bInstitutionDataChanged = institutions.IsUrlDigestChanged();
    FillInstitutionList(true);
    SelectPullDownItem(kIdInstitution, 0);
  }
}

bool LAccountDialog::OfferRestore(LFinancialInstitutionsTable& institutions) {
  // Without a directory there is nothing to offer, only the notice of what
  // to do, and that once.
  if (!CanDownloadInstitutions() && bChangedNoticeShown) return false;
  bChangedNoticeShown = true;
  return PromptRestoreInstitutions(institutions, hView);
}

bool LAccountDialog::Refuse(int id, const char* text) {
  ShowBubbleTip(&bubbleTip, id, text, 0, "");
  return false;
}

bool LAccountDialog::OnOK() {
  char name[kShortTextSize], description[kShortTextSize], text[kShortTextSize];
  // 1. Name.
  GetTrimmedControlText(kIdAccountName, name);
  if (!name[0]) return Refuse(kIdAccountName, "Please enter a name for this account.");
  GetTrimmedControlText(kIdAccountDescription, description);
  // 2. Starting balance.
  GetTrimmedControlText(kIdStartingBalance, text);
  if (!text[0] || !pDocument->IsValidAmount(text))
    return Refuse(kIdStartingBalance, "Please enter a valid amount for the starting balance.");
  const int64_t start = ParseMoney(*pDocument, text);
  GetTrimmedControlText(kIdCurrentBalance, text);
  const int64_t current = ParseMoney(*pDocument, text);
  // 3. Check number: digits only, at most six.
  GetTrimmedControlText(kIdCheckNumber, text);
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return Refuse(kIdCheckNumber, "Please enter only numbers as the check number.");
  if (std::strlen(text) >= 7) return Refuse(kIdCheckNumber, "Check number should contain no more than six numbers.");
  const int checkNumber = static_cast<int>(ParseInt64(text));
  // 4. Online access.
  const bool online = GetCheck(kIdOnlineAccess);
  char institution[kShortTextSize], userId[kShortTextSize], password[kShortTextSize], routing[kShortTextSize];
  const int selected = GetPullDownSelection(kIdInstitution);
  SNPrintf(institution, sizeof institution, "%d",
           static_cast<int>(selected >= 0 && GetPullDownItemData(kIdInstitution, selected) < kAddInstitutionData
                                ? GetPullDownItemData(kIdInstitution, selected)
                                : 0));
  GetTrimmedControlText(kIdUserId, userId);
  GetTrimmedControlText(kIdPassword, password);
  GetTrimmedControlText(kIdRoutingNumber, routing);
  // 5. Last import.
  const time_t lastImport = GetDateTime(kIdLastImport);
  if (lastImport > std::time(nullptr))
    return Refuse(kIdLastImport, "Last import date needs to be prior to the current date.");
  char lastImportText[kShortTextSize];
  struct tm local {};
  localtime_r(&lastImport, &local);
  SNPrintf(lastImportText, sizeof lastImportText, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday);
  // The date merely offered is no import: the first download asks for its
  // own first span.
  if (std::strcmp(lastImportText, szOfferedLastImport) == 0) lastImportText[0] = '\0';
  // 6. Account number: the masked one as shown, or a new one.
  GetTrimmedControlText(kIdAccountNumber, text);
  if (std::strchr(text, '*')) {
    if (std::strcmp(text, szMaskedNumber) != 0) return Refuse(kIdAccountNumber, "Please enter a valid account number.");
  } else {
    CopyStringBounded(szAccountNumber, text, sizeof szAccountNumber);
    szMaskedNumber[0] = '\0';
  }
  // 7. Notes and type.
  LString notes;
  GetControlTextLong(kIdAccountNotes, &notes);
  const int typeSelected = GetPullDownSelection(kIdAccountType);
  const int type = static_cast<int>(typeSelected >= 0 ? GetPullDownItemData(kIdAccountType, typeSelected) : 0);
  // 8.-10. The name is unique among live accounts.
  LAccountsTable accounts(pDocument->pStore);
  char existing[kShortTextSize];
  accounts.FindIdByName(name, existing);
  const bool editing = szAccountKey[0] != '\0';
  if (existing[0] && (!editing || std::strcmp(existing, szAccountKey) != 0))
    return Refuse(kIdAccountName,
                  "Another account name with the same name already exists. Please enter a "
                  "different name.");
  const LAccountFields fields{.szName = name,
                              .szDescription = description,
                              .nStartingBalance = start,
                              .nCurrentBalance = current,
                              .szInstitution = institution,
                              .szAccountNumber = szAccountNumber,
                              .szNotes = notes.c_str(),
                              .nType = type,
                              .szUserId = userId,
                              .szPassword = password,
                              .nCheckNumber = checkNumber,
                              .szRoutingNumber = routing,
                              .szLastImport = lastImportText,
                              .nOnlineAccess = online ? 1 : 2};
  if (editing) {
    // An account deleted while the dialog was open is not written again.
    LTransaction live;
    if (!accounts.GetLiveRecord(live, szAccountKey)) {
      ShowErrorMessage("The account no longer exists");
      EndDialog(kCmdCancel);
      return false;
    }
    live.Reset();
    if (!accounts.UpdateAccount(szAccountKey, fields)) {
      ShowErrorMessage("The account could not be saved. Nothing was changed.");
      return false;
    }
  } else if (!accounts.InsertAccount(szAccountKey, fields)) {
    ShowErrorMessage("The account could not be saved. Nothing was changed.");
    return false;
  }
  // 11. The set-up hint has done its work.
  SetProfileString("Settings", "BubbleTipSetupAccount", "0");
  return true;
}
