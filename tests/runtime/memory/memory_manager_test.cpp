// The chunked byte buffer: chunk boundaries, reading with and without
// consuming, over-consuming, reuse of pooled chunks by size and the bound of
// the pool all buffers share (idle holders beside busy buffers, a stream's
// cost whatever the pool holds), room written in place, appends refused when
// a chunk cannot be allocated, and the budget that counts what several
// buffers hold with the fair shares it allows them.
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
  // The byte left of the second chunk moved into a smallest chunk: both large ones are pooled.
  EXPECT_EQ(buffer.Capacity(), MemoryManager::kSmallestChunkSize);
  EXPECT_EQ(MemoryManager::PooledChunks(), 2u);
}

// A buffer read down to a few bytes of one large chunk (a prompt after a
// burst) keeps them in a smallest chunk, unchanged, whatever the burst's
// size; the next bytes append after them. While more chunks follow, the head
// is left as it is.
TEST(MemoryManager, AFewBytesLeftOfALargeChunkMoveIntoASmallestOne) {
  for (uint32_t burst : {1u << 20, 10u << 20}) {
    SCOPED_TRACE(burst);
    MemoryManager buffer;
    std::vector<uint8_t> bytes = Pattern(burst);
    // The way a socket fills it: appends of 64 KiB.
    for (uint32_t at = 0; at < burst; at += 65536) buffer.Append(bytes.data() + at, std::min(65536u, burst - at));
    std::vector<uint8_t> line(burst - 2);
    ASSERT_EQ(buffer.Read(line.data(), burst - 2, true), burst - 2);
    EXPECT_EQ(buffer.Capacity(), MemoryManager::kSmallestChunkSize);
    buffer.Append("x", 1);
    uint8_t left[3] = {};
    ASSERT_EQ(buffer.Read(left, 3, true), 3u);
    EXPECT_EQ(left[0], bytes[burst - 2]);
    EXPECT_EQ(left[1], bytes[burst - 1]);
    EXPECT_EQ(left[2], 'x');
  }
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize + 4096);
  buffer.Append(bytes.data(), uint32_t(bytes.size()));
  const uint64_t before = buffer.Capacity();
  buffer.Consume(MemoryManager::kChunkSize - 2);
  EXPECT_EQ(buffer.Capacity(), before) << "the head of a buffer of several chunks moved";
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

// Emptied chunks are reused by any buffer that asks for their size, and only
// by one asking for about that size: a few bytes take a small chunk.
TEST(MemoryManager, ClearPoolsChunksForReuseBySize) {
  MemoryManager::FreePool();
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 2);
  buffer.Append(bytes.data(), uint32_t(bytes.size()));
  buffer.Clear();
  EXPECT_EQ(buffer.Amount(), 0u);
  EXPECT_EQ(MemoryManager::PooledChunks(), 2u);
  MemoryManager other;
  other.Append("again", 5);
  EXPECT_EQ(MemoryManager::PooledChunks(), 2u);
  {
    FailingAllocations failing;  // none allocated: a pooled chunk serves
    EXPECT_TRUE(other.Append(bytes.data(), MemoryManager::kChunkSize));
  }
  EXPECT_EQ(MemoryManager::PooledChunks(), 1u);
  char text[5];
  EXPECT_EQ(other.Read(text, 5, true), 5u);
  EXPECT_EQ(std::string(text, 5), "again");
  MemoryManager::FreePool();
}

// A buffer that grows by small appends takes chunks that grow with what it
// holds, up to the full size, so that streaming soon uses full chunks; at
// every step its chunks hold at most half as much again as its bytes.
TEST(MemoryManager, ChunksGrowWithWhatTheBufferHoldsUpToTheFullSize) {
  MemoryManager::FreePool();
  MemoryManager buffer;
  std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize * 3);
  for (size_t offset = 0; offset < bytes.size(); offset += 1000) {
    buffer.Append(bytes.data() + offset, uint32_t(std::min<size_t>(1000, bytes.size() - offset)));
    ASSERT_LE(buffer.Capacity(), buffer.Amount() + std::max<uint64_t>(buffer.Amount() / 2, 1024)) << offset;
  }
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
  EXPECT_EQ(sizes.front(), MemoryManager::kSmallestChunkSize);
  EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
  EXPECT_EQ(sizes.back(), MemoryManager::kChunkSize);
  EXPECT_LT(sizes.size(), 30u);
}

// A buffer that never quite empties (a reader taking whole lines while the
// peer ends each output with a prompt) costs what it holds, not what passed
// through it: its chunks are the same after 1 MiB and after 10 MiB, and
// small, whether the pieces are small or large.
TEST(MemoryManager, ABufferThatNeverEmptiesCostsWhatItHoldsNotItsTraffic) {
  struct Case {
    const char* name;
    uint32_t piece;  // bytes of one output, a prompt included
    uint64_t most;   // chunk bytes held at most
  };
  const Case cases[] = {{"lines of 100 bytes", 100, 2048}, {"outputs of 4 KiB", 4096, 3 * 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryManager::FreePool();
    std::vector<uint8_t> output(c.piece, 'x');
    output[c.piece - 3] = '\n';
    output[c.piece - 2] = '>';
    output[c.piece - 1] = ' ';
    MemoryManager buffer;
    uint64_t traffic = 0;
    std::vector<uint64_t> capacities;
    for (uint64_t mark : {uint64_t(1) << 20, uint64_t(10) << 20}) {
      for (; traffic < mark; traffic += c.piece) {
        ASSERT_TRUE(buffer.Append(output.data(), c.piece));
        buffer.Consume(buffer.Amount() - 2);  // every whole line; the prompt stays
      }
      EXPECT_EQ(buffer.Amount(), 2u);
      capacities.push_back(buffer.Capacity());
    }
    EXPECT_EQ(capacities[0], capacities[1]);
    EXPECT_LE(capacities[1], c.most);
  }
  MemoryManager::FreePool();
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
    // Full chunks all: the pool keeps as many of them as it keeps of one size.
    const uint32_t pooled = MemoryManager::kPooledChunksPerSize * MemoryManager::kChunkSize;
    EXPECT_EQ(MemoryManager::PooledCapacity(), pooled);
    EXPECT_LT(HeapInUse(), before + pooled + 64 * 1024);
  }
  MemoryManager::FreePool();
  EXPECT_EQ(MemoryManager::PooledChunks(), 0u);
}

// Buffers holding a few bytes while another passes megabytes through the pool
// keep a small chunk each, whatever sizes the pool holds when they take one:
// appended or written in place, an idle holder costs about a kilobyte.
TEST(MemoryManager, IdleHoldersKeepSmallChunksWhileABusyBufferRefillsThePool) {
  struct Case {
    const char* name;
    uint32_t held;
    bool inPlace;
  };
  const Case cases[] = {
      {"one byte appended", 1, false},
      {"four bytes appended", 4, false},
      {"three bytes written in place", 3, true},
      {"a thousand bytes appended", 1000, false},
  };
  constexpr int kIdle = 64;
  std::vector<uint8_t> message = Pattern(4 * MemoryManager::kChunkSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryManager::FreePool();
    MemoryManager busy;
    auto pass = [&] {
      ASSERT_TRUE(busy.Append(message.data(), uint32_t(message.size())));
      busy.Consume(uint32_t(message.size()));
    };
    pass();  // the pool holds full chunks from now on
    std::vector<std::unique_ptr<MemoryManager>> idle;
    for (int i = 0; i < kIdle; ++i) idle.emplace_back(new MemoryManager);
    const size_t before = HeapInUse();
    for (auto& holder : idle) {
      if (c.inPlace) {
        uint32_t room = 0;
        uint8_t* space = holder->TailRoom(c.held, &room);
        ASSERT_TRUE(space);
        memcpy(space, message.data(), c.held);
        holder->Commit(c.held);
      } else {
        ASSERT_TRUE(holder->Append(message.data(), c.held));
      }
      pass();
    }
    const size_t perHolder = (HeapInUse() - std::min(before, HeapInUse())) / kIdle;
    EXPECT_LT(perHolder, 4096u) << perHolder << " bytes per idle holder";
    for (auto& holder : idle) EXPECT_EQ(holder->Amount(), c.held);
  }
  MemoryManager::FreePool();
}

// What a stream of full-chunk messages through one new buffer costs: the
// allocations it asks of the fallible allocator and their bytes, and the most
// the buffer holds in chunks at once.
struct StreamCost {
  int allocations = 0;
  uint64_t allocatedBytes = 0;
  uint64_t mostCapacity = 0;
};

uint64_t gStreamAllocatedBytes = 0;
int gStreamAllocations = 0;

StreamCost StreamOf(int mebibytes) {
  std::vector<uint8_t> message = Pattern(MemoryManager::kChunkSize);
  gStreamAllocations = 0;
  gStreamAllocatedBytes = 0;
  const AllocationFunction previous = SetFallibleAllocator([](size_t size) -> void* {
    ++gStreamAllocations;
    gStreamAllocatedBytes += size;
    return malloc(size);
  });
  StreamCost cost;
  {
    MemoryManager stream;
    for (int i = 0; i < mebibytes; ++i) {
      EXPECT_TRUE(stream.Append(message.data(), MemoryManager::kChunkSize));
      cost.mostCapacity = std::max(cost.mostCapacity, stream.Capacity());
      stream.Consume(MemoryManager::kChunkSize);
    }
  }
  SetFallibleAllocator(previous);
  cost.allocations = gStreamAllocations;
  cost.allocatedBytes = gStreamAllocatedBytes;
  return cost;
}

// A stream of full chunks reuses its emptied chunk whatever the pool holds:
// with the pool empty or holding all it keeps of every smaller size, no chunk
// is allocated after the first message, and a stream ten times longer costs
// no more allocations and holds no more at once.
TEST(MemoryManager, AStreamCostsTheSameWhateverThePoolHolds) {
  // Buffers holding chunks of every smaller size, many of each, emptied together.
  auto fillWithSmallerChunks = [] {
    std::vector<uint8_t> bytes = Pattern(MemoryManager::kChunkSize / 2);
    std::vector<std::unique_ptr<MemoryManager>> buffers;
    for (uint32_t size = MemoryManager::kSmallestChunkSize; size < MemoryManager::kChunkSize; size *= 2)
      for (int i = 0; i < 16; ++i) {
        buffers.emplace_back(new MemoryManager);
        ASSERT_TRUE(buffers.back()->Append(bytes.data(), size));
      }
  };
  struct Case {
    const char* name;
    bool fullOfSmallerChunks;
  };
  const Case cases[] = {{"empty pool", false}, {"pool full of smaller chunks", true}};
  std::vector<uint8_t> message = Pattern(MemoryManager::kChunkSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryManager::FreePool();
    if (c.fullOfSmallerChunks) ASSERT_NO_FATAL_FAILURE(fillWithSmallerChunks());
    const uint32_t pooledBefore = MemoryManager::PooledChunks();
    {
      MemoryManager stream;
      ASSERT_TRUE(stream.Append(message.data(), MemoryManager::kChunkSize));
      stream.Consume(MemoryManager::kChunkSize);
      FailingAllocations failing;
      int allocated = 0;
      for (int m = 0; m < 8; ++m) {
        if (!stream.Append(message.data(), MemoryManager::kChunkSize)) ++allocated;
        stream.Consume(MemoryManager::kChunkSize);
      }
      EXPECT_EQ(allocated, 0) << "messages that needed a chunk allocated";
    }
    // The full chunk the first stream let go of is pooled now: streams of 8
    // and 80 MiB take it and allocate nothing.
    for (int mebibytes : {8, 80}) {
      const StreamCost cost = StreamOf(mebibytes);
      EXPECT_EQ(cost.allocations, 0) << mebibytes << " MiB";
      EXPECT_EQ(cost.allocatedBytes, 0u) << mebibytes << " MiB";
      EXPECT_EQ(cost.mostCapacity, MemoryManager::kChunkSize) << mebibytes << " MiB";
    }
    EXPECT_EQ(MemoryManager::PooledChunks(), pooledBefore + 1);
  }
  MemoryManager::FreePool();
  // With nothing pooled, the first message allocates its chunk and the rest
  // reuse it, at both lengths.
  for (int mebibytes : {8, 80}) {
    MemoryManager::FreePool();
    const StreamCost cost = StreamOf(mebibytes);
    EXPECT_EQ(cost.allocations, 1) << mebibytes << " MiB";
    EXPECT_EQ(cost.allocatedBytes, MemoryManager::kChunkSize) << mebibytes << " MiB";
  }
  MemoryManager::FreePool();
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
      {"a full tail", 1024, 10, 1, 1024, 10},
      {"nothing came", 1024, 10, 1, 1024, 0},
      {"half what is held", 8192, 10, 1, 4096, 10},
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

// Holders filling a budget as stream sockets do: each asks its allowance,
// takes what arrives up to it (a receive's worth at a time), and one allowed
// nothing takes one byte more and is refused for good (the socket closes).
// Floods come one after another, all at once, or mixed at random, at two
// budgets, while a quiet holder receives a little and reads it; at the end the
// quiet holder stops reading until it is refused. After every step all hold at
// most twice the budget and a byte per refusal, nobody is refused while the
// budget has room, whoever is refused any holder holding as much would be
// too, and a holder below the floor (the quiet one, or one yet to come) is
// allowed the floor as far as the ceiling has room for it; their chunks hold
// at most half as much again as the budget counts. VQ_BUDGET_SEEDS runs more
// seeds of the mixed order.
TEST(ByteBudget, FloodsInTurnAtOnceOrMixedNeverPassTwiceTheBudget) {
  enum Order { kInTurn, kAtOnce, kMixed };
  constexpr uint64_t kFloor = 64 * 1024;
  constexpr uint32_t kReceive = 48 * 1024;
  constexpr int kFloods = 24;
  const char* more = getenv("VQ_BUDGET_SEEDS");
  const int mixedSeeds = more ? atoi(more) : 4;
  std::vector<uint8_t> bytes = Pattern(kReceive);
  for (uint64_t limit : {uint64_t(8) << 20, uint64_t(1) << 20}) {
    for (Order order : {kInTurn, kAtOnce, kMixed}) {
      for (int seed = 1; seed <= (order == kMixed ? mixedSeeds : 1); ++seed) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << " order " << order << " seed " << seed);
        uint32_t state = uint32_t(seed) * 2654435761u;
        auto next = [&](uint32_t below) {
          state = state * 1103515245u + 12345u;
          return (state >> 8) % below;
        };
        ByteBudget budget = {limit, 0, 0};
        ASSERT_EQ(ByteBudgetCeiling(budget), 2 * limit);
        std::vector<std::unique_ptr<MemoryManager>> floods;
        std::vector<bool> refused;
        MemoryManager quiet(&budget);
        bool quietRefused = false;
        uint64_t refusals = 0;

        // The chunks of all holders: at most half as much again as the
        // budget counts, and the smallest chunk each (a refused holder's last
        // byte takes no chunk as big as what it holds).
        auto chunkBytes = [&] {
          uint64_t total = quiet.Capacity();
          for (const auto& flood : floods) total += flood->Capacity();
          return total;
        };
        auto check = [&] {
          const uint64_t ceiling = ByteBudgetCeiling(budget);
          ASSERT_LE(budget.held, ceiling + refusals);
          ASSERT_LE(chunkBytes(), budget.held + budget.held / 2 + (floods.size() + 1) * MemoryManager::kSmallestChunkSize);
          const uint64_t room = ceiling > budget.held ? ceiling - budget.held : 0;
          for (uint64_t held : {uint64_t(0), uint64_t(quiet.Amount())})
            if (held < kFloor) ASSERT_GE(ByteBudgetAllowance(budget, held, kFloor), std::min(kFloor - held, room)) << held;
        };
        // One receive of the holder: answers whether it was refused.
        auto receive = [&](MemoryManager& holder, uint32_t arriving) {
          const uint64_t allowed = ByteBudgetAllowance(budget, holder.Amount(), kFloor);
          const uint32_t taken = allowed == 0 ? 1 : uint32_t(std::min<uint64_t>(allowed, arriving));
          if (allowed == 0) {
            EXPECT_GE(budget.held, budget.limit) << "refused while the budget had room";
            for (const auto& other : floods)
              if (other->Amount() >= holder.Amount())
                EXPECT_EQ(ByteBudgetAllowance(budget, other->Amount(), kFloor), 0u) << "a bigger holder is allowed more";
          }
          EXPECT_TRUE(holder.Append(bytes.data(), taken));
          if (allowed != 0) return false;
          ++refusals;
          return true;
        };
        auto start = [&] {
          floods.emplace_back(new MemoryManager(&budget));
          refused.push_back(false);
        };
        auto feed = [&](size_t i) {
          if (!refused[i]) refused[i] = receive(*floods[i], kReceive);
        };
        auto quietTalks = [&] {
          if (quietRefused) return;
          quietRefused = receive(quiet, 1 + next(3000));
          if (next(2)) quiet.Clear();
        };
        auto allRefused = [&] {
          return floods.size() == size_t(kFloods) && std::count(refused.begin(), refused.end(), true) == kFloods;
        };

        if (order == kAtOnce)
          for (int i = 0; i < kFloods; ++i) start();
        for (int step = 0; !allRefused() && step < 100000; ++step) {
          switch (order) {
            case kInTurn:
              if (floods.empty() || refused.back()) start();
              feed(floods.size() - 1);
              break;
            case kAtOnce:
              feed(size_t(step) % floods.size());
              break;
            case kMixed:
              if (floods.size() < size_t(kFloods) && next(8) == 0) start();
              if (!floods.empty()) feed(next(uint32_t(floods.size())));
              break;
          }
          if (step % 4 == 0) quietTalks();
          ASSERT_NO_FATAL_FAILURE(check());
        }
        ASSERT_TRUE(allRefused());
        // The quiet holder, unread now, keeps at least the floor unless the
        // ceiling was reached first.
        quiet.Clear();
        quietRefused = false;
        while (!quietRefused) {
          const uint64_t room = ByteBudgetCeiling(budget) - std::min(budget.held, ByteBudgetCeiling(budget));
          const uint64_t owed = std::min<uint64_t>(kFloor - std::min<uint64_t>(quiet.Amount(), kFloor), room);
          quietRefused = receive(quiet, kReceive);
          if (quietRefused) EXPECT_EQ(owed, 0u) << "the quiet holder was refused below the floor";
          ASSERT_NO_FATAL_FAILURE(check());
        }
        uint64_t total = quiet.Amount();
        for (const auto& flood : floods) total += flood->Amount();
        EXPECT_EQ(budget.held, total);
        EXPECT_LE(total, 2 * limit + refusals);
      }
    }
  }
}

TEST(MemoryManager, PeekWithoutItsOutParameterIsReported) {
  MemoryManager buffer;
  AlertCapture alerts;
  EXPECT_EQ(buffer.PeekContiguous(nullptr), nullptr);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"amountOfData"});
  EXPECT_EQ(alerts.reports()[0].line, 201);
}

}  // namespace
