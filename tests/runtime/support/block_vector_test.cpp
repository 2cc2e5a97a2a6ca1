// The block list against a plain vector: inserts of one or many items,
// removals of one or a stretch, reads, partition points and visits, in runs
// that stay at the front, stay at the back or jump anywhere, with small
// blocks so that blocks split, empty and go often.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runtime/support/BlockVector.h"

namespace block_vector_test {

using List = BlockVector<uint32_t, 4>;

void Check(const List& list, const std::vector<uint32_t>& model) {
  ASSERT_EQ(list.size(), model.size());
  for (uint32_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], model[i]) << "item " << i;
  if (!model.empty()) ASSERT_EQ(list.Last(), model.back());
}

TEST(BlockVector, MatchesAPlainVectorWhereverItChanges) {
  enum Place { kFront, kBack, kAnywhere };
  std::mt19937 random(31);
  for (Place place : {kFront, kBack, kAnywhere}) {
    SCOPED_TRACE(place == kFront ? "front" : place == kBack ? "back" : "anywhere");
    List list;
    std::vector<uint32_t> model;
    uint32_t next = 0;
    for (int step = 0; step < 2000; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const uint32_t n = uint32_t(model.size());
      auto at = [&](uint32_t span) -> uint32_t {
        const uint32_t near = uint32_t(random() % 3);
        return place == kFront ? std::min(near, span)
               : place == kBack ? span - std::min(near, span)
                                : uint32_t(random() % (span + 1));
      };
      const uint32_t op = uint32_t(random() % 10);
      if ((op < 5 && n < 200) || n == 0) {
        // Items are even, so that a partition point can look for an odd one.
        uint32_t items[5];
        const uint32_t count = 1 + uint32_t(random() % 5);
        for (uint32_t k = 0; k < count; ++k) items[k] = 2 * next++;
        const uint32_t index = at(n);
        list.InsertAt(index, items, count);
        model.insert(model.begin() + index, items, items + count);
      } else if (op < 7) {
        const uint32_t index = std::min(at(n), n - 1);
        list.RemoveAt(index);
        model.erase(model.begin() + index);
      } else if (op < 9) {
        const uint32_t index = std::min(at(n), n - 1), count = uint32_t(random() % 12);
        list.RemoveRange(index, count);
        model.erase(model.begin() + index, model.begin() + std::min(n, index + count));
      } else {
        list[random() % n] += 2;  // written through the index, still even
        for (uint32_t i = 0; i < n; ++i) model[i] = list[i];
      }
      ASSERT_NO_FATAL_FAILURE(Check(list, model));
      if (!model.empty()) {
        // A stretch of items marked odd answers its first index.
        const uint32_t from = uint32_t(random() % model.size());
        std::vector<uint32_t> marked = model;
        for (uint32_t i = from; i < marked.size(); ++i) list[i] |= 1, marked[i] |= 1;
        EXPECT_EQ(list.PartitionPoint([](uint32_t v) { return (v & 1) == 0; }), from);
        std::vector<uint32_t> seen;
        list.VisitFrom(from, [&](uint32_t& v) { seen.push_back(v), v &= ~1u; });
        EXPECT_EQ(seen, std::vector<uint32_t>(marked.begin() + from, marked.end()));
      }
    }
  }
}

}  // namespace block_vector_test
