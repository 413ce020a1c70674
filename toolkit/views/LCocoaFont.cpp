// Fonts of the toolkit over QFont: family, weight and size, the system font
// as the fallback for an unknown family.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LGuiFont.h"

// Builds the QFont behind an LGuiFont from pixel sizes, page units, a control's current font or a
// description. Most initialisers work out a point size and end in CreateNSFont, which replaces the
// owned font and falls back to the system font; InitPageFont builds its own because it sizes in
// pixels. Underline and strike-through stay as flags beside the font and are not written to the
// QFont. Copies are deep, so two LGuiFont objects never share one.
void LNativeFontDeleter::operator()(QFont* font) const { delete font; }

namespace {

QFont SystemFont() { return qApp ? QApplication::font() : QFont(); }

float SystemFontSize() { return static_cast<float>(SystemFont().pointSizeF()); }

// Weight 100..900 as Qt's weight (the same scale).
QFont::Weight QtWeight(int weight) { return static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)); }

}  // namespace

LGuiFont::LGuiFont() = default;

LGuiFont::LGuiFont(int pixelSize, bool bold, bool underlineFlag, bool italic, const char* family, bool strike)
    : underline(underlineFlag), strikeThrough(strike) {
  CreateNSFont(family, bold, italic, 0, pixelSize / GetFontHeightScale());
}

LGuiFont::~LGuiFont() = default;

LGuiFont::LGuiFont(const LGuiFont& other) { Assign(other); }

LGuiFont& LGuiFont::operator=(const LGuiFont& other) {
  if (this != &other) Assign(other);
  return *this;
}

// A null or empty family, or one the font database lacks, ends in the system font branch. For a
// family that is found, a non-zero weight wins over the bold flag.
void LGuiFont::CreateNSFont(const char* family, bool bold, bool italic, int weight, float pointSize) {
  font.reset();
  // Qt rejects point sizes of zero or less, so these become 1.
  float size = pointSize > 0 ? pointSize : 1;
  if (family && *family && std::string_view(family) != ".AppleSystemUIFont") {
    QString name = QString::fromUtf8(family);
    // QFont accepts an unknown name and silently substitutes another face; asking first keeps the
    // system flag truthful.
    if (QFontDatabase::hasFamily(name)) {
      system = false;
      QFont made(name);
      made.setPointSizeF(size);
      made.setItalic(italic);
      made.setWeight(weight ? QtWeight(weight) : (bold ? QFont::Bold : QFont::Normal));
      font.reset(new QFont(made));
      return;
    }
  }
  system = true;
  QFont made = SystemFont();
  made.setPointSizeF(size);
  made.setBold(bold);
  made.setItalic(italic);
  font.reset(new QFont(made));
}

// Takes unitSize as pixels, without the height scale. A missing name selects the system font, but
// an unknown one is kept; weight 0 means 400.
void LGuiFont::InitPageFont(const char* family, int unitSize, int weight) {
  underline = false;
  strikeThrough = false;
  // Qt asks fontconfig for the family's substitutes when no face carries the
  // name itself.
  const QString name = QString::fromUtf8(family ? family : "");
  system = name.isEmpty();
  QFont made = system ? SystemFont() : QFont(name);
  made.setPixelSize(std::max(unitSize, 1));
  made.setWeight(QtWeight(weight ? weight : 400));
  made.setItalic(false);
  font.reset(new QFont(made));
}

// The unnamed integer is ignored. Bold is passed as false because the weight carries it.
void LGuiFont::InitWithWeight(int pixelSize, int weight, int, bool underlineFlag, bool italic, const char* family,
                              bool strike) {
  system = true;
  underline = underlineFlag;
  strikeThrough = strike;
  CreateNSFont(family, false, italic, weight, pixelSize / GetFontHeightScale());
}

void LGuiFont::InitSystemFont(QWidget* view, int extraPixels, bool bold, bool underlineFlag) {
  underline = underlineFlag;
  double scale = GetViewBackingScale(view);
  // The extra pixels are converted to points, while the system size is multiplied by the view's
  // scale: 10 points at scale 2 with no extra gives 20.
  CreateNSFont(nullptr, bold, false, 0,
               static_cast<float>(extraPixels / GetFontHeightScale() + SystemFontSize() * scale));
}

// Only choices set to kFontKeep read the control's font. The family is not inherited: a null one
// gives the system font. The size is multiplied, so 12 points with factor 1.5 becomes 18.
void LGuiFont::InitFromControl(QWidget* control, const char* family, LFontChoice bold, LFontChoice italic,
                               LFontChoice underlineChoice, float sizeFactor, LFontChoice strikeChoice) {
  // Without a control there is no font and both flags are off.
  LGuiFont current;
  if (control) GetControlFont(control, &current);
  const bool hasFont = current.font != nullptr;
  auto choose = [](LFontChoice choice, bool kept) { return choice == kFontKeep ? kept : choice == kFontOn; };
  bool isBold = choose(bold, hasFont && current.font->bold());
  bool isItalic = choose(italic, hasFont && current.font->italic());
  underline = choose(underlineChoice, current.underline);
  strikeThrough = choose(strikeChoice, current.strikeThrough);
  float size = (hasFont ? current.GetPointSize() : SystemFontSize()) * sizeFactor;
  CreateNSFont(family, isBold, isItalic, 0, size);
}

void LGuiFont::InitFromControlFont(QWidget* control, int extraPixels, bool bold, bool underlineFlag) {
  underline = underlineFlag;
  LGuiFont current;
  GetControlFont(control, &current);
  const QFont used = control && current.font ? *current.font : SystemFont();
  float size = static_cast<float>(used.pointSizeF()) + extraPixels / GetFontHeightScale();
  // Held in a local because constData() points into it during the call below.
  QByteArray family = used.family().toUtf8();
  CreateNSFont(control ? family.constData() : nullptr, bold, false, 0, size);
}

// A null description leaves the font as it was. The size loses its fraction and counts as pixels,
// as in the constructor used here.
void LGuiFont::InitFromDescription(const LFontDescription* description) {
  if (!description) return;
  LGuiFont made(static_cast<int>(description->size), (description->flags & kFontBold) != 0,
                (description->flags & kFontUnderline) != 0, (description->flags & kFontItalic) != 0, description->face,
                (description->flags & kFontStrikeThrough) != 0);
  Assign(made);
}

void LGuiFont::Assign(const LGuiFont& other) {
  font.reset(other.font ? new QFont(*other.font) : nullptr);
  system = other.system;
  underline = other.underline;
  strikeThrough = other.strikeThrough;
}

// Returns 0 without a font, and Qt's -1 for one sized in pixels, as InitPageFont makes.
float LGuiFont::GetPointSize() const { return font ? static_cast<float>(font->pointSizeF()) : 0; }

bool LGuiFont::IsBold() const { return font && font->bold(); }

bool LGuiFont::IsItalic() const { return font && font->italic(); }

// This is the advance width, so trailing spaces count.
float LGuiFont::MeasureTextWidth(const char* text) const {
  if (!font || !text || !*text) return 0;
  return static_cast<float>(QFontMetricsF(*font).horizontalAdvance(QString::fromUtf8(text)));
}
