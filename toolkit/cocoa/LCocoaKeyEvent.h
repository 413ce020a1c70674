// Key events of the native side as LKey values.
#pragma once
#include "toolkit/LKey.h"

class QKeyEvent;

// The key of a key event: Ctrl gives Command, Meta Control, Alt Option;
// keys without a character give their key code, others the unshifted
// character of their key in the keyboard layout, upper-cased.
LKey GetEventKey(const QKeyEvent* event);
// The Qt key of a key code without a character (the reverse of the table
// behind GetEventKey); 0 when none.
int GetQtKeyOfKeyCode(uint32_t code);
