// Text editing across a window: taking the keyboard focus from a text editor
// when another control is clicked, the per-input field editor (its own undo,
// focus and mouse-down refreshes, the paste command that replaces pasting
// from every source), the digits-only filter, and the view services that go
// with them (control container, default cursor). Main thread only.
#pragma once
#include <QObject>
#include <QPointer>
#include <QValidator>
#include <QWidget>

class LWindow;
class QMenu;

// Ends text editing elsewhere in the control's window before the control
// acts; a second click in the same turn of the event loop does nothing.
void loseEditControlFocus(QWidget* control);
// The window's flag that a click already took the focus away this turn.
bool firstResponderResignDone(QWidget* window);
void setFirstResponderResignDone(QWidget* window, bool done);
// The view that contains a control for the toolkit (the view itself unless
// one was set).
QWidget* getControlContainer(QWidget* view);
void setControlContainer(QWidget* view, QWidget* container);
// Remembers the current cursor for the view (or forgets it).
void setDefaultCursor(QWidget* view, bool set);

// The editor of one text input, installed on it as an event filter. With
// readFromPasteboardDisabled, Ctrl+V, Shift+Insert, the context menu's Paste
// and the middle button send the input's paste command to its window instead
// of pasting. Focusing the input sends its focus command (a refresh of the
// window's controls when none), clicking it its mouse-down command; losing
// the focus collapses the selection.
class LCocoaTextInputFieldEditor : public QObject {
 public:
  LCocoaTextInputFieldEditor(QWidget* parentView, LWindow* window);
  ~LCocoaTextInputFieldEditor() override;

  QWidget* parentView() const { return pParentView.data(); }
  LWindow* llibWindow() const { return pWindow; }
  bool readFromPasteboardDisabled() const { return _readFromPasteboardDisabled; }
  void setReadFromPasteboardDisabled(bool flag) { _readFromPasteboardDisabled = flag; }
  // A paste from any source: false when the paste command went out instead.
  bool readSelectionFromPasteboard();
  // The input's context menu with Paste (named "edit-paste") routed through
  // the editor.
  QMenu* createContextMenu();
  void becomeFirstResponder();
  void resignFirstResponder();
  void mouseDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> pParentView;
  LWindow* pWindow;
  bool _readFromPasteboardDisabled = false;
};

// The editor a window hands to a text control that takes the focus: one per
// input for its lifetime (kept on the input), with pasting replaced by the
// paste command when the input has one; null for other views.
// *created tells whether the editor is new.
LCocoaTextInputFieldEditor* windowWillReturnFieldEditor(QWidget* client, LWindow* window, bool* created);
// Keeps the paste command on the text input and gives it its editor now:
// every paste into it sends the command instead.
void SetTextInputPasteCommand(QWidget* input, LWindow* window, int command);

// Accepts only changes whose text is all digits (deletions too) while the
// flag is set.
class LCocoaTextViewDelegate : public QValidator {
 public:
  explicit LCocoaTextViewDelegate(QObject* parent) : QValidator(parent) {}
  bool allowsPositiveIntegersOnly() const { return _allowsPositiveIntegersOnly; }
  void setAllowsPositiveIntegersOnly(bool flag) { _allowsPositiveIntegersOnly = flag; }
  // The replacement text may go in.
  bool shouldChangeText(const QString& replacement) const;
  State validate(QString& input, int& pos) const override;

 private:
  bool _allowsPositiveIntegersOnly = false;
};
