// The record dialogs' layouts: every dialog opens at its descriptor size with
// every control of its table at the listed place, no two controls on top of
// each other (a group box holds the controls placed on it), no text cut off,
// the standard bottom row below the fields, and it closes cleanly through
// Cancel (also Escape) with Help opening its topic.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "app/shell/LRecordDialogs.h"
#include "tests/support/GuiTest.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LMainWindowServices.h"

using namespace pwtest;

namespace {

struct DialogCase {
  const char* name;  // screenshot name
  const LRecordDialogInfo* info;
  const LLayoutTable* table;
};

const DialogCase kDialogs[] = {
    {"transaction-dialog", &kTransactionDialogInfo, &kTransactionDialogTable},
    {"investment-dialog", &kInvestmentDialogInfo, &kInvestmentDialogTable},
    {"reconcile-start-dialog", &kReconcileStartDialogInfo, &kReconcileStartDialogTable},
    {"category-dialog", &kCategoryDialogInfo, &kCategoryDialogTable},
    {"payee-dialog", &kPayeeDialogInfo, &kPayeeDialogTable},
    {"security-dialog", &kSecurityDialogInfo, &kSecurityDialogTable},
    {"institution-dialog", &kInstitutionDialogInfo, &kInstitutionDialogTable},
    {"scheduled-transaction-dialog", &kScheduledTransactionDialogInfo, &kScheduledTransactionDialogTable},
    {"scheduled-investment-dialog", &kScheduledInvestmentDialogInfo, &kScheduledInvestmentDialogTable},
    {"password-prompt-dialog", &kPasswordPromptDialogInfo, &kPasswordPromptTable},
    {"change-password-dialog", &kChangePasswordDialogInfo, &kChangePasswordTable},
    {"remove-password-dialog", &kRemovePasswordDialogInfo, &kRemovePasswordTable},
};

// The control's frame in the window's view, points.
QRect FrameInView(LWindow* w, QWidget* control) {
  return QRect(control->mapTo(w->hView, QPoint(0, 0)), control->size());
}

// The frame the table asks for, by kind.
QRect ExpectedFrame(const LLayoutControl& c) {
  switch (c.kind) {
    case LLayoutKind::kText:
      return QRect(c.x, c.y, c.width, 21);
    case LLayoutKind::kPullDown:
      return QRect(c.x, c.y, c.width, c.height + 3);
    case LLayoutKind::kCombo:
    case LLayoutKind::kDate:
      return QRect(c.x, c.y, c.width, 24);
    default:
      return QRect(c.x, c.y, c.width, c.height);
  }
}

bool IsGroup(const LLayoutTable& table, int id) {
  for (size_t i = 0; i < table.count; ++i)
    if (table.controls[i].id == id) return table.controls[i].kind == LLayoutKind::kGroup;
  return false;
}

// Every control of the dialog: the table's and the bottom row.
std::vector<int> ControlIds(const LLayoutTable& table) {
  std::vector<int> ids;
  for (size_t i = 0; i < table.count; ++i) ids.push_back(table.controls[i].id);
  ids.insert(ids.end(), {kCmdHelp, kCmdOK, kCmdCancel});
  return ids;
}

std::string g_helpTopic;

void CheckLayout(const DialogCase& c) {
  SCOPED_TRACE(c.name);
  const LLayoutTable& table = *c.table;
  LRecordDialog dlg(*c.info);
  ASSERT_TRUE(dlg.Create());
  ASSERT_NE(dlg.hView, nullptr);
  dlg.ShowWindow(kPlacementCenterOnScreen, true);
  QApplication::processEvents();

  // No close button: the dialog ends through its buttons.
  EXPECT_FALSE(GetNativeWindowStyleMask(dlg.hWindow) & kWindowStyleClosable);
  // The window keeps its descriptor size (to the pixel at scale 2): nothing
  // needed more room.
  EXPECT_NEAR(dlg.hView->width(), c.info->width, 1);
  EXPECT_NEAR(dlg.hView->height(), c.info->height, 1);

  for (size_t i = 0; i < table.count; ++i) {
    const LLayoutControl& row = table.controls[i];
    QWidget* control = Control(&dlg, row.id);
    ASSERT_NE(control, nullptr) << c.name << " control " << row.id;
    if (row.kind == LLayoutKind::kDate) {
      // A date without a time.
      auto* picker = dynamic_cast<QDateTimeEdit*>(control);
      ASSERT_NE(picker, nullptr);
      EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::DaySection);
      EXPECT_FALSE(picker->displayedSections() & QDateTimeEdit::HourSection) << row.id;
    }
    if (row.kind == LLayoutKind::kSeparator || row.kind == LLayoutKind::kButton) continue;
    EXPECT_EQ(FrameInView(&dlg, control), ExpectedFrame(row)) << c.name << " control " << row.id;
    // No text is cut off: labels, check boxes and radio buttons hold their
    // whole text.
    auto* label = dynamic_cast<QLabel*>(control);
    if (label && !label->text().trimmed().isEmpty()) {
      QSize need = label->wordWrap() ? QSize(0, label->heightForWidth(control->width())) : label->sizeHint();
      EXPECT_LE(need.width(), control->width()) << c.name << " label " << row.id;
      EXPECT_LE(need.height(), control->height()) << c.name << " label " << row.id;
    }
    auto* button = dynamic_cast<QAbstractButton*>(control);
    if (button && !button->text().isEmpty()) {
      EXPECT_LE(button->sizeHint().width(), control->width()) << c.name << " button " << row.id;
    }
  }

  // The bottom row lies below every field and inside the window.
  int lowestField = 0;
  for (size_t i = 0; i < table.count; ++i) {
    if (table.controls[i].id == kIdButtonSeparator) continue;
    lowestField = std::max(lowestField, FrameInView(&dlg, Control(&dlg, table.controls[i].id)).bottom());
  }
  for (int id : {kCmdHelp, kCmdOK, kCmdCancel, kIdButtonSeparator}) {
    QWidget* control = Control(&dlg, id);
    ASSERT_NE(control, nullptr) << c.name << " " << id;
    QRect frame = FrameInView(&dlg, control);
    EXPECT_GT(frame.top(), lowestField) << c.name << " " << id;
    EXPECT_TRUE(dlg.hView->rect().contains(frame)) << c.name << " " << id;
  }
  // The OK button shows its own text whole.
  auto* ok = dynamic_cast<QAbstractButton*>(Control(&dlg, kCmdOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text().toStdString(), c.info->okText ? c.info->okText : "OK");
  EXPECT_LE(ok->sizeHint().width(), ok->width());

  // No two controls intersect, except a group box and what is placed on it.
  std::vector<int> ids = ControlIds(table);
  for (size_t a = 0; a < ids.size(); ++a)
    for (size_t b = a + 1; b < ids.size(); ++b) {
      QRect ra = FrameInView(&dlg, Control(&dlg, ids[a])), rb = FrameInView(&dlg, Control(&dlg, ids[b]));
      if (IsGroup(table, ids[a]) && ra.contains(rb)) continue;
      if (IsGroup(table, ids[b]) && rb.contains(ra)) continue;
      EXPECT_FALSE(ra.intersects(rb)) << c.name << ": " << ids[a] << " and " << ids[b];
    }

  EXPECT_FALSE(SaveScreenshot(&dlg, c.name).empty());
  dlg.Destroy();
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

void CheckModalRun(const DialogCase& c) {
  SCOPED_TRACE(c.name);
  GetMainWindowServices().openHelpTopic = [](const char* topic) { g_helpTopic = topic; };
  g_helpTopic.clear();
  LRecordDialog dlg(*c.info);
  bool ok = RunModalWith([&] { return dlg.Run(nullptr); },
                         {WhenModal(&dlg, [&] { Click(Control(&dlg, kCmdHelp)); }),
                          Do([&] { PressKey(dlg.hView, Qt::Key_Escape); })});
  GetMainWindowServices().openHelpTopic = nullptr;
  EXPECT_FALSE(ok);
  EXPECT_EQ(g_helpTopic, c.info->helpTopic);
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

TEST(RecordDialogLayout, EveryLayoutOpensWithItsControlsInPlaceAndNothingOverlapping) {
  for (const DialogCase& c : kDialogs) CheckLayout(c);
}

TEST(RecordDialogLayout, EveryDialogRunsModallyHelpOpensItsTopicEscapeCancels) {
  for (const DialogCase& c : kDialogs) CheckModalRun(c);
}

// The fields that take a password hide their text, the others do not; no
// field of these dialogs is read-only.
TEST(RecordDialogFields, PasswordFieldsHideTheirText) {
  struct Case {
    const LRecordDialogInfo* info;
    std::vector<int> passwords;
    std::vector<int> plain;
  };
  const Case cases[] = {
      {&kPasswordPromptDialogInfo, {107}, {}},
      {&kChangePasswordDialogInfo, {103, 106, 108}, {112, 114}},
      {&kRemovePasswordDialogInfo, {104}, {}},
      {&kInstitutionDialogInfo, {}, {102, 104, 106, 108, 110, 112}},
      {&kTransactionDialogInfo, {}, {109, 123}},
  };
  for (const Case& c : cases) {
    LRecordDialog dlg(*c.info);
    ASSERT_TRUE(dlg.Create());
    for (int id : c.passwords) {
      auto* field = dynamic_cast<QLineEdit*>(Control(&dlg, id));
      ASSERT_NE(field, nullptr) << c.info->title << " " << id;
      EXPECT_EQ(field->echoMode(), QLineEdit::Password) << c.info->title << " " << id;
      EXPECT_FALSE(field->isReadOnly());
    }
    for (int id : c.plain) {
      auto* field = dynamic_cast<QLineEdit*>(Control(&dlg, id));
      ASSERT_NE(field, nullptr) << c.info->title << " " << id;
      EXPECT_EQ(field->echoMode(), QLineEdit::Normal) << c.info->title << " " << id;
      EXPECT_FALSE(field->isReadOnly());
    }
    dlg.Destroy();
  }
}

// Tab moves the focus through the fields in table order (a date picker
// steps through its day, month and year first; the note keeps Tab as text).
TEST(RecordDialogFields, FocusFollowsTableOrder) {
  LRecordDialog dlg(kTransactionDialogInfo);
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(kPlacementCenterOnScreen, true);
  auto walk = [&dlg](int from, int tabs) {
    Control(&dlg, from)->setFocus();
    QApplication::processEvents();
    std::vector<int> order;
    for (int i = 0; i < tabs; ++i) {
      QWidget* focus = QApplication::focusWidget();
      int id = 0;
      for (int candidate : ControlIds(kTransactionDialogTable)) {
        QWidget* control = Control(&dlg, candidate);
        if (control && (control == focus || control->isAncestorOf(focus))) id = candidate;
      }
      if (order.empty() || order.back() != id) order.push_back(id);
      PressKey(focus, Qt::Key_Tab);
    }
    return order;
  };
  EXPECT_EQ(walk(102, 9), (std::vector<int>{102, 104, 106, 109, 111, 117}));
  EXPECT_EQ(walk(118, 6), (std::vector<int>{118, 121, 123, 127, 128, kCmdHelp}));
  dlg.Destroy();
}

// The prompt's first line is centred over the full width.
TEST(RecordDialogFields, PromptLineIsCentred) {
  LRecordDialog dlg(kPasswordPromptDialogInfo);
  ASSERT_TRUE(dlg.Create());
  auto* label = dynamic_cast<QLabel*>(Control(&dlg, 103));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(label->width(), 444);
  dlg.Destroy();
}

// The layout callback without the flag stops after the separator.
TEST(RecordDialogFields, WithoutTheFlagNoButtonRow) {
  LDialogGenData data;
  data.Init("Add/Edit Payee", 480, 177,
            [](LWindow* w, int x, int y, bool) { PayeeDialogLayout(w, x, y, false); }, false);
  LDialog dlg;
  ASSERT_TRUE(dlg.CreateFromGenData(&data));
  EXPECT_NE(Control(&dlg, kIdButtonSeparator), nullptr);
  EXPECT_NE(Control(&dlg, 106), nullptr);
  for (int id : {kCmdHelp, kCmdOK, kCmdCancel}) EXPECT_EQ(Control(&dlg, id), nullptr) << id;
  dlg.Destroy();
}

// The category dialog's two radio buttons exclude each other; the schedule
// dialogs' two radio buttons exclude each other and nothing outside their
// group.
TEST(RecordDialogFields, RadioGroups) {
  LRecordDialog category(kCategoryDialogInfo);
  ASSERT_TRUE(category.Create());
  Click(Control(&category, 104));
  Click(Control(&category, 105));
  EXPECT_FALSE(category.GetCheck(104));
  EXPECT_TRUE(category.GetCheck(105));
  category.Destroy();

  LRecordDialog scheduled(kScheduledTransactionDialogInfo);
  ASSERT_TRUE(scheduled.Create());
  scheduled.ShowWindow(kPlacementCenterOnScreen, true);
  Click(Control(&scheduled, 123));
  EXPECT_TRUE(scheduled.GetCheck(123));
  Click(Control(&scheduled, 128));
  EXPECT_FALSE(scheduled.GetCheck(123));
  EXPECT_TRUE(scheduled.GetCheck(128));
  EXPECT_NE(Control(&scheduled, 123)->parentWidget(), nullptr);
  EXPECT_EQ(Control(&scheduled, 123)->parentWidget(), Control(&scheduled, 128)->parentWidget());
  scheduled.Destroy();
}

}  // namespace
