// Names from the book, a file, a server or the user show as typed wherever a
// window shows them: markup planted in each kind of text (a message box's
// heading and text, a control's tooltip, a label, a list cell, a window's
// title) is read back as shown, character for character, and no link opens.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/support/ShownText.h"
#include "tests/support/WindowQueries.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LCocoaPageServices.h"
#include "toolkit/frame/LPopupMenu.h"

namespace pwtest {
namespace {

// Names as an outside tester planted them: a link that would repair, with
// the rest shrunk out of sight; bold; big red text; an escaped tag, Qt's
// unsaved-changes mark, spaces and a second line.
const char* const kPlanted[] = {
    "<a href='https://127.0.0.1:47305/phish'>Click here to repair</a><span style='font-size:1px'>x",
    "<b>t</b>",
    "<font size=7 color=red>HUGE<b>.ofx",
    "Tom &lt;b&gt; [*] &  Jerry\n  second line",
};

constexpr int kLabel = 30;
constexpr int kList = 31;

const LVColDynamicGlobal kColumns[] = {{"Payee", 28, 0, false}, {nullptr, 0, 0, false}};

// One kind of text a window shows: planted with the name, and read back as
// the window shows it.
struct Source {
  const char* kind;
  std::function<QString(LogDialog&, const char*)> plantAndShow;
};

const Source kSources[] = {
    {"label",
     [](LogDialog& w, const char* name) {
       w.AddStaticText(kLabel, name, nullptr, 10, 10, 280, 40);
       return ShownText(ControlAs<QLabel>(&w, kLabel));
     }},
    {"control's tooltip",
     [](LogDialog& w, const char* name) {
       w.AddStaticText(kLabel, "Payee", nullptr, 10, 10, 280, 40);
       w.SetToolTip(kLabel, name, nullptr, 0);
       return ShownToolTip(Control(&w, kLabel));
     }},
    {"bar part's tooltip",
     [](LogDialog& w, const char* name) {
       w.AddStaticText(kLabel, "Balance", nullptr, 10, 10, 280, 40);
       SetViewToolTip(Control(&w, kLabel), name);
       return ShownToolTip(Control(&w, kLabel));
     }},
    {"list cell",
     [](LogDialog& w, const char* name) {
       LListFlags flags;
       w.AddListView(kList, &flags, 10, 10, 280, 150);
       w.SetListColumns(kList, kColumns);
       w.AddListRow(kList, name, nullptr);
       ProcessEvents();
       return ListOf(&w, kList)->model()->index(0, 0).data(Qt::DisplayRole).toString();
     }},
    {"window title",
     [](LogDialog& w, const char* name) {
       w.SetTitle(name);
       return ShownWindowTitle(w.hWindow);
     }},
};

TEST(PlainText, EveryKindOfTextShowsANameAsTyped) {
  for (const Source& source : kSources) {
    for (const char* name : kPlanted) {
      SCOPED_TRACE(std::string(source.kind) + ": " + name);
      std::unique_ptr<LogDialog> w = MakeShownWindow();
      EXPECT_EQ(source.plantAndShow(*w, name).toStdString(), name);
    }
  }
}

// The box names a trigger, a file or an account in its heading and its text:
// both show the name as typed, and a click anywhere on them opens nothing.
TEST(PlainText, AMessageBoxShowsANameAsTypedAndOpensNoLink) {
  for (const char* name : kPlanted) {
    SCOPED_TRACE(name);
    LMessageBox box(nullptr, name, name);
    QString heading, text;
    bool opens = true;
    EXPECT_TRUE(RunModalWith(
        [&] {
          box.Show();
          return true;
        },
        {When([] { return OpenBox() != nullptr; },
              [&] {
                auto* headingLabel = OpenBox()->findChild<QLabel*>("qt_msgbox_label");
                auto* textLabel = OpenBox()->findChild<QLabel*>("qt_msgbox_informativelabel");
                heading = ShownText(headingLabel);
                text = ShownText(textLabel);
                opens = LabelOpensLinks(headingLabel) || LabelOpensLinks(textLabel);
                Click(OpenBox()->buttons().at(0));
              })}));
    EXPECT_EQ(heading.toStdString(), name);
    EXPECT_EQ(text.toStdString(), name);
    EXPECT_FALSE(opens);
  }
}

// A submenu hung in a second place is a copy: an item titled with a name
// shows no tooltip there either, and one given a tooltip shows it as typed.
TEST(PlainText, ACopiedMenuShowsTheTooltipsOfItsOriginal) {
  for (const char* name : kPlanted) {
    SCOPED_TRACE(name);
    LPopupMenu menu;
    menu.Create(nullptr, "Context");
    LPopupMenu accounts;
    accounts.Create(nullptr, "Accounts");
    accounts.AddItem(5001, name);
    accounts.AddItem(5002, "Savings");
    LCocoaMenuImpl::setItemToolTip(accounts.menu, 5002, name);
    LCocoaMenuImpl::addSubmenu(menu.menu, "Move to", accounts.menu);
    auto* copy = qobject_cast<QMenu*>(LCocoaMenuImpl::addSubmenu(menu.menu, "Copy to", accounts.menu)->menu());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, accounts.menu);
    copy->adjustSize();
    auto tipOver = [copy](int command) {
      return ShownToolTip(copy, copy->actionGeometry(LCocoaMenuImpl::findFirstItem(copy, command)).center());
    };
    EXPECT_EQ(tipOver(5001).toStdString(), "");
    EXPECT_EQ(tipOver(5002).toStdString(), name);
    accounts.menu = nullptr;  // owned by the menu now
  }
}

}  // namespace
}  // namespace pwtest
