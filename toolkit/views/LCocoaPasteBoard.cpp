// The clipboard monitor over Qt's clipboard change signal.
#include "toolkit/views/LCocoaPasteBoard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <atomic>

#include "toolkit/frame/LMainWindow.h"

namespace {

// Counted by a connection made with the first monitor of an application;
// starts at 1 so that the first check of every monitor notifies.
std::atomic<int64_t> g_changeCount{1};
// The clipboard being counted; null again when it went with its application.
QPointer<QClipboard> g_countedClipboard;

void StartCounting(QClipboard* clipboard) {
  if (!clipboard || g_countedClipboard == clipboard) return;
  g_countedClipboard = clipboard;
  QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { ++g_changeCount; });
}

}  // namespace

int64_t GetPasteboardChangeCount() { return g_changeCount.load(); }

LCocoaPasteBoard::LCocoaPasteBoard(LMainWindow* window)
    : pMainWindow(window), nsPasteBoard(QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr) {
  StartCounting(nsPasteBoard);
}

LCocoaPasteBoard::~LCocoaPasteBoard() {
  pMainWindow = nullptr;
  localEventMonitor.reset();
}

void LCocoaPasteBoard::scheduleEventMonitorHandle() {
  if (localEventMonitor || !nsPasteBoard) return;
  localEventMonitor = std::make_unique<QObject>();
  // The counter's connection is older, so it has moved when the check runs;
  // queued, so the window hears of the change from the event loop and not
  // from inside the clipboard's own signal.
  QObject::connect(
      nsPasteBoard, &QClipboard::dataChanged, localEventMonitor.get(), [this] { checkForChangesInPasteboard(); },
      Qt::QueuedConnection);
}

void LCocoaPasteBoard::checkForChangesInPasteboard() {
  const int64_t count = GetPasteboardChangeCount();
  if (count == iLastChangeCount) return;
  iLastChangeCount = count;
  if (pMainWindow) pMainWindow->OnClipboardChanged();
}
