// Pictures of the toolkit: image holders loaded by resource id from the
// installed resources (share/pursewell/resources/<kind>/<id>.<kind>) or from
// a path, resized to a pixel size and drawn with an alpha; icons; cursors.
#pragma once
#include <memory>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// Frees a native image (the native side knows its type).
struct LNativeImageDeleter {
  void operator()(LNativeImage image) const;
};

class LGuiCocoaImage {
 public:
  LGuiCocoaImage();
  ~LGuiCocoaImage();
  LGuiCocoaImage(const LGuiCocoaImage&) = delete;
  LGuiCocoaImage& operator=(const LGuiCocoaImage&) = delete;

  // Replaces the image by the picture in the file; false (and the holder
  // empty) when the file holds no picture.
  bool LoadFile(const char* path);
  // tiff, icns, then png of the name; a name without a file keeps the image.
  bool LoadResource(const char* name);
  // cur, icns, tiff, png, jpg of the name; true when an image is held after.
  bool LoadResourceAnyType(const char* name);
  // LoadResourceAnyType of the id, then Resize.
  bool LoadResourceSized(int id, int width, int height);
  // A bitmap of width x height pixels (and as many points) holding the old
  // image scaled; false for an empty holder or a size below 1.
  bool Resize(int width, int height);
  // The image becomes one with the extra bitmap (when given) followed by the
  // main one; nothing when main is null. The images are copied.
  void SetCGImage(LNativeImage main, LNativeImage extra);

  // Drawing into a graphics context. The destination is in the context's
  // units; the source in the image's points, all zero for the whole image.
  void DrawRect(LNativeGraphicsContext context, double alpha, int x, int y, int width, int height, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight) const;
  void Draw(LNativeGraphicsContext context, int x, int y) const;
  void DrawScaled(LNativeGraphicsContext context, int x, int y, int width, int height) const;
  void DrawAlpha(LNativeGraphicsContext context, int x, int y, float alpha) const;
  void DrawScaledAlpha(LNativeGraphicsContext context, int x, int y, int width, int height, float alpha) const;
  void DrawPart(LNativeGraphicsContext context, int x, int y, int width, int height, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight) const;

  bool IsEmpty() const { return !image; }
  // Natural size in points, cut to integers (0 without an image).
  int GetWidth() const;
  int GetHeight() const;
  // How many bitmaps the image holds (the extra one of SetCGImage counts).
  int GetRepresentationCount() const { return image ? (extra ? 2 : 1) : 0; }
  // The main bitmap (null for an empty holder).
  LNativeImage GetNativeImage() const { return image.get(); }

 private:
  void Replace(LNativeImage newImage, LNativeImage newExtra);

  std::unique_ptr<QImage, LNativeImageDeleter> image;  // the main bitmap
  std::unique_ptr<QImage, LNativeImageDeleter> extra;  // a second bitmap (a finer one)
};

// An image with its width in points kept as the icon size.
class LGuiIcon {
 public:
  LGuiIcon() = default;
  explicit LGuiIcon(int id);
  bool LoadResource(const char* name);

  LGuiCocoaImage image;
  int size = 0;
};

// A picture holder for photographs (the same single image).
class LGuiJPG {
 public:
  LGuiCocoaImage image;
};

// One picture of an image list.
struct LGuiImageListItem {
  LGuiImageListItem* pNext = nullptr;
  std::unique_ptr<QImage, LNativeImageDeleter> image;  // a copy of the picture
};

// Pictures handed to list views and combo boxes, by position.
class LGuiImageList {
 public:
  // Appends a copy of the holder's picture; an empty holder adds nothing.
  bool Add(const LGuiCocoaImage& picture);
  // Appends the picture of the resource id at the size in pixels; a missing
  // picture is left out.
  bool AddResource(int id, int width, int height);
  uint64_t Count() const { return items.Count(); }
  // The picture at the position, null beyond the end.
  LNativeImage GetImage(uint64_t index) const;

  LList<LGuiImageListItem> items;
};

// Cursors: the system arrow; the wait-cursor hooks do nothing here.
struct LWaitCursor {};
void ShowArrowCursor();
void BeginWaitCursor(LWaitCursor* cursor);
void SetWaitCursor();
