// The Add Financial Institution dialog as the account dialog runs it: made
// on the document, it keeps the key of the institution it stored. Its
// fields, their checks, the write and its layout are LAddFIDialog's; the
// account dialog (app/shell) runs it.
#pragma once

#include "app/online/LAddFIDialog.h"

class LInstitutionDialog : public LAddFIDialog {
 public:
  explicit LInstitutionDialog(LProfile* document);
  LInstitutionDialog(const LInstitutionDialog&) = delete;
  LInstitutionDialog& operator=(const LInstitutionDialog&) = delete;

  // The new FinancialInstitutions row's key once OK has stored it; empty
  // otherwise.
  char szKey[kShortTextSize] = {};
};

// Runs the dialog on the document over the view; true on OK with the new
// key in keyOut, which is empty otherwise.
bool RunInstitutionDialog(LProfile* document, LNativeView parentView, char keyOut[kShortTextSize]);
