// Key events of the native side as LKey values: Qt's key and modifiers
// through a table from Qt keys to the toolkit's key codes; and the key
// handlers of views.
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaViewBase.h"

#include <QKeyEvent>
#include <QWidget>
#include <cstdint>
#include <map>

#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaKeyOffer.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"

namespace {

struct KeyCodeRow {
  int qtKey;
  uint32_t code;
};
// Keys that produce no character. Backspace is the toolkit's Delete; the
// Delete key deletes forwards.
constexpr KeyCodeRow kKeyCodes[] = {
    {Qt::Key_Return, 36},     {Qt::Key_Tab, 48},        {Qt::Key_Backtab, 48}, {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},     {Qt::Key_F17, 64},        {Qt::Key_Clear, 71},   {Qt::Key_VolumeUp, 72},
    {Qt::Key_VolumeDown, 73}, {Qt::Key_VolumeMute, 74}, {Qt::Key_Enter, 76},   {Qt::Key_F18, 79},
    {Qt::Key_F19, 80},        {Qt::Key_F20, 90},        {Qt::Key_F5, 96},      {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},         {Qt::Key_F3, 99},         {Qt::Key_F8, 100},     {Qt::Key_F9, 101},
    {Qt::Key_F11, 103},       {Qt::Key_F13, 105},       {Qt::Key_F16, 106},    {Qt::Key_F14, 107},
    {Qt::Key_F10, 109},       {Qt::Key_Menu, 110},      {Qt::Key_F12, 111},    {Qt::Key_F15, 113},
    {Qt::Key_Help, 114},      {Qt::Key_Home, 115},      {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117},
    {Qt::Key_F4, 118},        {Qt::Key_End, 119},       {Qt::Key_F2, 120},     {Qt::Key_PageDown, 121},
    {Qt::Key_F1, 122},        {Qt::Key_Left, 123},      {Qt::Key_Right, 124},  {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},
};

// The modifier bit a modifier key adds to those held (Qt leaves the key's
// own modifier out of the event); false for other keys.
bool IsModifierKey(int key, uint32_t* bit) {
  switch (key) {
    case Qt::Key_Shift:
      *bit = kKeyShift;
      return true;
    case Qt::Key_Control:
      *bit = kKeyCommand;
      return true;
    case Qt::Key_Meta:
      *bit = kKeyControl;
      return true;
    case Qt::Key_Alt:
      *bit = kKeyOption;
      return true;
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      *bit = 0;
      return true;
    default:
      return false;
  }
}

// An event's key: the value and the Caps Lock flag as typed. Unlike a key
// written in a table, a typed key never "needs" Shift: whether Shift was
// held is in its modifier bits, so a plain letter gives its lower case.
LKey TypedKey(uint32_t value, bool capsLock) {
  LKey key;
  key.nKey = value;
  key.bCapsLock = capsLock;
  return key;
}

}  // namespace

LKey GetEventKey(const QKeyEvent* event) {
  if (!event) return {};
  Qt::KeyboardModifiers mods = event->modifiers();
  uint32_t bits = 0;
  if (mods & Qt::ShiftModifier) bits |= kKeyShift;
  if (mods & Qt::MetaModifier) bits |= kKeyControl;
  if (mods & Qt::AltModifier) bits |= kKeyOption;
  if (mods & Qt::ControlModifier) bits |= kKeyCommand;
  // Qt reports no Caps Lock state with the event.
  const bool capsLock = false;
  const int key = event->key();
  uint32_t own = 0;
  if (IsModifierKey(key, &own)) return TypedKey(event->type() == QEvent::KeyPress ? bits | own : bits & ~own, capsLock);
  for (const KeyCodeRow& row : kKeyCodes)
    if (row.qtKey == key) return TypedKey(KeyCodeValue(row.code) | bits, capsLock);
  // A printable key: its key in the layout, unshifted and upper-cased. Qt
  // names letter keys by their capital and other keys by what they type.
  uint32_t character = key >= 0x20 && key <= 0xFFFF ? static_cast<uint32_t>(key) : 0;
  if (const void* layout = GetKeyboardLayoutData(); layout && character) {
    uint32_t code = CharToKeyCode(character, layout);
    uint16_t plain = KeyCodeToChar(code, 0);
    if (code != 0 || character == 'A' || character == 'a') character = plain;
    return TypedKey(ConvertCharCase(character, true) | bits, capsLock);
  }
  QString text = event->text();
  if (!text.isEmpty()) return TypedKey(text.at(0).unicode() | bits, capsLock);
  return TypedKey(character ? (ConvertCharCase(character, true) | bits) : bits, capsLock);
}

namespace {

const char kViewKeyHandlerKey = 0;

// The connections that clear a handler's view when the view is destroyed.
std::map<LKeyHandler*, QMetaObject::Connection>& ViewGoneConnections() {
  static std::map<LKeyHandler*, QMetaObject::Connection> connections;
  return connections;
}

}  // namespace

LKeyHandler* GetViewKeyHandler(QWidget* view) {
  return reinterpret_cast<LKeyHandler*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kViewKeyHandlerKey)));
}

void SetViewKeyHandler(QWidget* view, LKeyHandler* handler) {
  if (!view) return;
  LKeyHandler* current = GetViewKeyHandler(view);
  if (handler && current && handler != current) return;
  auto& connections = ViewGoneConnections();
  if (current) {
    auto found = connections.find(current);
    if (found != connections.end()) {
      QObject::disconnect(found->second);
      connections.erase(found);
    }
  }
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(handler), view, &kViewKeyHandlerKey);
  // A view base takes the focus on a click while it has a handler and
  // delivers its keys itself; other views' keys are watched on their window.
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view))
    base->updateFocusPolicy();
  else if (handler)
    WatchViewKeys(view);
  if (handler)
    connections[handler] = QObject::connect(view, &QObject::destroyed, [handler] {
      handler->hHandlerView = nullptr;
      ViewGoneConnections().erase(handler);
    });
}

int GetQtKeyOfKeyCode(uint32_t code) {
  for (const KeyCodeRow& row : kKeyCodes)
    if (row.code == code && row.qtKey != Qt::Key_Backtab) return row.qtKey;
  return 0;
}
