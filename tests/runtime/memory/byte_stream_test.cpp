// The byte streams over memory: the variable-length integer, the typed
// operations with their swap flags, scrambling, and the growable FileHandle with
// its capacity rule, its limits and its failed state.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/memory/FileHandle.h"
#include "runtime/memory/FilePtr.h"
#include "support/AlertCapture.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// The bytes a FileHandle holds, read back from the start.
ByteVector Contents(FileHandle& stream) {
  // Writing leaves the position at the end, so it is rewound before the read. The read moves it to
  // the end again, and callers that go on reading must set it themselves.
  ByteVector bytes(size_t(stream.Length()));
  stream.SetPosition(0);
  int32_t got = 0;
  if (!bytes.empty()) stream.Read(bytes.data(), int32_t(bytes.size()), &got);
  return bytes;
}

ByteVector VarIntBytes(int32_t value) {
  FileHandle stream;
  EXPECT_TRUE(stream.WriteVarInt(value));
  return Contents(stream);
}

// The first byte holds a continuation bit 0x80, a sign bit 0x40 and the low 6 bits of the
// magnitude; later bytes hold 7 bits each, lowest first. For 100, the low bits 36 with 0x80 give
// 0xA4, and 100 >> 6 gives 0x01. INT32_MIN goes without the sign bit: its fifth byte 0x10, shifted
// by 27, is bit 31 itself.
TEST(VarInt, WritesTheDocumentedBytes) {
  struct Case {
    int32_t value;
    ByteVector bytes;
  } cases[] = {
      {0, {0x00}},
      {-1, {0x41}},
      {63, {0x3F}},
      {-63, {0x7F}},
      {64, {0x80, 0x01}},
      {100, {0xA4, 0x01}},
      {134217728, {0x80, 0x80, 0x80, 0x80, 0x01}},
      {INT32_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {INT32_MIN, {0x80, 0x80, 0x80, 0x80, 0x10}},
      {INT32_MIN + 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : cases) EXPECT_EQ(VarIntBytes(c.value), c.bytes) << c.value;
}

TEST(VarInt, EveryValueReadsBackAsWritten) {
  std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, 1, -1};
  // The widths 6, 13, 20 and 27 are where one more byte becomes necessary: 63 fits in one byte and
  // 64 needs two.
  for (int bits = 6; bits < 32; bits += 7) {
    for (int32_t edge : {(1 << bits) - 1, 1 << bits}) {
      values.push_back(edge);
      values.push_back(-edge);
    }
  }
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(23);
  for (int i = 0; i < 20000; ++i) values.push_back(int32_t(random()));

  // The values lie back to back in one stream, so a read that takes a byte too many or too few
  // also upsets the values after it.
  FileHandle stream;
  for (int32_t v : values) ASSERT_TRUE(stream.WriteVarInt(v));
  stream.SetPosition(0);
  for (int32_t v : values) {
    int32_t back = 0;
    ASSERT_TRUE(stream.ReadVarInt(&back));
    ASSERT_EQ(back, v);
  }
  int32_t none = 0;
  EXPECT_FALSE(stream.ReadVarInt(&none));
}

// positionAfter shows how much a failed read consumes. The fifth byte is the last one looked at,
// even if it asks for more, and its 0x20 shifted by 27 would be bit 32, outside the result.
TEST(VarInt, MalformedBytesAnswerFalseWithinFiveBytes) {
  struct Case {
    const char* what;
    ByteVector bytes;
    int64_t positionAfter;
  } cases[] = {
      {"fifth byte continues", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 5},
      {"bits beyond 32", {0x80, 0x80, 0x80, 0x80, 0x20}, 5},
      {"cut short", {0x80, 0x80}, 2},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    FilePtr stream;
    stream.SetData(c.bytes.data(), int32_t(c.bytes.size()));
    int32_t value = 0;
    EXPECT_FALSE(stream.ReadVarInt(&value)) << c.what;
    EXPECT_EQ(stream.Position(), c.positionAfter) << c.what;
  }
}

TEST(VarInt, RandomBytesReadAtMostFiveAndDecodeConsistently) {
  // Under the sanitizers this also shows that no shift passes the width.
  std::mt19937 random(9);
  for (int i = 0; i < 20000; ++i) {
    uint8_t bytes[6];
    // Odd rounds set the continuation bit in all six bytes, which forces the longest path; even
    // rounds leave the length to chance.
    for (uint8_t& b : bytes) b = uint8_t(random() | ((i & 1) ? 0x80 : 0));
    FilePtr stream;
    stream.SetData(bytes, 6);
    int32_t value = 0;
    bool ok = stream.ReadVarInt(&value);
    ASSERT_LE(stream.Position(), 5);
    // Malformed input is checked only for how far it was read, since there is no value to compare.
    if (!ok) continue;
    FileHandle copy;
    int32_t back = 0;
    // The && operators fix the order: write, rewind, read.
    ASSERT_TRUE(copy.WriteVarInt(value) && copy.SetPosition(0) && copy.ReadVarInt(&back));
    ASSERT_EQ(back, value);
  }
}

// The expected bytes assume a little-endian host. Doubles are reversed only when both flags are
// set; the doubles flag alone changes nothing.
TEST(TypedOperations, SwapFlagsChooseTheByteOrderPerWidth) {
  struct Case {
    const char* what;
    bool swapBytes, swapDoubles;
    ByteVector longOne, doubleOne;
  } cases[] = {
      {"host order", false, false, {1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"swapped, doubles kept", true, false, {0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"doubles flag alone", false, true, {1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"both", true, true, {0, 0, 0, 1}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FileHandle stream;
    if (c.swapBytes) stream.EnableByteSwap();
    stream.mSwapDoubles = c.swapDoubles;
    ASSERT_TRUE(stream.WriteLong(1));
    ASSERT_TRUE(stream.WriteDouble(1.0));
    ASSERT_TRUE(stream.WriteShort(-2));
    ASSERT_TRUE(stream.WriteByte(0xAB));
    ByteVector all = Contents(stream);
    // The long takes bytes 0 to 3 and the double bytes 4 to 11. The short and the byte after them
    // are checked only by reading them back.
    EXPECT_EQ(ByteVector(all.begin(), all.begin() + 4), c.longOne) << c.what;
    EXPECT_EQ(ByteVector(all.begin() + 4, all.begin() + 12), c.doubleOne) << c.what;

    stream.SetPosition(0);
    int32_t l = 0;
    double d = 0;
    int16_t s = 0;
    uint8_t b = 0;
    // The stream stores no type marks, so the reads must follow the order of the writes.
    EXPECT_TRUE(stream.ReadLong(&l) && stream.ReadDouble(&d) && stream.ReadShort(&s) &&
                stream.ReadByte(&b))
        << c.what;
    EXPECT_EQ(l, 1);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(b, 0xAB);
  }
}

TEST(TypedOperations, AShortReadAnswersFalseWithThePartialValueReversed) {
  const uint8_t three[] = {0x01, 0x02, 0x03};
  FilePtr stream;
  stream.SetData(three, 3);
  stream.EnableByteSwap();
  // The zero start matters: the fourth byte is never read and keeps this value.
  int32_t value = 0;
  EXPECT_FALSE(stream.ReadLong(&value));
  EXPECT_EQ(uint32_t(value), 0x01020300u);  // 01 02 03 00 reversed
  // Reversing the kept value a second time would give 0x00030201, so a read that gets nothing must
  // also skip the swap.
  EXPECT_FALSE(stream.ReadLong(&value));    // at the end Read fails: the value stays
  EXPECT_EQ(uint32_t(value), 0x01020300u);
}

TEST(TypedOperations, PascalStringsAndLines) {
  FileHandle stream;
  // The length is a single byte, so 300 characters are cut to 255, and with the length byte they
  // take 256.
  ASSERT_TRUE(stream.WritePString(string(std::string(300, 'x').c_str())));
  EXPECT_EQ(stream.Length(), 256);
  ASSERT_TRUE(stream.WritePString(string()));
  ASSERT_TRUE(stream.WriteLine(string("end")));
  ByteVector all = Contents(stream);
  EXPECT_EQ(all[0], 255);
  EXPECT_EQ(ByteVector(all.begin() + 256, all.end()), (ByteVector{0, 'e', 'n', 'd', '\n'}));

  stream.SetPosition(0);
  // The old text makes it visible that both an empty string and a failed read clear the target.
  string text("stale");
  EXPECT_TRUE(stream.ReadPString(&text));
  EXPECT_EQ(text.Length(), 255);
  EXPECT_TRUE(stream.ReadPString(&text));
  EXPECT_TRUE(text.IsEmpty());
  stream.SetPosition(stream.Length());
  text = string("stale");
  EXPECT_FALSE(stream.ReadPString(&text));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(Scrambling, RoundTripsAndKeepsOrRestartsTheKey) {
  const char plain[] = "scrambled bytes, scrambled bytes";
  FileHandle stream;
  // SetScramble answers the previous state: false here, true at the second call.
  EXPECT_FALSE(stream.SetScramble(true));
  ASSERT_TRUE(stream.Write(plain, 16));
  EXPECT_TRUE(stream.SetScramble(true));  // on again: the running key stays
  ASSERT_TRUE(stream.Write(plain + 16, 16));
  // Scrambling is turned off so that Contents returns the stored bytes undecoded.
  stream.SetScramble(false);
  ByteVector stored = Contents(stream);
  EXPECT_NE(memcmp(stored.data(), plain, 32), 0);
  EXPECT_NE(memcmp(stored.data(), stored.data() + 16, 16), 0);  // one key across both writes

  stream.SetPosition(0);
  stream.SetScramble(true);  // off and on: from the initial key
  char back[32] = {};
  int32_t got = 0;
  ASSERT_TRUE(stream.Read(back, 32, &got));
  // One 32-byte read decodes what two 16-byte writes stored, so the key advances with the bytes
  // and not with the calls. Had the second SetScramble(true) restarted it, the last 16 bytes would
  // come back wrong.
  EXPECT_EQ(memcmp(back, plain, 32), 0);

  // The same stored bytes read through a fixed buffer decode alike.
  FilePtr reader;
  reader.SetData(stored.data(), 32);
  reader.SetScramble(true);
  ASSERT_TRUE(reader.Read(back, 32, &got));
  EXPECT_EQ(memcmp(back, plain, 32), 0);
}

// ---------------------------------------------------------------------------
// FileHandle

TEST(FileHandle, CapacityPositionAndLength) {
  FileHandle stream;
  char byte = 0;
  // Starting at -1 shows that a failed read still stores a count of 0.
  int32_t got = -1;
  EXPECT_EQ(stream.Length(), 0);
  EXPECT_FALSE(stream.Read(&byte, 1, &got));
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(stream.AtEOF());

  ASSERT_TRUE(stream.Write("0123456789", 10));
  // A write that has to grow the block sets the capacity 2048 past its own end: 10 + 2048.
  EXPECT_EQ(stream.Capacity(), 2058);
  EXPECT_EQ(stream.Length(), 10);
  // A position past the end is moved back to the length, and the call still answers true.
  EXPECT_TRUE(stream.SetPosition(100));
  EXPECT_EQ(stream.Position(), 10);

  // Shortening pulls the position back from 10 to 5 but gives up no capacity.
  EXPECT_TRUE(stream.SetLength(5));
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_EQ(stream.Capacity(), 2058);

  char buffer[8] = {};
  stream.SetPosition(3);
  // A read that gets some of the bytes succeeds and reports how many; only the next one, which
  // gets none, answers false.
  EXPECT_TRUE(stream.Read(buffer, 8, &got));
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_FALSE(stream.Read(buffer, 8, &got));
  EXPECT_EQ(got, 0);

  // A longer length brings in zeros, not the bytes the shorter one cut off.
  EXPECT_TRUE(stream.SetLength(8));
  EXPECT_EQ(Contents(stream), (ByteVector{'0', '1', '2', '3', '4', 0, 0, 0}));
  // SetLength grows to exactly the length asked for, without the spare 2048 that Write adds.
  EXPECT_TRUE(stream.SetLength(5000));
  EXPECT_EQ(stream.Capacity(), 5000);
}

TEST(FileHandle, DetachHandsTheTrimmedBlockOverAndAttachReadsInPlace) {
  FileHandle stream;
  ASSERT_TRUE(stream.Write("abc", 3));
  // Ownership passes to the caller, which must dispose of the block. Its size is the length 3 and
  // not the capacity of 2051, and the stream is left empty.
  VQ::Handle block = stream.DetachHandle();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(VQ::GetHandleSize(block), 3);
  EXPECT_EQ(memcmp(*block, "abc", 3), 0);
  EXPECT_EQ(stream.Length(), 0);
  EXPECT_EQ(stream.DetachHandle(), nullptr);

  {
    FileHandle reader;
    reader.AttachHandle(block);
    char buffer[3] = {};
    EXPECT_TRUE(reader.Read(buffer, 3, nullptr));
    EXPECT_EQ(memcmp(buffer, "abc", 3), 0);
  }  // borrowed: not freed
  EXPECT_EQ(memcmp(*block, "abc", 3), 0);
  VQ::DisposeHandle(block);
}

// An allocator that records what it is asked for and can be told to fail.
struct RecordingAllocator {
  // The allocator functions are plain function pointers without an object, so the log and the
  // failure switch are static. They outlive a test, which is why SetUp resets both.
  static std::vector<int32_t>& Sizes() {
    static std::vector<int32_t> sizes;
    return sizes;
  }
  static bool& Failing() {
    static bool failing = false;
    return failing;
  }
  static VQ::Handle New(int32_t size) {
    // The size is logged before the failure check, so an empty log proves that nothing was even
    // asked for.
    Sizes().push_back(size);
    return Failing() ? nullptr : VQ::NewHandle(size);
  }
  static bool Resize(VQ::Handle handle, int32_t size) {
    Sizes().push_back(size);
    if (Failing()) return false;
    VQ::SetHandleSize(handle, size);
    // Success is judged by reading the size back after the resize.
    return VQ::GetHandleSize(handle) == size;
  }
};

class FileHandleAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingAllocator::Sizes().clear();
    RecordingAllocator::Failing() = false;
    SetFileHandleAllocator(&mAllocator);
  }
  // The allocator is registered by address, so it must be withdrawn before the fixture and its
  // mAllocator are destroyed. Streams local to a test body are already gone by then.
  void TearDown() override { SetFileHandleAllocator(nullptr); }
  const FileHandleAllocator mAllocator = {RecordingAllocator::New, RecordingAllocator::Resize};
};

TEST_F(FileHandleAllocation, SmallAppendsGrowTheBlockGeometrically) {
  FileHandle stream;
  const char sixteen[16] = "fifteen chars..";
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(stream.Write(sixteen, 16));
  EXPECT_EQ(stream.Length(), 1 << 20);
  // The observable rule stays: the last growth set the capacity 2048 past its end.
  EXPECT_GT(stream.Capacity(), 1 << 20);
  EXPECT_LE(stream.Capacity(), (1 << 20) + 2048);
  // Growing only to 2048 past each write's end would take about 500 requests for this mebibyte;
  // fewer than 20 shows that the real block grows faster than Capacity reports.
  EXPECT_LT(RecordingAllocator::Sizes().size(), 20u);
}

TEST_F(FileHandleAllocation, LengthsBeyondTheSigned32BitRangeAreRefused) {
  FileHandle stream;
  // 3 GiB would fit an unsigned 32-bit length but not a signed one; the next line tries the
  // smallest length that is too large.
  EXPECT_FALSE(stream.SetLength(uint64_t(3) << 30));
  EXPECT_FALSE(stream.SetLength(uint64_t(INT32_MAX) + 1));
  EXPECT_TRUE(RecordingAllocator::Sizes().empty());

  // A borrowed block that claims to be nearly 2 GiB long: a write at its end
  // whose end + 2048 passes the range is refused before anything is asked for.
  char bytes[16] = {};
  // The address of the first member is passed as the handle, and the size after it is taken as the
  // length. The write would end at INT32_MAX - 2044, and 2048 more passes the limit by 4. Only 16
  // bytes really exist, so the refusal must come before any byte is touched.
  struct {
    char* block;
    int32_t size;
  } record = {bytes, INT32_MAX - 2048 - 4};
  stream.AttachHandle(&record.block);
  ASSERT_TRUE(stream.SetPosition(uint64_t(record.size)));
  EXPECT_FALSE(stream.Write("12345678", 8));
  EXPECT_EQ(stream.Length(), record.size);
  EXPECT_TRUE(RecordingAllocator::Sizes().empty());
  // A refused size is not an allocation failure, so the stream stays usable.
  EXPECT_FALSE(stream.WriteFailed());
  // The record is destroyed before the stream, so the stream must let go of it first.
  stream.AttachHandle(nullptr);
}

// After 100 bytes the capacity is 2148, so 4096 more need a larger block; with nothing written,
// the first request itself fails.
TEST_F(FileHandleAllocation, ABlockThatCannotBeHadFailsTheStream) {
  struct Case {
    const char* what;
    int32_t writtenFirst;  // bytes written before allocation starts failing
  } cases[] = {{"no first block", 0}, {"no larger block", 100}};
  for (const Case& c : cases) {
    RecordingAllocator::Failing() = false;
    FileHandle stream;
    std::vector<char> bytes(4096, 'x');
    if (c.writtenFirst) {
      ASSERT_TRUE(stream.Write(bytes.data(), c.writtenFirst));
    }
    RecordingAllocator::Failing() = true;
    EXPECT_FALSE(stream.Write(bytes.data(), 4096)) << c.what;
    EXPECT_TRUE(stream.WriteFailed()) << c.what;
    RecordingAllocator::Failing() = false;
    // Memory can be had again, yet even one byte is refused: the failed state lasts. The length
    // still counts the earlier bytes, but DetachHandle does not hand out the incomplete block.
    EXPECT_FALSE(stream.Write("y", 1)) << c.what;
    EXPECT_FALSE(stream.Close()) << c.what;
    EXPECT_EQ(stream.Length(), c.writtenFirst) << c.what;
    EXPECT_EQ(stream.DetachHandle(), nullptr) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Read-only streams

TEST(ReadOnlyStreams, FixedBytesAndStringBytes) {
  {
    AlertCapture alerts;
    FilePtr stream;
    stream.SetData("abcd", 4);
    EXPECT_FALSE(stream.Write("x", 1));
    EXPECT_FALSE(stream.SetLength(1));
    // Each refused call raises one alert and leaves mLastError at 0, whereas the string stream
    // below reports its refused write through mLastError.
    EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(stream.mLastError, 0);
  }

  stringStorage* s = stringStorage::FromBytes("hello", 5, kEncodingUTF8);
  {
    StringStorageMechanism stream;
    stream.SetString(s);
    // The stream holds its own reference beside the test's, and Close gives it back.
    EXPECT_EQ(s->refCount, 2);
    EXPECT_FALSE(stream.Write("x", 1));
    EXPECT_EQ(stream.mLastError, 100);
    char buffer[8] = {};
    int32_t got = 0;
    EXPECT_TRUE(stream.Read(buffer, 8, &got));
    EXPECT_EQ(std::string(buffer, size_t(got)), "hello");
    EXPECT_TRUE(stream.AtEOF());
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(s->refCount, 1);
    // The earlier read ended at EOF. Rewinding first means the next read cannot fail merely for
    // being at the end.
    stream.SetPosition(0);
    EXPECT_FALSE(stream.Read(buffer, 1, &got));  // the released bytes are not read
  }
  stringStorage::RemoveReference(s);
}

}  // namespace
