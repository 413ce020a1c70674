// Image controls, and the view services that make them.
#include "toolkit/cocoa/LCocoaImageControlImpl.h"

#include <QPainter>

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LGuiImage.h"

// Loads resource pictures and shows them in a view that ignores the mouse. The setters by id and
// by name both load a QImage and end in setImageWithResourceImage, which stores it and may size
// the view; paintEvent then fits it into the frame. The free functions at the end let callers work
// with a plain QWidget pointer, and do nothing for a view of another class.
QImage LoadResourceImage(const char* name) {
  LGuiCocoaImage picture;
  if (name) picture.LoadResource(name);
  const QImage* loaded = picture.GetNativeImage();
  return loaded ? *loaded : QImage();
}

QImage LoadResourceImage(int id) { return LoadResourceImage(QByteArray::number(id).constData()); }

LCocoaImageControlImpl::LCocoaImageControlImpl(const QRect& frame) {
  setGeometry(frame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LCocoaImageControlImpl::setImageWithResourceID(int id) { setImageWithResourceImage(LoadResourceImage(id)); }

void LCocoaImageControlImpl::setImageWithResourceName(const char* name) {
  setImageWithResourceImage(LoadResourceImage(name));
}

// One zero dimension is enough for the view to take the picture's whole size. That size is in
// points: 64 by 64 pixels at a ratio of 2 gives 32 by 32. A null image leaves such a view at 0 by
// 0, so a later picture can still size it.
void LCocoaImageControlImpl::setImageWithResourceImage(const QImage& image) {
  imgPicture = image;
  if (width() == 0 || height() == 0) {
    QSize points = image.isNull() ? QSize(0, 0) : (image.deviceIndependentSize().toSize());
    resize(points);
  }
  update();
}

void LCocoaImageControlImpl::setTag(int tag) { SetViewTag(this, tag); }

int LCocoaImageControlImpl::tag() const { return GetViewTag(const_cast<LCocoaImageControlImpl*>(this)); }

void LCocoaImageControlImpl::paintEvent(QPaintEvent*) {
  if (imgPicture.isNull() || visibleRegion().isEmpty()) return;
  QSizeF size = imgPicture.deviceIndependentSize();
  // A 40 by 20 picture in a 100 by 100 view becomes 100 by 50 and is drawn 25 down.
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, imgPicture);
}

QWidget* NewImageControlView(int x, int y, int width, int height, int id) {
  auto* control = new LCocoaImageControlImpl(QRect(x, y, width, height));
  control->setTag(id);
  return control;
}

bool IsImageControlView(QWidget* view) { return dynamic_cast<LCocoaImageControlImpl*>(view) != nullptr; }

void SetImageControlViewResource(QWidget* view, int resourceId) {
  if (auto* control = dynamic_cast<LCocoaImageControlImpl*>(view)) control->setImageWithResourceID(resourceId);
}

// A null pointer clears the picture.
void SetImageControlViewImage(QWidget* view, QImage* image) {
  if (auto* control = dynamic_cast<LCocoaImageControlImpl*>(view))
    control->setImageWithResourceImage(image ? *image : QImage());
}
