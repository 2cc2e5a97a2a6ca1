// The selected rows of a listbox: disjoint ranges kept in row order, so that
// a row's range is found by binary search and the selected-row count is kept
// as the ranges change. Rows are not bounded here: the row engine checks
// them against its row count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SelectionRange {
  int32_t first;
  int32_t count;
  int32_t Last() const { return first + count - 1; }
  bool Holds(int32_t row) const { return row >= first && row - first < count; }
};

class SelectionRanges {
 public:
  bool IsEmpty() const { return mRanges.empty(); }
  // Inline: the drawing pass asks it of every row shown.
  bool IsRowSelected(int32_t row) const {
    const size_t i = FirstRangeReaching(row);
    return i < mRanges.size() && mRanges[i].Holds(row);
  }
  int64_t SelectedCount() const { return mSelected; }
  // The first selected row when it is below rowCount, -1 otherwise.
  int32_t FirstSelectedRow(int32_t rowCount) const;
  // The last selected row, -1 when there is none.
  int32_t LastSelectedRow() const { return mRanges.empty() ? -1 : mRanges.back().Last(); }
  // Whether a selected row lies in [first, first + count).
  bool AnySelectedIn(int32_t first, int32_t count) const;
  // The ranges in row order.
  size_t RangeCount() const { return mRanges.size(); }
  const SelectionRange& RangeAt(size_t index) const { return mRanges[index]; }
  // The index of the first range that ends at or after row (RangeCount() when none).
  size_t FirstRangeReaching(int32_t row) const {
    // A plain binary search: the i386 build runs it several times faster
    // than std::lower_bound with a comparison object.
    const SelectionRange* ranges = mRanges.data();
    size_t first = 0, n = mRanges.size();
    while (n > 0) {
      const size_t half = n / 2;
      if (ranges[first + half].Last() < row) {
        first += half + 1;
        n -= half + 1;
      } else {
        n = half;
      }
    }
    return first;
  }

  void Clear() {
    mRanges.clear();
    mSelected = 0;
  }
  // Selects (first, count), none of which may be selected yet.
  void Push(int32_t first, int32_t count);
  // Adds a row no range holds: a range that ends just before it or starts
  // just after it grows (two such ranges become one); otherwise a new range.
  void Add(int32_t row);
  // Takes a held row out: the range shrinks at an end or splits around it.
  void Remove(int32_t row);
  // count rows were inserted at row at: later ranges move down, a range that
  // holds at is split there (the new rows are never selected).
  void InsertRows(int32_t at, int32_t count);
  // count rows were removed from first: ranges are cut and later ones move
  // up. Answers whether a selected row was among them.
  bool RemoveRows(int32_t first, int32_t count);

 private:
  std::vector<SelectionRange> mRanges;  // disjoint, in row order
  int64_t mSelected = 0;
};
