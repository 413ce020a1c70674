#include "toolkit/views/LPaintControl.h"

#include <QWidget>

#include "toolkit/cocoa/LAssociatedData.h"

LPaintControl::~LPaintControl() { Detach(); }

void LPaintControl::OnCommand(int, int) {}

void LPaintControl::AttachToView(LWindow* window, LNativeView view) {
  Detach();
  if (!view) return;
  hView = view;
  pWindow = window;
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(this), view, &kAssocPaintControlKey);
}

void LPaintControl::Detach() {
  if (!hView) return;
  if (LAssociatedData::getDataForObject(hView, &kAssocPaintControlKey) == reinterpret_cast<uintptr_t>(this))
    LAssociatedData::setData(0, hView, &kAssocPaintControlKey);
  hView = nullptr;
  pWindow = nullptr;
}
