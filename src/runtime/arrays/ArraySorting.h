// The sort engine shared by every element kind: a quicksort without recursion
// (a growable stack of bound pairs) and insertion sort for ranges of 16
// elements or fewer. Its test is "a sorts after b" (the After functor's call);
// the three-way partition asks After's Order(a, b) instead, which is positive
// exactly when a sorts after b, negative exactly when b sorts after a, and zero
// otherwise (equal keys, NaN against anything). Partitioning that goes deeper
// than twice the logarithm of the length finishes its range with heap sort, so
// every input is sorted in n log n.
//
// Where the order of equal keys shows (strings that differ in case only, 0.0
// and -0.0, NaN, the rows that SortWith carries along) the pivot is the median
// of the first, middle and last element and a three-way partition sets the
// elements equal to it aside, so those orders stay as they are.
// Integer elements that compare equal are the same value, and any partition
// gives the same sorted block. There the pivot is the median of places drawn
// from a fixed generator (of nine in long ranges), which shaped input (organ
// pipes, sawtooth runs) cannot defeat, and the partition exchanges pairs from
// both ends; a range whose pivot equals the element before the range (which
// sorts before all of it) sets every element equal to the pivot aside at once.
//
// A sequence gives the engine its items and their keys: the elements
// themselves (Sort) or an index array over a key block (SortWith).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "runtime/support/SimpleVector.h"

struct RuntimeArray;

// The elements of a block are items and keys at once.
template <typename Element, typename After>
struct ElementSequence {
  using Item = Element;
  static constexpr bool kEqualKeysIdentical = std::is_integral<Element>::value;
  Element* items;
  After after;
  const Element& Key(const Element& item) const { return item; }
};

// Index entries are the items; their keys lie in a block the sort leaves alone.
template <typename Element, typename After>
struct IndexSequence {
  using Item = int32_t;
  static constexpr bool kEqualKeysIdentical = false;
  const Element* keys;
  int32_t* items;
  After after;
  const Element& Key(int32_t item) const { return keys[item]; }
};

template <typename Sequence>
void InsertionSortRange(Sequence& s, int32_t lo, int32_t hi) {
  using Item = typename Sequence::Item;
  Item* first = s.items + lo;
  for (Item* i = first + 1; i <= s.items + hi; ++i) {
    const Item v = *i;
    Item* j = i;
    for (; j > first && s.after(s.Key(j[-1]), s.Key(v)); --j) *j = j[-1];
    *j = v;
  }
}

template <typename Sequence>
void HeapSortRange(Sequence& s, int32_t lo, int32_t hi) {
  using Item = typename Sequence::Item;
  Item* heap = s.items + lo;
  const int64_t n = int64_t(hi) - lo + 1;
  // The item at root goes down below every child that sorts after it.
  auto siftDown = [&](int64_t root, int64_t end) {
    const Item v = heap[root];
    for (int64_t child = 2 * root + 1; child < end; child = 2 * root + 1) {
      if (child + 1 < end && s.after(s.Key(heap[child + 1]), s.Key(heap[child]))) ++child;
      if (!s.after(s.Key(heap[child]), s.Key(v))) break;
      heap[root] = heap[child];
      root = child;
    }
    heap[root] = v;
  };
  for (int64_t i = n / 2 - 1; i >= 0; --i) siftDown(i, n);
  for (int64_t end = n - 1; end > 0; --end) {
    const Item top = heap[0];
    heap[0] = heap[end];
    heap[end] = top;
    siftDown(0, end);
  }
}

// The place of the median of the keys at a, b and c. Which of several equal
// keys it picks decides where they end, so the comparisons come in this order:
// m is the smaller of a and b (a on a tie), t the larger of m and c.
template <typename Sequence>
int32_t MedianOfThree(const Sequence& s, int32_t a, int32_t b, int32_t c) {
  const auto* items = s.items;
  int32_t m = a, M = b;
  if (s.after(s.Key(items[a]), s.Key(items[b]))) {
    m = b;
    M = a;
  }
  int32_t t = c;
  if (s.after(s.Key(items[m]), s.Key(items[c]))) t = m;
  if (s.after(s.Key(items[M]), s.Key(items[t]))) M = t;
  return M;
}

// The median of three places of lo..hi drawn from the generator state, or in
// ranges of 128 elements and more the median of three such medians.
template <typename Sequence>
int32_t SampledPivot(const Sequence& s, int32_t lo, int32_t hi, uint32_t& state) {
  const uint64_t length = uint64_t(int64_t(hi) - lo + 1);
  auto place = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return lo + int32_t((state * length) >> 32);
  };
  auto median = [&] {
    int32_t a = place(), b = place();
    return MedianOfThree(s, a, b, place());
  };
  if (length < 128) return median();
  int32_t a = median(), b = median();
  return MedianOfThree(s, a, b, median());
}

// Where a partition leaves the range lo..hi: lo..lowerEnd sorts before the
// elements set aside, upperStart..hi after them.
struct PartitionBounds {
  int32_t lowerEnd, upperStart;
};

// The pivot is the median of the first, middle and last key. Elements after it
// stay at the right; one at most equal to it is exchanged to position k, and
// one below it goes on to position `below`: both exchanges are one rotation of
// three places. One Order test against the pivot places each element (for
// strings one comparison, where asking After both ways would take two). The
// right scan needs no bound: every place left of k holds an element that is
// not after the pivot, and while k is at lo the pivot itself stops it. The
// elements equal to the pivot end between the two ranges.
template <typename Sequence>
PartitionBounds PartitionThreeWay(Sequence& s, int32_t lo, int32_t hi) {
  using Item = typename Sequence::Item;
  Item* items = s.items;
  const Item pivotItem = items[MedianOfThree(s, lo, lo + (hi - lo) / 2, hi)];
  const auto pivot = s.Key(pivotItem);
  Item *below = items + lo, *k = below, *j = items + hi;
  for (;;) {
    int32_t order;
    while ((order = s.after.Order(s.Key(*j), pivot)) > 0) --j;
    if (j < k) break;
    const Item y = *j;
    *j = *k;
    if (order < 0) {
      *k = *below;
      *below++ = y;
    } else {
      *k = y;
    }
    ++k;
  }
  return PartitionBounds{int32_t(below - items) - 1, int32_t(j - items) + 1};
}

// For elements that are their own keys, equal ones identical. The sampled
// pivot goes to lo; scans from both ends exchange the pairs that stand on the
// wrong side, and the pivot ends between the two ranges. Each scan is bounded
// by an element the other scan left behind it, or by a test while none is.
// When the element before lo equals the pivot, no element of the range sorts
// before the pivot: the elements not after it go to the left and are final.
template <typename Sequence>
PartitionBounds PartitionSampled(Sequence& s, int32_t lo, int32_t hi, bool pivotMayEqualPredecessor,
                                 uint32_t& draw) {
  using Item = typename Sequence::Item;
  Item* items = s.items;
  Item* const begin = items + lo;
  Item* const end = items + hi + 1;
  Item* pivotPlace = items + SampledPivot(s, lo, hi, draw);
  const Item pivot = *pivotPlace;
  *pivotPlace = *begin;
  *begin = pivot;
  Item *first = begin, *last = end;
  auto exchange = [&] {
    const Item t = *first;
    *first = *last;
    *last = t;
  };
  if (pivotMayEqualPredecessor && !s.after(pivot, begin[-1])) {
    while (s.after(*--last, pivot)) {
    }
    if (last + 1 == end) {
      while (first < last && !s.after(*++first, pivot)) {
      }
    } else {
      while (!s.after(*++first, pivot)) {
      }
    }
    while (first < last) {
      exchange();
      while (s.after(*--last, pivot)) {
      }
      while (!s.after(*++first, pivot)) {
      }
    }
    *begin = *last;
    *last = pivot;
    return PartitionBounds{lo - 1, int32_t(last - items) + 1};
  }
  while (++first < last && s.after(pivot, *first)) {
  }
  if (first - 1 == begin) {
    while (first < last && !s.after(pivot, *--last)) {
    }
  } else {
    while (!s.after(pivot, *--last)) {
    }
  }
  while (first < last) {
    exchange();
    while (s.after(pivot, *++first)) {
    }
    while (!s.after(pivot, *--last)) {
    }
  }
  Item* const place = first - 1;
  *begin = *place;
  *place = pivot;
  return PartitionBounds{int32_t(place - items) - 1, int32_t(place - items) + 1};
}

template <typename Sequence>
void QuickSortRange(Sequence& s, int32_t lo, int32_t hi) {
  struct Range {
    int32_t lo, hi, depth;
  };
  int32_t depthLimit = 0;
  for (int64_t n = int64_t(hi) - lo + 1; n > 1; n >>= 1) depthLimit += 2;
  SimpleVector<Range> stack;
  stack.Append(Range{lo, hi, 0});
  uint32_t draw = 0x9E3779B9u;
  while (stack.mQtyItems > 0) {
    Range r = stack.mItems[--stack.mQtyItems];
    if (r.lo >= r.hi) continue;
    if (r.hi - r.lo <= 15) {
      InsertionSortRange(s, r.lo, r.hi);
      continue;
    }
    if (r.depth > depthLimit) {
      HeapSortRange(s, r.lo, r.hi);
      continue;
    }
    PartitionBounds bounds;
    if constexpr (Sequence::kEqualKeysIdentical)
      bounds = PartitionSampled(s, r.lo, r.hi, r.lo > lo, draw);
    else
      bounds = PartitionThreeWay(s, r.lo, r.hi);
    // The lower range is taken first.
    stack.Append(Range{bounds.upperStart, r.hi, r.depth + 1});
    stack.Append(Range{r.lo, bounds.lowerEnd, r.depth + 1});
  }
}

// Element k of the block becomes the former element permutation[k]; each
// element moves once, plus one saved copy per cycle.
void ApplyPermutation(void* block, const int32_t* permutation, int32_t count, int32_t width);

// Reorders each further array (a cast wrapper: the array it wraps) by the
// sorted index array; a width other than 1, 2, 4 or 8 is reported and that
// array keeps its order. An array met twice is reordered once.
void PermuteFurtherArrays(const SimpleVector<RuntimeArray*>& further, const void* sortedBlock,
                          const int32_t* permutation, int32_t count);

// Collects the further arrays of a sortWith call (ended by nil) and checks that
// each has one dimension and the array's upper bound: false, after raising
// OutOfBoundsException for the first that does not, when nothing may be sorted.
bool CollectFurtherArrays(SimpleVector<RuntimeArray*>& into, int32_t upperBound, va_list* args);
