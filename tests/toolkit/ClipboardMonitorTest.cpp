// The clipboard monitor: the first check tells the main window, every later
// change of the clipboard tells it once while the monitor watches, and a
// monitor without a window or gone tells nothing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "toolkit/frame/LMainWindow.h"
#include "toolkit/views/LCocoaPasteBoard.h"

namespace {

class ClipboardWatcher : public LMainWindow {
 public:
  void ShowSettings() override {}
  void OnClipboardChanged() override { ++changes; }
  int changes = 0;
};

void Copy(const char* text) { QGuiApplication::clipboard()->setText(QString::fromUtf8(text)); }

}  // namespace

TEST(ClipboardMonitor, EachChangeTellsTheWindowOnce) {
  ClipboardWatcher window;
  auto monitor = std::make_unique<LCocoaPasteBoard>(&window);
  EXPECT_EQ(monitor->nsPasteBoard, QGuiApplication::clipboard());
  EXPECT_EQ(monitor->localEventMonitor, nullptr);
  // The first check always tells; a second without a change does not.
  monitor->checkForChangesInPasteboard();
  EXPECT_EQ(window.changes, 1);
  monitor->checkForChangesInPasteboard();
  EXPECT_EQ(window.changes, 1);
  // Not watching yet: a copy waits for the next check.
  Copy("12.50");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 1);
  monitor->scheduleEventMonitorHandle();
  monitor->scheduleEventMonitorHandle();  // one watch only
  Copy("Rent \xE2\x82\xAC 850");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 2);  // both copies seen at once
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 2);
  Copy("Groceries");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 3);
  // Without a window nothing is told; a monitor gone before its check runs
  // leaves the window alone.
  monitor->pMainWindow = nullptr;
  Copy("Salary");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 3);
  monitor->pMainWindow = &window;
  Copy("Insurance");
  monitor.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.changes, 3);
}
