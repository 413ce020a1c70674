// The explorer bar: a scrolling side bar of collapsible topics. Each topic
// is a header band with its title and an open/closed icon; below an open
// topic lie its items, one line of text each, that send their command when
// clicked. Which topics are collapsed is kept in the preferences per bar
// ("ExplorerBar<bar id>", "Topic<n>": "1" collapsed, "0" open).
#pragma once
#include <vector>

#include "foundation/LString.h"
#include "toolkit/LDialog.h"
#include "toolkit/views/LGuiImage.h"
#include "toolkit/views/LPaintControl.h"

class LExplorerBar;

// One item of the static item table; a table ends with an entry whose text
// is null.
struct LExplorerBarItemDef {
  int nTopic = 0;  // the topic's index, from 0
  int nCommand = 0;
  const char* pszText = nullptr;
  const char* pszToolTip = nullptr;  // may be null or empty
};

// An item: a line of text that sends its command when clicked; a text
// longer than the bar is cut with an ellipsis, before its kept tail (an
// account's balance after its name) when it has one.
class LExplorerBarItem : public LPaintControl {
 public:
  LExplorerBarItem(LExplorerBar* bar, int id, const char* text, int command, int fontSize);

  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonUp(int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnPaint(LPaintContext* context) override;
  // The width that shows the whole text, its margins included.
  int NeededWidth() const;
  // The text as the item shows it at its width: whole when it fits, else
  // cut with an ellipsis before the kept tail, which stays whole.
  void ShownText(char out[kShortTextSize]) const;

  LExplorerBarItem* pNext = nullptr;
  char szText[kShortTextSize] = {};
  // Bytes at the end of szText that a cut leaves whole (0: the text is cut
  // at its end).
  size_t nKeptTail = 0;
  int nCommand = 0;  // sent when the item is clicked
  int nControlId = 0;
  bool bVisible = true;
  bool bHover = false;  // the pointer is over the item
  LGuiColor hoverColor;
  LGuiColor textColor;
  LGuiSolidBrush brush;  // kept with the item; its painting leaves the background
  LGuiFont font;
  LExplorerBar* pBar;
};

// A topic: its header band and, while open, the body behind its items.
class LExplorerBarTopic : public LPaintControl {
 public:
  LExplorerBarTopic(LExplorerBar* bar, int id, const char* title, int fontSize);
  ~LExplorerBarTopic() override;

  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnPaint(LPaintContext* context) override;
  // Height of the header band in pixels.
  int HeaderHeight() const;
  // The width that shows the whole title and the icon.
  int NeededWidth() const;

  LExplorerBarTopic* pNext = nullptr;
  LList<LExplorerBarItem> items;  // in display order, owned
  int nControlId = 0;
  bool bVisible = true;
  bool bCollapsed = false;  // the items are hidden
  bool bHover = false;      // the pointer is over the header band
  char szTitle[kShortTextSize] = {};
  LGuiJPG collapsedIcon;
  LGuiJPG openIcon;
  int nIconWidth = 0;
  int nIconHeight = 0;
  LGuiColor headerStart;
  LGuiColor headerEnd;
  LGuiColor titleHoverColor;
  LGuiColor titleColor;
  LGuiSolidBrush bodyBrush;
  LGuiFont titleFont;
  LExplorerBar* pBar;
};

// Paints the bar's background gradient on the bar's view.
class LExplorerBarBackground : public LPaintControl {
 public:
  explicit LExplorerBarBackground(LExplorerBar* bar) : pBar(bar) {}
  void OnPaint(LPaintContext* context) override;
  LExplorerBar* pBar;
};

class LExplorerBar : public LDialog {
 public:
  LExplorerBar();
  ~LExplorerBar() override;

  // Builds the bar inside a scrolling control with the bar id in the parent
  // window: its topics (titles up to a null pointer) and items, collapsed
  // as the preferences say.
  void Create(LWindow* parent, int barId, const char* const* titles, const LExplorerBarItemDef* items);
  // Lays the bar out and sizes its document to the content; under a
  // LExplorerBarLayoutHold, once when the last hold ends.
  void Relayout();
  void ApplyContentSize();
  // Shows (hide false) or hides the item with the command.
  void ShowItem(int command, bool hide);
  void AddItem(const LExplorerBarItemDef& def);
  // Puts the items with the commands first in the topic, in that order
  // (taking an item from another topic when it is there); the topic's other
  // items follow in their order. Commands without an item are skipped.
  void ArrangeItems(int topicIndex, const std::vector<int>& commands);
  // False when no item has the command.
  bool SetItemText(int command, const char* text);
  // The last bytes of the item's text that a cut leaves whole: the
  // ellipsis goes before them. False when no item has the command.
  bool SetItemKeptTail(int command, size_t bytes);
  bool HasItem(int command);
  // The parent window's bubble tip with the text at the item.
  void ShowItemBubbleTip(int command, const char* text, int arg1, int arg2);
  // Scrolls the document by the delta in pixels.
  void ScrollBy(int delta);
  // Writes the collapsed states and takes the bar out of its window.
  void SaveStateAndClose();
  LExplorerBarItem* FindItem(int command);
  LExplorerBarTopic* FindTopic(int index);

  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  void OnLayout(int x, int y, int width, int height) override;

  LExplorerBarBackground background;  // the background painter part
  LList<LExplorerBarTopic> topics;    // in display order, owned
  LGuiColor backgroundStart;
  LGuiColor backgroundEnd;
  int nBarId = 0;         // the bar's control id in its parent; names its preference section
  int nContentWidth = 0;  // pixels, from the last layout
  // Pixels that show every topic's title and every item of the table given
  // to Create whole, beside a vertical scroll bar.
  int nIdealWidth = 0;
  int nContentHeight = 0;
  LWindow* pParentWindow = nullptr;  // receives the items' commands
  int nFontSize = 0;                 // pixels
  int nLayoutHolds = 0;              // LExplorerBarLayoutHold objects alive over the bar
  bool bLayoutDue = false;           // a layout was asked for while held

 private:
  // Creates, attaches and appends an item to the topic.
  LExplorerBarItem* NewItem(LExplorerBarTopic* topic, int id, const LExplorerBarItemDef& def);
  // The preference section of the bar.
  void SectionName(char* out);
};

// While it lives, the bar's changes (items added, renamed, shown, hidden,
// arranged) are not laid out one by one: the bar is laid out once when the
// last hold ends, and only when a change asked for it.
class LExplorerBarLayoutHold {
 public:
  explicit LExplorerBarLayoutHold(LExplorerBar& bar) : bar_(bar) { ++bar_.nLayoutHolds; }
  ~LExplorerBarLayoutHold() {
    if (--bar_.nLayoutHolds == 0 && bar_.bLayoutDue) bar_.Relayout();
  }
  LExplorerBarLayoutHold(const LExplorerBarLayoutHold&) = delete;
  LExplorerBarLayoutHold& operator=(const LExplorerBarLayoutHold&) = delete;

 private:
  LExplorerBar& bar_;
};
