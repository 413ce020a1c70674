// The compact rows of a list view (see LListRowStore.h).
#include "toolkit/views/LListRowStore.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// The buffer never holds more than offsets can name.
constexpr size_t kMaxTextBytes = UINT32_MAX - 1;
// The waste a compaction waits for, so that small lists never compact.
constexpr size_t kCompactAfter = 64 * 1024;
// The room the text buffer has at least once it grows.
constexpr size_t kFirstTextRoom = 64 * 1024;
// Memory a Clear keeps for the next fill, unless it was mostly idle.
constexpr size_t kKeptBytes = 1u << 20;

// Empties the vector for the next fill. Its memory is kept when it was well
// used (a list is usually filled again with about as many rows) and freed
// when it was mostly idle, so one long list does not pin its memory.
template <typename T>
void Recycle(std::vector<T>& v) {
  if (v.capacity() * sizeof(T) > kKeptBytes && v.capacity() > 4 * v.size())
    std::vector<T>().swap(v);
  else
    v.clear();
}

// At most `limit` bytes of the UTF-8 text, not cutting a character.
size_t CutUtf8(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

void LListRowStore::Clear(size_t columns) {
  nColumns = columns;
  ++generation;
  Recycle(cells);
  Recycle(flags);
  Recycle(order);
  Recycle(positions);
  // The text buffer's size is its room; what it holds ends at textSize.
  if (texts.size() > kKeptBytes && texts.size() > 4 * textSize) std::vector<char>().swap(texts);
  textSize = 0;
  std::vector<uint64_t>().swap(values);
  std::vector<int32_t>().swap(images);
  waste = 0;
  positionsStale = false;
}

char* LListRowStore::GrowTexts(size_t bytes) {
  texts.resize(std::max({texts.size() * 2, textSize + bytes, kFirstTextRoom}));
  return texts.data() + textSize;
}

uint32_t LListRowStore::Insert(size_t position) {
  const uint32_t record = static_cast<uint32_t>(flags.size());
  // A store with a source makes its cells when the first is set.
  if (!pSource || !cells.empty()) cells.resize(cells.size() + nColumns);
  flags.push_back(0);
  if (!values.empty()) values.resize(cells.size(), 0);
  if (!images.empty()) images.resize(cells.size(), -1);
  if (position >= order.size()) {
    if (!positionsStale) positions.push_back(static_cast<uint32_t>(order.size()));
    order.push_back(record);
  } else {
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(position), record);
    positionsStale = true;
  }
  return record;
}

uint32_t LListRowStore::AppendRows(size_t count) {
  const auto first = static_cast<uint32_t>(flags.size());
  if (!pSource || !cells.empty()) cells.resize(cells.size() + count * nColumns);
  flags.resize(flags.size() + count, 0);
  if (!values.empty()) values.resize(cells.size(), 0);
  if (!images.empty()) images.resize(cells.size(), -1);
  const auto at = static_cast<uint32_t>(order.size());
  if (!positionsStale) {
    positions.resize(positions.size() + count);
    std::iota(positions.end() - static_cast<std::ptrdiff_t>(count), positions.end(), at);
  }
  order.resize(order.size() + count);
  std::iota(order.end() - static_cast<std::ptrdiff_t>(count), order.end(), first);
  return first;
}

uint32_t LListRowStore::AppendRow(const char* const* rowTexts, size_t count, uint64_t* wide) {
  *wide = 0;
  count = std::min({count, nColumns, size_t{64}});
  const uint32_t record = Append();
  if (count == 0) return record;
  MakeCells();
  // The texts one after the other, each ended by a NUL.
  const size_t rowStart = textSize;
  Cell* cell = &CellOf(record, 0);
  for (size_t c = 0; c < count; ++c, ++cell) {
    const char* text = rowTexts[c] ? rowTexts[c] : "";
    size_t length = std::strlen(text);
    const size_t start = textSize;
    if (start + 1 >= kMaxTextBytes) {
      // The buffer is full: the cell stays empty.
      MakeCell(record, c);
      continue;
    }
    length = CutUtf8(text, length, std::min<size_t>(kLengthMask, kMaxTextBytes - start - 1));
    char* out = TextRoom(length + 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
    cell->offset = static_cast<uint32_t>(start);
    cell->length = static_cast<uint32_t>(length);
    textSize += length + 1;
  }
  CellOf(record, 0).length |= kImageArea;
  flags[record] |= kHasCell;
  // Bytes above 0x7F, looked for in the whole row at once (the NULs do not
  // count), and then cell by cell only when there are some.
  auto highBits = [this](size_t from, size_t to) {
    uint64_t high = 0;
    for (; from + sizeof(uint64_t) <= to; from += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, texts.data() + from, sizeof word);
      high |= word;
    }
    for (; from < to; ++from) high |= static_cast<unsigned char>(texts[from]);
    return (high & 0x8080808080808080ull) != 0;
  };
  if (!highBits(rowStart, textSize)) return record;
  for (size_t c = 0; c < count; ++c) {
    const Cell& made = CellOf(record, c);
    if (highBits(made.offset, made.offset + (made.length & kLengthMask))) *wide |= uint64_t{1} << c;
  }
  return record;
}

bool LListRowStore::Remove(size_t position) {
  if (position >= order.size()) return false;
  const uint32_t record = order[position];
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(position));
  flags[record] |= kRemoved;
  for (size_t c = 0; c < nColumns; ++c) {
    const Cell* cell = MadeCell(record, c);
    const size_t length = cell ? cell->length & kLengthMask : 0;
    if (length > 0) waste += length + 1;
  }
  positionsStale = true;
  if (waste > kCompactAfter && waste > textSize / 2) Compact();
  return true;
}

int LListRowStore::PositionOf(uint32_t record) {
  if (record >= flags.size() || (flags[record] & kRemoved)) return -1;
  if (positionsStale) {
    positions.assign(flags.size(), kNoRecord);
    for (size_t p = 0; p < order.size(); ++p) positions[order[p]] = static_cast<uint32_t>(p);
    positionsStale = false;
  }
  return static_cast<int>(positions[record]);
}

void LListRowStore::SetOrder(std::vector<uint32_t> permutation) {
  order = std::move(permutation);
  positionsStale = true;
}

uint32_t LListRowStore::RecordOfKey(uint64_t key) {
  if (static_cast<uint32_t>(key >> 32) != generation) return kNoRecord;
  const uint32_t record = static_cast<uint32_t>(key);
  return record < flags.size() && !(flags[record] & kRemoved) ? record : kNoRecord;
}

bool LListRowStore::HasCell(uint32_t record, size_t column) const {
  return column < nColumns && (pSource || MadeCell(record, column));
}

const char* LListRowStore::Text(uint32_t record, size_t column, size_t* length) const {
  if (length) *length = 0;
  const Cell* cell = MadeCell(record, column);
  if (!cell) {
    if (!pSource || column >= nColumns) return "";
    size_t given = 0;
    const char* text = pSource->ListCellText(record, static_cast<int>(column), &given);
    if (length) *length = given;
    return text ? text : "";
  }
  if (length) *length = cell->length & kLengthMask;
  return texts.data() + cell->offset;
}

void LListRowStore::MakeCells() {
  if (cells.size() < flags.size() * nColumns) cells.resize(flags.size() * nColumns);
}

LListRowStore::Cell& LListRowStore::MakeCell(uint32_t record, size_t column) {
  MakeCells();
  Cell& cell = CellOf(record, column);
  if (cell.offset != kNoRecord) return cell;
  // An empty text: the NUL that ends the buffer's last text, or a new one.
  if (textSize == 0) {
    *TextRoom(1) = '\0';
    textSize = 1;
  }
  cell.offset = static_cast<uint32_t>(textSize - 1);
  cell.length = 0;
  if (!(flags[record] & kHasCell)) {
    cell.length |= kImageArea;
    flags[record] |= kHasCell;
  }
  return cell;
}

void LListRowStore::SetText(uint32_t record, size_t column, const char* text, size_t length) {
  if (column >= nColumns) return;
  length = CutUtf8(text, length, kLengthMask);
  if (textSize + length + 1 > kMaxTextBytes) {
    Compact();
    const size_t room = textSize + 1 < kMaxTextBytes ? kMaxTextBytes - textSize - 1 : 0;
    length = CutUtf8(text, length, room);
  }
  Cell& cell = MakeCell(record, column);
  const size_t old = cell.length & kLengthMask;
  if (length == 0 && old == 0) return;
  // A text no longer than the old one takes its place.
  if (length <= old && old > 0) {
    std::memcpy(texts.data() + cell.offset, text, length);
    texts[cell.offset + length] = '\0';
    waste += old - length;
    cell.length = static_cast<uint32_t>(length) | (cell.length & kImageArea);
    return;
  }
  if (old > 0) waste += old + 1;
  char* out = TextRoom(length + 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
  cell.offset = static_cast<uint32_t>(textSize);
  cell.length = static_cast<uint32_t>(length) | (cell.length & kImageArea);
  textSize += length + 1;
  if (waste > kCompactAfter && waste > textSize / 2) Compact();
}

void LListRowStore::Compact() {
  std::vector<char> live(std::max<size_t>(textSize - std::min(waste, textSize) + 1, 1));
  size_t used = 1;
  live[0] = '\0';  // the shared empty text
  for (uint32_t record = 0; record < flags.size() && !cells.empty(); ++record) {
    const bool removed = (flags[record] & kRemoved) != 0;
    for (size_t c = 0; c < nColumns; ++c) {
      Cell& cell = CellOf(record, c);
      if (cell.offset == kNoRecord) continue;
      const size_t length = cell.length & kLengthMask;
      if (removed || length == 0) {
        // A removed row is never read again; an empty text shares the NUL.
        cell.offset = removed ? kNoRecord : 0;
        continue;
      }
      if (used + length + 1 > live.size()) live.resize(std::max(live.size() * 2, used + length + 1));
      std::memcpy(live.data() + used, texts.data() + cell.offset, length);
      live[used + length] = '\0';
      cell.offset = static_cast<uint32_t>(used);
      used += length + 1;
    }
  }
  texts.swap(live);
  textSize = used;
  waste = 0;
}

uint64_t LListRowStore::Data(uint32_t record, size_t column) const {
  return HasCell(record, column) && !values.empty() ? values[record * nColumns + column] : 0;
}

void LListRowStore::SetData(uint32_t record, size_t column, uint64_t value) {
  if (column >= nColumns) return;
  // Every cell of a store with a source exists already, its text the
  // source's: a value leaves it so.
  if (pSource) {
    if (value == 0 && values.empty()) return;
    MakeCells();
  } else {
    MakeCell(record, column);
  }
  if (values.empty()) {
    if (value == 0) return;
    values.assign(cells.size(), 0);
  }
  values[record * nColumns + column] = value;
}

int LListRowStore::Image(uint32_t record, size_t column) const {
  return HasCell(record, column) && !images.empty() ? images[record * nColumns + column] : -1;
}

void LListRowStore::SetImage(uint32_t record, size_t column, int image) {
  if (column >= nColumns) return;
  Cell& cell = MakeCell(record, column);
  cell.length |= kImageArea;
  if (images.empty()) images.assign(cells.size(), -1);
  images[record * nColumns + column] = image;
}

bool LListRowStore::CanShowImage(uint32_t record, size_t column) const {
  const Cell* cell = MadeCell(record, column);
  return cell && (cell->length & kImageArea) != 0;
}
