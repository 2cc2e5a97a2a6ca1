// The chunked byte buffer: chunk boundaries, reading with and without
// consuming, over-consuming, reuse of pooled chunks and the pool's bound,
// appends refused when a chunk cannot be allocated, and the budget that
// counts what several buffers hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/memory/FallibleAllocation.h"
#include "runtime/memory/MemoryManager.h"
#include "support/AlertCapture.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 31 + i / 256);
  return bytes;
}

TEST(MemoryManager, AppendAcrossChunksAndPeek) {
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize + 1);
  buffer.Append(bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(buffer.Amount(), bytes.size());
  uint32_t count = 0;
  const uint8_t* head = buffer.PeekContiguous(&count);
  EXPECT_EQ(count, MemoryManager::kChunkSize);
  EXPECT_EQ(memcmp(head, bytes.data(), count), 0);
  buffer.Consume(count);
  head = buffer.PeekContiguous(&count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(*head, bytes.back());
  EXPECT_EQ(buffer.PooledChunks(), 1u);
}

TEST(MemoryManager, ReadWithAndWithoutConsuming) {
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(3 * MemoryManager::kChunkSize / 2);
  buffer.Append(bytes.data(), 1000);
  buffer.Append(bytes.data() + 1000, uint32_t(bytes.size() - 1000));
  std::vector<uint8_t> first(bytes.size()), second(bytes.size());
  EXPECT_EQ(buffer.Read(first.data(), uint32_t(first.size()), false), bytes.size());
  EXPECT_EQ(buffer.Amount(), bytes.size());
  EXPECT_EQ(buffer.Read(second.data(), uint32_t(second.size()), true), bytes.size());
  EXPECT_EQ(first, bytes);
  EXPECT_EQ(second, bytes);
  EXPECT_EQ(buffer.Amount(), 0u);
  uint8_t more[4];
  EXPECT_EQ(buffer.Read(more, 4, true), 0u);
}

TEST(MemoryManager, ConsumingMoreThanThereIsEmptiesTheBuffer) {
  MemoryManager buffer;
  buffer.Append("hello", 5);
  buffer.Consume(2);
  char rest[3];
  EXPECT_EQ(buffer.Read(rest, 3, false), 3u);
  EXPECT_EQ(std::string(rest, 3), "llo");
  buffer.Consume(100);
  EXPECT_EQ(buffer.Amount(), 0u);
  uint32_t count = 7;
  EXPECT_EQ(buffer.PeekContiguous(&count), nullptr);
  EXPECT_EQ(count, 0u);
  buffer.Append("x", 1);
  EXPECT_EQ(buffer.Amount(), 1u);
}

TEST(MemoryManager, ClearPoolsChunksForReuse) {
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 2);
  buffer.Append(bytes.data(), uint32_t(bytes.size()));
  buffer.Clear();
  EXPECT_EQ(buffer.Amount(), 0u);
  EXPECT_EQ(buffer.PooledChunks(), 2u);
  buffer.Append("again", 5);
  EXPECT_EQ(buffer.PooledChunks(), 1u);  // one pooled chunk reused, none allocated
  char text[5];
  EXPECT_EQ(buffer.Read(text, 5, true), 5u);
  EXPECT_EQ(std::string(text, 5), "again");
}

// A buffer that held a few bytes costs a small chunk; each new chunk doubles
// the last, up to the full size, so streaming soon uses full chunks.
TEST(MemoryManager, ChunksStartSmallAndDoubleUpToTheFullSize) {
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 3);
  for (size_t offset = 0; offset < bytes.size(); offset += 1000)
    buffer.Append(bytes.data() + offset, uint32_t(std::min<size_t>(1000, bytes.size() - offset)));
  std::vector<uint32_t> sizes;
  size_t offset = 0;
  uint32_t count = 0;
  while (const uint8_t* head = buffer.PeekContiguous(&count)) {
    ASSERT_EQ(memcmp(head, bytes.data() + offset, count), 0);
    sizes.push_back(count);
    offset += count;
    buffer.Consume(count);
  }
  EXPECT_EQ(offset, bytes.size());
  ASSERT_GE(sizes.size(), 12u);
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(sizes[i], MemoryManager::kSmallestChunkSize << i) << i;
  EXPECT_EQ(sizes[11], MemoryManager::kChunkSize);
}

// A buffer that once held much keeps only a few full chunks for reuse.
TEST(MemoryManager, ThePoolKeepsAFewChunksAndFreesTheRest) {
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 16);
  ASSERT_TRUE(buffer.Append(bytes.data(), uint32_t(bytes.size())));
  buffer.Clear();
  EXPECT_EQ(buffer.PooledChunks(), MemoryManager::kPooledCapacity / MemoryManager::kChunkSize);
}

// Allows that many more allocations, then fails every one.
int gAllocationsLeft = 0;
void* AllocateWhileAllowed(size_t size) { return gAllocationsLeft-- > 0 ? malloc(size) : nullptr; }

class FailingAllocations {
 public:
  explicit FailingAllocations(int allowed) : mPrevious(SetFallibleAllocator(AllocateWhileAllowed)) {
    gAllocationsLeft = allowed;
  }
  ~FailingAllocations() { SetFallibleAllocator(mPrevious); }

 private:
  AllocationFunction mPrevious;
};

std::vector<uint8_t> Contents(MemoryManager& buffer) {
  std::vector<uint8_t> all(buffer.Amount());
  buffer.Read(all.data(), uint32_t(all.size()), false);
  return all;
}

// A chunk that cannot be allocated refuses the whole append: the bytes held,
// their count and the budget stay as they were, and a later append goes on
// from there.
TEST(MemoryManager, AFailedChunkAllocationRefusesTheAppendAndChangesNothing) {
  struct Case {
    const char* name;
    uint32_t held;        // appended first
    int allowed;          // chunk allocations that succeed during the append
    uint32_t appended;
  };
  const Case cases[] = {
      {"empty buffer, first chunk", 0, 0, 10},
      {"into a partly filled chunk, then the first new one", 1000, 0, 5000},
      {"after two new chunks", 1000, 2, 3 * MemoryManager::kChunkSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBudget budget = {~uint64_t(0), 0};
    MemoryManager buffer(&budget);
    std::vector<uint8_t> before = Pattern(c.held);
    ASSERT_TRUE(buffer.Append(before.data(), c.held));
    std::vector<uint8_t> more = Pattern(c.appended);
    {
      FailingAllocations failing(c.allowed);
      EXPECT_FALSE(buffer.Append(more.data(), c.appended));
    }
    EXPECT_EQ(buffer.Amount(), c.held);
    EXPECT_EQ(budget.held, c.held);
    EXPECT_EQ(Contents(buffer), before);
    ASSERT_TRUE(buffer.Append(more.data(), c.appended));
    before.insert(before.end(), more.begin(), more.end());
    EXPECT_EQ(Contents(buffer), before);
    EXPECT_EQ(budget.held, before.size());
  }
}

TEST(MemoryManager, ABudgetCountsWhatItsBuffersHold) {
  ByteBudget budget = {100, 0};
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize + 10);
  {
    MemoryManager first(&budget), second(&budget);
    ASSERT_TRUE(first.Append(bytes.data(), uint32_t(bytes.size())));
    ASSERT_TRUE(second.Append(bytes.data(), 500));
    EXPECT_EQ(budget.held, bytes.size() + 500);  // the owners decide what passing the limit means
    first.Consume(10);
    uint8_t out[20];
    EXPECT_EQ(second.Read(out, 20, true), 20u);
    EXPECT_EQ(second.Read(out, 20, false), 20u);
    EXPECT_EQ(budget.held, bytes.size() + 470);
    first.Clear();
    EXPECT_EQ(budget.held, 480u);
  }
  EXPECT_EQ(budget.held, 0u);
}

TEST(MemoryManager, PeekWithoutItsOutParameterIsReported) {
  MemoryManager buffer;
  AlertCapture alerts;
  EXPECT_EQ(buffer.PeekContiguous(nullptr), nullptr);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"amountOfData"});
  EXPECT_EQ(alerts.reports()[0].line, 201);
}

}  // namespace
