// The main window's Retrieve Transactions command: the institutions'
// integrity check (with the offer to restore them), then the downloads
// while the user goes to the account dialog to set up what was missing.
// The main window calls it with its document, its view, the selected
// account, one download and its account dialog; one download's window side
// is LRetrieveTransactions.h.
#pragma once

#include <functional>

#include "datastore/LDocument.h"
#include "toolkit/LNativeHandles.h"

// What the command needs of the main window.
struct LRetrieveCommandArgs {
  LProfile* pDocument = nullptr;  // the open book
  LNativeView hParent = nullptr;  // the main window's view
  int nAccount = 0;               // key of the selected account
  // One download for the account; true when the user asked to edit the
  // account afterwards.
  std::function<bool(const char* accountKey)> fnRetrieve;
  // The account dialog of the account; true when it was closed with OK.
  std::function<bool()> fnEditAccount;
};

// Command 3009 over the selected account: the institutions' digest checked
// (a restore offered when it changed), then downloads while the user asks
// to set up the account and closes its dialog with OK.
void RunRetrieveTransactionsCommand(const LRetrieveCommandArgs& args);
// Asks whether to set up the missing online-banking value now; true for
// "Set Up Now".
bool AskSetUpOnlineField(LNativeView parent, const char* label);
