// Helpers of the tests that drive the program itself: its main routine run
// in the test process while queued steps act as the user, the modal window
// of a class, the main window and its Settings sheet, message boxes, and
// controls read and typed into by id (the modal window and message box of
// the moment, labels and list cells: WindowQueries.h).
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "program/LProgramEntry.h"
#include "app/shell/MainDialog.h"
#include "program/LProgram.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WindowQueries.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LPropertySheet.h"

namespace pwtest {

// Runs the program's main routine with the arguments (none by default)
// while the steps drive it; its exit status.
inline int RunProgramMain(std::vector<Step> steps, std::vector<std::string> arguments = {}) {
  InitProgramServices();
  arguments.insert(arguments.begin(), "pursewell");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int status = -1;
  EXPECT_TRUE(RunModalWith(
      [&] {
        status = PursewellMain(static_cast<int>(arguments.size()), argv.data());
        return true;
      },
      std::move(steps)));
  return status;
}

// The user's data file of the test home.
inline std::string ProgramDataFile() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  return path;
}

// A start past the first run, on the data file installed from the template.
inline void InstallDataFileForStart() {
  SetProfileString("Settings", "FirstRun", "1");
  LString problem;
  ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
}

// The modal window (ModalWindow, WindowQueries.h) when it is of the class.
template <class T>
T* ModalAs() {
  return dynamic_cast<T*>(ModalWindow());
}

inline MainDialog* Main() { return g_pAppDelegate ? g_pAppDelegate->pMainDialog : nullptr; }

// The main window is up with its data and nothing modal runs over it.
inline bool MainShowsData() {
  MainDialog* main = Main();
  return main && main->IsVisible() && !QApplication::activeModalWidget() && !main->timers.bLoginPending &&
         main->GetPullDownItemCount(kIdAccountSelector) > 0;
}

// Once a window of the class runs modally, the action on it.
template <class T>
Step WhenModalIs(std::function<void(T*)> action) {
  return When([] { return ModalAs<T>() != nullptr; }, [action] { action(ModalAs<T>()); });
}

// The main window's Settings command, and its closing, once it shows its data.
inline Step OpenSettings() {
  return When(MainShowsData, [] { Main()->SendCommand(2001); });
}
inline Step CloseMainWindow() {
  return When(MainShowsData, [] { Main()->Close(); });
}

// Once the Settings sheet runs: the page of that index shown, and the action.
inline Step OnSettingsPage(int index, std::function<void(LPropertySheet*, LPropertyPage*)> action) {
  return WhenModalIs<LPropertySheet>([index, action](LPropertySheet* sheet) {
    sheet->SelectPage(index);
    action(sheet, sheet->GetSelectedPage());
  });
}

// Waits for a message box, keeps its texts and presses its first button.
inline Step AnswerBox(std::string* text) {
  return When([] { return OpenBox() != nullptr; },
              [text] {
                *text = OpenBox()->text().toStdString() + "\n" + OpenBox()->informativeText().toStdString();
                Click(OpenBox()->buttons().first());
              });
}

// The visible button with the text in the innermost modal window; null
// when none.
inline QPushButton* FindModalButton(const char* text) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return nullptr;
  for (QPushButton* button : modal->findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8(text) && button->isVisible()) return button;
  return nullptr;
}

inline std::string ControlText(LWindow* window, int id) {
  char text[kShortTextSize] = "";
  window->GetControlText(id, text, sizeof text);
  return text;
}

// Empties the text field and types the text into it.
inline void Retype(LWindow* window, int id, const char* text) {
  auto* field = qobject_cast<QLineEdit*>(Control(window, id));
  ASSERT_NE(field, nullptr) << id;
  field->clear();
  TypeText(field, text);
}

}  // namespace pwtest
