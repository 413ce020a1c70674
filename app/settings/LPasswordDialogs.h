// The password over the data: the login dialog at start-up (with password
// recovery by a single-use code sent by e-mail), the Change Password
// Settings dialog that sets or changes the password, its hint and the
// recovery address, and the Remove Password dialog. What is stored and how
// is datastore/LPasswordStore.h: the password is kept as a salted slow
// hash, so it is never shown, mailed or logged, and the data file itself is
// not enciphered by it.
#pragma once

#include <cstdint>

#include "app/kit/LDialogLayout.h"
#include "datastore/LDocument.h"
#include "datastore/LPasswordStore.h"

// Controls of the login dialog.
constexpr int kIdLoginPrompt = 103;  // also the countdown line
constexpr int kIdLoginPassword = 107;
constexpr int kIdLoginHint = 109;
constexpr int kIdLoginRecovery = 110;
// Controls of the Change Password Settings dialog.
constexpr int kIdCurrentPassword = 103;
constexpr int kIdCurrentPasswordLabel = 104;
constexpr int kIdNewPassword = 106;
constexpr int kIdConfirmPassword = 108;
constexpr int kIdLetterRuleNote = 111;
constexpr int kIdPasswordHint = 112;
constexpr int kIdRecoveryAddress = 114;
constexpr int kIdSendTestEmail = 118;
// Sent by the recovery address on every change.
constexpr int kCmdRecoveryAddressChanged = 2001;
// The Remove Password dialog's input.
constexpr int kIdRemoveCurrentPassword = 104;

// After this many wrong passwords in a row every further one waits.
constexpr int kLoginFreeTries = 7;
// The wait, seconds, counted down on the prompt line.
constexpr int kLoginWaitSeconds = 10;

// The layouts of the login, Change Password Settings and Remove Password
// dialogs: each callback creates its dialog's controls from its table at their
// places (points from the origin), the standard buttons only with the flag;
// the descriptors, help topics and OK texts they run under.
void PasswordPromptLayout(LWindow* dialog, int x, int y, bool withButtons);
void ChangePasswordLayout(LWindow* dialog, int x, int y, bool withButtons);
void RemovePasswordLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kPasswordPromptTable;
extern const LLayoutTable kChangePasswordTable;
extern const LLayoutTable kRemovePasswordTable;
extern const LRecordDialogInfo kPasswordPromptDialogInfo;
extern const LRecordDialogInfo kChangePasswordDialogInfo;
extern const LRecordDialogInfo kRemovePasswordDialogInfo;

class LLoginDialog : public LRecordDialog {
 public:
  // The counter starts at the wrong tries of earlier runs (8 after a
  // lockout, else 0).
  LLoginDialog(LProfile* document, int wrongTries);

  void OnInitDialog() override;
  // The password box takes the typing once the dialog is shown.
  void OnWindowReady() override;
  // True for the stored password, or for a good recovery code once a new
  // password has been set with it; otherwise counts a wrong try.
  bool OnOK() override;
  // Refused while a wait runs.
  bool OnCancel() override;
  void OnCommand(int command, int extraDetail) override;
  // Button 110: mails a recovery code to the stored address, only through
  // the configured SMTP server over a verified encrypted connection.
  void SendPasswordRecoveryEmail();

  LProfile* pDocument;
  LPasswordSettings settings;  // hint and recovery address of the data file
  int nWrongTries;             // wrong passwords in a row, this run and earlier ones
  bool bWaiting = false;       // the wait after a wrong try runs: no input is taken
  // The wait is counted on the steady clock plus this many milliseconds;
  // a test moves it forward instead of waiting (MoveWaitClock).
  int64_t nWaitClockAheadMs = 0;
  // Moves the wait's clock forward: a running wait ends within a tenth of a
  // second once its time is spent.
  void MoveWaitClock(int64_t milliseconds) { nWaitClockAheadMs += milliseconds; }

 private:
  // Milliseconds on the wait's clock.
  int64_t WaitClockNow() const;
};

class LPasswordDialog : public LRecordDialog {
 public:
  // With a recovery code the current password is not asked for: the code,
  // checked again when the new password is stored, stands for it.
  LPasswordDialog(LProfile* document, bool autoTest, const char* recoveryCode = nullptr);

  void OnInitDialog() override;
  // The first password box to fill takes the typing once the dialog is shown.
  void OnWindowReady() override;
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  // Command 2001: the test box follows the address while it is checked
  // automatically.
  void OnEmailChanged();

  LProfile* pDocument;
  bool bAutoTest;                // the test box is still checked automatically
  const char* pRecoveryCode;     // null: the current password is asked for
  LPasswordSettings settings;    // what is stored when the dialog opens
  bool bPasswordStored = false;  // after OK: a password is stored now
};

class LRemovePasswordDialog : public LRecordDialog {
 public:
  explicit LRemovePasswordDialog(LProfile* document);

  void OnInitDialog() override;
  // The password box takes the typing once the dialog is shown.
  void OnWindowReady() override;
  bool OnOK() override;

  LProfile* pDocument;
  bool bHasPassword = false;  // a password is stored
};

// Stores the password (hashed; empty removes it), the hint and the
// recovery address and re-keys the accounts' online-banking values, in one
// write transaction (WritePasswordSettings); with a recovery code, only
// while that code is good. False when nothing was written.
bool SavePasswordSettings(LDataStore* store, const char* password, const char* hint, const char* address,
                          const char* recoveryCode = nullptr);
// Sends "Test Email" to the address over the view, after the Email
// Settings dialog when it was never confirmed (and not at all when it is
// cancelled).
void SendTestEmail(LNativeView parentView, const char* address);

// The login of the document over the view, starting at that many wrong
// tries: true when the right password (or a recovery code and a new
// password) was given, false on Cancel.
bool RunLoginDialog(LProfile* document, LNativeView parentView, int wrongTries);
// The Change Password Settings dialog over the view; true on OK.
bool RunChangePasswordDialog(LProfile* document, LNativeView parentView);
