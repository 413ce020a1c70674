// The option dialog: a question whose answers are command links (a heading
// and a note each), with a message, an optional extra text, an optional
// "Show this dialog again" check box and an optional Cancel button. Run
// answers the id of the option chosen, -1 when none was.
#pragma once
#include "toolkit/LDialog.h"
#include "toolkit/views/LGuiFont.h"

// One answer; a list of options ends at the first id that is not positive.
struct LOptionDialogOption {
  int id;
  const char* heading;
  const char* note;
};

// Control ids of the option dialog.
constexpr int kIdOptionMessage = 101;
constexpr int kIdOptionExtraText = 102;
constexpr int kIdOptionCheckBox = 104;
constexpr int kIdOptionFirst = 200;  // option i is 200 + i

class LOptionDialog : public LDialog {
 public:
  // flags nonzero: the Cancel button reads "Close" and the window has a close box.
  LOptionDialog(LNativeView parentView, const char* title, const char* message, const char* extraText,
                const LOptionDialogOption* options, int defaultOption, int flags);
  ~LOptionDialog() override;

  int Run();
  void OnInitDialog() override;
  bool OnOK() override;
  bool OnCancel() override;
  void OnCommand(int command, int extraDetail) override;
  void OnLayout(int x, int y, int width, int height) override;

  LNativeView parentView;
  const char* title;
  const char* message;    // control 101, in the title font
  const char* extraText;  // control 102; empty: none
  float width = 0;        // in character cells; 0 and 0: from the contents
  float height = 0;
  int optionCount = 0;
  const LOptionDialogOption* options;
  int result = -1;           // the id of the chosen option
  int defaultOption;         // the id of the option that is the default button
  LGuiFont titleFont;        // bold, 1.3 times the system font size
  bool cancellable = true;   // Cancel and closing are allowed
  bool cancelButton = true;  // a Cancel button is shown
  bool showCheckBox = false;
  bool checkState = true;  // the check box's state, in and out
  char checkText[kShortTextSize] = "Show this dialog again";
  LGUILayoutItemTemplate<LWindow>* extraTextCell = nullptr;  // its height follows the width
  int flags;

 private:
  int checkBoxWidth = 0;  // pixels, measured at initialisation
};
