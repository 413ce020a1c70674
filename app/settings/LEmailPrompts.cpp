// The e-mail address and fax-number prompts (LEmailPrompts.h).
#include "app/settings/LEmailPrompts.h"

#include <cstring>
#include <iterator>

#include "app/settings/LAddressChecks.h"
#include "app/settings/LFaxSettings.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"

namespace {

using namespace layout_kinds;

// Asks for the e-mail addresses or the fax number that something is sent to, each in a modal
// dialog laid out from a table. The Run functions give the dialog local copies; OnInitDialog fills
// the controls from them, OnOK checks the input and writes it back, and only an accepted dialog
// has its copies carried on to the caller. Refused input shows a bubble tip and leaves the dialog
// open. Both dialogs set up their "Remember" box through the same helper.
constexpr LLayoutControl kEmailPromptControls[] = {
    {kIdPromptLabel, kLabel, "Please enter the address(es) you want to send to:", 18, 14, 604, 21},
    {kIdPromptInput, kText, nullptr, 18, 40, 604, 21},
    {kIdPromptRemember, kCheck, "Remember this email address", 18, 72, 604, 21},
    {kIdPromptCommentLabel, kLabel, "You may enter a comment to be included in the email:", 18, 114, 604, 21},
    {kIdPromptComment, kNote, nullptr, 18, 140, 604, 102},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 252, 604, 1},
};
const LLayoutTable kEmailPromptTable{kEmailPromptControls, std::size(kEmailPromptControls), {268, 18, 522, 408}};

constexpr LLayoutControl kFaxPromptControls[] = {
    {kIdPromptLabel, kLabel, "Please enter the number you want to fax to:", 18, 14, 444, 21},
    {kIdPromptInput, kText, nullptr, 18, 40, 444, 21},
    {kIdPromptRemember, kCheck, "Remember this fax number", 18, 72, 444, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 98, 444, 1},
};
const LLayoutTable kFaxPromptTable{kFaxPromptControls, std::size(kFaxPromptControls), {114, 18, 362, 248}};

// The "Remember" box: a given title replaces its text, an empty one hides it.
void SetUpRememberBox(LWindow* w, const char* checkTitle, bool remember) {
  w->SetCheck(kIdPromptRemember, remember ? 1 : 0);
  // The pointer is tested before the character because null is a valid title and keeps the text
  // from the layout table. The tick is set above in every case, since OnOK reads the box even when
  // it is hidden.
  if (checkTitle && !*checkTitle)
    w->ShowControl(kIdPromptRemember, false);
  else if (checkTitle)
    w->SetButtonText(kIdPromptRemember, checkTitle);
  // The help pages come with the program.
  w->ShowControl(kCmdHelp, true);
}

}  // namespace

void EmailAddressPromptLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kEmailPromptTable, "Send");
}

void FaxNumberPromptLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kFaxPromptTable);
}

const LRecordDialogInfo kEmailAddressPromptInfo{"Email Address",          640,           305,
                                                EmailAddressPromptLayout, "emailprompt", "Send"};
const LRecordDialogInfo kFaxNumberPromptInfo{"Fax Number", 480, 151, FaxNumberPromptLayout, "faxnumber", nullptr};

// ---- Addresses ----

LEmailAddressPrompt::LEmailAddressPrompt(char* addresses, bool* remember, LString* comment, const char* checkTitle)
    : LRecordDialog(kEmailAddressPromptInfo),
      pAddresses(addresses),
      pRemember(remember),
      pComment(comment),
      pCheckTitle(checkTitle) {}

void LEmailAddressPrompt::OnInitDialog() {
  SetToolTip(kIdPromptInput, "Multiple email addresses are separated with a comma", nullptr, 0);
  if (pAddresses) SetControlText(kIdPromptInput, pAddresses);
  // Unlike pAddresses, pRemember is read without a test, so it must point to a flag.
  SetUpRememberBox(this, pCheckTitle, *pRemember);
  SetInputPrompt(kIdPromptComment, "[Optional text for email]");
  SetButtonText(kCmdOK, "Send");
  FocusControl(kIdPromptInput);
}

bool LEmailAddressPrompt::OnOK() {
  if (pAddresses) {
    char text[kShortTextSize];
    GetTrimmedControlText(kIdPromptInput, text);
    if (!ValidateAddressList(text)) {
      ShowBubbleTip(&bubbleTip, kIdPromptInput, "Please enter a valid email address", 0, nullptr);
      return false;
    }
    CopyStringBounded(pAddresses, text, kShortTextSize);
  }
  *pRemember = GetCheck(kIdPromptRemember) != 0;
  GetControlTextLong(kIdPromptComment, pComment);
  return true;
}

bool RunEmailAddressPrompt(LNativeView parentView, char addresses[kShortTextSize], bool* remember, LString* comment,
                           const char* checkTitle) {
  // The dialog works on copies: Cancel leaves the caller's as they were.
  char typed[kShortTextSize] = "";
  if (addresses) CopyStringBounded(typed, addresses, sizeof typed);
  bool flag = *remember;
  LString text;
  // Null is passed on instead of the empty copy because OnOK tells by the pointer whether to check
  // addresses; given an empty buffer it would refuse an empty input.
  LEmailAddressPrompt prompt(addresses ? typed : nullptr, &flag, &text, checkTitle);
  if (!prompt.Run(parentView)) return false;
  if (addresses) CopyStringBounded(addresses, typed, kShortTextSize);
  *remember = flag;
  // The comment is optional for the caller, while the dialog gets a string of its own either way.
  if (comment) comment->Assign(text.c_str());
  return true;
}

// ---- Fax number ----

LFaxNumberPrompt::LFaxNumberPrompt(char* number, bool* remember, const char* checkTitle)
    : LRecordDialog(kFaxNumberPromptInfo), pNumber(number), pRemember(remember), pCheckTitle(checkTitle) {}

void LFaxNumberPrompt::OnInitDialog() {
  SetControlText(kIdPromptInput, pNumber);
  SetUpRememberBox(this, pCheckTitle, *pRemember);
  FocusControl(kIdPromptInput);
}

bool LFaxNumberPrompt::OnOK() {
  char text[kShortTextSize];
  GetTrimmedControlText(kIdPromptInput, text);
  const char* refusal = nullptr;
  // Emptiness is tested first because the digit test would let an empty text through: strspn gives
  // 0 and text[0] is the terminator. For "555-1234" strspn gives 3, text[3] is '-', and the number
  // is refused.
  if (!text[0])
    refusal = "Please enter the fax number";
  else if (text[std::strspn(text, "0123456789")] != '\0')
    refusal = "Please enter only numbers as the fax number.";
  if (refusal) {
    ShowBubbleTip(&bubbleTip, kIdPromptInput, refusal, 0, nullptr);
    return false;
  }
  // Written before the gateway is settled, which is harmless under RunFaxNumberPrompt: pNumber is
  // then its local copy, and the caller's number changes only once the prompt is accepted.
  CopyStringBounded(pNumber, text, kShortTextSize);
  *pRemember = GetCheck(kIdPromptRemember) != 0;
  char gateway[kShortTextSize];
  GetCurrentUserProfileString("Fax", "Gateway", "", gateway);
  // A stored gateway skips the settings dialog. Without one, the result of RunFaxSettingsDialog
  // becomes the answer, so false there keeps this prompt open.
  return gateway[0] || RunFaxSettingsDialog(hView);
}

bool RunFaxNumberPrompt(LNativeView parentView, char number[kShortTextSize], bool* remember, const char* checkTitle) {
  char typed[kShortTextSize];
  // The number is copied without a null test: the caller passes a buffer of kShortTextSize bytes,
  // holding an empty string when there is no number to offer.
  CopyStringBounded(typed, number, sizeof typed);
  bool flag = *remember;
  LFaxNumberPrompt prompt(typed, &flag, checkTitle);
  if (!prompt.Run(parentView)) return false;
  CopyStringBounded(number, typed, kShortTextSize);
  *remember = flag;
  return true;
}
