// An owner-drawn edit field for a record value, and the native object that
// owns one and deletes it when the native side lets it go. Nothing in the
// program creates them yet; they are kept so that windows can.
#pragma once
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintControl.h"

class LDBEdit : public LPaintControl {
 public:
  LDBEdit() = default;
  // Unties the control from its view (LPaintControl).
  ~LDBEdit() override = default;

  bool bFlag = false;  // kept for the control's owner; the control does not read it
  int nValue = 0;      // likewise
  LGuiFont font;       // the font the field is drawn in
  int nExtra = 0;      // kept for the control's owner
};
