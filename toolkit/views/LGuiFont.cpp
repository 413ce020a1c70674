#include "toolkit/views/LGuiFont.h"

#include <QApplication>
#include <QFont>

#include "toolkit/cocoa/LMacWindowManager.h"

float GetFontHeightScale() {
  static const float scale = [] {
    float width = 0, height = 0;
    GetSystemFontCharSize(&width, &height);
    float size = static_cast<float>(QApplication::font().pointSizeF());
    float ratio = size > 0 ? height / size : 0;
    return ratio > 0 ? ratio : 1.3076923f;
  }();
  return scale;
}
