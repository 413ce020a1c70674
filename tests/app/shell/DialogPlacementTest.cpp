// Where the main window's dialogs open, opened by its own commands: a dialog
// with no saved place opens centred on the window it belongs to (not on
// the screen), below that window's menu bar and toolbar when there is room,
// and whole on the screen; one with a saved place opens there. The main
// window is put off the screen's centre first, so that the two centres
// differ.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QToolButton>
#include <QScreen>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/import/LImportDialog.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LPreferences.h"
#include "program/LProgram.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "tests/support/WindowTestUtil.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

// The window's frame, the window manager's part included.
QRect FrameRect(const LWindow* window) { return window->hWindow->frameGeometry(); }

// What a dialog's frame and its owner's were when the dialog was up.
struct Opened {
  std::string name;
  QRect dialog, owner;
  // Where the menu bar and toolbar of the owner, or of the window it
  // belongs to in turn, end.
  int ownerBarsBottom = 0;
  QRect area;  // the screen's work area
};

class DialogPlacement : public DataCommands {
 protected:
  void SetUp() override {
    InitProgramServices();
    DataCommands::SetUp();
    for (const char* name : {"ImportTransactions", "ImportDialog"})
      for (const char* key : {"X", "Y", "Width", "Height", "Maximized"})
        DeleteProfileValue(kPreferenceCurrentUser, name, key);
    // The main window in the top-left part of the screen, smaller than it.
    const QRect area = main->hWindow->screen()->availableGeometry();
    main->hWindow->showNormal();
    main->hWindow->setGeometry(area.x() + 10, area.y() + 30, area.width() * 3 / 4, area.height() * 3 / 4);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    SetFilePanelHandlerForTesting(nullptr);
    DataCommands::TearDown();
  }

  // Runs the main window's command; after the steps before, once a window
  // of the class is up, keeps its place and its owner's (the main window
  // when *owner is not set), then closes it by its close box; the steps
  // after follow.
  template <class Dialog>
  void Open(const char* name, int command, std::vector<Step> before = {}, LWindow** ownerWindow = nullptr,
            std::vector<Step> after = {}) {
    before.push_back(WhenWindow<Dialog>([this, name, ownerWindow](Dialog* d) {
      LCocoaWindowBase* owner = ownerWindow && *ownerWindow ? (*ownerWindow)->hWindow : main->hWindow;
      // The bars of the owner, or of the window it belongs to in turn.
      int barsBottom = 0;
      for (LCocoaWindowBase* w = owner; w && !barsBottom; w = w->parentWindow())
        if (w->toolbarHeight() > 0) barsBottom = w->geometry().top() + w->toolbarHeight();
      opened.push_back({name, FrameRect(d), owner->frameGeometry(), barsBottom, owner->screen()->availableGeometry()});
      EXPECT_FALSE(SaveScreenshot(d, (std::string("placement-") + name).c_str()).empty());
      d->hWindow->close();
    }));
    for (Step& step : after) before.push_back(std::move(step));
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->SendCommand(command);
          return true;
        },
        std::move(before)))
        << name;
  }

  // Each dialog centred on its owner's frame across, below the owner's bars
  // (centred down when that is lower, as low as it fits when the screen has
  // not the room), and whole inside the work area.
  void ExpectPlacedOverTheirOwners() {
    ASSERT_FALSE(opened.empty());
    for (const Opened& o : opened) {
      SCOPED_TRACE(o.name);
      EXPECT_TRUE(o.area.contains(o.dialog))
          << o.dialog.x() << "," << o.dialog.y() << " " << o.dialog.width() << "x" << o.dialog.height();
      const int centreX = o.owner.x() + (o.owner.width() - o.dialog.width()) / 2;
      if (centreX >= o.area.left() && centreX + o.dialog.width() <= o.area.right() + 1) {
        EXPECT_NEAR(o.dialog.x(), centreX, 1);
      }
      const int centreY = o.owner.y() + (o.owner.height() - o.dialog.height()) / 2;
      const int top = std::max(centreY, o.ownerBarsBottom);
      if (top + o.dialog.height() <= o.area.bottom() + 1) {
        EXPECT_NEAR(o.dialog.y(), top, 1);
      } else {
        EXPECT_EQ(o.dialog.bottom(), o.area.bottom());
      }
    }
  }

  std::vector<Opened> opened;
};

TEST_F(DialogPlacement, DialogsOpenCentredOnTheirOwnerBelowItsBarsAndWhole) {
  Open<LTransactionDialog>("add-transaction", kCmdAddTransaction);
  Open<LPropertySheet>("settings", kCmdSettings);
  Open<LReconcileDialog>("reconcile-start", kCmdReconcile);
  SetFilePanelHandlerForTesting([](LFilePanelRun* run) {
    run->chosenPath = std::string(std::getenv("PW_SOURCE_DIR")) + "/tests/data/ofx/import-review.qfx";
    return true;
  });
  Open<LImportDialog>("import-transactions", kCmdImportOFX);
  // Reconcile with Statement over its start dialog, both over the main
  // window's bars.
  LWindow* start = nullptr;
  Open<LReconcileWindow>("reconcile-window", kCmdReconcile, {WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                           start = d;
                           TypeText(ControlAs<QLineEdit>(d, kIdReconcileClosingBalance), "0.00");
                           Click(Control(d, kCmdOK));
                         })},
                         &start);
  // The New Budget wizard over the Budgets window, which closes after it.
  LWindow* budgets = nullptr;
  Open<LWizard>("new-budget", kCmdBudgets, {WhenWindow<LBudgetsWindow>([&](LBudgetsWindow* w) {
                  budgets = w;
                  Click(ToolButton(w, kCmdBudgetNew));
                })},
                &budgets, {WhenWindow<LBudgetsWindow>([](LBudgetsWindow* w) { w->hWindow->close(); })});
  ExpectPlacedOverTheirOwners();
}

// The toolbar's Account drop-down opens its menu below the button, its left
// edge at the button's, not over the toolbar's icons at the mouse.
TEST_F(DialogPlacement, ToolbarDropDownMenuOpensBelowItsButton) {
  QToolButton* button = ToolButton(main.get(), kCmdToolbarAccount);
  ASSERT_NE(button, nullptr);
  // The mouse over the middle of the button, as when it is clicked.
  QCursor::setPos(button->mapToGlobal(button->rect().center()));
  QRect menu;
  const QRect item(button->mapToGlobal(QPoint(0, 0)), button->size());
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->SendCommand(kCmdToolbarAccount);
        return true;
      },
      {When([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
              QWidget* popup = QApplication::activePopupWidget();
              menu = popup->frameGeometry();
              popup->close();
            })}));
  EXPECT_GE(menu.top(), item.bottom()) << "menu at " << menu.y() << ", button " << item.y() << "-" << item.bottom();
  EXPECT_NEAR(menu.left(), item.left(), 2);
}

}  // namespace
}  // namespace pwtest
