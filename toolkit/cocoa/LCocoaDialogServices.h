// What the portable dialog services (progress dialog, tip windows, file
// panels) ask of the native side. Every operation takes the opaque handles
// of LNativeHandles.h, so this header compiles without Qt. Positions and
// sizes are points unless a comment says pixels. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "toolkit/LNativeHandles.h"

class LWindow;

// Progress bars and image controls of the progress window.
LNativeView NewProgressBarView(int x, int y, int width, int height, int id);
// 0 to 100.
void SetProgressBarViewValue(LNativeView view, double percent);
void SetProgressBarViewIndeterminate(LNativeView view, bool indeterminate);
// The picture of the resource id (none when it has no file), scaled into the frame.
LNativeView NewImageView(int x, int y, int width, int height, int id, int resourceId);
// The content view of the innermost running modal window; null when none runs.
LNativeView GetModalWindowContentView();

// Tip windows (LCocoaTooltipImpl), owned by the top-level window of their
// owner view and deleted with it.
LNativeView NewTooltipWindow(LNativeView ownerView, bool bubble);
// The tip window still exists (it goes with its window).
bool TooltipWindowExists(LNativeView tip);
// Deletes a tip window that still exists.
void DeleteTooltipWindow(LNativeView tip);
// Makes the tip follow the top-level window of the view (the child-window tie).
void AttachTooltipToWindowOf(LNativeView tip, LNativeView view);
void SetTooltipText(LNativeView tip, const char* text);
void MoveTooltipToControl(LNativeView tip, LNativeView control);
void MoveTooltipToScreenPixel(LNativeView tip, int x, int y);
void ShowTooltipWindow(LNativeView tip);
void HideTooltipWindow(LNativeView tip);
bool IsTooltipWindowShown(LNativeView tip);
// The ordinary tool tip shown when the pointer rests on the view.
void SetViewToolTipText(LNativeView view, const char* text);
// A window-client pixel of the window's view in global pixels.
void ClientPixelToScreenPixel(LNativeView windowView, int x, int y, int* screenX, int* screenY);

// What a file panel shows, and the user's answer.
constexpr int kFilePanelFolder = 0;
constexpr int kFilePanelOpen = 1;
constexpr int kFilePanelSave = 2;
struct LFilePanelRun {
  int kind = kFilePanelOpen;
  std::string title;
  std::string prompt;       // the accept button's text; empty: the panel's own
  std::string startFolder;  // empty: the panel's own
  std::string nameField;    // the save panel's suggested name
  bool canCreateFolders = true;
  // The filter groups: a name and its extensions (none: every file).
  std::vector<std::string> groupNames;
  std::vector<std::vector<std::string>> groupTypes;
  std::string groupLabel;  // "Enable:" or "Format:"
  int selectedGroup = 0;   // 1-based; in: the group shown first; out: the one chosen
  std::string chosenPath;  // out: the file or folder chosen
};
// Shows the panel application-modally over the window of the view; true
// when the user chose.
bool RunNativeFilePanel(LNativeView parentView, LFilePanelRun* run);
