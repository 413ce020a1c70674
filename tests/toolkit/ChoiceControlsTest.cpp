// Choice controls by id: pull-down lists and combo boxes (item indexes, tags
// and data with duplicate titles), hyperlinks, the up-down input and level
// slider, track bars, the neutral answers for missing ids, and the speech and
// colour-picker delegates.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaComboBoxImpl.h"
#include "toolkit/cocoa/LCocoaHyperLinkImpl.h"
#include "toolkit/cocoa/LCocoaInputUpDownImpl.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaSpeechDelegates.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaTrackBarImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

namespace pwtest {
namespace {

// The titles of a pull-down list's items in index order, each with its data.
std::vector<std::string> PullDownRows(LWindow* w, int id) {
  std::vector<std::string> rows;
  auto* list = ControlAs<LCocoaPullDownListImpl>(w, id);
  for (int i = 0; i < w->GetPullDownItemCount(id); ++i)
    rows.push_back(list->getItemTitleAtIndex(i).toStdString() + "=" + std::to_string(w->GetPullDownItemData(id, i)));
  return rows;
}

TEST(PullDown, IndexesTagsAndDataWithDuplicateTitles) {
  auto w = MakeShownWindow();
  w->AddPullDownList(50, 10, 10, 160, 22);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 50);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(w->AddPullDownItemWithData(50, "A", 10), 0);
  EXPECT_EQ(w->AddPullDownItemWithData(50, "B", 20), 1);
  EXPECT_EQ(w->AddPullDownItemWithData(50, "A", 30), 2);  // the title item is not counted
  EXPECT_EQ(w->GetPullDownItemCount(50), 3);
  EXPECT_EQ(w->AddPullDownItem(50, ""), -1);
  EXPECT_EQ(w->FindPullDownItemByData(50, 30), 2);

  // The second "A" is selected; an "A" inserted before it is tagged itself,
  // the earlier "A" keeps index 0, and the selection stays on its record.
  w->SelectPullDownItem(50, 2);
  EXPECT_EQ(list->insertItem("A", 1), 1);
  list->setItemData(40, 1);
  EXPECT_EQ(PullDownRows(w.get(), 50), (std::vector<std::string>{"A=10", "A=40", "B=20", "A=30"}));
  EXPECT_EQ(w->GetPullDownSelection(50), 3);
  EXPECT_EQ(w->GetPullDownItemData(50, w->GetPullDownSelection(50)), 30u);
  EXPECT_EQ(list->findItem("B"), 2);

  // A separator has no index and is skipped by the data search.
  w->AddPullDownSeparator(50);
  EXPECT_EQ(w->GetPullDownItemCount(50), 4);
  EXPECT_EQ(w->AddPullDownItemWithData(50, "C", 0), 4);
  EXPECT_EQ(w->FindPullDownItemByData(50, 0), 4);

  // Deleting an item before the selected one: the selection keeps its item.
  list->deleteItemAtIndex(0);
  EXPECT_EQ(PullDownRows(w.get(), 50), (std::vector<std::string>{"A=40", "B=20", "A=30", "C=0"}));
  EXPECT_EQ(w->GetPullDownSelection(50), 2);

  // A title that is in no item selects item 0.
  w->SelectPullDownItemByTitle(50, "Z");
  EXPECT_EQ(w->GetPullDownSelection(50), 0);
  char text[kShortTextSize];
  w->GetPullDownSelectedText(50, text);
  EXPECT_STREQ(text, "A");

  w->ClearPullDown(50);
  EXPECT_EQ(w->GetPullDownItemCount(50), 0);
  w->SelectPullDownItem(50, 0);  // empty: nothing happens
  EXPECT_EQ(w->GetPullDownItemData(50, 0), 0u);
  EXPECT_EQ(w->AddPullDownItem(50, "New"), 0);  // the title item comes back
  EXPECT_EQ(w->GetPullDownItemCount(50), 1);
}

TEST(PullDown, InsertingAndDeletingKeepTheNumbering) {
  auto w = MakeShownWindow();
  w->CreatePullDownList(51);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 51);
  const char* const titles[] = {"A", "B", "C", nullptr};
  w->AddPullDownItems(51, titles);
  list->insertItem("X", 1);
  EXPECT_EQ(PullDownRows(w.get(), 51), (std::vector<std::string>{"A=0", "X=0", "B=0", "C=0"}));
  EXPECT_EQ(list->findItem("C"), 3);

  w->ClearPullDown(51);
  w->AddPullDownItems(51, titles);
  w->SelectPullDownItem(51, 1);
  list->deleteItemAtIndex(0);
  EXPECT_EQ(w->GetPullDownSelection(51), 0);
  EXPECT_EQ(list->getItemTitleAtIndex(0), QString("B"));
}

// A list longer than the screen is tall opens its menu as one column that
// scrolls, within the screen and as wide as its longest item; the pointer
// over an item picks that item, and the keys reach the last one.
TEST(PullDown, ALongListScrollsInOneColumn) {
  auto w = MakeShownWindow();
  w->AddPullDownList(53, 10, 10, 160, 22);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  const int count = screen.height() / 8 + 10;  // taller than the screen at any item height
  for (int i = 0; i < count; ++i) w->AddPullDownItem(53, ("Account " + std::to_string(i + 1)).c_str());
  w->SelectPullDownItem(53, 4);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 53);
  QMenu* menu = list->itemMenu();
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  ProcessEvents();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_LE(menu->frameGeometry().height(), screen.height());
  // Every item stands in one column: the same left edge.
  const QList<QAction*> items = menu->actions();
  const int left = menu->actionGeometry(items.at(1)).left();
  for (int i = 2; i < items.size(); ++i) ASSERT_EQ(menu->actionGeometry(items.at(i)).left(), left) << i;
  EXPECT_LT(menu->width(), screen.width() / 2);
  const QPoint at = menu->actionGeometry(items.at(3)).center();
  EXPECT_EQ(menu->actionAt(at), items.at(3));
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
  ProcessEvents();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(w->GetPullDownSelection(53), 2);  // the hidden title item is not counted
  // Opened again, End and Return choose the last item, below the screen's
  // edge until the menu scrolled to it.
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  ProcessEvents();
  ASSERT_TRUE(menu->isVisible());
  QTest::keyClick(menu, Qt::Key_End);
  QTest::keyClick(menu, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(w->GetPullDownSelection(53), count - 1);
}

TEST(PullDown, ChoosingAnItemSendsItsCommandsAndMovesTheCheckMark) {
  auto w = MakeShownWindow();
  w->AddPullDownList(52, 10, 10, 160, 22);
  w->AddPullDownItem(52, "Checking");
  w->AddPullDownItem(52, "Savings");
  w->SelectPullDownItem(52, 0);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 52);
  QMenu* menu = list->itemMenu();
  QAction* savings = menu->actions().at(2);
  w->log.clear();
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  EXPECT_TRUE(list->menuDelegate()->isMenuOpen());
  savings->trigger();
  menu->hide();
  ProcessEvents();
  // Menu open and close without commands (window updates), the choice sends
  // the list's id.
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"52"});
  EXPECT_EQ(std::vector<std::string>(w->log.begin(), w->log.begin() + 2),
            (std::vector<std::string>{"update", "cmd 52"}));
  EXPECT_EQ(w->GetPullDownSelection(52), 1);
  EXPECT_TRUE(savings->isChecked());
  EXPECT_FALSE(menu->actions().at(1)->isChecked());
  // Only the chosen item carries a check mark; the others draw no box.
  EXPECT_FALSE(menu->actions().at(1)->isCheckable());
  EXPECT_FALSE(list->menuDelegate()->isMenuOpen());

  // With menu commands set, in order: open, choice, close.
  w->SetPullDownSelectionCommand(52, 5200);
  LWindowSpecific::setCommandId(list, 5201, &kMenuOpenCommandKey);
  LWindowSpecific::setCommandId(list, 5202, &kMenuCloseCommandKey);
  w->log.clear();
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  menu->actions().at(1)->trigger();
  menu->hide();
  ProcessEvents();
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"5201", "5200", "5202"}));
  EXPECT_EQ(w->GetPullDownSelection(52), 0);
}

TEST(PullDown, LongTitlesAreCutToTheButton) {
  auto w = MakeShownWindow();
  w->AddPullDownList(53, 10, 10, 100, 22);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 53);
  list->resize(100, list->height());
  w->AddPullDownItem(53, "Household expenses and utilities");
  w->SelectPullDownItem(53, 0);
  QString shown = list->getTruncatedItemTitle();
  EXPECT_TRUE(shown.endsWith("..."));
  // What the program reads back is the item's whole title, never the cut one.
  EXPECT_EQ(list->getSelectedItemTitle(), QString("Household expenses and utilities"));
  // Cut in the button's own font to the room the button draws its title in
  // (inside its margins, beside its arrow), never clipped without dots.
  const QFontMetricsF metrics(list->font());
  EXPECT_LE(metrics.horizontalAdvance(shown), list->titleRoom());
  EXPECT_GT(metrics.horizontalAdvance("Household expenses and utilities"), list->titleRoom());
  w->AddPullDownItem(53, "Rent");
  w->SelectPullDownItem(53, 1);
  EXPECT_EQ(list->getSelectedItemTitle(), QString("Rent"));
  // As wide as the list asks, the longest title shows whole.
  const int ideal = w->GetPullDownIdealWidth(53);
  EXPECT_GT(ideal, static_cast<int>(metrics.horizontalAdvance("Household expenses and utilities") * Scale()));
  list->resize(static_cast<int>(ideal / Scale() + 0.5), list->height());
  w->SelectPullDownItem(53, 0);
  EXPECT_EQ(list->getTruncatedItemTitle(), QString("Household expenses and utilities"));
}

// Typed into the open list, the digits of a year highlight that year (not
// the first item), and Return chooses it and closes the list, as in a combo
// box; opened again, the list starts a new search.
TEST(PullDown, TypingInTheOpenListHighlightsTheMatchAndReturnChoosesIt) {
  auto w = MakeShownWindow();
  w->AddPullDownList(54, 10, 10, 160, 22);
  for (const char* year : {"Select", "2026", "2025", "2024", "2023"}) w->AddPullDownItem(54, year);
  w->SelectPullDownItem(54, 1);
  auto* list = ControlAs<LCocoaPullDownListImpl>(w.get(), 54);
  QMenu* menu = list->itemMenu();
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  ProcessEvents();
  ASSERT_TRUE(menu->isVisible());
  QTest::keyClicks(menu, "2024");
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->text(), QString("2024"));
  w->log.clear();
  QTest::keyClick(menu, Qt::Key_Return);
  ProcessEvents();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(w->GetPullDownSelection(54), 3);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"54"});
  menu->popup(list->mapToGlobal(QPoint(0, list->height())));
  ProcessEvents();
  QTest::keyClicks(menu, "s");
  EXPECT_EQ(menu->activeAction()->text(), QString("Select"));
  menu->hide();
  ProcessEvents();
}

TEST(Combo, RowsItemsSeparatorsAndData) {
  auto w = MakeShownWindow();
  w->AddComboBox(60, 10, 10, 180);
  EXPECT_EQ(w->AddComboItem(60, "Not categorized"), 0);
  w->AddComboSeparator(60);
  EXPECT_EQ(w->AddComboItemWithData(60, "Food", 0, 0, 7), 2);
  EXPECT_EQ(w->AddComboItemWithData(60, "Rent", 0, 0, 8), 3);
  EXPECT_EQ(w->GetComboItemCount(60), 3);
  char text[kShortTextSize];
  w->GetComboItemText(60, 1, text);
  EXPECT_STREQ(text, "Food");
  EXPECT_EQ(w->FindComboItemByText(60, "Rent"), 2);
  EXPECT_EQ(w->FindComboItemByData(60, 8), 2);

  // A second separator adds nothing; the same text adds nothing and keeps
  // its data; the same text for another record is a row of its own.
  w->AddComboSeparator(60);
  EXPECT_EQ(w->GetComboItemCount(60), 3);
  EXPECT_EQ(w->AddComboItem(60, "Food"), 2);
  EXPECT_EQ(w->AddComboItemWithData(60, "Food", 0, 0, 7), 2);
  EXPECT_EQ(w->AddComboItemWithData(60, "Rent", 0, 0, 9), 4);
  EXPECT_EQ(w->GetComboItemCount(60), 4);
  EXPECT_EQ(w->GetComboItemData(60, 2), 8u);
  EXPECT_EQ(w->FindComboItemByData(60, 9), 3);
  EXPECT_EQ(w->GetComboItemData(60, 1), 7u);
  // A picture needs an extended combo box.
  EXPECT_EQ(w->AddComboItemWithData(60, "Fuel", 1, 0, 0), -1);

  // The program's selection: the item's row, its text, no command.
  w->log.clear();
  w->SelectComboItem(60, 1);
  EXPECT_EQ(w->GetComboSelection(60), 1);
  EXPECT_EQ(ControlAs<QComboBox>(w.get(), 60)->currentIndex(), 2);
  w->GetComboText(60, text);
  EXPECT_STREQ(text, "Food");
  EXPECT_TRUE(w->Commands().empty());

  // The shown text again changes nothing; a text of no item changes only the
  // text.
  w->SetComboText(60, "Food");
  EXPECT_EQ(w->GetComboSelection(60), 1);
  w->SetComboText(60, "Gifts");
  EXPECT_EQ(w->GetComboSelection(60), 1);
  w->GetComboText(60, text);
  EXPECT_STREQ(text, "Gifts");
  w->SetComboText(60, "Not categorized");
  EXPECT_EQ(w->GetComboSelection(60), 0);

  w->ClearCombo(60);
  EXPECT_EQ(w->GetComboItemCount(60), 0);
  w->AddComboItem(60, "Not categorized");
  w->AddComboSeparator(60);
  w->AddComboItem(60, "Food");
  w->AddComboItem(60, "Rent");
  EXPECT_EQ(w->GetComboItemCount(60), 3);
}

TEST(Combo, PickingARowSendsTheSelectionCommandOnce) {
  auto w = MakeShownWindow();
  auto* combo = dynamic_cast<LCocoaComboBoxImpl*>(w->AddComboBox(61, 10, 10, 180));
  w->AddComboItem(61, "Not categorized");
  w->AddComboSeparator(61);
  w->AddComboItem(61, "Food");
  w->SetComboSelectionCommand(61, 6100);
  w->log.clear();
  emit combo->activated(2);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"6100"});
  EXPECT_EQ(w->GetComboSelection(61), 1);
  char text[kShortTextSize];
  w->GetComboText(61, text);
  EXPECT_STREQ(text, "Food");
  // A combo box is a text field for the window's text operations too.
  w->GetItemText(61, text);
  EXPECT_STREQ(text, "Food");
  w->SetControlText(61, "Rent");
  w->GetComboText(61, text);
  EXPECT_STREQ(text, "Rent");
}

TEST(Combo, TypedTextIsAddedWhenEditingEnds) {
  auto w = MakeShownWindow();
  w->AddComboBox(62, 10, 10, 180);
  w->AddComboItem(62, "Food");
  w->SetComboTextChangedCommand(62, 6201);
  w->SetKillFocusCommand(62, 6202);
  w->SetComboPrompt(62, "Payee");
  auto* combo = ControlAs<LCocoaComboBoxImpl>(w.get(), 62);
  EXPECT_EQ(combo->prompt(), QString("Payee"));
  LInputFlags flags;
  w->AddTextInput(63, &flags, 10, 50, 100);
  w->log.clear();
  TypeText(combo, "Gas");
  EXPECT_EQ(w->GetComboItemCount(62), 1);  // not while typing
  TypeText(Control(w.get(), 63), "x");     // the focus leaves the combo box
  std::vector<std::string> commands = w->Commands();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4),
            (std::vector<std::string>{"6201", "6201", "6201", "6202"}));
  EXPECT_EQ(w->GetComboItemCount(62), 2);
  EXPECT_EQ(w->FindComboItemByText(62, "Gas"), 1);
}

TEST(ChoiceControls, MissingIdsGiveNeutralResults) {
  auto w = MakeShownWindow();
  w->CreateStaticText(5, "Label");  // of another kind
  for (int id : {99, 5}) {
    SCOPED_TRACE(id);
    char text[kShortTextSize] = "old";
    EXPECT_EQ(w->AddPullDownItem(id, "A"), -1);
    EXPECT_EQ(w->AddPullDownItemWithData(id, "A", 1), -1);
    EXPECT_EQ(w->GetPullDownItemCount(id), -1);
    EXPECT_EQ(w->GetPullDownSelection(id), -1);
    EXPECT_EQ(w->GetPullDownItemData(id, 0), 0u);
    EXPECT_EQ(w->FindPullDownItemByData(id, 0), -1);
    w->GetPullDownSelectedText(id, text);
    EXPECT_STREQ(text, "");
    w->AddPullDownSeparator(id);
    w->SelectPullDownItem(id, 0);
    w->SelectPullDownItemByTitle(id, "A");
    w->ClearPullDown(id);
    w->SetPullDownSelectionCommand(id, 1);
    EXPECT_EQ(w->AddComboItem(id, "A"), -1);
    EXPECT_EQ(w->AddComboItemWithData(id, "A", 0, 0, 1), -1);
    EXPECT_EQ(w->GetComboItemCount(id), 0);
    EXPECT_EQ(w->GetComboSelection(id), -1);
    EXPECT_EQ(w->GetComboItemData(id, 0), 0u);
    EXPECT_EQ(w->FindComboItemByData(id, 0), -1);
    EXPECT_EQ(w->FindComboItemByText(id, ""), -1);
    std::strcpy(text, "old");
    w->GetComboItemText(id, 0, text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "old");
    w->GetComboText(id, text);
    EXPECT_STREQ(text, "");
    w->AddComboSeparator(id);
    w->SelectComboItem(id, 0);
    w->SelectComboItemByText(id, "A");
    w->SetComboText(id, "A");
    w->SetComboPrompt(id, "A");
    w->ClearCombo(id);
    w->SetComboSelectionCommand(id, 1);
    SetHyperLinkURL(w.get(), id, "https://example.com/");
    w->EnableControl(id == 5 ? 98 : id, false);
  }
  char label[kShortTextSize];
  w->GetStaticText(5, label);
  EXPECT_STREQ(label, "Label");
  SetHyperLinkURL(nullptr, 1, "https://example.com/");
  LogDialog viewless;
  EXPECT_EQ(viewless.CreatePullDownList(1), nullptr);
  EXPECT_EQ(viewless.AddComboBox(1, 0, 0, 10), nullptr);
  EXPECT_EQ(viewless.AddHyperlink(1, "a", "", 0, 0, 0, 10, 10), nullptr);
}

TEST(ChoiceControls, EnableControlIgnoresEnablingInADisabledWindow) {
  auto w = MakeShownWindow();
  w->AddComboBox(75, 10, 10, 120);
  QWidget* combo = Control(w.get(), 75);
  w->EnableControl(75, false);
  EXPECT_FALSE(combo->isEnabled());
  SetNativeWindowEnabled(w->hWindow, false);
  w->EnableControl(75, true);  // ignored
  EXPECT_FALSE(combo->isEnabled());
  SetNativeWindowEnabled(w->hWindow, true);
  w->EnableControl(75, true);
  EXPECT_TRUE(combo->isEnabled());
  SetNativeWindowEnabled(w->hWindow, false);
  w->EnableControl(75, false);  // disabling always goes through
  EXPECT_FALSE(combo->isEnabled());
  SetNativeWindowEnabled(w->hWindow, true);
}

TEST(ChoiceControls, GetItemIntSaturates) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  w->CreateTextInput(70, &flags);
  const struct {
    const char* text;
    int expect;
  } cases[] = {{"42", 42}, {"-7", -7}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"x", 0}};
  for (const auto& c : cases) {
    w->SetItemText(70, c.text);
    EXPECT_EQ(w->GetItemInt(70), c.expect) << c.text;
  }
}

TEST(ChoiceControls, MoveControlAddsTheMarginsOfChoiceControls) {
  auto w = MakeShownWindow();
  double s = Scale();
  w->AddComboBox(80, 0, 0, 100);
  w->CreatePullDownList(81);
  auto t = [s](double points) { return static_cast<int>(points); };
  w->MoveControl(80, static_cast<int>(10 * s), static_cast<int>(10 * s), static_cast<int>(100 * s),
                 static_cast<int>(20 * s));
  EXPECT_EQ(Control(w.get(), 80)->geometry(), QRect(10, 10, 103, 23));
  w->MoveControl(81, static_cast<int>(10 * s), static_cast<int>(10 * s), static_cast<int>(100 * s),
                 static_cast<int>(20 * s));
  EXPECT_EQ(Control(w.get(), 81)->geometry(), QRect(t(7), 10, 106, 23));
}

TEST(Hyperlink, AddressesAndClicks) {
  auto w = MakeShownWindow();
  auto* link =
      dynamic_cast<LCocoaHyperLinkImpl*>(w->AddHyperlink(90, "Help", "https://example.com/a b", 1, 10, 10, 120, 20));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->url().toEncoded(), QByteArray("https://example.com/a%20b"));
  EXPECT_EQ(link->textAlignment(), kTextAlignmentCenter);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->urlColor(), LCocoaHyperLinkImpl::linkBlue());
  char text[kShortTextSize];
  w->GetItemText(90, text);
  EXPECT_STREQ(text, "Help");
  w->GetStaticText(90, text);
  EXPECT_STREQ(text, "Help");

  // Without an address a click sends the id.
  SetHyperLinkURL(w.get(), 90, "");
  w->log.clear();
  Click(link);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"90"});

  // Addresses that are no web or mail address are never opened, and a click
  // on them sends nothing either.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)"}) {
    SetHyperLinkURL(w.get(), 90, address);
    EXPECT_FALSE(IsWebAddress(link->url().toEncoded().constData())) << address;
    w->log.clear();
    Click(link);
    EXPECT_TRUE(w->Commands().empty()) << address;
  }

  // Disabled: the disabled colour and no clicks; enabled again: link blue,
  // also after another colour was set.
  SetHyperLinkURL(w.get(), 90, "");
  link->setColor(Qt::red);
  link->setLinkEnabled(false);
  EXPECT_EQ(link->urlColor(), LCocoaTextStaticImpl::disabledTextColor());
  w->log.clear();
  Click(link);
  EXPECT_TRUE(w->Commands().empty());
  link->setLinkEnabled(true);
  EXPECT_EQ(link->urlColor(), LCocoaHyperLinkImpl::linkBlue());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

  w->AddHyperlinkAtPixels(91, "More", "https://example.com/", 0, 40, static_cast<int>(80 * Scale()),
                          static_cast<int>(20 * Scale()));
  EXPECT_EQ(Control(w.get(), 91)->geometry(), QRect(0, 40 / Scale(), 80, 20));
}

TEST(UpDown, RangeBalloonClampingAndKeys) {
  auto w = MakeShownWindow();
  auto* upDown = new LCocoaInputUpDownImpl(QRect(10, 10, 100, 22), w.get());
  upDown->setID(500);
  AddSubview(w->hView, upDown);
  upDown->setMin(0);
  upDown->setMax(10);
  upDown->setStep(1);
  EXPECT_EQ(FindControlById(w->hView, 500), upDown);
  EXPECT_EQ(FindControlById(w->hView, 501), upDown->textField());
  EXPECT_EQ(upDown->textField()->x() + upDown->textField()->width() + 3, upDown->stepper()->x());

  w->SetItemText(501, "12");
  upDown->handleEndEditing();
  EXPECT_EQ(upDown->balloonText(), QString("Please input a number between 0 and 10"));
  EXPECT_EQ(upDown->value(), 12);

  upDown->setFormatDouble(8);
  w->SetItemText(501, "10.00000005");
  upDown->handleEndEditing();
  EXPECT_TRUE(upDown->balloonText().isEmpty());
  EXPECT_EQ(upDown->value(), 10);

  // Keys do not clamp.
  upDown->textField()->setFocus();
  QTest::keyClick(upDown->textField(), Qt::Key_Up);
  EXPECT_EQ(upDown->value(), 11);
  QTest::keyClick(upDown->textField(), Qt::Key_Down);
  QTest::keyClick(upDown->textField(), Qt::Key_Down);
  EXPECT_EQ(upDown->value(), 9);
  // The arrows step and clamp.
  upDown->stepper()->stepBy(5);
  EXPECT_EQ(upDown->value(), 10);
  EXPECT_EQ(w->Commands().back(), "501");
}

TEST(LevelSlider, LayoutAndCommands) {
  auto w = MakeShownWindow();
  auto* level = new LCocoaVolumeSliderImpl(QRect(10, 10, 200, 23));
  level->setID(600);
  level->initializeControl(w.get(), kIconLevelLow, kIconLevelHigh);
  AddSubview(w->hView, level);
  EXPECT_EQ(level->viewVolMin()->geometry(), QRect(0, 0, 23, 23));
  EXPECT_EQ(level->slider()->geometry(), QRect(28, 0, 149, 23));
  EXPECT_EQ(level->viewVolMax()->geometry(), QRect(177, 0, 23, 23));
  EXPECT_EQ(level->minLevel(), 0);
  EXPECT_EQ(level->maxLevel(), 100);
  EXPECT_FALSE(level->viewVolMin()->pixmap().isNull());
  EXPECT_FALSE(level->viewVolMax()->pixmap().isNull());
  w->log.clear();
  level->setLevel(40);  // the program's value: no command
  EXPECT_TRUE(w->Commands().empty());
  level->slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"600"});
  EXPECT_EQ(level->level(), 41);

  double s = Scale();
  int y = static_cast<int>(30 * s);
  w->MoveControl(600, 0, y, static_cast<int>(200 * s), static_cast<int>(23 * s));
  int moved = y + RoundPixels(0.5 * w->fCharHeightPixels);  // half a line lower
  EXPECT_EQ(level->y(), static_cast<int>(std::lround(moved / s)));
}

TEST(TrackBar, ValueTipWhileDraggingAndDisabledBars) {
  auto w = MakeShownWindow();
  auto* bar = new LCocoaTrackBarImpl(QRect(10, 10, 150, 23), w.get());
  bar->setID(700);
  bar->setRange(0, 100);
  AddSubview(w->hView, bar);
  LWindowSpecific::setCommandId(bar, 701, &kTrackBarChangedCommandKey);
  LWindowSpecific::setCommandId(bar, 702, &kTrackBarTrackingBeganCommandKey);
  bar->setShowToolTip(true);
  bar->cell()->startTracking();
  bar->triggerAction(QAbstractSlider::SliderMove);
  bar->setSliderPosition(37);
  EXPECT_EQ(bar->cell()->tipText(), QString("37"));
  bar->cell()->stopTracking();
  EXPECT_TRUE(bar->cell()->tipText().isEmpty());

  bar->setEnabled(false);
  w->log.clear();
  Click(bar);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_EQ(bar->value(), 37);
}

TEST(Delegates, SpeechReportsFailureWithoutAnEngineAndSignalsWhenDone) {
  LSignalObject signal;
  LSpeechSynthesizerDelegate delegate(&signal);
  LCocoaSpeechSynthesizer speaker;
  speaker.setDelegate(&delegate);
  EXPECT_FALSE(speaker.startSpeaking(""));
  if (!LCocoaSpeechSynthesizer::hasSpeechEngine()) {
    EXPECT_FALSE(speaker.startSpeaking("Balance updated"));
    EXPECT_FALSE(speaker.isSpeaking());
  }
  EXPECT_FALSE(signal.IsSignalled());
  delegate.speechSynthesizerDidFinishSpeaking(false);
  EXPECT_TRUE(signal.IsSignalled());
  LSpeechSynthesizerDelegate silent(nullptr);
  silent.speechSynthesizerDidFinishSpeaking(true);
}

TEST(Delegates, ColourPickerKeepsTheColourWhenClosed) {
  QColorDialog dialog;
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  LCocoaColorPickerDelegate delegate(&dialog);
  EXPECT_FALSE(delegate.isClosed());
  EXPECT_FALSE(delegate.getChosenColor().isValid());
  dialog.setCurrentColor(QColor(10, 120, 200));
  bool ran = RunModalWith([&] { return dialog.exec() >= 0; },
                          {When([&] { return dialog.isVisible(); }, [&] { dialog.close(); })});
  EXPECT_TRUE(ran);
  EXPECT_TRUE(delegate.isClosed());
  EXPECT_EQ(delegate.getChosenColor(), QColor(10, 120, 200));
}

TEST(ChoiceControls, DialogWithChoiceControls) {
  auto w = MakeShownWindow(static_cast<int>(420 * Scale()), static_cast<int>(230 * Scale()));
  w->AddStaticText(1, "Account:", nullptr, 20, 22, 80, 20);
  w->AddPullDownList(2, 110, 18, 180, 22);
  const char* const accounts[] = {"Checking", "Savings", "Visa card", nullptr};
  w->AddPullDownItems(2, accounts);
  w->SelectPullDownItem(2, 1);
  w->AddStaticText(3, "Payee:", nullptr, 20, 56, 80, 20);
  w->AddComboBox(4, 110, 52, 180);
  w->AddComboItem(4, "Grocer");
  w->SetComboPrompt(4, "Choose or type a payee");
  w->AddStaticText(5, "Reminder:", nullptr, 20, 92, 80, 20);
  auto* upDown = new LCocoaInputUpDownImpl(QRect(110, 90, 80, 22), w.get());
  upDown->setID(6);
  upDown->setMax(30);
  upDown->setValue(3);
  AddSubview(w->hView, upDown);
  w->AddStaticText(8, "Volume:", nullptr, 20, 126, 80, 20);
  auto* level = new LCocoaVolumeSliderImpl(QRect(110, 124, 180, 23));
  level->setID(9);
  level->initializeControl(w.get(), kIconLevelLow, kIconLevelHigh);
  level->setLevel(60);
  AddSubview(w->hView, level);
  auto* bar = new LCocoaScrollBarImpl(QRect(390, 18, 16, 130), w.get());
  bar->setID(10);
  AddSubview(w->hView, bar);
  w->AddHyperlink(11, "Visit the help pages", "https://example.com/help", 0, 20, 166, 200, 20);
  w->AddOkButton(310, 190, 96);
  QCoreApplication::processEvents();
  std::string path = SaveScreenshot(w.get(), "controls-choices");
  EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace pwtest

TEST(Hyperlink, CreatedLinksWaitForTheLayoutAndAnswerTheirText) {
  auto w = pwtest::MakeShownWindow();
  ASSERT_NE(w->CreateHyperLink(77, "Visit the forum"), nullptr);
  ASSERT_NE(FindControlById(w->hView, 77), nullptr);
  char text[kShortTextSize];
  w->GetStaticText(77, text);
  EXPECT_STREQ(text, "Visit the forum");
  EXPECT_LT(FindControlById(w->hView, 77)->y(), 0);  // off the window until laid out
}
