// Choice controls by id: pull-down lists, combo boxes and hyperlinks, and
// enabling controls. Each operation finds its control again by id and checks
// its kind; a missing control, or one of another kind, gives the neutral
// result.
#include <cstring>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaChoiceServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"

namespace {

// Placeholder outside the visible area, for the layout to move (points).
constexpr int kPlaceholderX = 0, kPlaceholderY = -300, kPlaceholderWidth = 500, kPlaceholderHeight = 30;

// The control with the id when it is of the kind; null otherwise.
LNativeView ControlOfKind(LWindow* window, int id, bool (*isKind)(LNativeView)) {
  // The kind test runs only on a control that was found, so isKind never receives null. The window
  // itself is dereferenced unchecked, so callers must pass a non-null one.
  LNativeView control = FindControlById(window->hView, id);
  return control && isKind(control) ? control : nullptr;
}

// Most methods below hand this result straight to a PullDown function without testing it, so those
// functions are relied on to accept null. The same holds for ComboOf and the Combo functions.
LNativeView PullDownOf(LWindow* window, int id) { return ControlOfKind(window, id, IsPullDownListView); }
LNativeView ComboOf(LWindow* window, int id) { return ControlOfKind(window, id, IsComboBoxView); }

// Passes a null control through, so creators can return the result directly. They test hView
// before building the control, because the parent view is used here unchecked.
LNativeView AddToView(LWindow* window, LNativeView control) {
  if (control) AddSubview(window->hView, control);
  return control;
}

}  // namespace

LNativeView LWindow::CreatePullDownList(int id) {
  if (!hView) return nullptr;
  return AddToView(this,
                   NewPullDownListView(this, kPlaceholderX, kPlaceholderY, kPlaceholderWidth, kPlaceholderHeight, id));
}

LNativeView LWindow::AddPullDownList(int id, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  // The list is made 3 taller than asked: a height of 20 gives 23.
  return AddToView(this, NewPullDownListView(this, x, y, width, height + 3, id));
}

int LWindow::AddPullDownItem(int id, const char* text) { return PullDownAddItem(PullDownOf(this, id), text); }

// The array must end with a null pointer, as no count is passed; an empty string does not end it.
// A null array adds nothing. The list is looked up again for each item, and the results of the
// single adds are dropped.
void LWindow::AddPullDownItems(int id, const char* const* texts) {
  for (; texts && *texts; ++texts) AddPullDownItem(id, *texts);
}

int LWindow::AddPullDownItemWithData(int id, const char* text, uint64_t data) {
  return PullDownAddItemWithData(PullDownOf(this, id), text, data);
}

void LWindow::AddPullDownSeparator(int id) { PullDownAddSeparator(PullDownOf(this, id)); }

int LWindow::GetPullDownItemCount(int id) { return PullDownGetItemCount(PullDownOf(this, id)); }

int LWindow::GetPullDownIdealWidth(int id) {
  // The scale factor turns points into pixels, and adding 0.5 before the truncating cast rounds to
  // the nearest pixel: 100.3 at scale 2 is 200.6, then 201.1, giving 201.
  return static_cast<int>(PullDownGetIdealWidth(PullDownOf(this, id)) * GetBackingScaleFactor() + 0.5);
}

void LWindow::SelectPullDownItem(int id, int index) {
  LNativeView list = PullDownOf(this, id);
  // An empty list is left alone; otherwise the index is passed on as given.
  if (PullDownGetItemCount(list) > 0) PullDownSelectAtIndex(list, index);
}

void LWindow::SelectPullDownItemByTitle(int id, const char* title) {
  PullDownSelectWithTitle(PullDownOf(this, id), title);
}

int LWindow::GetPullDownSelection(int id) { return PullDownGetSelectedItem(PullDownOf(this, id)); }

// The array parameter is really a pointer, so the compiler does not enforce its size; the caller
// must supply room for kShortTextSize characters.
void LWindow::GetPullDownSelectedText(int id, char buffer[kShortTextSize]) {
  PullDownGetSelectedTitle(PullDownOf(this, id), buffer);
}

uint64_t LWindow::GetPullDownItemData(int id, int index) {
  LNativeView list = PullDownOf(this, id);
  // A result of 0 can mean an empty list or an item whose data is 0; callers that must tell them
  // apart need the item count.
  return PullDownGetItemCount(list) > 0 ? PullDownGetItemData(list, index) : 0;
}

int LWindow::FindPullDownItemByData(int id, uint64_t data) {
  return PullDownFindItemWithData(PullDownOf(this, id), data);
}

void LWindow::ClearPullDown(int id) { PullDownDeleteAllItems(PullDownOf(this, id)); }

void LWindow::SetPullDownSelectionCommand(int id, int command) {
  PullDownSetSelectionCommand(PullDownOf(this, id), command);
}

LNativeView LWindow::AddComboBox(int id, int x, int y, int width) {
  if (!hView) return nullptr;
  return AddToView(this, NewComboBoxView(this, x, y, width, 24, id));
}

int LWindow::AddComboItem(int id, const char* text) { return ComboAddItem(ComboOf(this, id), text); }

int LWindow::AddComboItemWithData(int id, const char* text, int image, int selectedImage, uint64_t data) {
  return ComboAddItemWithData(ComboOf(this, id), text, image, selectedImage, data);
}

// The two arrays run in parallel and both need count entries, with data[i] belonging to texts[i].
// Unlike AddPullDownItems, this looks the control up once for the whole batch.
void LWindow::AddComboItemsWithData(int id, const char* const* texts, const uint64_t* data, size_t count) {
  ComboAddItemsWithData(ComboOf(this, id), texts, data, count);
}

void LWindow::AddComboSeparator(int id) { ComboAddSeparator(ComboOf(this, id)); }

int LWindow::GetComboItemCount(int id) { return ComboGetItemCount(ComboOf(this, id)); }

void LWindow::GetComboItemText(int id, int index, char buffer[kShortTextSize]) {
  ComboGetItemText(ComboOf(this, id), index, buffer);
}

void LWindow::SelectComboItem(int id, int index) { ComboSelectItem(ComboOf(this, id), index); }

void LWindow::SelectComboItemByText(int id, const char* text) { ComboSelectItemWithText(ComboOf(this, id), text); }

int LWindow::GetComboSelection(int id) { return ComboGetSelection(ComboOf(this, id)); }

void LWindow::GetComboText(int id, char buffer[kShortTextSize]) { ComboGetText(ComboOf(this, id), buffer); }

// Text equal to the current text returns early, leaving the selection as it is too. Otherwise the
// text is set first, and then an item with that text is selected if there is one. With no match
// the text stays as free text.
void LWindow::SetComboText(int id, const char* text) {
  LNativeView combo = ComboOf(this, id);
  if (!combo || !text) return;
  char current[kShortTextSize];
  ComboGetText(combo, current);
  if (std::strcmp(current, text) == 0) return;
  ComboSetCurrentText(combo, text);
  int index = FindComboItemByText(id, text);
  // Index 0 is a valid match; only a negative index means that no item was found.
  if (index >= 0) ComboSelectItem(combo, index);
}

void LWindow::SetComboPrompt(int id, const char* text) { ComboSetPrompt(ComboOf(this, id), text); }

uint64_t LWindow::GetComboItemData(int id, int index) { return ComboGetItemData(ComboOf(this, id), index); }

int LWindow::FindComboItemByData(int id, uint64_t data) { return ComboFindItemWithData(ComboOf(this, id), data); }

int LWindow::FindComboItemByText(int id, const char* text) { return ComboFindItemWithText(ComboOf(this, id), text); }

void LWindow::ClearCombo(int id) { ComboDeleteAllItems(ComboOf(this, id)); }

void LWindow::SetComboSelectionCommand(int id, int command) { ComboSetSelectionCommand(ComboOf(this, id), command); }

// Goes through the general text command by id, so no combo box check is made here.
void LWindow::SetComboTextChangedCommand(int id, int command) { SetTextChangedCommand(id, command); }

LNativeView LWindow::AddHyperlink(int id, const char* text, const char* url, int alignment, int x, int y, int width,
                                  int height) {
  if (!hView) return nullptr;
  return AddToView(this, NewHyperlinkView(this, text, url, alignment, x, y, width, height, id));
}

// Takes no address; SetHyperLinkURL can supply one once the control exists. The height follows the
// character height: 10 points give 12.3.
LNativeView LWindow::CreateHyperLink(int id, const char* text) {
  if (!hView) return nullptr;
  // At the placeholder rectangle of created static texts; the layout places it.
  return AddToView(this, NewHyperlinkView(this, text, "", 0, 0, -300, 8, 1.23 * fCharHeightPoints, id));
}

// Converts pixels to points by dividing by the scale factor. As s is a double, fractions survive
// the division: x = 25 at scale 2 becomes 12.5. AddHyperlink passes its coordinates on unscaled.
LNativeView LWindow::AddHyperlinkAtPixels(int id, const char* text, const char* url, int x, int y, int width,
                                          int height) {
  if (!hView) return nullptr;
  double s = GetBackingScaleFactor();
  return AddToView(this, NewHyperlinkView(this, text, url, 0, x / s, y / s, width / s, height / s, id));
}

// A free function, so the window may be null and is tested before ControlOfKind dereferences it.
void SetHyperLinkURL(LWindow* window, int id, const char* url) {
  if (!window || !window->hView) return;
  if (LNativeView link = ControlOfKind(window, id, IsHyperlinkView)) SetHyperlinkViewURL(link, url);
}

// Only enabling is conditional; disabling goes straight to the control. A refused request is not
// remembered, so the caller must repeat it once the window is enabled.
void LWindow::EnableControl(int id, bool enable) {
  if (enable) {
    // An embedded window that is disabled, or a disabled native window,
    // keeps its controls disabled.
    if (!hWindow && pScrollView && hView && !IsViewEnabled(hView)) return;
    // Without a native window of its own, the one hosting the view decides. If there is none, the
    // check is skipped and the control is enabled.
    LNativeWindow native = hWindow ? hWindow : GetNativeWindowOfView(hView);
    if (native && !IsNativeWindowEnabledFlag(native)) return;
  }
  // Looked up without a kind test, since controls of any kind can be enabled or disabled here.
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  SetViewEnabled(control, enable);
  RedrawView(control);
}

// Takes no window or id, because the answer concerns whichever window is key.
bool IsFocusedTextEditable() { return IsKeyWindowTextFocusEditable(); }
