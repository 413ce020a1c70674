// The Add and Edit buttons of the list windows show what each window acts
// on: every window (categories, payees, securities, both scheduled lists,
// budgets, both journals, the split of a transaction) is opened on a
// temporary book, and the pictures its buttons show are compared, pixel by
// pixel, with the bundle's pictures of its own kind; none shows the
// account's bank. A screenshot of each window's toolbar.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/LCommandIds.h"
#include "app/kit/LToolBarIcons.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LJournalModel.h"
#include "app/transactions/LJournalWindows.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "tests/app/RecordWindowTest.h"
#include "toolkit/views/LGuiImage.h"

namespace pwtest {
namespace {

// A picture as a toolbar button of 32 x 32 points shows it at the screen's
// scale.
QImage Shown(const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32); }

// The bundle's picture of the id, shown the same way; null when the bundle
// has none.
QImage Picture(int id) {
  LGuiCocoaImage image;
  if (!image.LoadResourceAnyType(std::to_string(id).c_str()) || !image.GetNativeImage()) return {};
  return Shown(QIcon(QPixmap::fromImage(*image.GetNativeImage())));
}

// What one window's buttons show: the pictures of Add and Edit (null when
// the window has no such button).
struct Seen {
  QImage add, edit;
};

// Runs the window modally until it is up, then keeps what its buttons of
// the commands show, saves a screenshot of its toolbar and closes it.
template <class Window>
Seen Look(Window& window, const char* name, int addCommand, int editCommand) {
  Seen seen;
  RunModalWith(
      [&window] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window, [&] {
        if (QToolButton* add = ToolButton(&window, addCommand)) seen.add = Shown(add->icon());
        if (QToolButton* edit = editCommand ? ToolButton(&window, editCommand) : nullptr)
          seen.edit = Shown(edit->icon());
        if (auto* bar = window.hWindow->template findChild<QToolBar*>()) {
          EXPECT_FALSE(SaveWidgetScreenshot(bar, (std::string("toolbar-") + name).c_str()).empty());
        }
        window.hWindow->close();
      })});
  return seen;
}

// Opens a window made on the document alone.
template <class Window>
std::function<Seen(LProfile*, const char*)> Opens(int addCommand, int editCommand) {
  return [=](LProfile* p, const char* name) {
    Window w(p);
    return Look(w, name, addCommand, editCommand);
  };
}

struct IconCase {
  const char* name;  // names the screenshot
  std::function<Seen(LProfile*, const char*)> open;
  int addIcon;
  int editIcon;  // 0: the window has no Edit button
};

class ListWindowIcons : public RecordWindowFixture {};

TEST_F(ListWindowIcons, AddAndEditShowWhatEachWindowActsOn) {
  const std::string category = AddCategory("Food", 0, false);
  const std::string payee = AddPayee("Corner Bakery");
  const std::string transaction = AddTransaction(1, -1250, 4, "2024-05-01", std::stoi(category), std::stoi(payee));
  const time_t start = 0, end = 4102444800;  // 1970 to 2100
  const std::vector<IconCase> cases = {
      {"categories", Opens<LCategoriesWindow>(kCmdListAdd, kCmdListEdit), kIconAddCategory, kIconEditCategory},
      {"payees", Opens<LPayeesWindow>(kCmdListAdd, kCmdListEdit), kIconAddPayee, kIconEditPayee},
      {"securities", Opens<LSecuritiesWindow>(kCmdListAdd, kCmdListEdit), kIconAddSecurity, kIconEditSecurity},
      {"scheduled-transactions", Opens<LScheduledTransactionsWindow>(kCmdScheduleNew, kCmdScheduleOpen),
       kIconAddSchedule, kIconEditSchedule},
      {"scheduled-investments", Opens<LScheduledInvestmentsWindow>(kCmdScheduleNew, kCmdScheduleOpen), kIconAddSchedule,
       kIconEditSchedule},
      {"budgets", Opens<LBudgetsWindow>(kCmdBudgetNew, kCmdBudgetEdit), kIconAddBudget, kIconEditBudget},
      {"category-journal",
       [&](LProfile* p, const char* name) {
         LCategoryJournalWindow w(p, start, end, std::stoi(category), kJournalBoth);
         return Look(w, name, kCmdJournalAdd, kCmdJournalEdit);
       },
       kIconAddTransaction, kIconEditTransaction},
      {"payee-journal",
       [&](LProfile* p, const char* name) {
         LPayeeJournalWindow w(p, start, end, std::stoi(payee), kJournalBoth);
         return Look(w, name, kCmdJournalAdd, kCmdJournalEdit);
       },
       kIconAddTransaction, kIconEditTransaction},
      {"split",
       [&](LProfile* p, const char* name) {
         LSplitTransactionsWindow w(p, transaction.c_str());
         return Look(w, name, kCmdSplitAdd, 0);
       },
       kIconAddSplit, 0},
  };
  const QImage bank = Picture(kIconAddAccount), bankEdit = Picture(kIconEditAccount);
  ASSERT_FALSE(bank.isNull());
  ASSERT_FALSE(bankEdit.isNull());
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen seen = c.open(&profile_, c.name);
    const QImage add = Picture(c.addIcon);
    ASSERT_FALSE(add.isNull());
    EXPECT_NE(add, bank);
    EXPECT_TRUE(seen.add == add) << "Add does not show its own picture " << c.addIcon;
    EXPECT_FALSE(seen.add == bank) << "Add shows the account's bank";
    if (c.editIcon) {
      const QImage edit = Picture(c.editIcon);
      ASSERT_FALSE(edit.isNull());
      EXPECT_NE(edit, bankEdit);
      EXPECT_TRUE(seen.edit == edit) << "Edit does not show its own picture " << c.editIcon;
      EXPECT_FALSE(seen.edit == bankEdit) << "Edit shows the account's bank";
    }
  }
}

// The pictures of different things differ from one another and from the
// account's.
TEST(ListWindowPictures, EachKindHasAPictureOfItsOwn) {
  const std::vector<int> ids = {kIconAddAccount,     kIconEditAccount,     kIconAddCategory, kIconEditCategory,
                                kIconAddPayee,       kIconEditPayee,       kIconAddSecurity, kIconEditSecurity,
                                kIconAddSchedule,    kIconEditSchedule,    kIconAddBudget,   kIconEditBudget,
                                kIconAddTransaction, kIconEditTransaction, kIconAddSplit,    kIconDelete};
  std::vector<QImage> pictures;
  for (int id : ids) {
    pictures.push_back(Picture(id));
    ASSERT_FALSE(pictures.back().isNull()) << id;
  }
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << ids[i] << " " << ids[j];
}

}  // namespace
}  // namespace pwtest
