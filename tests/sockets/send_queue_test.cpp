// The stream socket's queue of unsent bytes: small and large writes mixed
// come out whole and in order however the sender drains them, held records
// are given back, and a writer changing its string afterwards changes nothing
// queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sockets/core/SendQueue.h"

namespace send_queue_test {

constexpr uint32_t kHeld = SendQueue::kHeldWriteSize;

// Bytes that differ with their position in the whole stream, so that a piece
// sent twice, skipped or out of place shows.
std::string StreamBytes(size_t from, size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char((from + i) * 131 + (from + i) / 251);
  return bytes;
}

// Drains the queue as a sender would, checking each front against the stream
// expected from position at on: at most step bytes at a time, or, with across
// set, step bytes whatever the front holds (a drop that crosses pieces).
void DrainAndCheck(SendQueue& queue, const std::string& expected, size_t at, uint32_t step, bool across) {
  while (queue.Amount() > 0) {
    ASSERT_EQ(queue.Amount(), expected.size() - at);
    uint32_t amount = 0;
    const uint8_t* bytes = queue.PeekContiguous(&amount);
    ASSERT_GT(amount, 0u);
    ASSERT_LE(at + amount, expected.size());
    ASSERT_EQ(memcmp(bytes, expected.data() + at, amount), 0) << "front at " << at;
    uint32_t n = across ? step : std::min(step, amount);
    queue.Consume(n);
    at = std::min(expected.size(), at + n);
  }
  EXPECT_EQ(at, expected.size());
  uint32_t amount = 7;
  EXPECT_EQ(queue.PeekContiguous(&amount), nullptr);
  EXPECT_EQ(amount, 0u);
}

struct DrainCase {
  const char* name;
  std::vector<uint32_t> writes;
  uint32_t step;
  bool across;
};

TEST(SendQueue, MixedWritesComeOutWholeAndInOrder) {
  const DrainCase cases[] = {
      {"small runs join", {1, 10, 100, 3000}, 1u << 30, false},
      {"threshold edges", {kHeld - 1, kHeld, kHeld + 1, 1, kHeld - 1}, 1u << 30, false},
      {"held between copied", {5, 200000, 7, 9, 70000, 1}, 65536, false},
      {"small steps", {3, kHeld * 3, 2, kHeld, 11}, 1000, false},
      {"steps across pieces", {5, kHeld * 2, 7, kHeld * 2 + 3, 1}, 3000, true},
      {"copied run across buffer chunks", {4000, 4000, 4000, 1100000, 2000, 2000}, 65536, false},
  };
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendQueue queue;
    std::string expected;
    for (uint32_t n : c.writes) {
      std::string piece = StreamBytes(expected.size(), n);
      queue.Append(string(piece.data(), n, 0));
      expected += piece;
    }
    EXPECT_EQ(queue.Amount(), expected.size());
    DrainAndCheck(queue, expected, 0, c.step, c.across);
  }
}

TEST(SendQueue, WritesAfterPartialDrainsKeepTheirPlace) {
  SendQueue queue;
  std::string expected;
  size_t at = 0;
  for (uint32_t n : {kHeld * 2, 10u, 20u, kHeld, 5u}) {
    std::string piece = StreamBytes(expected.size(), n);
    queue.Append(string(piece.data(), n, 0));
    expected += piece;
    // Half of the front leaves before the next write.
    uint32_t amount = 0;
    const uint8_t* bytes = queue.PeekContiguous(&amount);
    ASSERT_EQ(memcmp(bytes, expected.data() + at, amount), 0) << "front at " << at;
    queue.Consume((amount + 1) / 2);
    at += (amount + 1) / 2;
  }
  DrainAndCheck(queue, expected, at, 1u << 30, false);
}

TEST(SendQueue, HeldRecordsAreGivenBackAndNeverSeeTheWritersChanges) {
  int32_t live = LiveStringRecordCount();
  {
    SendQueue queue;
    std::string original = StreamBytes(0, kHeld * 4);
    string text(original.data(), uint32_t(original.size()), 0);
    queue.Append(text);
    // The writer goes on using its string: it gets a record of its own.
    text += "more";
    *text.MutableChar(0) = '!';
    text = string();
    queue.Append(string(original.data(), 100, 0));
    DrainAndCheck(queue, original + original.substr(0, 100), 0, 5000, false);
    EXPECT_EQ(LiveStringRecordCount(), live);
  }
  {
    SendQueue queue;  // cleared with bytes unsent
    queue.Append(string(StreamBytes(0, kHeld).data(), kHeld, 0));
    queue.Consume(10);
    queue.Clear();
    EXPECT_EQ(queue.Amount(), 0u);
    EXPECT_EQ(LiveStringRecordCount(), live);
    queue.Append(string(StreamBytes(0, kHeld).data(), kHeld, 0));  // destroyed with bytes unsent
  }
  EXPECT_EQ(LiveStringRecordCount(), live);
}

}  // namespace send_queue_test
