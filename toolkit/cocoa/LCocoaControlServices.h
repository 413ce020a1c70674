// The native side's services for image controls, date pickers, value boxes
// and input formatters as the portable toolkit calls them, with opaque
// handles only (compiles without Qt). Sizes in points unless a comment says
// pixels. Main thread only.
#pragma once
#include <cstdint>

#include "toolkit/LNativeHandles.h"
#include "toolkit/LWindow.h"

// Image controls (LCocoaImageControlImpl).
LNativeView NewImageControlView(int x, int y, int width, int height, int id);
bool IsImageControlView(LNativeView view);
void SetImageControlViewResource(LNativeView view, int resourceId);
// A copy of the image (null: none) is shown.
void SetImageControlViewImage(LNativeView view, LNativeImage image);

// Date and time pickers (LCocoaDateTimeImpl). Seconds since 1970; the
// picker shows local time.
LNativeView NewDateTimePickerView(LWindow* window, int x, int y, int width, int height, int id);
bool IsDateTimePickerView(LNativeView view);
void SetDateTimePickerViewElements(LNativeView view, unsigned elements);
void SetDateTimePickerViewStyle(LNativeView view, int style);
// Sets the value without sending the date-changed command.
void SetDateTimePickerViewSeconds(LNativeView view, int64_t seconds);
// Shows no date until the user picks or types one; the picker's seconds are
// 0 meanwhile.
void ClearDateTimePickerView(LNativeView view);
// Whole seconds (fractions dropped); 0 for a view that is no picker.
int64_t GetDateTimePickerViewSeconds(LNativeView view);
// The width (points) that shows any date of the picker's format whole; 0
// for a view that is no picker.
int DateTimePickerViewIdealWidth(LNativeView view);

// Static texts: a framed value box, and the background colour (8-bit
// components; alpha 0 draws none).
void SetStaticTextViewBezeled(LNativeView view, bool bezeled);
void SetStaticTextViewBackground(LNativeView view, int red, int green, int blue, int alpha);

// The window's filter becomes the formatter of a text field, unless the
// field checks numbers; false when the view takes no formatter.
bool SetTextFieldViewFilter(LNativeView view, LEditFilterFunction filter, LWindow* window);
