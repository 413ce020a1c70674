// The image control: a passive view that shows a picture of the program's
// resources, centred and scaled proportionally (up or down) into its frame.
// It sends no commands; its control id is its tag.
#pragma once
#include <QImage>
#include <QWidget>

// The resource picture of the name (LGuiCocoaImage::LoadResource); a null
// image when there is none.
QImage LoadResourceImage(const char* name);
// The same for the name that is the decimal text of the id.
QImage LoadResourceImage(int id);

class LCocoaImageControlImpl : public QWidget {
 public:
  // An empty image control at the frame (points).
  explicit LCocoaImageControlImpl(const QRect& frame);

  // The resource picture named by the decimal text of the id, or by the
  // name; a missing picture leaves the control empty. A control without a
  // size takes the picture's size; one with a size keeps it.
  void setImageWithResourceID(int id);
  void setImageWithResourceName(const char* name);
  void setImageWithResourceImage(const QImage& image);
  const QImage& image() const { return imgPicture; }

  void setTag(int tag);
  int tag() const;
  bool isFlipped() const { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage imgPicture;  // the picture shown; null when none
};
