// The progress dialog: its window, the modal session its waits run, and the
// reports of the task context.
#include "toolkit/LProgressDialog.h"

#include <algorithm>

#include "toolkit/LMessageBox.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"

namespace {

// Shows a small modal window while a long operation runs on the main thread, and is itself the
// task context through which that operation reports. Run goes through Create, BeginModal, RunTask
// and EndModal in turn; Show stops after BeginModal and leaves the ending to the caller.
// Cancelling does not interrupt anything: it sets the shared flag stop, which the operation has to
// test. LProgressDialogWithParent differs in that its Close really takes the window down.
int Round(double value) { return static_cast<int>(value + 0.5); }

// The line at the foot of the window.
constexpr const char* kCredit = "Pursewell \xE2\x80\x94 personal finance";

bool IsWindowLive(LWindow* window) { return window && window->hView && window->IsLive(); }

}  // namespace

// pWindow points the inherited task context at this very dialog, so its waits serve this window.
// The message is kept by pointer and must outlive the dialog.
LProgressDialog::LProgressDialog(const char* messageText) : message(messageText ? messageText : "") { pWindow = this; }

// The session is ended while its window still exists; only then is the window destroyed.
LProgressDialog::~LProgressDialog() {
  if (bSession) EndModalSession();
  if (hView && IsLive()) Destroy();
}

LTaskResult LProgressDialog::Run(LNativeView view) {
  if (!Create(view, false)) return kTaskFailed;
  BeginModal();
  const LTaskResult result = RunTask();
  EndModal();
  return result;
}

// After true the caller owes an EndModal; after false no session was begun.
bool LProgressDialog::Show(LNativeView view) {
  if (!Create(view, false)) return false;
  BeginModal();
  return true;
}

// Without a view the current modal window's content view serves as parent. A view inside a child
// window leads to its top-level window. parentWindow is overwritten here, also when a subclass had
// set it.
bool LProgressDialog::Create(LNativeView view, bool withExtraLine) {
  extraLine = withExtraLine;
  parentView = view ? view : GetModalWindowContentView();
  parentWindow = nullptr;
  if (parentView) {
    parentWindow = GetViewWindow(parentView);
    if (parentWindow && !parentWindow->bTopLevel) {
      if (LWindow* top = parentWindow->GetTopLevelWindow()) parentWindow = top;
    }
  }
  CreateWindow();
  return hWindow != nullptr;
}

void LProgressDialog::CreateWindow() {
  // One by one pixel is only a start: the real size needs the character metrics, which are read
  // after the window exists.
  CreateNativeWindow(1, 1, kWindowStyleTitled | kWindowStyleClosable, false, parentView);
  if (!hWindow) return;
  double W = fCharWidthPixels, H = fCharHeightPixels, s = GetBackingScaleFactor();
  int line = Round(1.23 * H), gap = Round(0.59 * H), top = Round(0.94 * H), margin = Round(2 * W);
  int width = Round(55 * W);
  // With H = 16 the height is 120; the extra line adds a gap of 9 and a line of 20, making 149.
  int height = Round(7.5 * H) + (extraLine ? gap + line : 0);
  ResizeWindow(width, height, false);
  SetNativeWindowStyleMask(hWindow, GetNativeWindowStyleMask(hWindow) & ~kWindowStyleClosable);
  SetTitle(message);

  int icon = static_cast<int>(64 * s);
  // The image view is placed in points, while margin and top are pixels, hence the division by the
  // scale.
  AddSubview(hView, NewImageView(Round(margin / s), Round(top / s), 64, 64, kIdProgressIcon, imageResourceId));
  int textX = icon + Round(1.25 * W) + margin;
  // What remains beside the icon, with a margin at both ends: W = 7 at scale 1 gives 385 - 9 - 64
  // - 28 = 284, starting at 87 and ending 14 before the edge.
  int textWidth = width - Round(1.25 * W) - icon - 2 * margin;
  LStaticStyle tail;
  tail.nEllipsis = 2;
  CreateStaticTextWithStyle(kIdProgressStatus1, "", &tail);
  MoveControl(kIdProgressStatus1, textX, top, textWidth, line);
  CreateStaticTextWithStyle(kIdProgressStatus2, "", &tail);
  MoveControl(kIdProgressStatus2, textX, top + line, textWidth, line);
  int barY = top + line + line + gap;
  CreateProgressBar(kIdProgressBar);
  MoveControl(kIdProgressBar, textX, barY, textWidth, std::max(Round(0.35 * H), static_cast<int>(6 * s)));
  if (extraLine) {
    CreateStaticTextWithStyle(kIdProgressExtraLine, "", &tail);
    MoveControl(kIdProgressExtraLine, textX, barY + gap + Round(0.35 * H), textWidth, line);
  }
  CreateButton(kCmdCancel, "Cancel");
  SetDefaultButton(kCmdCancel);
  SetCancelButton(kCmdCancel);
  PlaceStandardButtons(0, 0, width, height);
  CreateStaticText(kIdProgressCredit, kCredit);
  int creditWidth = RoundPixels(MeasureViewTextWidthPoints(nullptr, kCredit) * s) + Round(W);
  MoveControl(kIdProgressCredit, textX, height - top - line, creditWidth, line);

  if (hWindowManager) SetWindowClosesByEscape(hWindowManager, true);
  SetNativeWindowLevel(hWindow, kModalPanelWindowLevel);
  SetNativeWindowEnabled(hWindow, true);
  // Called once the controls exist, so an override can find and change them before the window
  // appears.
  OnInitDialog();
  bShown = true;
  if (parentWindow && parentWindow->hWindow)
    CenterOnParent();
  else
    CenterOnScreen();
  // Qualified because this class's own Show, which takes a view, hides the one of LWindow.
  LWindow::Show(true);
  OnUpdateControls();
}

// Only a live parent gets the window as its child; attached records this for EndModal. The session
// begins in either case.
void LProgressDialog::BeginModal() {
  if (IsWindowLive(parentWindow) && hWindow) {
    if (!parentWindow->IsEnabled() || !parentWindow->IsVisible()) parentWindow->Show(true);
    if (parentWindow->hWindow) {
      AttachChildWindow(parentWindow->hWindow, hWindow);
      attached = true;
    }
  }
  BeginModalSession();
}

// Undoes BeginModal in reverse: the window leaves its parent while both native windows exist, then
// the session ends, then the window is destroyed. Without a view it only clears attached.
void LProgressDialog::EndModal() {
  if (attached && IsWindowLive(parentWindow) && parentWindow->hWindow && hWindow)
    DetachChildWindow(parentWindow->hWindow, hWindow);
  attached = false;
  if (hView) {
    EndModalSession();
    Destroy();
    stop = true;
  }
}

// The disabled button shows that the request was taken. stop is set even when no Cancel button is
// found.
void LProgressDialog::RequestStop() {
  if (LNativeView cancel = FindControlById(hView, kCmdCancel)) {
    SetViewEnabled(cancel, false);
    RedrawView(cancel);
  }
  stop = true;
}

// The window stays up because the operation may still report into its controls; the code is
// ignored.
void LProgressDialog::EndDialog(int) { RequestStop(); }

void LProgressDialog::Close() { RequestStop(); }

// Does not touch stop, so whether the operation goes on after an error is its own decision.
void LProgressDialog::ReportError(const char* text) {
  LMessageBox box(hView, text, message);
  CopyStringBounded(box.button1, "Continue", sizeof box.button1);
  box.style = kAlertStyleCritical;
  box.Show();
}

void LProgressDialog::SetStatusText(const char* text, int line) {
  if (line != 0 && line != 1) return;
  int id = line == 0 ? kIdProgressStatus1 : kIdProgressStatus2;
  SetStaticText(id, text);
  if (LNativeView view = FindControlById(hView, id)) SetViewEnabled(view, true);
}

void LProgressDialog::SetProgress(double fraction) { SetProgressValue(kIdProgressBar, fraction); }

// Forwards to the virtual StartIndeterminate, so a subclass that overrides that one also changes
// what the task context's call does.
void LProgressDialog::BeginIndeterminate() { StartIndeterminate(); }

void LProgressDialog::EndIndeterminate() { StopIndeterminate(); }

void LProgressDialog::StartIndeterminate() { StartIndeterminateProgress(kIdProgressBar); }

void LProgressDialog::StopIndeterminate() { StopIndeterminateProgress(kIdProgressBar); }

// The parent is forgotten last, since EndModal needs it to detach the window.
void LProgressDialog::CloseAndDetachParent() {
  EndModal();
  parentWindow = nullptr;
}

LProgressDialogWithParent::LProgressDialogWithParent(const char* messageText, LWindow* parent)
    : LProgressDialog(messageText) {
  parentWindow = parent;
}

// The base destructor ends the session and destroys the window but does not detach it from the
// parent, so EndModal has to run here first.
LProgressDialogWithParent::~LProgressDialogWithParent() {
  EndModal();
  parentWindow = nullptr;
}

// A null view makes Create fall back to the modal window's content view.
bool LProgressDialogWithParent::Show() { return Show(IsWindowLive(parentWindow) ? parentWindow->hView : nullptr); }

// Also drops the parent, so a later Show no longer opens over it.
void LProgressDialogWithParent::Close() { CloseAndDetachParent(); }
