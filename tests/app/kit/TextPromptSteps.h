// A step of the GUI tests that answers the one-line text prompt as a
// person does: what the prompt showed when it opened, then the text typed
// where the keyboard focus is and a button clicked.
#pragma once
#include <QApplication>
#include <QLineEdit>
#include <string>

#include "app/kit/LTextPrompt.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WindowQueries.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

namespace pwtest {

// The prompt's state when it opened, then the given text typed where the
// keyboard focus is (as a person types) and the button clicked.
struct PromptSeen {
  std::string title, label, input, okTitle;
  bool help = false;
  bool inputFocused = false;  // the input had the keyboard focus
};

inline Step AnswerTextPrompt(PromptSeen* seen, const char* text, int button, const char* shot = nullptr) {
  return When(
      [] {
        // Up and active: the window a person would type into.
        return dynamic_cast<LTextPromptDialog*>(ModalWindow()) != nullptr &&
               QApplication::activeWindow() == LCocoaWindowBase::currentModalWindow();
      },
      [=] {
        LWindow* dialog = ModalWindow();
        seen->title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
        char text1[kShortTextSize];
        seen->label = dialog->GetControlText(kIdTextPromptLabel, text1, sizeof text1);
        auto* shown = ControlAs<QLineEdit>(dialog, kIdTextPromptInput);
        seen->input = shown->text().toStdString() + (shown->selectedText() == shown->text() ? "" : " (not selected)");
        char ok[kShortTextSize] = "";
        GetButtonViewTitle(Control(dialog, kCmdOK), ok);
        seen->okTitle = ok;
        seen->help = Control(dialog, kCmdHelp) &&
                     Control(dialog, kCmdHelp)->isVisibleTo(Control(dialog, kCmdOK)->parentWidget());
        if (shot) {
          EXPECT_FALSE(SaveScreenshot(dialog, shot).empty());
        }
        seen->inputFocused = QApplication::focusWidget() == shown;
        // The offered text is selected: typing replaces it.
        if (QWidget* focus = QApplication::focusWidget()) TypeText(focus, text);
        Click(Control(dialog, button));
      });
}

}  // namespace pwtest
