// The changed ranges of the run store's records.
#include "runtime/styledtext/ChangedRecords.h"

#include <algorithm>

namespace {

// Ranges one record apart share a neighbour: they are normalised as one.
bool Near(const ChangedRecords::Range& a, const ChangedRecords::Range& b) {
  return uint64_t(b.first) <= uint64_t(a.last) + 2 && uint64_t(a.first) <= uint64_t(b.last) + 2;
}

}  // namespace

void ChangedRecords::Mark(uint32_t first, uint32_t last) {
  Range range{std::min(first, last), std::max(first, last)};
  auto at = std::lower_bound(mRanges.begin(), mRanges.end(), range,
                             [](const Range& a, const Range& b) { return a.first < b.first; });
  at = mRanges.insert(at, range);
  // Join with the neighbours it reaches, first those before, then after.
  while (at != mRanges.begin() && Near(*(at - 1), *at)) {
    (at - 1)->last = std::max((at - 1)->last, at->last);
    at = mRanges.erase(at) - 1;
  }
  while (at + 1 != mRanges.end() && Near(*at, *(at + 1))) {
    at->last = std::max(at->last, (at + 1)->last);
    mRanges.erase(at + 1);
  }
  if (mRanges.size() <= kMaxRanges) return;
  size_t nearest = 0;
  for (size_t i = 1; i + 1 < mRanges.size(); ++i)
    if (mRanges[i + 1].first - mRanges[i].last < mRanges[nearest + 1].first - mRanges[nearest].last) nearest = i;
  mRanges[nearest].last = mRanges[nearest + 1].last;
  mRanges.erase(mRanges.begin() + long(nearest) + 1);
}

void ChangedRecords::Inserted(uint32_t index, uint32_t count) {
  for (Range& r : mRanges) {
    if (r.first >= index) r.first += count;
    if (r.last >= index) r.last += count;
  }
}

std::vector<ChangedRecords::Range> ChangedRecords::Take() {
  std::vector<Range> ranges;
  ranges.swap(mRanges);
  return ranges;
}
