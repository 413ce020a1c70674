// The native toolbar over QToolBar: item views made of a button and a label,
// the owner-drawn drop-down button, the check-style item background, and the
// routing of clicks to the window.
#include "toolkit/frame/LCocoaToolbarImpl.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/views/LGuiImage.h"

namespace {

constexpr int kButtonHeight = 42;
constexpr int kLabelHeight = 14;
constexpr int kPlainWidth = 48;
constexpr int kWholeWidth = 58;
constexpr int kSplitWidth = 65;
constexpr int kIconSize = 32;

bool IsWholeDropDownKind(int kind) {
  return kind == kToolBarSelectableDropDown || kind == kToolBarDropDown || kind == kToolBarCheckStyleDropDown;
}
bool IsDropDownKind(int kind) {
  return IsWholeDropDownKind(kind) || kind == kToolBarSplitDropDown || kind == kToolBarSplitDropDownToo ||
         kind == kToolBarSelectableSplitDropDown || kind == kToolBarCheckStyleSplitDropDown;
}
bool IsCheckStyleKind(int kind) {
  return kind == kToolBarCheckStyle || kind == kToolBarCheckStyleToo || kind == kToolBarCheckStyleSplitDropDown ||
         kind == kToolBarCheckStyleDropDown;
}
bool IsSelectableKind(int kind) {
  return kind == kToolBarSelectable || kind == kToolBarSelectableToo || kind == kToolBarSelectableSplitDropDown ||
         kind == kToolBarSelectableDropDown;
}

// The toolbar pictures read so far, by resource id, for as long as the
// application lives: every window's toolbar shares them, so that a window
// opened again neither reads and decodes its pictures' files again nor
// scales them again when it is first drawn (an icon keeps its scaled
// pixmaps).
class LToolbarIconCache : public QObject {
 public:
  explicit LToolbarIconCache(QObject* application) : QObject(application) {}
  std::unordered_map<int, QIcon> icons;  // by resource id
};

QIcon IconOfId(int iconId) {
  if (iconId <= 0) return QIcon();
  static QPointer<LToolbarIconCache> cache;
  if (!cache && QCoreApplication::instance()) cache = new LToolbarIconCache(QCoreApplication::instance());
  if (cache) {
    const auto found = cache->icons.find(iconId);
    if (found != cache->icons.end()) return found->second;
  }
  char name[32];
  snprintf(name, sizeof name, "%d", iconId);
  LGuiCocoaImage image;
  if (!image.LoadResourceAnyType(name) || !image.GetNativeImage()) return QIcon();
  QIcon icon(QPixmap::fromImage(*image.GetNativeImage()));
  if (cache) cache->icons.emplace(iconId, icon);
  return icon;
}

}  // namespace

// The button of drop-down items: a split button whose right part is the
// arrow, or a whole button that always opens its menu.
class LCocoaDropDownButton : public QToolButton {
 public:
  LCocoaDropDownButton(QWidget* parent, bool wholeType) : QToolButton(parent), bWholeType(wholeType) {}

  bool isSplitTypeArrowClicked() const { return bSplitTypeArrowClicked; }
  bool isWholeType() const { return bWholeType; }
  void setWholeType() { bWholeType = true; }
  int dropDownCommand() const { return _dropDownCommand; }
  void setDropDownCommand(int command) { _dropDownCommand = command; }
  // Left edge of the picture.
  int pictureLeft() const {
    return bWholeType ? static_cast<int>(3 + (width() - 50) / 2.0) : static_cast<int>((width() - 49) / 2.0);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    bSplitTypeArrowClicked = bWholeType || event->position().x() >= pictureLeft() + 36;
    QToolButton::mousePressEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int left = pictureLeft();
    const QColor border = isEnabled() ? QColor(130, 130, 130) : QColor(130, 130, 130, 140);
    const QColor arrow = isEnabled() ? QColor(25, 25, 25) : QColor(25, 25, 25, 140);
    QPointF at = bWholeType ? QPointF(left + 35, 11) : QPointF(left + 40, 27);
    if (!bWholeType) {
      painter.setPen(QPen(border, 1));
      painter.drawLine(QPointF(left + 36.5, 4), QPointF(left + 36.5, 33));
    }
    QPainterPath triangle;
    triangle.moveTo(at);
    triangle.lineTo(at.x() + 8, at.y());
    triangle.lineTo(at.x() + 4, at.y() + 4);
    triangle.closeSubpath();
    painter.fillPath(triangle, arrow);
  }

 private:
  bool bSplitTypeArrowClicked = false;  // the last press was on the arrow part
  bool bWholeType = false;
  int _dropDownCommand = 0;  // sent by the arrow part (or the whole button)
};

// An item view that fills its background while its first button is on
// (the check-style kinds); without a background colour it draws nothing.
class LCocoaToolbarCheckItem : public QWidget {
 public:
  explicit LCocoaToolbarCheckItem(QWidget* parent) : QWidget(parent) {}
  QColor backgroundColor() const { return crBackground; }
  void setBackgroundColor(const QColor& color) {
    crBackground = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    auto* button = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (crBackground.isValid() && button && button->isChecked()) QPainter(this).fillRect(rect(), crBackground);
  }

 private:
  QColor crBackground;  // the fill while the button is on; invalid for none
};

// One toolbar item: the button above, the label below.
class LCocoaToolbarItemImpl : public LCocoaToolbarCheckItem {
 public:
  LCocoaToolbarItemImpl(const LToolBar::ToolBarItem* entry, QWidget* parent)
      : LCocoaToolbarCheckItem(parent), pItem(entry) {
    bDropDown = IsDropDownKind(entry->kind);
    bDropDownWhole = IsWholeDropDownKind(entry->kind);
    baseWidth = bDropDown ? (bDropDownWhole ? kWholeWidth : kSplitWidth) : kPlainWidth;
    if (bDropDown)
      itemButton = new LCocoaDropDownButton(this, bDropDownWhole);
    else
      itemButton = new QToolButton(this);
    itemButton->setAutoRaise(true);
    itemButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    itemButton->setIconSize(QSize(kIconSize, kIconSize));
    itemButton->setCheckable(IsSelectableKind(entry->kind) || IsCheckStyleKind(entry->kind));
    itemButton->setFocusPolicy(Qt::NoFocus);
    itemLabel = new QLabel(this);
    itemLabel->setTextFormat(Qt::PlainText);
    labelFont = itemLabel->font();
    labelFont.setPixelSize(11);
    itemLabel->setFont(labelFont);
    itemLabel->setAlignment(Qt::AlignCenter);
    if (IsCheckStyleKind(entry->kind)) setBackgroundColor(palette().color(QPalette::Highlight));
    setItemString(entry->label);
  }

  QToolButton* button() const { return itemButton; }
  const LToolBar::ToolBarItem* item() const { return pItem; }
  bool isDropDown() const { return bDropDown; }
  bool isDropDownWhole() const { return bDropDownWhole; }
  int commandID() const { return _commandID; }
  void setCommandID(int command) { _commandID = command; }
  int iconID() const { return _iconID; }
  void setIconID(int iconId) {
    if (iconId == 0) return;
    _iconID = iconId;
    QIcon icon = IconOfId(iconId);
    if (!icon.isNull()) itemButton->setIcon(icon);
  }
  bool enabled() const { return bEnabled; }
  void setItemEnabled(bool enabled) {
    // Set again to what it is, the item is not drawn again.
    if (enabled == bEnabled && itemButton->isEnabled() == enabled) return;
    bEnabled = enabled;
    itemButton->setEnabled(enabled);
    itemLabel->setEnabled(enabled);
    update();
  }
  QString itemString() const { return itemLabel->text(); }
  // The label, and the width it needs: the base width or the text's width
  // plus 8 points.
  void setItemString(const char* label) {
    QString text = QString::fromUtf8(label ? label : "");
    itemLabel->setText(text);
    int textWidth = QFontMetrics(labelFont).horizontalAdvance(text);
    int width = std::max(baseWidth, textWidth + 8);
    setFixedSize(width, kButtonHeight + kLabelHeight);
    itemButton->setGeometry(0, 0, width, kButtonHeight);
    itemLabel->setGeometry(0, kButtonHeight, width, kLabelHeight);
  }
  QAction* toolbarAction = nullptr;  // the item's place in the QToolBar

 private:
  const LToolBar::ToolBarItem* pItem;  // the table entry (the LToolBar's copy)
  QToolButton* itemButton = nullptr;
  QLabel* itemLabel = nullptr;
  QFont labelFont;
  bool bDropDown = false;       // a drop-down button (kinds 3, 8, 9, 11, 16, 17, 18)
  bool bDropDownWhole = false;  // of the whole-button type (kinds 9, 16, 18)
  bool bEnabled = true;
  int baseWidth = kPlainWidth;
  int _commandID = -1;
  int _iconID = -1;
};

// The native side of a toolbar, watched so that a toolbar or item that went
// with its window is not touched again.
struct LCocoaToolbarParts {
  QPointer<QToolBar> tlbr;                                // the native toolbar
  std::vector<QPointer<LCocoaToolbarItemImpl>> arrItems;  // the created items, in toolbar order
};

LCocoaToolbarImpl::LCocoaToolbarImpl(LWindow* window, const char* toolbarID)
    : parts(std::make_unique<LCocoaToolbarParts>()), pWindow(window) {
  snprintf(szIdentifier, sizeof szIdentifier, "%s", toolbarID ? toolbarID : "");
  parts->tlbr = new QToolBar;
  parts->tlbr->setObjectName(QString::fromUtf8(szIdentifier));
  parts->tlbr->setMovable(false);
  parts->tlbr->setFloatable(false);
  parts->tlbr->setContextMenuPolicy(Qt::PreventContextMenu);
  parts->tlbr->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

LCocoaToolbarImpl::~LCocoaToolbarImpl() { destroyToolbar(); }

QToolBar* LCocoaToolbarImpl::toolbar() const { return parts->tlbr; }

void LCocoaToolbarImpl::createItems() {
  if (!pItems || !pWindow || !pWindow->hView || !pWindow->hWindow || pWindow->bDestroying || !parts->tlbr) return;
  auto* header = qobject_cast<QWidget*>(LCocoaMenuImpl::windowHeader(pWindow->hWindow));
  if (header && parts->tlbr->parentWidget() != header) {
    parts->tlbr->setParent(header);
    if (auto* layout = qobject_cast<QVBoxLayout*>(header->layout())) layout->addWidget(parts->tlbr);
    parts->tlbr->show();
  }
  parts->arrItems.clear();
  for (uint64_t i = 0; i < pItems->Count(); ++i) {
    const LToolBar::ToolBarItem* entry = (*pItems)[i];
    if (!entry || entry->kind == kToolBarSeparator) continue;
    if (entry->kind == kToolBarFlexibleSpace) {
      auto* space = new QWidget;
      space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      parts->tlbr->addWidget(space);
      continue;
    }
    if (LCocoaToolbarItemImpl* item = createItem(static_cast<int>(i))) {
      item->toolbarAction = parts->tlbr->addWidget(item);
      parts->arrItems.push_back(item);
    }
  }
  relayoutWindow();
}

void LCocoaToolbarImpl::relayoutWindow() {
  if (!parts->tlbr) return;
  if (QLayout* own = parts->tlbr->layout()) own->activate();
  if (QWidget* header = parts->tlbr->parentWidget(); header && header->layout()) {
    header->layout()->invalidate();
    header->layout()->activate();
  }
  if (pWindow && pWindow->hWindow) pWindow->hWindow->layoutChildren();
}

LCocoaToolbarItemImpl* LCocoaToolbarImpl::createItem(int index) {
  if (!pItems || index < 0 || static_cast<uint64_t>(index) >= pItems->Count()) return nullptr;
  const LToolBar::ToolBarItem* entry = (*pItems)[static_cast<uint64_t>(index)];
  if (!entry || entry->kind == kToolBarSeparator || entry->kind == kToolBarFlexibleSpace) return nullptr;
  auto* item = new LCocoaToolbarItemImpl(entry, nullptr);
  char identifier[kShortTextSize];
  getItemIdentifier(index, identifier);
  item->setObjectName(QString::fromUtf8(identifier));
  item->setIconID(entry->iconId);
  item->setToolTip(ToolTipText(QString::fromUtf8(entry->toolTip ? entry->toolTip : "")));
  item->setCommandID(entry->command);
  QToolButton* button = item->button();
  button->setProperty("pwCommand", entry->command);
  QObject::connect(button, &QToolButton::clicked, item, [this, item] { handleItemClick(item); });
  return item;
}

void LCocoaToolbarImpl::resetItems() {
  if (!parts->tlbr) return;
  for (QAction* action : parts->tlbr->actions()) {
    parts->tlbr->removeAction(action);
    action->deleteLater();
  }
  for (LCocoaToolbarItemImpl* item : parts->arrItems)
    if (item) item->deleteLater();
  parts->arrItems.clear();
  // The spaces are the toolbar's other children.
  for (QWidget* child : parts->tlbr->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding) child->deleteLater();
}

void LCocoaToolbarImpl::destroyToolbar() {
  if (!parts->tlbr) return;
  resetItems();
  QToolBar* toolbar = parts->tlbr;
  parts->tlbr = nullptr;
  // The window's header owns the toolbar once it is shown; a toolbar never
  // put on a window is ours.
  if (!toolbar->parentWidget()) {
    delete toolbar;
    return;
  }
  QWidget* header = toolbar->parentWidget();
  toolbar->hide();
  toolbar->setParent(nullptr);
  toolbar->deleteLater();
  if (pWindow && pWindow->hWindow && pWindow->hWindow->toolbar() == header) pWindow->hWindow->layoutChildren();
}

void LCocoaToolbarImpl::showToolbar(bool shown) {
  if (!parts->tlbr) return;
  parts->tlbr->setVisible(shown);
  relayoutWindow();
}

bool LCocoaToolbarImpl::isToolbarVisible() const { return parts->tlbr && !parts->tlbr->isHidden(); }

LCocoaToolbarItemImpl* LCocoaToolbarImpl::findItem(int command) const {
  for (LCocoaToolbarItemImpl* item : parts->arrItems)
    if (item && item->commandID() == command && item->toolbarAction) return item;
  return nullptr;
}

void LCocoaToolbarImpl::enableItem(int command, bool enabled) {
  if (LCocoaToolbarItemImpl* item = findItem(command)) item->setItemEnabled(enabled);
}

bool LCocoaToolbarImpl::isItemEnabled(int command) const {
  LCocoaToolbarItemImpl* item = findItem(command);
  return item && item->enabled();
}

void LCocoaToolbarImpl::showItem(int command, bool visible) {
  if (!parts->tlbr || !pItems) return;
  if (!visible) {
    if (LCocoaToolbarItemImpl* item = findItem(command)) {
      parts->tlbr->removeAction(item->toolbarAction);
      item->toolbarAction = nullptr;
      parts->arrItems.erase(std::find(parts->arrItems.begin(), parts->arrItems.end(), QPointer(item)));
      item->deleteLater();
    }
    return;
  }
  if (findItem(command)) return;
  // The entry's place: the entries before it that are not separators.
  int position = 0;
  for (uint64_t i = 0; i < pItems->Count(); ++i) {
    const LToolBar::ToolBarItem* entry = (*pItems)[i];
    if (entry && entry->command == command && entry->kind != kToolBarFlexibleSpace &&
        entry->kind != kToolBarSeparator) {
      LCocoaToolbarItemImpl* item = createItem(static_cast<int>(i));
      if (!item) return;
      QList<QAction*> actions = parts->tlbr->actions();
      if (position < actions.size())
        item->toolbarAction = parts->tlbr->insertWidget(actions[position], item);
      else
        item->toolbarAction = parts->tlbr->addWidget(item);
      parts->arrItems.push_back(item);
      return;
    }
    if (entry && entry->kind != kToolBarSeparator) ++position;
  }
}

bool LCocoaToolbarImpl::isItemVisible(int command) const { return findItem(command) != nullptr; }

void LCocoaToolbarImpl::setItemLabel(int command, const char* label) {
  if (LCocoaToolbarItemImpl* item = findItem(command)) item->setItemString(label);
}

void LCocoaToolbarImpl::setItemIcon(int command, int iconId) {
  if (LCocoaToolbarItemImpl* item = findItem(command)) item->setIconID(iconId);
}

void LCocoaToolbarImpl::setItemTooltip(int command, const char* toolTip) {
  if (LCocoaToolbarItemImpl* item = findItem(command))
    item->setToolTip(ToolTipText(QString::fromUtf8(toolTip ? toolTip : "")));
}

void LCocoaToolbarImpl::selectItem(int command, bool selected) {
  LCocoaToolbarItemImpl* item = findItem(command);
  if (!item) return;
  nSelectedCommand = selected ? command : (nSelectedCommand == command ? 0 : nSelectedCommand);
  item->button()->setCheckable(true);
  item->button()->setChecked(selected);
  item->update();
}

bool LCocoaToolbarImpl::isItemSelected(int command) const {
  return command != 0 && nSelectedCommand == command && findItem(command);
}

void LCocoaToolbarImpl::setDropDownCommand(int command, int dropDownCommand) {
  LCocoaToolbarItemImpl* item = findItem(command);
  if (auto* button = item ? dynamic_cast<LCocoaDropDownButton*>(item->button()) : nullptr)
    button->setDropDownCommand(dropDownCommand);
}

LPointRect LCocoaToolbarImpl::getDropDownItemBounds(int command) const {
  LCocoaToolbarItemImpl* item = findItem(command);
  if (!item || !pWindow || !pWindow->hView) return {};
  QPoint topLeft = item->mapTo(item->window(), QPoint(0, 0)) - pWindow->hView->mapTo(item->window(), QPoint(0, 0));
  return LPointRect{static_cast<double>(topLeft.x()), static_cast<double>(topLeft.y()),
                    static_cast<double>(item->width()), static_cast<double>(item->height())};
}

void LCocoaToolbarImpl::getItemIdentifier(int index, char identifier[kShortTextSize]) const {
  identifier[0] = 0;
  if (!pItems || index < 0 || static_cast<uint64_t>(index) >= pItems->Count()) return;
  const LToolBar::ToolBarItem* entry = (*pItems)[static_cast<uint64_t>(index)];
  if (entry->kind == kToolBarFlexibleSpace) {
    snprintf(identifier, kShortTextSize, "%s", "NSToolbarFlexibleSpaceItem");
    return;
  }
  if (entry->kind == kToolBarSeparator) {
    snprintf(identifier, kShortTextSize, "%s", "NSToolbarSeparatorItem");
    return;
  }
  char full[2 * kShortTextSize + 16];
  snprintf(full, sizeof full, "%s_%s_%d", szIdentifier, entry->label ? entry->label : "", entry->command);
  StrlcpyUTF8(identifier, full, kShortTextSize);
}

void LCocoaToolbarImpl::handleItemClick(LCocoaToolbarItemImpl* item) {
  if (!pWindow || !pWindow->hView || !pWindow->hWindow || pWindow->bDestroying || !item || !item->enabled()) return;
  // The window takes the focus back: an edit in progress ends.
  pWindow->hWindow->makeFirstResponder(nullptr);
  int command = item->commandID();
  if (auto* button = dynamic_cast<LCocoaDropDownButton*>(item->button())) {
    if (button->isSplitTypeArrowClicked() && button->dropDownCommand() != 0) command = button->dropDownCommand();
  }
  if (!pWindow->hView || pWindow->bDestroying) return;
  QPointer<QToolButton> button = item->button();
  pWindow->SendCommand(command);
  // A command that ran a dialog or a menu took the mouse away while the
  // button was under it: the button looks hovered only while it still is.
  if (!button) return;
  const bool under = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
  if (button->testAttribute(Qt::WA_UnderMouse) && !under) {
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
  }
  button->setDown(false);
  button->update();
}

void LCocoaToolbarImpl::showTipAtItem(int command, const char* text) const {
  LCocoaToolbarItemImpl* item = findItem(command);
  if (!item || !pWindow || !pWindow->hView) return;
  BubbleTip& tip = pWindow->bubbleTip;
  pWindow->HideBubbleTip(&tip);
  pWindow->SetBubbleTipText(&tip, text);
  tip.hTarget = item;
  // Below the bar, pointing up at the item: the tip hides neither the bar's
  // items nor the menu bar's titles above it.
  LCocoaTooltipImpl* impl = LCocoaTooltipImpl::fromWidget(tip.hTipWindow);
  if (!impl || !pWindow->IsVisible()) {
    pWindow->ShowBubbleTipAtControl(&tip);
    return;
  }
  impl->moveBelowControl(item);
  impl->show();
}
