// Services every native view of the toolkit shares: the view tag that carries
// a control id, the link from a view to the LWindow that owns it, backing
// scale, point alignment and pixel rounding.
#pragma once
#include <QList>
#include <QRect>
#include <QWidget>

class LWindow;

// The control id of a view. A view that never got a tag answers -1 and is
// never found by id.
void SetViewTag(QWidget* view, int tag);
int GetViewTag(QWidget* view);
bool HasViewTag(QWidget* view);

// The LWindow that owns a view (a window's view or one of its controls).
LWindow* GetViewLWindow(QObject* view);
void SetViewLWindow(QObject* view, LWindow* window);

// True when the view sits in a superview (the native window counts as the
// superview of its content view).
bool IsViewInSuperview(QWidget* view);

// The direct subviews of a view, in order: its child widgets that are not
// windows of their own. None for a null view.
QList<QWidget*> Subviews(QWidget* view);

// Backing scale factor of a view's screen (the primary screen when the view
// or its screen is missing), never below 1. Points are Qt's device-independent
// pixels; a toolkit pixel is a device pixel.
double GetViewBackingScale(QWidget* view);

// A rectangle in points aligned to whole points, every edge to the nearest.
QRect AlignRectToPoints(const QRectF& rect);

// A size or position in pixels rounded to a whole pixel (halves up).
inline int RoundPixels(double value) { return static_cast<int>(value + 0.5); }
