// The login, Change Password Settings and Remove Password dialogs with their
// layouts, the password settings' write and the test and recovery e-mails
// (LPasswordDialogs.h).
#include "app/settings/LPasswordDialogs.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "app/settings/LAddressChecks.h"
#include "app/settings/LEmailSettings.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"
#include "services/LStartupGate.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// Label 109: the dialog shows the stored hint there.
constexpr LLayoutControl kPasswordPromptControls[] = {
    {103, kLabel, "Please enter your password:", 18, 30, 444, 21, kLayoutCentred},
    {107, kText, nullptr, 144, 72, 240, 0, kLayoutPassword},
    {109, kLabel, "Password Hint", 18, 120, 444, 21},
    {110, kButton, "Send a recovery code to registered email", 18, 146, 444, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 178, 444, 1},
};

// The ids are plain numbers here while the handlers use named constants, so a changed id has to
// change in both places. Inputs inside the group end at 300 + 268 = 568, those below it at 582,
// level with the group's edge.
constexpr LLayoutControl kChangePasswordControls[] = {
    {102, kGroup, "Password", 18, 14, 564, 162},
    {104, kLabel, "Current Password:", 30, 42, 262, 21},
    {103, kText, nullptr, 300, 40, 268, 0, kLayoutPassword},
    {107, kLabel, "New Password:", 30, 84, 262, 21},
    {106, kText, nullptr, 300, 82, 268, 0, kLayoutPassword},
    {109, kLabel, "Confirm New Password:", 30, 116, 262, 21},
    {108, kText, nullptr, 300, 114, 268, 0, kLayoutPassword},
    {111, kLabel, "The new password should contain lowercase and uppercase characters.", 54, 146, 514, 21},
    {113, kLabel, "Password Hint:", 18, 188, 274, 21},
    {112, kText, nullptr, 300, 186, 282, 0},
    {115, kLabel, "Recovery Email Address:", 18, 220, 274, 21},
    {114, kText, nullptr, 300, 218, 282, 0},
    {117, kLabel, "", 18, 250, 279, 21},
    {118, kCheck, "Send a test email", 303, 250, 279, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 276, 564, 1},
};

// Label 102 is two lines high.
constexpr LLayoutControl kRemovePasswordControls[] = {
    {102, kLabel, "To remove your Pursewell password, type the existing password.", 18, 14, 444, 38},
    {105, kLabel, "Current Password:", 18, 82, 214, 21},
    {104, kText, nullptr, 240, 80, 222, 0, kLayoutPassword},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 112, 444, 1},
};

}  // namespace

const LLayoutTable kPasswordPromptTable{
    kPasswordPromptControls, std::size(kPasswordPromptControls), {194, 18, 362, 248}};
const LLayoutTable kChangePasswordTable{
    kChangePasswordControls, std::size(kChangePasswordControls), {292, 18, 482, 368}};
const LLayoutTable kRemovePasswordTable{
    kRemovePasswordControls, std::size(kRemovePasswordControls), {128, 18, 362, 248}};

// The dialog info is defined further down but read only when a dialog is built. Its okText makes
// the OK button say what it does, here "Authenticate".
void PasswordPromptLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPasswordPromptTable, kPasswordPromptDialogInfo.okText);
}

void ChangePasswordLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kChangePasswordTable, kChangePasswordDialogInfo.okText);
}

void RemovePasswordLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kRemovePasswordTable, kRemovePasswordDialogInfo.okText);
}

// The width is the separator plus 18 points on both sides: 18 + 444 + 18 = 480, and likewise 18 +
// 564 + 18 = 600 for the change dialog.
const LRecordDialogInfo kPasswordPromptDialogInfo{"Accessing Pursewell", 480,           231, PasswordPromptLayout,
                                                  "authenticate",        "Authenticate"};
const LRecordDialogInfo kChangePasswordDialogInfo{
    "Change Password Settings", 600, 329, ChangePasswordLayout, "passwordchange", "Change password"};
const LRecordDialogInfo kRemovePasswordDialogInfo{"Remove Password", 480, 165, RemovePasswordLayout, "passwordremove",
                                                  "Remove Password"};

namespace {

// Shared by the login, change and remove dialogs.
constexpr const char* kIncorrectPassword = "The password you typed is incorrect. Please retype your current password.";
constexpr const char* kRecoveryTooltip =
    "Click this button to send a password recovery email to the address you registered during setup.";
constexpr const char* kRecoveryNeedsSMTP =
    "Pursewell sends a recovery code only through an SMTP mail server over a secure connection, and its Email "
    "Settings choose another way, so no email was sent.";
// Takes the code as its one argument and is formatted into a buffer of 1024 bytes, which a longer
// text has to respect. The dialog only passes the current time to CheckRecoveryCode, so the 30
// minutes stated here must agree with the lifetime applied there.
constexpr const char* kRecoveryBody =
    "Your Pursewell password recovery code is %s.\r\n"
    "Type this code in the password box of the Accessing Pursewell window within 30 minutes and press "
    "Authenticate: Pursewell then asks you for a new password. The code works only once.\r\n"
    "If you did not ask for this code, you can ignore this email: your password has not changed.";
constexpr const char* kTestEmailBody =
    "This is a test message from Pursewell Personal Finance Software to test that your email works.";

// A secret typed into a buffer does not outlive its use there.
void Scrub(char* text, size_t size) { std::memset(text, 0, size); }

// Looks for one character in the inclusive range. With 'a' to 'z', "ABC1" gives false and "ABc1"
// gives true; an empty text gives false. Accented letters lie outside the ranges used here and do
// not count.
bool HasLetter(const char* text, char first, char last) {
  for (const char* p = text; *p; ++p)
    if (*p >= first && *p <= last) return true;
  return false;
}

}  // namespace

// Both writers come through here: the change dialog with its recovery code or null, the remove
// dialog with empty strings for everything. Each of them reads the store again afterwards and does
// not rely on the result alone.
bool SavePasswordSettings(LDataStore* store, const char* password, const char* hint, const char* address,
                          const char* recoveryCode) {
  return WritePasswordSettings(store, password, hint, address, recoveryCode);
}

void SendTestEmail(LNativeView parentView, const char* address) {
  // Someone who has never confirmed how mail is sent is asked first; cancelling that dialog means
  // no test message. Once it was confirmed, the left side is false and the dialog is skipped.
  if (!WasEmailSettingsDialogConfirmed() && !RunEmailSettingsDialog(parentView)) return;
  // The message carries no secret, so any configured way of sending will do. The result is dropped
  // because the password settings are already saved by then.
  SendProgramEmail(parentView, address, "Test Email", kTestEmailBody);
}

// ---- Login ----

LLoginDialog::LLoginDialog(LProfile* document, int wrongTries)
    : LRecordDialog(kPasswordPromptDialogInfo), pDocument(document), nWrongTries(wrongTries) {}

void LLoginDialog::OnInitDialog() {
  // Stays in the member because OnOK and the recovery button need the hint and the address later.
  LoadPasswordSettings(pDocument->pStore, &settings);
  char hint[kShortTextSize];
  SNPrintf(hint, sizeof hint, "Password Hint: %s", settings.strHint.c_str());
  SetStaticText(kIdLoginHint, hint);
  // The hint stays hidden until a first wrong password, whereas the recovery button is offered at
  // once if an address is registered.
  ShowControl(kIdLoginHint, false);
  ShowControl(kIdLoginRecovery, !settings.strAddress.IsEmpty());
  SetToolTip(kIdLoginRecovery, kRecoveryTooltip, nullptr, 0);
}

void LLoginDialog::OnWindowReady() { FocusControl(kIdLoginPassword); }

// During the wait OnOK is still running its countdown, so the dialog must not be closed underneath
// it.
bool LLoginDialog::OnCancel() { return !bWaiting; }

int64_t LLoginDialog::WaitClockNow() const {
  using namespace std::chrono;
  // A steady clock does not follow changes of the system time, so setting the computer's clock
  // neither shortens nor prolongs the wait. The offset is added on top: raising it by 1000 during
  // a wait brings the end one second nearer.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + nWaitClockAheadMs;
}

bool LLoginDialog::OnOK() {
  // The window keeps handling input during the countdown, so a second OK could arrive inside the
  // first; it must not count as another try.
  if (bWaiting) return false;
  LDataStore* store = pDocument->pStore;
  char typed[kShortTextSize];
  GetControlText(kIdLoginPassword, typed, sizeof typed);
  // The password is tested first, so one that happens to look like a recovery code still works as
  // a password.
  bool opened = VerifyStoredPassword(store, typed);
  // A recovery code stands for the password only long enough to set a new one.
  if (!opened && LooksLikeRecoveryCode(typed) && CheckRecoveryCode(store, typed, std::time(nullptr))) {
    // The change dialog keeps the pointer to typed and uses it when it saves, so the buffer may be
    // cleared only after Run has returned.
    LPasswordDialog change(pDocument, false, typed);
    const bool changed = change.Run(hView);
    Scrub(typed, sizeof typed);
    SetControlText(kIdLoginPassword, "");
    // Giving up the new password leaves the login closed, but does not count as a wrong try.
    if (!changed) return false;
    opened = true;
  }
  Scrub(typed, sizeof typed);
  if (opened) {
    // A successful login removes the mark that the first penalised try sets below.
    if (ProfileValueExists("Settings", "Identity")) DeleteProfileValueAndSecret("Settings", "Identity");
    return true;
  }

  // The count starts from the constructor's wrongTries, so tries made before this dialog opened
  // weigh in. With seven free tries, numbers 1 to 7 get only the balloon and number 8 starts the
  // first wait.
  ++nWrongTries;
  if (nWrongTries <= kLoginFreeTries) {
    ShowBubbleTip(&bubbleTip, kIdLoginPassword, kIncorrectPassword, 0, nullptr);
  } else {
    // From the eighth wrong password on, in this run and the next ones,
    // every wrong password waits.
    if (nWrongTries == kLoginFreeTries + 1) SetProfileString("Settings", "Identity", "0");
    // The balloon belongs to the password box, which is hidden next.
    HideBubbleTip(&bubbleTip);
    bWaiting = true;
    for (int id : {kIdLoginPassword, kIdLoginHint, kIdLoginRecovery}) ShowControl(id, false);
    for (int id : {kCmdOK, kCmdCancel}) EnableControl(id, false);
    // The end is fixed once and the remaining time measured against it, so slow rounds of the loop
    // do not add up to a longer wait.
    const int64_t end = WaitClockNow() + int64_t{kLoginWaitSeconds} * 1000;
    int shown = 0;
    for (int64_t left = end - WaitClockNow(); left > 0; left = end - WaitClockNow()) {
      // Rounds up to whole seconds: 9001 to 10000 ms left show as 10 and the last millisecond as
      // 1, so the line never says 0. The text is set only when this number changes.
      const int n = static_cast<int>((left + 999) / 1000);
      if (n != shown) {
        char line[kShortTextSize];
        SNPrintf(line, sizeof line, "Incorrect password.  Please wait ... %d %s", n, n == 1 ? "second" : "seconds");
        SetStaticText(kIdLoginPrompt, line);
        shown = n;
      }
      // Up to the next whole second, looking at the clock every tenth.
      const int64_t untilNextSecond = left - int64_t{n - 1} * 1000;
      // With 9450 ms left, n is 10 and the next change is 450 ms away, so the step is 100 ms; with
      // 9050 left it is 50. When the wait answers false, the handler leaves at once without
      // touching the controls again.
      if (!WaitWhileOpen(static_cast<int>(std::min<int64_t>(untilNextSecond, 100)))) return false;
    }
    // The waiting state ends before the buttons are enabled, so that OK and Cancel work again as
    // soon as they can be pressed.
    bWaiting = false;
    SetStaticText(kIdLoginPrompt, "Please enter your password:");
    ShowControl(kIdLoginPassword, true);
    for (int id : {kCmdOK, kCmdCancel}) EnableControl(id, true);
  }
  // Reached after the balloon as well as after the countdown: from the first wrong password on, a
  // stored hint is visible. After a wait this also brings back the controls hidden above.
  ShowControl(kIdLoginHint, !settings.strHint.IsEmpty());
  ShowControl(kIdLoginRecovery, !settings.strAddress.IsEmpty());
  FocusControl(kIdLoginPassword);
  // The selected text is replaced by the next key typed.
  SelectAllText(kIdLoginPassword);
  return false;
}

void LLoginDialog::OnCommand(int command, int extraDetail) {
  // During a wait the command does not start a mail, even if it arrives while the button is
  // hidden.
  if (command == kIdLoginRecovery && !bWaiting) {
    SendPasswordRecoveryEmail();
    return;
  }
  LRecordDialog::OnCommand(command, extraDetail);
}

void LLoginDialog::SendPasswordRecoveryEmail() {
  // The button is hidden without an address; the check also covers a command that arrives in
  // another way.
  if (settings.strAddress.IsEmpty()) return;
  // The code is mailed only where no one at this keyboard can read or
  // redirect it: not through the desktop's mail program, whose draft shows
  // it here, nor through a way of sending that may go unencrypted. Nothing
  // is started otherwise, and the Email Settings are not offered from here.
  if (!IsSMTPServerMethodChosen()) {
    ShowBubbleTip(&bubbleTip, kIdLoginRecovery, kRecoveryNeedsSMTP, 0, nullptr);
    return;
  }
  LDataStore* store = pDocument->pStore;
  char code[kShortTextSize];
  // The code is put in the store before the mail leaves, so that it already works when the message
  // arrives. Every outcome other than a sent mail therefore has to revoke it below.
  if (!IssueRecoveryCode(store, code)) {
    ShowBubbleTip(&bubbleTip, kIdLoginRecovery, "Pursewell could not prepare a recovery code.", 0, nullptr);
    return;
  }
  char body[1024];
  SNPrintf(body, sizeof body, kRecoveryBody, code);
  // The code is now in body, which is cleared in turn as soon as the send returns.
  Scrub(code, sizeof code);
  // The last argument restricts the send to the verified SMTP connection, since the body carries
  // the code.
  const LTaskResult result =
      SendProgramEmail(hView, settings.strAddress.c_str(), "Pursewell password recovery", body, true);
  Scrub(body, sizeof body);
  if (result == kTaskDone) {
    ShowBubbleTip(&bubbleTip, kIdLoginRecovery,
                  "Pursewell has sent a recovery code to your email address. Type the code in the box above and "
                  "press Authenticate to set a new password.",
                  0, nullptr);
    return;
  }
  // A code that was not sent serves no one.
  RevokeRecoveryCode(store);
  // The user stopped the send and needs no balloon about it; the code has been revoked all the
  // same.
  if (result == kTaskStopped) return;
  ShowBubbleTip(&bubbleTip, kIdLoginRecovery, "Pursewell failed to send a recovery code to your email address.", 0,
                nullptr);
}

// ---- Change Password Settings ----

LPasswordDialog::LPasswordDialog(LProfile* document, bool autoTest, const char* recoveryCode)
    : LRecordDialog(kChangePasswordDialogInfo), pDocument(document), bAutoTest(autoTest), pRecoveryCode(recoveryCode) {}

void LPasswordDialog::OnInitDialog() {
  LoadPasswordSettings(pDocument->pStore, &settings);
  // The box is disabled in the two cases in which OnOK does not check it: no password is stored
  // yet, or a recovery code stands for it.
  if (!settings.bHasPassword || pRecoveryCode) {
    EnableControl(kIdCurrentPasswordLabel, false);
    EnableControl(kIdCurrentPassword, false);
  }
  // Replaces the button text that the layout took from the dialog info.
  if (!settings.bHasPassword) SetButtonText(kCmdOK, "Add password");
  SetControlText(kIdPasswordHint, settings.strHint.c_str());
  SetControlText(kIdRecoveryAddress, settings.strAddress.c_str());
  // The rule about letters is greyed until a password breaks it; OnOK then enables the note.
  EnableControl(kIdLetterRuleNote, false);
  // Set only after the stored address was filled in, so that edits are what should tick the test
  // box.
  SetTextChangedCommand(kIdRecoveryAddress, kCmdRecoveryAddressChanged);
  // A test mail sent while recovering could open the Email Settings to
  // whoever sits at the login.
  if (pRecoveryCode) ShowControl(kIdSendTestEmail, false);
  static const LToolTipRecord kTips[] = {
      {kIdCurrentPassword, "Please type your current password."},
      {kIdNewPassword, "Please type your new password."},
      {kIdConfirmPassword, "Please re-type your new password."},
      {kIdPasswordHint, "Please type a password hint."},
      {kIdRecoveryAddress, "Please type your email address where you want to receive your password."},
  };
  // The count has to match the number of entries in kTips.
  SetToolTips(kTips, 5, nullptr, 0);
}

void LPasswordDialog::OnWindowReady() {
  // Focus goes to the first box that can be used, as the current password is disabled in the other
  // cases.
  FocusControl(settings.bHasPassword && !pRecoveryCode ? kIdCurrentPassword : kIdNewPassword);
}

void LPasswordDialog::OnUpdateControls() {
  char address[kShortTextSize];
  GetControlText(kIdRecoveryAddress, address, sizeof address);
  // Looks at the untrimmed text, so blanks alone enable the box; OnOK trims the address and checks
  // again that something is left before it sends.
  EnableControl(kIdSendTestEmail, address[0] != '\0' && !pRecoveryCode);
}

void LPasswordDialog::OnEmailChanged() {
  OnUpdateControls();
  // Editing the address ticks the test box, but only until the user unticks it once: OnCommand
  // then clears bAutoTest for the rest of the dialog.
  if (bAutoTest && !GetCheck(kIdSendTestEmail)) SetCheck(kIdSendTestEmail, 1);
}

void LPasswordDialog::OnCommand(int command, int extraDetail) {
  if (command == kCmdRecoveryAddressChanged) {
    OnEmailChanged();
    return;
  }
  if (command == kIdSendTestEmail && !GetCheck(kIdSendTestEmail)) bAutoTest = false;
  LRecordDialog::OnCommand(command, extraDetail);
}

bool LPasswordDialog::OnOK() {
  char current[kShortTextSize], fresh[kShortTextSize], confirm[kShortTextSize], hint[kShortTextSize],
      address[kShortTextSize];
  GetControlText(kIdCurrentPassword, current, sizeof current);
  GetControlText(kIdNewPassword, fresh, sizeof fresh);
  GetControlText(kIdConfirmPassword, confirm, sizeof confirm);
  GetTrimmedControlText(kIdPasswordHint, hint);
  GetTrimmedControlText(kIdRecoveryAddress, address);
  LDataStore* store = pDocument->pStore;
  // Every refusal with a balloon goes through here, so no early return forgets to clear the three
  // password buffers. It returns false so that a check can refuse in a single statement.
  auto refuse = [&](int id, const char* text) {
    Scrub(current, sizeof current);
    Scrub(fresh, sizeof fresh);
    Scrub(confirm, sizeof confirm);
    ShowBubbleTip(&bubbleTip, id, text, 0, nullptr);
    return false;
  };
  // 1. The current password, unless none is stored or a recovery code
  // stands for it.
  if (!pRecoveryCode && settings.bHasPassword && !VerifyStoredPassword(store, current))
    return refuse(kIdCurrentPassword, kIncorrectPassword);
  // 2-5. The new password.
  if (!fresh[0]) return refuse(kIdNewPassword, "Please type the new password in both boxes.");
  // The comparison is exact, including case and blanks, and the passwords are deliberately read
  // without trimming, unlike the hint and the address.
  if (std::strcmp(fresh, confirm) != 0)
    return refuse(kIdConfirmPassword,
                  "The password you typed do not match. Please retype the new password in both boxes.");
  // "abcDe" with 5 is refused, "abcDef" with 6 passes this check and the next one.
  if (std::strlen(fresh) < 6)
    return refuse(kIdNewPassword, "Please enter a password that has a minimum of 6 characters.");
  if (!HasLetter(fresh, 'a', 'z') || !HasLetter(fresh, 'A', 'Z')) {
    EnableControl(kIdLetterRuleNote, true);
    return refuse(kIdNewPassword, "Please enter at least one uppercase and lowercase character.");
  }
  // 6. The recovery address.
  if (address[0] && !ValidateAddressList(address))
    return refuse(kIdRecoveryAddress, "The email address you entered is not valid. Please retype the email address.");
  // Reads the settings once more before anything is written, so an unreadable store ends the
  // dialog's attempt here. Only the success counts; the values are not used.
  LPasswordSettings stored;
  if (!LoadPasswordSettings(store, &stored)) {
    Scrub(current, sizeof current);
    Scrub(fresh, sizeof fresh);
    Scrub(confirm, sizeof confirm);
    LMessageBox box(hView, "Failed to saved data", "Save password settings");
    box.style = kAlertStyleCritical;
    box.Show();
    return false;
  }
  // The new password must also open the store after the write. Only then is the change reported as
  // done.
  if (!SavePasswordSettings(store, fresh, hint, address, pRecoveryCode) || !VerifyStoredPassword(store, fresh))
    return refuse(kIdNewPassword,
                  "Failed to change the current password. Please close the dialog and restart Pursewell.");
  Scrub(current, sizeof current);
  Scrub(fresh, sizeof fresh);
  Scrub(confirm, sizeof confirm);
  // Tells the Security page that a password was really stored; it sets EnablePassword only then.
  bPasswordStored = true;
  // Comes after the save, so a failed or cancelled test mail cannot undo the new password. While
  // recovering, the box is hidden and the login passes false for autoTest, so nothing ticks it.
  if (address[0] && GetCheck(kIdSendTestEmail)) SendTestEmail(hView, address);
  return true;
}

// ---- Remove Password ----

LRemovePasswordDialog::LRemovePasswordDialog(LProfile* document)
    : LRecordDialog(kRemovePasswordDialogInfo), pDocument(document) {}

// Read once on opening. If no password is stored, OnOK refuses whatever is typed.
void LRemovePasswordDialog::OnInitDialog() { bHasPassword = HasStoredPassword(pDocument->pStore); }

void LRemovePasswordDialog::OnWindowReady() { FocusControl(kIdRemoveCurrentPassword); }

bool LRemovePasswordDialog::OnOK() {
  LDataStore* store = pDocument->pStore;
  char typed[kShortTextSize];
  GetControlText(kIdRemoveCurrentPassword, typed, sizeof typed);
  // Kept in a variable so that the typed text can be cleared before either branch goes on.
  const bool right = bHasPassword && VerifyStoredPassword(store, typed);
  Scrub(typed, sizeof typed);
  if (!right) {
    ShowBubbleTip(&bubbleTip, kIdRemoveCurrentPassword, kIncorrectPassword, 0, nullptr);
    // The box keeps the keys, its text selected for the next try.
    FocusControl(kIdRemoveCurrentPassword);
    SelectAllText(kIdRemoveCurrentPassword);
    return false;
  }
  // Empty strings remove the hint and the recovery address along with the password. The second
  // test makes sure that the store no longer holds a password before success is reported.
  if (!SavePasswordSettings(store, "", "", "") || HasStoredPassword(store)) {
    ShowBubbleTip(&bubbleTip, kIdRemoveCurrentPassword,
                  "Failed to remove the password. Please close the dialog and restart Pursewell.", 0, nullptr);
    return false;
  }
  return true;
}

// The caller supplies the wrong tries already made, so a new dialog can begin with the wait
// instead of a fresh set of free tries.
bool RunLoginDialog(LProfile* document, LNativeView parentView, int wrongTries) {
  LLoginDialog dialog(document, wrongTries);
  return dialog.Run(parentView);
}

bool RunChangePasswordDialog(LProfile* document, LNativeView parentView) {
  // No recovery code is passed, so a stored password has to be typed first; the login dialog is
  // the one that passes a code.
  LPasswordDialog dialog(document, true);
  return dialog.Run(parentView);
}
