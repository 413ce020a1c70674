// The Add Financial Institution dialog (LAddFIDialog.h): its layout table
// and descriptor, its tips, and the checks and the write of OK.
#include "app/online/LAddFIDialog.h"

#include <iterator>

#include "app/online/LOFXDownload.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LFormat.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// Each label's id is one above that of its input, as 103 for the input 102.
constexpr LLayoutControl kInstitutionControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {105, kLabel, "ID:", 18, 48, 214, 21},
    {104, kText, nullptr, 240, 46, 222, 0},
    {107, kLabel, "ORG Name:", 18, 80, 214, 21},
    {106, kText, nullptr, 240, 78, 222, 0},
    {109, kLabel, "URL:", 18, 112, 214, 21},
    {108, kText, nullptr, 240, 110, 222, 0},
    {111, kLabel, "Port Number:", 18, 144, 214, 21},
    {110, kText, nullptr, 240, 142, 222, 0},
    {113, kLabel, "Bank ID:", 18, 176, 214, 21},
    {112, kText, nullptr, 240, 174, 222, 0},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 206, 444, 1},
};

}  // namespace

const LLayoutTable kInstitutionDialogTable{kInstitutionControls, std::size(kInstitutionControls), {222, 18, 362, 248}};

void InstitutionDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kInstitutionDialogTable);
}

const LRecordDialogInfo kInstitutionDialogInfo{"Add Financial Institution", 480,        259,
                                               InstitutionDialogLayout,     "dlgaddfi", nullptr};

namespace {

// Stored with each institution that OnOK adds; the dialog has no field for it.
constexpr int kOFXVersion = 22;

const LToolTipRecord kAddFITips[] = {
    {kIdFIName, "Enter the name of the financial institution."},
    {kIdFIId, "Enter the ID associated with the financial institution."},
    {kIdFIOrg, "Enter the organization name associated with the financial institution."},
    {kIdFIUrl, "Enter the URL used by the financial institution for accepting OFX (transaction data) requests."},
    {kIdFIPort,
     "Enter the port number used by the financial institution for accepting OFX (transaction data) requests."},
    {kIdFIBankId,
     "Enter the Bank ID associated with the financial institution, if applicable. The routing number located on "
     "your checks and/or deposit slip is commonly used for the Bank ID."},
};

// The port text: empty gives the default; otherwise digits only, 1-65535.
// False for anything else.
bool ParsePort(const char* text, int* port) {
  // The text arrives trimmed from OnOK, so a field holding only blanks should be handled here as
  // empty.
  if (!*text) {
    *port = kDefaultOFXPort;
    return true;
  }
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Tested after each digit, so a long text cannot overflow value: it is at most 65535 before a
    // step and 655359 after it. "70000" is turned down at its fifth digit.
    if (value > 65535) return false;
  }
  // Turns down "0" and "000". Leading zeros are fine otherwise: "0443" gives 443. The caller's
  // port is not written when the answer is false.
  if (value < 1) return false;
  *port = static_cast<int>(value);
  return true;
}

}  // namespace

// Both pointers are kept and used only in OnOK, so the store and the key buffer must live until
// the dialog has closed.
LAddFIDialog::LAddFIDialog(LDataStore* store, char* keyOut)
    : LRecordDialog(kInstitutionDialogInfo), pStore(store), pKeyOut(keyOut) {}

void LAddFIDialog::OnInitDialog() {
  SetToolTips(kAddFITips, static_cast<int>(std::size(kAddFITips)), nullptr, 0);
  FocusControl(kIdFIName);
}

// Reads all the fields first, then checks name, URL and port in that order and stops at the first
// that fails, with a bubble at its field. Nothing is written before all three pass. The ID,
// organization and bank ID are not checked and may be stored empty.
bool LAddFIDialog::OnOK() {
  char name[kShortTextSize], fid[kShortTextSize], org[kShortTextSize], url[kShortTextSize], portText[kShortTextSize],
      bankId[kShortTextSize];
  GetTrimmedControlText(kIdFIName, name);
  GetTrimmedControlText(kIdFIId, fid);
  GetTrimmedControlText(kIdFIOrg, org);
  GetTrimmedControlText(kIdFIUrl, url);
  GetTrimmedControlText(kIdFIPort, portText);
  GetTrimmedControlText(kIdFIBankId, bankId);
  if (!name[0]) {
    ShowBubbleTip(&bubbleTip, kIdFIName, "Please enter a name for this Financial Institution.", 0, "Name required");
    return false;
  }
  // The server receives the bank password: only an https address that the
  // download will accept is stored.
  if (!IsAcceptableOFXServerURL(url)) {
    ShowBubbleTip(&bubbleTip, kIdFIUrl,
                  "Please enter a valid URL that starts with https:// (a secure address). Your bank password is "
                  "sent to this address.",
                  0, "");
    return false;
  }
  int port = kDefaultOFXPort;
  if (!ParsePort(portText, &port)) {
    ShowBubbleTip(&bubbleTip, kIdFIPort, "Please enter a port number from 1 to 65535, or leave it empty for 443.", 0,
                  "");
    return false;
  }
  LFinancialInstitutionsTable institutions(pStore);
  // The key buffer goes straight to the table's method, so the caller should use the key only when
  // the dialog ended with OK. A failed write answers false, as a failed check does.
  if (!institutions.AddInstitution(pKeyOut, name, fid, org, url, bankId, port, false, kOFXVersion)) {
    ShowErrorMessage("The financial institution could not be saved. Nothing was changed.");
    return false;
  }
  return true;
}

// The same topic name stands in kInstitutionDialogInfo, so a renamed topic has to be changed in
// both places.
void LAddFIDialog::OnHelp() { OpenWindowHelpTopic("dlgaddfi"); }
