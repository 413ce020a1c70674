// The progress dialog as the task context of an operation on the main
// thread: Cancel and Escape stop a wait on a pipe at once, an operation
// that finishes ends the window, and the status lines and bar follow the
// reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/LTimerOwner.h"

namespace pwtest {
namespace {

// Waits for a reply on a pipe, as a download waits on its socket.
class PipeDownload : public LProgressDialog {
 public:
  PipeDownload() : LProgressDialog("Downloading Statements") {}
  int readFd = -1;
  bool cancelDisabledAfterStop = false;
  LTaskResult RunTask() override {
    SetStatusText("Connecting to First Community Bank\xE2\x80\xA6", 0);
    SetStatusText("Waiting for the reply", 1);
    SetStatusText("ignored", 2);
    BeginIndeterminate();
    const int waited = WaitForFd(readFd, 20000);
    QWidget* cancel = FindControlById(hView, kCmdCancel);
    cancelDisabledAfterStop = cancel && !cancel->isEnabled();
    return TaskResultOfWait(waited);
  }
};

TEST(ProgressDialog, CancelOrEscapeStopsAWaitOnAPipe) {
  for (bool escape : {false, true}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PipeDownload download;
    download.readFd = fds[0];
    LTaskResult result = kTaskDone;
    EXPECT_TRUE(RunModalWith(
        [&] {
          result = download.Run(nullptr);
          return true;
        },
        {When([&] { return download.bSession && download.hWindow && download.IsVisible(); },
              [&] {
                EXPECT_EQ(QApplication::activeModalWidget(), reinterpret_cast<QWidget*>(download.hWindow));
                auto* line1 = qobject_cast<QLabel*>(Control(&download, kIdProgressStatus1));
                ASSERT_NE(line1, nullptr);
                EXPECT_EQ(line1->text().toStdString(), "Connecting to First Community Bank\xE2\x80\xA6");
                auto* bar = qobject_cast<QProgressBar*>(Control(&download, kIdProgressBar));
                ASSERT_NE(bar, nullptr);
                EXPECT_EQ(bar->maximum(), 0);  // indeterminate
                if (!escape) {
                  EXPECT_FALSE(SaveScreenshot(&download, "progress_dialog").empty());
                }
                if (escape)
                  PressKey(download.hWindow, Qt::Key_Escape);
                else
                  Click(Control(&download, kCmdCancel));
              })}));
    EXPECT_EQ(result, kTaskStopped) << escape;
    EXPECT_TRUE(download.cancelDisabledAfterStop);
    EXPECT_EQ(download.hView, nullptr);
    EXPECT_TRUE(download.stop);
    close(fds[0]);
    close(fds[1]);
  }
}

// Steps through its work with progress and finishes by itself; a reply on
// the pipe arrives from a timer while it waits.
class FinishingTask : public LProgressDialog, public LTimerOwner {
 public:
  FinishingTask() : LProgressDialog("Sending Mail") {}
  int fds[2] = {-1, -1};
  int barAtEnd = -1;
  LTaskResult RunTask() override {
    for (int step = 1; step <= 4; ++step) {
      SetProgress(step / 4.0);
      if (Wait(5)) return kTaskFailed;
    }
    auto* bar = qobject_cast<QProgressBar*>(FindControlById(hView, kIdProgressBar));
    barAtEnd = bar ? bar->value() : -1;
    SetTimer(1, 10);
    return WaitForFd(fds[0], 20000) == kWaitReady ? kTaskDone : kTaskFailed;
  }
  void OnTimer(int) override { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

TEST(ProgressDialog, ATaskThatFinishesEndsTheWindow) {
  auto parent = MakeShownWindow();
  FinishingTask task;
  ASSERT_EQ(pipe(task.fds), 0);
  EXPECT_EQ(task.Run(parent->hView), kTaskDone);
  EXPECT_EQ(task.barAtEnd, 100);
  EXPECT_EQ(task.hView, nullptr);
  EXPECT_EQ(task.parentWindow, parent.get());
  EXPECT_FALSE(task.bSession);
  close(task.fds[0]);
  close(task.fds[1]);
}

TEST(ProgressDialog, ShowLetsTheCallerWork) {
  LProgressDialog dialog("Checking for a New Version");
  ASSERT_TRUE(dialog.Show(nullptr));
  EXPECT_EQ(dialog.parentWindow, nullptr);
  EXPECT_FALSE(dialog.IsStopRequested());
  // An error is shown over the dialog with its message as heading; the
  // caller goes on.
  EXPECT_TRUE(RunModalWith(
      [&] {
        dialog.ReportError("The server did not answer.");
        return true;
      },
      {When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              EXPECT_EQ(box->text().toStdString(), "Checking for a New Version");
              ASSERT_EQ(box->buttons().size(), 1);
              EXPECT_EQ(box->buttons()[0]->text().toStdString(), "Continue");
              Click(box->buttons()[0]);
            })}));
  EXPECT_FALSE(dialog.IsStopRequested());
  EXPECT_FALSE(dialog.Wait(10));
  dialog.Stop();
  EXPECT_TRUE(dialog.IsStopRequested());
  EXPECT_TRUE(dialog.Wait(1000));
  dialog.EndModal();
  EXPECT_EQ(dialog.hView, nullptr);
}

// Work the caller does itself under a dialog that knows its parent: the bar
// follows the reports, Close ends the run and forgets the parent, and a
// dialog dropped while it runs leaves no window and no modal section.
TEST(ProgressDialog, WithParentClosesAndDetachesItsParent) {
  auto parent = MakeShownWindow();
  {
    LProgressDialogWithParent dialog("Deleting Transactions", parent.get());
    EXPECT_EQ(dialog.RunTask(), kTaskDone);
    ASSERT_TRUE(dialog.Show());
    EXPECT_EQ(dialog.parentWindow, parent.get());
    EXPECT_TRUE(dialog.bSession);
    auto* bar = qobject_cast<QProgressBar*>(Control(&dialog, kIdProgressBar));
    ASSERT_NE(bar, nullptr);
    dialog.SetStatusText("Deleting 12 transactions", 0);
    dialog.SetProgress(0.25);
    EXPECT_EQ(bar->value(), 25);
    dialog.StartIndeterminate();
    EXPECT_EQ(bar->maximum(), 0);
    dialog.SetProgress(0.5);  // kept while the bar is animated
    dialog.StopIndeterminate();
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_FALSE(SaveScreenshot(&dialog, "progress-with-parent").empty());
    dialog.Close();
    EXPECT_EQ(dialog.hView, nullptr);
    EXPECT_EQ(dialog.parentWindow, nullptr);
    EXPECT_FALSE(dialog.bSession);
    dialog.Close();  // again: nothing left to end
  }
  QPointer<QWidget> droppedWindow;
  {
    LProgressDialogWithParent dropped("Deleting Payees", parent.get());
    ASSERT_TRUE(dropped.Show());
    droppedWindow = reinterpret_cast<QWidget*>(dropped.hWindow);
    EXPECT_FALSE(dropped.Wait(1));
  }
  ProcessEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(!droppedWindow || !droppedWindow->isVisible());
  EXPECT_TRUE(parent->IsLive());
}

}  // namespace
}  // namespace pwtest
