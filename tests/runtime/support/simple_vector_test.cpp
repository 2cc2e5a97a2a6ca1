// The growable vector: contents against a model, the growth and shrink steps,
// strings held by value, and the reports of misuse that must touch no item.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "runtime/support/SimpleVector.h"
#include "runtime/strings/StringStorage.h"
#include "support/AlertCapture.h"

namespace {

// Looks straight into the vector's storage, its item count and its capacity, and compares them
// with a standard vector, with tables of expected capacities or with the reference count of a
// shared string. Items reads mItems for as many items as size() gives, so it may be called only
// while that count fits the storage. The misuse test breaks this on purpose and puts the count
// back before it reads the items again.
std::vector<int> Items(const SimpleVector<int>& v) { return std::vector<int>(v.mItems, v.mItems + v.size()); }

TEST(SimpleVector, RandomOperationsMatchAModel) {
  std::mt19937 rng(4242);
  // Runs the same mix for growth by default and for chunk sizes below and above the smallest
  // default capacity of 16.
  for (uint32_t chunk : {0u, 1u, 5u, 40u}) {
    SimpleVector<int> v(chunk);
    std::vector<int> model;
    for (int step = 0; step < 6000; ++step) {
      unsigned op = rng() % 100;
      int item = int(rng() % 1000);
      if (op < 45) {
        v.Append(item);
        model.push_back(item);
      } else if (op < 60) {
        uint32_t at = uint32_t(rng() % (model.size() + 1));
        v.InsertAt(at, item);
        model.insert(model.begin() + at, item);
      } else if (op < 90 && !model.empty()) {
        uint32_t at = uint32_t(rng() % model.size());
        v.RemoveAt(at);
        model.erase(model.begin() + at);
      } else if (op < 98 && !model.empty()) {
        EXPECT_EQ(v.peek_back(), model.back());
        v.pop_back();
        model.pop_back();
      } else if (!model.empty()) {
        // The argument may lie in the very storage that a growth replaces, so its value has to
        // survive the move.
        v.Append(v.mItems[0]);  // an item of the vector itself, across a growth
        model.push_back(model[0]);
      }
      ASSERT_EQ(Items(v), model) << "chunk " << chunk << " step " << step;
      ASSERT_LE(v.mQtyItems, v.mBufItems);
    }
  }
}

// Chunk 0 doubles from 16, chunk 20 adds 20 at a time, and chunk 5 grows by 16 yet shrinks to
// multiples of 10. Shrinking waits until well below the growth point: 64 is reached at 33 items
// but given up only at 21, which then leaves 11 free places in 32. This keeps a count that wavers
// around a limit from reallocating each time.
TEST(SimpleVector, GrowsAndShrinksByItsSteps) {
  struct Case {
    uint32_t chunk;
    uint32_t fill;
    std::vector<std::pair<uint32_t, uint32_t>> growth;  // {count after which, new capacity}
    std::vector<std::pair<uint32_t, uint32_t>> shrink;  // {count left, new capacity}
  } cases[] = {
      {0, 64, {{1, 16}, {17, 32}, {33, 64}}, {{21, 32}, {10, 16}}},
      {20, 60, {{1, 20}, {21, 40}, {41, 60}}, {{19, 20}}},
      {5, 40, {{1, 16}, {17, 32}, {33, 48}}, {{37, 40}, {29, 30}, {19, 20}, {9, 10}}},
  };
  for (const Case& c : cases) {
    SimpleVector<int> v(c.chunk);
    std::vector<std::pair<uint32_t, uint32_t>> growth, shrink;
    for (uint32_t i = 0; i < c.fill; ++i) {
      uint32_t before = v.mBufItems;
      v.Append(int(i));
      if (v.mBufItems != before) growth.emplace_back(v.size(), v.mBufItems);
    }
    EXPECT_EQ(growth, c.growth) << "chunk " << c.chunk;
    // Emptying the vector does not free the last block: the tables end at capacities 16, 20 and
    // 10.
    while (v.size() > 0) {
      uint32_t before = v.mBufItems;
      v.RemoveAt(0);
      if (v.mBufItems != before) shrink.emplace_back(v.size(), v.mBufItems);
    }
    EXPECT_EQ(shrink, c.shrink) << "chunk " << c.chunk;
  }

  SimpleVector<int> v;
  for (int i = 0; i < 10; ++i) v.Append(i);
  v.resize(4);
  EXPECT_EQ(Items(v), (std::vector<int>{0, 1, 2, 3}));
  // resize fits the storage exactly, even below 16; after resize(0) the next append starts from 16
  // again.
  EXPECT_EQ(v.mBufItems, 4u);
  v.resize(0);
  EXPECT_EQ(v.size(), 0u);
  v.Append(9);
  EXPECT_EQ(v.mBufItems, 16u);
}

TEST(SimpleVector, HoldsStringsByValue) {
  string s("held");
  {
    SimpleVector<string> v;
    for (int i = 0; i < 20; ++i) v.Append(s);
    // 20 copies and s itself make 21. Every removal must release its copy at once, not leave it in
    // the spare capacity: 18 + 1 after two removals, 5 + 1 after the resize, 1 once the vector is
    // gone.
    EXPECT_EQ(s.Storage()->refCount, 21);
    v.RemoveAt(3);
    v.pop_back();
    EXPECT_EQ(s.Storage()->refCount, 19);
    v.resize(5);
    EXPECT_EQ(s.Storage()->refCount, 6);
  }
  EXPECT_EQ(s.Storage()->refCount, 1);
}

TEST(SimpleVector, MisuseIsReportedAndTouchesNoItem) {
  AlertCapture alerts;
  SimpleVector<int> empty;
  EXPECT_EQ(empty.peek_back(), 0);
  empty.pop_back();
  EXPECT_EQ(empty.size(), 0u);

  // A count above the capacity: reading the last item would leave the storage.
  SimpleVector<int> broken;
  broken.Append(5);
  // The capacity is 16 after one append, so the count becomes 17 and the last item would be at
  // index 16, just outside.
  broken.mQtyItems = broken.mBufItems + 1;
  EXPECT_EQ(broken.peek_back(), 0);
  broken.pop_back();
  EXPECT_EQ(broken.mQtyItems, broken.mBufItems + 1);
  // Restores the true count, so that Items and the destructor work within the storage.
  broken.mQtyItems = 1;

  EXPECT_EQ(broken[broken.mBufItems], 0);
  broken.RemoveAt(1);
  EXPECT_EQ(Items(broken), std::vector<int>{5});

  std::vector<std::pair<int, std::string>> seen;
  for (auto& r : alerts.reports()) {
    EXPECT_EQ(r.sourceFile, "../Universal/SimpleVector");
    seen.emplace_back(r.line, r.condition);
  }
  const std::string removeLast = "mQtyItems <= mBufItems and mQtyItems > 0";
  // One report per bad call, in call order: peek_back and pop_back on the empty vector, the same
  // two on the broken one, then the index and RemoveAt, which share a report line.
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                      {271, "0"}, {283, removeLast}, {271, "0"}, {283, removeLast}, {251, "0"}, {251, "0"}}));
}

}  // namespace
