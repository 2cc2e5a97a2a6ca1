// The sort engine shared by every element kind: a quicksort without recursion
// (a growable stack of bound pairs), a median-of-three pivot, a three-way
// partition that sets the elements equal to the pivot aside, and insertion sort
// for ranges of 16 elements or fewer. The one test it makes is "a sorts after b".
// Partitioning that goes deeper than twice the logarithm of the length (input
// shaped against the median of three, such as rising then falling values)
// finishes its range with heap sort, so every input is sorted in n log n.
//
// Where the order of equal keys shows (strings that differ in case only, 0.0
// and -0.0, NaN, the rows that SortWith carries along) the pivot is the median
// of the first, middle and last element, so those orders stay as they are.
// Integer elements that compare equal are the same value, and any pivot gives
// the same sorted block: there the median is taken of places drawn from a
// fixed generator, of nine of them in long ranges, which shaped input (organ
// pipes, sawtooth runs) cannot defeat.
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

template <typename Sequence>
void QuickSortRange(Sequence& s, int32_t lo, int32_t hi) {
  struct Range {
    int32_t lo, hi, depth;
  };
  int32_t depthLimit = 0;
  for (int64_t n = int64_t(hi) - lo + 1; n > 1; n >>= 1) depthLimit += 2;
  SimpleVector<Range> stack;
  stack.Append(Range{lo, hi, 0});
  auto* items = s.items;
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
    const int32_t M = Sequence::kEqualKeysIdentical ? SampledPivot(s, r.lo, r.hi, draw)
                                                    : MedianOfThree(s, r.lo, r.lo + (r.hi - r.lo) / 2, r.hi);
    const typename Sequence::Item pivotItem = items[M];
    const auto pivot = s.Key(pivotItem);
    // Elements above the pivot stay at the right; one at most equal to it is
    // exchanged to position k, and one below it goes on to position `below`.
    // Both exchanges are done as one rotation of three places.
    // The right scan needs no bound: every place left of k holds an element
    // that is not after the pivot, and while k is at lo the pivot itself stops it.
    using Item = typename Sequence::Item;
    Item *below = items + r.lo, *k = below, *j = items + r.hi;
    for (;;) {
      while (s.after(s.Key(*j), pivot)) --j;
      if (j < k) break;
      const Item y = *j;
      *j = *k;
      if (s.after(pivot, s.Key(y))) {
        *k = *below;
        *below++ = y;
      } else {
        *k = y;
      }
      ++k;
    }
    // below..j equal the pivot and are final; the lower range is taken first.
    stack.Append(Range{int32_t(j - items) + 1, r.hi, r.depth + 1});
    stack.Append(Range{r.lo, int32_t(below - items) - 1, r.depth + 1});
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
