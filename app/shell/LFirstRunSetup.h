// The first-run account set-up: on the first start with a new data file the
// main window offers to fill in the template's accounts and to add more,
// and recommends a password. Every step is a dialog the user may decline.
#pragma once

#include "datastore/LDocument.h"
#include "toolkit/LNativeHandles.h"

// The answers of the set-up choice.
constexpr int kSetupChoiceAccounts = 5000;
constexpr int kSetupChoiceDefaults = 5001;

// The whole set-up; true when an account dialog of it ended with OK (the
// caller then refreshes what shows accounts).
bool RunFirstRunSetup(LProfile* document, LNativeView parentView);
// "Set Up Accounts" or "Use Default Accounts": the id chosen, -1 when
// cancelled.
int AskFirstRunSetupChoice(LNativeView parentView);
// Offers the template account of that name; true when the user set it up
// and its dialog ended with OK.
bool OfferDefaultAccountSetup(LProfile* document, LNativeView parentView, const char* accountName);
