// What windows of the program use of the compound choice controls without
// seeing the native side: the listener of a numeric up-down input and the
// holder of one tooltip window. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"
#include "toolkit/LWindow.h"

// Listener of a numeric up-down input.
class LDecimalInputControlNotify {
 public:
  virtual ~LDecimalInputControlNotify() = default;
  // Return was pressed in the number field.
  virtual void OnReturnPressed() = 0;
  // The value was set (typed, stepped or by the program).
  virtual void OnValueSet() = 0;
};
