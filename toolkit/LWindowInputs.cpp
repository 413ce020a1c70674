// Controls by id, continued: value boxes, static text backgrounds, label
// measuring, input filters, image controls and date and time pickers. A
// missing control, or one of another kind, makes an operation do nothing
// and give a neutral result.
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaControlServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LPaintContext.h"

namespace {

// Element flags of a date picker.
constexpr unsigned kYearMonthDay = 0xE0;
constexpr unsigned kHourMinuteSecond = 0x0E;
// A date picker's height in points.
constexpr int kDatePickerHeight = 24;

// The control with the id when it is of the kind; null otherwise.
LNativeView ControlOfKind(LWindow* window, int id, bool (*isKind)(LNativeView)) {
  LNativeView control = FindControlById(window->hView, id);
  // The null test comes first, so the kind test is never called without a control. Passing that
  // test as a function lets the two finders below share one lookup.
  return control && isKind(control) ? control : nullptr;
}

LNativeView DatePickerOf(LWindow* window, int id) { return ControlOfKind(window, id, IsDateTimePickerView); }

LNativeView ImageControlOf(LWindow* window, int id) { return ControlOfKind(window, id, IsImageControlView); }

}  // namespace

LNativeView LWindow::CreateValueBox(int id, const char* text) {
  LNativeView box = CreateStaticText(id, text);
  // A value box is a static text with a bezel. It starts at the same off-screen placeholder and
  // needs a frame from the layout.
  if (box) SetStaticTextViewBezeled(box, true);
  return box;
}

LNativeView LWindow::CreateEmptyValueBox(int id) { return CreateValueBox(id, ""); }

void LWindow::SetStaticTextBackground(int id, const LGuiSolidBrush* brush) {
  LNativeView field = FindControlById(hView, id);
  if (!brush || !field || !IsStaticTextView(field)) return;
  const LRGBColor& rgb = brush->color.rgb;
  // The colour channels have 16 bits and the view takes 8, so the high byte is kept: 0xFFFF
  // becomes 0xFF and 0x8000 becomes 0x80. The alpha is passed on unshifted.
  SetStaticTextViewBackground(field, rgb.red >> 8, rgb.green >> 8, rgb.blue >> 8, brush->color.alpha);
}

int LWindow::GetStaticTextWidth(int id) {
  char text[kShortTextSize];
  // GetStaticText leaves an empty string for a missing control, so there is always a valid text to
  // measure. Longer texts are measured only as far as they fit in the buffer.
  GetStaticText(id, text);
  return MeasureTextWidth(id, text);
}

// Id 0 stands in for a control, since the text is measured before any label exists for it.
int LWindow::MeasureLabelText(const char* text) { return MeasureTextWidth(0, text); }

void LWindow::SetEditFilter(int id, LEditFilterFunction filter) {
  LNativeView control = FindControlById(hView, id);
  // Only single-line text fields take a filter; an edit view with this id is left alone. The
  // window is passed along with the filter.
  if (control && IsTextFieldView(control)) SetTextFieldViewFilter(control, filter, this);
}

// The resource id of -1 leaves the control without an image. These numbers are pixels, unlike the
// other placeholders: at scale 2 the frame is 250 x 15 points at y -150, or higher under a
// toolbar, and still out of sight.
LNativeView LWindow::CreateImageControl(int id) { return AddImageControl(id, -1, 0, -300, 500, 30); }

LNativeView LWindow::AddImageControl(int id, int resourceId, int x, int y, int width, int height) {
  LNativeView control = AddImageControlAt(id, x, y, width, height);
  // Ids of 0 or less mean no image yet; SetImage or SetImageResource can supply one later.
  if (control && resourceId > 0) SetImageControlViewResource(control, resourceId);
  return control;
}

// Takes pixels counted from the top of the toolbar, as SetControlFrame does, whereas the button
// and text factories take points.
LNativeView LWindow::AddImageControlAt(int id, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  if (bTopLevel) y -= GetToolbarHeight(hView);
  double s = GetBackingScaleFactor();
  LNativeView control = NewImageControlView(0, 0, 0, 0, id);
  SetViewFrame(control, x / s, y / s, width / s, height / s);
  AddSubview(hView, control);
  return control;
}

void LWindow::SetImage(int id, LNativeImage image) {
  if (LNativeView control = ImageControlOf(this, id)) SetImageControlViewImage(control, image);
}

void LWindow::SetImageResource(int id, int resourceId) {
  if (LNativeView control = ImageControlOf(this, id)) SetImageControlViewResource(control, resourceId);
}

LNativeView LWindow::CreateDateTimePicker(int id) {
  LDateTimeStyle dateOnly;
  LNativeView picker = AddDateTimePicker(id, 0, 0, 500, &dateOnly);
  // The picker is created at the origin, then moved above the visible area to wait for the layout.
  if (picker) SetViewFrame(picker, 0, -300, 500, kDatePickerHeight);
  return picker;
}

LNativeView LWindow::AddDateTimePicker(int id, int x, int y, int width, const LDateTimeStyle* style) {
  if (!hView) return nullptr;
  LDateTimeStyle plain;
  // A null style stands for a default-constructed one, so the flags can be read below without
  // further tests.
  if (!style) style = &plain;
  LNativeView picker = NewDateTimePickerView(this, x, y, width, kDatePickerHeight, id);
  SetViewFrame(picker, x, y, width, kDatePickerHeight);
  // Only the low four bits count. Exactly 8 shows the time alone (0x0E), 9 shows date and time
  // (0xEE), and 0 shows the date alone (0xE0). Higher bits change nothing, so 0x18 acts like 8.
  bool timeOnly = (style->nFlags & 0xF) == 8;
  unsigned elements = timeOnly ? 0 : kYearMonthDay;
  if (style->nFlags & 8) elements |= kHourMinuteSecond;
  SetDateTimePickerViewElements(picker, elements);
  SetDateTimePickerViewStyle(picker, 0);
  AddSubview(hView, picker);
  return picker;
}

void LWindow::SetDatePickerDateOnly(int id) {
  // The element set is replaced, not extended, so a time part shown before disappears.
  if (LNativeView picker = DatePickerOf(this, id)) SetDateTimePickerViewElements(picker, kYearMonthDay);
}

void LWindow::SetDatePickerToday(int id) {
  LNativeView picker = DatePickerOf(this, id);
  if (!picker) return;
  SetDateTimePickerViewElements(picker, kYearMonthDay);
  // The value is the present moment, not midnight. The picker shows just the date, but the seconds
  // handed over include the time of day.
  SetDateTimePickerViewSeconds(picker, static_cast<int64_t>(std::time(nullptr)));
}

void LWindow::SetDateTime(int id, const time_t* time) {
  LNativeView picker = DatePickerOf(this, id);
  // A null time leaves the picker as it is; ClearDateTime is the call for emptying it.
  if (picker && time) SetDateTimePickerViewSeconds(picker, static_cast<int64_t>(*time));
}

void LWindow::ClearDateTime(int id) {
  if (LNativeView picker = DatePickerOf(this, id)) ClearDateTimePickerView(picker);
}

time_t LWindow::GetDateTime(int id) {
  LNativeView picker = DatePickerOf(this, id);
  // A missing picker gives 0, which is also a valid time, the start of the epoch, so callers
  // cannot tell the two apart by the result.
  return picker ? static_cast<time_t>(GetDateTimePickerViewSeconds(picker)) : 0;
}

void LWindow::SetDateTimeChangedCommand(int id, int command) {
  if (LNativeView picker = DatePickerOf(this, id)) SetViewCommandId(picker, command, &kDateChangedCommandKey);
}

// The width is 24 average characters in pixels and needs no picker: with a character width of 8 it
// is 192.
int LWindow::GetDatePickerWidth() { return RoundPixels(24 * fCharWidthPixels); }

int LWindow::GetDatePickerIdealWidth(int id) {
  LNativeView picker = DatePickerOf(this, id);
  // The view's ideal width is in points and is scaled to pixels for the layout, which works in
  // pixels.
  return picker ? RoundPixels(DateTimePickerViewIdealWidth(picker) * GetBackingScaleFactor()) : 0;
}
