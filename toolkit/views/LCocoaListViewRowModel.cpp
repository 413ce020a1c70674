// The row model (LCocoaListViewRowModel, see LCocoaListView.h): one row of a
// list's manager, its cells read and written by column identifier.
#include "toolkit/views/LCocoaListView.h"

// ---- Row model ------------------------------------------------------------

void LCocoaListViewRowModel::setText(const char* text, const QString& column) {
  // A row without an owner takes the same path as a column the lookup answers with a negative
  // number: the write is dropped and the caller is not told. The text goes through the owner's
  // storeText, while the setters for image and data write to the row store directly.
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->storeText(nRecord, c, text);
}

QString LCocoaListViewRowModel::textForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c < 0) return QString();
  size_t length = 0;
  // The store reports the length in bytes, and the conversion uses it instead of looking for a
  // terminating zero.
  const char* text = owner->rows.Text(nRecord, static_cast<size_t>(c), &length);
  return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

void LCocoaListViewRowModel::setImage(int image, const QString& column) {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->rows.SetImage(nRecord, static_cast<size_t>(c), image);
}

int LCocoaListViewRowModel::imageForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  // A column of 0 or more also proves that there is an owner, since a null owner yields -1, so
  // owner needs no second test here.
  return c >= 0 ? owner->rows.Image(nRecord, static_cast<size_t>(c)) : -1;
}

void LCocoaListViewRowModel::setData(uint64_t data, const QString& column) {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->rows.SetData(nRecord, static_cast<size_t>(c), data);
}

uint64_t LCocoaListViewRowModel::dataForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  return c >= 0 ? owner->rows.Data(nRecord, static_cast<size_t>(c)) : 0;
}

bool LCocoaListViewRowModel::checkboxState() const { return owner && owner->rows.IsChecked(nRecord); }

void LCocoaListViewRowModel::setCheckboxState(bool checked) {
  // This changes the row store alone. ListSetRowChecked shows the full sequence: the store first,
  // then changeCheckState unless a reload is already queued.
  if (owner) owner->rows.SetChecked(nRecord, checked);
}

bool LCocoaListViewRowModel::showCheckBox() const { return owner && owner->rows.ShowsCheckBox(nRecord); }

void LCocoaListViewRowModel::setShowCheckBox(bool show) {
  if (owner) owner->rows.SetShowsCheckBox(nRecord, show);
}
