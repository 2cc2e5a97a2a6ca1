// The callback-driven quicksort that sorts listbox rows: it sees the items only
// through compare and swap, takes the middle item as pivot, and keeps pending
// ranges on a heap stack instead of recursing.
#include <utility>
#include <vector>

#include "runtime/strings/UStr.h"

void orderSorter(long lo, long hi, OrderSorterCompare compare, OrderSorterSwap swap, void* data) {
  if (!data || !compare || !swap) return;
  std::vector<std::pair<long, long>> pending;
  for (;;) {
    if (lo >= hi) {
      if (pending.empty()) return;
      lo = pending.back().first;
      hi = pending.back().second;
      pending.pop_back();
      continue;
    }
    long mid = (lo + hi) / 2;
    long i = lo;
    long j = mid + 1;
    for (;;) {
      while (i < mid && compare(i, mid, data) <= 0) ++i;
      while (j < hi && compare(j, mid, data) >= 0) ++j;
      if (i < mid && j < hi) {
        swap(i, j, data);
        ++i;
        ++j;
      } else if (j < hi) {
        // Item j belongs left of the pivot: move it down next to the pivot, which
        // steps up one place.
        for (long k = j; k > mid; --k) swap(k, k - 1, data);
        ++mid;
        ++j;
      } else if (i < mid) {
        // Item i belongs right of the pivot: move it up to the end, which brings
        // the pivot down one place.
        for (long k = i + 1; k < hi; ++k) swap(k - 1, k, data);
        --mid;
      } else {
        pending.emplace_back(mid + 1, hi);
        hi = mid;
        break;
      }
    }
  }
}
