// The choice controls' services for the portable toolkit (LCocoaChoiceServices.h).
#include "toolkit/cocoa/LCocoaChoiceServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTextEdit>

#include "toolkit/cocoa/LCocoaComboBoxImpl.h"
#include "toolkit/cocoa/LCocoaHyperLinkImpl.h"
#include "toolkit/cocoa/LCocoaInputUpDownImpl.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTrackBarImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

// Turns calls from the portable toolkit into calls on the native choice controls. A call arrives
// with an untyped view, a checked cast finds the concrete control, and the call is forwarded only
// if the cast succeeds. Pull-down operations act on the list itself, while combo box item and
// selection operations go through the manager attached to the control. A null view fails the cast
// just as a control of another kind does, so both get the same neutral answer.
LCocoaPullDownListImpl* PullDown(QWidget* view) { return dynamic_cast<LCocoaPullDownListImpl*>(view); }

// Null has two causes here, a view that is no combo box and a combo box whose manager() is null.
// Callers need just one test for both.
LCocoaComboBoxManager* ComboManager(QWidget* view) {
  auto* combo = dynamic_cast<LCocoaComboBoxImpl*>(view);
  return combo ? combo->manager() : nullptr;
}

// The text getters call this before they look up the control, so a view of the wrong kind leaves
// an empty string in the buffer instead of the caller's old bytes. A null buffer is accepted.
void ClearBuffer(char* buffer) {
  if (buffer) buffer[0] = '\0';
}

}  // namespace

// The selection-change command starts out equal to the id; PullDownSetSelectionCommand replaces it
// later without touching the id.
QWidget* NewPullDownListView(LWindow* window, double x, double y, double width, double height, int id) {
  auto* list = new LCocoaPullDownListImpl(AlignRectToPoints(QRectF(x, y, width, height)), window);
  list->setID(id);
  list->setMenuDelegate(new LCocoaPullDownListMenuDelegate(list, window));
  list->setSelectionChangeCommand(id);
  return list;
}

bool IsPullDownListView(QWidget* view) { return PullDown(view) != nullptr; }

int PullDownAddItem(QWidget* view, const char* text) {
  auto* list = PullDown(view);
  return list ? list->addItem(text) : -1;
}

int PullDownAddItemWithData(QWidget* view, const char* text, uint64_t data) {
  auto* list = PullDown(view);
  return list ? list->addItemWithData(text, data) : -1;
}

void PullDownAddSeparator(QWidget* view) {
  if (auto* list = PullDown(view)) list->addItemSeparator();
}

// The answer -1 keeps "not a pull-down list" apart from an empty list. ComboGetItemCount answers 0
// in the same case, so the two can't be tested alike.
int PullDownGetItemCount(QWidget* view) {
  auto* list = PullDown(view);
  return list ? list->getItemCount() : -1;
}

int PullDownGetIdealWidth(QWidget* view) {
  auto* list = PullDown(view);
  return list ? list->idealWidth() : 0;
}

void PullDownSelectAtIndex(QWidget* view, int index) {
  if (auto* list = PullDown(view)) list->selectAtIndex(index);
}

void PullDownSelectWithTitle(QWidget* view, const char* text) {
  if (auto* list = PullDown(view)) list->selectWithTitle(text);
}

int PullDownGetSelectedItem(QWidget* view) {
  auto* list = PullDown(view);
  return list ? list->getSelectedItem() : -1;
}

void PullDownGetSelectedTitle(QWidget* view, char buffer[kShortTextSize]) {
  ClearBuffer(buffer);
  // Both the list and the buffer are tested because ClearBuffer lets a null buffer through and the
  // copy below writes to it.
  if (auto* list = PullDown(view); list && buffer)
    CopyNSStringToBuffer(list->getSelectedItemTitle(), buffer, kShortTextSize);
}

// The 0 for another kind of view can equally be an item's real data, so it doesn't prove that the
// lookup failed.
uint64_t PullDownGetItemData(QWidget* view, int index) {
  auto* list = PullDown(view);
  return list ? list->getItemDataAtIndex(index) : 0;
}

int PullDownFindItemWithData(QWidget* view, uint64_t data) {
  auto* list = PullDown(view);
  return list ? list->findItemWithData(data) : -1;
}

void PullDownDeleteAllItems(QWidget* view) {
  if (auto* list = PullDown(view)) list->deleteAllItems();
}

void PullDownSetSelectionCommand(QWidget* view, int command) {
  if (auto* list = PullDown(view)) list->setSelectionChangeCommand(command);
}

// The manager must be attached before the view is handed out, since the combo item functions reach
// the control through it. Unlike NewPullDownListView, no selection command is set here;
// ComboSetSelectionCommand does that.
QWidget* NewComboBoxView(LWindow* window, double x, double y, double width, double height, int id) {
  auto* combo = new LCocoaComboBoxImpl(AlignRectToPoints(QRectF(x, y, width, height)), window);
  combo->setID(id);
  combo->setManager(new LCocoaComboBoxManager(combo, window));
  return combo;
}

bool IsComboBoxView(QWidget* view) { return dynamic_cast<LCocoaComboBoxImpl*>(view) != nullptr; }

int ComboAddItem(QWidget* view, const char* text) {
  auto* manager = ComboManager(view);
  return manager ? manager->addItem(text) : -1;
}

int ComboAddItemWithData(QWidget* view, const char* text, int image, int selectedImage, uint64_t data) {
  auto* manager = ComboManager(view);
  // The manager takes the data ahead of the two image numbers, a different order from this
  // function's own parameters.
  return manager ? manager->addItemWithImages(text, data, image, selectedImage) : -1;
}

void ComboAddItemsWithData(QWidget* view, const char* const* texts, const uint64_t* data, size_t count) {
  if (auto* manager = ComboManager(view)) manager->addItemsWithData(texts, data, count);
}

void ComboAddSeparator(QWidget* view) {
  if (auto* manager = ComboManager(view)) manager->addSeparator();
}

int ComboGetItemCount(QWidget* view) {
  auto* manager = ComboManager(view);
  return manager ? manager->getItemCount() : 0;
}

void ComboGetItemText(QWidget* view, int index, char buffer[kShortTextSize]) {
  ClearBuffer(buffer);
  if (auto* manager = ComboManager(view)) manager->getItemText(buffer, index, true);
}

void ComboSelectItem(QWidget* view, int index) {
  if (auto* manager = ComboManager(view)) manager->selectItemAtIndex(index);
}

void ComboSelectItemWithText(QWidget* view, const char* text) {
  if (auto* manager = ComboManager(view)) manager->selectItemWithText(text);
}

int ComboGetSelection(QWidget* view) {
  auto* manager = ComboManager(view);
  return manager ? manager->getSelecteditem() : -1;
}

void ComboGetText(QWidget* view, char buffer[kShortTextSize]) {
  ClearBuffer(buffer);
  if (auto* manager = ComboManager(view)) manager->getCurrentText(buffer);
}

void ComboSetCurrentText(QWidget* view, const char* text) {
  if (auto* manager = ComboManager(view)) manager->setCurrentText(text);
}

void ComboSetPrompt(QWidget* view, const char* text) {
  // The prompt belongs to the control and not to its manager, hence the direct cast in place of
  // ComboManager.
  if (auto* combo = dynamic_cast<LCocoaComboBoxImpl*>(view)) combo->setPrompt(MakeNSString(text));
}

uint64_t ComboGetItemData(QWidget* view, int index) {
  auto* manager = ComboManager(view);
  return manager ? manager->getItemDataAtIndex(index) : 0;
}

int ComboFindItemWithData(QWidget* view, uint64_t data) {
  auto* manager = ComboManager(view);
  return manager ? manager->findItemWithData(data) : -1;
}

int ComboFindItemWithText(QWidget* view, const char* text) {
  auto* manager = ComboManager(view);
  return manager ? manager->findItemWithText(text) : -1;
}

void ComboDeleteAllItems(QWidget* view) {
  if (auto* manager = ComboManager(view)) manager->deleteAllItems();
}

void ComboSetSelectionCommand(QWidget* view, int command) {
  if (auto* manager = ComboManager(view)) manager->setSelectionChangeCommand(command);
}

QWidget* NewHyperlinkView(LWindow* window, const char* text, const char* url, int alignment, double x, double y,
                          double width, double height, int id) {
  auto* link = LCocoaHyperLinkImpl::hyperLinkWithStringAndRect(MakeNSString(text),
                                                               AlignRectToPoints(QRectF(x, y, width, height)), window);
  link->setID(id);
  link->setURL(url);
  // Any value other than 2 or 1 means left, so 0 or an unknown value such as 7 still gives a
  // defined alignment.
  if (alignment == 2)
    link->setTextAlignmentRight();
  else if (alignment == 1)
    link->setTextAlignmentCenter();
  else
    link->setTextAlignmentLeft();
  return link;
}

bool IsHyperlinkView(QWidget* view) { return dynamic_cast<LCocoaHyperLinkImpl*>(view) != nullptr; }

void SetHyperlinkViewURL(QWidget* view, const char* url) {
  if (auto* link = dynamic_cast<LCocoaHyperLinkImpl*>(view)) link->setURL(url);
}

bool IsUpDownView(QWidget* view) { return dynamic_cast<LCocoaInputUpDownImpl*>(view) != nullptr; }

// Adjusts the rectangle in place. True means that the kind was recognised, not that a number
// changed: a scroll bar 20 wide and 400 high with t = 30 comes back as it was. Each product is
// truncated separately, so at s = 1.5 a combo box grows by 4, not 4.5.
bool AdjustChoiceControlFrame(QWidget* view, double s, float charHeightPixels, int* x, int* y, int* width,
                              int* height) {
  if (dynamic_cast<LCocoaComboBoxImpl*>(view)) {
    *width += static_cast<int>(s * 3);
    *height += static_cast<int>(s * 3);
    return true;
  }
  // The width grows by twice the shift of x, which spreads the extra width over both sides. At s =
  // 2, x = 100 and width 200 become 94 and 212, so the right edge moves from 300 to 306.
  if (dynamic_cast<LCocoaPullDownListImpl*>(view)) {
    *width += static_cast<int>(s * 6);
    *height += static_cast<int>(s * 3);
    *x -= static_cast<int>(s * 3);
    return true;
  }
  // Only the position changes: with a character height of 16 pixels, y rises by 8.
  if (dynamic_cast<LCocoaVolumeSliderImpl*>(view)) {
    *y += RoundPixels(0.5 * charHeightPixels);
    return true;
  }
  if (auto* bar = dynamic_cast<LCocoaScrollBarImpl*>(view)) {
    // The style gives the bar's thickness in device-independent units while the rectangle is in
    // pixels, hence the factor s: an extent of 15 at s = 2 gives t = 30.
    int t = RoundPixels(s * bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar));
    if (*width > *height && *height > t)
      *y -= (*height - t) / 2;
    else if (*width > t)
      *x -= (*width - t) / 2;
    return true;
  }
  // Reached for other controls and for a null view, with the rectangle untouched.
  return false;
}

// With no focus widget every cast yields null and the answer is false. The combo box needs its own
// test because Qt makes an editable combo box the focus proxy of its inner line edit, so the focus
// is reported on the combo box.
bool IsKeyWindowTextFocusEditable() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* input = dynamic_cast<QLineEdit*>(focus)) return !input->isReadOnly();
  if (auto* text = dynamic_cast<QTextEdit*>(focus)) return !text->isReadOnly();
  if (auto* combo = dynamic_cast<QComboBox*>(focus)) return combo->isEditable();
  return false;
}

// A null window counts as not enabled.
bool IsNativeWindowEnabledFlag(LCocoaWindowBase* window) { return window && window->enabled(); }
