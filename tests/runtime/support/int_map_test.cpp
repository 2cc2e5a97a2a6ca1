// The integer map: lookups, replacement and removal against a model, with keys
// crowded into few chains, and the insertion order kept through removals.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "runtime/support/IntMap.h"

namespace {

using Order = std::vector<std::pair<IntMapKey, int>>;

// Checks the map both by key and as a sequence: ForEach yields the pairs in insertion order, and
// that list is compared with a plain vector of pairs. The same entries therefore have to be
// reachable through two structures, the hash chains and the insertion order, and a removal must
// mend both. The key choices put several entries into one chain, where a wrong unlink would lose
// its neighbours.
Order Contents(const IntMap<int>& map) {
  Order out;
  map.ForEach([&](IntMapKey key, int value) { out.emplace_back(key, value); });
  return out;
}

TEST(IntMap, RandomOperationsMatchAModel) {
  std::mt19937 rng(7717);
  IntMap<int> map;
  Order model;
  // A linear search, slow but independent of any hashing. It returns the index, or -1 for an
  // absent key.
  auto find = [&](IntMapKey key) {
    for (size_t i = 0; i < model.size(); ++i)
      if (model[i].first == key) return long(i);
    return -1L;
  };
  for (int step = 0; step < 20000; ++step) {
    // Multiples of 1024 share chain 0; the rest spread, negatives included.
    IntMapKey key = (rng() & 1) ? IntMapKey(1024) * IntMapKey(rng() % 40) : IntMapKey(int32_t(rng() % 3000) - 1500);
    long i = find(key);
    unsigned op = rng() % 100;
    if (op < 50) {
      int v = int(rng());
      map.AddEntry(key, v);
      if (i >= 0)
        model[size_t(i)].second = v;
      else
        model.emplace_back(key, v);
    } else if (op < 75) {
      int value = 0;
      ASSERT_EQ(map.GetEntry(key, value), i >= 0) << key;
      if (i >= 0) {
        ASSERT_EQ(value, model[size_t(i)].second);
      }
    } else if (op < 99) {
      map.RemoveEntry(key);
      if (i >= 0) model.erase(model.begin() + i);
    } else {
      // About one step in a hundred empties the map, so the run also covers reuse after Clear.
      map.Clear();
      model.clear();
    }
    if (step % 101 == 0) {
      ASSERT_EQ(Contents(map), model);
    }
  }
  ASSERT_EQ(Contents(map), model);
}

TEST(IntMap, RemovingTheHeadOfAChainKeepsTheRest) {
  IntMap<int> map;
  for (IntMapKey k : {IntMapKey(0), IntMapKey(1024), IntMapKey(2048)}) EXPECT_EQ(IntMap<int>::hashInteger(k), 0u);
  // The bucket is the key times 13, cut to ten bits. Multiples of 1024 give 0, 100 gives 1300 -
  // 1024 = 276, and -1 gives 1024 - 13 = 1011, so negative keys stay in range too.
  EXPECT_EQ(IntMap<int>::hashInteger(1), 13u);
  EXPECT_EQ(IntMap<int>::hashInteger(-1), uint32_t(-13) & 0x3FF);
  EXPECT_EQ(IntMap<int>::hashInteger(100), 1300u & 0x3FF);

  map.AddEntry(0, 10);
  map.AddEntry(1024, 11);
  map.AddEntry(5, 50);
  map.AddEntry(2048, 12);  // the head of chain 0
  // The chain must now start at the next entry; if it were cleared or left as it was, 0 and 1024
  // could not be found.
  map.RemoveEntry(2048);
  int value = 0;
  EXPECT_TRUE(map.GetEntry(0, value));
  EXPECT_EQ(value, 10);
  EXPECT_TRUE(map.GetEntry(1024, value));
  EXPECT_EQ(value, 11);
  EXPECT_FALSE(map.GetEntry(2048, value));
  EXPECT_EQ(Contents(map), (Order{{0, 10}, {1024, 11}, {5, 50}}));

  map.RemoveEntry(0);  // the first in insertion order
  map.RemoveEntry(7);  // absent
  map.AddEntry(1024, 21);
  map.AddEntry(3072, 30);
  // 1024 keeps its place though its value was replaced after 5 was added, and 3072, new in the
  // same chain, comes last.
  EXPECT_EQ(Contents(map), (Order{{1024, 21}, {5, 50}, {3072, 30}}));
}

TEST(IntMap, KeysCanBeAddresses) {
  // Addresses that differ only in their top byte are different keys.
  IntMap<long> map;
  int a = 0, b = 0;
  map.AddEntry(reinterpret_cast<IntMapKey>(&a), 1);
  long value = 0;
  EXPECT_TRUE(map.GetEntry(reinterpret_cast<IntMapKey>(&a), value));
  EXPECT_FALSE(map.GetEntry(reinterpret_cast<IntMapKey>(&b), value));
  // Shifts 0xFF into the highest byte for either pointer size: by 56 bits with 8-byte addresses,
  // by 24 with 4-byte ones. A map that kept only the low half of a wide key would wrongly find the
  // changed address.
  uintptr_t topByte = uintptr_t(0xFF) << (sizeof(uintptr_t) * 8 - 8);
  EXPECT_FALSE(map.GetEntry(IntMapKey(uintptr_t(&a) ^ topByte), value));
}

}  // namespace
