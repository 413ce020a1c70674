// The Add Financial Institution dialog of the account dialog
// (LInstitutionDialog.h).
#include "app/online/LInstitutionDialog.h"

#include "foundation/LString.h"

// The base keeps only the buffer's address; the buffer is this object's.
LInstitutionDialog::LInstitutionDialog(LProfile* document) : LAddFIDialog(document->pStore, szKey) {}

bool RunInstitutionDialog(LProfile* document, LNativeView parentView, char keyOut[kShortTextSize]) {
  LInstitutionDialog dialog(document);
  const bool added = dialog.Run(parentView);
  CopyStringBounded(keyOut, added ? dialog.szKey : "", kShortTextSize);
  return added;
}
