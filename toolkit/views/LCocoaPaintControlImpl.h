// The paint view: a native view that paints through its paint control with
// an LPaintContext in pixels and forwards its mouse and key events to it.
#pragma once
#include <QWidget>

class LWindow;
class LPaintControl;

class LCocoaPaintControlImpl : public QWidget {
 public:
  LCocoaPaintControlImpl(const QRect& frame, LWindow* window);
  LPaintControl* paintControl() const;
  bool ignoresMouseEvents() const { return bIgnoresMouseEvents; }
  void setIgnoresMouseEvents(bool flag) { bIgnoresMouseEvents = flag; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // A position in the view as pixels.
  void toPixels(const QPointF& position, int* x, int* y) const;

  bool bIgnoresMouseEvents = false;  // mouse events are not forwarded
};
