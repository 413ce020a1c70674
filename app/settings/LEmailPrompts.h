// The prompts of a report sent away: the e-mail addresses (with a comment
// for the message) and the fax number, each with a "Remember" box. The
// address rules are LAddressChecks.h; the fax gateway's domain is asked for
// by LFaxSettings.h when none is stored.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "foundation/LString.h"

// Controls of both prompts.
constexpr int kIdPromptLabel = 102;
constexpr int kIdPromptInput = 103;
constexpr int kIdPromptRemember = 104;
// The address prompt's comment.
constexpr int kIdPromptCommentLabel = 106;
constexpr int kIdPromptComment = 107;

class LEmailAddressPrompt : public LRecordDialog {
 public:
  // Buffers are the caller's; a null addresses buffer asks for the comment
  // only. checkTitle: null keeps "Remember this email address", empty hides
  // the box.
  LEmailAddressPrompt(char* addresses, bool* remember, LString* comment, const char* checkTitle);

  void OnInitDialog() override;
  // Refuses an address list that ValidateAddressList rejects; else takes
  // the trimmed addresses, the box and the whole comment.
  bool OnOK() override;

  char* pAddresses;         // 260 bytes in and out; may be null
  bool* pRemember;          // in and out
  LString* pComment;        // out
  const char* pCheckTitle;  // see the constructor
};

class LFaxNumberPrompt : public LRecordDialog {
 public:
  LFaxNumberPrompt(char* number, bool* remember, const char* checkTitle);

  void OnInitDialog() override;
  // Digits only (blanks around them trimmed); with no gateway stored, the
  // Fax Settings dialog must store one before the prompt closes.
  bool OnOK() override;

  char* pNumber;            // 260 bytes in and out
  bool* pRemember;          // in and out
  const char* pCheckTitle;  // as for the address prompt
};

void EmailAddressPromptLayout(LWindow* dialog, int x, int y, bool withButtons);
void FaxNumberPromptLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LRecordDialogInfo kEmailAddressPromptInfo;
extern const LRecordDialogInfo kFaxNumberPromptInfo;

// Runs the address prompt over the view; true on Send. Cancel leaves the
// buffers and the flag as they were.
bool RunEmailAddressPrompt(LNativeView parentView, char addresses[kShortTextSize], bool* remember, LString* comment,
                           const char* checkTitle);
// Runs the fax-number prompt over the view; true on OK (a gateway is then
// stored). Cancel leaves the number and the flag as they were.
bool RunFaxNumberPrompt(LNativeView parentView, char number[kShortTextSize], bool* remember, const char* checkTitle);
