// The window's edit-view operations by control id.
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LEditView.h"

// Edit views are added to the window's own view and found again by id; without that view nothing
// is made and null comes back.
LNativeView LWindow::AddEditView(int id, const LEditFlags* flags, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  LNativeView view = NewEditView(this, x, y, width, height, id, flags);
  AddSubview(hView, view);
  SetViewFrame(view, x, y, width, height);
  return view;
}

LNativeView LWindow::CreateEditView(int id, const LEditFlags* flags) {
  return AddEditView(id, flags, 0, -300, 500, 30);
}

// A control of another kind with this id gives null too.
LNativeView LWindow::GetEditView(int id) {
  LNativeView view = FindControlById(hView, id);
  return view && IsEditView(view) ? view : nullptr;
}
