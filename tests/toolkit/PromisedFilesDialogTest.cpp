// The progress window of promised files: it collects the files as its
// operation and keeps the answer; Cancel stops the wait and deletes what
// arrived.
#include <gtest/gtest.h>

#include <QWidget>
#include <optional>
#include <set>
#include <string>

#include "foundation/LFile.h"
#include "tests/support/GuiTest.h"
#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LPromisedFilesProgressDialog.h"

using namespace pwtest;

TEST(PromisedFilesDialog, CollectsTheFilesOrStopsOnCancel) {
  for (bool cancel : {false, true}) {
    const std::string paste = MakeTempDir("paste");
    const std::string destination = MakeTempDir("dest");
    ASSERT_TRUE(WriteFileText(paste + "/statement.ofx", "<OFX>"));
    LPromisedFilesData data;
    CopyStringBounded(data.szPasteFolder, paste.c_str(), sizeof data.szPasteFolder);
    CopyStringBounded(data.szDestination, destination.c_str(), sizeof data.szDestination);
    data.nExpected = cancel ? 2 : 1;  // with Cancel, the second file never comes
    LPromisedFilesProgressDialog dialog(&data);
    EXPECT_EQ(dialog.nResult, kTaskFailed);
    EXPECT_EQ(dialog.imageResourceId, 323);
    std::optional<LTaskResult> result;  // empty until the run returned
    std::string title;
    RunModalWith(
        [&] {
          result = dialog.Run(nullptr);
          return true;
        },
        {When([&] { return dialog.bSession && dialog.hWindow && dialog.IsVisible(); },
              [&] {
                title = dialog.hWindow->windowTitle().toStdString();
                if (cancel) Click(Control(&dialog, kCmdCancel));
              })});
    EXPECT_EQ(title, "Getting Files From Source Application");
    EXPECT_EQ(result, cancel ? kTaskStopped : kTaskDone) << cancel;
    EXPECT_EQ(dialog.nResult, result);
    if (cancel) {
      EXPECT_FALSE(FileExists(paste.c_str()));
      EXPECT_TRUE(FolderNames(destination).empty());
    } else {
      EXPECT_EQ(FolderNames(destination), std::set<std::string>{"statement.ofx"});
    }
  }
}
