// The e-mail front end: the sending progress dialog, the first-run
// defaults and the Email Settings dialog (LEmailSettings.h).
#include "app/settings/LEmailSettings.h"

#include <cstring>
#include <iterator>

#include "app/settings/LAddressChecks.h"
#include "services/LHelpTopics.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"

namespace {

using namespace layout_kinds;

// Sends mail behind a progress dialog and lets the user choose how mail is sent. The choice lives
// in the "Email" section of the user's preferences, which is the state shared by everything here:
// SetDefaultEmailSettings seeds it once, the settings dialog loads it in OnInitDialog and stores
// it in OnOK, and SendProgramEmail takes the sender from it. Seeding comes before reading in both
// the dialog and the sending. OnOK makes all its checks before its first write, so a refused
// dialog leaves the preferences as they were.
constexpr const char* kEmailSection = "Email";
constexpr int kEmailSettingsHelpArticle = 10018;

// Positions from the layout origin, in points.
constexpr LLayoutControl kEmailSettingsControls[] = {
    {kIdMailMethodGroup, kGroup, "Send Method", 18, 14, 604, 318},
    {kIdUseMailProgram, kRadio, "Use your desktop's mail program to send email", 30, 40, 578, 21},
    {kIdUseSendmail, kRadio, "Use sendmail unix default script", 30, 66, 578, 21},
    {kIdSendDirectly, kRadio, "Send directly to other side (work as own SMTP server)", 30, 92, 578, 21},
    {kIdUseSMTPServer, kRadio, "Use SMTP to send email directly to the mail server", 30, 118, 578, 21},
    {kIdSMTPHostLabel, kLabel, "SMTP Mail Host:", 54, 156, 154, 21},
    {kIdSMTPHost, kCombo, nullptr, 208, 154, 400, 24},
    {kIdSMTPUserNameLabel, kLabel, "User Name:", 54, 188, 146, 21},
    {kIdSMTPUserName, kText, nullptr, 208, 186, 240, 21},
    {kIdSMTPPasswordLabel, kLabel, "Password:", 54, 220, 146, 21},
    {kIdSMTPPassword, kText, nullptr, 208, 218, 240, 21, kLayoutPassword},
    {kIdSMTPPasswordNote, kLabel, "A saved password can be read by anyone who can read your files.", 54, 246, 554, 21},
    // Mail always goes encrypted when the server offers it; ticked, it goes
    // only so.
    {kIdUseSecureConnection, kCheck, "Always use a secure connection", 54, 276, 554, 21},
    {kIdSendDirectlyWhenDown, kCheck, "If server is down, attempt to send directly", 54, 302, 554, 21},
    {kIdReplyGroup, kGroup, "Default Reply Email", 18, 342, 604, 62},
    {kIdReplyAddressLabel, kLabel, "Default reply email:", 30, 370, 170, 21},
    {kIdReplyAddress, kText, nullptr, 208, 368, 400, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 414, 604, 1},
};

// A flag of the Email preferences: set when its text is not empty and does
// not start with '0'.
bool IsEmailFlagSet(const char* key) {
  // A missing key reads as the empty default and so counts as off. "1" and "yes" are on, "0" and
  // "01" are off, since only the first character is looked at.
  char value[kShortTextSize];
  GetCurrentUserProfileString(kEmailSection, key, "", value);
  return value[0] && value[0] != '0';
}

void SetEmailFlag(const char* key, bool on) { SetProfileString(kEmailSection, key, on ? "1" : "0"); }

// The knowledge-base page of the dialog; empty when no help host is set up.
void MakeHelpURL(char url[kShortTextSize]) { MakeKnowledgeBaseOrLocalURL(url, kEmailSettingsHelpArticle); }

}  // namespace

const LLayoutTable kEmailSettingsTable{kEmailSettingsControls, std::size(kEmailSettingsControls), {430, 18, 522, 408}};

void EmailSettingsLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kEmailSettingsTable);
}

const LRecordDialogInfo kEmailSettingsDialogInfo{"Email Settings", 640, 467, EmailSettingsLayout, nullptr, nullptr};

// The list has a form that the dialog relies on: the heading is item 0, "-" stands for a separator
// line, and null ends it. The text in brackets is the host that OnOK stores, and it may carry a
// port, as in "[smtp.mail.att.net:465]". Several names may share a host; when the dialog opens
// again the first of them is selected, so a new entry's position matters.
const char* const kSMTPProviderPresets[] = {
    kSMTPPresetHeading,
    "Gmail [smtp.gmail.com]",
    "Outlook.com [smtp-mail.outlook.com]",
    "Yahoo Mail [smtp.mail.yahoo.com]",
    "iCloud Mail [smtp.mail.me.com]",
    "AOL Mail [smtp.aol.com]",
    "Microsoft 365 [smtp.office365.com]",
    "Zoho Mail [smtp.zoho.com]",
    "GMX [mail.gmx.com]",
    "Fastmail [smtp.fastmail.com]",
    "-",
    "1&1 IONOS [smtp.ionos.com]",
    "AOL [smtp.aol.com]",
    "AT&T [smtp.mail.att.net:465]",
    "Bell Canada [smtphm.sympatico.ca]",
    "BT Internet [mail.btinternet.com]",
    "Comcast Xfinity [smtp.comcast.net]",
    "Cox [smtp.cox.net]",
    "EarthLink [smtpauth.earthlink.net]",
    "Fastmail.com [smtp.fastmail.com]",
    "Free [smtp.free.fr]",
    "GMX.com [mail.gmx.com]",
    "GMX.net [mail.gmx.net]",
    "GoDaddy Workspace [smtpout.secureserver.net]",
    "Google Gmail [smtp.gmail.com]",
    "Google Workspace [smtp.gmail.com]",
    "Hotmail [smtp-mail.outlook.com]",
    "iCloud [smtp.mail.me.com]",
    "La Poste [smtp.laposte.net]",
    "Libero [smtp.libero.it]",
    "Mail.com [smtp.mail.com]",
    "Mail.ru [smtp.mail.ru]",
    "mailbox.org [smtp.mailbox.org]",
    "Microsoft Office 365 [smtp.office365.com]",
    "MSN [smtp-mail.outlook.com]",
    "Orange [smtp.orange.fr]",
    "Outlook [smtp-mail.outlook.com]",
    "Posteo [posteo.de]",
    "Rackspace [secure.emailsrvr.com]",
    "Runbox [mail.runbox.com]",
    "Seznam [smtp.seznam.cz]",
    "SFR [smtp.sfr.fr]",
    "Spectrum [mobile.charter.net]",
    "T-Online [securesmtp.t-online.de]",
    "Telenet [smtp.telenet.be]",
    "Tiscali [smtp.tiscali.it]",
    "Virgin Media [smtp.virginmedia.com]",
    "WEB.DE [smtp.web.de]",
    "Windstream [smtp.windstream.net]",
    "Yahoo [smtp.mail.yahoo.com]",
    "Yandex [smtp.yandex.com]",
    "Ziggo [smtp.ziggo.nl]",
    "Zoho [smtp.zoho.com]",
    "Zoho Europe [smtp.zoho.eu]",
    nullptr,
};

// ---- Sending ----

LSendEmailProgressDialog::LSendEmailProgressDialog(const char* title, LEmailRequest* request, bool verifiedSMTPOnly)
    : LProgressDialog(title), pRequest(request), bVerifiedSMTPOnly(verifiedSMTPOnly) {}

// The result is kept in nResult as well as returned, because SendProgramEmail reads it from the
// dialog after Run has ended.
LTaskResult LSendEmailProgressDialog::RunTask() {
  nResult = bVerifiedSMTPOnly ? SendEmailOverVerifiedSMTP(*this, *pRequest) : SendEmail(*this, *pRequest);
  return nResult;
}

void SetDefaultEmailSettings() {
  // The mark is written before the system's settings are looked up, so the lookup happens once
  // even when it finds nothing, and values the user clears later are not filled in again.
  if (IsEmailFlagSet("DefaultsSet")) return;
  SetProfileString(kEmailSection, "DefaultsSet", "1");
  char host[kShortTextSize], account[kShortTextSize];
  // Host and account are taken together or not at all; a host without an account leaves both
  // preferences untouched.
  if (GetSystemMailSettings(host, account) && host[0] && account[0]) {
    SetProfileString(kEmailSection, "MailSMTPHost", host);
    SetProfileString(kEmailSection, "ReplyToEmail", account);
  }
}

bool WasEmailSettingsDialogConfirmed() { return IsEmailFlagSet("SetViewed"); }

LTaskResult SendProgramEmail(LNativeView parentView, const char* recipient, const char* subject, const char* body,
                             bool verifiedSMTPOnly) {
  // Must come before ReplyToEmail is read below: on a first run this call may be what stores that
  // address, and the sender would otherwise be empty.
  SetDefaultEmailSettings();
  LEmailRequest request;
  request.strRecipients.Assign(recipient);
  request.strSubject.Assign(subject);
  request.strBody.Assign(body);
  GetCurrentUserProfileString(kEmailSection, "ReplyToEmail", "", request.szSender);
  LSendEmailProgressDialog progress("Sending Email", &request, verifiedSMTPOnly);
  // Set before Run so that a dialog that ends without RunTask having stored a result reports
  // failure.
  progress.nResult = kTaskFailed;
  progress.Run(parentView);
  // The body may carry a secret: it does not outlive the send.
  if (request.strBody.pBuffer) std::memset(request.strBody.pBuffer, 0, request.strBody.nLength);
  return progress.nResult;
}

// ---- The Email Settings dialog ----

LEmailSettingsDialog::LEmailSettingsDialog() : LRecordDialog(kEmailSettingsDialogInfo) {}

void LEmailSettingsDialog::OnInitDialog() {
  SetDefaultEmailSettings();
  // The method flags are tried in a fixed order, and the first one set wins: direct sending, then
  // SMTP, then sendmail. With none of them set, as on a first run, the mail program stays
  // selected.
  int method = kIdUseMailProgram;
  if (IsEmailFlagSet("SendDirect"))
    method = kIdSendDirectly;
  else if (IsEmailFlagSet("UseSMTPHost"))
    method = kIdUseSMTPServer;
  else if (IsEmailFlagSet("UseSendMail"))
    method = kIdUseSendmail;
  SetButtonState(method, 1);
  SetCheck(kIdSendDirectlyWhenDown, IsEmailFlagSet("SMTPDownSend") ? 1 : 0);
  SetComboPrompt(kIdSMTPHost, "e.g., smtp.example.com");
  SetInputPrompt(kIdReplyAddress, "e.g., you@example.com");
  for (const char* const* item = kSMTPProviderPresets; *item; ++item) {
    if (std::strcmp(*item, "-") == 0)
      AddComboSeparator(kIdSMTPHost);
    else
      AddComboItem(kIdSMTPHost, *item);
  }
  char text[kShortTextSize];
  GetCurrentUserProfileString(kEmailSection, "ReplyToEmail", "", text);
  SetControlText(kIdReplyAddress, text);
  GetCurrentUserProfileString(kEmailSection, "MailSMTPHost", "", text);
  if (text[0]) {
    char bracketed[kShortTextSize], item[kShortTextSize];
    // The brackets are part of the search so that only a whole host matches. A stored "gmx.com"
    // becomes "[gmx.com]", which is not found in "GMX [mail.gmx.com]"; without the brackets it
    // would be.
    SNPrintf(bracketed, sizeof bracketed, "[%s]", text);
    int found = -1;
    // Starts at 1 to pass over the heading and stops at the first match. "smtp.gmail.com"
    // therefore shows as "Gmail" even if "Google Workspace" was chosen. A host that no preset
    // holds goes into the box as plain text.
    for (int i = 1, count = GetComboItemCount(kIdSMTPHost); i < count && found < 0; ++i) {
      GetComboItemText(kIdSMTPHost, i, item);
      if (std::strstr(item, bracketed)) found = i;
    }
    if (found >= 0)
      SelectComboItem(kIdSMTPHost, found);
    else
      SetComboText(kIdSMTPHost, text);
  }
  // Set once the stored host is in place; from here on a choice in the list reaches OnCommand as
  // kCmdSMTPPresetChosen.
  SetComboSelectionCommand(kIdSMTPHost, kCmdSMTPPresetChosen);
  GetCurrentUserProfileString(kEmailSection, "SMTPUserName", "", text);
  SetControlText(kIdSMTPUserName, text);
  GetProfileSecret(kEmailSection, "SMTPPassword", text);
  SetControlText(kIdSMTPPassword, text);
  // The buffer held the password in plain text, so it is cleared as soon as the control has it.
  std::memset(text, 0, sizeof text);
  // Comes after the host has been selected, so the box opens with the stored value and not with
  // one derived from a preset.
  SetCheck(kIdUseSecureConnection, IsEmailFlagSet("UseSSL") ? 1 : 0);
  char url[kShortTextSize];
  MakeHelpURL(url);
  // The Help button is shown only when there is a page to open; OnHelp makes the same test again
  // before opening it.
  ShowControl(kCmdHelp, url[0] != '\0');
}

void LEmailSettingsDialog::OnUpdateControls() {
  EnableControl(kIdUseMailProgram, true);
  // The server fields follow the SMTP choice alone. Disabling them does not keep them from being
  // saved: OnOK stores host, user name and password whichever method is chosen.
  const bool smtp = GetCheck(kIdUseSMTPServer);
  for (int id : {kIdSMTPHost, kIdSMTPHostLabel, kIdSMTPUserName, kIdSMTPUserNameLabel, kIdSMTPPassword,
                 kIdSMTPPasswordLabel, kIdSMTPPasswordNote, kIdUseSecureConnection, kIdSendDirectlyWhenDown})
    EnableControl(id, smtp);
  // The reply address is enabled for the same two methods for which OnOK demands one, so a
  // required field can be typed into.
  const bool reply = smtp || GetCheck(kIdSendDirectly);
  EnableControl(kIdReplyAddress, reply);
  EnableControl(kIdReplyAddressLabel, reply);
}

void LEmailSettingsDialog::OnCommand(int command, int extraDetail) {
  // The selection test leaves the box alone when the list has no item selected, as with a host
  // typed by hand.
  if (command == kCmdSMTPPresetChosen && GetComboSelection(kIdSMTPHost) >= 0) {
    // A server reached on port 25 takes no encrypted connection.
    char text[kShortTextSize];
    GetComboText(kIdSMTPHost, text);
    // Each choice sets the box afresh, replacing what the user had ticked.
    // "[smtp.mail.att.net:465]" has no ":25" and ticks it, as does a preset without a port.
    SetCheck(kIdUseSecureConnection, std::strstr(text, ":25") ? 0 : 1);
  }
  // The base class gets every command, the preset one included, so OK, Cancel and Help go on
  // working.
  LRecordDialog::OnCommand(command, extraDetail);
}

bool LEmailSettingsDialog::OnOK() {
  // 1. The host: the text in brackets of a preset, else the typed text.
  char text[kShortTextSize], host[kShortTextSize] = "";
  GetComboText(kIdSMTPHost, text);
  TrimBlanks(text);
  // The heading is a prompt and not a server, so choosing it leaves the host empty, which is
  // refused below when SMTP is chosen.
  if (text[0] && std::strcmp(text, kSMTPPresetHeading) != 0) {
    const char* open = std::strchr(text, '[');
    if (open) {
      const char* close = std::strchr(open, ']');
      // For "Gmail [smtp.gmail.com]" the brackets stand at 6 and 21, so n is 21 - 6 - 1 = 14, the
      // length of "smtp.gmail.com". Without a closing bracket the rest of the text is taken.
      const size_t n = close ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
      // The bound counts the terminator, hence n + 1, and is capped at the size of host.
      CopyStringBounded(host, open + 1, n + 1 < sizeof host ? n + 1 : sizeof host);
      TrimBlanks(host);
    } else {
      CopyStringBounded(host, text, sizeof host);
    }
  }
  // 2. The account and the reply address.
  char user[kShortTextSize], password[kShortTextSize], reply[kShortTextSize];
  GetTrimmedControlText(kIdSMTPUserName, user);
  GetTrimmedControlText(kIdSMTPPassword, password);
  GetTrimmedControlText(kIdReplyAddress, reply);
  const bool smtp = GetCheck(kIdUseSMTPServer), direct = GetCheck(kIdSendDirectly);
  // Every refusal goes through here, so the password copy is cleared on those ways out too; the
  // success path clears it after storing it. The false it returns becomes the result of OnOK and
  // keeps the dialog open.
  auto refuse = [&](int id, const char* message) {
    std::memset(password, 0, sizeof password);
    ShowBubbleTip(&bubbleTip, id, message, 0, nullptr);
    return false;
  };
  // 3. A reply address for the methods that send themselves.
  if (smtp || direct) {
    // Tested apart from the validity check, which would refuse an empty text as well, so that the
    // user is told why an address is needed.
    if (!reply[0])
      return refuse(kIdReplyAddress,
                    "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
    if (!ValidateAddressList(reply)) return refuse(kIdReplyAddress, "Please enter a valid reply-to email address.");
  }
  // 4. The server and its account.
  if (smtp) {
    if (!host[0])
      return refuse(kIdSMTPHost,
                    "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't know what your "
                    "SMTP mail host is.");
    if (!user[0])
      return refuse(kIdSMTPUserName,
                    "If your SMTP server requires authentication, you must enter a SMTP username to connect to your "
                    "server.");
    if (!password[0])
      return refuse(kIdSMTPPassword,
                    "If your SMTP server requires authentication, you must enter a valid SMTP password to connect to "
                    "your server.");
    // The first write, placed after the last refusal. It happens for SMTP only, so another method
    // leaves the stored fallback choice as it was.
    SetEmailFlag("SMTPDownSend", GetCheck(kIdSendDirectlyWhenDown));
  }
  // 5. The choice.
  SetEmailFlag("SendDirect", direct);
  // The method flags are all written each time, the cleared ones too. A "SendDirect" left at "1"
  // from an earlier choice would win over "UseSMTPHost" when the dialog next opens.
  SetEmailFlag("UseAppleMail", GetCheck(kIdUseMailProgram));
  SetEmailFlag("UseSendMail", GetCheck(kIdUseSendmail));
  SetEmailFlag("UseSMTPHost", smtp);
  // Stored for every method, so the server details are still there when the user returns to SMTP.
  // An empty host is stored as well and replaces the old one.
  SetProfileString(kEmailSection, "MailSMTPHost", host);
  SetProfileString(kEmailSection, "SMTPUserName", user);
  WriteProfileSecret(kEmailSection, "SMTPPassword", password);
  std::memset(password, 0, sizeof password);
  SetProfileString(kEmailSection, "ReplyToEmail", reply);
  SetEmailFlag("UseSSL", GetCheck(kIdUseSecureConnection));
  // This is the mark that WasEmailSettingsDialogConfirmed reads. It is written only on this path,
  // so a cancelled or refused dialog does not count as confirmed.
  SetProfileString(kEmailSection, "SetViewed", "1");
  return true;
}

void LEmailSettingsDialog::OnHelp() {
  char url[kShortTextSize];
  MakeHelpURL(url);
  if (url[0]) OpenURL(url);
}

bool RunEmailSettingsDialog(LNativeView parentView) {
  LEmailSettingsDialog dialog;
  return dialog.Run(parentView);
}
