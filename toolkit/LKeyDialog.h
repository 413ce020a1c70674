// Dialogs with handler parts: LKeyDialog turns the keys typed in it into the
// standard shortcuts' commands; LResizableDialog is a resizable modal dialog
// that lays itself out at every size and keeps its placement in the
// preferences under a name. Sizes given to Run are in character cells.
#pragma once
#include "toolkit/LDialog.h"
#include "toolkit/LKey.h"
#include "toolkit/LResizable.h"

class LKeyDialog : public LDialog, public LKeyHandler {
 public:
  LKeyDialog() = default;
  // Detaches the key handler, and closes a window that is still open.
  ~LKeyDialog() override;

  // The standard shortcuts (an empty accelerator table): true when one
  // became a command.
  bool OnKeyDown(const LKey& key) override;
  // The key handler is detached as the window closes.
  void OnDestroy() override;
};

class LResizableDialog : public LKeyDialog, public LResizable {
 public:
  LResizableDialog() = default;
  ~LResizableDialog() override;

  // Creates the window (width x height cells, at least minWidth x minHeight),
  // puts it where it was last left under the name and runs it modally over
  // the window of the parent view. A dialog already open is only shown, and
  // 0 returned; otherwise true when it ended with 'ok  '.
  int Run(LNativeView parentView, const char* name, int width, int height, int minWidth, int minHeight);
  // The close box: ends with 'ok  ' for a panel, else with 'not!'.
  void Close() override;
  // Lays out the client area below the toolbar and above a status bar.
  void OnResize(int width, int height) override;
  // The placement is saved under the name as the window closes.
  void OnDestroy() override;

  LString strPlacementName;  // preference section of the placement; empty before Run
};

// The control with the id (a status bar, an info bar) placed along the
// bottom of the client area at its own height; h loses that height. Nothing
// without one, or when it is hidden.
void PositionBottomControl(LWindow* window, int id, int x, int y, int width, int* height);
// The same for the status bar (id 800).
void PositionStatusBarControl(LWindow* window, int x, int y, int width, int* height);
