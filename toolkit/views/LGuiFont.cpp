// Fonts of the toolkit: measures of the system font.
#include "toolkit/views/LGuiFont.h"

#include "toolkit/cocoa/LMacWindowServices.h"

float GetFontHeightScale() {
  static const float scale = [] {
    float width = 0, height = 0;
    GetSystemFontCharSize(&width, &height);
    float size = GetSystemFontPointSize();
    float ratio = size > 0 ? height / size : 0;
    return ratio > 0 ? ratio : 1.3076923f;
  }();
  return scale;
}
