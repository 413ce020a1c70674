// The layout engine of dialogs: a tree of tables, rows and cells measured in
// integer pixels. Extra width and height go to columns and rows by their
// stretch weights, each cell is aligned inside its slot and its control moved
// with the window's MoveControl. The root table picks a level from the window
// width in character widths; tables, columns and alternatives may arrange
// themselves more compactly at the lower levels, so that a narrow dialog
// first drops to a compact arrangement before it starts to clip.
//
// The classes are templates over the window type W, which must offer
// fCharWidthPixels and fCharHeightPixels, MoveControl(id, x, y, w, h),
// ShowControl(id, show) and IsControlVisible(id); dialogs use LWindow.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// The width or height of an item that takes any size it is given.
constexpr int kLayoutUnlimited = 0x7FFFFFFF;
// The full-size level: no alternative is narrow, no column or table hidden.
constexpr double kLayoutFullLevel = 2.0;
// Control ids of the standard dialog buttons (four-character codes).
constexpr int kLayoutIdOK = 0x6F6B2020;      // 'ok  '
constexpr int kLayoutIdCancel = 0x6E6F7421;  // 'not!'
constexpr int kLayoutIdHelp = 0x61686C70;    // 'ahlp'

inline int LayoutRound(double value) { return static_cast<int>(std::lround(value)); }

// The level of a width: the width in character widths (c = the rounded
// character width) falls in one of five bands.
inline double LayoutLevelForWidth(float charWidthPixels, int width) {
  int c = LayoutRound(charWidthPixels);
  if (c == 0) return 0.3;
  int n = width / c;
  if (n < 31) return 0.3;
  if (n < 61) return 0.6;
  if (n < 101) return 1.0;
  if (n < 126) return 1.25;
  return 1.5;
}

template <class W>
class LGUILayoutItemTemplate {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  virtual ~LGUILayoutItemTemplate() = default;

  virtual void MeasureFull() {}
  // Measures the item for the level; returns the next lower level at which
  // it would arrange itself differently (the level itself when none).
  virtual double Measure(double level) {
    MeasureFull();
    return level;
  }
  virtual void DistributeWidth(int) {}
  virtual void Arrange(W*, int, int, int, int) {}
  virtual void Show(W*, bool) {}
  virtual bool IsVisible(W*) { return false; }
  virtual Item* FindCell(int) { return nullptr; }
  virtual int GetControlId() { return -1; }
  virtual void CollectCells(int, std::vector<Item*>&) {}
  virtual void CollectControlIds(std::vector<int>&) {}
  virtual std::unique_ptr<Item> Clone() const = 0;
  virtual double GetLevelForWidth(W* window, int width) {
    return window ? LayoutLevelForWidth(window->fCharWidthPixels, width) : 0.3;
  }

  int minWidth = 0;
  int minHeight = 0;
  int hStretch = 100;  // horizontal stretch weight; 0 keeps the width fixed
  int vStretch = 100;
  int hAlign = 1;  // inside a wider slot: 0 left, 1 centre, 2 right
  int vAlign = 1;  // inside a taller slot: 0 top, 1 centre, 2 bottom
  int colSpan = 1;
  int rowSpan = 1;
  int maxWidth = kLayoutUnlimited;  // the width a stretching item takes at most
  int maxHeight = kLayoutUnlimited;
  // The next lower level at which the item arranges itself differently.
  double nextLevel = kLayoutFullLevel;
  bool isRoot = true;    // only a root searches for its level
  bool inLayout = true;  // false: takes no space, never placed or shown

 protected:
  // The level search of a root: measures at lower levels until the minimum
  // width fits or no lower arrangement is left.
  void SearchLevel(W* window, int width) {
    double level = GetLevelForWidth(window, width);
    for (;;) {
      double next = Measure(level);
      if (minWidth <= width || !(next < level)) break;
      level = next;
    }
  }
};

// A cell that places one control of the window.
template <class W>
class LGUILayoutControlTemplate : public LGUILayoutItemTemplate<W> {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  LGUILayoutControlTemplate(int id, int width, int height, int hWeight, int vWeight, int hAlignment = 1,
                            int vAlignment = 1)
      : nControlId(id) {
    this->minWidth = width;
    this->minHeight = height;
    this->hStretch = hWeight;
    this->vStretch = vWeight;
    this->hAlign = hAlignment;
    this->vAlign = vAlignment;
  }
  void Arrange(W* window, int x, int y, int width, int height) override {
    if (window) window->MoveControl(nControlId, x, y, width, height);
  }
  void Show(W* window, bool show) override {
    if (window) window->ShowControl(nControlId, show);
  }
  bool IsVisible(W* window) override { return window && window->IsControlVisible(nControlId); }
  Item* FindCell(int id) override { return nControlId == id ? this : nullptr; }
  int GetControlId() override { return nControlId; }
  void CollectCells(int id, std::vector<Item*>& cells) override {
    if (nControlId == id) cells.push_back(this);
  }
  void CollectControlIds(std::vector<int>& ids) override { ids.push_back(nControlId); }
  std::unique_ptr<Item> Clone() const override { return std::make_unique<LGUILayoutControlTemplate>(*this); }

  int nControlId;
};

// An empty cell: a gap or a filler.
template <class W>
class LGUILayoutSpaceTemplate : public LGUILayoutItemTemplate<W> {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  LGUILayoutSpaceTemplate(int width, int height, int hWeight, int vWeight, int alignment = 0) {
    this->minWidth = width;
    this->minHeight = height;
    this->hStretch = hWeight;
    this->vStretch = vWeight;
    this->hAlign = alignment;
    this->vAlign = alignment;
  }
  std::unique_ptr<Item> Clone() const override { return std::make_unique<LGUILayoutSpaceTemplate>(*this); }
};

// One row of a table: its items, left to right.
template <class W>
class LGUILayoutHorizontalTemplate {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  explicit LGUILayoutHorizontalTemplate(W* window) : pWindow(window) {}

  void Show(bool show) {
    for (auto& item : items)
      if (item->inLayout) item->Show(pWindow, show);
  }
  bool IsVisible() {
    for (auto& item : items)
      if (item->inLayout && item->IsVisible(pWindow)) return true;
    return false;
  }
  void MeasureFull() { Measure(kLayoutFullLevel); }
  void Measure(double level) {
    for (auto& item : items)
      if (item->inLayout) item->Measure(level);
  }
  std::unique_ptr<LGUILayoutHorizontalTemplate> Clone() const {
    auto row = std::make_unique<LGUILayoutHorizontalTemplate>(pWindow);
    for (const auto& item : items) row->items.push_back(item->Clone());
    return row;
  }

  std::vector<std::unique_ptr<Item>> items;  // owned, in order
  W* pWindow;
};

// Per column of a table.
struct LGUILayoutTableColumnAttributes {
  bool visible = true;
  bool hasThreshold = false;
  double threshold = 2.0;  // the column shows at this level and above
  bool changed = false;    // visibility changed since the last Arrange
};

template <class W>
class LGUILayoutAlternativeTemplate;

// A grid of rows and columns.
template <class W>
class LGUILayoutTableTemplate : public LGUILayoutItemTemplate<W> {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  using Row = LGUILayoutHorizontalTemplate<W>;
  using Space = LGUILayoutSpaceTemplate<W>;
  using Control = LGUILayoutControlTemplate<W>;

  explicit LGUILayoutTableTemplate(W* window = nullptr) : pWindow(window) {}

  // Building.
  virtual void Reset(W* window) {
    pWindow = window;
    FreeRows();
    rowCount = 0;
    colCount = 0;
    measured = false;
  }
  virtual void EndBuild() {
    if (pCurrentRow) FinishRow();
  }
  virtual void FreeRows() {
    rows.clear();
    pendingRow.reset();
    pCurrentRow = nullptr;
  }
  virtual void NewRow() {
    if (pCurrentRow) FinishRow();
    pendingRow = std::make_unique<Row>(pWindow);
    pCurrentRow = pendingRow.get();
  }
  virtual void FinishRow() {
    if (pendingRow) rows.push_back(std::move(pendingRow));
    pCurrentRow = nullptr;
  }
  // Appends the item (a zero space cell when null) to the pending row.
  virtual Item* AddCell(std::unique_ptr<Item> item) {
    if (!pCurrentRow) NewRow();
    if (!item) item = std::make_unique<Space>(0, 0, 0, 0);
    item->isRoot = false;
    Item* added = item.get();
    pCurrentRow->items.push_back(std::move(item));
    return added;
  }
  bool HasRows() const { return !rows.empty() || pCurrentRow; }

  // Builders; cw and ch are the character cell of the window in pixels.
  Item* AddSpacerRow() {
    NewRow();
    Item* cell =
        AddCell(std::make_unique<Space>(0, pWindow ? LayoutRound(0.59 * pWindow->fCharHeightPixels) : 0, 100, 0));
    FinishRow();
    return cell;
  }
  Item* AddWidthSpacer(int width, int vWeight) { return AddCell(std::make_unique<Space>(width, 0, 0, vWeight)); }
  Item* AddHeightSpacer(int height, int vWeight) { return AddCell(std::make_unique<Space>(0, height, 100, vWeight)); }
  Item* AddControl(int id, int width, int height, int hWeight, int vWeight, int hAlignment = 1, int vAlignment = 1) {
    return AddCell(std::make_unique<Control>(id, width, height, hWeight, vWeight, hAlignment, vAlignment));
  }
  Item* AddControlRow(int id, int width, int height, int hWeight, int vWeight) {
    NewRow();
    Item* cell = AddControl(id, width, height, hWeight, vWeight);
    FinishRow();
    return cell;
  }
  LGUILayoutTableTemplate* AddRowTable();
  LGUILayoutTableTemplate* AddColumnTable();
  LGUILayoutTableTemplate* AddTable() {
    return static_cast<LGUILayoutTableTemplate*>(AddCell(std::make_unique<LGUILayoutTableTemplate>(pWindow)));
  }
  LGUILayoutTableTemplate* AddMarginTable(W* window, int left, int top, int right, int bottom) {
    Reset(window);
    NewRow();
    AddCell(std::make_unique<Space>(0, top, 100, 0));
    NewRow();
    AddWidthSpacer(left, 100);
    LGUILayoutTableTemplate* middle = AddTable();
    AddWidthSpacer(right, 100);
    NewRow();
    AddCell(std::make_unique<Space>(0, bottom, 100, 0));
    EndBuild();
    return middle;
  }
  LGUILayoutAlternativeTemplate<W>* AddAlternative(double threshold);
  void AddDialogButtons(bool hasOK, bool hasCancel, bool hasHelp, int extraId, int okWidth, int cancelWidth,
                        int extraWidth);

  // Item operations.
  double Measure(double level) override;
  void MeasureFull() override { Measure(kLayoutFullLevel); }
  void DistributeWidth(int width) override;
  void Arrange(W* window, int x, int y, int width, int height) override;
  void Show(W* window, bool show) override {
    ForEachCell([&](Item& cell, int column, int) { cell.Show(window, show && ColumnVisible(column)); }, false);
  }
  bool IsVisible(W*) override {
    for (auto& row : rows)
      if (row->IsVisible()) return true;
    return false;
  }
  Item* FindCell(int id) override {
    for (auto& row : AllRows())
      for (auto& item : row->items) {
        if (item->GetControlId() == id) return item.get();
        if (Item* found = item->FindCell(id)) return found;
      }
    return nullptr;
  }
  void CollectCells(int id, std::vector<Item*>& cells) override {
    for (auto& row : AllRows())
      for (auto& item : row->items) item->CollectCells(id, cells);
  }
  void CollectControlIds(std::vector<int>& ids) override {
    for (auto& row : AllRows())
      for (auto& item : row->items) item->CollectControlIds(ids);
  }
  std::unique_ptr<Item> Clone() const override { return CloneAs<LGUILayoutTableTemplate>(); }

  // The slots of the last measure: colCount + 1 column positions and
  // rowCount + 1 row positions.
  const std::vector<int>& ColumnPositions() const { return arrColPos; }
  const std::vector<int>& RowPositions() const { return arrRowPos; }

  Row* pCurrentRow = nullptr;  // the pending row (in the list already for row tables)
  bool measured = false;
  W* pWindow = nullptr;
  int rowCount = 0;
  int colCount = 0;
  std::vector<int> arrColPos;      // measured column positions
  std::vector<int> arrColWeights;  // cumulative column weights
  std::vector<int> arrColShared;   // column positions with the extra width shared
  std::vector<int> arrRowPos;      // measured row positions
  std::vector<int> arrRowWeights;  // cumulative row weights
  std::vector<int> arrRowShared;   // row positions with the extra height shared
  std::vector<std::unique_ptr<Row>> rows;
  int nLastCellWidth = 0;  // the size Arrange gave the last cell
  int nLastCellHeight = 0;
  std::vector<LGUILayoutTableColumnAttributes> columns;
  bool canCollapse = false;  // at collapseLevel and below the cells stack in one column
  double collapseLevel = 0;
  bool collapsed = false;
  int responsiveMode = 0;  // 1: a root table picks its level from the width

 protected:
  std::unique_ptr<Row> pendingRow;  // owns the pending row while it is not in the list

  // Every row, the pending one included.
  std::vector<Row*> AllRows() const {
    std::vector<Row*> all;
    for (auto& row : rows) all.push_back(row.get());
    if (pendingRow) all.push_back(pendingRow.get());
    return all;
  }
  bool ColumnVisible(int column) const {
    return column >= static_cast<int>(columns.size()) || columns[static_cast<size_t>(column)].visible;
  }
  // Calls f(cell, column, row) for every in-layout cell, only those of
  // visible columns when visibleOnly.
  template <class F>
  void ForEachCell(F f, bool visibleOnly) {
    int r = 0;
    for (auto& row : rows) {
      int c = 0;
      for (auto& item : row->items) {
        if (item->inLayout && (!visibleOnly || ColumnVisible(c))) f(*item, c, r);
        c += item->colSpan;
      }
      ++r;
    }
  }
  void CloneInto(LGUILayoutTableTemplate& copy) const {
    static_cast<Item&>(copy) = static_cast<const Item&>(*this);
    copy.canCollapse = canCollapse;
    copy.collapseLevel = collapseLevel;
    copy.responsiveMode = responsiveMode;
    for (const auto& row : rows) {
      copy.rows.push_back(row->Clone());
      if (row.get() == pCurrentRow) copy.pCurrentRow = copy.rows.back().get();
    }
    if (pendingRow) {
      copy.pendingRow = pendingRow->Clone();
      copy.pCurrentRow = copy.pendingRow.get();
    }
    copy.columns = columns;
  }
  // Positions with extra space shared by the cumulative weights.
  static std::vector<int> Share(const std::vector<int>& pos, const std::vector<int>& weights, int minimum, int stretch,
                                int size) {
    if (minimum >= size || stretch <= 0) return pos;
    std::vector<int> shared(pos.size());
    long long extra = size - minimum;
    for (size_t i = 0; i < pos.size(); ++i) shared[i] = pos[i] + static_cast<int>(weights[i] * extra / stretch);
    return shared;
  }
  static void ApplyDeficit(std::vector<int>& pos, int start, int span, int size) {
    size_t end = static_cast<size_t>(start + span);
    if (end >= pos.size()) return;
    int deficit = pos[static_cast<size_t>(start)] + size - pos[end];
    if (deficit <= 0) return;
    for (size_t j = end; j < pos.size(); ++j) pos[j] += deficit;
  }
  static void Place(int slotStart, int slotSize, int wanted, int align, int* start, int* size) {
    if (wanted < slotSize) {
      *size = wanted;
      *start = align == 2   ? slotStart + slotSize - wanted
               : align == 1 ? slotStart + (slotSize - wanted) / 2
                            : slotStart;
    } else {
      *size = slotSize;
      *start = slotStart;
    }
  }
  // A copy of this table as the table class T.
  template <class T>
  std::unique_ptr<Item> CloneAs() const {
    auto copy = std::make_unique<T>(pWindow);
    CloneInto(*copy);
    return copy;
  }
};

// A table whose cells all go into its one row.
template <class W>
class LGUILayoutRowTableTemplate : public LGUILayoutTableTemplate<W> {
 public:
  using Base = LGUILayoutTableTemplate<W>;
  using Row = typename Base::Row;
  explicit LGUILayoutRowTableTemplate(W* window = nullptr) : Base(window) {}
  void NewRow() override {
    if (!this->rows.empty()) {
      this->pCurrentRow = this->rows.front().get();
      return;
    }
    this->rows.push_back(std::make_unique<Row>(this->pWindow));
    this->pCurrentRow = this->rows.back().get();
  }
  void FinishRow() override {}
  void EndBuild() override {}
  std::unique_ptr<typename Base::Item> Clone() const override {
    return this->template CloneAs<LGUILayoutRowTableTemplate>();
  }
};

// A table that gives every cell a row of its own.
template <class W>
class LGUILayoutColumnTableTemplate : public LGUILayoutTableTemplate<W> {
 public:
  using Base = LGUILayoutTableTemplate<W>;
  using Item = typename Base::Item;
  explicit LGUILayoutColumnTableTemplate(W* window = nullptr) : Base(window) {}
  Item* AddCell(std::unique_ptr<Item> item) override {
    if (this->pCurrentRow) this->FinishRow();
    this->NewRow();
    Item* added = Base::AddCell(std::move(item));
    this->FinishRow();
    return added;
  }
  std::unique_ptr<Item> Clone() const override { return this->template CloneAs<LGUILayoutColumnTableTemplate>(); }
};

// The table of a dialog: its level follows the window width when its
// responsive mode is 1.
template <class W>
class LGUILayoutRootTableTemplate : public LGUILayoutTableTemplate<W> {
 public:
  using Base = LGUILayoutTableTemplate<W>;
  explicit LGUILayoutRootTableTemplate(W* window = nullptr) : Base(window) {}
  double GetLevelForWidth(W* window, int width) override {
    return this->responsiveMode == 1 ? Base::GetLevelForWidth(window, width) : kLayoutFullLevel;
  }
  std::unique_ptr<typename Base::Item> Clone() const override {
    return this->template CloneAs<LGUILayoutRootTableTemplate>();
  }
};

// Two arrangements of the same controls: the narrow one is used at the
// threshold level and below.
template <class W>
class LGUILayoutAlternativeTemplate : public LGUILayoutItemTemplate<W> {
 public:
  using Item = LGUILayoutItemTemplate<W>;
  explicit LGUILayoutAlternativeTemplate(double level) : threshold(level) {}

  // Each arrangement is set once; a second one passed in is dropped.
  void SetPrimary(std::unique_ptr<Item> item) { Set(primary, std::move(item)); }
  void SetNarrow(std::unique_ptr<Item> item) { Set(narrow, std::move(item)); }

  double Measure(double level) override {
    if (!primary || !narrow) return level;
    useNarrow = threshold >= level;
    Item& chosen = Chosen();
    chosen.Measure(level);
    bool in = chosen.inLayout;
    this->minWidth = in ? chosen.minWidth : 0;
    this->minHeight = in ? chosen.minHeight : 0;
    this->hStretch = in ? chosen.hStretch : 0;
    this->vStretch = in ? chosen.vStretch : 0;
    if (useNarrow)
      this->nextLevel = std::min(level, narrow->nextLevel);
    else
      this->nextLevel = primary->nextLevel < level && primary->nextLevel > threshold ? primary->nextLevel : threshold;
    measured = true;
    return this->nextLevel;
  }
  void DistributeWidth(int width) override {
    if (!primary || !narrow) return;
    Chosen().DistributeWidth(width);
    this->minHeight = Chosen().minHeight;
  }
  void Arrange(W* window, int x, int y, int width, int height) override {
    if (!primary || !narrow) return;
    if (this->isRoot) {
      this->SearchLevel(window, width);
      DistributeWidth(width);
    }
    if (Chosen().inLayout) Chosen().Arrange(window, x, y, width, height);
  }
  void Show(W* window, bool show) override {
    if (primary && narrow) Chosen().Show(window, show);
  }
  bool IsVisible(W* window) override { return primary && narrow && Chosen().IsVisible(window); }
  Item* FindCell(int id) override { return primary && narrow ? Chosen().FindCell(id) : nullptr; }
  void CollectCells(int id, std::vector<Item*>& cells) override {
    if (narrow) narrow->CollectCells(id, cells);
    if (primary) primary->CollectCells(id, cells);
  }
  void CollectControlIds(std::vector<int>& ids) override {
    if (narrow) narrow->CollectControlIds(ids);
    if (primary) primary->CollectControlIds(ids);
  }
  std::unique_ptr<Item> Clone() const override {
    auto copy = std::make_unique<LGUILayoutAlternativeTemplate>(threshold);
    static_cast<Item&>(*copy) = static_cast<const Item&>(*this);
    if (primary) copy->primary = primary->Clone();
    if (narrow) copy->narrow = narrow->Clone();
    copy->useNarrow = useNarrow;
    return copy;
  }

  std::unique_ptr<Item> primary;
  std::unique_ptr<Item> narrow;
  double threshold;
  bool useNarrow = false;  // the narrow arrangement was chosen by the last Measure
  bool measured = false;

 private:
  Item& Chosen() { return useNarrow ? *narrow : *primary; }
  static void Set(std::unique_ptr<Item>& slot, std::unique_ptr<Item> item) {
    if (slot || !item) return;
    item->isRoot = false;
    slot = std::move(item);
  }
};

// ---- table operations ----

template <class W>
LGUILayoutTableTemplate<W>* LGUILayoutTableTemplate<W>::AddRowTable() {
  NewRow();
  auto* table =
      static_cast<LGUILayoutTableTemplate*>(AddCell(std::make_unique<LGUILayoutRowTableTemplate<W>>(pWindow)));
  FinishRow();
  return table;
}

template <class W>
LGUILayoutTableTemplate<W>* LGUILayoutTableTemplate<W>::AddColumnTable() {
  return static_cast<LGUILayoutTableTemplate*>(AddCell(std::make_unique<LGUILayoutColumnTableTemplate<W>>(pWindow)));
}

template <class W>
LGUILayoutAlternativeTemplate<W>* LGUILayoutTableTemplate<W>::AddAlternative(double threshold) {
  return static_cast<LGUILayoutAlternativeTemplate<W>*>(
      AddCell(std::make_unique<LGUILayoutAlternativeTemplate<W>>(threshold)));
}

template <class W>
void LGUILayoutTableTemplate<W>::AddDialogButtons(bool hasOK, bool hasCancel, bool hasHelp, int extraId, int okWidth,
                                                  int cancelWidth, int extraWidth) {
  if (!pWindow) return;
  const float cw = pWindow->fCharWidthPixels;
  const float ch = pWindow->fCharHeightPixels;
  auto widthOf = [&](int w) { return w < 0 ? LayoutRound(12 * cw) : w; };
  okWidth = widthOf(okWidth);
  cancelWidth = widthOf(cancelWidth);
  extraWidth = widthOf(extraWidth);
  const int height = LayoutRound(1.23 * ch);
  const int gap = LayoutRound(1.25 * cw);
  const int margin = LayoutRound(2 * cw);

  // Spans as many columns as the widest row so far.
  int span = 1;
  for (auto& row : rows) {
    int cells = static_cast<int>(row->items.size());
    span = std::max(span, cells);
  }
  NewRow();
  auto* outer = AddTable();
  outer->colSpan = span;
  auto* inner = outer->AddMarginTable(pWindow, margin, LayoutRound(0.94 * ch), margin, LayoutRound(0.94 * ch));
  inner->NewRow();
  auto* alternative = inner->AddAlternative(0.3);
  inner->FinishRow();

  // The buttons right of the filler, with their gaps; returns their width.
  auto addButtons = [&](LGUILayoutTableTemplate& row) {
    int used = 0;
    if (extraId > 0) {
      row.AddControl(extraId, extraWidth, height, 0, 0);
      used += extraWidth;
      if (hasOK || hasCancel) {
        row.AddWidthSpacer(gap, 0);
        used += gap;
      }
    }
    if (hasCancel) {
      row.AddControl(kLayoutIdCancel, cancelWidth, height, 0, 0);
      used += cancelWidth;
      if (hasOK) {
        row.AddWidthSpacer(gap, 0);
        used += gap;
      }
    }
    if (hasOK) {
      row.AddControl(kLayoutIdOK, okWidth, height, 0, 0);
      used += okWidth;
    }
    return used;
  };

  auto primary = std::make_unique<LGUILayoutRowTableTemplate<W>>(pWindow);
  int used = 0;
  if (hasHelp) {
    primary->AddControl(kLayoutIdHelp, height, height, 0, 0);
    used += height;
  }
  auto* filler = primary->AddCell(std::make_unique<Space>(0, 0, 100, 0));
  {
    // Measures what the buttons take without keeping them, to size the filler.
    LGUILayoutRowTableTemplate<W> probe(pWindow);
    used += addButtons(probe);
  }
  filler->minWidth = std::max(0, LayoutRound(60 * cw) - 2 * margin - used);
  addButtons(*primary);

  auto narrowRow = std::make_unique<LGUILayoutRowTableTemplate<W>>(pWindow);
  if (hasHelp) narrowRow->AddControl(kLayoutIdHelp, height, height, 0, 0, 0, 1);
  narrowRow->AddCell(std::make_unique<Space>(gap, 0, 100, 0));
  addButtons(*narrowRow);

  alternative->SetPrimary(std::move(primary));
  alternative->SetNarrow(std::move(narrowRow));
  outer->EndBuild();
  inner->EndBuild();
  FinishRow();
}

template <class W>
double LGUILayoutTableTemplate<W>::Measure(double level) {
  if (pCurrentRow && pendingRow) FinishRow();
  if (canCollapse) collapsed = collapseLevel >= level;

  double next = level;
  auto consider = [&](double candidate) {
    if (candidate < level && (candidate > next || next == level)) next = candidate;
  };
  for (auto& row : rows) row->Measure(level);
  for (auto& row : rows)
    for (auto& item : row->items) consider(item->nextLevel);
  if (canCollapse && !collapsed) consider(collapseLevel);

  colCount = 0;
  rowCount = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    int spanSum = 0, tallest = 1;
    for (auto& item : rows[r]->items) {
      spanSum += item->colSpan;
      tallest = std::max(tallest, item->rowSpan);
    }
    colCount = std::max(colCount, spanSum);
    rowCount = std::max(rowCount, static_cast<int>(r) + tallest);
  }
  if (columns.size() < static_cast<size_t>(colCount)) columns.resize(static_cast<size_t>(colCount));

  double highestThreshold = 0;
  for (int c = 0; c < colCount; ++c) {
    auto& column = columns[static_cast<size_t>(c)];
    if (!column.hasThreshold) continue;
    bool visible = level >= column.threshold;
    if (visible != column.visible) column.changed = true;
    column.visible = visible;
    if (visible) highestThreshold = std::max(highestThreshold, column.threshold);
  }
  if (highestThreshold > 0 && (next < highestThreshold || next == level)) next = highestThreshold - 0.0001;

  if (collapsed) {
    arrColPos.clear();
    arrColWeights.clear();
    arrColShared.clear();
    arrRowPos.clear();
    arrRowWeights.clear();
    arrRowShared.clear();
    this->minWidth = 0;
    this->minHeight = 0;
    this->maxWidth = 0;
    ForEachCell(
        [&](Item& cell, int, int) {
          this->minWidth = std::max(this->minWidth, cell.minWidth);
          this->minHeight += cell.minHeight;
          this->maxWidth = std::max(this->maxWidth, cell.hStretch ? cell.maxWidth : cell.minWidth);
        },
        true);
    this->hStretch = 100;
    this->vStretch = 0;
  } else {
    const size_t nc = static_cast<size_t>(colCount), nr = static_cast<size_t>(rowCount);
    std::vector<int> colWeight(nc, -1), rowWeight(nr, -1), colExtent(nc, 0), rowExtent(nr, 0);
    ForEachCell(
        [&](Item& cell, int c, int r) {
          auto& cw = colWeight[static_cast<size_t>(c)];
          cw = cw < 0 ? cell.hStretch : std::min(cw, cell.hStretch);
          auto& rw = rowWeight[static_cast<size_t>(r)];
          rw = rw < 0 ? cell.vStretch : std::min(rw, cell.vStretch);
          colExtent[static_cast<size_t>(c)] =
              std::max(colExtent[static_cast<size_t>(c)], cell.hStretch ? cell.maxWidth : cell.minWidth);
          rowExtent[static_cast<size_t>(r)] =
              std::max(rowExtent[static_cast<size_t>(r)], cell.vStretch ? cell.maxHeight : cell.minHeight);
        },
        true);
    for (size_t c = 0; c < nc; ++c)
      if (!columns[c].visible) colWeight[c] = 0;
    auto sums = [](const std::vector<int>& weight, const std::vector<int>& extent, int* stretch, int* maximum,
                   std::vector<int>& cumulative) {
      long long s = 0, m = 0;
      cumulative.assign(weight.size() + 1, 0);
      for (size_t i = 0; i < weight.size(); ++i) {
        int w = std::max(0, weight[i]);
        s += w;
        cumulative[i + 1] = cumulative[i] + w;
        if (m != kLayoutUnlimited)
          m = extent[i] == kLayoutUnlimited ? kLayoutUnlimited : std::min<long long>(m + extent[i], kLayoutUnlimited);
      }
      *stretch = static_cast<int>(s);
      *maximum = static_cast<int>(m);
    };
    sums(colWeight, colExtent, &this->hStretch, &this->maxWidth, arrColWeights);
    sums(rowWeight, rowExtent, &this->vStretch, &this->maxHeight, arrRowWeights);

    arrColPos.assign(nc + 1, 0);
    arrRowPos.assign(nr + 1, 0);
    for (int pass = 0; pass < 2; ++pass)
      ForEachCell(
          [&](Item& cell, int c, int r) {
            if (pass == 1 || cell.colSpan == 1) ApplyDeficit(arrColPos, c, cell.colSpan, cell.minWidth);
            if (pass == 1 || cell.rowSpan == 1) ApplyDeficit(arrRowPos, r, cell.rowSpan, cell.minHeight);
          },
          true);
    arrColShared = arrColPos;
    arrRowShared = arrRowPos;
    this->minWidth = arrColPos[nc];
    this->minHeight = arrRowPos[nr];
  }
  this->nextLevel = next;
  measured = true;
  return next;
}

template <class W>
void LGUILayoutTableTemplate<W>::DistributeWidth(int width) {
  if (!measured || collapsed) return;
  arrColShared = Share(arrColPos, arrColWeights, this->minWidth, this->hStretch, width);
  std::fill(arrRowPos.begin(), arrRowPos.end(), 0);
  ForEachCell(
      [&](Item& cell, int c, int r) {
        size_t end = std::min(arrColShared.size() - 1, static_cast<size_t>(c + cell.colSpan));
        cell.DistributeWidth(arrColShared[end] - arrColShared[static_cast<size_t>(c)]);
        ApplyDeficit(arrRowPos, r, cell.rowSpan, cell.minHeight);
      },
      true);
  this->minHeight = arrRowPos.empty() ? 0 : arrRowPos.back();
}

template <class W>
void LGUILayoutTableTemplate<W>::Arrange(W* window, int x, int y, int width, int height) {
  if (this->isRoot) {
    this->SearchLevel(window, width);
    DistributeWidth(width);
  }
  if (!measured) return;
  if (collapsed) {
    int top = y;
    ForEachCell(
        [&](Item& cell, int, int) {
          int w = std::min(cell.hStretch ? cell.maxWidth : cell.minWidth, width);
          int left = x;
          if (w < width) left = cell.hAlign == 2 ? x + width - w : cell.hAlign == 1 ? x + (width - w) / 2 : x;
          nLastCellWidth = w;
          nLastCellHeight = cell.minHeight;
          cell.Arrange(window, left, top, w, cell.minHeight);
          top += cell.minHeight;
        },
        true);
  } else {
    arrColShared = Share(arrColPos, arrColWeights, this->minWidth, this->hStretch, width);
    arrRowShared = Share(arrRowPos, arrRowWeights, this->minHeight, this->vStretch, height);
    ForEachCell(
        [&](Item& cell, int c, int r) {
          size_t c0 = static_cast<size_t>(c), r0 = static_cast<size_t>(r);
          size_t c1 = std::min(arrColShared.size() - 1, c0 + static_cast<size_t>(cell.colSpan));
          size_t r1 = std::min(arrRowShared.size() - 1, r0 + static_cast<size_t>(cell.rowSpan));
          int left, top, w, h;
          Place(arrColShared[c0], arrColShared[c1] - arrColShared[c0], cell.hStretch ? cell.maxWidth : cell.minWidth,
                cell.hAlign, &left, &w);
          Place(arrRowShared[r0], arrRowShared[r1] - arrRowShared[r0], cell.vStretch ? cell.maxHeight : cell.minHeight,
                cell.vAlign, &top, &h);
          nLastCellWidth = w;
          nLastCellHeight = h;
          cell.Arrange(window, x + left, y + top, w, h);
        },
        true);
  }
  ForEachCell(
      [&](Item& cell, int c, int) {
        if (c >= static_cast<int>(columns.size())) return;
        auto& column = columns[static_cast<size_t>(c)];
        if (column.hasThreshold || column.changed) cell.Show(window, column.visible);
      },
      false);
  for (auto& column : columns) column.changed = false;
}
