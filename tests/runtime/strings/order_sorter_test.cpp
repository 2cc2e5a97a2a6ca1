// The callback-driven quicksort: results against std::sort on random and
// adversarial orders, sub-ranges, and the nil data pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runtime/strings/UStr.h"

namespace {

// Runs orderSorter, which knows only indexes and an opaque data pointer, against an Items record
// that Compare and Swap reach through that pointer. The range in lo and hi has to be set before
// each sort, because both callbacks test every index against it and latch strayIndex on a miss.
// SortAndCheck compares whole vectors with std::sort, while the other tests cover a partial range,
// empty ranges and a null data pointer.
struct Items {
  std::vector<int> values;
  long lo = 0, hi = 0;  // the range the sort may touch
  long calls = 0;
  bool strayIndex = false;

  void Check(long i) {
    if (i < lo || i >= hi) strayIndex = true;
  }
};

int Compare(long i, long j, void* data) {
  auto* items = static_cast<Items*>(data);
  items->Check(i);
  items->Check(j);
  ++items->calls;
  int a = items->values[size_t(i)], b = items->values[size_t(j)];
  // Subtracting the two comparisons yields -1, 0 or 1 without the overflow a - b could have: 3
  // against 7 gives 0 - 1 = -1.
  return (a > b) - (a < b);
}

void Swap(long i, long j, void* data) {
  auto* items = static_cast<Items*>(data);
  items->Check(i);
  items->Check(j);
  ++items->calls;
  std::swap(items->values[size_t(i)], items->values[size_t(j)]);
}

// The parameter is a copy of its own: one copy goes through orderSorter, then this one is sorted
// by std::sort as the expected result.
void SortAndCheck(std::vector<int> values, const std::string& label) {
  Items items;
  items.values = values;
  items.lo = 0;
  items.hi = long(values.size());
  orderSorter(items.lo, items.hi, Compare, Swap, &items);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(items.values, values) << label;
  EXPECT_FALSE(items.strayIndex) << label;
}

TEST(OrderSorter, SortsLikeStdSort) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 rng(42);
  for (size_t n : {0u, 1u, 2u, 3u, 7u, 16u, 100u, 1000u}) {
    std::vector<int> random(n), fewDistinct(n);
    for (size_t i = 0; i < n; ++i) {
      random[i] = int(rng() % 100000) - 50000;
      fewDistinct[i] = int(rng() % 3);
    }
    std::vector<int> sorted = random;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> reversed(sorted.rbegin(), sorted.rend());
    std::vector<int> equal(n, 5);
    std::vector<int> organPipe(n);
    // Values rise to the middle and fall again: 7 items give 0 1 2 3 2 1 0. For n = 0 the loop
    // body never runs, so n - 1 is not evaluated.
    for (size_t i = 0; i < n; ++i) organPipe[i] = int(std::min(i, n - 1 - i));
    std::string size = " of " + std::to_string(n);
    SortAndCheck(random, "random" + size);
    SortAndCheck(sorted, "sorted" + size);
    SortAndCheck(reversed, "reversed" + size);
    SortAndCheck(equal, "all equal" + size);
    SortAndCheck(fewDistinct, "three values" + size);
    SortAndCheck(organPipe, "organ pipe" + size);
  }
}

TEST(OrderSorter, SortsOnlyTheGivenRange) {
  Items items;
  items.values = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  items.lo = 3;
  items.hi = 8;
  orderSorter(items.lo, items.hi, Compare, Swap, &items);
  // Only indexes 3 to 7 are sorted, turning 6 5 4 3 2 into 2 3 4 5 6; hi itself is excluded.
  EXPECT_EQ(items.values, (std::vector<int>{9, 8, 7, 2, 3, 4, 5, 6, 1, 0}));
  EXPECT_FALSE(items.strayIndex);

  // With lo equal to hi no index is in range, so a single callback from either call below would
  // set strayIndex.
  items.lo = 5;
  items.hi = 5;
  orderSorter(5, 5, Compare, Swap, &items);
  orderSorter(6, 2, Compare, Swap, &items);
  EXPECT_FALSE(items.strayIndex) << "empty ranges touch nothing";
}

TEST(OrderSorter, NilDataDoesNothing) {
  // Being static, the counter is reachable from lambdas without captures, which alone convert to
  // plain function pointers.
  static long calls = 0;
  auto countingCompare = [](long, long, void*) {
    ++calls;
    return 0;
  };
  auto countingSwap = [](long, long, void*) { ++calls; };
  orderSorter(0, 10, countingCompare, countingSwap, nullptr);
  EXPECT_EQ(calls, 0);
}

}  // namespace
