// Controls by id: the factories that create a window's controls and the
// accessors that find them again by control id (the view tag). A missing
// control, or one of another kind, makes an operation do nothing and give a
// neutral result.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "toolkit/LDialog.h"
#include "toolkit/LWindow.h"
#include "toolkit/views/LEditView.h"
#include "toolkit/cocoa/LCocoaChoiceServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"

namespace {

// A rectangle in points.
struct PointRect {
  int x, y, width, height;
};
// Placeholders outside the visible area, for the layout to move.
constexpr PointRect kButtonPlaceholder{0, -300, 500, 30};
// It shares the button placeholder's position but is 21 high, the same height AddTextInput gives
// an input.
constexpr PointRect kInputPlaceholder{0, -300, 500, 21};

// Puts a new control at a caller's rectangle in points.
void PlaceAtCallerRect(LNativeView control, int x, int y, int width, int height) {
  // The rectangle goes to the native view unconverted, in points, unlike MoveControl, which takes
  // pixels and divides by the backing scale. The null test lets the Add functions pass on the
  // result of a factory that failed.
  if (control) SetViewFrame(control, x, y, width, height);
}

// The button with the id; null when there is none.
LNativeView ButtonOf(LWindow* window, int id) {
  // The id may belong to a control of another kind, so the kind is tested before a caller may use
  // button calls on it.
  LNativeView control = FindControlById(window->hView, id);
  return control && IsButtonView(control) ? control : nullptr;
}

// The single-line text control with the id; null when there is none.
LNativeView TextFieldOf(LWindow* window, int id) {
  LNativeView control = FindControlById(window->hView, id);
  return control && IsTextFieldView(control) ? control : nullptr;
}

}  // namespace

// The button factories in this file, from CreateButton to AddHelpButton, end up here. Without a
// view nothing is created and null comes back, which the callers pass on. The button stays at the
// placeholder until a caller or the layout gives it a frame.
LNativeView LWindow::CreateButtonWithStyle(int id, const char* text, const LButtonStyle* style) {
  if (!hView) return nullptr;
  const PointRect& r = kButtonPlaceholder;
  LNativeView button = NewButtonView(this, r.x, r.y, r.width, r.height, id, text);
  AddSubview(hView, button);
  ApplyButtonStyle(button, style);
  return button;
}

LNativeView LWindow::CreateButton(int id, const char* text) { return CreateButtonWithStyle(id, text, nullptr); }

LNativeView LWindow::CreateButtonNoText(int id) { return CreateButtonWithStyle(id, "", nullptr); }

// This button is placed at the origin instead of the off-screen placeholder, so it lies inside the
// view before any layout moves it.
LNativeView LWindow::CreatePushButton(int id, const char* title) {
  double s = GetBackingScaleFactor();
  return AddPushButton(id, title, 0, 0, static_cast<int>(96 * s), RoundPixels(1.23 * fCharHeightPixels));
}

LNativeView LWindow::AddButton(int id, const char* text, const LButtonStyle* style, int x, int y, int width,
                               int height) {
  LNativeView button = CreateButtonWithStyle(id, text, style);
  // The frame grows by 4 points each way. Horizontally the growth is split over both sides, while
  // the top edge stays where the caller put it: 10, 20, 80 x 21 becomes 8, 20, 84 x 25.
  PlaceAtCallerRect(button, x - 2, y, width + 4, height + 4);
  return button;
}

LNativeView LWindow::AddPushButton(int id, const char* text, int x, int y, int width, int height) {
  LNativeView button = AddButton(id, text, nullptr, x, y, width, height);
  // The push type is set after creation and placing, and only on a real button, since AddButton
  // returns null when the window has no view.
  if (button) SetButtonViewPushType(button);
  return button;
}

LNativeView LWindow::AddOkButton(int x, int y, int width) { return AddOkButtonWithText(x, y, width, "OK"); }

LNativeView LWindow::AddOkButtonWithText(int x, int y, int width, const char* text) {
  LNativeView button = AddPushButton(kCmdOK, text, x, y, width, 21);
  // SetDefaultButton finds the button by its id in the view, so it has to run after the button has
  // been added.
  SetDefaultButton(kCmdOK);
  return button;
}

LNativeView LWindow::AddCancelButton(int x, int y, int width) {
  LNativeView button = AddPushButton(kCmdCancel, "Cancel", x, y, width, 21);
  // As with the OK button, the id lookup succeeds only once the button is in the view.
  SetCancelButton(kCmdCancel);
  return button;
}

// The 21 x 21 asked for here becomes a frame of 25 x 25 through the widening in AddButton.
LNativeView LWindow::AddHelpButton(int x, int y) { return AddButton(kCmdHelp, "", nullptr, x, y, 21, 21); }

// Both buttons are left at the off-screen placeholder. They carry the ids that
// LDialog::PlaceStandardButtons looks up, and that call gives them their real frames.
void LWindow::CreateOkCancelButtons(const char* okText) {
  CreateButton(kCmdOK, okText);
  SetDefaultButton(kCmdOK);
  CreateButton(kCmdCancel, "Cancel");
  SetCancelButton(kCmdCancel);
}

void LWindow::CreateOkCancelHelpButtons() {
  CreateOkCancelButtons("OK");
  // The help button has an empty title and gets no key equivalent. PlaceStandardButtons puts it at
  // the left end of the row.
  CreateButtonNoText(kCmdHelp);
}

void LWindow::SetButtonText(int id, const char* text) {
  if (LNativeView button = ButtonOf(this, id)) SetButtonViewTitle(button, text);
}

void LWindow::SetDefaultButton(int id) {
  if (LNativeView button = ButtonOf(this, id)) {
    // "\r" is the Return key, so pressing Return triggers this button.
    SetButtonViewKeyEquivalent(button, "\r");
    SetButtonViewPushType(button);
  }
}

void LWindow::SetCancelButton(int id) {
  if (LNativeView button = ButtonOf(this, id)) {
    // "\x1b" is the Escape key.
    SetButtonViewKeyEquivalent(button, "\x1b");
    SetButtonViewPushType(button);
  }
}

void LWindow::SetButtonState(int id, int state) {
  // Only the low byte of the state reaches the button: 0x101 arrives as 1.
  if (LNativeView button = ButtonOf(this, id)) SetButtonViewState(button, state & 0xFF);
}

// Gives the width in pixels that the button would like, or 0 when the id names no button.
// PlaceStandardButtons uses it as a lower bound next to its own minimum.
int LWindow::GetButtonWidth(int id) {
  LNativeView button = ButtonOf(this, id);
  if (!button) return 0;
  // The preferred width is in points, so the 4 extra points are added before scaling, and the
  // product is truncated: 70 points at scale 2 give 2 * 74 = 148 pixels.
  return static_cast<int>(GetBackingScaleFactor() * (GetButtonViewPreferredWidth(button) + 4));
}

LNativeView LWindow::CreateCheckBox(int id, const char* text) {
  const PointRect& r = kButtonPlaceholder;
  return AddCheckBox(id, text, r.x, r.y, r.width, r.height);
}

// The rectangle is in points and goes to the view as given, without the 4 points that AddButton
// adds.
LNativeView LWindow::AddCheckBox(int id, const char* text, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  LNativeView button = NewCheckBoxView(this, x, y, width, height, id, text);
  AddSubview(hView, button);
  return button;
}

bool LWindow::GetCheck(int id) {
  LNativeView button = ButtonOf(this, id);
  // Only state 1 counts as checked. A missing control or any other state value reads as false.
  return button && GetButtonViewState(button) == 1;
}

bool LWindow::IsChecked(int id) { return GetCheck(id); }

void LWindow::SetCheck(int id, int state) {
  // The state is passed on whole, not cut to its low byte as in SetButtonState.
  if (LNativeView button = ButtonOf(this, id)) SetCheckViewState(button, state);
}

// Calling this between two runs of radio buttons separates them, because AddRadioButton joins
// whichever group is current at that moment.
void LWindow::StartRadioGroup() {
  if (hView) NewRadioGroupView(hView);
}

LNativeView LWindow::AddRadioButton(int id, const char* text, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  // The first radio button of a window may come without a StartRadioGroup call, so a group is
  // opened here when none is current.
  if (!GetCurrentRadioGroupView(hView)) StartRadioGroup();
  // The current group is handed to the factory, and there is no AddSubview call here as there is
  // for check boxes.
  return NewRadioButtonView(this, x, y, width, height, id, text, GetCurrentRadioGroupView(hView));
}

LNativeView LWindow::AddGroupBox(int id, const char* title, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  LNativeView box = NewGroupBoxView(hView, x, y, width, height, id, title);
  // A group box opens a new radio group, so that radio buttons added after it do not join the ones
  // added before. The order of calls decides this, not the position of the buttons inside the box.
  StartRadioGroup();
  return box;
}

// The unnamed int parameter is ignored; the result is the same as that of AddGroupBox.
LNativeView LWindow::AddGroupBoxEx(int id, const char* title, int, int x, int y, int width, int height) {
  return AddGroupBox(id, title, x, y, width, height);
}

LNativeView LWindow::CreateSeparator(int id) {
  const PointRect& r = kButtonPlaceholder;
  // The placeholder's height is left out, because AddSeparator fixes the thickness itself.
  return AddSeparator(id, r.x, r.y, r.width);
}

LNativeView LWindow::AddSeparator(int id, int x, int y, int width) {
  if (!hView) return nullptr;
  // The line is 1 point thick here. PlaceStandardButtons later gives the button separator 2
  // points, written as 2 * s pixels.
  LNativeView line = NewSeparatorView(x, y, width, 1, id);
  AddSubview(hView, line);
  return line;
}

LNativeView LWindow::CreateStaticText(int id, const char* text) { return CreateStaticTextWithStyle(id, text, nullptr); }

LNativeView LWindow::CreateStaticTextWithStyle(int id, const char* text, const LStaticStyle* style) {
  if (!hView) return nullptr;
  // The field begins only 8 wide and above the visible area, so its text cannot be seen until
  // AddStaticText or the layout sets a frame.
  LNativeView field = NewStaticTextView(this, 0, -300, 8, RoundPixels(1.23 * fCharHeightPixels), id, text, style);
  AddSubview(hView, field);
  return field;
}

LNativeView LWindow::CreateEmptyStaticText(int id) { return CreateStaticText(id, ""); }

LNativeView LWindow::AddStaticText(int id, const char* text, const LStaticStyle* style, int x, int y, int width,
                                   int height) {
  // Creation and placing are separate steps: the field is made at its placeholder, then moved to
  // the caller's rectangle in points.
  LNativeView field = CreateStaticTextWithStyle(id, text, style);
  PlaceAtCallerRect(field, x, y, width, height);
  return field;
}

void LWindow::SetStaticText(int id, const char* text) {
  // A null text leaves the present text alone, while an empty string is passed on and clears it.
  if (!text) return;
  LNativeView field = FindControlById(hView, id);
  if (field && IsStaticTextView(field)) SetStaticTextViewText(field, text);
}

// Reads the text of static texts and hyperlinks, and the title of buttons. It accepts more kinds
// than SetStaticText, which writes to static texts alone.
void LWindow::GetStaticText(int id, char buffer[kShortTextSize]) {
  if (!buffer) return;
  // The buffer is emptied before the lookup, so a missing control or one of another kind yields an
  // empty string and not old contents.
  buffer[0] = '\0';
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  if (IsStaticTextView(control) || IsHyperlinkView(control))
    GetTextFieldViewText(control, buffer, kShortTextSize);
  else if (IsButtonView(control))
    GetButtonViewTitle(control, buffer);
}

LNativeView LWindow::CreateTextInput(int id, const LInputFlags* flags) {
  if (!hView) return nullptr;
  const PointRect& r = kInputPlaceholder;
  LNativeView input = NewTextInputView(this, r.x, r.y, r.width, r.height, id, flags);
  AddSubview(hView, input);
  return input;
}

LNativeView LWindow::AddTextInput(int id, const LInputFlags* flags, int x, int y, int width) {
  LNativeView input = CreateTextInput(id, flags);
  // The caller chooses the place and width; the height is fixed at 21 points.
  PlaceAtCallerRect(input, x, y, width, 21);
  return input;
}

void LWindow::SetControlText(int id, const char* text) {
  // The edit view is tried first and ends the call when found. The single-line field is the second
  // choice, and any other control is left unchanged. The getters below look in the same order, so
  // text is read back from the control it was written to.
  if (LNativeView edit = GetEditView(id)) return SetEditViewText(edit, text);
  if (LNativeView field = TextFieldOf(this, id)) SetTextFieldViewText(field, text);
}

char* LWindow::GetControlText(int id, char* buffer, int size) {
  // The size test also protects the last lines, which write a terminator to buffer[0] and need
  // room for at least one byte.
  if (!buffer || size <= 0) return nullptr;
  if (LNativeView edit = GetEditView(id)) {
    GetEditViewText(edit, buffer, size);
    return buffer;
  }
  if (LNativeView field = TextFieldOf(this, id)) {
    GetTextFieldViewText(field, buffer, size);
    return buffer;
  }
  // The null result tells a missing control from an empty one, but the buffer still holds a valid
  // empty string. GetItemText relies on that, as it drops the result.
  buffer[0] = '\0';
  return nullptr;
}

void LWindow::GetControlTextLong(int id, LString* text) {
  if (!text) return;
  // The string is cleared before the lookup, so old contents do not survive when no text control
  // has the id.
  text->Clear();
  if (LNativeView edit = GetEditView(id)) return GetEditViewTextLong(edit, text);
  if (LNativeView field = TextFieldOf(this, id)) GetTextFieldViewTextLong(field, text);
}

void LWindow::GetItemText(int id, char buffer[kShortTextSize]) { GetControlText(id, buffer, kShortTextSize); }

void LWindow::SetItemText(int id, const char* text) { SetControlText(id, text); }

void LWindow::SetItemInt(int id, int value) {
  // The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  SetControlText(id, text);
}

int LWindow::GetItemInt(int id) {
  char text[kShortTextSize];
  // The text is always terminated, even for a missing control, whose empty string then reads as 0.
  // Parsing stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
  GetItemText(id, text);
  // A number beyond the range of int reads as the nearest int, not as the
  // wrapped low bits.
  long value = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, "3000000000" is parsed in full and then limited to 2147483647.
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

void LWindow::SetTextChangedCommand(int id, int command) {
  // The command is stored under a key of its own, so one control can carry a text-changed, a
  // kill-focus and a right-click command side by side. The kind of the control is not checked
  // here.
  if (LNativeView control = FindControlById(hView, id)) SetViewCommandId(control, command, &kTextChangedCommandKey);
}

void LWindow::SetKillFocusCommand(int id, int command) {
  if (LNativeView control = FindControlById(hView, id)) SetViewCommandId(control, command, &kKillFocusCommandKey);
}

void LWindow::SetRightClickCommand(int id, int command) {
  if (LNativeView control = FindControlById(hView, id)) SetViewCommandId(control, command, &kRightClickCommandKey);
}

// Gives the control the keyboard focus, with one exception: a cool button receives Return as its
// key equivalent and the first responder stays as it is.
void LWindow::FocusControl(int id) {
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  if (IsCoolButtonView(control)) {
    SetButtonViewKeyEquivalent(control, "\r");
    return;
  }
  if (hWindow) SetNativeWindowFirstResponder(hWindow, control);
}

bool LWindow::HasFocus(int id) {
  LNativeView control = FindControlById(hView, id);
  if (!control || !hWindow) return false;
  // A text field is compared directly; the other kinds must also pass ViewAcceptsFocus.
  if (IsTextFieldView(control)) return GetNativeWindowFirstResponder(hWindow) == control;
  return ViewAcceptsFocus(control) && GetNativeWindowFirstResponder(hWindow) == control;
}

int LDialog::GetControlHeight() {
  // These are the row height and bottom margin of PlaceStandardButtons, rounded one by one as they
  // are there, so that the sum matches to the pixel. A character height of 16 gives 15 + 20 = 35.
  return RoundPixels(0.94 * fCharHeightPixels) + RoundPixels(1.23 * fCharHeightPixels);
}

// Places whichever of the separator, Help, OK and Cancel exist along the bottom of the given area,
// in pixels. With y 0, height 400 and a character height of 16, the row is 20 high with a margin
// of 15 below, so rowY is 365.
void LDialog::PlaceStandardButtons(int x, int y, int width, int height) {
  double s = GetBackingScaleFactor();
  int charW = RoundPixels(2 * fCharWidthPixels);
  int rowHeight = RoundPixels(1.23 * fCharHeightPixels);
  int rowY = y + height - rowHeight - RoundPixels(0.94 * fCharHeightPixels);
  // The row's top: its separator, else a little above the buttons' bezels.
  int rowTop = rowY - RoundPixels(0.4 * fCharHeightPixels);
  if (FindControlById(hView, kIdButtonSeparator)) {
    // With a separator the row begins a full character height above the buttons: 365 - 16 = 349 in
    // the same example, against 359 without one.
    rowTop = rowY - RoundPixels(fCharHeightPixels);
    MoveControl(kIdButtonSeparator, charW, rowTop, width - 2 * charW, RoundPixels(2 * s));
  }
  // The row stays in sight should the window's content have to scroll.
  if (bTopLevel && hWindow) SetNativeWindowButtonRowTop(hWindow, (rowTop - GetToolbarHeight(hView)) / s);
  // Help is a square as high as the row. The maximum keeps it at least charW from the left edge
  // when x is negative.
  if (FindControlById(hView, kCmdHelp)) MoveControl(kCmdHelp, std::max(x + charW, charW), rowY, rowHeight, rowHeight);
  // This is the right edge still free, and it moves left as buttons are placed. With width 600,
  // character width 8, scale 1 and buttons at the minimum of 96, it starts at 584. OK goes to 484,
  // the gap of 10 leaves 474, and Cancel goes to 374.
  int right = width - charW;
  int minimumWidth = static_cast<int>(96 * s);
  if (FindControlById(hView, kCmdOK)) {
    int b = std::max(GetButtonWidth(kCmdOK), minimumWidth);
    right -= 4 + b;
    MoveControl(kCmdOK, right, rowY, b, rowHeight);
    right -= RoundPixels(1.25 * fCharWidthPixels);
  }
  if (FindControlById(hView, kCmdCancel)) {
    int c = std::max(GetButtonWidth(kCmdCancel), minimumWidth);
    // Without an OK button the edge has not moved, so Cancel takes the rightmost place.
    MoveControl(kCmdCancel, right - 4 - c, rowY, c, rowHeight);
  }
}
