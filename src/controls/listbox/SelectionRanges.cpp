// The selected rows of a listbox as disjoint ranges.
#include "controls/listbox/SelectionRanges.h"

#include <algorithm>

bool SelectionRanges::IsRowSelected(int32_t row) const {
  for (const SelectionRange& range : mRanges)
    if (range.Holds(row)) return true;
  return false;
}

int64_t SelectionRanges::SelectedCount() const {
  int64_t total = 0;
  for (const SelectionRange& range : mRanges) total += range.count;
  return total;
}

int32_t SelectionRanges::FirstSelectedRow(int32_t rowCount) const {
  int32_t first = -1;
  for (const SelectionRange& range : mRanges)
    if (range.first < rowCount && (first == -1 || range.first < first)) first = range.first;
  return first;
}

int32_t SelectionRanges::LastSelectedRow() const {
  int32_t last = -1;
  for (const SelectionRange& range : mRanges) last = std::max(last, range.Last());
  return last;
}

void SelectionRanges::Add(int32_t row) {
  for (size_t i = mRanges.size(); i-- > 0;) {
    SelectionRange& range = mRanges[i];
    if (range.Last() + 1 == row) {
      range.count++;
      return;
    }
    if (range.first == row + 1) {
      range.first--;
      range.count++;
      return;
    }
  }
  Push(row, 1);
}

void SelectionRanges::Remove(int32_t row) {
  for (size_t i = 0; i < mRanges.size(); i++) {
    SelectionRange& range = mRanges[i];
    if (!range.Holds(row)) continue;
    if (range.count == 1) {
      mRanges.erase(mRanges.begin() + i);
    } else if (row == range.first) {
      range.first++;
      range.count--;
    } else if (row == range.Last()) {
      range.count--;
    } else {
      SelectionRange after{row + 1, range.Last() - row};
      range.count = row - range.first;
      // The rest goes right behind its range in list order.
      mRanges.insert(mRanges.begin() + i, after);
    }
    return;
  }
}

void SelectionRanges::InsertRows(int32_t at, int32_t count) {
  if (count <= 0) return;
  size_t n = mRanges.size();
  for (size_t i = 0; i < n; i++) {
    SelectionRange& range = mRanges[i];
    if (range.first >= at) {
      range.first += count;
    } else if (range.Last() >= at) {
      SelectionRange rest{at + count, range.Last() - at + 1};
      range.count = at - range.first;
      mRanges.push_back(rest);
    }
  }
}

bool SelectionRanges::RemoveRows(int32_t first, int32_t count) {
  if (count <= 0) return false;
  const int32_t end = first + count;  // one past the removed block
  bool removedSelected = false;
  size_t kept = 0;
  for (size_t i = 0; i < mRanges.size(); i++) {
    SelectionRange range = mRanges[i];
    int32_t rangeEnd = range.first + range.count;
    if (range.first >= end) {
      range.first -= count;
    } else if (rangeEnd > first) {
      removedSelected = true;
      int32_t before = std::max(0, first - range.first);
      int32_t after = std::max(0, rangeEnd - end);
      range.first = std::min(range.first, first);
      range.count = before + after;
    }
    if (range.count > 0) mRanges[kept++] = range;
  }
  mRanges.resize(kept);
  return removedSelected;
}
