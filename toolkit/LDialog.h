// Dialogs: the LWindow every window class of the program derives from. A
// dialog is declared by a descriptor (size in points, title, close box, a
// callback that creates its controls), created by the toolkit and run in a
// modal loop of its own; OK and Cancel end it through the default command
// handler.
#pragma once
#include "toolkit/LLayout.h"
#include "toolkit/LWindow.h"

class LDialog;

// Dialog descriptor.
struct LDialogGenData {
  using LayoutCallback = void (*)(LWindow* dialog, int x, int y, bool withButtons);

  int nWidth = 0;   // client width in points
  int nHeight = 0;  // client height in points
  char szTitle[kShortTextSize] = {};
  bool bClosable = false;
  LayoutCallback pfnLayout = nullptr;

  // Stores the size, the title (cut at 259 bytes), the flag and the callback.
  void Init(const char* title, int width, int height, LayoutCallback callback, bool closable);
};

class LDialog : public LWindow {
 public:
  LDialog();
  ~LDialog() override;

  // Runs the dialog modally over the parent; true when it ended with 'ok  '.
  virtual bool DoModal(LWindow* parent, int placement);
  // Arranges the controls in the client rectangle (pixels).
  virtual void OnLayout(int x, int y, int width, int height);
  // Height of the standard button row in pixels.
  virtual int GetControlHeight();

  // Creates the dialog from the descriptor and runs it modally over the
  // window that owns the parent view, centred on it (CenterOnParent).
  bool DoModalFromGenData(LNativeView parentView, const LDialogGenData* data);
  bool CreateFromGenData(const LDialogGenData* data);
  // Runs the modal loop of the dialog; true when it ended with 'ok  '.
  bool RunModal(LWindow* parent, int placement);
  // Runs the dialog at a size in descriptor units of 2 points, or in
  // character cells.
  bool DoModalWithSize(LNativeView parentView, int width, int height);
  bool DoModalWithCharSize(LNativeView parentView, double columns, double rows);
  // Places separator 9501 and the Help, Cancel and OK buttons along the
  // bottom of the client rectangle (pixels).
  void PlaceStandardButtons(int x, int y, int width, int height);
  // Lays the controls out in the client area: the layout table above the
  // standard button row of a descriptor dialog, or over the whole area.
  void LayoutControls();

  bool bCreateAsPanel = false;
  // The layout table; a modal run frees its rows when it ends.
  LGUILayoutRootTableTemplate<LWindow> layoutRoot;
};

// The program-wide modal section: every modal loop enters it before it runs
// and leaves it afterwards; while any loop runs the main menu's top-level
// menus are disabled.
void EnterModalState();
void LeaveModalState();
// How many modal loops run (counted only while a main menu exists).
unsigned GetModalDepth();
