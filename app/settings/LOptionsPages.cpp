// The Settings sheet and its Regional, Security and Other pages
// (LOptionsPages.h).
#include "app/settings/LOptionsPages.h"

#include <iterator>

#include "app/settings/LEmailSettings.h"
#include "app/settings/LFaxSettings.h"
#include "app/settings/LPasswordDialogs.h"
#include "datastore/LPasswordStore.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LMainWindow.h"
#include "services/LStartupGate.h"

namespace {

using namespace layout_kinds;

// The page's inputs and pull-downs end at the right of the group: 616
// points wide from x 18, with a 12-point margin inside.
constexpr int kValueRight = 18 + 616 - 12;
// With the right edge at 622, the narrow inputs start at 534 and the date pull-down at 462. Labels
// run from 30 to 330, so they stay clear of both.
constexpr int kValueWidth = 88;
constexpr int kDateWidth = 160;
constexpr int kLabelWidth = 300;

// Inputs sit 2 points and pull-downs 3 points above the y of their label. The labels carry plain
// numbers as ids because no handler here addresses them.
constexpr LLayoutControl kRegionalControls[] = {
    {kIdRegionalGroup, kGroup, "Regional Format Settings", 18, 12, 616, 278},
    {9603, kLabel, "Currency Symbol:", 30, 42, kLabelWidth, 21},
    {kIdCurrencySymbol, kText, nullptr, kValueRight - kValueWidth, 40, kValueWidth, 21},
    {9605, kLabel, "Currency Name:", 30, 72, kLabelWidth, 21},
    {kIdCurrencyName, kText, nullptr, kValueRight - kValueWidth, 70, kValueWidth, 21},
    {9607, kLabel, "Currency Order:", 30, 102, kLabelWidth, 21},
    {kIdCurrencyOrder, kPullDown, nullptr, kValueRight - kValueWidth, 99, kValueWidth, 21},
    {9609, kLabel, "Currency Digits:", 30, 132, kLabelWidth, 21},
    {kIdCurrencyDigits, kPullDown, nullptr, kValueRight - kValueWidth, 129, kValueWidth, 21},
    {9611, kLabel, "Decimal Symbol:", 30, 162, kLabelWidth, 21},
    {kIdDecimalSymbol, kText, nullptr, kValueRight - kValueWidth, 160, kValueWidth, 21},
    {9613, kLabel, "Thousands Symbol:", 30, 192, kLabelWidth, 21},
    {kIdThousandsSymbol, kText, nullptr, kValueRight - kValueWidth, 190, kValueWidth, 21},
    {9615, kLabel, "Printed Date Format:", 30, 222, kLabelWidth, 21},
    {kIdPrintedDateFormat, kPullDown, nullptr, kValueRight - kDateWidth, 219, kDateWidth, 21},
    {9617, kLabel, "Paper Size:", 30, 252, kLabelWidth, 21},
    {kIdPaperSize, kPullDown, nullptr, kValueRight - kValueWidth, 249, kValueWidth, 21},
};

// The two buttons share the width of the check box: 30 + 292 = 322, a gap of 8, then 330 + 292 =
// 622, which is also 30 + 592.
constexpr LLayoutControl kSecurityControls[] = {
    {kIdSecurityGroup, kGroup, "Password", 18, 12, 616, 88},
    {kIdPasswordProtect, kCheck, "Password protect access to Pursewell", 30, 38, 592, 21},
    {kIdChangePassword, kButton, "Change Your Password", 30, 68, 292, 21},
    {kIdRemovePassword, kButton, "Remove Your Password", 330, 68, 292, 21},
};

constexpr LLayoutControl kOtherControls[] = {
    {kIdSendSettingsGroup, kGroup, "Send Settings", 18, 12, 616, 62},
    {kIdEmailSettings, kButton, "Email Settings...", 30, 40, 292, 21},
    {kIdFaxSettings, kButton, "Fax Settings...", 330, 40, 292, 21},
    {kIdSessionGroup, kGroup, "When You Log Out", 18, 86, 616, 62},
    {kIdReopenAtLogin, kCheck, "Open Pursewell again at the next login if it was open", 30, 114, 592, 21},
};

// In these three lists the position of an item is the value that is stored: order 1 puts the
// symbol behind the amount, digits 3 is "$18.000", paper size 2 is Legal. Reordering or inserting
// items would change the meaning of settings already saved.
constexpr const char* kCurrencyOrders[] = {"$18.00", "18.00$", nullptr};
constexpr const char* kCurrencyDigits[] = {"$18", "$18.0", "$18.00", "$18.000", nullptr};
constexpr const char* kPaperSizes[] = {"A4", "Letter", "Legal", nullptr};

// The text promises that the other settings were saved, so OnOK goes on as after a success when it
// shows this.
constexpr const char* kDigitsRefused =
    "The number of currency digits was not changed: amounts are already entered, and each of them would change "
    "its value. The other regional settings were saved.";

}  // namespace

const LLayoutTable kRegionalOptionsTable{kRegionalControls, std::size(kRegionalControls), {}};
const LLayoutTable kSecurityOptionsTable{kSecurityControls, std::size(kSecurityControls), {}};
const LLayoutTable kOtherOptionsTable{kOtherControls, std::size(kOtherControls), {}};

// The flag is ignored and false passed on, because the OK and Cancel buttons belong to the sheet
// and not to a page.
void RegionalOptionsPageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, kRegionalOptionsTable);
}

void SecurityOptionsPageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, kSecurityOptionsTable);
}

void OtherOptionsPageLayout(LWindow* w, int x, int y, bool) { CreateLayoutTable(w, x, y, false, kOtherOptionsTable); }

// ---- Regional ----

void LRegionalOptionsPage::OnInitDialog() {
  // Keeps the settings as loaded: OnOK starts from this copy, so a field without a control on the
  // page goes back to the store unchanged.
  LoadRegionalSettings(pDocument->pStore, &stored);
  SetControlText(kIdCurrencySymbol, stored.szCurrencySymbol);
  SetControlText(kIdCurrencyName, stored.szCurrencyName);
  SetControlText(kIdDecimalSymbol, stored.szDecimalSymbol);
  SetControlText(kIdThousandsSymbol, stored.szThousandsSymbol);
  // The items have to be in the pull-downs before one of them can be selected below.
  AddPullDownItems(kIdCurrencyOrder, kCurrencyOrders);
  AddPullDownItems(kIdCurrencyDigits, kCurrencyDigits);
  for (const char* item : kPrintedDateItems) AddPullDownItem(kIdPrintedDateFormat, item);
  AddPullDownItems(kIdPaperSize, kPaperSizes);
  // Values outside the lists still need a visible item: an order other than 1 shows as "$18.00",
  // and a digit count outside 0 to 3 shows as two digits.
  SelectPullDownItem(kIdCurrencyOrder, stored.nCurrencyOrder == 1 ? 1 : 0);
  SelectPullDownItem(kIdCurrencyDigits,
                     stored.nCurrencyDigits >= 0 && stored.nCurrencyDigits <= 3 ? stored.nCurrencyDigits : 2);
  // The selected item is remembered so that OnOK can tell a choice of the user from the item that
  // was merely shown.
  nShownDateItem = PrintedDateItemOf(stored.nPrintedDateFormat, stored.nPrintedDateOrder, stored.cPrintedDateSeparator);
  SelectPullDownItem(kIdPrintedDateFormat, nShownDateItem);
  // A stored size without an item of its own (such as 23) shows as A4 and
  // is kept unless another size is chosen.
  nShownPaperItem = stored.nPaperSize == 1 || stored.nPaperSize == 2 ? stored.nPaperSize : 0;
  SelectPullDownItem(kIdPaperSize, nShownPaperItem);
}

bool LRegionalOptionsPage::OnOK() {
  // Works on a copy, so stored keeps the values from the page's opening if the save fails.
  LRegionalSettings s = stored;
  GetTrimmedControlText(kIdCurrencySymbol, s.szCurrencySymbol);
  GetTrimmedControlText(kIdCurrencyName, s.szCurrencyName);
  GetTrimmedControlText(kIdDecimalSymbol, s.szDecimalSymbol);
  GetTrimmedControlText(kIdThousandsSymbol, s.szThousandsSymbol);
  s.nCurrencyOrder = GetPullDownSelection(kIdCurrencyOrder) == 1 ? 1 : 0;
  const int digits = GetPullDownSelection(kIdCurrencyDigits);
  // A selection outside the list, such as a negative index for none, leaves the stored digit count
  // as it was.
  if (digits >= 0 && digits <= 3) s.nCurrencyDigits = digits;
  const int dateItem = GetPullDownSelection(kIdPrintedDateFormat);
  // The three date fields are rewritten together, and only for a newly chosen item, so a stored
  // combination that the list shows only approximately survives an OK.
  if (dateItem >= 0 && dateItem != nShownDateItem)
    PrintedDateOfItem(dateItem, &s.nPrintedDateFormat, &s.nPrintedDateOrder, &s.cPrintedDateSeparator);
  const int paper = GetPullDownSelection(kIdPaperSize);
  // With a stored size of 23 the page shows item 0; an untouched pull-down keeps 23, while
  // choosing Letter stores 1.
  if (paper >= 0 && paper != nShownPaperItem) s.nPaperSize = paper;

  // Both failures return before the reload below, which leaves the sheet open with the entries
  // still in the controls. Refused digits count as a success, since the rest was written.
  switch (SaveRegionalSettings(pDocument->pStore, s)) {
    case LRegionalSave::kSaved:
      break;
    case LRegionalSave::kDigitsRefused:
      ShowMessageOk(hView, kDigitsRefused, "Currency Digits");
      break;
    case LRegionalSave::kNoOptionsRow:
      return false;
    case LRegionalSave::kWriteFailed:
      ShowMessageOk(hView, "The regional settings could not be saved. Nothing was changed.", "Pursewell Settings");
      return false;
  }
  // Reads back what the store really holds; after refused digits that is the old digit count and
  // not the one chosen on the page.
  LoadRegionalSettings(pDocument->pStore, &stored);
  return true;
}

void LRegionalOptionsPage::OnHelp() { OpenWindowHelpTopic("regional"); }

// ---- Security ----

void LSecurityOptionsPage::OnInitDialog() {
  // The store decides whether the data is protected, not the EnablePassword preference, which only
  // follows it.
  bProtected = HasStoredPassword(pDocument->pStore);
  UpdateControls();
}

void LSecurityOptionsPage::UpdateControls() {
  // Sets the box even when bProtected did not change: this is what takes back the user's click
  // after a cancelled dialog.
  SetCheck(kIdPasswordProtect, bProtected ? 1 : 0);
  EnableControl(kIdChangePassword, bProtected);
  EnableControl(kIdRemovePassword, bProtected);
}

void LSecurityOptionsPage::OnChangePassword() {
  // The second argument lets the dialog tick its test e-mail box by itself once the recovery
  // address is edited.
  LPasswordDialog dialog(pDocument, true);
  // The dialog runs over the whole sheet, or over the page itself when it has no sheet. The
  // preference is written only when the dialog confirms that the password was stored.
  if (dialog.Run(pSheet ? pSheet->hView : hView) && dialog.bPasswordStored)
    SetProfileString("Settings", "EnablePassword", "1");
  // Asks the store again instead of relying on the dialog's result, so the page is right after OK,
  // Cancel and a failed write alike.
  bProtected = HasStoredPassword(pDocument->pStore);
  UpdateControls();
}

void LSecurityOptionsPage::OnRemovePassword() {
  LRemovePasswordDialog dialog(pDocument);
  // The dialog returns true only after it has found no password left in the store, so the
  // preference cannot go to "0" while one is still there.
  if (dialog.Run(pSheet ? pSheet->hView : hView)) SetProfileString("Settings", "EnablePassword", "0");
  bProtected = HasStoredPassword(pDocument->pStore);
  UpdateControls();
}

void LSecurityOptionsPage::OnProtectToggled() {
  const bool wanted = GetCheck(kIdPasswordProtect);
  // The box already agrees with the store, so there is nothing to ask.
  if (wanted == bProtected) return;
  if (!wanted) {
    // The password goes only through Remove Password; cancelled, the box
    // is ticked again.
    OnRemovePassword();
    return;
  }
  char before[kShortTextSize];
  // Must be read before the write below. The result tells a missing preference from a stored one:
  // a former "0" is written back as "0", while a missing value is deleted again and not left
  // behind as an empty string.
  const bool had = GetCurrentUserProfileString("Settings", "EnablePassword", "", before);
  SetProfileString("Settings", "EnablePassword", "1");
  OnChangePassword();
  // OnChangePassword has just refreshed bProtected from the store, so false here means that no
  // password came about, whatever the reason.
  if (!bProtected) {
    // Cancelled: no password, so the preference is put back as it was.
    if (had)
      SetProfileString("Settings", "EnablePassword", before);
    else
      DeleteProfileValue(kPreferenceCurrentUser, "Settings", "EnablePassword");
  }
}

void LSecurityOptionsPage::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kIdPasswordProtect:
      OnProtectToggled();
      return;
    case kIdChangePassword:
      OnChangePassword();
      return;
    case kIdRemovePassword:
      OnRemovePassword();
      return;
    default:
      LPropertyPage::OnCommand(command, extraDetail);
  }
}

void LSecurityOptionsPage::OnHelp() { OpenWindowHelpTopic("security"); }

// ---- Other ----

void LOtherOptionsPage::OnInitDialog() {
  SetCheck(kIdReopenAtLogin, IsProfileFlagSet("Settings", kReopenAtLoginKey) ? 1 : 0);
}

bool LOtherOptionsPage::OnOK() {
  // Writes "0" for a cleared box instead of deleting the value.
  SetProfileString("Settings", kReopenAtLoginKey, GetCheck(kIdReopenAtLogin) ? "1" : "0");
  return true;
}

void LOtherOptionsPage::OnCommand(int command, int extraDetail) {
  // As on the Security page, the dialogs open over the sheet when there is one.
  LNativeView over = pSheet ? pSheet->hView : hView;
  switch (command) {
    case kIdEmailSettings:
      // The e-mail and fax dialogs save on their own OK, so cancelling the sheet afterwards does
      // not undo them. Their results are not needed, because nothing on this page shows those
      // settings.
      RunEmailSettingsDialog(over);
      return;
    case kIdFaxSettings:
      RunFaxSettingsDialog(over);
      return;
    default:
      LPropertyPage::OnCommand(command, extraDetail);
  }
}

void LOtherOptionsPage::OnHelp() { OpenWindowHelpTopic("other"); }

// ---- The sheet ----

bool RunSettingsSheet(LProfile* document, LNativeView parentView) {
  // Pages, sheet and page data are handed around by address, so all of them are locals that live
  // until Run has returned.
  LRegionalOptionsPage regional(document);
  LSecurityOptionsPage security(document);
  LOtherOptionsPage other;
  LPropertySheet sheet;
  LDialogGenData regionalData, securityData, otherData;
  // The sizes follow from the layout tables and have to change with them. The width is 18 + 616 +
  // 18 = 652; the height is the bottom of the last group plus 12, so 12 + 278 + 12 = 302 here, 12
  // + 88 + 12 = 112 for Security and 86 + 62 + 12 = 160 for Other.
  regionalData.Init("Regional", 652, 302, RegionalOptionsPageLayout, false);
  securityData.Init("Security", 652, 112, SecurityOptionsPageLayout, false);
  otherData.Init("Other", 652, 160, OtherOptionsPageLayout, false);
  sheet.AddPage(&regional, &regionalData, nullptr);
  sheet.AddPage(&security, &securityData, nullptr);
  sheet.AddPage(&other, &otherData, nullptr);
  return sheet.Run(parentView, "Pursewell Settings", 0);
}
