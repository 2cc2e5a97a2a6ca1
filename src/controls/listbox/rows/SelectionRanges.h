// The selected rows of a listbox: disjoint ranges kept in row order, so that
// a row's range is found by binary search and the selected-row count is kept
// as the ranges change. The ranges sit in a gap sequence, those after the gap
// relative to one shift: rows inserted or removed move every later range by
// changing the shift, and a run of changes at one place (the front, the end,
// range after range from either side) costs the same however many ranges
// there are. Rows are not bounded here: the row engine checks them against
// its row count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/listbox/rows/GapSequence.h"

struct SelectionRange {
  int32_t first;
  int32_t count;
  int32_t Last() const { return first + count - 1; }
  bool Holds(int32_t row) const { return row >= first && row - first < count; }
};

class SelectionRanges {
 public:
  bool IsEmpty() const { return mRanges.Count() == 0; }
  // Inline: the drawing pass asks it of every row shown.
  bool IsRowSelected(int32_t row) const {
    const size_t i = FirstRangeReaching(row);
    return i < RangeCount() && RangeAt(i).Holds(row);
  }
  int64_t SelectedCount() const { return mSelected; }
  // The first selected row when it is below rowCount, -1 otherwise.
  int32_t FirstSelectedRow(int32_t rowCount) const;
  // The last selected row, -1 when there is none.
  int32_t LastSelectedRow() const { return IsEmpty() ? -1 : RangeAt(RangeCount() - 1).Last(); }
  // Whether a selected row lies in [first, first + count).
  bool AnySelectedIn(int32_t first, int32_t count) const;
  // The ranges in row order.
  size_t RangeCount() const { return size_t(mRanges.Count()); }
  SelectionRange RangeAt(size_t index) const {
    const int32_t i = int32_t(index);
    const StoredRange& stored = mRanges[i];
    return {int32_t(i < mRanges.Gap() ? stored.first : stored.first + mShift), stored.count};
  }
  // The index of the first range that ends at or after row (RangeCount() when none).
  size_t FirstRangeReaching(int32_t row) const {
    size_t first = 0, n = RangeCount();
    while (n > 0) {
      const size_t half = n / 2;
      if (RangeAt(first + half).Last() < row) {
        first += half + 1;
        n -= half + 1;
      } else {
        n = half;
      }
    }
    return first;
  }

  void Clear() {
    mRanges.Clear();
    mShift = 0;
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
  // A range as kept: before the gap its first row, after it its first row
  // less mShift (which may run past the rows' range over many changes).
  struct StoredRange {
    int64_t first;
    int32_t count;
  };
  void Set(size_t index, const SelectionRange& range);
  void Insert(size_t index, const SelectionRange& range);
  void Erase(size_t index);
  // Moves the ranges from index on by delta rows.
  void ShiftFrom(size_t index, int32_t delta);
  // Keeps a range's form as it crosses the gap.
  auto Crossing() {
    return [this](StoredRange& range, bool intoAfter) { range.first += intoAfter ? -mShift : mShift; };
  }

  GapSequence<StoredRange> mRanges;  // disjoint, in row order
  int64_t mShift = 0;
  int64_t mSelected = 0;
};
