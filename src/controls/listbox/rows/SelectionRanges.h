// The selected rows of a listbox: disjoint ranges kept in row order, and the
// selected-row count kept as they change. Each range is kept as the rows
// between it and the range before (or row 0) and its own rows, in a weighed
// block sequence whose weights are those two together: a row's range is found
// by the weights, and rows inserted or removed move every later range by
// changing one range's rows before it, so that a change anywhere costs about
// the same however many ranges there are. Rows are not bounded here (the row
// engine checks them against its row count), but never negative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "controls/listbox/rows/BlockSequence.h"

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
    if (row < 0) return false;
    int64_t before = 0;
    const int32_t i = mRanges.FirstPassing(row, &before);
    return i < mRanges.Count() && before + mRanges[i].skipped <= row;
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
    return {int32_t(mRanges.WeightBefore(i) + stored.skipped), stored.count};
  }
  // The index of the first range that ends at or after row (RangeCount() when none).
  size_t FirstRangeReaching(int32_t row) const {
    int64_t before = 0;
    return size_t(mRanges.FirstPassing(row, &before));
  }

  void Clear() {
    mRanges.Clear();
    mSelected = 0;
  }
  // Selects (first, count), none of which may be selected yet. False, with
  // nothing changed, when there is no room for it.
  bool Push(int32_t first, int32_t count);
  // Selects the rows of (first, count), some of which may be selected
  // already: the ranges it meets or touches become one. Needs at most one
  // new range; false, with nothing changed, when there is no room for it.
  bool AddRange(int32_t first, int32_t count);
  // Takes the rows of (first, count) out, those not selected too. Needs a
  // new range only to split one around them; false, with nothing changed,
  // when there is no room for it.
  bool RemoveRange(int32_t first, int32_t count);
  // Whether every row of (first, count) is selected.
  bool AllSelectedIn(int32_t first, int32_t count) const;
  void Swap(SelectionRanges& other) noexcept {
    mRanges.Swap(other.mRanges);
    std::swap(mSelected, other.mSelected);
  }
  // Adds a row no range holds: a range that ends just before it or starts
  // just after it grows (two such ranges become one); otherwise a new range.
  void Add(int32_t row);
  // Takes a held row out: the range shrinks at an end or splits around it.
  void Remove(int32_t row);
  // Makes sure the next InsertRows can split a range; false when the room
  // cannot be had. No selection splits nothing: a list with no selected row
  // keeps no room for one.
  bool ReserveSplit() { return IsEmpty() || mRanges.Reserve(); }
  // Makes sure that, once cleared, the ranges can take one range without
  // allocating; false when the room cannot be had.
  bool ReserveRange() { return mRanges.Reserve(); }
  // count rows were inserted at row at: later ranges move down, a range that
  // holds at is split there (the new rows are never selected).
  void InsertRows(int32_t at, int32_t count);
  // count rows were removed from first: ranges are cut and later ones move
  // up. Answers whether a selected row was among them.
  bool RemoveRows(int32_t first, int32_t count);

 private:
  // A range as kept: the rows between the range before it (or row 0) and
  // its first row, and its rows.
  struct StoredRange {
    int64_t skipped;
    int32_t count;
  };
  struct RangeRows {
    static constexpr bool kWeighed = true;
    static int64_t Of(const StoredRange& range) { return range.skipped + range.count; }
  };
  void Set(size_t index, const SelectionRange& range);
  // False, with nothing changed, when there is no room for it.
  bool Insert(size_t index, const SelectionRange& range);
  void Erase(size_t index);
  // Moves the ranges from index on by delta rows.
  void ShiftFrom(size_t index, int32_t delta);

  // Blocks of the rows' size: a range added or removed near the front splits
  // or joins blocks, and each split or join rebuilds the trees over all
  // blocks; smaller blocks made that cost grow with the ranges (selecting
  // every other row from the last up cost four times as much per row at
  // 1,000,000 rows as at 100,000).
  BlockSequence<StoredRange, RangeRows> mRanges;  // disjoint, in row order
  int64_t mSelected = 0;
};
