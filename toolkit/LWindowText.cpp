// The text of controls, showing and hiding them, and measuring text in their
// fonts (widths, wrapped heights, ascender and descender) in pixels.
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintContext.h"

namespace {

// The view whose font measures for the id: the label font (null) for ids
// below 1; false when the control is missing or has no font.
bool FontViewForId(LWindow* window, int id, LNativeView* view) {
  *view = nullptr;
  if (id < 1) return true;
  LNativeView control = FindControlById(window->hView, id);
  // The view is still null on this path, which lets a caller go on with the label font if it wants
  // to.
  if (!control || !ViewHasFont(control)) return false;
  *view = control;
  return true;
}

}  // namespace

void LWindow::ShowControl(int id, bool show) { ShowControlView(FindControlById(hView, id), show); }

bool LWindow::IsControlVisible(int id) { return IsControlViewVisible(FindControlById(hView, id)); }

void LWindow::GetStaticTextLong(int id, LString* text) {
  if (!text) return;
  text->Clear();
  GetStaticViewTextLong(FindControlById(hView, id), text);
}

// The buffer must hold kShortTextSize characters, since that is the size passed on. Blanks are
// trimmed in place.
void LWindow::GetTrimmedControlText(int id, char* buffer) {
  if (!buffer) return;
  GetControlText(id, buffer, static_cast<int>(kShortTextSize));
  TrimBlanks(buffer);
}

void LWindow::SetInputPrompt(int id, const char* text) {
  // An edit view's text lies in a view of its own within the control.
  LNativeView edit = GetEditView(id);
  SetTextInputPrompt(edit ? edit : FindControlById(hView, id), text);
}

void LWindow::SetAmountInput(int id) { SetTextInputSelectsAllOnClickIn(FindControlById(hView, id)); }

// Points times the scale, rounded up so that the last glyph is not cut: 40.3 points at scale 2
// make 80.6 and return 81. A control without a font gives 0 here, while the height methods fall
// back to the label font.
int LWindow::MeasureTextWidth(int id, const char* text) {
  LNativeView view = nullptr;
  if (!FontViewForId(this, id, &view)) return 0;
  return static_cast<int>(std::ceil(GetBackingScaleFactor() * MeasureViewTextWidthPoints(view, text)));
}

// Measures what the control displays. MeasureTextWidth looks the control up again and gives 0 if
// it has no font.
int LWindow::GetControlTextWidth(int id) {
  LString text;
  LNativeView view = FindControlById(hView, id);
  if (!view || !GetViewDisplayText(view, &text) || text.IsEmpty()) return 0;
  return MeasureTextWidth(id, text.c_str());
}

// Each line takes the point size, and a gap of a third of it, rounded down, lies above, between
// and below the lines. Two lines at 13 points are 2 * 13 + 3 * 4 = 38 points, or 76 pixels at
// scale 2.
int WrappedTextHeight(int lineCount, double pointSize, double scale) {
  if (lineCount <= 0) return 0;
  double height = lineCount * pointSize + (lineCount + 1) * std::floor(pointSize / 3);
  return static_cast<int>(std::ceil(scale * height));
}

// The wrap width comes in pixels and is divided by the scale, because lines are counted in points.
// The scale is that of the font view, not of a window as in the methods below.
int MeasureWrappedTextHeight(LNativeView fontView, const char* text, int wrapWidth) {
  double scale = GetBackingScaleFactor(fontView);
  int lines = CountWrappedLines(fontView, text, wrapWidth / scale);
  return WrappedTextHeight(lines, GetViewFontPointSize(fontView), scale);
}

int LWindow::MeasureLabelTextHeight(const char* text, int width) {
  double scale = GetBackingScaleFactor();
  return WrappedTextHeight(CountWrappedLines(nullptr, text, width / scale), GetViewFontPointSize(nullptr), scale);
}

int LWindow::MeasureTextHeightInControlFont(int id, const char* text, int width) {
  LNativeView view = nullptr;
  // Checked first because FontViewForId answers false both for a missing control, which must give
  // 0, and for one without a font, which must still be measured.
  if (id >= 1 && !FindControlById(hView, id)) return 0;
  // A control without a font of its own measures in the label font.
  if (!FontViewForId(this, id, &view)) view = nullptr;
  double scale = GetBackingScaleFactor();
  return WrappedTextHeight(CountWrappedLines(view, text, width / scale), GetViewFontPointSize(view), scale);
}

// Empty text is not returned early as in GetControlTextHeight; the line count decides its height.
int LWindow::GetStaticTextHeight(int id, int width) {
  LString text;
  GetStaticViewTextLong(FindControlById(hView, id), &text);
  return MeasureTextHeightInControlFont(id, text.c_str(), width);
}

int LWindow::GetControlTextHeight(int id, int width) {
  LString text;
  LNativeView view = FindControlById(hView, id);
  if (!view || !GetViewDisplayText(view, &text) || text.IsEmpty()) return 0;
  return MeasureTextHeightInControlFont(id, text.c_str(), width);
}

void LWindow::GetControlFontMetrics(int id, int* ascender, int* descender) {
  if (ascender) *ascender = 0;
  if (descender) *descender = 0;
  LNativeView view = FindControlById(hView, id);
  if (!view || !ViewHasFont(view)) return;
  double ascent = 0, descent = 0, scale = GetBackingScaleFactor();
  GetViewFontAscentDescent(view, &ascent, &descent);
  if (ascender) *ascender = static_cast<int>(std::ceil(scale * ascent));
  if (descender) *descender = static_cast<int>(std::ceil(scale * descent));
}

void LWindow::SetStaticTextColor(int id, const LRGBColor& color) {
  LNativeView control = FindControlById(hView, id);
  if (!control || !IsStaticTextView(control)) return;
  // The low 8 bits of a channel are dropped and the rest is mapped to 0 to 1: 0x8000 becomes 128 /
  // 255, about 0.5, and 0xFFFF becomes 1.
  SetStaticTextViewColor(control, (color.red >> 8) / 255.0, (color.green >> 8) / 255.0, (color.blue >> 8) / 255.0);
}

void LWindow::SelectAllText(int id) {
  // A text field selects only while it is being edited; an edit view always.
  LNativeView control = FindControlById(hView, id);
  if (control && IsTextFieldView(control)) control = GetActiveFieldEditor(id);
  SelectAllViewText(control);
}

void LWindow::InitFontScaled(LGuiFont* font, const char* family, LFontChoice bold, LFontChoice italic,
                             LFontChoice underline, float size, LFontChoice strikeThrough) {
  if (!font) return;
  // The size is brought to pixels before the font is set up: 1.5 at scale 2 is passed as 3. The
  // null control means that no view of this window lends its font.
  float factor = size * static_cast<float>(GetBackingScaleFactor());
  font->InitFromControl(nullptr, family, bold, italic, underline, factor, strikeThrough);
}
