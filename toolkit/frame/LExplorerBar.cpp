// The explorer bar: building the topics and items from their tables, laying
// them out down the bar, collapsing topics with their state kept in the
// preferences, painting, and passing the items' commands to the parent.
#include "toolkit/frame/LExplorerBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LScrollView.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LCocoaPageServices.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/views/LCocoaPaintServices.h"

namespace {

// Builds a side bar of topics and items as separate paint controls on one scrolling page, with two
// nested linked lists as the model. Create fills the lists and reads the collapsed flags; later
// changes that can move something alter the lists or flags and call Relayout, which a layout hold
// can put off. OnLayout turns the lists into control positions in pixels and leaves the content
// size in two fields, from which ApplyContentSize sizes the scrolling document. Mouse input goes
// from the controls back to the bar: an item sends its command, a topic's header toggles its flag.
// SaveStateAndClose writes the flags back.
int Round(double value) { return RoundPixels(value); }

LGuiColor Color(int red, int green, int blue) {
  // Repeating the byte in both halves maps 0..255 onto the full 16-bit range: 33 becomes 0x2121
  // and 255 becomes 0xFFFF, where a shift alone would stop at 0xFF00.
  auto wide = [](int v) { return static_cast<uint16_t>(v << 8 | v); };
  return LGuiColor{{wide(red), wide(green), wide(blue)}};
}

LGuiColorAlpha Opaque(const LGuiColor& color) { return LGuiColorAlpha{color.rgb, 255}; }

// The bar's character cell, for the measures of its topics and items.
float CharWidth(const LExplorerBar* bar) { return bar ? bar->fCharWidthPixels : 8; }
float CharHeight(const LExplorerBar* bar) { return bar ? bar->fCharHeightPixels : 17; }

// Space between the bar's sides and its topics.
int BarMargin(const LExplorerBar* bar) { return Round(2 * CharWidth(bar)); }
// Space on each side of an item's text.
int ItemTextMargin(const LExplorerBar* bar) { return Round(1.8 * CharWidth(bar)); }
// Space left of a topic's title, and between the title and the icon.
int TitleLeft(const LExplorerBar* bar) { return Round(1.44 * CharWidth(bar)); }
// The second term is the same rounded gap as IconRight. Rounding the two parts apart keeps the
// title exactly the first part away from the icon, which OnPaint places with IconRight.
int TitleRight(const LExplorerBar* bar) { return Round(0.36 * CharWidth(bar)) + Round(0.5 * CharWidth(bar)); }
int IconRight(const LExplorerBar* bar) { return Round(0.5 * CharWidth(bar)); }

}  // namespace

// Items.

LExplorerBarItem::LExplorerBarItem(LExplorerBar* bar, int id, const char* text, int command, int fontSize)
    : nCommand(command),
      nControlId(id),
      hoverColor(Color(0, 0, 0)),
      textColor(Color(33, 93, 198)),
      brush(Opaque(Color(246, 246, 246))),
      font(fontSize, false, false, false, nullptr, false),
      pBar(bar) {
  StrlcpyUTF8(szText, text ? text : "", sizeof(szText));
}

void LExplorerBarItem::OnMouseEnter() {
  bHover = true;
  InvalidateRect(0, 0, width, height);
}

void LExplorerBarItem::OnMouseLeave() {
  bHover = false;
  InvalidateRect(0, 0, width, height);
}

void LExplorerBarItem::OnLButtonUp(int, int) {
  if (pBar) pBar->SendCommand(nCommand);
  // The command may have run a dialog or moved the items: the item keeps
  // its highlight only while the mouse is still over it.
  if (bHover && !IsPaintViewUnderMouse(hView)) OnMouseLeave();
}

void LExplorerBarItem::OnMouseWheel(int, int, int delta) {
  if (pBar) pBar->ScrollBy(delta);
}

int LExplorerBarItem::NeededWidth() const {
  // Rounding the text width up makes ShownText find enough room at this width: a text of 100.3
  // pixels asks for 101 plus the margins, so the room left is 101.
  return 2 * ItemTextMargin(pBar) + static_cast<int>(std::ceil(font.MeasureTextWidth(szText)));
}

// Shortens the text from the middle by measuring ever shorter heads in front of the ellipsis and
// the kept tail. The caller's buffer must hold kShortTextSize bytes.
void LExplorerBarItem::ShownText(char out[kShortTextSize]) const {
  StrlcpyUTF8(out, szText, kShortTextSize);
  const size_t length = std::strlen(szText);
  // Clamped because the tail may be longer than the text, for instance after SetItemText put in a
  // shorter one; unclamped, the pointer to the kept part would lie before the text.
  const size_t tail = std::min(nKeptTail, length);
  const float room = static_cast<float>(width - 2 * ItemTextMargin(pBar));
  // The whole text is already in the buffer here. Without a kept tail a text that is too long also
  // leaves this way, and the trimming asked of DrawText in OnPaint cuts its end.
  if (tail == 0 || font.MeasureTextWidth(szText) <= room) return;
  static const char kEllipsis[] = "\xE2\x80\xA6";
  const char* kept = szText + length - tail;
  const float keptWidth = font.MeasureTextWidth(kept);
  std::string head(szText, length - tail);
  while (!head.empty() && font.MeasureTextWidth((head + kEllipsis).c_str()) + keptWidth > room) {
    // One character less (its continuation bytes, then its first), and
    // no blank before the ellipsis.
    while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80) head.pop_back();
    // Removes the lead byte after its continuation bytes, so no half character is left: for C3 A9
    // the line above takes A9 and this one takes C3.
    if (!head.empty()) head.pop_back();
    while (!head.empty() && head.back() == ' ') head.pop_back();
  }
  // When even an empty head is too wide, the result is the ellipsis and the tail, and DrawText
  // does the remaining trimming.
  SNPrintf(out, kShortTextSize, "%s%s%s", head.c_str(), kEllipsis, kept);
}

void LExplorerBarItem::OnPaint(LPaintContext* context) {
  int margin = ItemTextMargin(pBar);
  context->SetFont(font);
  context->textColor = Opaque(bHover ? hoverColor : textColor);
  char shown[kShortTextSize];
  ShownText(shown);
  context->DrawText(shown, kAlignLeft, kAlignTop, 1, kTrimEllipsis, static_cast<float>(margin), 0,
                    static_cast<float>(std::max(0, width - 2 * margin)), static_cast<float>(height), true);
}

// Topics.

LExplorerBarTopic::LExplorerBarTopic(LExplorerBar* bar, int id, const char* title, int fontSize)
    : nControlId(id),
      nIconWidth(Round(2.3 * CharWidth(bar))),
      nIconHeight(Round(1.2 * CharHeight(bar))),
      headerStart(Color(210, 210, 210)),
      headerEnd(Color(183, 183, 183)),
      titleHoverColor(Color(0, 0, 0)),
      titleColor(Color(33, 93, 198)),
      bodyBrush(Opaque(Color(246, 246, 246))),
      titleFont(fontSize, true, false, false, nullptr, false),
      pBar(bar) {
  StrlcpyUTF8(szTitle, title ? title : "", sizeof(szTitle));
  // Both icons are loaded at the pixel size worked out from the character cell, since OnPaint
  // draws them by position alone and gives no size.
  collapsedIcon.image.LoadResourceSized(321, nIconWidth, nIconHeight);
  openIcon.image.LoadResourceSized(322, nIconWidth, nIconHeight);
}

LExplorerBarTopic::~LExplorerBarTopic() = default;

// Layout, painting and hit testing all take the band's height from here, so the area that reacts
// to the mouse stays the area that is drawn.
int LExplorerBarTopic::HeaderHeight() const { return Round(2 * CharHeight(pBar)); }

int LExplorerBarTopic::NeededWidth() const {
  return TitleLeft(pBar) + static_cast<int>(std::ceil(titleFont.MeasureTextWidth(szTitle))) + TitleRight(pBar) +
         nIconWidth;
}

void LExplorerBarTopic::OnMouseLeave() {
  bHover = false;
  InvalidateRect(0, 0, width, height);
}

// The control also covers the body of an open topic, so the highlight depends on y. It repaints
// just when the pointer crosses the band's edge, not on each move.
void LExplorerBarTopic::OnMouseMove(int, int y) {
  bool over = y >= 0 && y < HeaderHeight();
  if (over == bHover) return;
  bHover = over;
  InvalidateRect(0, 0, width, height);
}

// The press itself toggles the topic, without waiting for the release. Clicks in the body are
// ignored. The flag reaches the preferences later, in SaveStateAndClose.
void LExplorerBarTopic::OnLButtonDown(int, int y) {
  if (y < 0 || y >= HeaderHeight()) return;
  bCollapsed = !bCollapsed;
  if (pBar) pBar->Relayout();
}

void LExplorerBarTopic::OnMouseWheel(int, int, int delta) {
  if (pBar) pBar->ScrollBy(delta);
}

void LExplorerBarTopic::OnPaint(LPaintContext* context) {
  const int header = HeaderHeight(), W = width;
  context->FillGradientRect(Opaque(headerStart), Opaque(headerEnd), false, 0, 0, W, header);
  LGuiSolidPen pen;
  pen.color = Color(50, 50, 50);
  context->ApplyPen(pen);
  context->DrawLine(0, 0, W - 1, 0);
  context->DrawLine(W - 1, 0, W - 1, header - 1);
  context->DrawLine(W - 1, header - 1, 0, header - 1);
  context->DrawLine(0, header - 1, 0, 0);
  context->ResetPen();
  const LGuiJPG& icon = bCollapsed ? collapsedIcon : openIcon;
  int iconX = W - IconRight(pBar) - nIconWidth;
  context->DrawImage(icon.image, iconX, (header - nIconHeight) / 2);
  int titleX = TitleLeft(pBar);
  // The width left between the title's start and the icon; max keeps it from going negative on a
  // very narrow bar.
  int titleWidth = std::max(0, W - TitleRight(pBar) - nIconWidth - titleX);
  context->SetFont(titleFont);
  context->textColor = Opaque(bHover ? titleHoverColor : titleColor);
  context->DrawText(szTitle, kAlignLeft, kAlignMiddle, 1, kTrimCharacter, static_cast<float>(titleX), 0,
                    static_cast<float>(titleWidth), static_cast<float>(header), true);
  // OnLayout makes a collapsed topic just as high as its header, so there is no body to fill then.
  if (!bCollapsed)
    context->FillRect(bodyBrush, 0, static_cast<float>(header), static_cast<float>(W),
                      static_cast<float>(height - header));
}

void LExplorerBarBackground::OnPaint(LPaintContext* context) {
  if (!pBar) return;
  context->FillGradientRect(Opaque(pBar->backgroundStart), Opaque(pBar->backgroundEnd), false, 0, 0, width, height);
}

// The bar.

LExplorerBar::LExplorerBar()
    : background(this), backgroundStart(Color(118, 118, 118)), backgroundEnd(Color(156, 156, 156)) {}

LExplorerBar::~LExplorerBar() {
  // The paint controls leave their views before the views go.
  for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext) {
    for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext) item->Detach();
    topic->Detach();
  }
  // The background is a member and outlives this destructor's body, so it has to be detached by
  // hand before the page is destroyed.
  background.Detach();
  DestroyEmbeddedPage(this);
}

void LExplorerBar::SectionName(char* out) { SNPrintf(out, kShortTextSize, "ExplorerBar%d", nBarId); }

// Builds in a fixed order: the page view first, then the topics, then the items that look their
// topics up, then the measures and the saved flags. If the page gets no view, the bar stays empty.
void LExplorerBar::Create(LWindow* parent, int barId, const char* const* titles, const LExplorerBarItemDef* items) {
  if (!parent) return;
  nBarId = barId;
  pParentWindow = parent;
  AttachEmbeddedPageView(this, parent, NewScrollingPageView(parent, barId, this));
  if (!hView) return;
  OnInitDialog();
  bShown = true;
  OnUpdateControls();
  background.AttachToView(this, hView);
  background.UpdateSize();
  RedrawView(hView);
  // Must be set before the loops below: the topics take it as an argument and NewItem reads the
  // field.
  nFontSize = Round(0.9 * parent->fCharHeightPixels);
  for (int n = 0; titles && titles[n]; ++n) {
    // Topic ids count up from 90 and item ids from 200, so the two ranges stay apart for up to 110
    // topics.
    auto* topic = new LExplorerBarTopic(this, 90 + n, titles[n], nFontSize);
    // The control starts with an empty rectangle; OnLayout gives it its place. Attach then finds
    // the view through the same id.
    AddPaintControlView(this, topic->nControlId, 0, 0, 0, 0);
    topic->Attach(this, topic->nControlId);
    topics.AddTail(topic);
  }
  // An entry whose topic does not exist is skipped but still uses up its number, so the item ids
  // can have gaps.
  for (int n = 0; items && items[n].pszText; ++n)
    if (LExplorerBarTopic* topic = FindTopic(items[n].nTopic)) NewItem(topic, 200 + n, items[n]);
  nIdealWidth = 0;
  for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext) {
    nIdealWidth = std::max(nIdealWidth, topic->NeededWidth());
    for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext)
      nIdealWidth = std::max(nIdealWidth, item->NeededWidth());
  }
  // This scroll view is a helper for asking the scroller's width; it is not the one that scrolls
  // the bar.
  LScrollView scroller;
  scroller.pWindow = this;
  nIdealWidth += 2 * BarMargin(this) + scroller.GetScrollerWidth();
  char section[kShortTextSize], key[32], value[kShortTextSize];
  SectionName(section);
  int n = 0;
  for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext, ++n) {
    SNPrintf(key, sizeof(key), "Topic%d", n);
    GetCurrentUserProfileString(section, key, "", value);
    // A missing key yields the empty default and leaves the topic open. Just the first character
    // counts: "0" is open, "1" is collapsed.
    topic->bCollapsed = value[0] != 0 && value[0] != '0';
  }
}

LExplorerBarItem* LExplorerBar::NewItem(LExplorerBarTopic* topic, int id, const LExplorerBarItemDef& def) {
  auto* item = new LExplorerBarItem(this, id, def.pszText, def.nCommand, nFontSize);
  LNativeView view = AddPaintControlView(this, id, 0, 0, 0, 0);
  item->Attach(this, id);
  topic->items.AddTail(item);
  if (def.pszToolTip && def.pszToolTip[0]) SetViewToolTip(view, def.pszToolTip);
  return item;
}

// Returns null for a negative index and for one past the last topic, which the callers use to skip
// bad table entries.
LExplorerBarTopic* LExplorerBar::FindTopic(int index) {
  LExplorerBarTopic* topic = topics.pHead;
  for (int i = 0; topic && i < index; ++i) topic = topic->pNext;
  return index >= 0 ? topic : nullptr;
}

// Searches hidden items and collapsed topics too. If two items share a command, the first in
// display order is found, so the other cannot be reached by command.
LExplorerBarItem* LExplorerBar::FindItem(int command) {
  for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext)
    for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext)
      if (item->nCommand == command) return item;
  return nullptr;
}

bool LExplorerBar::HasItem(int command) { return FindItem(command) != nullptr; }

void LExplorerBar::OnInitDialog() {
  // The mouse-handler part answers nothing: clicks between the topics do nothing.
}

// Command 0 goes to the dialog's own handling; the window-ready notice stops here, so the parent
// does not receive it as if an item had been clicked.
void LExplorerBar::OnCommand(int command, int extraDetail) {
  if (command == kCmdWindowReady) return;
  if (command == 0) {
    LDialog::OnCommand(command, extraDetail);
    return;
  }
  if (pParentWindow) pParentWindow->SendCommand(command);
}

// Walks down the bar with top as the running position. For a cell height of 100 and y 0, the first
// topic starts at 94 with a gap of 59 and a header of 200. Two items then lie at 353 and 505, the
// topic ends at 657, and the next one starts at 716. Collapsed, it would end at 294 and the next
// would start at 353.
void LExplorerBar::OnLayout(int, int y, int width, int) {
  const float ch = fCharHeightPixels;
  int top = y + Round(0.94 * ch);
  int gap = Round(0.59 * ch);
  if (topics.pHead) {
    int margin = BarMargin(this);
    int itemHeight = Round(1.23 * ch);
    int inner = width - 2 * margin;
    int pitch = gap / 2 + itemHeight;
    for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext) {
      if (!topic->bVisible) {
        ShowControl(topic->nControlId, false);
        for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext)
          ShowControl(item->nControlId, false);
        continue;
      }
      ShowControl(topic->nControlId, true);
      int header = topic->HeaderHeight();
      if (topic->bCollapsed) {
        for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext)
          ShowControl(item->nControlId, false);
        MoveControl(topic->nControlId, margin, top, inner, header);
        top += gap + header;
        continue;
      }
      int t = top + gap + header;
      for (LExplorerBarItem* item = topic->items.pHead; item; item = item->pNext) {
        if (!item->bVisible) {
          ShowControl(item->nControlId, false);
          // The position t is not advanced, so the items below close up over a hidden one.
          continue;
        }
        ShowControl(item->nControlId, true);
        MoveControl(item->nControlId, margin, t, inner, itemHeight);
        t += pitch;
      }
      // Done after the items because the topic's height follows from where they ended. Its control
      // spans the header and the body behind them; the last pitch leaves gap / 2 below the last
      // item.
      MoveControl(topic->nControlId, margin, top, inner, t - top);
      top = t + gap;
    }
  }
  nContentWidth = width;
  nContentHeight = top + gap;
}

void LExplorerBar::Relayout() {
  // Under a hold this just notes the request, and the last hold's destructor calls again. A real
  // layout clears the note, so one layout serves all the changes made meanwhile.
  bLayoutDue = nLayoutHolds > 0;
  if (bLayoutDue) return;
  RelayoutEmbeddedPage(this);
  // Comes second because it uses the content size that the layout has just stored.
  ApplyContentSize();
}

void LExplorerBar::ApplyContentSize() {
  // A content size of zero means that no layout has run yet.
  if (!hView || nContentWidth == 0 || nContentHeight == 0) return;
  double s = GetBackingScaleFactor();
  // A bar taller than its content keeps its background down to the bottom.
  double visibleWidth = 0, visibleHeight = 0;
  GetEmbeddedViewVisibleSize(hView, &visibleWidth, &visibleHeight);
  // Content sizes are in pixels and the document's are in points: 900 pixels at scale 2 give 450,
  // and a visible height of 600 would then win.
  SetScrollingDocumentSize(hView, nContentWidth / s, std::max(nContentHeight / s, visibleHeight));
  background.UpdateSize();
}

void LExplorerBar::ShowItem(int command, bool hide) {
  LExplorerBarItem* item = FindItem(command);
  // bVisible and hide differ exactly when the item is already in the wanted state, so such a call
  // causes no layout.
  if (!item || item->bVisible != hide) return;
  item->bVisible = !hide;
  Relayout();
}

void LExplorerBar::AddItem(const LExplorerBarItemDef& def) {
  if (!hWindow) return;
  LExplorerBarTopic* topic = FindTopic(def.nTopic);
  if (!topic) return;
  int count = 0;
  for (LExplorerBarTopic* t = topics.pHead; t; t = t->pNext) count += static_cast<int>(t->items.Count());
  // After skipped table entries 200 + the count can name an item that
  // exists; the next free id is taken instead.
  int id = 200 + count;
  while (FindControlById(hView, id)) ++id;
  LExplorerBarItem* item = NewItem(topic, id, def);
  SetViewToolTip(item->hView, def.pszToolTip ? def.pszToolTip : "");
  Relayout();
}

// Unlinks the named items into a vector, appends what is left in the target, and rebuilds the list
// from it. With items 1, 2, 3 and commands 3, 1 the result is 3, 1, 2.
void LExplorerBar::ArrangeItems(int topicIndex, const std::vector<int>& commands) {
  LExplorerBarTopic* target = FindTopic(topicIndex);
  if (!target) return;
  std::vector<LExplorerBarItem*> before;  // the topic's items as they were
  for (LExplorerBarItem* item = target->items.pHead; item; item = item->pNext) before.push_back(item);
  bool moved = false;  // an item came from another topic
  std::vector<LExplorerBarItem*> order;
  for (int command : commands) {
    for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext) {
      // Points at the link itself rather than the item, so the first item of a list is unlinked in
      // the same way as a later one.
      LExplorerBarItem** link = &topic->items.pHead;
      while (*link && (*link)->nCommand != command) link = &(*link)->pNext;
      if (!*link) continue;
      moved = moved || topic != target;
      order.push_back(*link);
      *link = (*link)->pNext;  // out of its list until it is put back below
      break;
    }
  }
  for (LExplorerBarItem* item = target->items.pHead; item; item = item->pNext) order.push_back(item);
  target->items.pHead = nullptr;
  // Going backwards and inserting at the head gives the list the vector's order.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    (*it)->pNext = target->items.pHead;
    target->items.pHead = *it;
  }
  // The same items in the same order need no layout (and so no repaint).
  if (!moved && order == before) return;
  Relayout();
}

bool LExplorerBar::SetItemText(int command, const char* text) {
  LExplorerBarItem* item = FindItem(command);
  if (!item) return false;
  // Cuts a text that does not fit the array. nKeptTail stays as it was and now counts from the end
  // of the new text, so a caller whose tail changes length must set it too.
  StrlcpyUTF8(item->szText, text ? text : "", sizeof(item->szText));
  item->InvalidateRect(0, 0, item->width, item->height);
  Relayout();
  return true;
}

// The count is in UTF-8 bytes, not characters: a tail of "€5" is 4 bytes. The item's place does
// not depend on it, so a repaint is enough.
bool LExplorerBar::SetItemKeptTail(int command, size_t bytes) {
  LExplorerBarItem* item = FindItem(command);
  if (!item) return false;
  if (item->nKeptTail != bytes) {
    item->nKeptTail = bytes;
    item->InvalidateRect(0, 0, item->width, item->height);
  }
  return true;
}

void LExplorerBar::ShowItemBubbleTip(int command, const char* text, int, int) {
  LExplorerBarItem* item = FindItem(command);
  if (!item || !item->hView || !pParentWindow) return;
  // Bubble tips come with the dialog services; until then the item's tool
  // tip carries the text.
  SetViewToolTip(item->hView, text);
}

void LExplorerBar::ScrollBy(int delta) {
  if (!hView || !GetScrollingContainer(hView)) return;
  double s = GetBackingScaleFactor();
  double current = GetScrollingOriginY(hView) * s;
  // A positive delta moves towards the top: from 300 pixels, a delta of 40 asks for 260, which is
  // 130 points at scale 2.
  ScrollDocumentToY(hView, (current - delta) / s);
}

void LExplorerBar::SaveStateAndClose() {
  char section[kShortTextSize], key[32];
  SectionName(section);
  int n = 0;
  // Each topic's state stands on its own: one that cannot be written leaves
  // the others saved.
  for (LExplorerBarTopic* topic = topics.pHead; topic; topic = topic->pNext, ++n) {
    // The key is the topic's position in the list, counted as in Create, so putting a new title
    // before others shifts the saved states by one.
    SNPrintf(key, sizeof(key), "Topic%d", n);
    SetProfileString(section, key, topic->bCollapsed ? "1" : "0");
  }
  DestroyEmbeddedPage(this);
}
