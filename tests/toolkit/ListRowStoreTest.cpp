// The compact rows of a list view, against plain strings: cells that exist
// only once set, texts set again shorter and longer many times (the waste
// compacted, every text kept), rows removed, inserted and reordered and
// still found by key until the store is cleared, values, images and check
// boxes, whole rows appended with their wide texts marked, a store whose
// texts come from a source, and many rows appended at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "toolkit/views/LListRowStore.h"

namespace pwtest {
namespace {

std::string TextOf(const LListRowStore& store, uint32_t record, size_t column) {
  size_t length = 0;
  const char* text = store.Text(record, column, &length);
  EXPECT_EQ(std::strlen(text), length);
  return std::string(text, length);
}

TEST(ListRowStore, CellsExistOnceATextValueOrImageIsSet) {
  LListRowStore store;
  store.Clear(3);
  const uint32_t row = store.Append();
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_FALSE(store.HasCell(row, c));
    EXPECT_EQ(TextOf(store, row, c), "");
    EXPECT_EQ(store.Data(row, c), 0u);
    EXPECT_EQ(store.Image(row, c), -1);
  }
  EXPECT_FALSE(store.HasCell(row, 3));  // past the columns
  store.SetData(row, 2, 0);             // a value, even 0, makes the cell
  EXPECT_TRUE(store.HasCell(row, 2));
  store.SetText(row, 0, "Rent", 4);
  store.SetData(row, 1, 42);
  EXPECT_EQ(TextOf(store, row, 0), "Rent");
  EXPECT_EQ(store.Data(row, 1), 42u);
  EXPECT_EQ(TextOf(store, row, 1), "");
  // The first cell made gets the image area; an image gives it to any cell.
  EXPECT_TRUE(store.CanShowImage(row, 2));
  EXPECT_FALSE(store.CanShowImage(row, 0));
  store.SetImage(row, 0, 3);
  EXPECT_TRUE(store.CanShowImage(row, 0));
  EXPECT_EQ(store.Image(row, 0), 3);
  EXPECT_EQ(store.Image(row, 1), -1);
  // Check boxes: shown and unchecked until set.
  EXPECT_TRUE(store.ShowsCheckBox(row));
  EXPECT_FALSE(store.IsChecked(row));
  store.SetChecked(row, true);
  store.SetShowsCheckBox(row, false);
  EXPECT_TRUE(store.IsChecked(row));
  EXPECT_FALSE(store.ShowsCheckBox(row));
  // A new row starts plain again.
  const uint32_t next = store.Append();
  EXPECT_FALSE(store.IsChecked(next));
  EXPECT_TRUE(store.ShowsCheckBox(next));
  EXPECT_EQ(store.Data(next, 1), 0u);
}

// Texts set again and again, shorter and longer, in many rows: each reads
// back as last set, and the buffer stays within a bound of the live texts.
TEST(ListRowStore, TextsSetAgainReadBackAndTheWasteIsCompacted) {
  LListRowStore store;
  constexpr size_t kColumns = 4, kRows = 500;
  store.Clear(kColumns);
  std::vector<std::string> expected(kRows * kColumns);
  for (size_t r = 0; r < kRows; ++r) store.Append();
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 50; ++i) {
      const size_t r = random() % kRows, c = random() % kColumns;
      std::string text(random() % 40, static_cast<char>('a' + random() % 26));
      store.SetText(static_cast<uint32_t>(r), c, text.data(), text.size());
      expected[r * kColumns + c] = text;
    }
  }
  size_t live = 0;
  for (size_t r = 0; r < kRows; ++r)
    for (size_t c = 0; c < kColumns; ++c) {
      ASSERT_EQ(TextOf(store, store.RecordAt(r), c), expected[r * kColumns + c]) << r << " " << c;
      live += expected[r * kColumns + c].size() + 1;
    }
  EXPECT_LE(store.TextBytes(), 2 * live + 64 * 1024 + 64);
}

// Rows removed, inserted in the middle and reordered against a plain list
// of the same rows; keys name their rows until the store is cleared.
TEST(ListRowStore, PositionsAndKeysFollowRemovalsInsertionsAndNewOrders) {
  LListRowStore store;
  store.Clear(1);
  std::vector<std::string> shown;
  std::vector<uint64_t> keys;
  auto check = [&] {
    ASSERT_EQ(store.Size(), shown.size());
    for (size_t p = 0; p < shown.size(); ++p) {
      const uint32_t record = store.RecordAt(p);
      EXPECT_EQ(TextOf(store, record, 0), shown[p]);
      EXPECT_EQ(store.PositionOf(record), static_cast<int>(p));
      EXPECT_EQ(store.RecordOfKey(store.KeyOf(record)), record);
    }
    EXPECT_EQ(store.RecordAt(shown.size()), LListRowStore::kNoRecord);
  };
  for (int i = 0; i < 10; ++i) {
    const uint32_t record = store.Append();
    const std::string text = "row " + std::to_string(i);
    store.SetText(record, 0, text.data(), text.size());
    shown.push_back(text);
    keys.push_back(store.KeyOf(record));
  }
  check();
  const uint32_t third = store.RecordAt(2);
  ASSERT_TRUE(store.Remove(2));
  shown.erase(shown.begin() + 2);
  EXPECT_FALSE(store.Remove(99));
  EXPECT_EQ(store.PositionOf(third), -1);
  EXPECT_EQ(store.RecordOfKey(keys[2]), LListRowStore::kNoRecord);
  const uint32_t inserted = store.Insert(4);
  store.SetText(inserted, 0, "new", 3);
  shown.insert(shown.begin() + 4, "new");
  check();
  std::vector<uint32_t> reversed(store.Order().rbegin(), store.Order().rend());
  store.SetOrder(reversed);
  std::reverse(shown.begin(), shown.end());
  check();
  EXPECT_EQ(store.PositionOf(store.RecordOfKey(keys[0])), static_cast<int>(shown.size()) - 1);
  // After a clear no old key names a row, though records are made anew.
  store.Clear(1);
  for (int i = 0; i < 10; ++i) store.Append();
  for (uint64_t key : keys) EXPECT_EQ(store.RecordOfKey(key), LListRowStore::kNoRecord);
  EXPECT_EQ(store.Size(), 10u);
}

TEST(ListRowStore, WholeRowsAreAppendedWithTheirWideTextsMarked) {
  LListRowStore store;
  store.Clear(4);
  const char* texts[] = {"Caf\xC3\xA9", nullptr, "", "x", "beyond the columns"};
  uint64_t wide = 0;
  const uint32_t row = store.AppendRow(texts, 5, &wide);
  EXPECT_EQ(wide, 1u);  // only the first text has bytes above 0x7F
  EXPECT_EQ(TextOf(store, row, 0), "Caf\xC3\xA9");
  for (size_t c = 1; c < 4; ++c) EXPECT_TRUE(store.HasCell(row, c)) << c;
  EXPECT_EQ(TextOf(store, row, 1), "");
  EXPECT_EQ(TextOf(store, row, 3), "x");
  EXPECT_TRUE(store.CanShowImage(row, 0));
  EXPECT_FALSE(store.CanShowImage(row, 3));
  // A long text (the buffer grows while it is copied) and an ASCII row.
  const std::string longText(100000, 'l');
  const char* more[] = {"a", longText.c_str(), "b"};
  const uint32_t next = store.AppendRow(more, 3, &wide);
  EXPECT_EQ(wide, 0u);
  EXPECT_EQ(TextOf(store, next, 1), longText);
  EXPECT_EQ(TextOf(store, next, 2), "b");
  EXPECT_FALSE(store.HasCell(next, 3));
  EXPECT_EQ(TextOf(store, row, 0), "Caf\xC3\xA9");  // earlier rows unmoved
}

// A source that answers "r<record> c<column>" and counts what it is asked.
struct NamingSource : LListCellSource {
  std::string text;
  int asked = 0;
  const char* ListCellText(uint32_t addedRow, int column, size_t* length) override {
    ++asked;
    text = "r" + std::to_string(addedRow) + " c" + std::to_string(column);
    *length = text.size();
    return text.c_str();
  }
};

// A store with a source holds no cells and no texts: every cell reads as
// the source gives it until the program sets one, which then keeps its own
// text; values, images and check boxes work as in any store; the source
// stays across Clear.
TEST(ListRowStore, AStoreWithASourceKeepsNoTextsUntilACellIsSet) {
  NamingSource source;
  LListRowStore store;
  store.SetSource(&source);
  store.Clear(3);
  for (int i = 0; i < 1000; ++i) store.Append();
  EXPECT_EQ(store.TextBytes(), 0u);
  EXPECT_EQ(source.asked, 0);
  EXPECT_TRUE(store.HasCell(7, 2));
  EXPECT_FALSE(store.HasCell(7, 3));  // past the columns
  EXPECT_EQ(TextOf(store, 7, 2), "r7 c2");
  EXPECT_EQ(TextOf(store, store.RecordAt(999), 0), "r999 c0");
  EXPECT_EQ(store.Data(7, 1), 0u);
  EXPECT_EQ(store.Image(7, 1), -1);
  EXPECT_FALSE(store.CanShowImage(7, 0));
  store.SetData(7, 1, 0);  // nothing to keep
  EXPECT_EQ(store.TextBytes(), 0u);
  // The order is the store's: a new order shows the same records' texts.
  std::vector<uint32_t> reversed(store.Order().rbegin(), store.Order().rend());
  store.SetOrder(reversed);
  EXPECT_EQ(TextOf(store, store.RecordAt(0), 1), "r999 c1");
  // A cell set keeps its text; the others still come from the source.
  store.SetText(7, 1, "Rent", 4);
  store.SetData(8, 2, 42);
  store.SetChecked(9, true);
  EXPECT_EQ(TextOf(store, 7, 1), "Rent");
  EXPECT_EQ(TextOf(store, 7, 0), "r7 c0");
  EXPECT_EQ(TextOf(store, 8, 2), "r8 c2");
  EXPECT_EQ(store.Data(8, 2), 42u);
  EXPECT_TRUE(store.IsChecked(9));
  EXPECT_EQ(TextOf(store, store.Append(), 1), "r1000 c1");
  EXPECT_TRUE(store.Remove(0));
  EXPECT_EQ(store.Size(), 1000u);
  store.Clear(2);
  EXPECT_EQ(store.Source(), &source);
  EXPECT_EQ(TextOf(store, store.Append(), 1), "r0 c1");
}

// Rows appended many at once are the rows as many Append calls leave them:
// the same records, order, positions, keys and cells, with or without a
// source, after cells with values and images, after an insertion that left
// the positions to be worked out again, and then under a new order.
TEST(ListRowStore, RowsAppendedAtOnceAreThoseAppendedOneByOne) {
  struct Case {
    const char* name;
    bool source;
    bool valuesAndImages;  // cells with a value and an image before
    bool inserted;         // a row inserted before (positions stale)
    size_t count;
  };
  const Case cases[] = {
      {"plain", false, false, false, 1000},
      {"with a source", true, false, false, 1000},
      {"values and images", false, true, false, 50},
      {"source, values and images", true, true, false, 50},
      {"after an insertion", false, false, true, 70},
      {"source, after an insertion", true, true, true, 70},
      {"none", false, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamingSource source;
    LListRowStore one, many;
    for (LListRowStore* store : {&one, &many}) {
      if (c.source) store->SetSource(&source);
      store->Clear(3);
      for (int i = 0; i < 5; ++i) store->Append();
      if (c.valuesAndImages) {
        store->SetData(1, 2, 99);
        store->SetImage(2, 1, 4);
        store->SetText(3, 0, "own", 3);
      }
      if (c.inserted) store->Insert(2);
    }
    uint32_t first = LListRowStore::kNoRecord;
    for (size_t i = 0; i < c.count; ++i) {
      const uint32_t record = one.Append();
      if (i == 0) first = record;
    }
    const uint32_t manyFirst = many.AppendRows(c.count);
    if (c.count > 0) {
      EXPECT_EQ(manyFirst, first);
    }
    auto same = [&] {
      ASSERT_EQ(many.Size(), one.Size());
      EXPECT_EQ(many.Order(), one.Order());
      for (size_t p = 0; p < one.Size(); ++p) {
        const uint32_t record = one.RecordAt(p);
        EXPECT_EQ(many.PositionOf(record), one.PositionOf(record)) << p;
        EXPECT_EQ(many.RecordOfKey(many.KeyOf(record)), one.RecordOfKey(one.KeyOf(record))) << p;
        for (size_t column = 0; column < 3; ++column) {
          EXPECT_EQ(many.HasCell(record, column), one.HasCell(record, column)) << p;
          EXPECT_EQ(TextOf(many, record, column), TextOf(one, record, column)) << p;
          EXPECT_EQ(many.Data(record, column), one.Data(record, column)) << p;
          EXPECT_EQ(many.Image(record, column), one.Image(record, column)) << p;
          EXPECT_EQ(many.CanShowImage(record, column), one.CanShowImage(record, column)) << p;
        }
      }
    };
    same();
    // The rows added take cells, values and images as any others.
    for (LListRowStore* store : {&one, &many}) {
      const uint32_t last = store->RecordAt(store->Size() - 1);
      store->SetData(last, 1, 7);
      store->SetImage(last, 2, 3);
      store->SetText(last, 0, "last", 4);
      std::vector<uint32_t> reversed(store->Order().rbegin(), store->Order().rend());
      store->SetOrder(reversed);
      EXPECT_TRUE(store->Remove(1));
    }
    same();
  }
}

}  // namespace
}  // namespace pwtest
