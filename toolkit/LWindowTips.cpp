// Bubble tips and tool tips of a window: the validation balloon that points
// at a control or a screen position (one per window, moving from control to
// control), tip windows held by callers, and the tool tips of controls with
// their keyboard shortcuts.
#include "foundation/LFormat.h"
#include "toolkit/LKey.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

// The tip owns its native window. It is made on first use by ShowToolTip or SetToolTipText, so a
// tip that was never used has nothing to delete.
LToolTip::~LToolTip() {
  if (cocoaTipImpl) DeleteTooltipWindow(cocoaTipImpl);
}

// The old balloon is hidden before the new target is looked up, so an unknown id leaves no balloon
// pointing at the previous control.
void LWindow::ShowBubbleTip(BubbleTip* tip, int id, const char* text, int, const char*) {
  if (!tip || !IsLive()) return;
  // The handle can outlast the native window, so existence is tested rather than null, and a new
  // window replaces a lost one.
  if (!TooltipWindowExists(tip->hTipWindow)) tip->hTipWindow = NewTooltipWindow(hView, true);
  HideBubbleTip(tip);
  tip->hTarget = FindControlById(hView, id);
  if (!tip->hTarget) return;
  SetBubbleTipText(tip, text);
  ShowBubbleTipAtControl(tip);
}

// Makes the tip window if needed, so it can be called before anything was shown. It does not show
// the tip.
void LWindow::SetBubbleTipText(BubbleTip* tip, const char* text) {
  if (!tip || !IsLive()) return;
  if (!TooltipWindowExists(tip->hTipWindow)) tip->hTipWindow = NewTooltipWindow(hView, true);
  AttachTooltipToWindowOf(tip->hTipWindow, hView);
  SetTooltipText(tip->hTipWindow, text);
}

// Relies on the tip window and target set by ShowBubbleTip. The tip is moved before it is shown,
// so it does not appear at its old place first. While this window is hidden, the tip is hidden
// too.
void LWindow::ShowBubbleTipAtControl(BubbleTip* tip) {
  if (!tip || !IsLive() || !tip->hTipWindow || !tip->hTarget) return;
  AttachTooltipToWindowOf(tip->hTipWindow, hView);
  if (IsVisible()) {
    MoveTooltipToControl(tip->hTipWindow, tip->hTarget);
    ShowTooltipWindow(tip->hTipWindow);
  } else {
    HideTooltipWindow(tip->hTipWindow);
  }
}

// Uses the window's own balloon. The text must be set first, because that step creates the tip
// window and ShowBubbleTipAtScreenPixel returns at once without one.
void LWindow::ShowBubbleTipAtPoint(const char* text, int x, int y) {
  if (!IsLive()) return;
  HideBubbleTip(&bubbleTip);
  SetBubbleTipText(&bubbleTip, text);
  ShowBubbleTipAtScreenPixel(&bubbleTip, x, y);
}

void LWindow::ShowBubbleTipAtScreenPixel(BubbleTip* tip, int x, int y) {
  if (!tip || !IsLive() || !tip->hTipWindow) return;
  AttachTooltipToWindowOf(tip->hTipWindow, hView);
  if (IsVisible()) {
    MoveTooltipToScreenPixel(tip->hTipWindow, x, y);
    ShowTooltipWindow(tip->hTipWindow);
  } else {
    HideTooltipWindow(tip->hTipWindow);
  }
}

// The point is in client pixels of the window's view and is turned into screen pixels, which
// ShowToolTip expects.
void LWindow::ShowToolTipAtClientPoint(LToolTip* tip, int, const char* text, int x, int y) {
  if (!tip || !IsLive()) return;
  int screenX = 0, screenY = 0;
  ClientPixelToScreenPixel(hView, x, y, &screenX, &screenY);
  ShowToolTip(tip, text, screenX, screenY);
}

// The text goes in before MoveToolTip, which also makes the tip visible, so the old text is not
// seen at the new place.
void LWindow::ShowToolTip(LToolTip* tip, const char* text, int x, int y) {
  if (!tip || !IsLive()) return;
  if (!TooltipWindowExists(tip->cocoaTipImpl)) tip->cocoaTipImpl = NewTooltipWindow(hView, false);
  SetToolTipText(tip, text);
  MoveToolTip(tip, x, y);
}

void LWindow::SetToolTipText(LToolTip* tip, const char* text) {
  if (!tip || !IsLive()) return;
  if (!TooltipWindowExists(tip->cocoaTipImpl)) tip->cocoaTipImpl = NewTooltipWindow(hView, false);
  AttachTooltipToWindowOf(tip->cocoaTipImpl, hView);
  SetTooltipText(tip->cocoaTipImpl, text);
}

// Moving also shows: a call after HideToolTip brings the tip back if the window is visible.
void LWindow::MoveToolTip(LToolTip* tip, int x, int y) {
  if (!tip || !IsLive() || !tip->cocoaTipImpl) return;
  AttachTooltipToWindowOf(tip->cocoaTipImpl, hView);
  if (IsVisible()) {
    MoveTooltipToScreenPixel(tip->cocoaTipImpl, x, y);
    ShowTooltipWindow(tip->cocoaTipImpl);
  } else {
    HideToolTip(tip);
  }
}

void LWindow::HideToolTip(LToolTip* tip) {
  if (tip && IsLive() && tip->cocoaTipImpl) HideTooltipWindow(tip->cocoaTipImpl);
}

// The first table entry whose command equals the control id supplies the shortcut; later matches
// are ignored. The text "Save" with a key named F5 becomes "Save (F5)", and null text leaves just
// the part with the key.
void LWindow::SetToolTip(int id, const char* text, const LKeyToCommandMap* table, int count) {
  if (!IsLive()) return;
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  for (int i = 0; table && i < count; ++i) {
    if (table[i].nCommand != id) continue;
    char keyName[kShortTextSize];
    table[i].key.GetShortcutText(keyName);
    char tipText[kShortTextSize];
    SNPrintf(tipText, sizeof tipText, "%s (%s)", text ? text : "", keyName);
    SetViewToolTipText(control, tipText);
    return;
  }
  SetViewToolTipText(control, text);
}

// Each record searches the table from its start. A record whose control is missing is passed over
// and the rest still apply.
void LWindow::SetToolTips(const LToolTipRecord* records, int count, const LKeyToCommandMap* table, int tableCount) {
  for (int i = 0; records && i < count; ++i) SetToolTip(records[i].nControlId, records[i].pszText, table, tableCount);
}
