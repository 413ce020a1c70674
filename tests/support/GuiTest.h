// Helpers of the GUI tests (Qt allowed): controls by id, modal dialogs driven
// by queued actions, screenshots, and the backing scale the tests run at.
#pragma once
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class LWindow;

namespace pwtest {

// The control with the id among the direct subviews of the window's view.
QWidget* Control(LWindow* window, int id);
template <class T>
T* ControlAs(LWindow* window, int id) {
  return dynamic_cast<T*>(Control(window, id));
}

// Backing scale of the main screen (2 in the tests run with QT_SCALE_FACTOR=2).
double Scale();

// One action of a modal run: it runs on a turn of the event loop once its
// condition holds (inside whatever modal loop runs then).
struct Step {
  std::function<bool()> ready;
  std::function<void()> action;
};
Step Do(std::function<void()> action);
Step When(std::function<bool()> ready, std::function<void()> action);
// Ready once the window's native window is the innermost running modal loop.
Step WhenModal(LWindow* window, std::function<void()> action);

// Runs the call (which starts a modal loop) while the steps drive it, one
// step per turn of the event loop; every step must have run when the call
// returns. A run that stalls for 20 s is failed and its loops ended.
bool RunModalWith(const std::function<bool()>& run, std::vector<Step> steps);

// Typing and clicking, as the user does.
void TypeText(QWidget* control, const char* text);
void Click(QWidget* control);
void PressKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The middle of the date picker's part (day, month or year) in its text
// field's coordinates; -1 when the picker shows no such part.
int DatePartMiddle(QDateTimeEdit* picker, QDateTimeEdit::Section part);
// Clicks the middle of the date picker's part in its text field, as the
// mouse does; true when the click selected that part.
bool ClickDatePart(QDateTimeEdit* picker, QDateTimeEdit::Section part);
// Return in a file dialog's name box once the name is typed. The list of
// completions that typing may have opened (as soon as the folder is read)
// takes a Return for itself and closes; it is closed first, so that the
// Return reaches the dialog whenever the folder was read.
void PressReturnInFileName(QLineEdit* name);

// The text of the window's balloon tip while it is shown; "" otherwise.
std::string BubbleText(LWindow* window);

// Saves a picture of the window as PNG in the build tree
// ($PW_BUILD_DIR/screenshots/<name>.png, "<name>@2x.png" at scale 2); returns
// the path, empty on failure.
std::string SaveScreenshot(LWindow* window, const char* name);
// The same for any native window that is not an LWindow.
std::string SaveWidgetScreenshot(QWidget* widget, const char* name);
// Every list in the widget shows each column's title whole, the texts of
// each column that does not share the width whole, and reaches its right
// edge (the screenshots check it of every window they take).
void ExpectListsShowTheirTexts(QWidget* widget, const char* name);

}  // namespace pwtest
