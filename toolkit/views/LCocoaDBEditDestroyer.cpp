// The native companion that deletes its LDBEdit.
#include "toolkit/views/LCocoaDBEditDestroyer.h"

#include "toolkit/views/LDBEdit.h"

LDBEditDestroyer::~LDBEditDestroyer() { delete pDBEdit; }

void LDBEditDestroyer::setDbEdit(LDBEdit* edit) {
  if (edit == pDBEdit) return;
  delete pDBEdit;
  pDBEdit = edit;
}
