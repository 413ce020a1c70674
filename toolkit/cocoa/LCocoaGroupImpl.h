// Passive frames of a window: the titled group box drawn behind a set of
// controls, and the separator line. Neither sends commands; both carry a
// control id as their tag.
#pragma once
#include <QString>
#include <QWidget>

class LCocoaGroupImpl : public QWidget {
 public:
  // A group box at the frame (points) with the UTF-8 title.
  LCocoaGroupImpl(const QRect& frame, const char* title);

  // An empty text shows no title; any other is shown bold at the top left.
  void setTitle(const char* title);
  const QString& title() const { return sTitle; }
  // The flag is kept but does not change the look.
  void setEnabled(bool enabled) {
    bEnabled = enabled;
    update();
  }
  bool isEnabled() const { return bEnabled; }
  bool isFlipped() const { return true; }
  // The control id.
  void setTag(int tag);
  int tag() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString sTitle;
  // The box's enabled flag (the widget itself stays enabled).
  bool bEnabled = true;
};

class LCocoaSeparatorImpl : public QWidget {
 public:
  explicit LCocoaSeparatorImpl(const QRect& frame);
  bool isFlipped() const { return true; }
  // The control id.
  void setTag(int tag);
  int tag() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
