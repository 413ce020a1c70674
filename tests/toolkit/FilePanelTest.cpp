// The file panels through the test seam (each filter group, the start
// folders, the extension questions, a path too long for the buffers) and
// once through Qt's own file dialog; a dropped path too long for its buffer;
// the modal section around a panel run before the main menu exists.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <set>
#include <string>

#include "foundation/LStandardFolders.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/views/LDragFlavors.h"

namespace pwtest {
namespace {

// Keeps the zero bytes inside the literal, where building the string from a plain pointer would
// stop at the first one. The subtraction drops the terminator the language adds. The argument must
// be a literal, since sizeof on a pointer would give the pointer's size.
#define FILTER(s) std::string(s, sizeof(s) - 1)
// A group is a name, a zero, its patterns separated by semicolons and another zero; one more zero
// ends the list.
const std::string kOfxFilter = FILTER("OFX/QFX files\0*.ofx;*.qfx\0\0");
const std::string kCsvFilter = FILTER("CSV files\0*.csv\0\0");
const std::string kPdfFilter = FILTER("PDF File\0*.pdf\0\0");
const std::string kTwoFormats = FILTER("CSV File\0*.csv\0PDF File\0*.pdf\0\0");
// The second group's "*.*" names no extension, so it comes out with an empty list of types.
const std::string kTextAndAll = FILTER("Text\0*.txt;*.text\0All\0*.*\0\0");

// Answers every panel with the next of the paths (empty: the user
// cancelled) and keeps what each panel would have shown.
struct Answers {
  std::vector<std::string> paths;
  std::vector<LFilePanelRun> shown;
  int group = 0;  // the group the user picks; 0 keeps the one shown
  Answers(std::initializer_list<std::string> list) : paths(list) {
    // The handler is shared by the whole program and captures this object, so the object must stay
    // where it is while installed. A later Answers replaces the handler of an earlier one, which
    // then records nothing more.
    SetFilePanelHandlerForTesting([this](LFilePanelRun* run) {
      // Copied before the answer is filled in, so shown holds the panel as it was opened and not
      // what the user picked.
      shown.push_back(*run);
      // The count already includes this panel, so the first one reads paths[0]. Running out of
      // paths acts like an empty path: the panel is cancelled.
      if (shown.size() > paths.size() || paths[shown.size() - 1].empty()) return false;
      run->chosenPath = paths[shown.size() - 1];
      // Read when the panel runs, so a test can still set the group after constructing the object.
      if (group) run->selectedGroup = group;
      return true;
    });
  }
  // The handler points into this object and must be gone before the object is.
  ~Answers() { SetFilePanelHandlerForTesting(nullptr); }
};

// Gives null both when no modal window is up and when the one on top is something other than a
// message box, such as a file dialog.
QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Clicks the button with the title once a box with the heading is up.
Step Answer(const char* heading, const char* button) {
  return When([] { return OpenBox() != nullptr; },
              [heading, button] {
                QMessageBox* box = OpenBox();
                EXPECT_EQ(box->text().toStdString(), heading);
                for (QAbstractButton* b : box->buttons())
                  if (b->text() == QString::fromUtf8(button)) return Click(b);
                // Reached only when no button had the title, because a match returns from the
                // loop.
                ADD_FAILURE() << "no button " << button;
              });
}

TEST(FilePanels, ParseFileFilterGroups) {
  struct Case {
    std::string filter;
    const char* extension;
    std::vector<std::string> types;
    // For each group, where its first extension stands in types, or -1 if it has none. In
    // kTwoFormats csv is at 0 and pdf at 1; in kTextAndAll the "All" group gives -1.
    std::vector<int> indices;
    std::vector<std::string> names;
    // Counted from 1, with 0 meaning that no group has the extension. ".QFX" finds the group with
    // qfx, so a leading dot and the case of the letters are ignored; "doc" finds none.
    int defaultGroup;
  } cases[] = {
      {kTextAndAll, "txt", {"txt", "text"}, {0, -1}, {"Text", "All"}, 1},
      {kOfxFilter, ".QFX", {"ofx", "qfx"}, {0}, {"OFX/QFX files"}, 1},
      {kTwoFormats, ".pdf", {"csv", "pdf"}, {0, 1}, {"CSV File", "PDF File"}, 2},
      {kTwoFormats, "doc", {"csv", "pdf"}, {0, 1}, {"CSV File", "PDF File"}, 0},
      {"", "pdf", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> types, names;
    std::vector<int> indices;
    int group = 0;
    float widest = -1;
    ParseFileFilter(&types, &indices, &names, c.extension, &group, &widest, c.filter.c_str());
    EXPECT_EQ(types, c.types) << c.extension;
    EXPECT_EQ(indices, c.indices) << c.extension;
    EXPECT_EQ(names, c.names) << c.extension;
    EXPECT_EQ(group, c.defaultGroup) << c.extension;
    // A positive width is expected exactly when there are names to measure. The empty filter has
    // none, and the starting value of -1 already counts as not positive.
    EXPECT_EQ(widest > 0, !c.names.empty()) << c.extension;
  }
}

TEST(FilePanels, OpenPanelShowsTheGroupsAndReturnsPathFolderAndGroup) {
  struct Case {
    std::string filter;
    // The group passed in, counted from 1. With 0 the panel shows the first group, which the
    // std::max below reflects.
    int preselected;
    int picked;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> types;
    // The group handed back: the user's pick if there was one, otherwise the one shown. In the
    // second case 1 was shown and 2 picked, giving 2; in the third 2 was shown and kept.
    int expectedGroup;
  } cases[] = {
      {kOfxFilter, 0, 0, {"OFX/QFX files"}, {{"ofx", "qfx"}}, 1},
      {kTextAndAll, 1, 2, {"Text", "All"}, {{"txt", "text"}, {}}, 2},
      {kTwoFormats, 2, 0, {"CSV File", "PDF File"}, {{"csv"}, {"pdf"}}, 2},
  };
  for (const Case& c : cases) {
    Answers answers{"/srv/statements/May 2026.qfx"};
    answers.group = c.picked;
    char path[kShortTextSize] = "";
    char folder[kShortTextSize] = "/nonexistent-start";
    int group = c.preselected;
    ASSERT_TRUE(
        ShowOpenFilePanel(nullptr, path, "Import Statement", folder, c.filter.c_str(), nullptr, "Import", &group));
    // at() throws if the panel never ran, so the test fails there instead of reading past the end.
    const LFilePanelRun& run = answers.shown.at(0);
    EXPECT_EQ(run.kind, kFilePanelOpen);
    EXPECT_EQ(run.groupLabel, "Enable:");
    EXPECT_EQ(run.groupNames, c.names);
    EXPECT_EQ(run.groupTypes, c.types);
    EXPECT_EQ(run.selectedGroup, std::max(1, c.preselected));
    EXPECT_EQ(run.prompt, "Import");
    // The folder does not exist: the user's documents, or home.
    char documents[kShortTextSize];
    GetDefaultBrowseFolder(documents);
    EXPECT_EQ(run.startFolder, documents);
    EXPECT_STREQ(path, "/srv/statements/May 2026.qfx");
    // After a successful choice the folder buffer holds the chosen file's folder, replacing the
    // start folder passed in.
    EXPECT_STREQ(folder, "/srv/statements");
    EXPECT_EQ(group, c.expectedGroup);
  }
  // Cancelling leaves the buffers alone.
  Answers cancel{""};
  char path[kShortTextSize] = "kept";
  char folder[kShortTextSize] = "/tmp";
  // The single empty answer stands for the user cancelling. The optional title and group pointers
  // are null here.
  EXPECT_FALSE(ShowOpenFilePanel(nullptr, path, "Import", folder, kCsvFilter.c_str(), "csv", nullptr, nullptr));
  EXPECT_STREQ(path, "kept");
  // This start folder exists, so it is used as given, unlike the one in the cases above.
  EXPECT_EQ(cancel.shown.at(0).startFolder, "/tmp");
}

TEST(FilePanels, FolderPanelStartsInTheLastOrAnExistingFolderAndAsksChoose) {
  // A home without a Documents folder: the panel opens the home and makes
  // no folder there.
  const std::string home = MakeTempDir("home");
  ScopedEnv env;
  // Both variables are redirected, so that neither the real home nor its settings can supply a
  // documents folder and decide the result.
  env.Set("HOME", home.c_str());
  env.Set("XDG_CONFIG_HOME", (home + "/.config").c_str());
  Answers answers{"/srv/backups"};
  char path[kShortTextSize] = "";
  ASSERT_TRUE(ShowChooseFolderPanel(nullptr, path, "Backup Folder", "\x01", nullptr, (home + "/gone").c_str()));
  // The requested folder is missing and the home has no Documents, so the search ends at the home
  // itself.
  EXPECT_EQ(answers.shown.at(0).startFolder, home);
  EXPECT_EQ(FolderNames(home), std::set<std::string>());
  // The last folder, while it exists.
  Answers again{"/srv/backups"};
  // The handler now belongs to again, so answers still holds just the first panel, which the
  // remaining expectations read.
  ASSERT_TRUE(ShowChooseFolderPanel(nullptr, path, "Backup Folder", "\x01", nullptr, "/tmp"));
  EXPECT_EQ(again.shown.at(0).startFolder, "/tmp");
  EXPECT_EQ(answers.shown.at(0).prompt, "Choose");
  EXPECT_EQ(answers.shown.at(0).kind, kFilePanelFolder);
  EXPECT_TRUE(answers.shown.at(0).canCreateFolders);
  EXPECT_STREQ(path, "/srv/backups");
}

TEST(FilePanels, SavePanelNamesTheFileFromThePathAndTheExtension) {
  struct Case {
    const char* path;
    const char* extension;
    const char* name;
    const char* folder;
  } cases[] = {{"/x/Report.pdf", "pdf", "Report.pdf", "/x"},
               {"", "pdf", "Untitled.pdf", "/tmp"},
               {"Budget", ".csv", "Budget.csv", "/tmp"}};
  for (const Case& c : cases) {
    Answers answers{""};
    char path[kShortTextSize];
    CopyStringBounded(path, c.path, sizeof path);
    char folder[kShortTextSize] = "/tmp";
    // The empty answer cancels the panel, which is enough here because the name field is recorded
    // before the answer.
    EXPECT_FALSE(ShowSaveFilePanel(nullptr, path, "Save Report", folder, kPdfFilter.c_str(), c.extension));
    EXPECT_EQ(answers.shown.at(0).nameField, c.name) << c.path;
    EXPECT_EQ(answers.shown.at(0).groupLabel, "Format:");
    // The folder taken from the path is written back even though the panel was cancelled:
    // "/x/Report.pdf" turns "/tmp" into "/x".
    EXPECT_STREQ(folder, c.folder) << c.path;
  }
}

TEST(FilePanels, SavePanelExtensionQuestions) {
  struct Case {
    const char* chosen;
    const char* heading;  // null: no question
    const char* button;
    bool expected;
    const char* path;  // the path handed back
  } cases[] = {
      {"/srv/out/report.PDF", nullptr, nullptr, true, "/srv/out/report.PDF"},
      {"/srv/out/report.txt", "Selection Has Different File Extension", "Use .txt", true, "/srv/out/report.txt"},
      {"/srv/out/report.txt", "Selection Has Different File Extension", "Cancel", false, ""},
      {"/srv/out/report.txt", "Selection Has Different File Extension", "Repeat Selection", true, "/srv/out/again.pdf"},
      {"/srv/out/report", "Selection Has No File Extension", "Proceed Without An Extension", true, "/srv/out/report"},
      {"/srv/out/report", "Selection Has No File Extension", "Repeat Selection", true, "/srv/out/again.pdf"},
  };
  for (const Case& c : cases) {
    Answers answers{c.chosen, "/srv/out/again.pdf"};
    char path[kShortTextSize] = "";
    char folder[kShortTextSize] = "";
    // Starts at a value that is no group, so the 1 expected below must have been written by the
    // call, even when the user cancels.
    int group = -1;
    bool saved = false;
    std::vector<Step> steps;
    // Without a heading the list of steps stays empty, as no box is expected.
    if (c.heading) steps.push_back(Answer(c.heading, c.button));
    EXPECT_TRUE(RunModalWith(
        [&] {
          // The panel's result goes into saved, while the lambda returns true. That keeps a
          // cancelled save apart from the result of RunModalWith, which must be true in all the
          // cases.
          saved = ShowSaveFilePanelEx(nullptr, path, "Export", folder, kPdfFilter.c_str(), "pdf", &group);
          return true;
        },
        steps));
    EXPECT_EQ(saved, c.expected) << c.chosen << " " << (c.button ? c.button : "");
    EXPECT_STREQ(path, c.path) << c.chosen;
    EXPECT_EQ(group, 1);
  }
}

TEST(FilePanels, APathTooLongForTheBufferIsRefused) {
  // The path has 5 + 280 + 6 = 291 characters. The assertion below guards the length, since a
  // shorter path might fit and the test would then show nothing.
  std::string longPath = "/srv/" + std::string(280, 'a') + "/s.ofx";
  ASSERT_GE(longPath.size(), 290u);
  Answers answers{longPath, longPath, longPath};
  char path[kShortTextSize] = "kept";
  char folder[kShortTextSize] = "/tmp";
  // All three start as true, so the false values expected below can come only from the calls.
  bool opened = true, saved = true, chose = true;
  EXPECT_TRUE(RunModalWith(
      [&] {
        opened = ShowOpenFilePanel(nullptr, path, "Import", folder, kOfxFilter.c_str(), "ofx", nullptr, nullptr);
        saved = ShowSaveFilePanel(nullptr, path, "Export", folder, kOfxFilter.c_str(), "ofx");
        chose = ShowChooseFolderPanel(nullptr, path, "Folder", nullptr, nullptr, nullptr);
        // The three panels run one after the other in a single modal run, and each refusal brings
        // up its own box, answered in the same order.
        return true;
      },
      {Answer("Path Too Long", "OK"), Answer("Path Too Long", "OK"), Answer("Path Too Long", "OK")}));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(chose);
  // A path that does not fit is refused as a whole: both buffers keep their old content instead of
  // a shortened path that would name another file.
  EXPECT_STREQ(path, "kept");
  EXPECT_STREQ(folder, "/tmp");
}

TEST(FilePanels, ADroppedPathTooLongIsLeftOut) {
  std::string longPath = "/home/me/" + std::string(300, 'b') + ".ofx";
  QMimeData drop;
  // The path that is too long comes first, so the test also shows that collecting goes on after
  // the refusal.
  drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(longPath)), QUrl::fromLocalFile("/tmp/b.csv")});
  LList<LDroppedPath> paths;
  EXPECT_TRUE(RunModalWith(
      [&] {
        // Collecting brings up a message box for the path left out, so it has to run where a step
        // can answer that box.
        CollectDroppedFileURL(paths, &drop);
        return true;
      },
      {Answer("Path Too Long", "OK")}));
  // One box and one entry: the long path is reported and skipped, and the other is kept.
  ASSERT_EQ(paths.Count(), 1u);
  EXPECT_STREQ(paths.pHead->szPath, "/tmp/b.csv");
}

TEST(FilePanels, APanelBeforeTheMainMenuLeavesTheModalSectionBalanced) {
  {
    Answers answers{"/srv/a.csv"};
    char path[kShortTextSize] = "";
    // Runs with no main menu set, so there are no items to disable. The section it opens must
    // still be closed again, or the second panel below would start from a wrong state.
    ASSERT_TRUE(ShowOpenFilePanel(nullptr, path, "Import", nullptr, kCsvFilter.c_str(), "csv", nullptr, nullptr));
  }
  QMenu menu;
  QAction* item = menu.addAction(QStringLiteral("New Transaction"));
  // The item gets a command so that it counts as one of the program's own menu items when the
  // panel disables them.
  LCocoaMenuImpl::setItemCommand(item, 4001);
  LCocoaMenuImpl::setMainMenu(&menu);
  bool disabledWhileOpen = false;
  {
    Answers answers{"/srv/b.csv"};
    // Replaces the handler that Answers has just installed, so its path is not used. The object
    // still serves to remove the handler at the end of the block, before the variables captured by
    // reference go away.
    SetFilePanelHandlerForTesting([&](LFilePanelRun* run) {
      // Read from inside the handler, because the item is disabled just while the panel is open
      // and is enabled again by the time the call returns.
      disabledWhileOpen = !item->isEnabled();
      run->chosenPath = "/srv/b.csv";
      return true;
    });
    char path[kShortTextSize] = "";
    ASSERT_TRUE(ShowOpenFilePanel(nullptr, path, "Import", nullptr, kCsvFilter.c_str(), "csv", nullptr, nullptr));
  }
  // The menu is a local variable, so it is taken out of use as main menu before it is destroyed.
  LCocoaMenuImpl::setMainMenu(nullptr);
  EXPECT_TRUE(disabledWhileOpen);
  EXPECT_TRUE(item->isEnabled());
}

TEST(FilePanels, QtFileDialogOpensAFileOfTheGroup) {
  // mkdtemp writes the folder's real name over the X characters, so this must be a writable array
  // and not a pointer to a literal.
  char dir[] = "/tmp/pw-panel-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/May.ofx";
  // An empty file is enough, as the panel picks it by name and the test never reads its content.
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  char path[kShortTextSize] = "";
  char folder[kShortTextSize];
  // A copy, because the call may write to the folder buffer while dir is still needed for the
  // comparisons and the cleanup.
  CopyStringBounded(folder, dir, sizeof folder);
  int group = 0;
  bool opened = false;
  EXPECT_TRUE(RunModalWith(
      [&] {
        // No test handler is installed here, so the call opens Qt's own dialog and blocks until
        // the step below closes it.
        opened =
            ShowOpenFilePanel(nullptr, path, "Import Statement", folder, kOfxFilter.c_str(), "ofx", nullptr, &group);
        return true;
      },
      {When([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
            [&] {
              auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
              // The step finds the dialog's parts by their object names, which works only with the
              // widgets Qt builds itself and not with the platform's dialog.
              EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
              EXPECT_EQ(panel->nameFilters(), QStringList{QStringLiteral("OFX/QFX files (*.ofx *.qfx)")});
              EXPECT_EQ(panel->labelText(QFileDialog::FileType).toStdString(), "Enable:");
              EXPECT_EQ(panel->directory().absolutePath().toStdString(), dir);
              // Once the folder is read, the file's name, size, type and
              // date show whole, and so do the places beside them.
              auto* details = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
              ASSERT_NE(details, nullptr);
              QAbstractItemModel* files = details->model();
              // Qt reads the folder in the background, so the rows appear some time after the
              // dialog. The loop keeps events running and gives up after 2000 waits of 10 ms,
              // about 20 seconds.
              for (int i = 0; i < 2000 && files->rowCount(details->rootIndex()) < 1; ++i) QTest::qWait(10);
              ASSERT_EQ(files->rowCount(details->rootIndex()), 1);
              for (int column = 0; column < 4; ++column) {
                const QModelIndex cell = files->index(0, column, details->rootIndex());
                const QString shown = cell.data().toString();
                EXPECT_FALSE(shown.isEmpty()) << column;
                // Text no wider than its column is not cut short with an ellipsis. The title below
                // must be strictly narrower than its column.
                EXPECT_LE(details->fontMetrics().horizontalAdvance(shown), details->header()->sectionSize(column))
                    << shown.toStdString();
                const QString title = files->headerData(column, Qt::Horizontal).toString();
                EXPECT_LT(details->header()->fontMetrics().horizontalAdvance(title),
                          details->header()->sectionSize(column))
                    << title.toStdString();
              }
              // Fitting columns are not enough: together they must fit the visible width too, or
              // the last would have to be scrolled into view.
              EXPECT_LE(details->header()->length(), details->viewport()->width());
              EXPECT_FALSE(details->horizontalScrollBar()->isVisible());
              auto* places = panel->findChild<QListView*>(QStringLiteral("sidebar"));
              ASSERT_NE(places, nullptr);
              for (int row = 0; row < places->model()->rowCount(); ++row) {
                const QModelIndex place = places->model()->index(row, 0);
                // Adds up where the text of a place ends: the row's left edge, the icon, the
                // spacing and the width of the name. That sum must stay within the visible width.
                EXPECT_LE(places->visualRect(place).left() + places->iconSize().width() + places->spacing() +
                              places->fontMetrics().horizontalAdvance(place.data().toString()),
                          places->viewport()->width())
                    << place.data().toString().toStdString();
              }
              EXPECT_FALSE(places->horizontalScrollBar()->isVisible());
              EXPECT_FALSE(SaveWidgetScreenshot(panel, "open_panel").empty());
              // The user types the name and presses Return.
              auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
              ASSERT_NE(name, nullptr);
              // The name is typed without a folder, so the full path expected below also shows
              // that the panel resolved it in the start folder.
              TypeText(name, "May.ofx");
              PressReturnInFileName(name);
            })}));
  EXPECT_TRUE(opened);
  EXPECT_EQ(std::string(path), file);
  EXPECT_STREQ(folder, dir);
  // No group was passed in and none was picked, so the first one, already shown, is handed back as
  // 1.
  EXPECT_EQ(group, 1);
  // The file goes first, because rmdir removes only an empty folder.
  std::remove(file.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace pwtest
