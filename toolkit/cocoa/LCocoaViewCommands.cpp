// The command operations of every native view: sending, posting, stored
// commands and the action route (LCocoaViewCommands.h).
#include "toolkit/cocoa/LCocoaViewCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include "foundation/LQueuedNotify.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/views/LPaintControl.h"

// These are separate objects, so the address of each can serve as the key argument of setCommandId
// and getCommandId. The value is the same in all and tells nothing apart.
const char kButtonDownCommandKey = 0;
const char kButtonUpCommandKey = 0;
const char kTextChangedCommandKey = 0;
const char kKillFocusCommandKey = 0;
const char kRightClickCommandKey = 0;
const char kDateChangedCommandKey = 0;
const char kMenuOpenCommandKey = 0;
const char kMenuCloseCommandKey = 0;
const char kFocusCommandKey = 0;
const char kTrackBarChangedCommandKey = 0;
const char kPasteCommandKey = 0;
const char kMouseDownCommandKey = 0;

namespace {

const char kIsWindowViewKey = 0;
const char kCanRouteCommandsKey = 0;

bool IsAttached(LWindow* window) { return window && window->IsLive(); }

// After a handler ran: the window is still the owner of its view, attached
// and visible. A window object deleted by its handler cleared the view's link
// in its destructor, so this never touches it.
bool StillAttachedAndVisible(const QPointer<QWidget>& view, LWindow* window) {
  // The order matters: the window pointer is only compared until the view is known to be alive and
  // still linked to it. Only then is the window read, as it may have been deleted.
  return view && GetViewLWindow(view) == window && IsAttached(window) && window->IsVisible();
}

// Delivery of a command to a window: OnCommand, then OnUpdateControls.
void Deliver(LWindow* window, int command, int extraDetail) {
  // Taken before OnCommand, because the handler may delete the window and hView could not be read
  // from it afterwards.
  QPointer<QWidget> view = window->hView;
  window->OnCommand(command, extraDetail);
  if (StillAttachedAndVisible(view, window)) window->OnUpdateControls();
}

// The registry of inter-window message handlers, newest first; main thread.
struct Registry {
  LIOSEventHandlerRecord* pHead = nullptr;
  // Frees the records still registered when the program ends; the registry owns them, but not the
  // windows and handlers they point to.
  ~Registry() {
    while (pHead) {
      LIOSEventHandlerRecord* next = pHead->pNext;
      delete pHead;
      pHead = next;
    }
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Compares addresses without reading the record, so it can be asked about a record that was
// deleted while its message was queued.
bool IsRegistered(LIOSEventHandlerRecord* record) {
  for (LIOSEventHandlerRecord* r = TheRegistry().pHead; r; r = r->pNext)
    if (r == record) return true;
  return false;
}

LIOSEventHandlerRecord* FindRecordByView(QWidget* view) {
  // Without this check a null view would match the first registered window that has no view.
  if (!view) return nullptr;
  for (LIOSEventHandlerRecord* r = TheRegistry().pHead; r; r = r->pNext)
    if (r->pWindow && r->pWindow->hView == view) return r;
  return nullptr;
}

// Before the application object exists, or after it is gone, any thread counts as the main one, so
// messages are dispatched directly.
bool OnMainThread() { return !qApp || QThread::currentThread() == qApp->thread(); }

}  // namespace

bool LWindowSpecific::sendCommandWithExtraDetail(QWidget* view, int command, int extraDetail, LWindow* window) {
  if (!window || !view || !dynamic_cast<LCocoaWindowBase*>(view->window())) return false;
  if (!IsAttached(window)) return false;
  // A negative command is never delivered; it only refreshes the controls of a visible window, and
  // the result is false. sendCommandWithKey relies on this: with no command stored, getCommandId
  // gives -1.
  if (command < 0) {
    if (window->IsVisible()) window->OnUpdateControls();
    return false;
  }
  Deliver(window, command, extraDetail);
  return true;
}

bool LWindowSpecific::sendCommand(QWidget* view, int command, LWindow* window) {
  return sendCommandWithExtraDetail(view, command, 0, window);
}

// Unlike sendCommandWithExtraDetail, this asks only that the window is attached: the view is
// ignored, and a negative command is delivered too.
void LWindowSpecific::sendCommandExtraDetail(QWidget*, int command, int extraDetail, LWindow* window) {
  if (!IsAttached(window)) return;
  Deliver(window, command, extraDetail);
}

// True means the command was handed on for queuing, not that it was handled; the window may be
// gone before the event loop delivers it.
bool LWindowSpecific::postCommand(QWidget*, int command, LWindow* window) {
  if (!IsAttached(window) || command < 0) return false;
  window->PostCommand(command);
  return true;
}

namespace {

// Queues the delivery on the view, so that a command for a view that is
// deleted before the event loop turns again is dropped with it.
void PostToView(QWidget* view, int command, int extraDetail) {
  if (!view) return;
  LCommandData data{command, extraDetail, view};
  // The view is the context object of the call, and Qt drops queued calls whose context object is
  // deleted.
  QMetaObject::invokeMethod(
      view, [data] { LWindowSpecific::handlePostCommand(data); }, Qt::QueuedConnection);
}

}  // namespace

void LWindowSpecific::postCommandExtraDetail(QWidget*, int command, int extraDetail, LWindow* window) {
  if (window) PostToView(window->hView, command, extraDetail);
}

void LWindowSpecific::postCommandToPaintControl(QWidget*, int command, int extraDetail, LPaintControl* control) {
  if (control) PostToView(control->hView, command, extraDetail);
}

void LWindowSpecific::handlePostCommand(const LCommandData& data) {
  QWidget* view = data.view.data();
  if (!view) return;
  // The receiver is looked up at delivery time, not when the command was posted. A window linked
  // to the view comes first; if it is no longer attached the command is dropped, and a paint
  // control is not tried in its place.
  if (LWindow* window = GetViewLWindow(view)) {
    if (IsAttached(window)) Deliver(window, data.command, data.extraDetail);
    return;
  }
  if (dynamic_cast<LCocoaWindowContentView*>(view)) return;
  if (LPaintControl* control = GetPaintControlOfView(view)) control->OnCommand(data.command, data.extraDetail);
}

void LWindowSpecific::setCommandId(QWidget* view, int command, const void* key) {
  // Widened with its sign, so a negative id survives the trip through the unsigned value: -1 is
  // stored with all 64 bits set and reads back as -1.
  LAssociatedData::setData(static_cast<uint64_t>(static_cast<int64_t>(command)), view, key);
}

int LWindowSpecific::getCommandId(QWidget* view, const void* key) {
  // Asked first so that a stored command 0 can be told from no command, which gives -1.
  if (!LAssociatedData::hasData(view, key)) return -1;
  return static_cast<int>(static_cast<int64_t>(LAssociatedData::getDataForObject(view, key)));
}

bool LWindowSpecific::sendCommandWithKey(QWidget* view, const void* key, LWindow* window) {
  return sendCommand(view, getCommandId(view, key), window);
}

void LWindowSpecific::postCommandAction(QWidget* view, QWidget* sender) {
  // The sender's tag is the command. Without a sender, or with a tag of 0, postCommandInternal
  // posts nothing.
  postCommandInternal(view, sender, sender ? GetViewTag(sender) : 0, 0, false);
}

void LWindowSpecific::postCommandWithId(QWidget* view, QWidget* sender, int command, int notifyCode) {
  postCommandInternal(view, sender, command, notifyCode, false);
}

void LWindowSpecific::postCommandDelayed(QWidget* view, QWidget* sender) {
  postCommandInternal(view, sender, sender ? GetViewTag(sender) : 0, 0, true);
}

void LWindowSpecific::postCommandDelayedTimerProc(QWidget* view, int command) {
  postCommandInternal(view, nullptr, command, 0, true);
}

void LWindowSpecific::postCommandInternal(QWidget* view, QWidget* sender, int command, int notifyCode, bool delayed) {
  if (command == 0 || !view) return;
  // Climbs from the view through its parents to the first one whose window is in the message
  // registry and queues the command there, with the notify code as extra detail. The registry is
  // asked before the window-view check, so a registered window view still receives the command,
  // while an unregistered one ends the climb.
  if (FindRecordByView(view)) {
    postCommandExtraDetail(view, command, notifyCode, GetViewLWindow(view));
    return;
  }
  if (isWindowView(view)) return;
  if (QWidget* superview = view->parentWidget()) postCommandInternal(superview, sender, command, notifyCode, delayed);
}

bool LWindowSpecific::isWindowView(QWidget* view) {
  return LAssociatedData::getDataForObject(view, &kIsWindowViewKey) != 0;
}

void LWindowSpecific::setIsWindowView(QWidget* view, bool flag) {
  LAssociatedData::setData(flag ? 1 : 0, view, &kIsWindowViewKey);
}

bool LWindowSpecific::canRouteCommands(QWidget* view) {
  return LAssociatedData::getDataForObject(view, &kCanRouteCommandsKey) != 0;
}

bool LWindowSpecific::performKeyEquivalentCommon(QWidget* view, QKeyEvent* event) {
  if (!view || view->window()->focusWidget() != view) return false;
  // The keypad flag is dropped because the modifiers are compared exactly below; an added Shift or
  // Alt therefore does not match. On macOS Qt reports the Command key as ControlModifier.
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  auto* line = dynamic_cast<QLineEdit*>(view);
  auto* text = dynamic_cast<QTextEdit*>(view);
  if (mods == Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_X:
        if (line) line->cut();
        if (text) text->cut();
        return line || text;
      case Qt::Key_C:
        if (line) line->copy();
        if (text) text->copy();
        return line || text;
      case Qt::Key_V:
        if (line) line->paste();
        if (text) text->paste();
        return line || text;
      case Qt::Key_A:
        if (line) line->selectAll();
        if (text) text->selectAll();
        return line || text;
      case Qt::Key_Z:
        if (line) line->undo();
        if (text) text->undo();
        // Undo and redo count as used for whatever view has the focus, while the edit keys above
        // do so only in a line or text field.
        return true;
      default:
        break;
    }
  }
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Z) {
    if (line) line->redo();
    if (text) text->redo();
    return true;
  }
  // Other command and option keys belong to the window's accelerator table;
  // plain keys reach the field as ordinary key presses.
  return false;
}

LIOSEventHandlerPerformerData::LIOSEventHandlerPerformerData(LIOSEventHandlerRecord* record, QWidget* targetHandle,
                                                             int eventId, long data1, long data2)
    : pRecord(record), hTargetHandle(targetHandle), EventId(eventId), Data1(data1), Data2(data2) {}

// Finds the record again through the view, so a delayed message reaches the record registered at
// that moment, even if the one it was created with has been replaced.
bool LIOSEventHandlerPerformerData::updateRecord() {
  pRecord = FindRecordByView(hTargetHandle.data());
  return pRecord != nullptr;
}

LIOSEventHandlerPerformer* LIOSEventHandlerPerformer::shared() {
  static LIOSEventHandlerPerformer performer;
  return &performer;
}

void LIOSEventHandlerPerformer::processEvent(const LIOSEventHandlerPerformerData& data) {
  // The record may have been removed between queuing and now, so it is looked up in the registry
  // before it is used.
  if (IsRegistered(data.pRecord)) DispatchInterWinMessage(data.pRecord, data.EventId, data.Data1, data.Data2);
}

void LIOSEventHandlerPerformer::processEventInMainThread(const LIOSEventHandlerPerformerData& data, bool wait) {
  // A blocking queued call from the main thread to itself would deadlock, so a waiting caller
  // there is served directly. A caller that does not wait is queued even on the main thread.
  if (wait && OnMainThread()) {
    processEvent(data);
    return;
  }
  if (!qApp) return;
  QMetaObject::invokeMethod(
      qApp, [this, data] { processEvent(data); }, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void LIOSEventHandlerPerformer::processEventDelayed(const LIOSEventHandlerPerformerData& data) {
  QTimer::singleShot(1, qApp, [this, data] { timerProc(data); });
}

// Takes its own copy of the data, since updateRecord changes the record pointer in it.
void LIOSEventHandlerPerformer::timerProc(LIOSEventHandlerPerformerData data) {
  if (data.updateRecord()) DispatchInterWinMessage(data.pRecord, data.EventId, data.Data1, data.Data2);
}

LInterWinMessageHandler::~LInterWinMessageHandler() {
  // Takes the record out of the registry so that no later message is dispatched to a destroyed
  // handler.
  if (pWindow) RemoveInterWinMessageRecord(pWindow);
}

void LInterWinMessageHandler::Register(LWindow* window, int message) {
  // A handler serves one window at a time, and a second Register does nothing until the first
  // record is removed. The message number is only checked for its sign and not kept, so OnMessage
  // gets the window's other messages too.
  if (message < 0 || pWindow) return;
  LIOSEventHandlerRecord* record = FindOrAddInterWinMessageRecord(window);
  record->pHandler = this;
  pWindow = window;
}

LIOSEventHandlerRecord* FindOrAddInterWinMessageRecord(LWindow* window) {
  Registry& registry = TheRegistry();
  for (LIOSEventHandlerRecord* r = registry.pHead; r; r = r->pNext)
    if (r->pWindow == window) return r;
  // A new record has no window message handler until Register sets one; DispatchInterWinMessage
  // skips it until then.
  auto* record = new LIOSEventHandlerRecord;
  record->pWindow = window;
  record->pNext = registry.pHead;
  registry.pHead = record;
  return record;
}

void RemoveInterWinMessageRecord(LWindow* window) {
  Registry& registry = TheRegistry();
  // Walks the links rather than the records, so removing the head needs no case of its own. A
  // window without a record is left alone.
  for (LIOSEventHandlerRecord** link = &registry.pHead; *link; link = &(*link)->pNext) {
    if ((*link)->pWindow != window) continue;
    LIOSEventHandlerRecord* record = *link;
    *link = record->pNext;
    // The handler must forget the window before the record goes, so that its destructor does not
    // look for it again and Register can bind it anew.
    if (record->pHandler) record->pHandler->pWindow = nullptr;
    delete record;
    return;
  }
}

void UnregisterInterWinMessageWindow(LWindow* window) { RemoveInterWinMessageRecord(window); }

void PerformInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2, bool wait,
                            bool queue) {
  // On the main thread an unqueued message is dispatched before this returns, whatever wait says.
  // From another thread it always goes through the main event loop, and wait decides whether the
  // caller blocks until it is done.
  if (OnMainThread() && !queue) {
    DispatchInterWinMessage(record, message, data1, data2);
    return;
  }
  LIOSEventHandlerPerformerData data(record, record && record->pWindow ? record->pWindow->hView : nullptr, message,
                                     data1, data2);
  LIOSEventHandlerPerformer::shared()->processEventInMainThread(data, wait);
}

void DispatchInterWinMessage(LIOSEventHandlerRecord* record, int message, long data1, long data2) {
  // A record whose window is no longer attached drops the message. Message -1 is not dispatched
  // either, as SendInterWinMessageToView uses it to carry commands.
  if (!record || !IsAttached(record->pWindow) || message == -1 || !record->pHandler) return;
  record->pHandler->OnMessage(message, data1, data2);
}

void SendInterWinMessage(LNativeView view, int message, long data1, long data2) {
  if (view) SendInterWinMessageToView(view, message, data1, data2);
}

bool SendInterWinMessageToView(LNativeView view, int message, long data1, long data2) {
  // Message -1 is a command in disguise: data1 of 5 and data2 of 2 arrive as OnCommand(5, 2), and
  // no registry record is needed. For other messages, true means that a record was found, not that
  // a handler acted on it.
  if (message == -1) {
    LWindow* window = GetViewLWindow(view);
    if (!window) return false;
    LWindowSpecific::sendCommandExtraDetail(view, static_cast<int>(data1), static_cast<int>(data2), window);
    return true;
  }
  LIOSEventHandlerRecord* record = FindRecordByView(view);
  if (!record) return false;
  PerformInterWinMessage(record, message, data1, data2, true, false);
  return true;
}

LNativeView FindCommandTargetView(LNativeView view) {
  if (!view) return nullptr;
  // A parent stored on the view outranks the widget tree; without one, the nearest ancestor that
  // has an LWindow or is marked for routing is taken.
  if (auto* parent = dynamic_cast<QWidget*>(LAssociatedData::getDataDirect(view, &kAssocParentViewKey))) return parent;
  for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
    if (GetViewLWindow(w) || LWindowSpecific::canRouteCommands(w)) return w;
  return nullptr;
}

void PostCommandToTarget(LWindow* window, int command) {
  if (!window) return;
  // The search starts above the window's own view, so the command goes to an enclosing target and
  // never back to the window through its own tree.
  QWidget* target = FindCommandTargetView(window->hView);
  if (target) LWindowSpecific::postCommandExtraDetail(target, command, 0, GetViewLWindow(target));
}

void LWindow::SendCommand(int command) {
  // The receiver is the window the view is linked to now, so nothing is sent once that link is
  // cleared. PostCommand works the same way.
  LWindow* window = GetViewLWindow(hView);
  if (hView && window) LWindowSpecific::sendCommandExtraDetail(hView, command, 0, window);
}

void LWindow::PostCommand(int command) {
  LWindow* window = GetViewLWindow(hView);
  if (hView && window) LWindowSpecific::postCommandExtraDetail(hView, command, 0, window);
}

bool LWindow::WaitWhileOpen(int milliseconds) {
  // Reads the window through this during the whole wait and once more for the result, so the
  // LWindow object must outlive the call even if its native window closes. True means it was still
  // open when the time ran out.
  auto closed = [this] { return !IsLive(); };
  // A negative time waits without limit.
  RunLoopUntil(closed, milliseconds >= 0, static_cast<uint32_t>(milliseconds < 0 ? 0 : milliseconds));
  return !closed();
}
