// The block map's record table: records stay in order through growth, removal,
// shrinking and moves, and a table that starts in the storage another table let
// go keeps the records it already held.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "files/volumes/BlockMap.h"
#include "files/volumes/RecordTable.h"

namespace record_table_test {

using Table = RecordTable<BlockMap::Record>;

BlockMap::Record RecordFor(uint32_t i) { return {8 + 1024 * i, i % 7, i}; }

// The records 0 .. count - 1 in order, except the one skipped (-1: none).
void ExpectRecords(const Table& table, uint32_t count, int64_t skipped = -1) {
  ASSERT_EQ(table.size(), size_t(count) - (skipped >= 0 ? 1 : 0));
  size_t at = 0;
  for (uint32_t i = 0; i < count; i++) {
    if (int64_t(i) == skipped) continue;
    BlockMap::Record want = RecordFor(i);
    const BlockMap::Record& got = table[at++];
    ASSERT_TRUE(got.offset == want.offset && got.id == want.id && got.sequence == want.sequence) << "record " << i;
  }
}

TEST(RecordTableTest, RecordsStayInOrderThroughGrowthRemovalShrinkingAndMoves) {
  Table table;
  for (uint32_t i = 0; i < 40000; i++) table.push_back(RecordFor(i));
  ExpectRecords(table, 40000);
  table.erase(12345);
  ExpectRecords(table, 40000, 12345);
  table.Resize(0);  // never below the count
  EXPECT_GE(table.capacity(), table.size());
  ExpectRecords(table, 40000, 12345);

  Table moved = std::move(table);
  EXPECT_EQ(table.size(), 0u);
  ExpectRecords(moved, 40000, 12345);
  table = std::move(moved);
  ExpectRecords(table, 40000, 12345);
}

TEST(RecordTableTest, ATableGrowingIntoStorageLetGoKeepsItsRecords) {
  // Storage another table let go is taken by the next table that grows: this
  // one takes whatever earlier tests left, so the second below starts without.
  Table drain;
  drain.push_back({0, 0, 0});
  Table second;
  for (uint32_t i = 0; i < 10; i++) second.push_back(RecordFor(i));
  // A table large enough for its storage to be kept is let go; the second, already
  // holding records, grows into that storage.
  {
    Table first;
    for (uint32_t i = 0; i < 60000; i++) first.push_back({0, 0, 0});
  }
  second.MakeRoom(30000);
  EXPECT_GE(second.capacity(), 30010u);
  ExpectRecords(second, 10);
  for (uint32_t i = 10; i < 50000; i++) second.push_back(RecordFor(i));
  ExpectRecords(second, 50000);
}

}  // namespace record_table_test
