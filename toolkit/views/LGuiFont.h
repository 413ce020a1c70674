// Fonts of the toolkit: a native font with the underline and strike-through
// flags drawing reads beside it. Sizes are character heights in pixels,
// turned into point sizes by the font height scale.
#pragma once
#include <memory>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// Ratio of the system font's line height to its size, measured once;
// 1.3076923 when it cannot be measured.
float GetFontHeightScale();

// Frees a native font (the native side knows its type).
struct LNativeFontDeleter {
  void operator()(LNativeFont font) const;
};

// A stored font description.
struct LFontDescription {
  char face[kShortTextSize];
  float size;  // character height in pixels
  int reserved1;
  float reserved2;
  int flags;  // kFontBold | kFontItalic | kFontUnderline | kFontStrikeThrough
};
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;
constexpr int kFontUnderline = 4;
constexpr int kFontStrikeThrough = 8;

// A font style (bold, italic, underline, strike-through) as a font made from
// another takes it: kept as the other font has it, set off, or set on.
enum LFontChoice : int { kFontKeep = 0, kFontOff = 1, kFontOn = 2 };

class LGuiFont {
 public:
  // No font yet (the system flag set); the constructor with a size makes one.
  LGuiFont();
  LGuiFont(int pixelSize, bool bold, bool underline, bool italic, const char* family, bool strikeThrough);
  ~LGuiFont();
  LGuiFont(const LGuiFont& other);
  LGuiFont& operator=(const LGuiFont& other);

  // Makes the native font of the family at the point size; an empty,
  // unknown or null family gives the system font. Weight 100 to 900, 0 none.
  void CreateNSFont(const char* family, bool bold, bool italic, int weight, float pointSize);
  void InitWithWeight(int pixelSize, int weight, int unused, bool underline, bool italic, const char* family,
                      bool strikeThrough);
  // A font for drawn pages: its em is the given number of drawing units
  // whatever the device's resolution (printed and PDF pages are laid out in
  // units of the page, not of the screen). The family goes through the
  // system's font substitution (Helvetica finds its metric-compatible face);
  // the system font's family when nothing matches. Weight 100 to 900.
  void InitPageFont(const char* family, int unitSize, int weight);
  // The system font of its size times the view's backing scale, plus extra pixels.
  void InitSystemFont(LNativeView view, int extraPixels, bool bold, bool underline);
  // Bold, italic, underline and strike-through each kept as the control's
  // font has it, or set off or on. The size is the control font's times the
  // factor.
  void InitFromControl(LNativeView control, const char* family, LFontChoice bold, LFontChoice italic,
                       LFontChoice underline, float sizeFactor, LFontChoice strikeThrough);
  // The control's family at its size plus extra pixels.
  void InitFromControlFont(LNativeView control, int extraPixels, bool bold, bool underline);
  void InitFromDescription(const LFontDescription* description);
  void Assign(const LGuiFont& other);

  // The font's point size (0 without a font).
  float GetPointSize() const;
  bool IsBold() const;
  bool IsItalic() const;
  // The width of the text on one line in this font, in the pixels the font
  // draws in (0 without a font).
  float MeasureTextWidth(const char* text) const;

  std::unique_ptr<QFont, LNativeFontDeleter> font;  // null before one is made
  bool system = true;                               // the system font: asked for, or the fallback
  bool underline = false;                           // text drawn with the font is underlined
  bool strikeThrough = false;                       // text drawn with the font is struck through
};

// The control's current font (the label font when it has none or there is
// no control), with its underline and strike-through, and whether it is the
// system font.
void GetControlFont(LNativeView control, LGuiFont* font);
// The font of the view: its control font.
void GetViewFont(LNativeView view, LGuiFont* font);
// Gives the view the font with its underline and strike-through; views
// without a font and fonts without a native font are left alone.
void SetViewFont(LNativeView view, const LGuiFont* font);
