// The native side's services for choice controls as the portable toolkit
// calls them: pull-down lists, combo boxes, hyperlinks, the compound up-down
// and level-slider controls and the scroll bar. Every operation takes the
// opaque handles of LNativeHandles.h, so this header compiles without Qt.
// Rectangles are in points. An operation on a view of another kind does
// nothing and answers the neutral value its comment names. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

// Pull-down lists (LCocoaPullDownListImpl): a list with its menu delegate,
// whose selection-change command is its id.
LNativeView NewPullDownListView(LWindow* window, double x, double y, double width, double height, int id);
bool IsPullDownListView(LNativeView view);
// The new item's index; -1.
int PullDownAddItem(LNativeView view, const char* text);
int PullDownAddItemWithData(LNativeView view, const char* text, uint64_t data);
void PullDownAddSeparator(LNativeView view);
// -1 for another view.
int PullDownGetItemCount(LNativeView view);
// The width in points that shows the longest item whole; 0 for no list.
int PullDownGetIdealWidth(LNativeView view);
void PullDownSelectAtIndex(LNativeView view, int index);
void PullDownSelectWithTitle(LNativeView view, const char* text);
int PullDownGetSelectedItem(LNativeView view);
// The selected item's title fitted to the list; empty when none.
void PullDownGetSelectedTitle(LNativeView view, char buffer[kShortTextSize]);
uint64_t PullDownGetItemData(LNativeView view, int index);
int PullDownFindItemWithData(LNativeView view, uint64_t data);
void PullDownDeleteAllItems(LNativeView view);
void PullDownSetSelectionCommand(LNativeView view, int command);

// Combo boxes (LCocoaComboBoxImpl with its manager).
LNativeView NewComboBoxView(LWindow* window, double x, double y, double width, double height, int id);
bool IsComboBoxView(LNativeView view);
// Row positions; -1.
int ComboAddItem(LNativeView view, const char* text);
int ComboAddItemWithData(LNativeView view, const char* text, int image, int selectedImage, uint64_t data);
// Many rows at once, each as ComboAddItemWithData adds it (without
// pictures), the list told once at the end.
void ComboAddItemsWithData(LNativeView view, const char* const* texts, const uint64_t* data, size_t count);
void ComboAddSeparator(LNativeView view);
// Items without the separator row; 0.
int ComboGetItemCount(LNativeView view);
// By item index (separators not counted); empty.
void ComboGetItemText(LNativeView view, int index, char buffer[kShortTextSize]);
void ComboSelectItem(LNativeView view, int index);
void ComboSelectItemWithText(LNativeView view, const char* text);
int ComboGetSelection(LNativeView view);
void ComboGetText(LNativeView view, char buffer[kShortTextSize]);
// The field's text (no command).
void ComboSetCurrentText(LNativeView view, const char* text);
void ComboSetPrompt(LNativeView view, const char* text);
uint64_t ComboGetItemData(LNativeView view, int index);
// The item index of the first item with the data, or with exactly the text;
// -1 when none.
int ComboFindItemWithData(LNativeView view, uint64_t data);
int ComboFindItemWithText(LNativeView view, const char* text);
void ComboDeleteAllItems(LNativeView view);
void ComboSetSelectionCommand(LNativeView view, int command);

// Hyperlinks (LCocoaHyperLinkImpl); alignment 2 right, 1 centre, otherwise
// left (the portable values).
LNativeView NewHyperlinkView(LWindow* window, const char* text, const char* url, int alignment, double x, double y,
                             double width, double height, int id);
bool IsHyperlinkView(LNativeView view);
void SetHyperlinkViewURL(LNativeView view, const char* url);

// The compound controls that FindControlById looks into.
bool IsUpDownView(LNativeView view);
// The change MoveControl makes to the pixel rectangle of a choice control
// (combo box, pull-down list, level slider, scroll bar), by the backing scale
// and the character height in pixels; false for other controls.
bool AdjustChoiceControlFrame(LNativeView view, double scale, float charHeightPixels, int* x, int* y, int* width,
                              int* height);
// The first responder of the key window is an editable text control.
bool IsKeyWindowTextFocusEditable();
// The window's own enabled flag (not whether it is the key window).
bool IsNativeWindowEnabledFlag(LNativeWindow window);
