// Helpers of the tests of the main window's data commands: the user data
// file of the test home, the sqlite3 tool (or what it would print) as the
// independent reader, message boxes and folder panels answered, and the main
// window on a fresh data file.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/shell/MainDialog.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "tests/support/WindowTestUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/SqliteText.h"
#include "testsupport/TestHome.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace pwtest {

inline std::string SharedFolder() {
  char path[kPathSize];
  GetSharedDataFolder(path);
  return path;
}

inline std::string UserDataFile() { return SharedFolder() + "/pursewell.vdb"; }

// What the sqlite3 tool prints for the statements, without the last line
// break: reads in-process, the rest through the tool (SqliteOutput).
inline std::string Sql(const std::string& statements, const std::string& db = UserDataFile()) {
  std::string out = SqliteOutput(db, statements);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The same, always through the sqlite3 tool.
inline std::string SqlTool(const std::string& statements, const std::string& db = UserDataFile()) {
  std::string out = SqliteToolOutput(db, statements);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Waits for a box with the heading, keeps its body and clicks the button.
inline Step Answer(const char* heading, const char* button, std::string* body = nullptr) {
  return When([] { return OpenBox() != nullptr; },
              [heading, button, body] {
                QMessageBox* box = OpenBox();
                EXPECT_EQ(box->text().toStdString(), heading);
                if (body) *body = box->informativeText().toStdString();
                for (QAbstractButton* b : box->buttons())
                  if (b->text() == QString::fromUtf8(button)) return Click(b);
                ADD_FAILURE() << "no button " << button << " in " << heading;
              });
}

// Answers the folder panels with the paths in turn ("" cancels).
struct FolderAnswers {
  std::vector<std::string> paths;
  std::vector<LFilePanelRun> shown;
  explicit FolderAnswers(std::vector<std::string> list) : paths(std::move(list)) {
    SetFilePanelHandlerForTesting([this](LFilePanelRun* run) {
      shown.push_back(*run);
      if (shown.size() > paths.size() || paths[shown.size() - 1].empty()) return false;
      run->chosenPath = paths[shown.size() - 1];
      return true;
    });
  }
  ~FolderAnswers() { SetFilePanelHandlerForTesting(nullptr); }
};

// The main window on a fresh user data file (the template's three accounts).
class DataCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteFolderRecursive(SharedFolder().c_str());
    LString problem;
    ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
    PrepareBook();
    SetProfileString("Backup", "Option", "0");
    // Past the first start: the account set-up has its own tests.
    SetProfileString("Settings", "FirstRun", "1");
    main = std::make_unique<MainDialog>();
    ASSERT_TRUE(main->IsDataFileOpen());
    main->CreateAndShow();
  }
  void TearDown() override {
    if (main && main->hView) main->Destroy();
    main.reset();
  }
  // Runs the main window's command; the steps drive the windows it opens.
  void Command(int command, std::vector<Step> steps) {
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->SendCommand(command);
          return true;
        },
        std::move(steps)))
        << command;
  }
  // Changes the fresh data file before the main window opens it.
  virtual void PrepareBook() {}
  // Takes the template's category tree out of the data file, for tests that
  // name categories of their own.
  static void RemoveTemplateCategories() {
    Sql("DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName = 'Categories';");
  }
  std::unique_ptr<MainDialog> main;
};

}  // namespace pwtest
