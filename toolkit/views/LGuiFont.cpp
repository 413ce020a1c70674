// Fonts of the toolkit: measures of the system font.
#include "toolkit/views/LGuiFont.h"

#include <cmath>

#include "toolkit/cocoa/LMacWindowServices.h"

namespace {

constexpr float kDefaultFontHeightScale = 1.3076923f;  // 17 / 13
constexpr float kNearZero = 1.1920929e-07f;

// -1 until measured; an unmeasurable system font leaves it so, to be
// measured again on the next call.
float gFontHeightScale = -1;

}  // namespace

float GetFontHeightScale() {
  if (gFontHeightScale > 0) return gFontHeightScale;
  const float size = GetSystemFontPointSize();
  if (std::fabs(size) <= kNearZero) return kDefaultFontHeightScale;
  float width = 0, height = 0;
  MeasureSystemFontSample(&width, &height);
  const float ratio = height / size;
  if (std::fabs(ratio) <= kNearZero) return kDefaultFontHeightScale;
  gFontHeightScale = ratio;
  return ratio;
}
