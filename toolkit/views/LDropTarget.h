// Drag sources and drop targets of views. A window attaches a drop target to
// a view to take drops of one kind: its own data, dragged inside the program,
// or files (kFileFlavor) from other programs. The view turns the desktop's
// drag events into the target's enter, over, leave and drop calls with
// points in the window's pixels.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/views/LClipboard.h"
#include "toolkit/views/LDragFlavors.h"

class LWindow;
class QMimeData;

// A point in window pixels.
struct LDropPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// What a drop hands to its target; the target may keep it by clearing the
// pointer it is given, otherwise the view deletes it after the call.
class LDropData {
 public:
  virtual ~LDropData() = default;
};
// Dropped files, sorted by path ignoring case.
class LDropFileList : public LDropData {
 public:
  LList<LDroppedPath> paths;
};
// The bytes of any other flavour.
class LDropDataBlock : public LDropData {
 public:
  LDataBuffer bytes;
};

// The source of drags out of a view.
class LDragSource {
 public:
  LDragSource(LWindow* window, LNativeView view) : pWindow(window), hView(view) {}
  virtual ~LDragSource() = default;

  LWindow* pWindow;                // not owned
  LNativeView hView;               // not owned
  const void* pSession = nullptr;  // the drag it started; null once it ended
};

class LDropTarget {
 public:
  // The kind accepted: a flavour id, or kFileFlavor for files.
  LDropTarget(LWindow* window, LNativeView view, uint32_t acceptedKind);
  virtual ~LDropTarget() = default;
  LDropTarget(const LDropTarget&) = delete;
  LDropTarget& operator=(const LDropTarget&) = delete;

  // Whether a drop of the flavour is taken; by default the accepted kind.
  virtual bool CanAcceptFlavor(uint32_t flavor) { return flavor == nAcceptedKind; }
  virtual void OnDragEnter(const LDropPoint* point) { (void)point; }
  virtual void OnDragOver(const LDropPoint* point) { (void)point; }
  virtual void OnDragLeave() {}
  virtual void OnDrop(uint32_t flavor, LDropData** data, const LDropPoint* point) {
    (void)flavor, (void)data, (void)point;
  }

  // The first flavour of the dragged items (items in order, each item's
  // flavours in order) the target accepts, stored with its item; false when
  // none or without dragged data.
  bool FindAcceptedFlavor();
  // The position (in the pixels of view, the view under the pointer) as
  // window pixels: scaled, and below the toolbar of a window of its own.
  LDropPoint GetDropPoint(LNativeView view, double x, double y);
  // Forgets the drag: its data, the flavour, the item and the files.
  void Reset();

  uint32_t nAcceptedKind;                // the kind taken
  LWindow* pWindow;                      // the window of the view; not owned
  LNativeView hView;                     // the view it is attached to; not owned
  LPasteboardRef pPasteboard = nullptr;  // the dragged data, null between drags
  uint32_t nFlavor = 0;                  // the accepted flavour of the current drag
  uint32_t nItem = 0;                    // its item, from 1
  LStringList droppedFiles;              // files received for the current drag
};

// The steps of a drag over a view with a drop target, for the view's events:
// Enter answers whether the drag is taken (copy) and tells the target;
// Drop builds the data, calls OnDrop and answers whether it was delivered.
bool DropTargetDragEnter(LDropTarget* target, const QMimeData* data, LNativeView view, double x, double y);
void DropTargetDragOver(LDropTarget* target, LNativeView view, double x, double y);
void DropTargetDragLeave(LDropTarget* target);
bool DropTargetDrop(LDropTarget* target, const QMimeData* data, LNativeView view, double x, double y);
