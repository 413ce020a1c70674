// Checks that every record dialog's layout passes, for the tests beside each
// dialog (Qt allowed): the dialog opens at its descriptor size with every
// control of its table at the listed place, no two controls on top of each
// other (a group box holds the controls placed on it), no text cut off, the
// standard bottom row below the fields, and it closes cleanly through Cancel
// (also Escape) with Help opening its topic. Not for what a dialog does
// with its fields: that is driven in each dialog's own window tests.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <string>
#include <vector>

#include "app/kit/LDialogLayout.h"
#include "tests/support/GuiTest.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LMainWindowServices.h"

namespace pwtest {

// One dialog whose layout is checked.
struct RecordDialogCase {
  const char* name;  // screenshot name
  const LRecordDialogInfo* info;
  const LLayoutTable* table;
};

// The control's frame in the window's view, points.
inline QRect LayoutFrameInView(LWindow* w, QWidget* control) {
  return QRect(control->mapTo(w->hView, QPoint(0, 0)), control->size());
}

// The frame the table asks for, by kind.
inline QRect ExpectedLayoutFrame(const LLayoutControl& c) {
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

inline bool IsLayoutGroup(const LLayoutTable& table, int id) {
  for (size_t i = 0; i < table.count; ++i)
    if (table.controls[i].id == id) return table.controls[i].kind == LLayoutKind::kGroup;
  return false;
}

// Every control of the dialog: the table's and the bottom row.
inline std::vector<int> LayoutControlIds(const LLayoutTable& table) {
  std::vector<int> ids;
  for (size_t i = 0; i < table.count; ++i) ids.push_back(table.controls[i].id);
  ids.insert(ids.end(), {kCmdHelp, kCmdOK, kCmdCancel});
  return ids;
}

// Opens the dialog without running it, checks its layout and saves its
// screenshot under the case's name.
inline void CheckRecordDialogLayout(const RecordDialogCase& c) {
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
    EXPECT_EQ(LayoutFrameInView(&dlg, control), ExpectedLayoutFrame(row)) << c.name << " control " << row.id;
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
    lowestField = std::max(lowestField, LayoutFrameInView(&dlg, Control(&dlg, table.controls[i].id)).bottom());
  }
  for (int id : {kCmdHelp, kCmdOK, kCmdCancel, kIdButtonSeparator}) {
    QWidget* control = Control(&dlg, id);
    ASSERT_NE(control, nullptr) << c.name << " " << id;
    QRect frame = LayoutFrameInView(&dlg, control);
    EXPECT_GT(frame.top(), lowestField) << c.name << " " << id;
    EXPECT_TRUE(dlg.hView->rect().contains(frame)) << c.name << " " << id;
  }
  // The OK button shows its own text whole.
  auto* ok = dynamic_cast<QAbstractButton*>(Control(&dlg, kCmdOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text().toStdString(), c.info->okText ? c.info->okText : "OK");
  EXPECT_LE(ok->sizeHint().width(), ok->width());

  // No two controls intersect, except a group box and what is placed on it.
  std::vector<int> ids = LayoutControlIds(table);
  for (size_t a = 0; a < ids.size(); ++a)
    for (size_t b = a + 1; b < ids.size(); ++b) {
      QRect ra = LayoutFrameInView(&dlg, Control(&dlg, ids[a])), rb = LayoutFrameInView(&dlg, Control(&dlg, ids[b]));
      if (IsLayoutGroup(table, ids[a]) && ra.contains(rb)) continue;
      if (IsLayoutGroup(table, ids[b]) && rb.contains(ra)) continue;
      EXPECT_FALSE(ra.intersects(rb)) << c.name << ": " << ids[a] << " and " << ids[b];
    }

  EXPECT_FALSE(SaveScreenshot(&dlg, c.name).empty());
  dlg.Destroy();
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

// Runs the dialog modally: Help opens its topic, Escape cancels it.
inline void CheckRecordDialogRunsModally(const RecordDialogCase& c) {
  SCOPED_TRACE(c.name);
  static std::string helpTopic;
  GetMainWindowServices().openHelpTopic = [](const char* topic) { helpTopic = topic; };
  helpTopic.clear();
  LRecordDialog dlg(*c.info);
  bool ok = RunModalWith([&] { return dlg.Run(nullptr); }, {WhenModal(&dlg, [&] { Click(Control(&dlg, kCmdHelp)); }),
                                                            Do([&] { PressKey(dlg.hView, Qt::Key_Escape); })});
  GetMainWindowServices().openHelpTopic = nullptr;
  EXPECT_FALSE(ok);
  EXPECT_EQ(helpTopic, c.info->helpTopic);
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_EQ(dlg.hWindow, nullptr);
}

// The text fields of a dialog: those that take a password hide their text,
// the others show it; none is read-only.
struct RecordDialogFieldsCase {
  const LRecordDialogInfo* info;
  std::vector<int> passwords;
  std::vector<int> plain;
};

inline void CheckRecordDialogFieldsHideOnlyPasswords(const RecordDialogFieldsCase& c) {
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

}  // namespace pwtest
