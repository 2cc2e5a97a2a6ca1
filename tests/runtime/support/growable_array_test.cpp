// The growable array: growth steps, bounds reports, removal, SetCount and the
// block exchange, checked against a plain vector model.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/support/GrowableArray.h"
#include "support/AlertCapture.h"

namespace {

using Element = GrowableArray::Element;

// Drives the array through its public calls and compares what it holds with literal lists or with
// a vector changed in step. Contents reads the elements back through Get within Count, so a
// correct array raises no report while it is being compared. Capacity is checked apart from the
// contents, since the growth step is state that carries over from one call to the next. The tests
// of misuse set up an AlertCapture before the bad calls, then check both the reports and that the
// elements stayed as they were.
std::vector<Element> Contents(const GrowableArray& a) {
  std::vector<Element> v;
  for (int32_t i = 0; i < a.Count(); ++i) v.push_back(a.Get(i));
  return v;
}

// Goes through Append, so a short fill leaves spare capacity: three values give capacity 16, which
// the SetCount test relies on.
void Fill(GrowableArray& a, std::initializer_list<Element> values) {
  for (Element v : values) a.Append(v);
}

TEST(GrowableArray, ElementsArePointerSize) {
  GrowableArray a;
  EXPECT_EQ(sizeof(Element), sizeof(void*));
  int x = 0;
  a.Append(reinterpret_cast<Element>(&x));
  // A value with all bits set must come back whole; a narrower element or one treated as signed
  // would lose the match.
  a.Append(~Element(0));
  EXPECT_EQ(reinterpret_cast<int*>(a.Get(0)), &x);
  EXPECT_EQ(a.Get(1), ~Element(0));
}

TEST(GrowableArray, GrowthStepDoublesUpTo4096) {
  GrowableArray a;
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 0);
  std::vector<int32_t> capacities;
  // The count is one more than 12272, so the last append forces one more growth.
  for (int32_t i = 0; i < 12273; ++i) {
    a.Append(Element(i));
    if (capacities.empty() || capacities.back() != a.Capacity()) capacities.push_back(a.Capacity());
  }
  // The steps between these are 16, 32, 64 and so on to 4096, then 4096 again: 4080 + 4096 = 8176,
  // 8176 + 4096 = 12272.
  EXPECT_EQ(capacities, (std::vector<int32_t>{16, 48, 112, 240, 496, 1008, 2032, 4080, 8176, 12272, 16368}));
  for (int32_t i = 0; i < a.Count(); i += 997) ASSERT_EQ(a.Get(i), Element(i));

  GrowableArray b;
  for (int i = 0; i < 17; ++i) b.Append(0);
  EXPECT_EQ(b.Capacity(), 48);
}

TEST(GrowableArray, InsertAndRemoveShiftTheRest) {
  GrowableArray a;
  Fill(a, {1, 2, 3});
  a.Insert(0, 10);
  // Positions refer to the array as it is by then: 10 already stands in front, so index 2 lies
  // between 1 and 2. An index equal to Count appends.
  a.Insert(2, 20);
  a.Insert(a.Count(), 30);
  EXPECT_EQ(Contents(a), (std::vector<Element>{10, 1, 20, 2, 3, 30}));
  a.Set(1, 11);
  a.Remove(0);
  a.Remove(a.Count() - 1);
  a.Remove(1);
  EXPECT_EQ(Contents(a), (std::vector<Element>{11, 2, 3}));
}

TEST(GrowableArray, RemoveKeepsCapacityAndResetsTheGrowthStep) {
  GrowableArray a;
  for (int i = 0; i < 17; ++i) a.Append(Element(i));  // capacity 48, next step 64
  a.Remove(0);
  EXPECT_EQ(a.Capacity(), 48);
  while (a.Count() < 49) a.Append(7);
  EXPECT_EQ(a.Capacity(), 64) << "the step went back to 16";
}

TEST(GrowableArray, OutOfRangeIsReportedAndChangesNothing) {
  GrowableArray a;
  Fill(a, {1, 2});
  AlertCapture alerts;
  EXPECT_EQ(a.Get(-1), 0u);
  EXPECT_EQ(a.Get(2), 0u);
  a.Set(2, 9);
  a.Set(-1, 9);
  // With two elements, index 2 would still be a valid insertion at the end; 3 is the first one
  // refused. Get, Set and Remove already refuse 2.
  a.Insert(3, 9);
  a.Insert(-1, 9);
  a.Remove(2);
  a.Remove(-1);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0",
                                                           "not (idx < 0 || idx >= lCount)",
                                                           "not (idx < 0 || idx >= lCount)"}));
  for (const RuntimeErrorReport& r : alerts.reports()) EXPECT_EQ(r.code, kErrorFailedAssertion);
  EXPECT_EQ(Contents(a), (std::vector<Element>{1, 2}));

  GrowableArray empty;
  // Drops the eight reports made so far, so the count below covers just the two calls on the empty
  // array.
  alerts.clear();
  EXPECT_EQ(empty.Get(0), 0u);
  empty.Remove(0);
  EXPECT_EQ(alerts.count(), 2u);
}

TEST(GrowableArray, SetCountResizesExactlyAndZeroFills) {
  GrowableArray a;
  a.SetCount(0);
  EXPECT_EQ(a.Capacity(), 0);
  Fill(a, {1, 2, 3});
  a.Remove(2);  // leaves a stale 3 in the spare capacity
  // The new slots, 2 and 3, must be cleared even though they lie inside memory already held;
  // otherwise the removed 3 would show up again at index 2.
  a.SetCount(4);
  EXPECT_EQ(Contents(a), (std::vector<Element>{1, 2, 0, 0}));
  EXPECT_EQ(a.Capacity(), 4);
  a.SetCount(1);
  EXPECT_EQ(Contents(a), (std::vector<Element>{1}));
  EXPECT_EQ(a.Capacity(), 1);
  a.Append(5);
  // An exact resize leaves no spare room, so the next append grows by the first step: 1 + 16 = 17.
  EXPECT_EQ(a.Capacity(), 17);

  GrowableArray fresh;
  fresh.SetCount(3);
  EXPECT_EQ(Contents(fresh), (std::vector<Element>{0, 0, 0}));
}

// Each case gives start and count of two ranges in ABCDE. The ranges trade places and whatever
// lies between them stays between: in the first case A and DE change over around BC, giving DE BC
// A. An empty range still marks a place, so {1, 0, 3, 2} moves DE in front of B.
TEST(GrowableArray, SwapBlocks) {
  enum : Element { A = 'A', B, C, D, E };
  struct Case {
    int32_t a, firstCount, b, secondCount;
    std::vector<Element> out;
  } cases[] = {
      {0, 1, 3, 2, {D, E, B, C, A}},
      {3, 2, 0, 1, {D, E, B, C, A}},  // either order of the ranges
      {0, 2, 3, 2, {D, E, C, A, B}},  // equal counts
      {0, 2, 2, 3, {C, D, E, A, B}},  // adjacent ranges
      {1, 0, 3, 2, {A, D, E, B, C}},  // an empty range
      {0, 0, 4, 0, {A, B, C, D, E}},
      {4, 1, 0, 1, {E, B, C, D, A}},
  };
  for (const Case& c : cases) {
    GrowableArray a;
    Fill(a, {A, B, C, D, E});
    a.SwapBlocks(c.a, c.firstCount, c.b, c.secondCount);
    EXPECT_EQ(Contents(a), c.out) << c.a << "," << c.firstCount << "," << c.b << "," << c.secondCount;
  }
}

TEST(GrowableArray, SwapBlocksRejectsRangesThatOverlapOrLeaveTheArray) {
  struct Case {
    int32_t a, firstCount, b, secondCount;
  } cases[] = {{0, 3, 2, 2}, {3, 3, 0, 1}, {0, 1, 4, 2}, {-1, 1, 2, 1}, {0, -1, 2, 1}, {0, 1, 2, -1}};
  for (const Case& c : cases) {
    GrowableArray a;
    Fill(a, {1, 2, 3, 4, 5});
    AlertCapture alerts;
    a.SwapBlocks(c.a, c.firstCount, c.b, c.secondCount);
    EXPECT_EQ(alerts.count(), 1u) << c.a << "," << c.firstCount << "," << c.b << "," << c.secondCount;
    EXPECT_EQ(Contents(a), (std::vector<Element>{1, 2, 3, 4, 5}));
  }
}

TEST(GrowableArray, RandomOperationsMatchAVector) {
  std::mt19937 rng(1234);
  GrowableArray a;
  std::vector<Element> model;
  // Half the draws insert, a quarter remove and a quarter swap, so the array grows over the run.
  // The seed is fixed, which makes a failure repeatable.
  for (int step = 0; step < 3000; ++step) {
    int32_t n = int32_t(model.size());
    switch (rng() % 4) {
      case 0:
      case 1: {
        // Modulo n + 1 lets the position equal the count, so appending is covered and an empty
        // array needs no special case.
        int32_t at = int32_t(rng() % uint32_t(n + 1));
        a.Insert(at, Element(step));
        model.insert(model.begin() + at, Element(step));
        break;
      }
      case 2:
        if (n > 0) {
          int32_t at = int32_t(rng() % uint32_t(n));
          a.Remove(at);
          model.erase(model.begin() + at);
        }
        break;
      case 3:
        if (n >= 2) {
          // The cut keeps the ranges legal: the low one starts below it and ends at or before it,
          // the high one starts at or after it. With n = 5 and cut = 2, lo is 0 or 1 and hi is 2
          // to 4. Both counts may be 0.
          int32_t cut = 1 + int32_t(rng() % uint32_t(n - 1));
          int32_t lo = int32_t(rng() % uint32_t(cut)), hi = cut + int32_t(rng() % uint32_t(n - cut));
          int32_t loCount = int32_t(rng() % uint32_t(cut - lo + 1));
          int32_t hiCount = int32_t(rng() % uint32_t(n - hi + 1));
          a.SwapBlocks(hi, hiCount, lo, loCount);
          // Rebuilds the expected order from the unchanged model: the part before lo, the high
          // range, the middle, the low range, the rest. The model is replaced only after all five
          // pieces are copied.
          std::vector<Element> next(model.begin(), model.begin() + lo);
          next.insert(next.end(), model.begin() + hi, model.begin() + hi + hiCount);
          next.insert(next.end(), model.begin() + lo + loCount, model.begin() + hi);
          next.insert(next.end(), model.begin() + lo, model.begin() + lo + loCount);
          next.insert(next.end(), model.begin() + hi + hiCount, model.end());
          model = next;
        }
        break;
    }
    ASSERT_EQ(a.Count(), int32_t(model.size()));
  }
  EXPECT_EQ(Contents(a), model);
}

}  // namespace
