// The rows of a list view, kept compactly: one array of cells (a fixed run
// per row), every cell text as NUL-terminated UTF-8 in one shared buffer,
// one flag byte per row, and the order the list shows them in as a
// permutation of the stored rows. No row is a heap object of its own:
// adding a row appends to these arrays, and forgetting all rows empties a
// handful of buffers. Sorting permutes the order; deleting a row takes it
// out of the order and leaves its record (and its text, counted as waste
// until the buffer is compacted) to the next Clear.
//
// A row is named by its position (the row number the list shows) or by its
// record (stable until Clear). A key is a record with the store's
// generation, so a key kept across a Clear names no row any more.
//
// A store may be given a cell source (LListCellSource): then it keeps no
// cells until one is set, and a cell without a text of its own reads as
// the source gives it (record r is the r-th row added); a text or an image
// set makes the cell's text its own, a value does not.
//
// Not for the rows of a tree (the outline manager keeps those as nodes);
// not Qt: the list manager converts the texts it is asked to paint. Main
// thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/LListView.h"

class LListRowStore {
 public:
  static constexpr uint32_t kNoRecord = UINT32_MAX;

  // Forgets every row; rows get `columns` cells. The memory stays for the
  // next fill when the last one used it well, and is freed otherwise.
  void Clear(size_t columns);
  size_t ColumnCount() const { return nColumns; }
  // The source of the texts of cells not set (null: none); kept by Clear.
  // Set it while the store is empty.
  void SetSource(LListCellSource* source) { pSource = source; }
  LListCellSource* Source() const { return pSource; }
  // The number of rows shown.
  size_t Size() const { return order.size(); }

  // A new row without cells at the position (appended when the position is
  // at or past the end); answers its record.
  uint32_t Insert(size_t position);
  uint32_t Append() { return Insert(order.size()); }
  // `count` new rows without cells at the end, as as many Append calls
  // leave them, with a few writes to the arrays instead of one per row;
  // answers the first one's record.
  uint32_t AppendRows(size_t count);
  // A new row at the end whose first `count` cells (at most the column
  // count, at most 64) get the NUL-terminated texts (null: ""), copied as
  // they are; answers its record. Bit i of *wide is set
  // when text i has bytes above 0x7F: the caller checks those for valid
  // UTF-8.
  uint32_t AppendRow(const char* const* rowTexts, size_t count, uint64_t* wide);
  // Takes the row at the position out of the list; false when there is none.
  bool Remove(size_t position);

  // The record at a position; kNoRecord when there is none.
  uint32_t RecordAt(size_t position) const { return position < order.size() ? order[position] : kNoRecord; }
  // The position of a record; -1 when it was removed or never made.
  int PositionOf(uint32_t record);
  // The order, position by position; SetOrder takes a permutation of it.
  const std::vector<uint32_t>& Order() const { return order; }
  void SetOrder(std::vector<uint32_t> permutation);

  // Keys: records of this generation.
  uint64_t KeyOf(uint32_t record) const { return (static_cast<uint64_t>(generation) << 32) | record; }
  // The record a key names while its row is still in the list; kNoRecord
  // otherwise.
  uint32_t RecordOfKey(uint64_t key);

  // Cells; the record must be one of this store's (RecordAt, Insert). A
  // cell exists from the first time a text, image or value is set in it
  // (every cell of a store with a source exists); a cell that does not
  // exist reads as "", value 0 and image -1.
  bool HasCell(uint32_t record, size_t column) const;
  // The cell text, NUL-terminated, valid until the next change of the
  // store (a text of the source: until the next read of one); its length
  // in bytes goes to *length when asked.
  const char* Text(uint32_t record, size_t column, size_t* length = nullptr) const;
  // Sets the cell text: `length` bytes of valid UTF-8 (the caller checks).
  void SetText(uint32_t record, size_t column, const char* text, size_t length);
  uint64_t Data(uint32_t record, size_t column) const;
  void SetData(uint32_t record, size_t column, uint64_t value);
  int Image(uint32_t record, size_t column) const;
  void SetImage(uint32_t record, size_t column, int image);
  // The cell is laid out with an image area: the first cell made in its
  // row, and every cell given an image.
  bool CanShowImage(uint32_t record, size_t column) const;

  // The row's check box: checked, and whether it is shown (it is unless
  // hidden).
  bool IsChecked(uint32_t record) const { return (flags[record] & kChecked) != 0; }
  void SetChecked(uint32_t record, bool checked) { SetFlag(record, kChecked, checked); }
  bool ShowsCheckBox(uint32_t record) const { return (flags[record] & kCheckBoxHidden) == 0; }
  void SetShowsCheckBox(uint32_t record, bool show) { SetFlag(record, kCheckBoxHidden, !show); }

  // Bytes held in the text buffer, waste included (for tests).
  size_t TextBytes() const { return textSize; }

 private:
  // One cell: where its text lies in `texts`.
  struct Cell {
    uint32_t offset = kNoRecord;  // of the text in `texts`; kNoRecord: no cell
    uint32_t length = 0;          // in bytes, without the NUL; kImageArea set: can show an image
  };
  static constexpr uint32_t kImageArea = 0x80000000u;
  static constexpr uint32_t kLengthMask = 0x7FFFFFFFu;
  // Flags of a row.
  static constexpr uint8_t kChecked = 1;
  static constexpr uint8_t kCheckBoxHidden = 2;
  static constexpr uint8_t kRemoved = 4;  // taken out of the order
  static constexpr uint8_t kHasCell = 8;  // some cell exists (the first gets the image area)

  Cell& CellOf(uint32_t record, size_t column) { return cells[record * nColumns + column]; }
  const Cell& CellOf(uint32_t record, size_t column) const { return cells[record * nColumns + column]; }
  // The cell when it was made (has a text of its own); null otherwise.
  const Cell* MadeCell(uint32_t record, size_t column) const {
    const size_t at = record * nColumns + column;
    return column < nColumns && at < cells.size() && cells[at].offset != kNoRecord ? &cells[at] : nullptr;
  }
  // Makes the cell exist.
  Cell& MakeCell(uint32_t record, size_t column);
  // Gives every record its cells (a store with a source has none at first).
  void MakeCells();
  void SetFlag(uint32_t record, uint8_t flag, bool on) {
    flags[record] = static_cast<uint8_t>(on ? flags[record] | flag : flags[record] & ~flag);
  }
  // Copies the live texts into a new buffer, dropping the waste.
  void Compact();
  // At least `bytes` of room after the texts; where it starts.
  char* TextRoom(size_t bytes) { return texts.size() - textSize >= bytes ? texts.data() + textSize : GrowTexts(bytes); }
  char* GrowTexts(size_t bytes);

  size_t nColumns = 0;
  uint32_t generation = 0;             // counts Clear calls; part of every key
  LListCellSource* pSource = nullptr;  // gives the texts of cells not made; not owned
  // Record r's cells at [r * nColumns, (r + 1) * nColumns); with a source,
  // empty until a cell is made.
  std::vector<Cell> cells;
  std::vector<uint8_t> flags;       // per record
  std::vector<char> texts;          // the cell texts, each followed by a NUL, then room
  size_t textSize = 0;              // bytes of `texts` in use; the rest is room
  size_t waste = 0;                 // bytes in use that no cell of a shown row uses
  std::vector<uint32_t> order;      // position -> record
  std::vector<uint32_t> positions;  // record -> position (kNoRecord: removed); valid unless stale
  bool positionsStale = false;      // the order changed other than at its end
  std::vector<uint64_t> values;     // per cell; empty until some cell gets a value
  std::vector<int32_t> images;      // per cell, -1 for none; empty until some cell gets an image
};
