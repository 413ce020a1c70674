// The product services' windows as the user meets them: Help buttons open
// the installed page of their topic through the (recorded) desktop opener;
// the Help menu's version check against a local https stand-in, with its
// result boxes; the crash record shown whole before it is sent, and its
// upload in a progress window. Screenshots of each window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/LTextPrompt.h"
#include "foundation/LDisplayDatePattern.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "program/LProgram.h"
#include "services/LServiceWindows.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/services/windows/MessageBoxSteps.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordedOpener.h"
#include "toolkit/frame/LMainWindowServices.h"

namespace pwtest {
namespace {

std::string HelpPage(const char* topic) {
  char folder[kShortTextSize];
  GetHelpFolder(folder);
  return "file://" + std::string(folder) + "/" + topic + ".html";
}

class ServiceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    InitProgramServices();
    ClearServiceHosts();
  }
  void TearDown() override { ClearServiceHosts(); }
};

// A service's message answered with Escape or the close box takes its last
// button, the one that does nothing.
TEST_F(ServiceWindows, EscapeOrTheCloseBoxTakesAMessagesLastButton) {
  const char* const all[] = {"Report Bug", "Copy", "No"};
  for (size_t buttons = 1; buttons <= 3; ++buttons) {
    for (bool escape : {true, false}) {
      const std::vector<const char*> titles(all, all + buttons);
      size_t chosen = 9;
      EXPECT_TRUE(RunModalWith(
          [&] {
            chosen = ShowServiceMessageWindow(LServiceMessage{0, "Crash Report", "Pursewell ended.", titles});
            return true;
          },
          {When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
                [escape] {
                  if (escape)
                    PressKey(OpenBox(), Qt::Key_Escape);
                  else
                    OpenBox()->close();
                })}));
      EXPECT_EQ(chosen, buttons - 1) << buttons << (escape ? " buttons, Escape" : " buttons, close box");
    }
  }
}

TEST_F(ServiceWindows, HelpButtonsOpenTheirInstalledPages) {
  RecordedOpener opened;
  // A dialog with a topic of its own, and one without (the help's first page).
  char text[kShortTextSize] = "";
  LTextPromptDialog prompt(text, "Find Payee", "Enter the name:", "payeedlg", nullptr, "Find");
  LDialogGenData data;
  data.Init("Find Payee", 480, 125, TextPromptLayout, true);
  EXPECT_TRUE(RunModalWith(
      [&] {
        prompt.DoModalFromGenData(nullptr, &data);
        return true;
      },
      {WhenModal(&prompt,
                 [&] {
                   SaveScreenshot(&prompt, "help-button-prompt");
                   Click(Control(&prompt, kCmdHelp));
                 }),
       WhenModal(&prompt, [&] { prompt.EndDialog(kCmdCancel); })}));
  LWindow plain;
  plain.OnHelp();
  // The Help menu's first item.
  GetMainWindowServices().openHelpTopic("dlgtransaction");
  std::vector<std::string> pages = opened.Wait(3);
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::string>{HelpPage("dlgtransaction"), HelpPage("index"), HelpPage("payeedlg")}));
  EXPECT_EQ(GetProfileInt("Software", "HelpOpens", 0), 3);
  // The page as an HTML view shows it (the desktop's browser is not run in
  // the tests).
  QTextBrowser view;
  view.setSource(QUrl(QString::fromStdString(HelpPage("dlgtransaction"))));
  view.resize(640, 360);
  view.show();
  EXPECT_TRUE(view.toPlainText().contains("Add or Edit Transaction"));
  SaveWidgetScreenshot(&view, "help-page-dlgtransaction");
}

TEST_F(ServiceWindows, CheckForUpdatesShowsWhatTheVersionFileSays) {
  RecordedOpener opened;
  std::string seen;
  // No version host: no request and "No Version Information".
  EXPECT_TRUE(RunModalWith(
      [] {
        CheckForUpdates(nullptr);
        return true;
      },
      {AnswerBox("OK", &seen, "version-check-none")}));
  EXPECT_EQ(seen.rfind("No Version Information|Online version information for Pursewell", 0), 0u) << seen;

  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceVersion);
  ASSERT_EQ(::mkdir((site.folder + "/versions").c_str(), 0700), 0);
  const std::string versionFile = site.folder + "/versions/pursewell_mac.txt";
  const std::string info = "https://" + site.Host() + "/whatsnew.html";
  ASSERT_TRUE(WriteFileText(versionFile, "version=7.01&info=" + info + "&download=package"));
  EXPECT_TRUE(RunModalWith(
      [] {
        CheckForUpdates(nullptr);
        return true;
      },
      {AnswerBox("View", &seen, "version-check-newer")}));
  EXPECT_EQ(seen.rfind("Updated Version Available|Pursewell 7.01 is available.", 0), 0u) << seen;
  EXPECT_EQ(seen.find("download"), std::string::npos) << seen;  // upgrades come from the package manager
  EXPECT_EQ(opened.Wait(1), std::vector<std::string>{info});
  EXPECT_EQ(GetProfileInt("Settings", "NewerVersion", 0), 701);

  // An address that is not https is not offered, nor opened.
  ASSERT_TRUE(WriteFileText(versionFile, "version=7.02&info=http://" + site.Host() + "/x.html&download=p"));
  EXPECT_TRUE(RunModalWith(
      [] {
        CheckForUpdates(nullptr);
        return true;
      },
      {AnswerBox("OK", &seen)}));
  EXPECT_EQ(seen.rfind("Updated Version Available|", 0), 0u) << seen;

  ASSERT_TRUE(WriteFileText(versionFile, "version=7.00&info=" + info + "&download=package"));
  SetProfileString("Software", "SVar", "YZwm");  // the split test "YZwa" decided off
  EXPECT_TRUE(RunModalWith(
      [] {
        CheckForUpdates(nullptr);
        return true;
      },
      {AnswerBox("Maybe Later", &seen, "version-check-current")}));
  EXPECT_EQ(seen.rfind("Version Current|You are using the current version.", 0), 0u) << seen;
  EXPECT_EQ(opened.Wait(1).size(), 1u);  // only the first "View" opened a page
}

// The record window shows the whole record; "Send Report" uploads it in a
// progress window, and a 2xx reply deletes it.
TEST_F(ServiceWindows, CrashRecordShownWholeThenUploaded) {
  InstallServiceWindows();
  std::string record = "Process: Pursewell\nVersion: 7.00\nSignal: 11\nBacktrace:\n";
  for (int i = 0; i < 40; ++i) record += "  frame " + std::to_string(i) + " in LMainWindow::OnCommand\n";
  record += "End of record\n";
  const std::string path = GetCrashRecordPath();
  ASSERT_TRUE(WriteFileText(path, record));
  ServiceFixture site(200);
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceCrashReport);
  std::string shown;
  auto answer = [&](const char* button, const char* screenshot) {
    auto recordUp = [] {
      QWidget* window = QApplication::activeModalWidget();
      return window && !OpenBox() &&
             (!window->findChildren<QPlainTextEdit*>().isEmpty() || !window->findChildren<QTextEdit*>().isEmpty());
    };
    return When(recordUp, [=, &shown] {
      QWidget* window = QApplication::activeModalWidget();
      for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>()) shown = edit->toPlainText().toStdString();
      for (QTextEdit* edit : window->findChildren<QTextEdit*>()) shown = edit->toPlainText().toStdString();
      if (screenshot) SaveWidgetScreenshot(window, screenshot);
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(button)) return Click(b);
      ADD_FAILURE() << "no button " << button;
    });
  };
  LSimpleTaskContext task;
  std::optional<LTaskResult> result;  // empty until the send returned
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = SendCrashReport(task, true);
        return true;
      },
      {answer("Don't Send", "crash-record")}));
  EXPECT_EQ(result, kTaskFailed);
  EXPECT_NE(shown.find("End of record"), std::string::npos) << shown;  // the whole record
  EXPECT_NE(shown.find("frame 39"), std::string::npos);
  EXPECT_EQ(site.Requests(), 0u);
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = SendCrashReport(task, true);
        return true;
      },
      {answer("Send Report", nullptr)}));
  EXPECT_EQ(result, kTaskDone);
  EXPECT_FALSE(FileExists(path.c_str()));
  const std::string posted = site.Posted(1);
  EXPECT_NE(posted.find(record + "\r\n--Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6--\r\n"), std::string::npos);
  SetServiceMessageHandler(nullptr);
  SetServiceTaskRunner(nullptr);
}

// The crash record's time shows as a date in the user's date format and
// the time of day, as the date tool gives them for that moment; Copy takes
// the text as shown.
TEST_F(ServiceWindows, CrashRecordShowsItsTimeAsADate) {
  InstallServiceWindows();
  SetDisplayDatePattern("dd.MM.yyyy");
  const std::string seconds = "1797440279";
  const std::string record = "Process: Pursewell\nVersion: 7.00\nSignal: 11\nTime: " + seconds +
                             "\nProcess id: 4242\nBacktrace:\n  frame 0 in main\n";
  const std::string path = GetCrashRecordPath();
  ASSERT_TRUE(WriteFileText(path, record));
  std::string when = RunProgram({"date", "-d", "@" + seconds, "+%d.%m.%Y %H:%M:%S"});
  while (!when.empty() && when.back() == '\n') when.pop_back();
  ASSERT_EQ(when.size(), 19u) << when;
  std::string shown;
  LSimpleTaskContext task;
  EXPECT_TRUE(RunModalWith(
      [&] {
        SendCrashReport(task, true);
        return true;
      },
      {AnswerRecordWindow("Copy", &shown, "crash-record-time")}));
  EXPECT_EQ(shown, "Process: Pursewell\nVersion: 7.00\nSignal: 11\nTime: " + when +
                       "\nProcess id: 4242\nBacktrace:\n  frame 0 in main\n");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), shown);
  EXPECT_FALSE(FileExists(path.c_str()));
  SetDisplayDatePattern("");
  SetServiceMessageHandler(nullptr);
  SetServiceTaskRunner(nullptr);
}

}  // namespace
}  // namespace pwtest
