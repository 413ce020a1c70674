// Drop targets over the desktop's drag data: the flavour search, drop points
// in window pixels and the drop steps a view runs for its target.
#include <QMimeData>
#include <QStringList>
#include <QWidget>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/LSystemUtils.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LWindow.h"
#include "toolkit/views/LDropTarget.h"

// Carries a drag over a window to its drop target. DropTargetDragEnter notes the pasteboard and
// lets FindAcceptedFlavor choose a flavour, falling back to promised files; DropTargetDragOver
// reports points, and DropTargetDragLeave clears what was gathered. DropTargetDrop builds either a
// file list or a data block for OnDrop. It relies on the flavour, item and received files that a
// successful enter left in the target, so enter has to come first.
LDropTarget::LDropTarget(LWindow* window, LNativeView view, uint32_t acceptedKind)
    : nAcceptedKind(acceptedKind), pWindow(window), hView(view) {
  // Dropped files come as an address list: tie that type to the file
  // flavour before the first drag, or file drops would never be taken.
  if (acceptedKind == kFileFlavor) GetDragFlavorName(kFileFlavor);
}

bool LDropTarget::FindAcceptedFlavor() {
  nFlavor = 0;
  nItem = 0;
  if (!pPasteboard) return false;
  // A drop of several addresses is several items, each offering the same
  // flavours; the first item decides.
  const QStringList flavors = pPasteboard->formats();
  if (flavors.isEmpty()) return false;
  for (const QString& flavor : flavors) {
    char name[kShortTextSize];
    StrlcpyUTF8(name, flavor.toUtf8().constData(), sizeof name);
    const uint32_t id = GetDragFlavorId(name);
    // The first acceptable flavour in the pasteboard's order wins. An id of 0 is never taken,
    // because nFlavor 0 stands for nothing found.
    if (id != 0 && CanAcceptFlavor(id)) {
      nItem = 1;
      nFlavor = id;
      return true;
    }
  }
  return false;
}

LDropPoint LDropTarget::GetDropPoint(LNativeView view, double x, double y) {
  LDropPoint point;
  if (!pWindow || !pWindow->hView) return point;
  QPointF at(x, y);
  // Points in a nested view are first moved into the coordinates of the window's view, which the
  // scale and toolbar steps below assume.
  if (view && view != pWindow->hView && pWindow->hView->isAncestorOf(view)) at = view->mapTo(pWindow->hView, at);
  const double scale = GetBackingScaleFactor(pWindow->hView);
  if (scale > 1) at *= scale;
  // Added after scaling, so the height is not scaled again: (10, 20) at scale 2 with a toolbar
  // height of 50 gives (20, 90).
  if (pWindow->hWindow) at.ry() += GetToolbarHeight(pWindow->hView);
  point.x = static_cast<int32_t>(at.x());
  point.y = static_cast<int32_t>(at.y());
  return point;
}

void LDropTarget::Reset() {
  // Only forgotten, not deleted: the pasteboard belongs to the drag.
  pPasteboard = nullptr;
  nFlavor = 0;
  nItem = 0;
  droppedFiles.RemoveAll();
}

bool DropTargetDragEnter(LDropTarget* target, const QMimeData* data, LNativeView view, double x, double y) {
  LWindow* window = target->pWindow;
  if (!window || !window->hView || window->bDestroying) return false;
  if (!target->pPasteboard) target->pPasteboard = data;
  if (!target->FindAcceptedFlavor()) {
    // No flavour suited the target, so files the source merely promises are received now; once
    // they are in droppedFiles, the drop is treated as a file drop.
    if (ReceivePromisedFiles(data, view, target->droppedFiles) != kTaskDone) {
      target->droppedFiles.RemoveAll();
      return false;
    }
    target->nFlavor = kFileFlavor;
  }
  // Needed for the promised files, whose flavour was set without asking the target; a flavour
  // found by the search has passed this test already.
  if (!target->CanAcceptFlavor(target->nFlavor)) return false;
  const LDropPoint point = target->GetDropPoint(view, x, y);
  target->OnDragEnter(&point);
  return true;
}

void DropTargetDragOver(LDropTarget* target, LNativeView view, double x, double y) {
  const LDropPoint point = target->GetDropPoint(view, x, y);
  target->OnDragOver(&point);
}

void DropTargetDragLeave(LDropTarget* target) {
  target->OnDragLeave();
  target->Reset();
}

bool DropTargetDrop(LDropTarget* target, const QMimeData* data, LNativeView view, double x, double y) {
  std::unique_ptr<LDropData> owned;
  if (target->nFlavor == kFileFlavor) {
    auto files = std::make_unique<LDropFileList>();
    // Files received on entering take precedence over the addresses in the drop's data.
    if (target->droppedFiles.Count() > 0) {
      for (uint64_t i = 0; i < target->droppedFiles.Count(); ++i) {
        if (!CheckPathFits(view, target->droppedFiles[i])) continue;
        auto* node = new LDroppedPath;
        StrlcpyUTF8(node->szPath, target->droppedFiles[i], sizeof node->szPath);
        files->paths.AddHead(node);
      }
    } else {
      CollectDroppedFileURL(files->paths, data, view);
    }
    // Sorted by path, case ignored.
    std::vector<LDroppedPath*> nodes;
    for (LDroppedPath* n = files->paths.pHead; n; n = n->pNext) nodes.push_back(n);
    std::stable_sort(nodes.begin(), nodes.end(), [](const LDroppedPath* a, const LDroppedPath* b) {
      return ::strcasecmp(a->szPath, b->szPath) < 0;
    });
    LDroppedPath* next = nullptr;
    // Relinked from the back, so each node can point to the one already placed: for a, B, c the
    // links are c to null, B to c and a to B, and next ends as the new head. An empty list ends
    // with a null head.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      (*it)->pNext = next;
      next = *it;
    }
    files->paths.pHead = next;
    owned = std::move(files);
  } else {
    // An empty name or a failed copy ends the drop before OnDrop is called. Item 0, left when no
    // flavour search succeeded, is read as item 1.
    const char* name = GetDragFlavorName(target->nFlavor);
    auto block = std::make_unique<LDropDataBlock>();
    if (!*name || !CopyPasteboardItemFlavorData(target->pPasteboard ? target->pPasteboard : data,
                                                target->nItem ? target->nItem : 1, name, &block->bytes, false))
      return false;
    owned = std::move(block);
  }
  const LDropPoint point = target->GetDropPoint(view, x, y);
  // The target keeps the data by clearing the pointer it is handed.
  LDropData* handed = owned.get();
  target->OnDrop(target->nFlavor, &handed, &point);
  // Giving up ownership here prevents a double delete; if the pointer was not cleared, owned
  // deletes the data on return.
  if (!handed) (void)owned.release();
  return true;
}
