// The selected rows of a listbox as disjoint ranges in row order.
#include "controls/listbox/rows/SelectionRanges.h"

#include <algorithm>

int32_t SelectionRanges::FirstSelectedRow(int32_t rowCount) const {
  if (IsEmpty()) return -1;
  const int32_t first = RangeAt(0).first;
  return first < rowCount ? first : -1;
}

bool SelectionRanges::AnySelectedIn(int32_t first, int32_t count) const {
  if (count <= 0) return false;
  const size_t i = FirstRangeReaching(first);
  return i < RangeCount() && int64_t(RangeAt(i).first) < int64_t(first) + count;
}

void SelectionRanges::Set(size_t index, const SelectionRange& range) {
  const int32_t i = int32_t(index);
  const int64_t before = mRanges.WeightBefore(i);
  const int64_t end = before + RangeRows::Of(mRanges[i]);
  mRanges.Set(i, StoredRange{range.first - before, range.count});
  // The next range keeps its rows.
  if (i + 1 < mRanges.Count()) {
    StoredRange next = mRanges[i + 1];
    next.skipped += end - (int64_t(range.first) + range.count);
    mRanges.Set(i + 1, next);
  }
}

bool SelectionRanges::Insert(size_t index, const SelectionRange& range) {
  const int32_t i = int32_t(index);
  const int64_t before = mRanges.WeightBefore(i);
  if (!mRanges.Insert(i, StoredRange{range.first - before, range.count})) return false;
  if (i + 1 < mRanges.Count()) {
    StoredRange next = mRanges[i + 1];
    next.skipped -= int64_t(range.first) + range.count - before;
    mRanges.Set(i + 1, next);
  }
  return true;
}

void SelectionRanges::Erase(size_t index) {
  const int32_t i = int32_t(index);
  const int64_t rows = RangeRows::Of(mRanges[i]);
  mRanges.Remove(i);
  if (i < mRanges.Count()) {
    StoredRange next = mRanges[i];
    next.skipped += rows;
    mRanges.Set(i, next);
  }
}

void SelectionRanges::ShiftFrom(size_t index, int32_t delta) {
  const int32_t i = int32_t(index);
  if (i >= mRanges.Count()) return;
  StoredRange range = mRanges[i];
  range.skipped += delta;
  mRanges.Set(i, range);
}

bool SelectionRanges::AllSelectedIn(int32_t first, int32_t count) const {
  if (count <= 0) return true;
  // Rows removed between two ranges leave them touching: the rows may run
  // on through several.
  const int64_t end = int64_t(first) + count;
  int64_t covered = first;
  for (size_t i = FirstRangeReaching(first); i < RangeCount() && covered < end; i++) {
    const SelectionRange range = RangeAt(i);
    if (range.first > covered) return false;
    covered = int64_t(range.first) + range.count;
  }
  return covered >= end;
}

bool SelectionRanges::Push(int32_t first, int32_t count) {
  if (count <= 0 || first < 0) return true;
  if (!Insert(FirstRangeReaching(first), SelectionRange{first, count})) return false;
  mSelected += count;
  return true;
}

bool SelectionRanges::AddRange(int32_t first, int32_t count) {
  if (count <= 0 || first < 0) return true;
  const int64_t end = int64_t(first) + count;
  const size_t i = FirstRangeReaching(first - 1);
  // The ranges from i to j - 1 meet or touch the rows.
  size_t j = i;
  int64_t low = first, high = end, held = 0;
  for (; j < RangeCount(); j++) {
    const SelectionRange range = RangeAt(j);
    if (range.first > end) break;
    low = std::min<int64_t>(low, range.first);
    high = std::max<int64_t>(high, int64_t(range.first) + range.count);
    held += range.count;
  }
  if (i == j) return Push(first, count);
  // The later ones go first, so that no range's rows before it turn negative
  // while the first grows over them.
  for (size_t k = i + 1; k < j; k++) Erase(i + 1);
  Set(i, SelectionRange{int32_t(low), int32_t(high - low)});
  mSelected += high - low - held;
  return true;
}

bool SelectionRanges::RemoveRange(int32_t first, int32_t count) {
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0) return true;
  const int64_t end = int64_t(first) + count;
  size_t i = FirstRangeReaching(first);
  if (i < RangeCount()) {
    const SelectionRange range = RangeAt(i);
    if (range.first < first && int64_t(range.first) + range.count > end) {
      // Split around the rows: the only change that needs room, made first.
      const SelectionRange after{int32_t(end), int32_t(int64_t(range.first) + range.count - end)};
      Set(i, SelectionRange{range.first, first - range.first});
      if (!Insert(i + 1, after)) {
        Set(i, range);
        return false;
      }
      mSelected -= count;
      return true;
    }
  }
  while (i < RangeCount() && RangeAt(i).first < end) {
    const SelectionRange range = RangeAt(i);
    const int32_t before = std::max(0, first - range.first);
    const int32_t after = int32_t(std::max<int64_t>(0, int64_t(range.first) + range.count - end));
    mSelected -= range.count - before - after;
    if (before > 0) {
      Set(i++, SelectionRange{range.first, before});
    } else if (after > 0) {
      Set(i++, SelectionRange{int32_t(end), after});
    } else {
      Erase(i);
    }
  }
  return true;
}

void SelectionRanges::Add(int32_t row) {
  if (row < 0) return;
  const size_t i = FirstRangeReaching(row - 1);
  const bool joinsBefore = i < RangeCount() && RangeAt(i).Last() == row - 1;
  const size_t next = joinsBefore ? i + 1 : i;
  const bool joinsAfter = next < RangeCount() && RangeAt(next).first == row + 1;
  mSelected++;
  if (joinsBefore && joinsAfter) {
    SelectionRange joined = RangeAt(i);
    joined.count += 1 + RangeAt(next).count;
    Set(i, joined);
    Erase(next);
  } else if (joinsBefore) {
    SelectionRange grown = RangeAt(i);
    grown.count++;
    Set(i, grown);
  } else if (joinsAfter) {
    SelectionRange grown = RangeAt(next);
    grown.first--;
    grown.count++;
    Set(next, grown);
  } else if (!Insert(next, SelectionRange{row, 1})) {
    mSelected--;  // no room: the row stays unselected
  }
}

void SelectionRanges::Remove(int32_t row) {
  const size_t i = FirstRangeReaching(row);
  if (i >= RangeCount() || !RangeAt(i).Holds(row)) return;
  SelectionRange range = RangeAt(i);
  mSelected--;
  if (range.count == 1) {
    Erase(i);
  } else if (row == range.first) {
    Set(i, SelectionRange{row + 1, range.count - 1});
  } else if (row == range.Last()) {
    Set(i, SelectionRange{range.first, range.count - 1});
  } else {
    const SelectionRange after{row + 1, range.Last() - row};
    Set(i, SelectionRange{range.first, row - range.first});
    if (!Insert(i + 1, after)) {
      Set(i, range);  // no room: the row stays selected
      mSelected++;
    }
  }
}

void SelectionRanges::InsertRows(int32_t at, int32_t count) {
  if (count <= 0) return;
  size_t i = FirstRangeReaching(at);
  if (i < RangeCount() && RangeAt(i).first < at) {
    // The range holds at: the part from at on moves below the new rows.
    const SelectionRange range = RangeAt(i);
    const SelectionRange after{at + count, range.Last() - at + 1};
    Set(i, SelectionRange{range.first, at - range.first});
    if (Insert(i + 1, after)) {
      i += 2;
    } else {
      mSelected -= after.count;  // no room (none was reserved): those rows are let go
      i += 1;
    }
  }
  ShiftFrom(i, count);
}

bool SelectionRanges::RemoveRows(int32_t first, int32_t count) {
  if (first < 0) {
    count += first;  // no row lies before 0
    first = 0;
  }
  if (count <= 0) return false;
  const int32_t end = first + count;  // one past the removed block
  size_t i = FirstRangeReaching(first);
  bool removedSelected = false;
  // The ranges that meet the block keep what lies outside it, from the block's
  // first row on; the later ones move up.
  while (i < RangeCount() && RangeAt(i).first < end) {
    SelectionRange range = RangeAt(i);
    const int32_t before = std::max(0, first - range.first);
    const int32_t after = std::max(0, range.first + range.count - end);
    removedSelected = true;
    mSelected -= range.count - before - after;
    range.first = std::min(range.first, first);
    range.count = before + after;
    if (range.count > 0) {
      Set(i, range);
      i++;
    } else {
      Erase(i);
    }
  }
  ShiftFrom(i, -count);
  return removedSelected;
}
