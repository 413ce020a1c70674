// Keys: LKey values and the needs-Shift rule, key events to keys, shortcut
// texts, and accelerator lookup with the standard shortcuts and the Delete
// rows.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "tests/toolkit/TestWindows.h"
#include "toolkit/LKey.h"
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"

namespace pwtest {
namespace {

// Checks how a key press becomes one 32-bit value and how that value becomes a text or a command.
// The low 16 bits hold a character; bits above them hold the modifiers, 0x10000 for Command,
// 0x20000 for Shift, 0x80000 for Option and 0x100000 for Control; keys such as Return and Delete
// put a key code in the top byte instead of a character. The translation between codes and
// characters goes through a keyboard layout shared by the tests, so a test that takes it away has
// to bring it back.
constexpr uint32_t kDelete = 0x33000000;
constexpr uint32_t kForwardDelete = 0x75000000;
constexpr uint32_t kEscape = 0x35000000;

// Shift is needed for capitals and for characters on the upper half of a key, but only when the
// value is a bare character: 0x1004E and 0x30031 carry modifier bits and give false. 0xD7 is the
// multiplication sign, which sits among the Latin-1 capitals without being a letter. Caps Lock
// removes the need for 'A' but not for '!'.
TEST(Keys, NeedsShiftTable) {
  struct Case {
    uint32_t value;
    bool capsLock;
    bool needsShift;
  } cases[] = {
      {'A', false, true},        {'a', false, false},     {'!', false, true},  {'1', false, false},
      {'?', false, true},        {'/', false, false},     {0xC9, false, true}, {0xD7, false, false},
      {0x1004E, false, false},   {0x30031, false, false}, {'A', true, false},  {'!', true, true},
      {0x24000000, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LKey(c.value, c.capsLock).bNeedsShift, c.needsShift) << std::hex << c.value << " " << c.capsLock;
}

// The table below passes no text, so the key has to come from the Qt key code and the modifiers
// alone.
uint32_t KeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
  return GetEventKey(&event).nKey;
}

// On macOS Qt reports Command as ControlModifier and Control as MetaModifier. A shifted symbol is
// stored as the character of its unshifted key: Command-Shift-! becomes 0x10000 + 0x20000 + 0x31,
// the code of '1'. A modifier pressed alone adds its own bit to those already held, so Command
// with Shift down gives 0x30000.
TEST(Keys, EventToKeyTable) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    uint32_t value;
  } cases[] = {
      {Qt::Key_N, Qt::ControlModifier, 0x1004E},  // Command-N
      {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 0x3004E},
      {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 0x30031},  // the 1 key
      {Qt::Key_Return, Qt::NoModifier, 0x24000000},
      {Qt::Key_Enter, Qt::NoModifier, 0x4C000000},
      {Qt::Key_Escape, Qt::NoModifier, kEscape},
      {Qt::Key_Backspace, Qt::NoModifier, kDelete},
      {Qt::Key_Backspace, Qt::ControlModifier, 0x33010000},
      {Qt::Key_Delete, Qt::NoModifier, kForwardDelete},
      {Qt::Key_F5, Qt::ControlModifier, 0x60010000},
      {Qt::Key_Left, Qt::AltModifier, 0x7B080000},
      {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 0x190020},
      {Qt::Key_Comma, Qt::ControlModifier, 0x1002C},
      {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, 0x3002F},
      {Qt::Key_Shift, Qt::NoModifier, 0x20000},  // a modifier alone
      {Qt::Key_Control, Qt::ShiftModifier, 0x30000},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.qtKey, c.modifiers), c.value) << std::hex << c.qtKey;
}

std::string Shortcut(uint32_t value) {
  char text[260];
  LKey(value, false).GetShortcutText(text);
  return text;
}

// Shift is shown by its arrow before a letter, but a key with a shifted symbol shows that symbol
// and no arrow. The literals are split before "A" and "F5" because those letters are hex digits
// and would otherwise be read as part of the \x98 escape.
TEST(Keys, ShortcutTextTable) {
  struct Case {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0, ""},
      {0x1004E, "\xE2\x8C\x98N"},  // Command-N
      {0x30031, "\xE2\x8C\x98!"},  // Command-Shift-1: the shifted character
      {0x30041,
       "\xE2\x87\xA7\xE2\x8C\x98"
       "A"},                                                    // Command-Shift-A
      {0x190020, "\xE2\x8C\x83\xE2\x8C\xA5\xE2\x8C\x98Space"},  // Control-Option-Command-Space
      {0x60010000,
       "\xE2\x8C\x98"
       "F5"},
      {0x24000000, "\xE2\x86\xA9"},              // Return
      {0x33010000, "\xE2\x8C\x98\xE2\x8C\xAB"},  // Command-Delete
      {kForwardDelete, "\xE2\x8C\xA6"},
      {0x10000, "\xE2\x8C\x98"},  // modifier alone
      {0x5D000000, "Unknown"},    // a code without a name
      {0x1002C, "\xE2\x8C\x98,"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shortcut(c.value), c.text) << std::hex << c.value;
  // Without a layout even Return, which has a symbol above, loses its text.
  SetNoKeyboardLayoutForTesting(true);
  EXPECT_EQ(Shortcut(0x24000000), "Unknown");
  EXPECT_EQ(KeyCodeToChar(0, 0), 0);
  // The switch outlives this test, and the character translation needs the layout again.
  SetNoKeyboardLayoutForTesting(false);
}

TEST(Keys, CharacterTranslation) {
  // 0x12 is the code of the 1 key. Shift picks its upper character, while Caps Lock changes
  // letters only.
  EXPECT_EQ(KeyCodeToChar(0x12, 0), '1');
  EXPECT_EQ(KeyCodeToChar(0x12, kKeyStateShift), '!');
  EXPECT_EQ(KeyCodeToChar(0x00, kKeyStateCapsLock), 'A');
  EXPECT_EQ(KeyCodeToChar(0x12, kKeyStateCapsLock), '1');
  EXPECT_EQ(CharToKeyCode('n', GetKeyboardLayoutData()), 0x2Du);
  // Shifted characters are found too, and give the code of the key they sit on.
  EXPECT_EQ(CharToKeyCode('?', GetKeyboardLayoutData()), 0x2Cu);
  // A character that is not found gives 0.
  EXPECT_EQ(CharToKeyCode(0x20AC, GetKeyboardLayoutData()), 0u);
  // With Command in the value the result is the unshifted character, 'n' for a stored 'N'; a bare
  // character comes back as it is.
  EXPECT_EQ(LKey(0x1004E, false).GetCharacter(), 'n');
  EXPECT_EQ(LKey('!', false).GetCharacter(), '!');
  EXPECT_EQ(ConvertCharCase(0xE9, true), 0xC9);
  EXPECT_EQ(ConvertCharCase(0x416, false), 0x436);
  char text[260] =
      "\xC3\x84pfel GR\xC3\x9C"
      "N";
  // Works in place: the accented letters here take two bytes in either case, so the length stays
  // the same.
  LowercaseUTF8(text);
  EXPECT_STREQ(text,
               "\xC3\xA4pfel gr\xC3\xBC"
               "n");
}

constexpr int kCmdNew = 1001;
constexpr int kCmdRemove = 1002;
constexpr int kCmdRemoveToo = 1003;
constexpr int kCmdPurge = 1004;

struct Lookup {
  LAcceleratorResult result;
  int command;
};
// Reports command 0 unless the result is kAcceleratorCommand, so table rows for no match and for
// help can expect a plain 0.
Lookup Find(uint32_t value, const LKeyToCommandMap* table, int count, bool modal = false) {
  int command = 0;
  LAcceleratorResult result = FindAccelerator(value, table, count, modal, &command);
  return {result, result == kAcceleratorCommand ? command : 0};
}

TEST(Keys, AcceleratorTable) {
  // Two rows share the Delete key on purpose: plain Delete takes the first, and Command-Delete,
  // which has no row of its own, takes the last.
  const LKeyToCommandMap table[] = {
      {LKey(0x1004E, false), kCmdNew}, {LKey(kDelete, false), kCmdRemove}, {LKey(kDelete, false), kCmdRemoveToo}};
  // The reverse case: with only a Command-Delete row, plain Delete and forward delete use it as
  // well.
  const LKeyToCommandMap commandDeleteOnly[] = {{LKey(0x33010000, false), kCmdPurge}};
  struct Case {
    const char* what;
    uint32_t value;
    const LKeyToCommandMap* table;
    int count;
    bool modal;
    LAcceleratorResult result;
    int command;
  } cases[] = {
      {"Command-N", 0x1004E, table, 3, false, kAcceleratorCommand, kCmdNew},
      {"Command-Shift-N is another key", 0x3004E, table, 3, false, kAcceleratorNone, 0},
      {"Delete: the first row", kDelete, table, 3, false, kAcceleratorCommand, kCmdRemove},
      {"forward delete matches the Delete row", kForwardDelete, table, 3, false, kAcceleratorCommand, kCmdRemove},
      {"Command-Delete: the last Delete row", 0x33010000, table, 3, false, kAcceleratorCommand, kCmdRemoveToo},
      {"Command-forward-delete too", 0x75010000, table, 3, false, kAcceleratorCommand, kCmdRemoveToo},
      {"Delete: the Command-Delete row", kDelete, commandDeleteOnly, 1, false, kAcceleratorCommand, kCmdPurge},
      {"forward delete: the Command-Delete row", kForwardDelete, commandDeleteOnly, 1, false, kAcceleratorCommand,
       kCmdPurge},
      {"Delete without rows", kDelete, nullptr, 0, false, kAcceleratorNone, 0},
      {"Command-W", 0x10057, table, 3, false, kAcceleratorCommand, kCmdCancel},
      {"Command-Q", 0x10051, nullptr, 0, false, kAcceleratorCommand, 0x71756974},
      {"Command-,", 0x1002C, nullptr, 0, false, kAcceleratorCommand, 0x70726566},
      {"Command-Option-M", 0x9004D, nullptr, 0, false, kAcceleratorCommand, 0x6D696E61},
      {"Command-?", 0x3002F, nullptr, 0, false, kAcceleratorHelp, 0},
      {"Escape, modeless", kEscape, table, 3, false, kAcceleratorNone, 0},
      {"Escape, modal", kEscape, table, 3, true, kAcceleratorCommand, kCmdCancel},
  };
  for (const Case& c : cases) {
    Lookup found = Find(c.value, c.table, c.count, c.modal);
    EXPECT_EQ(found.result, c.result) << c.what;
    EXPECT_EQ(found.command, c.command) << c.what;
  }
}

TEST(Keys, TranslateAcceleratorSendsTheCommand) {
  LogDialog dlg;
  dlg.CreateNativeWindow(200, 100, 1, false, nullptr);
  const LKeyToCommandMap table[] = {{LKey(0x1004E, true), kCmdNew}};
  // The Caps Lock flag is not compared.
  EXPECT_TRUE(LWindow::TranslateAccelerator(&dlg, LKey(0x1004E, false), table, 1));
  // Read straight after the call with no events processed between, so the command must be sent
  // before TranslateAccelerator returns.
  EXPECT_EQ(dlg.Commands(), (std::vector<std::string>{"1001"}));
  // The dialog is not run modally, so Escape does not cancel it; false means the key was not used
  // and no command was found.
  EXPECT_FALSE(LWindow::TranslateAccelerator(&dlg, LKey(kEscape, false), table, 1));
  EXPECT_FALSE(LWindow::TranslateAccelerator(&dlg, LKey(0x10041, false), table, 1));
}

TEST(Keys, KeyHandlersAttachOncePerViewAndDetach) {
  auto w = MakeShownWindow();
  // Locals end in reverse order, so a handler still attached at the end goes before the window
  // does.
  LKeyHandler first, second;
  first.Attach(w.get(), w->hView);
  EXPECT_EQ(GetViewKeyHandler(w->hView), &first);
  // A second handler does not replace the first.
  second.Attach(w.get(), w->hView);
  EXPECT_EQ(GetViewKeyHandler(w->hView), &first);
  first.Detach();
  EXPECT_EQ(first.pHandlerWindow, nullptr);
  EXPECT_EQ(first.hHandlerView, nullptr);
  EXPECT_EQ(GetViewKeyHandler(w->hView), nullptr);
  // The refused attach above left nothing waiting: the second handler has to attach again once the
  // view is free.
  second.Attach(w.get(), w->hView);
  EXPECT_EQ(GetViewKeyHandler(w->hView), &second);
  {
    // A handler that ends while attached leaves no pointer behind.
    auto* child = new QWidget(w->hView);
    // Declared outside the reach of the view's lifetime: the view is deleted first, so the
    // handler's own end finds no view to detach from.
    LKeyHandler scoped;
    scoped.Attach(w.get(), child);
    EXPECT_EQ(GetViewKeyHandler(child), &scoped);
    delete child;  // the view goes first: the handler forgets it
    EXPECT_EQ(scoped.hHandlerView, nullptr);
  }
  EXPECT_FALSE(second.OnKeyDown(LKey(0x1004E, false)));
  EXPECT_FALSE(second.OnChar(LKey('a', false)));
}

TEST(Keys, LayoutComesBackWithTheInputSourceNotification) {
  SetNoKeyboardLayoutForTesting(true);
  EXPECT_EQ(KeyCodeToChar(0, 0), 0);
  // Another notification name must not reload the layout.
  OnKeyboardLayoutChanged("SomethingElse");
  EXPECT_EQ(GetKeyboardLayoutData(), nullptr);
  // The real notification loads the layout again and also ends the testing switch, so this test
  // needs no reset of its own.
  OnKeyboardLayoutChanged(kKeyboardInputSourceChangedNotification);
  EXPECT_NE(GetKeyboardLayoutData(), nullptr);
  EXPECT_EQ(KeyCodeToChar(0, 0), 'a');
}

}  // namespace
}  // namespace pwtest
