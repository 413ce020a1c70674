// Keys and accelerator tables. Every keystroke, shortcut and accelerator is
// an LKey: a 32-bit value holding a UTF-16 character (letters upper-case) in
// bits 0-15 or a virtual key code in bits 24-31, plus modifier bits. Key
// codes are those of the Apple extended keyboard; characters and key codes
// are translated through a fixed US keyboard layout. On this platform Ctrl
// stands for Command, Meta for Control and Alt for Option.
#pragma once
#include <cstdint>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

// Modifier bits of a key value.
constexpr uint32_t kKeyCommand = 0x10000;
constexpr uint32_t kKeyShift = 0x20000;
constexpr uint32_t kKeyOption = 0x80000;
constexpr uint32_t kKeyControl = 0x100000;
constexpr uint32_t kKeyModifierMask = kKeyCommand | kKeyShift | kKeyOption | kKeyControl;

// Modifier state of the key translation functions.
constexpr int kKeyStateCommand = 0x100;
constexpr int kKeyStateShift = 0x200;
constexpr int kKeyStateCapsLock = 0x400;
constexpr int kKeyStateOption = 0x800;
constexpr int kKeyStateControl = 0x1000;

// Virtual key codes of the keys that produce no character.
constexpr uint32_t kKeyCodeReturn = 36;
constexpr uint32_t kKeyCodeTab = 48;
constexpr uint32_t kKeyCodeSpace = 49;
constexpr uint32_t kKeyCodeDelete = 51;  // the key left of the backspace position: deletes backwards
constexpr uint32_t kKeyCodeEscape = 53;
constexpr uint32_t kKeyCodeForwardDelete = 117;
constexpr uint32_t kKeyCodeF1 = 122;
// The key value of a key code.
constexpr uint32_t KeyCodeValue(uint32_t code) { return code << 24; }

struct LKey {
  LKey() = default;
  // Stores the value and the Caps Lock flag and works out whether the value
  // needs Shift.
  LKey(uint32_t value, bool capsLock);

  // The character the key produces (lower-case unless Shift or Caps Lock).
  uint16_t GetCharacter() const;
  // True when Shift gives the key another character.
  bool ShiftChangesCharacter() const;
  // The shortcut text of the key: modifier glyphs, then the character or
  // the key's name; empty for the value 0.
  void FormatShortcut(LString& out) const;
  // The same into a 260-byte buffer.
  void GetShortcutText(char* buffer) const;

  uint32_t nKey = 0;
  bool bCapsLock = false;    // Caps Lock was on
  bool bNeedsShift = false;  // the character is typed with Shift
};

// An accelerator table entry.
struct LKeyToCommandMap {
  LKey key;
  int nCommand = 0;
};

// The keyboard layout: the fixed US table, or null while none is in use.
const void* GetKeyboardLayoutData();
// The notification the desktop sends when the user picks another keyboard
// input source, and its handler: for exactly that name the layout is looked
// up afresh.
extern const char kKeyboardInputSourceChangedNotification[];
void OnKeyboardLayoutChanged(const char* notificationName);
// Tests switch the layout off to check the answers without one.
void SetNoKeyboardLayoutForTesting(bool noLayout);
// The character of a key code in a modifier state (kKeyState… bits); 0 when
// none.
uint16_t KeyCodeToChar(uint32_t keyCode, int modifiers);
// The key code that produces the character; 0 when none.
uint32_t CharToKeyCode(uint32_t character, const void* layout);
uint16_t ConvertCharCase(uint32_t character, bool upper);
// Lower-cases a UTF-8 text of up to 259 bytes in place.
void LowercaseUTF8(char* text);

// What an accelerator table and the standard shortcuts make of a key.
enum LAcceleratorResult {
  kAcceleratorNone = 0,
  kAcceleratorCommand = 1,  // *command receives the command to send
  kAcceleratorHelp = 2,     // the window's help is to be shown
};
// The lookup of TranslateAccelerator without the window: inModalPanel tells
// whether the window is a modal dialog (Escape then cancels it). The
// forward-delete key also matches the rows and shortcuts of Delete. F1 and
// Command-? show the window's help.
LAcceleratorResult FindAccelerator(uint32_t keyValue, const LKeyToCommandMap* table, int count, bool inModalPanel,
                                   int* command);

// The last key event (IsKeyDown compares against it).
void SetCurrentKey(const LKey& key);
// True when the last key with the modifiers now held equals the value, or a
// single modifier value is held.
bool IsKeyDown(uint32_t keyValue);

// The key handler part of a window: once attached, the view base hands the
// key events of the window's view to it. Each operation answers true when it
// used the key; the defaults use none.
class LKeyHandler {
 public:
  LKeyHandler() = default;
  // A handler still attached detaches itself.
  virtual ~LKeyHandler();
  LKeyHandler(const LKeyHandler&) = delete;
  LKeyHandler& operator=(const LKeyHandler&) = delete;

  virtual bool OnChar(const LKey&) { return false; }
  virtual bool OnKeyDown(const LKey&) { return false; }
  virtual bool OnKeyRepeat(const LKey&) { return false; }
  virtual bool OnKeyUp(const LKey&) { return false; }

  // Remembers the window and its view and gives the view this handler (a
  // view keeps the first handler it is given until that one detaches).
  void Attach(LWindow* window, LNativeView view);
  // Takes the handler from its view and forgets both; every window class
  // with a key handler calls it when it closes.
  void Detach();

  LWindow* pHandlerWindow = nullptr;   // the window whose keys arrive
  LNativeView hHandlerView = nullptr;  // its view; cleared when the view goes
};
