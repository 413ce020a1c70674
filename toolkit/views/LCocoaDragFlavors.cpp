// The native side of drops: file paths from a drop's addresses, and bytes
// handed to a drag's data.
#include <QByteArray>
#include <QMimeData>
#include <QUrl>

#include "foundation/LSystemUtils.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/views/LDragFlavors.h"

// Turns a drop's addresses into path nodes and puts a drag's stored bytes into its mime data.
// Addresses that are not local files, empty paths and paths CheckPathFits refuses are skipped;
// nodes go in at the head, so a caller that needs an order must sort them.
void CollectDroppedFileURL(LList<LDroppedPath>& list, const QMimeData* item, LNativeView owner) {
  if (!item || !item->hasUrls()) return;
  for (const QUrl& url : item->urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray path = url.toLocalFile().toUtf8();
    if (path.isEmpty() || !CheckPathFits(owner, path.constData())) continue;
    auto* node = new LDroppedPath;
    StrlcpyUTF8(node->szPath, path.constData(), sizeof node->szPath);
    list.AddHead(node);
  }
}

LDragSourceDataProvider::LDragSourceDataProvider(const void* bytes, uint64_t size) {
  dragData.AssignSubstring(static_cast<const char*>(bytes), size, 0, size);
}

// The explicit length keeps NUL bytes inside the data, and QByteArray makes its own copy.
void LDragSourceDataProvider::provideDataForType(QMimeData* pasteboard, const char* type) const {
  if (!pasteboard || !type) return;
  pasteboard->setData(QString::fromUtf8(type), QByteArray(dragData.c_str(), static_cast<qsizetype>(dragData.Length())));
}
