// The selected rows of a listbox as disjoint ranges in row order.
#include "controls/listbox/SelectionRanges.h"

#include <algorithm>

int32_t SelectionRanges::FirstSelectedRow(int32_t rowCount) const {
  return !mRanges.empty() && mRanges.front().first < rowCount ? mRanges.front().first : -1;
}

bool SelectionRanges::AnySelectedIn(int32_t first, int32_t count) const {
  if (count <= 0) return false;
  // The range found ends at or after first, so it meets the block exactly when it starts before
  // the block's end. The sum is taken in 64 bits so that a block reaching past the largest row
  // number cannot overflow.
  const size_t i = FirstRangeReaching(first);
  return i < mRanges.size() && int64_t(mRanges[i].first) < int64_t(first) + count;
}

void SelectionRanges::Push(int32_t first, int32_t count) {
  if (count <= 0) return;
  // Touching ranges are not joined here: Push(0, 3) then Push(3, 2) leaves two ranges.
  mRanges.insert(mRanges.begin() + ptrdiff_t(FirstRangeReaching(first)), SelectionRange{first, count});
  mSelected += count;
}

void SelectionRanges::Add(int32_t row) {
  // Searching from row - 1 also finds a range ending just before row. If the one found does not
  // end there, it starts after row, so i is the place for a new range too.
  const size_t i = FirstRangeReaching(row - 1);
  const bool joinsBefore = i < mRanges.size() && mRanges[i].Last() == row - 1;
  const size_t next = joinsBefore ? i + 1 : i;
  const bool joinsAfter = next < mRanges.size() && mRanges[next].first == row + 1;
  mSelected++;
  if (joinsBefore && joinsAfter) {
    // With 2..4 and 6..8 held, adding 5 gives a count of 3 + 1 + 3 = 7, rows 2..8.
    mRanges[i].count += 1 + mRanges[next].count;
    mRanges.erase(mRanges.begin() + ptrdiff_t(next));
  } else if (joinsBefore) {
    mRanges[i].count++;
  } else if (joinsAfter) {
    mRanges[next].first--;
    mRanges[next].count++;
  } else {
    mRanges.insert(mRanges.begin() + ptrdiff_t(next), SelectionRange{row, 1});
  }
}

void SelectionRanges::Remove(int32_t row) {
  const size_t i = FirstRangeReaching(row);
  if (i >= mRanges.size() || !mRanges[i].Holds(row)) return;
  SelectionRange& range = mRanges[i];
  mSelected--;
  if (range.count == 1) {
    mRanges.erase(mRanges.begin() + ptrdiff_t(i));
  } else if (row == range.first) {
    range.first++;
    range.count--;
  } else if (row == range.Last()) {
    range.count--;
  } else {
    // Built before the count is cut, since Last() depends on it. The insertion comes last because
    // it may invalidate the reference range. Taking 12 out of 10..14 leaves {10, 2} and {13, 2}.
    const SelectionRange after{row + 1, range.Last() - row};
    range.count = row - range.first;
    mRanges.insert(mRanges.begin() + ptrdiff_t(i + 1), after);
  }
}

void SelectionRanges::InsertRows(int32_t at, int32_t count) {
  if (count <= 0) return;
  size_t i = FirstRangeReaching(at);
  if (i < mRanges.size() && mRanges[i].first < at) {
    // The range holds at: the part from at on moves below the new rows.
    const SelectionRange rest{at + count, mRanges[i].Last() - at + 1};
    mRanges[i].count = at - mRanges[i].first;
    mRanges.insert(mRanges.begin() + ptrdiff_t(i + 1), rest);
    // Both halves are skipped, as rest already starts below the new rows.
    i += 2;
  }
  for (; i < mRanges.size(); i++) mRanges[i].first += count;
}

bool SelectionRanges::RemoveRows(int32_t first, int32_t count) {
  if (count <= 0) return false;
  const int32_t end = first + count;  // one past the removed block
  // kept trails i as the survivors are packed in place, so no range is overwritten before it is
  // read.
  size_t i = FirstRangeReaching(first), kept = i;
  bool removedSelected = false;
  // The ranges that meet the block keep what lies outside it.
  for (; i < mRanges.size() && mRanges[i].first < end; i++) {
    SelectionRange range = mRanges[i];
    // Removing rows 5..6 from 3..8 gives before 2 and after 2: two selected rows go and {3, 4}
    // stays.
    const int32_t before = std::max(0, first - range.first);
    const int32_t after = std::max(0, range.first + range.count - end);
    removedSelected = true;
    mSelected -= range.count - before - after;
    range.first = std::min(range.first, first);
    range.count = before + after;
    if (range.count > 0) mRanges[kept++] = range;
  }
  for (; i < mRanges.size(); i++) {
    mRanges[kept] = mRanges[i];
    mRanges[kept++].first -= count;
  }
  mRanges.resize(kept);
  return removedSelected;
}
