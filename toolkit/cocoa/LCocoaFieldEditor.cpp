// Ending text editing on clicks elsewhere, the per-input field editor with
// its paste command, the digits-only filter, and the control container and
// default cursor of views.
#include "toolkit/cocoa/LCocoaFieldEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

namespace {

const char kControlContainerKey = 0;
const char kDefaultCursorKey = 0;
const char kCachedFieldEditorKey = 0;
const char kFirstResponderResignKey = 0;

bool IsTextEditor(QWidget* view) {
  return dynamic_cast<QLineEdit*>(view) || dynamic_cast<QTextEdit*>(view) || dynamic_cast<QPlainTextEdit*>(view);
}

}  // namespace

bool firstResponderResignDone(QWidget* window) {
  return LAssociatedData::getDataForObject(window, &kFirstResponderResignKey) != 0;
}

void setFirstResponderResignDone(QWidget* window, bool done) {
  LAssociatedData::setData(done ? 1 : 0, window, &kFirstResponderResignKey);
}

void loseEditControlFocus(QWidget* control) {
  QWidget* window = control ? control->window() : nullptr;
  if (!window || firstResponderResignDone(window)) return;
  QWidget* focus = window->focusWidget();
  // Taking the focus away ends the editing, whether or not the editor would
  // rather keep it.
  if (focus && focus != control && IsTextEditor(focus)) focus->clearFocus();
  setFirstResponderResignDone(window, true);
  QPointer<QWidget> guard(window);
  QTimer::singleShot(0, window, [guard] {
    if (guard) setFirstResponderResignDone(guard, false);
  });
}

QWidget* getControlContainer(QWidget* view) {
  QObject* container = LAssociatedData::getDataDirect(view, &kControlContainerKey);
  auto* widget = dynamic_cast<QWidget*>(container);
  return widget ? widget : view;
}

void setControlContainer(QWidget* view, QWidget* container) {
  LAssociatedData::setDataDirect(container, view, &kControlContainerKey);
}

void setDefaultCursor(QWidget* view, bool set) {
  if (!view) return;
  if (set) {
    Qt::CursorShape shape =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : view->cursor().shape();
    LAssociatedData::setData(static_cast<uint64_t>(shape) + 1, view, &kDefaultCursorKey);
    view->setCursor(shape);
  } else {
    LAssociatedData::setData(0, view, &kDefaultCursorKey);
    view->unsetCursor();
  }
}

// The field editor.

LCocoaTextInputFieldEditor::LCocoaTextInputFieldEditor(QWidget* parentView, LWindow* window)
    : QObject(parentView), pParentView(parentView), pWindow(window) {
  if (parentView) parentView->installEventFilter(this);
}

LCocoaTextInputFieldEditor::~LCocoaTextInputFieldEditor() {
  if (pParentView) pParentView->removeEventFilter(this);
}

bool LCocoaTextInputFieldEditor::readSelectionFromPasteboard() {
  if (!_readFromPasteboardDisabled) return true;
  if (pParentView && pWindow) LWindowSpecific::sendCommandWithKey(pParentView, &kPasteCommandKey, pWindow);
  return false;
}

QMenu* LCocoaTextInputFieldEditor::createContextMenu() {
  auto* line = dynamic_cast<QLineEdit*>(pParentView.data());
  if (!line) return nullptr;
  QMenu* menu = line->createStandardContextMenu();
  // The Paste item is the one that shows the paste shortcut.
  const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* action : menu->actions()) {
    if (action->objectName() != QLatin1String("edit-paste") && !action->text().endsWith(pasteKey)) continue;
    action->setObjectName(QStringLiteral("edit-paste"));
    // Paste goes through the editor: the paste command when pasting is off.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    QPointer<QLineEdit> target(line);
    QObject::connect(action, &QAction::triggered, this, [this, target] {
      if (readSelectionFromPasteboard() && target) target->paste();
    });
    // The paste command needs nothing on the clipboard.
    if (_readFromPasteboardDisabled) action->setEnabled(!line->isReadOnly());
  }
  return menu;
}

void LCocoaTextInputFieldEditor::becomeFirstResponder() {
  if (pParentView) LWindowSpecific::sendCommandWithKey(pParentView, &kFocusCommandKey, pWindow);
}

void LCocoaTextInputFieldEditor::resignFirstResponder() {
  if (auto* line = dynamic_cast<QLineEdit*>(pParentView.data())) line->deselect();
}

void LCocoaTextInputFieldEditor::mouseDown() {
  if (pParentView) LWindowSpecific::sendCommandWithKey(pParentView, &kMouseDownCommandKey, pWindow);
}

bool LCocoaTextInputFieldEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pParentView) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      bool paste =
          key->matches(QKeySequence::Paste) || (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier);
      if (!paste || !_readFromPasteboardDisabled) return false;
      event->accept();
      if (event->type() == QEvent::KeyPress) readSelectionFromPasteboard();
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) mouseDown();
      // The middle button pastes the selection on release.
      return mouse->button() == Qt::MiddleButton && _readFromPasteboardDisabled;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || !_readFromPasteboardDisabled) return false;
      readSelectionFromPasteboard();
      return true;
    }
    case QEvent::ContextMenu: {
      if (!_readFromPasteboardDisabled) return false;
      QMenu* menu = createContextMenu();
      if (!menu) return false;
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    case QEvent::FocusIn:
      becomeFirstResponder();
      return false;
    case QEvent::FocusOut: {
      // A window that stops being the active one keeps its input's editing
      // and selection: the input is still its window's first responder.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) resignFirstResponder();
      return false;
    }
    default:
      return false;
  }
}

LCocoaTextInputFieldEditor* windowWillReturnFieldEditor(QWidget* client, LWindow* window, bool* created) {
  *created = false;
  if (!client) return nullptr;
  auto* cached =
      dynamic_cast<LCocoaTextInputFieldEditor*>(LAssociatedData::getDataDirect(client, &kCachedFieldEditorKey));
  if (cached) return cached;
  bool pasteCommand = LWindowSpecific::getCommandId(client, &kPasteCommandKey) >= 0;
  if (!pasteCommand && !dynamic_cast<LCocoaTextInputImpl*>(client)) return nullptr;
  LWindow* owner = window;
  if (!pasteCommand) {
    // An input of an embedded window belongs to that window.
    for (QWidget* w = client->parentWidget(); w; w = w->parentWidget())
      if (LWindow* found = GetViewLWindow(w)) {
        owner = found;
        break;
      }
  }
  auto* editor = new LCocoaTextInputFieldEditor(client, owner);
  editor->setReadFromPasteboardDisabled(pasteCommand);
  if (pasteCommand) client->setContextMenuPolicy(Qt::DefaultContextMenu);
  LAssociatedData::setDataDirect(editor, client, &kCachedFieldEditorKey);
  *created = true;
  return editor;
}

void SetTextInputPasteCommand(QWidget* input, LWindow* window, int command) {
  if (!input) return;
  LWindowSpecific::setCommandId(input, command, &kPasteCommandKey);
  bool created = false;
  if (auto* editor = windowWillReturnFieldEditor(input, window, &created)) editor->setReadFromPasteboardDisabled(true);
  input->setContextMenuPolicy(Qt::DefaultContextMenu);
}

bool LCocoaTextViewDelegate::shouldChangeText(const QString& replacement) const {
  if (!_allowsPositiveIntegersOnly) return true;
  for (char c : replacement.toUtf8())
    if (c < '0' || c > '9') return false;
  return true;
}

QValidator::State LCocoaTextViewDelegate::validate(QString& input, int&) const {
  return shouldChangeText(input) ? Acceptable : Invalid;
}
