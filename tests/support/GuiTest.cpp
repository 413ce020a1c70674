// Helpers of the GUI tests (GuiTest.h).
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LCocoaListViewCells.h"

namespace pwtest {

QWidget* Control(LWindow* window, int id) { return window ? FindControlById(window->hView, id) : nullptr; }

double Scale() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

Step Do(std::function<void()> action) {
  return Step{[] { return true; }, std::move(action)};
}

Step When(std::function<bool()> ready, std::function<void()> action) {
  return Step{std::move(ready), std::move(action)};
}

Step WhenModal(LWindow* window, std::function<void()> action) {
  return When(
      [window] {
        LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
        return modal && window->hWindow == modal && modal->isVisible();
      },
      std::move(action));
}

bool RunModalWith(const std::function<bool()>& run, std::vector<Step> steps) {
  size_t next = 0;
  size_t started = 0;
  bool waitingForStart = false;
  QElapsedTimer sinceProgress, sincePoll;
  sinceProgress.start();
  sincePoll.start();
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Time the main thread spent busy between two polls (starting the
    // program, a slow hash on a busy machine) is no stall.
    if (sincePoll.elapsed() > 1000) sinceProgress.restart();
    sincePoll.restart();
    if (waitingForStart) return;
    if (next >= steps.size()) {
      poll.stop();
      return;
    }
    if (!steps[next].ready()) {
      if (sinceProgress.elapsed() > 20000) {
        ADD_FAILURE() << "modal run stalled before step " << next;
        poll.stop();
        while (LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow()) {
          modal->stopModal(0);
          if (LCocoaWindowBase::currentModalWindow() == modal) break;
        }
      }
      return;
    }
    // The action runs from a timer of its own: it may start a modal loop,
    // inside which this poll goes on with the next step.
    size_t index = next++;
    waitingForStart = true;
    QTimer::singleShot(0, &poll, [&, index] {
      waitingForStart = false;
      ++started;
      sinceProgress.restart();
      steps[index].action();
      // A stall counts from the end of the last action, however long it
      // took (a slow hash on a busy machine is no stall).
      sinceProgress.restart();
    });
  });
  poll.start();
  bool result = run();
  poll.stop();
  EXPECT_EQ(started, steps.size()) << "not every step of the modal run was reached";
  return result;
}

void TypeText(QWidget* control, const char* text) {
  ASSERT_NE(control, nullptr);
  control->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(control, QString::fromUtf8(text));
}

void Click(QWidget* control) {
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

void PressKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers) {
  ASSERT_NE(widget, nullptr);
  QTest::keyClick(widget, static_cast<Qt::Key>(qtKey), modifiers);
}

int DatePartMiddle(QDateTimeEdit* picker, QDateTimeEdit::Section part) {
  auto* edit = picker ? picker->findChild<QLineEdit*>() : nullptr;
  if (!edit) return -1;
  int index = 0;
  while (index < picker->sectionCount() && picker->sectionAt(index) != part) ++index;
  if (index == picker->sectionCount()) return -1;
  // The part's place in the text: the index-th run of letters and digits.
  const QString text = edit->text();
  qsizetype start = 0;
  for (int i = 0; i < index; ++i) {
    while (start < text.size() && text.at(start).isLetterOrNumber()) ++start;
    while (start < text.size() && !text.at(start).isLetterOrNumber()) ++start;
  }
  qsizetype end = start;
  while (end < text.size() && text.at(end).isLetterOrNumber()) ++end;
  const int middle = static_cast<int>((start + end) / 2), y = edit->height() / 2;
  int x = 0;
  while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) != middle) ++x;
  return x < edit->width() ? x : -1;
}

bool ClickDatePart(QDateTimeEdit* picker, QDateTimeEdit::Section part) {
  const int x = DatePartMiddle(picker, part);
  if (x < 0) return false;
  auto* edit = picker->findChild<QLineEdit*>();
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
  return picker->currentSection() == part;
}

void PressReturnInFileName(QLineEdit* name) {
  ASSERT_NE(name, nullptr);
  if (QCompleter* completer = name->completer(); completer && completer->popup() && completer->popup()->isVisible())
    completer->popup()->hide();
  QTest::keyClick(name, Qt::Key_Return);
}

std::string BubbleText(LWindow* window) {
  auto* tip = window ? LCocoaTooltipImpl::fromWidget(window->bubbleTip.hTipWindow) : nullptr;
  return tip && tip->isVisible() ? tip->view()->text().toStdString() : std::string();
}

std::string SaveScreenshot(LWindow* window, const char* name) {
  if (!window || !window->hWindow) return std::string();
  return SaveWidgetScreenshot(window->hWindow, name);
}

void ExpectListsShowTheirTexts(QWidget* widget, const char* name) {
  // The list class has no meta-object of its own: find every item view and
  // keep the lists among them.
  for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
    auto* list = dynamic_cast<LCocoaListViewImpl*>(view);
    if (!list) continue;
    LCocoaListViewManager* m = list->manager();
    if (!m || !list->isVisible()) continue;
    // The rows as the next turn of the loop measures them.
    if (m->bMeasureQueued) m->measureContent();
    const QHeaderView* header = list->header();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int rows = static_cast<int>(std::min<uint64_t>(m->rowCount(), 500));
    int total = 0;
    // A stretching column that cuts its texts, and a column with width to
    // spare beyond its texts: never both in one list.
    std::string cut, spare;
    for (int t = 0; t < m->tableColumnCount() && t < header->count(); ++t) {
      if (list->isColumnHidden(t)) continue;
      total += header->sectionSize(t);
      const auto& column = m->tableColumns[t];
      if (column.key || column.identifier == QString::fromUtf8(kCheckboxColumnId)) continue;
      const bool given = column.userWidth > 0 && !column.stretch;
      // (The header makes no section narrower than its minimum.)
      const int need = std::max(list->columnNeed(column), header->minimumSectionSize());
      const int width = header->sectionSize(t);
      if (column.stretch && width < need) cut = column.title.toStdString();
      if (!given && width > need + 1) spare = column.title.toStdString();
      SCOPED_TRACE(std::string(name) + ", list " + std::to_string(GetViewTag(list)) + ", column \"" +
                   column.title.toStdString() + "\"");
      // Every title whole, whatever the list's width: in the room the
      // style leaves it beside the sort arrow.
      EXPECT_GE(header->sectionSize(t), list->columnTitleWidth(column));
      QStyleOptionHeader option;
      option.initFrom(header);
      option.rect = QRect(0, 0, header->sectionSize(t), header->height());
      option.text = column.title;
      option.state |= QStyle::State_Horizontal;
      option.orientation = Qt::Horizontal;
      if (header->isSortIndicatorShown() && header->sortIndicatorSection() == t)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                  : QStyleOptionHeader::SortUp;
      EXPECT_GE(header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width(),
                header->fontMetrics().horizontalAdvance(column.title))
          << "the title beside the sort arrow";
      // The texts of a column that does not share the width whole; in a
      // column of pull-down or combo boxes, in the room a box leaves its
      // text beside its arrow.
      if (column.stretch) continue;
      const int data = t - (m->hasCheckboxColumn() ? 1 : 0);
      const bool boxes = column.kind == kListCellPullDown || column.kind == kListCellComboBox;
      int room = header->sectionSize(t) - margin;
      if (boxes) {
        QStyleOptionComboBox box;
        box.initFrom(list);
        box.frame = false;
        box.rect = QRect(0, 0, header->sectionSize(t), list->fontMetrics().height() + 8).adjusted(1, 1, -1, -1);
        room = list->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, list).width();
      }
      for (int row = 0; row < rows; ++row) {
        char text[kShortTextSize];
        if (!m->getItemText(text, row, data) || !text[0]) continue;
        EXPECT_LE(list->fontMetrics().horizontalAdvance(QString::fromUtf8(text)), room)
            << "row " << row << ": " << text << (boxes ? " (in its box)" : "");
      }
    }
    EXPECT_TRUE(cut.empty() || spare.empty()) << name << ", list " << GetViewTag(list) << ": \"" << cut
                                              << "\" cut while \"" << spare << "\" has width to spare";
    // The columns reach the right edge, and a scroll bar comes only for
    // columns wider than the list.
    EXPECT_GE(total, list->viewport()->width()) << name << ", list " << GetViewTag(list);
    if (total <= list->viewport()->width()) {
      EXPECT_FALSE(list->horizontalScrollBar()->isVisible())
          << name << ", list " << GetViewTag(list) << ": columns " << total << " px, list " << list->viewport()->width()
          << " px, scroll range " << list->horizontalScrollBar()->maximum() << ", header " << header->length()
          << " px in " << header->count() << " sections" << [&] {
               std::string all;
               for (int t = 0; t < header->count(); ++t)
                 all += " " + std::to_string(header->sectionSize(t)) + (header->isSectionHidden(t) ? "h" : "");
               return all + " of " + std::to_string(m->tableColumnCount());
             }();
    }
  }
}

// Every pull-down shown in the window shows its chosen item's title whole.
void ExpectPullDownsShowTheirTitles(QWidget* widget, const char* name) {
  for (QPushButton* button : widget->findChildren<QPushButton*>()) {
    auto* list = dynamic_cast<LCocoaPullDownListImpl*>(button);
    // A test that means a title to be cut (a name longer than the room the
    // window leaves) marks the list so.
    if (!list || !list->isVisible() || list->property("titleMayBeCut").toBool()) continue;
    EXPECT_EQ(list->getTruncatedItemTitle().toStdString(), list->getSelectedItemTitle().toStdString())
        << name << ", pull-down " << GetViewTag(list) << " (" << list->width() << " px)";
  }
}

std::string SaveWidgetScreenshot(QWidget* widget, const char* name) {
  if (!widget) return std::string();
  ExpectListsShowTheirTexts(widget, name);
  ExpectPullDownsShowTheirTitles(widget, name);
  const char* buildDir = std::getenv("PW_BUILD_DIR");
  QDir dir(QString::fromUtf8(buildDir ? buildDir : ".") + QStringLiteral("/screenshots"));
  if (!dir.mkpath(QStringLiteral("."))) return std::string();
  QString file = QString::fromUtf8(name) + (Scale() > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
  QString path = dir.filePath(file);
  QPixmap picture = widget->grab();
  if (picture.isNull() || !picture.save(path, "PNG")) return std::string();
  return path.toStdString();
}

}  // namespace pwtest
