// The "Pursewell Settings" sheet of the main window's Settings command and
// its three pages: Regional (currency, printed dates, paper size), Security
// (the password over the data) and Other (the e-mail and fax settings).
// The Regional page writes on the sheet's OK, and only when it was shown;
// the Security page writes as it goes, through the password dialogs.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/settings/LRegionalSettings.h"
#include "datastore/LDocument.h"
#include "toolkit/frame/LPropertySheet.h"

// Controls of the Regional page.
constexpr int kIdRegionalGroup = 9601;
constexpr int kIdCurrencySymbol = 9602;
constexpr int kIdCurrencyName = 9604;
constexpr int kIdCurrencyOrder = 9606;
constexpr int kIdCurrencyDigits = 9608;
constexpr int kIdDecimalSymbol = 9610;
constexpr int kIdThousandsSymbol = 9612;
constexpr int kIdPrintedDateFormat = 9614;
constexpr int kIdPaperSize = 9616;
// Controls of the Security page.
constexpr int kIdSecurityGroup = 10601;
constexpr int kIdPasswordProtect = 10602;
constexpr int kIdChangePassword = 10604;
constexpr int kIdRemovePassword = 10605;
// Controls of the Other page.
constexpr int kIdSendSettingsGroup = 11601;
constexpr int kIdEmailSettings = 11603;
constexpr int kIdFaxSettings = 11605;
constexpr int kIdSessionGroup = 11607;
constexpr int kIdReopenAtLogin = 11608;

class LRegionalOptionsPage : public LPropertyPage {
 public:
  explicit LRegionalOptionsPage(LProfile* document) : pDocument(document) {}

  void OnInitDialog() override;
  // Stores the page's values; the currency digits change only while no
  // amount is stored (a message says so otherwise). False, and the sheet
  // stays open, when nothing could be stored.
  bool OnOK() override;
  void OnHelp() override;

  LProfile* pDocument;
  LRegionalSettings stored;  // as the page opened
  int nShownDateItem = 0;    // the date item selected when the page opened
  int nShownPaperItem = 0;   // the paper item selected when the page opened
};

class LSecurityOptionsPage : public LPropertyPage {
 public:
  explicit LSecurityOptionsPage(LProfile* document) : pDocument(document) {}

  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override { return true; }
  void OnHelp() override;
  // The box shows whether a password is stored; the two buttons follow it.
  void UpdateControls();
  // The password dialogs over the sheet; the flag and Settings/EnablePassword
  // follow what is stored afterwards.
  void OnChangePassword();
  void OnRemovePassword();
  // The box was toggled: ticking asks for a password, unticking removes it;
  // a cancelled dialog puts the box and the preference back.
  void OnProtectToggled();

  LProfile* pDocument;
  bool bProtected = false;  // a password is stored
};

class LOtherOptionsPage : public LPropertyPage {
 public:
  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  // Stores the session box in Settings/ReopenAtLogin.
  bool OnOK() override;
  void OnHelp() override;
};

// Layout callbacks and tables of the pages.
void RegionalOptionsPageLayout(LWindow* page, int x, int y, bool withButtons);
void SecurityOptionsPageLayout(LWindow* page, int x, int y, bool withButtons);
void OtherOptionsPageLayout(LWindow* page, int x, int y, bool withButtons);
extern const LLayoutTable kRegionalOptionsTable;
extern const LLayoutTable kSecurityOptionsTable;
extern const LLayoutTable kOtherOptionsTable;

// Runs the sheet of the document over the view, on the Regional page; true
// when it was closed with OK (the caller then reloads the regional options
// into the document and refreshes what shows amounts and dates).
bool RunSettingsSheet(LProfile* document, LNativeView parentView);
