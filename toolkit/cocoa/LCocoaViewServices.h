// The native side's services for views and controls as the portable toolkit
// calls them: every operation takes the opaque handles of LNativeHandles.h,
// so this header (unlike LCocoaView.h and the control class headers) compiles
// without Qt. Sizes and positions are in points unless a comment says pixels.
// Main thread only.
#pragma once
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;
class LPaintControl;
struct LButtonStyle;
struct LStaticStyle;
struct LInputFlags;

// The control id of a view. A view that never got a tag answers -1 and is
// never found by id.
void SetViewTag(LNativeView view, int tag);
int GetViewTag(LNativeView view);
bool HasViewTag(LNativeView view);

// The LWindow that owns a view (a window's view or one of its controls).
LWindow* GetViewLWindow(LNativeView view);
void SetViewLWindow(LNativeView view, LWindow* window);
// The parent LWindow and the parent window's view that SetParentWindow gave
// a window's view.
LWindow* GetViewParentWindow(LNativeView view);
void SetViewParentWindow(LNativeView view, LWindow* parent);
void SetViewParentView(LNativeView view, LNativeView parentView);
// A content view remembers that its window has been on screen once.
void SetViewSeenOnScreen(LNativeView view);
bool WasViewSeenOnScreen(LNativeView view);
// The paint control tied to a view (GetPaintControlOfView reads it back).
void SetViewPaintControl(LNativeView view, LPaintControl* control);

// True when the view sits in a superview (the native window counts as the
// superview of its content view).
bool IsViewInSuperview(LNativeView view);
// The view is in a superview and neither it nor one of its ancestors inside
// its window is hidden.
bool IsViewShownInWindow(LNativeView view);
bool IsViewHidden(LNativeView view);
void SetViewVisible(LNativeView view, bool visible);
bool IsViewEnabled(LNativeView view);
void SetViewEnabled(LNativeView view, bool enabled);
// Marks the view for drawing on the next turn of the event loop.
void RedrawView(LNativeView view);
// Paints the view and its children at once.
void PaintViewNow(LNativeView view);
// The view takes the keyboard focus at all.
bool ViewAcceptsFocus(LNativeView view);
// Makes the child a shown subview of the parent.
void AddSubview(LNativeView parent, LNativeView child);
void GetViewSize(LNativeView view, int* width, int* height);
// Moves the view to the rectangle, every edge aligned to the nearest point.
void SetViewFrame(LNativeView view, double x, double y, double width, double height);

// Backing scale factor of a view's screen (the primary screen when the view
// or its screen is missing), never below 1. Points are Qt's device-independent
// pixels; a toolkit pixel is a device pixel.
double GetViewBackingScale(LNativeView view);
// A size or position in pixels rounded to a whole pixel (halves up).
inline int RoundPixels(double value) { return static_cast<int>(value + 0.5); }

// The window's view is going away: its controls detach ("LMacWindowDestroyNotification").
void PostWindowDestroyNotification(LNativeView view);
// The shared mouse capture.
bool ViewHasMouseCapture(LNativeView view);
void ReleaseMouseCapture();

// Keys of the commands a control keeps (LWindowSpecific::setCommandId).
extern const char kButtonDownCommandKey;
extern const char kButtonUpCommandKey;
extern const char kTextChangedCommandKey;
extern const char kKillFocusCommandKey;
extern const char kRightClickCommandKey;
extern const char kDateChangedCommandKey;
extern const char kMenuOpenCommandKey;
extern const char kMenuCloseCommandKey;
extern const char kFocusCommandKey;
extern const char kTrackBarChangedCommandKey;
extern const char kPasteCommandKey;
extern const char kMouseDownCommandKey;
void SetViewCommandId(LNativeView view, int command, const void* key);

// Buttons (LCocoaButtonImpl). The operations on a view that is no button do
// nothing and answer 0 or false.
LNativeView NewButtonView(LWindow* window, int x, int y, int width, int height, int id, const char* text);
// A check box: a button of the check-box type with its text on the left.
LNativeView NewCheckBoxView(LWindow* window, int x, int y, int width, int height, int id, const char* text);
// Gives the button the look of the toolkit style (null: the plain style).
void ApplyButtonStyle(LNativeView button, const LButtonStyle* style);
bool IsButtonView(LNativeView view);
bool IsCoolButtonView(LNativeView view);
void SetButtonViewPushType(LNativeView button);
void SetButtonViewTitle(LNativeView button, const char* text);
// The title into the buffer (cut at kShortTextSize - 1 bytes).
void GetButtonViewTitle(LNativeView button, char buffer[kShortTextSize]);
// "\r" makes the button the default button, "\x1b" the cancel button.
void SetButtonViewKeyEquivalent(LNativeView button, const char* key);
// 1 on, 0 off.
int GetButtonViewState(LNativeView button);
void SetButtonViewState(LNativeView button, int state);
// A check box or check button takes the state (a check button also its text
// colour); a radio button the low byte of it.
void SetCheckViewState(LNativeView button, int state);
// Radio groups (LCocoaRadioButtonGroupImpl) over the whole window view. A new
// group becomes the view's current group.
LNativeView NewRadioGroupView(LNativeView windowView);
// The view's current radio group; null before the first.
LNativeView GetCurrentRadioGroupView(LNativeView windowView);
bool IsRadioGroupView(LNativeView view);
// A radio button with the text at the rectangle (points), inside the group.
LNativeView NewRadioButtonView(LWindow* window, int x, int y, int width, int height, int id, const char* text,
                               LNativeView group);
// A group box (LCocoaGroupImpl) put behind every other control of the window
// view; a separator line (LCocoaSeparatorImpl) to be added to a view.
LNativeView NewGroupBoxView(LNativeView windowView, int x, int y, int width, int height, int id, const char* title);
LNativeView NewSeparatorView(int x, int y, int width, int height, int id);
// The width the button's title needs.
int GetButtonViewPreferredWidth(LNativeView button);
// The margin the button's bezel needs outside its visible frame (horizontal
// and vertical sum); false when it draws to its edges or is no button.
bool GetButtonViewBezelPadding(LNativeView button, int* horizontal, int* vertical);

// Static texts (LCocoaTextStaticImpl) and text inputs (LCocoaTextInputImpl,
// LCocoaTextInputPasswdImpl).
// A static text in the style (null: the plain look).
LNativeView NewStaticTextView(LWindow* window, int x, int y, int width, int height, int id, const char* text,
                              const LStaticStyle* style);
bool IsStaticTextView(LNativeView view);
// Sets the text, keeping the font and paragraph settings it has.
void SetStaticTextViewText(LNativeView view, const char* text);
// A text input with the flags (null: the plain input).
LNativeView NewTextInputView(LWindow* window, int x, int y, int width, int height, int id, const LInputFlags* flags);
// Any single-line text control: static texts and inputs.
bool IsTextFieldView(LNativeView view);
void SetTextFieldViewText(LNativeView view, const char* text);
// At most size - 1 bytes and a NUL.
void GetTextFieldViewText(LNativeView view, char* buffer, int size);
void GetTextFieldViewTextLong(LNativeView view, LString* text);
