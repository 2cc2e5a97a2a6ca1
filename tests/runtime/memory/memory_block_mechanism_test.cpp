// The byte stream over a memory block: growth while writing, trimming on close,
// reads bounded by the stream's length, positions and pointer blocks.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/memory/MemoryBlockMechanism.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"

namespace {

using namespace memory_block;

// The block starts with the test's one reference; SetMemoryBlock adds the stream's own and Close
// gives it back, so the count runs 1, 2, 1. The inner scope destroys the stream while the block is
// still alive.
TEST(MemoryBlockMechanism, WritesGrowTheBlockAndCloseTrimsIt) {
  RuntimeObject* block = newMemoryBlock(0);
  {
    MemoryBlockMechanism stream;
    stream.SetMemoryBlock(block);
    EXPECT_EQ(block->refCount, 2);
    const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_TRUE(stream.Write(ten, 10));
    // Ten bytes leave a block of 32: while writing, the block's size runs ahead of Length, and
    // only Close makes the two agree.
    EXPECT_EQ(memoryBlockGetSize(block, 0), 32);
    EXPECT_EQ(stream.Length(), 10);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(memoryBlockGetSize(block, 0), 10);
    EXPECT_EQ(block->refCount, 1);
    EXPECT_EQ(memcmp(AsBlock(block)->data, ten, 10), 0);
  }
  RuntimeUnlockObject(block);
}

TEST(MemoryBlockMechanism, ManySmallWritesGrowGeometrically) {
  RuntimeObject* block = newMemoryBlock(0);
  MemoryBlockMechanism stream;
  stream.SetMemoryBlock(block);
  std::vector<int32_t> sizes;
  for (int i = 0; i < 4096; ++i) {
    ASSERT_TRUE(stream.Write(&i, 4));
    int32_t size = memoryBlockGetSize(block, 0);
    // A size is recorded only when it differs from the last one, so the vector counts growth
    // steps. Doubling from 32 reaches the 16384 bytes needed at the tenth size; growing by a fixed
    // 32 would take 512.
    if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
  }
  EXPECT_LT(sizes.size(), 12u);  // doubling: 32, 64, 128, ...
  // Positions count bytes: 400 / 4 is index 100, where the loop stored the value 100. Moving back
  // leaves the length alone, so Close still trims to all 16384 bytes.
  ASSERT_TRUE(stream.SetPosition(400));
  int32_t value = 0, got = 0;
  EXPECT_TRUE(stream.Read(&value, 4, &got));
  EXPECT_EQ(value, 100);
  stream.Close();
  EXPECT_EQ(memoryBlockGetSize(block, 0), 4096 * 4);
  RuntimeUnlockObject(block);
}

TEST(MemoryBlockMechanism, ReadsStopAtTheLength) {
  RuntimeObject* block = newMemoryBlock(6);
  memcpy(AsBlock(block)->data, "abcdef", 6);
  MemoryBlockMechanism stream;
  stream.SetMemoryBlock(block);
  char buffer[16] = {};
  int32_t got = -1;
  // A read of nothing succeeds and still sets the count, which began at -1.
  EXPECT_TRUE(stream.Read(buffer, 0, &got));
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(stream.Read(buffer, 4, &got));
  EXPECT_EQ(got, 4);
  EXPECT_FALSE(stream.AtEOF());
  // Twelve bytes are asked for and two are left: a short read is a success. Only the later read
  // that starts at the end and gets nothing answers false.
  EXPECT_TRUE(stream.Read(buffer + 4, 12, &got));
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_TRUE(stream.AtEOF());
  EXPECT_FALSE(stream.Read(buffer, 1, &got));
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(stream.SetPosition(100));  // cut to the size
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_TRUE(stream.SetPosition(int64_t(1) << 32));  // an owned block cuts first
  EXPECT_EQ(stream.Position(), 6);
  // SetLength resizes the block itself at once, from 6 bytes to 3, without waiting for Close.
  EXPECT_TRUE(stream.SetLength(3));
  EXPECT_EQ(memoryBlockGetSize(block, 0), 3);
  EXPECT_EQ(stream.Length(), 3);
  {
    AlertCapture alerts;
    EXPECT_FALSE(stream.Read(nullptr, 4, &got));
    EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"data"});
    EXPECT_EQ(alerts.reports()[0].line, 1471);
  }
  stream.Close();
  RuntimeUnlockObject(block);
}

// A block made smaller behind the stream's position: reads stop at its bytes
// and writes grow it far enough to hold them.
TEST(MemoryBlockMechanism, ABlockMadeSmallerUnderTheStreamStaysInBounds) {
  RuntimeObject* block = newMemoryBlock(0);
  MemoryBlockMechanism stream;
  stream.SetMemoryBlock(block);
  std::vector<uint8_t> bytes(200, 7);
  ASSERT_TRUE(stream.Write(bytes.data(), 200));
  ASSERT_TRUE(stream.SetPosition(0));
  memoryBlockSetSize(block, 0, 10);  // the language shrinks the block; the stream's length stays
  uint8_t buffer[64];
  int32_t got = 0;
  // The stream's length is still 200 here, so the 10 bytes read show that the block's present size
  // bounds the read too.
  EXPECT_TRUE(stream.Read(buffer, 64, &got));
  EXPECT_EQ(got, 10);
  ASSERT_TRUE(stream.SetPosition(150));
  EXPECT_EQ(stream.Position(), 10);
  ASSERT_TRUE(stream.SetLength(5));
  // The write covers bytes 10 to 109, so the block needs at least 110. Growth worked out from the
  // length of 5 would give 105 and leave the last five bytes outside.
  EXPECT_TRUE(stream.Write(bytes.data(), 100));  // the position (10) lies past the 5 bytes
  EXPECT_GE(memoryBlockGetSize(block, 0), 110);
  EXPECT_EQ(memoryGetByte(block, 109), 7);
  memoryBlockSetSize(block, 0, 8);  // now the position (110) lies far past the block
  EXPECT_TRUE(stream.Write(bytes.data(), 1));
  EXPECT_GE(memoryBlockGetSize(block, 0), 111);
  EXPECT_EQ(memoryGetByte(block, 110), 7);
  stream.Close();
  RuntimeUnlockObject(block);
}

TEST(MemoryBlockMechanism, WithoutABlockAndOverPointerBlocks) {
  MemoryBlockMechanism stream;
  int32_t got;
  char c = 'x';
  // With no block attached, calls fail through their return values and raise nothing, and Close
  // succeeds. Only attaching a null block raises.
  EXPECT_FALSE(stream.Read(&c, 1, &got));
  EXPECT_FALSE(stream.Write(&c, 1));
  EXPECT_TRUE(stream.AtEOF());
  EXPECT_EQ(stream.Length(), 0);
  EXPECT_TRUE(stream.Close());
  {
    RaiseCapture raises;
    stream.SetMemoryBlock(nullptr);
    EXPECT_EQ(raises.classNames(), std::vector<std::string>{"NilObjectException"});
  }
  char foreign[8] = "1234567";
  RuntimeObject* pointer = PtrToMemoryBlock(foreign);
  stream.SetMemoryBlock(pointer);
  // A pointer block's size is -1, and the stream's length is the same 32 bits read as unsigned.
  EXPECT_EQ(stream.Length(), 0xFFFFFFFF);
  // One past the largest 32-bit position is refused here: a pointer block has no size to cut it
  // to, as an owned block has.
  EXPECT_FALSE(stream.SetPosition(int64_t(1) << 32));
  EXPECT_FALSE(stream.AtEOF());
  EXPECT_TRUE(stream.Write("ab", 2));
  EXPECT_EQ(std::string(foreign), "ab34567");
  EXPECT_EQ(memoryBlockGetSize(pointer, 0), -1);
  stream.Close();
  EXPECT_EQ(memoryBlockGetSize(pointer, 0), 2);  // closing sets the size to what was written
  RuntimeUnlockObject(pointer);
}

}  // namespace
