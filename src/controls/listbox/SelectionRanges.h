// The selected rows of a listbox: an unordered list of disjoint ranges, the
// newest pushed at the head. Adjacent ranges are not merged; queries cost one
// step per range, never one per row. Rows are not bounded here: the row
// engine checks them against its row count.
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
  bool IsRowSelected(int32_t row) const;
  int64_t SelectedCount() const;
  // The smallest first row among the ranges below rowCount, -1 when none.
  int32_t FirstSelectedRow(int32_t rowCount) const;
  // The largest last row, -1 when there is no range.
  int32_t LastSelectedRow() const;
  // The ranges in list order, the head first.
  size_t RangeCount() const { return mRanges.size(); }
  const SelectionRange& RangeAt(size_t index) const { return mRanges[mRanges.size() - 1 - index]; }

  void Clear() { mRanges.clear(); }
  // Pushes (first, count) at the head.
  void Push(int32_t first, int32_t count) { mRanges.push_back({first, count}); }
  // Adds a row no range holds: the first range in list order that ends just
  // before it or starts just after it grows; otherwise (row, 1) is pushed.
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
  // Kept in reverse list order, so the head is the back and pushes are cheap.
  std::vector<SelectionRange> mRanges;
};
