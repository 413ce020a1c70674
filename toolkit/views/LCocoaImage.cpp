// Pictures of the toolkit over QImage: loading by resource id, resizing,
// drawing with an alpha, and the cursors.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/views/LGuiImage.h"

// Keeps a picture as a main QImage with an optional finer second one, and loads, scales and paints
// it. Loading and resizing hand their results to Replace, which owns both images and deletes the
// previous pair. The Draw variants all end in DrawRect, which picks the image and maps the source
// area. Icons and image lists build on this class, and each list node holds its own QImage copy.
void LNativeImageDeleter::operator()(QImage* image) const { delete image; }

LGuiCocoaImage::LGuiCocoaImage() = default;
LGuiCocoaImage::~LGuiCocoaImage() = default;

// Takes ownership, so pass newly allocated images or null; two nulls empty the picture.
void LGuiCocoaImage::Replace(QImage* newImage, QImage* newExtra) {
  image.reset(newImage);
  extra.reset(newExtra);
}

bool LGuiCocoaImage::LoadFile(const char* path) {
  // Emptied first, so a failed load never leaves the old picture in place.
  Replace(nullptr, nullptr);
  if (!path) return false;
  QImageReader reader(QString::fromUtf8(path));
  QImage loaded = reader.read();
  if (loaded.isNull()) return false;
  // Premultiplied ARGB is the format Qt's raster painter handles best.
  Replace(new QImage(loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied)), nullptr);
  return true;
}

namespace {

// The file of the resource of the kind; false when there is none.
bool FindResource(const char* kind, const char* name, char path[kShortTextSize]) {
  char folder[kShortTextSize];
  GetResourcesFolder(folder, sizeof folder);
  char resources[kShortTextSize];
  PathJoin(resources, folder, "resources");
  // The kind is both folder and extension: name "7" of kind "png" gives png/7.png under the
  // resources folder.
  SNPrintf(path, kShortTextSize, "%s/%s/%s.%s", resources, kind, name, kind);
  return FileExists(path);
}

}  // namespace

bool LGuiCocoaImage::LoadResource(const char* name) {
  char path[kShortTextSize];
  // The first file that exists decides: if it cannot be decoded, later kinds are not tried. When
  // no file exists, the current picture stays.
  for (const char* kind : {"tiff", "icns", "png"})
    if (FindResource(kind, name, path)) return LoadFile(path);
  return false;
}

bool LGuiCocoaImage::LoadResourceAnyType(const char* name) {
  char path[kShortTextSize];
  for (const char* kind : {"cur", "icns", "tiff", "png", "jpg"})
    if (FindResource(kind, name, path)) {
      LoadFile(path);
      return !IsEmpty();
    }
  return false;
}

// If only the resize fails, the result is false but the picture stays loaded at its own size.
bool LGuiCocoaImage::LoadResourceSized(int id, int width, int height) {
  char name[32];
  SNPrintf(name, sizeof name, "%d", id);
  if (!LoadResourceAnyType(name)) return false;
  return Resize(width, height);
}

// Stretches to exactly the given size without keeping proportions, and drops the finer image.
bool LGuiCocoaImage::Resize(int width, int height) {
  if (!image || width < 1 || height < 1) return false;
  QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels.
  bitmap.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the bitmap is moved from.
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), *image);
  }
  Replace(new QImage(std::move(bitmap)), nullptr);
  return true;
}

// Copies both images, so the caller keeps its own; a null main changes nothing.
void LGuiCocoaImage::SetCGImage(QImage* main, QImage* extraImage) {
  if (!main) return;
  Replace(new QImage(*main), extraImage ? new QImage(*extraImage) : nullptr);
}

// Logical width: 64 pixels at device pixel ratio 2 give 32.
int LGuiCocoaImage::GetWidth() const {
  return image ? static_cast<int>(image->width() / image->devicePixelRatio()) : 0;
}

int LGuiCocoaImage::GetHeight() const {
  return image ? static_cast<int>(image->height() / image->devicePixelRatio()) : 0;
}

void LGuiCocoaImage::DrawRect(QPainter* context, double alpha, int x, int y, int width, int height, int sourceX,
                              int sourceY, int sourceWidth, int sourceHeight) const {
  if (!image || !context) return;
  // A destination larger than the main bitmap takes the finer one when there is one.
  const QImage* picture = image.get();
  // The width is compared in device pixels: 32 units on a painter scaled by 2 need 64, so a
  // 32-pixel main image gives way to a wider extra one.
  if (extra && extra->width() > image->width() && width * context->deviceTransform().m11() > image->width())
    picture = extra.get();
  // Source coordinates are in the main image's logical units. With a 32-pixel main image at ratio
  // 1 and a 64-pixel extra one, the ratio is 2 and source x 10 becomes 20.
  double ratio = static_cast<double>(picture->width()) / (image->width() / image->devicePixelRatio());
  QRectF source(sourceX * ratio, sourceY * ratio, sourceWidth * ratio, sourceHeight * ratio);
  // An all-zero source rectangle stands for the whole picture.
  if (sourceWidth == 0 && sourceHeight == 0 && sourceX == 0 && sourceY == 0)
    source = QRectF(0, 0, picture->width(), picture->height());
  context->save();
  // Multiplies the painter's own opacity, so 0.5 within 0.5 paints at 0.25; restore() gives the
  // caller's state back.
  context->setOpacity(context->opacity() * alpha);
  context->setCompositionMode(QPainter::CompositionMode_SourceOver);
  context->setRenderHint(QPainter::SmoothPixmapTransform);
  context->drawImage(QRectF(x, y, width, height), *picture, source);
  context->restore();
}

void LGuiCocoaImage::Draw(QPainter* context, int x, int y) const {
  DrawRect(context, 1.0, x, y, GetWidth(), GetHeight(), 0, 0, 0, 0);
}

void LGuiCocoaImage::DrawScaled(QPainter* context, int x, int y, int width, int height) const {
  DrawRect(context, 1.0, x, y, width, height, 0, 0, 0, 0);
}

void LGuiCocoaImage::DrawAlpha(QPainter* context, int x, int y, float alpha) const {
  DrawRect(context, alpha, x, y, GetWidth(), GetHeight(), 0, 0, 0, 0);
}

void LGuiCocoaImage::DrawScaledAlpha(QPainter* context, int x, int y, int width, int height, float alpha) const {
  DrawRect(context, alpha, x, y, width, height, 0, 0, 0, 0);
}

void LGuiCocoaImage::DrawPart(QPainter* context, int x, int y, int width, int height, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight) const {
  if (sourceX == 0 && sourceY == 0 && sourceWidth == GetWidth() && sourceHeight == GetHeight()) {
    DrawScaled(context, x, y, width, height);
    return;
  }
  DrawRect(context, 1.0, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

LGuiIcon::LGuiIcon(int id) {
  char name[32];
  SNPrintf(name, sizeof name, "%d", id);
  LoadResource(name);
}

bool LGuiIcon::LoadResource(const char* name) {
  bool loaded = image.LoadResource(name);
  size = image.GetWidth();
  return loaded;
}

bool LGuiImageList::Add(const LGuiCocoaImage& picture) {
  if (picture.IsEmpty()) return false;
  auto* item = new LGuiImageListItem;  // the list owns its nodes
  item->image.reset(new QImage(*picture.GetNativeImage()));
  items.AddTail(item);
  return true;
}

// The temporary picture may go, since Add copies its image.
bool LGuiImageList::AddResource(int id, int width, int height) {
  LGuiCocoaImage picture;
  return picture.LoadResourceSized(id, width, height) && Add(picture);
}

// Counts the index down along the list; one past the end gives null. The list still owns the
// returned image.
QImage* LGuiImageList::GetImage(uint64_t index) const {
  for (LGuiImageListItem* item = items.pHead; item; item = item->pNext, --index)
    if (index == 0) return item->image.get();
  return nullptr;
}

// Qt stacks override cursors, so all of them are removed to reach the normal one.
void ShowArrowCursor() {
  if (!qApp) return;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void BeginWaitCursor(LWaitCursor*) {}

void SetWaitCursor() {}
