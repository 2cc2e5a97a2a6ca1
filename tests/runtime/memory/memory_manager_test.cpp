// The chunked byte buffer: chunk boundaries, reading with and without
// consuming, over-consuming, reuse of pooled chunks and the bound of the pool
// all buffers share, room written in place, appends refused when a chunk
// cannot be allocated, and the budget that counts what several buffers hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/memory/MemoryManager.h"
#include "support/AlertCapture.h"
#include "support/FailingAllocations.h"
#include "support/HeapInUse.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 31 + i / 256);
  return bytes;
}

TEST(MemoryManager, AppendAcrossChunksAndPeek) {
  MemoryManager::FreePool();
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
  EXPECT_EQ(MemoryManager::PooledChunks(), 1u);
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
  MemoryManager::FreePool();
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 2);
  buffer.Append(bytes.data(), uint32_t(bytes.size()));
  buffer.Clear();
  EXPECT_EQ(buffer.Amount(), 0u);
  EXPECT_EQ(MemoryManager::PooledChunks(), 2u);
  MemoryManager other;
  other.Append("again", 5);
  EXPECT_EQ(MemoryManager::PooledChunks(), 1u);  // one pooled chunk reused by any buffer, none allocated
  char text[5];
  EXPECT_EQ(other.Read(text, 5, true), 5u);
  EXPECT_EQ(std::string(text, 5), "again");
}

// A buffer that held a few bytes costs a small chunk; each new chunk doubles
// the last, up to the full size, so streaming soon uses full chunks.
TEST(MemoryManager, ChunksStartSmallAndDoubleUpToTheFullSize) {
  MemoryManager::FreePool();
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

// Buffers that once held much, emptied in any way, keep a few full chunks for
// reuse in all, however many they are: the memory the process keeps after
// them is the pool's bound, not a share of it per buffer.
TEST(MemoryManager, ThePoolKeepsAFewChunksForAllBuffersAndFreesTheRest) {
  enum Emptying { kClear, kConsume, kDestroy };
  constexpr int kBuffers = 12;
  std::vector<uint8_t> bytes = Pattern(6 * MemoryManager::kChunkSize);
  for (Emptying emptying : {kClear, kConsume, kDestroy}) {
    SCOPED_TRACE(emptying);
    MemoryManager::FreePool();
    std::vector<std::unique_ptr<MemoryManager>> buffers;
    for (int i = 0; i < kBuffers; ++i) buffers.emplace_back(new MemoryManager);
    const size_t before = HeapInUse();
    for (auto& buffer : buffers) {
      ASSERT_TRUE(buffer->Append(bytes.data(), uint32_t(bytes.size())));
      if (emptying == kClear) buffer->Clear();
      if (emptying == kConsume) buffer->Consume(uint32_t(bytes.size()));
      if (emptying == kDestroy) buffer.reset();
    }
    EXPECT_EQ(MemoryManager::PooledCapacity(), MemoryManager::kPooledCapacity);
    EXPECT_LT(HeapInUse(), before + MemoryManager::kPooledCapacity + 64 * 1024);
  }
  MemoryManager::FreePool();
  EXPECT_EQ(MemoryManager::PooledChunks(), 0u);
}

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
    MemoryManager::FreePool();
    ByteBudget budget = {~uint64_t(0), 0, 0};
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

// Room at the tail is written in place and counted by Commit: the rest of the
// tail chunk when it has some, else a new chunk sized for what is wanted; a
// chunk taken for bytes that did not come goes back; a chunk that cannot be
// had gives no room and changes nothing.
TEST(MemoryManager, RoomAtTheTailIsWrittenInPlaceAndCountedWhenCommitted) {
  struct Case {
    const char* name;
    uint32_t held;      // appended first
    uint32_t wanted;
    int allowed;        // chunk allocations that succeed
    uint32_t room;      // 0: none can be had
    uint32_t written;
  };
  const Case cases[] = {
      {"empty buffer", 0, 3000, 1, 4096, 3000},
      {"the rest of the tail", 1000, 3000, 0, 24, 24},
      {"a full tail", 1024, 10, 1, 2048, 10},
      {"nothing came", 1024, 10, 1, 2048, 0},
      {"nothing came to an empty buffer", 0, 10, 1, 1024, 0},
      {"no chunk for an empty buffer", 0, 10, 0, 0, 0},
      {"no chunk after a full tail", 1024, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryManager::FreePool();
    ByteBudget budget = {~uint64_t(0), 0, 0};
    MemoryManager buffer(&budget);
    std::vector<uint8_t> expected = Pattern(c.held);
    ASSERT_TRUE(buffer.Append(expected.data(), c.held));
    uint32_t room = 7;
    uint8_t* space;
    {
      FailingAllocations failing(c.allowed);
      space = buffer.TailRoom(c.wanted, &room);
    }
    EXPECT_EQ(room, c.room);
    ASSERT_EQ(space != nullptr, c.room != 0);
    if (space) {
      std::vector<uint8_t> more = Pattern(c.written);
      std::reverse(more.begin(), more.end());
      if (c.written) memcpy(space, more.data(), c.written);
      buffer.Commit(c.written);
      expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(buffer.Amount(), expected.size());
    EXPECT_EQ(budget.held, expected.size());
    EXPECT_EQ(Contents(buffer), expected);
    EXPECT_EQ(MemoryManager::PooledChunks(), space && c.written == 0 ? 1u : 0u);
    uint32_t count = 7;
    EXPECT_EQ(buffer.PeekContiguous(&count) == nullptr, expected.empty());
    ASSERT_TRUE(buffer.Append("tail", 4));
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(Contents(buffer), expected);
  }
}

TEST(MemoryManager, ABudgetCountsWhatItsBuffersHold) {
  ByteBudget budget = {100, 0, 0};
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

// Many buffers of very different sizes sharing a budget, changed in random
// orders (appends, room written in place or left unused, reads, drops,
// clearing, destruction): each holds what a plain model says, the budget
// counts what they hold and how many hold any, and the shared pool never
// keeps more than its bound. SEED_COUNT runs more seeds.
TEST(MemoryManager, RandomBuffersMatchTheModelAndTheBudget) {
  const char* more = getenv("SEED_COUNT");
  const int seeds = more ? atoi(more) : 3;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize + 4096);
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = uint32_t(seed) * 2654435761u;
    auto next = [&](uint32_t below) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % below;
    };
    // Mostly tiny sizes, sometimes chunks' worth.
    auto size = [&] { return next(16) ? next(2000) : next(uint32_t(bytes.size())); };
    ByteBudget budget = {~uint64_t(0), 0, 0};
    constexpr int kBuffers = 24;
    std::vector<std::unique_ptr<MemoryManager>> buffers(kBuffers);
    std::vector<std::deque<uint8_t>> model(kBuffers);
    for (auto& b : buffers) b.reset(new MemoryManager(&budget));
    for (int step = 0; step < 1500; ++step) {
      const int i = int(next(kBuffers));
      MemoryManager& buffer = *buffers[i];
      std::deque<uint8_t>& held = model[i];
      const uint32_t n = size(), from = next(uint32_t(bytes.size()) - n + 1);
      switch (next(6)) {
        case 0:
          ASSERT_TRUE(buffer.Append(bytes.data() + from, n));
          held.insert(held.end(), bytes.begin() + from, bytes.begin() + from + n);
          break;
        case 1: {
          uint32_t room = 0;
          uint8_t* space = buffer.TailRoom(n ? n : 1, &room);
          ASSERT_TRUE(space);
          const uint32_t used = next(2) ? 0 : std::min(room, n);
          memcpy(space, bytes.data() + from, used);
          buffer.Commit(used);
          held.insert(held.end(), bytes.begin() + from, bytes.begin() + from + used);
          break;
        }
        case 2: {
          std::vector<uint8_t> out(n);
          const bool consume = next(2) != 0;
          const uint32_t got = buffer.Read(out.data(), n, consume);
          ASSERT_EQ(got, std::min<size_t>(n, held.size()));
          ASSERT_TRUE(std::equal(out.begin(), out.begin() + got, held.begin()));
          if (consume) held.erase(held.begin(), held.begin() + got);
          break;
        }
        case 3:
          buffer.Consume(n);
          held.erase(held.begin(), held.begin() + std::min<size_t>(n, held.size()));
          break;
        case 4:
          if (next(4) == 0) buffer.Clear(), held.clear();
          break;
        default:
          if (next(8) == 0) buffers[i].reset(new MemoryManager(&budget)), held.clear();
      }
      ASSERT_EQ(buffers[i]->Amount(), held.size());
      uint64_t total = 0;
      uint32_t holders = 0;
      for (const auto& m : model) total += m.size(), holders += m.empty() ? 0 : 1;
      ASSERT_EQ(budget.held, total);
      ASSERT_EQ(budget.holders, holders);
      ASSERT_LE(MemoryManager::PooledCapacity(), MemoryManager::kPooledCapacity);
    }
    for (int i = 0; i < kBuffers; ++i)
      ASSERT_EQ(Contents(*buffers[i]), std::vector<uint8_t>(model[i].begin(), model[i].end()));
    buffers.clear();
    EXPECT_EQ(budget.held, 0u);
    EXPECT_EQ(budget.holders, 0u);
  }
  MemoryManager::FreePool();
}

TEST(MemoryManager, PeekWithoutItsOutParameterIsReported) {
  MemoryManager buffer;
  AlertCapture alerts;
  EXPECT_EQ(buffer.PeekContiguous(nullptr), nullptr);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"amountOfData"});
  EXPECT_EQ(alerts.reports()[0].line, 201);
}

}  // namespace
