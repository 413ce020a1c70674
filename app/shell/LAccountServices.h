// What the account windows ask of the online-banking subsystem, which comes
// later in the build than the shell: the program fills these in before it
// starts (program/), so the shell's library links none of it. An entry left
// empty makes its command say that it is not available yet.
#pragma once

#include "datastore/LAppTables.h"
#include "datastore/LDocument.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"

struct LAccountServices {
  // Downloads the directory of financial institutions into the table,
  // reporting through the task; 0 done, 1 stopped, 2 failed.
  int (*downloadInstitutions)(LTaskContext& task, LFinancialInstitutionsTable& table) = nullptr;
  // The Add Financial Institution dialog over the view; true on OK with the
  // new institution's key in keyOut.
  bool (*runInstitutionDialog)(LProfile* document, LNativeView parentView,
                               char keyOut[kShortTextSize]) = nullptr;
  // The Change Password Settings dialog over the view; true on OK.
  bool (*runChangePasswordDialog)(LProfile* document, LNativeView parentView) = nullptr;
  // The one-line text prompt: buffer (holding the initial text), title,
  // parent view, label, OK button title; true on OK with the typed text in
  // the buffer.
  bool (*runTextPrompt)(char buffer[kShortTextSize], const char* title, LNativeView parentView,
                        const char* label, const char* okTitle) = nullptr;
};

// The services the program handed in (all empty until then).
LAccountServices& GetAccountServices();

// What a command whose service is missing shows.
constexpr const char* kServiceNotAvailable = "This command is not available yet.";

// A question of the account windows in the alert style with two buttons;
// true when the first was chosen.
bool AskWithStyle(LNativeView owner, int style, const char* text, const char* heading,
                  const char* first, const char* second);
