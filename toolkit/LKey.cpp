// Keys and accelerator tables: the needs-Shift rule, the US keyboard layout
// table behind the key translation, shortcut texts and accelerator lookup.
#include "toolkit/LKey.h"

#include <cstring>
#include <iterator>

#include "foundation/LSystemUtils.h"
#include "foundation/LUnicode.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/LWindow.h"

namespace {

// The US layout: the unshifted and shifted character of every key code that
// types one (0 where the key types none).
struct LayoutKey {
  char16_t plain;
  char16_t shifted;
};
// The position in the table is the key code, so the empty pairs must stay to keep later keys in
// place. The keypad keys come after the main ones, which matters to CharToKeyCode.
constexpr LayoutKey kUSLayout[] = {
    {'a', 'A'},   {'s', 'S'}, {'d', 'D'},  {'f', 'F'},   {'h', 'H'},   {'g', 'G'},   {'z', 'Z'}, {'x', 'X'},   // 0x00
    {'c', 'C'},   {'v', 'V'}, {0, 0},      {'b', 'B'},   {'q', 'Q'},   {'w', 'W'},   {'e', 'E'}, {'r', 'R'},   // 0x08
    {'y', 'Y'},   {'t', 'T'}, {'1', '!'},  {'2', '@'},   {'3', '#'},   {'4', '$'},   {'6', '^'}, {'5', '%'},   // 0x10
    {'=', '+'},   {'9', '('}, {'7', '&'},  {'-', '_'},   {'8', '*'},   {'0', ')'},   {']', '}'}, {'o', 'O'},   // 0x18
    {'u', 'U'},   {'[', '{'}, {'i', 'I'},  {'p', 'P'},   {'\r', '\r'}, {'l', 'L'},   {'j', 'J'}, {'\'', '"'},  // 0x20
    {'k', 'K'},   {';', ':'}, {'\\', '|'}, {',', '<'},   {'/', '?'},   {'n', 'N'},   {'m', 'M'}, {'.', '>'},   // 0x28
    {'\t', '\t'}, {' ', ' '}, {'`', '~'},  {0x08, 0x08}, {0, 0},       {0x1B, 0x1B}, {0, 0},     {0, 0},       // 0x30
    {0, 0},       {0, 0},     {0, 0},      {0, 0},       {0, 0},       {0, 0},       {0, 0},     {0, 0},       // 0x38
    {0, 0},       {'.', '.'}, {0, 0},      {'*', '*'},   {0, 0},       {'+', '+'},   {0, 0},     {0, 0},       // 0x40
    {0, 0},       {0, 0},     {0, 0},      {'/', '/'},   {0x03, 0x03}, {0, 0},       {'-', '-'}, {0, 0},       // 0x48
    {0, 0},       {'=', '='}, {'0', '0'},  {'1', '1'},   {'2', '2'},   {'3', '3'},   {'4', '4'}, {'5', '5'},   // 0x50
    {'6', '6'},   {'7', '7'}, {0, 0},      {'8', '8'},   {'9', '9'},                                           // 0x58
};
constexpr uint32_t kLayoutSize = static_cast<uint32_t>(std::size(kUSLayout));

bool gNoLayout = false;
LKey gCurrentKey;

// Looks at the low 16 bits only, the character part of a key value. A value that carries just a
// key code has 0 there and so counts as a control, which sends FormatShortcut to the key names.
bool IsControlOrIllegal(uint32_t c) {
  c &= 0xFFFF;
  return c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE;
}

// The key's code: the top byte, else the key that types its character.
uint32_t KeyCodeOf(uint32_t value) {
  // A zero top byte means that no code was given, so key code 0, the A key, can be reached only
  // through its character.
  uint32_t code = value >> 24;
  return code ? code : CharToKeyCode(value & 0xFFFF, GetKeyboardLayoutData());
}

struct KeyName {
  uint8_t code;
  const char* text;
};
constexpr KeyName kKeyNames[] = {
    {36, "\xE2\x86\xA9"},
    {48, "\xE2\x87\xA5"},
    {49, "\xE2\x90\xA3"},
    {51, "\xE2\x8C\xAB"},
    {53, "\xE2\x8E\x8B"},
    {57, "Caps Lock"},
    {64, "F17"},
    {71, "Num Lock"},
    {72, "Volume Up"},
    {73, "Volume Down"},
    {74, "Mute"},
    {76, "\xE2\x8C\xA4"},
    {79, "F18"},
    {80, "F19"},
    {90, "F20"},
    {96, "F5"},
    {97, "F6"},
    {98, "F7"},
    {99, "F3"},
    {100, "F8"},
    {101, "F9"},
    {103, "F11"},
    {105, "F13"},
    {106, "F16"},
    {107, "F14"},
    {109, "F10"},
    {110, "Menu"},
    {111, "F12"},
    {113, "F15"},
    {114, "Help"},
    {115, "\xE2\x86\x96"},
    {116, "\xE2\x87\x9E"},
    {117, "\xE2\x8C\xA6"},
    {118, "F4"},
    {119, "\xE2\x86\x98"},
    {120, "F2"},
    {121, "\xE2\x87\x9F"},
    {122, "F1"},
    {123, "\xE2\x86\x90"},
    {124, "\xE2\x86\x92"},
    {125, "\xE2\x86\x93"},
    {126, "\xE2\x86\x91"},
};

const char* KeyCodeName(uint32_t code) {
  for (const KeyName& name : kKeyNames)
    if (name.code == code) return name.text;
  return "Unknown";
}

const char kGlyphControl[] = "\xE2\x8C\x83";
const char kGlyphOption[] = "\xE2\x8C\xA5";
const char kGlyphShift[] = "\xE2\x87\xA7";
const char kGlyphCommand[] = "\xE2\x8C\x98";

}  // namespace

// A null result makes both KeyCodeToChar and CharToKeyCode answer 0, as if no key typed anything.
const void* GetKeyboardLayoutData() { return gNoLayout ? nullptr : kUSLayout; }

void SetNoKeyboardLayoutForTesting(bool noLayout) { gNoLayout = noLayout; }

const char kKeyboardInputSourceChangedNotification[] = "SelectedKeyboardInputSourceChanged";

void OnKeyboardLayoutChanged(const char* notificationName) {
  // The layout table is fixed on this platform: a new input source finds it
  // again.
  if (notificationName && std::strcmp(notificationName, kKeyboardInputSourceChangedNotification) == 0)
    gNoLayout = false;
}

uint16_t KeyCodeToChar(uint32_t keyCode, int modifiers) {
  if (!GetKeyboardLayoutData() || keyCode >= kLayoutSize) return 0;
  const LayoutKey& key = kUSLayout[keyCode];
  // Shift picks the column before Caps Lock is looked at, so Shift with Caps Lock still gives a
  // capital, and Caps Lock alone leaves '5' as '5'.
  char16_t c = (modifiers & kKeyStateShift) ? key.shifted : key.plain;
  // Caps Lock turns letters only.
  if ((modifiers & kKeyStateCapsLock) && c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
  return c;
}

uint32_t CharToKeyCode(uint32_t character, const void* layout) {
  // The 0 returned here and at the end means not found, but it is also the code of the A key.
  // Callers that care must tell the two apart, as GetCharacter does.
  if (!layout || character == 0) return 0;
  const auto* keys = static_cast<const LayoutKey*>(layout);
  // The whole unshifted column is searched before the shifted one, and the lowest code wins. '1'
  // gives 0x12 on the main keys, not 0x53 on the keypad; '%' is found only in the second pass, at
  // 0x17; '+' gives the keypad key 0x45, because that key types it without Shift.
  for (uint32_t code = 0; code < kLayoutSize; ++code)
    if (keys[code].plain == character) return code;
  for (uint32_t code = 0; code < kLayoutSize; ++code)
    if (keys[code].shifted == character) return code;
  return 0;
}

// Works on a single 16-bit unit and returns it unchanged when it has no partner in the ranges
// below. Each test handles one block by its fixed distance: 0xE9 becomes 0xC9 by subtracting 32,
// and 0x101 becomes 0x100 by clearing the lowest bit.
uint16_t ConvertCharCase(uint32_t c, bool upper) {
  c &= 0xFFFF;
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') return static_cast<uint16_t>(c + 32);
    return static_cast<uint16_t>(c);
  }
  // Latin-1 letters; ÿ has its capital outside the block and × and ÷ none.
  if (upper && c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint16_t>(c - 32);
  if (!upper && c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint16_t>(c + 32);
  // Latin Extended-A pairs capital/small at even/odd code points.
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) return static_cast<uint16_t>(upper ? (c & ~1u) : (c | 1u));
  // Greek and Cyrillic basic letters.
  if (upper && ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)))
    return static_cast<uint16_t>(c - 32);
  // 0x3A2 is an unassigned code point. It lies opposite the final sigma 0x3C2, which the test
  // above leaves alone for the same reason.
  if (!upper && ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)))
    return static_cast<uint16_t>(c + 32);
  // The second Cyrillic block lies 80 apart instead of 32: 0x451 becomes 0x401.
  if (upper && c >= 0x450 && c <= 0x45F) return static_cast<uint16_t>(c - 80);
  if (!upper && c >= 0x400 && c <= 0x40F) return static_cast<uint16_t>(c + 80);
  return static_cast<uint16_t>(c);
}

void LowercaseUTF8(char* text) {
  if (!text) return;
  uint32_t wide[kShortTextSize];
  UTF8ToUTF32(wide, text, kShortTextSize);
  // Characters above 0xFFFF are passed over because ConvertCharCase keeps just 16 bits and would
  // turn them into other characters.
  for (uint32_t* c = wide; *c; ++c)
    if (*c <= 0xFFFF) *c = ConvertCharCase(*c, false);
  // The small letters of the cases above take as many bytes as the capitals.
  UTF32ToUTF8(text, wide, kShortTextSize - 1);
}

LKey::LKey(uint32_t value, bool capsLock) : nKey(value), bCapsLock(capsLock) {
  if (!capsLock) {
    // Without Caps Lock a capital letter can only have come from Shift. With Caps Lock on, the
    // same letter proves nothing, so it goes on to the layout comparison.
    if ((value >= 0x41 && value <= 0x5A) || (value >= 0xC0 && value <= 0xDE && value != 0xD7)) {
      bNeedsShift = true;
      return;
    }
  }
  // Larger values carry modifier bits or a key code and are not plain characters, so the flag
  // stays unset for them.
  if (value > 0xFFFF) return;
  uint32_t code = CharToKeyCode(value, GetKeyboardLayoutData());
  // Both characters are raised to capitals first, so that a letter key, whose two characters
  // differ only in case, does not count as changed by Shift. For '%' the key gives '5' and '%',
  // and the value equals the second, so Shift is needed; for '5' it is not.
  uint16_t plain = ConvertCharCase(KeyCodeToChar(code, 0), true);
  uint16_t shifted = ConvertCharCase(KeyCodeToChar(code, kKeyStateShift), true);
  if (plain != shifted && value == shifted) bNeedsShift = true;
}

uint16_t LKey::GetCharacter() const {
  int modifiers = bCapsLock ? kKeyStateCapsLock : 0;
  if (bNeedsShift || (nKey & kKeyShift)) modifiers |= kKeyStateShift;
  // An explicit key code outranks the character bits.
  if (uint32_t code = nKey >> 24) return KeyCodeToChar(code, modifiers);
  uint32_t c = nKey & 0xFFFF;
  uint32_t code = CharToKeyCode(c, GetKeyboardLayoutData());
  // Code 0 normally means that no key types the character, but 'A' really is on key 0, so it is
  // let through by name.
  if (code != 0 || c == 'A') return KeyCodeToChar(code, modifiers);
  // No key types this character, so the layout can't apply the modifiers: a character marked as
  // shifted or typed under Caps Lock stays as it is, any other becomes small.
  if (bNeedsShift || bCapsLock) return static_cast<uint16_t>(c);
  return ConvertCharCase(c, false);
}

// True for '5', which Shift turns into '%', and false for 'S', where only the case differs.
// FormatShortcut uses it to decide whether the Shift sign is still needed.
bool LKey::ShiftChangesCharacter() const {
  if (IsControlOrIllegal(nKey)) return false;
  uint32_t code = KeyCodeOf(nKey);
  return ConvertCharCase(KeyCodeToChar(code, 0), true) != ConvertCharCase(KeyCodeToChar(code, kKeyStateShift), true);
}

void LKey::FormatShortcut(LString& out) const {
  out.Clear();
  if (nKey == 0) return;
  // Space is spelled out because its character would be invisible in a menu or tip. Shift is
  // always shown with it, as the word does not change.
  if ((nKey & 0xFF) == 0x20) {
    if (nKey & kKeyControl) out.Append(kGlyphControl);
    if (nKey & kKeyOption) out.Append(kGlyphOption);
    if (nKey & kKeyShift) out.Append(kGlyphShift);
    if (nKey & kKeyCommand) out.Append(kGlyphCommand);
    out.Append("Space");
    return;
  }
  if (nKey & kKeyControl) out.Append(kGlyphControl);
  if (nKey & kKeyOption) out.Append(kGlyphOption);
  // The Shift sign is left out when the printed character already tells of it: Command-Shift-5
  // shows the Command sign and '%', while Command-Shift-S shows both signs and 'S'.
  if ((nKey & kKeyShift) && !ShiftChangesCharacter()) out.Append(kGlyphShift);
  if (nKey & kKeyCommand) out.Append(kGlyphCommand);
  // With modifiers alone the signs are the whole text.
  if ((nKey & ~kKeyModifierMask) == 0) return;
  if (!IsControlOrIllegal(nKey)) {
    // A 16-bit character takes at most three bytes in UTF-8. The text is appended by its length,
    // so no closing NUL is needed.
    char utf8[4];
    int n = EncodeUTF8(ConvertCharCase(GetCharacter(), true), utf8);
    out.Append(utf8, static_cast<uint64_t>(n));
    return;
  }
  out.Append(GetKeyboardLayoutData() ? KeyCodeName(KeyCodeOf(nKey)) : "Unknown");
}

void LKey::GetShortcutText(char* buffer) const {
  if (!buffer) return;
  LString text;
  FormatShortcut(text);
  // The caller's buffer must have room for kShortTextSize bytes; that size is assumed, not passed
  // in.
  StrlcpyUTF8(buffer, text.c_str(), kShortTextSize);
}

// Tries the sources in a fixed order: the window's table, the standard shortcuts, Help, the Delete
// pairing, then Escape. A table row can therefore take over a standard shortcut such as Command-W.
// *command is written only when the result is kAcceleratorCommand.
LAcceleratorResult FindAccelerator(uint32_t keyValue, const LKeyToCommandMap* table, int count, bool inModalPanel,
                                   int* command) {
  // The Linux Delete key deletes forwards; rows and shortcuts of Delete
  // (which deletes backwards) answer it too.
  const bool forwardDelete = (keyValue >> 24) == kKeyCodeForwardDelete;
  // Swaps only the key code in the top byte; the modifiers and character bits below it stay, so
  // Command with forward delete becomes Command-Delete.
  const uint32_t asDelete = forwardDelete ? KeyCodeValue(kKeyCodeDelete) | (keyValue & 0xFFFFFF) : keyValue;
  // Returns the first matching row, or the last one when asked, and -1 for no match or a null
  // table. Values must match exactly, modifiers included.
  auto find = [&](uint32_t value, bool last) {
    int found = -1;
    for (int i = 0; table && i < count; ++i)
      if (table[i].key.nKey == value) {
        found = i;
        if (!last) break;
      }
    return found;
  };
  int index = find(keyValue, false);
  if (index < 0 && forwardDelete) index = find(asDelete, false);
  if (index >= 0) {
    *command = table[index].nCommand;
    return kAcceleratorCommand;
  }
  struct Standard {
    uint32_t value;
    int command;
  };
  // The low bits hold the capital letter: 0x10051 is the Command bit 0x10000 with 'Q' as 0x51. A
  // key value with the small letter would not match.
  static constexpr Standard kStandard[] = {
      {0x1002C, 0x70726566},  // Command-, 'pref'
      {0x10048, 0x68696465},  // Command-H 'hide'
      {0x90048, 0x6869646F},  // Command-Option-H 'hido'
      {0x1004D, 0x6D696E69},  // Command-M 'mini'
      {0x9004D, 0x6D696E61},  // Command-Option-M 'mina'
      {0x10051, 0x71756974},  // Command-Q 'quit'
      {0x10057, kCmdCancel},  // Command-W
  };
  for (const Standard& s : kStandard)
    if (s.value == keyValue) {
      *command = s.command;
      return kAcceleratorCommand;
    }
  if (keyValue == 0x3002F || keyValue == KeyCodeValue(kKeyCodeF1)) return kAcceleratorHelp;
  const uint32_t deleteKey = KeyCodeValue(kKeyCodeDelete);
  if (asDelete == deleteKey || asDelete == (deleteKey | kKeyCommand)) {
    // Plain Delete and Command-Delete stand in for each other when the table has no row of their
    // own. Plain Delete takes the first Command-Delete row; Command-Delete takes the last plain
    // Delete row.
    index = find(asDelete == deleteKey ? (deleteKey | kKeyCommand) : deleteKey, asDelete != deleteKey);
    if (index < 0) return kAcceleratorNone;
    *command = table[index].nCommand;
    return kAcceleratorCommand;
  }
  // Escape cancels only in a modal panel; elsewhere it is reported as no accelerator, so the key
  // stays free for other use.
  if (keyValue == KeyCodeValue(kKeyCodeEscape) && inModalPanel) {
    *command = kCmdCancel;
    return kAcceleratorCommand;
  }
  return kAcceleratorNone;
}

// True means that the key was used up. The command may close the window, so nothing here touches
// the window after sending it.
bool LWindow::TranslateAccelerator(LWindow* window, const LKey& key, const LKeyToCommandMap* table, int count) {
  if (!window) return false;
  int command = 0;
  switch (FindAccelerator(key.nKey, table, count, IsNativeWindowModalPanel(window->hWindow), &command)) {
    case kAcceleratorCommand:
      window->SendCommand(command);
      return true;
    case kAcceleratorHelp:
      window->OnHelp();
      return true;
    default:
      return false;
  }
}

void SetCurrentKey(const LKey& key) { gCurrentKey = key; }

bool IsKeyDown(uint32_t keyValue) {
  uint32_t held = GetHeldModifierBits();
  // The recorded key keeps its character and code but takes on the modifiers held now, and that
  // change stays in gCurrentKey. With 0x51 recorded and Command held it becomes 0x10051, which
  // then matches Command-Q.
  gCurrentKey.nKey = (gCurrentKey.nKey & ~kKeyModifierMask) | (held & kKeyModifierMask);
  if (gCurrentKey.nKey == keyValue) return true;
  // A single modifier is tested by its own bit, whatever key or other modifiers go with it.
  if (keyValue == kKeyCommand || keyValue == kKeyShift || keyValue == kKeyOption || keyValue == kKeyControl)
    return (held & keyValue) != 0;
  return false;
}

LKeyHandler::~LKeyHandler() { Detach(); }

void LKeyHandler::Attach(LWindow* window, LNativeView view) {
  // Moving to another view first clears the old one, which would otherwise go on naming this
  // handler. Attaching again to the same view just replaces the window.
  if (hHandlerView && hHandlerView != view) Detach();
  pHandlerWindow = window;
  hHandlerView = view;
  SetViewKeyHandler(view, this);
}

void LKeyHandler::Detach() {
  // Detaching twice does nothing, which LFrameWindow relies on: it detaches in OnDestroy and in
  // its destructor, and the base destructor does so again.
  if (!pHandlerWindow && !hHandlerView) return;
  // The view must forget the handler before the handler goes away, or a later key would reach a
  // destroyed object.
  if (hHandlerView) SetViewKeyHandler(hHandlerView, nullptr);
  pHandlerWindow = nullptr;
  hHandlerView = nullptr;
}
