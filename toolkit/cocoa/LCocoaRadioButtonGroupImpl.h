// A radio group: an invisible container over the window's view whose
// subviews are one set of radio buttons. Clicking one of them turns it on and
// its siblings off; the group enables or disables its buttons as a set and
// remembers which of them were disabled on their own.
#pragma once
#include <QWidget>
#include <vector>

class LCocoaRadioButtonGroupImpl : public QWidget {
 public:
  // An enabled group with the frame (points) inside the parent.
  LCocoaRadioButtonGroupImpl(const QRect& frame, QWidget* parent);

  // Enables or disables every radio button of the group; a button that was
  // already disabled when the group was disabled stays disabled when the
  // group is enabled again.
  void setEnabled(bool enabled);
  bool enabled() const { return bEnabled; }
  bool isEnabled() const { return bEnabled; }

  bool isFlipped() const { return true; }

 protected:
  // Keeps the group over the whole of its parent as the parent resizes.
  // Watches its buttons too: the group takes clicks only where they are.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  // Limits the group's mouse area to its buttons, so that several groups
  // over the same view do not hide each other's buttons.
  void updateMouseArea();

 public:
 private:
  // The group's enabled state (the widget itself always stays enabled).
  bool bEnabled = true;
  // Children that were disabled before the group was disabled.
  std::vector<QWidget*> arrDisabledChildren;
};
