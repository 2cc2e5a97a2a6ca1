// Binary streams: every typed write against its bytes in both orders, the same
// values read back, 64-bit and floating-point values against an encoder that
// shifts bytes out independently, short reads, counted strings, streams over a
// string and a memory block, and the state after Close and on a full device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "files/streams/BinaryStream.h"
#include "files/streams/DataFile.h"
#include "files/StreamTestSupport.h"
#include "files/TempFolderTest.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/memory/MemoryBlockMechanism.h"
#include "runtime/objects/GenericAccessors.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"

namespace {

using memory_block::AsBlock;

// A stream over a new empty memory block; the block outlives the stream so the
// bytes can be looked at after Close.
struct BlockStream {
  // A new stream is big-endian unless the caller asks otherwise. The block starts with no bytes,
  // so whatever it holds later was put there by the stream's writes.
  explicit BlockStream(bool littleEndian = false) : block(newMemoryBlock(0)) {
    stream = ObjectDefinition::NewInstance(GetBinaryStreamDefinition());
    BinaryStringMemoryBlockCtor(stream, block);
    // Set after the constructor, because attaching a block gives the stream the block's own byte
    // order; set earlier, the choice would be overwritten.
    boolSetter(stream, int32_t(offsetof(BinaryStreamObject, littleEndian)), littleEndian);
  }
  // The fixture owns one reference to each object. The stream goes first, while the block it was
  // built on is still held here.
  ~BlockStream() {
    RuntimeUnlockObject(stream);
    RuntimeUnlockObject(block);
  }
  // Closes the stream before looking at the block, so call it after the last write. The block's
  // size gives the length, which keeps zero bytes in the result.
  std::string Written() {
    BinaryStreamClose(stream);
    return std::string(reinterpret_cast<char*>(AsBlock(block)->data), size_t(AsBlock(block)->size));
  }
  RuntimeObject* block;
  RuntimeObject* stream;
};

// A stream over fixed bytes.
RuntimeObject* Over(const std::string& bytes) {
  // The caller owns the returned stream and must unlock it.
  RuntimeObject* s = ObjectDefinition::NewInstance(GetBinaryStreamDefinition());
  // The length is passed on its own so that zero bytes in the middle do not end the text. The
  // stream is read after this local is gone, so the tests rely on it keeping the storage alive.
  string text(bytes.data(), uint32_t(bytes.size()), kEncodingUnknown);
  BinaryStringStringCtor(s, text.Storage());
  return s;
}

// Turns the big-endian bytes of one value into its little-endian bytes. It holds for a single
// value only; a run of values has to be reversed one by one.
std::string Reversed(std::string s) { return std::string(s.rbegin(), s.rend()); }

// The big-endian bytes of the low `width` bytes of value, shifted out one by one.
std::string BigEndian(uint64_t value, int width) {
  // Shifts work on the value and not on its memory, so the result does not depend on the host's
  // byte order. BigEndian(1, 4) shifts by 24, 16, 8 and 0 and gives 00 00 00 01.
  std::string out;
  for (int i = width - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// Comparing bit patterns is stricter than ==, which treats 0.0 and -0.0 as equal. memcpy reads the
// representation without breaking the aliasing rules.
uint64_t BitsOf(double d) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  return bits;
}

// Chosen by argument type alone: passing a double picks the eight-byte overload instead.
uint32_t BitsOf(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits;
}

TEST(BinaryStream, TypedWritesGiveTheirBytesInBothOrdersAndReadBack) {
  using Write = std::function<void(RuntimeObject*)>;
  using Read = std::function<double(RuntimeObject*)>;
  // Every result is compared as a double, which is exact for integers up to 2^53; the largest in
  // the table is 4294967294.
  struct Case {
    const char* what;
    Write write;
    std::string bigEndian;
    Read read;
    double value;
  };
  // Expected bytes that contain a zero are built with a length or count, since a string made from
  // a bare literal would stop at the first zero.
  const std::vector<Case> cases = {
      {"WriteLong(1)", [](RuntimeObject* s) { BinaryStreamWriteLong(s, 1); }, BigEndian(1, 4),
       [](RuntimeObject* s) { return BinaryStreamReadLong(s); }, 1},
      {"WriteLong(-2)", [](RuntimeObject* s) { BinaryStreamWriteLong(s, -2); }, "\xff\xff\xff\xfe",
       [](RuntimeObject* s) { return BinaryStreamReadLong(s); }, -2},
      {"WriteShort(-2)", [](RuntimeObject* s) { BinaryStreamWriteShort(s, -2); }, "\xff\xfe",
       [](RuntimeObject* s) { return BinaryStreamReadShort(s); }, -2},
      {"WriteUInt16(65534)", [](RuntimeObject* s) { BinaryStreamWriteUInt16(s, 65534); }, "\xff\xfe",
       [](RuntimeObject* s) { return BinaryStreamReadUInt16(s); }, 65534},
      {"WriteInt16(0x1234)", [](RuntimeObject* s) { BinaryStreamWriteInt16(s, 0x1234); }, "\x12\x34",
       [](RuntimeObject* s) { return BinaryStreamReadInt16(s); }, 0x1234},
      {"WriteByte(0x1FF) keeps the low byte", [](RuntimeObject* s) { BinaryStreamWriteByte(s, 0x1FF); }, "\xff",
       [](RuntimeObject* s) { return BinaryStreamReadByte(s); }, 255},
      {"WriteInt8(-1)", [](RuntimeObject* s) { BinaryStreamWriteInt8(s, -1); }, "\xff",
       [](RuntimeObject* s) { return BinaryStreamReadInt8(s); }, -1},
      {"WriteUInt8(200)", [](RuntimeObject* s) { BinaryStreamWriteUInt8(s, 200); }, "\xc8",
       [](RuntimeObject* s) { return BinaryStreamReadUInt8(s); }, 200},
      {"WriteUInt32(0xFFFFFFFE)", [](RuntimeObject* s) { BinaryStreamWriteUInt32(s, 0xFFFFFFFEu); }, "\xff\xff\xff\xfe",
       [](RuntimeObject* s) { return BinaryStreamReadUInt32(s); }, 4294967294.0},
      {"WriteBoolean(True)", [](RuntimeObject* s) { BinaryStreamWriteBoolean(s, 1); }, "\x01",
       [](RuntimeObject* s) { return BinaryStreamReadBoolean(s); }, 1},
      {"WriteBoolean(False)", [](RuntimeObject* s) { BinaryStreamWriteBoolean(s, 0); }, std::string(1, '\0'),
       [](RuntimeObject* s) { return BinaryStreamReadBoolean(s); }, 0},
      {"WriteSingle(1.5)", [](RuntimeObject* s) { BinaryStreamWriteFloat(s, 1.5); }, std::string("\x3f\xc0\x00\x00", 4),
       [](RuntimeObject* s) { return BinaryStreamReadFloat(s); }, 1.5},
      {"WriteDouble(-2.25)", [](RuntimeObject* s) { BinaryStreamWriteDouble(s, -2.25); }, BigEndian(BitsOf(-2.25), 8),
       [](RuntimeObject* s) { return BinaryStreamReadDouble(s); }, -2.25},
      {"WriteInt64(-3)", [](RuntimeObject* s) { BinaryStreamWriteInt64(s, -3); }, BigEndian(uint64_t(-3), 8),
       [](RuntimeObject* s) { return double(BinaryStreamReadInt64(s)); }, -3},
  };
  for (const Case& c : cases) {
    // The one-byte cases are their own reverse, so for them both passes expect the same byte.
    for (bool littleEndian : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (littleEndian ? ", little-endian" : ", big-endian"));
      BlockStream out(littleEndian);
      c.write(out.stream);
      std::string bytes = out.Written();
      EXPECT_EQ(bytes, littleEndian ? Reversed(c.bigEndian) : c.bigEndian);
      RuntimeObject* in = Over(bytes);
      // The bytes carry no mark of their order, so the reader has to be told the one the writer
      // used.
      boolSetter(in, int32_t(offsetof(BinaryStreamObject, littleEndian)), littleEndian);
      EXPECT_EQ(c.read(in), c.value);
      // Nothing may be left over. Little-endian -2 as a long is FE FF FF FF; a two-byte read would
      // also answer -2, but would leave two bytes behind.
      EXPECT_TRUE(BinaryStreamEOF(in));
      RuntimeUnlockObject(in);
    }
  }
}

TEST(BinaryStream, WideAndFloatingValuesMatchAnIndependentEncoder) {
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 random(20261212);
  for (int round = 0; round < 200; ++round) {
    uint64_t wide = random();
    // Scales a random integer by a power of two from -100 to 99. The magnitude is at most 2^63 *
    // 2^99 = 2^162, well inside the range of a double.
    double real = std::ldexp(double(int64_t(random())), int(random() % 200) - 100);
    float single = float(real);
    for (bool littleEndian : {false, true}) {
      SCOPED_TRACE(std::to_string(wide) + (littleEndian ? " little-endian" : " big-endian"));
      BlockStream out(littleEndian);
      BinaryStreamWriteInt64(out.stream, int64_t(wide));
      BinaryStreamWriteUInt64(out.stream, wide);
      // Currency travels as its raw 64-bit integer, so its bytes equal those of the Int64 write.
      BinaryStreamWriteCurrency(out.stream, int64_t(wide));
      BinaryStreamWriteDouble(out.stream, real);
      BinaryStreamWriteFloat(out.stream, real);
      std::string expected[] = {BigEndian(wide, 8), BigEndian(wide, 8), BigEndian(wide, 8), BigEndian(BitsOf(real), 8),
                                BigEndian(BitsOf(single), 4)};
      std::string all;
      // Byte order applies inside each value while the values keep their sequence, so each piece
      // is reversed before it is joined.
      for (std::string& e : expected) all += littleEndian ? Reversed(e) : e;
      std::string bytes = out.Written();
      // Stops here on a mismatch, as reading back wrong bytes would only add misleading failures.
      ASSERT_EQ(bytes, all);
      RuntimeObject* in = Over(bytes);
      boolSetter(in, int32_t(offsetof(BinaryStreamObject, littleEndian)), littleEndian);
      // The reads must follow the order of the writes, each starting where the last one ended.
      EXPECT_EQ(uint64_t(BinaryStreamReadInt64(in)), wide);
      EXPECT_EQ(BinaryStreamReadUInt64(in), wide);
      EXPECT_EQ(uint64_t(BinaryStreamReadCurrency(in)), wide);
      EXPECT_EQ(BitsOf(BinaryStreamReadDouble(in)), BitsOf(real));
      // The cast back to float selects the four-byte BitsOf, to match the rounded value that was
      // written.
      EXPECT_EQ(BitsOf(float(BinaryStreamReadFloat(in))), BitsOf(single));
      RuntimeUnlockObject(in);
    }
  }
}

TEST(BinaryStream, ReadsOfTheSameBytesDifferBySignAndWidth) {
  // The byte order is left at its default, big-endian: FF FE is then -2, where little-endian would
  // give -257.
  RuntimeObject* s = Over("\xff\xfe\x02");
  EXPECT_EQ(BinaryStreamReadShort(s), -2);
  BinaryStreamSetPosition(s, 0, 0);
  EXPECT_EQ(BinaryStreamReadUInt16(s), 65534);
  BinaryStreamSetPosition(s, 0, 0);
  EXPECT_EQ(BinaryStreamReadInt8(s), -1);
  // No rewind before this one: the Int8 read took FF, so this takes FE, which is 254.
  EXPECT_EQ(BinaryStreamReadUInt8(s), 254);
  EXPECT_EQ(BinaryStreamReadBoolean(s), 1);  // the byte 02
  // A short read answers 0 and leaves what arrived read.
  BinaryStreamSetPosition(s, 0, 1);
  // Only FE 02 remain of the four bytes wanted, so the position moves from 1 to 3.
  EXPECT_EQ(BinaryStreamReadLong(s), 0);
  EXPECT_EQ(BinaryStreamGetPosition(s, 0), 3u);
  EXPECT_EQ(BinaryStreamReadBoolean(s), 0);
  RuntimeUnlockObject(s);
}

TEST(BinaryStream, StringsAreReadUpToTheEndAndCountedStringsUpToTheirLength) {
  // The count byte promises ten bytes but three follow. The literal is split because a hex escape
  // swallows every hex digit after it, and a, b and c are hex digits.
  RuntimeObject* s = Over(
      "\x0a"
      "abc");
  EXPECT_EQ(TakeText(BinaryStreamReadPString(s, nullptr)), "abc");
  // At the end the answer is null, which tells it apart from a counted string of length zero.
  EXPECT_EQ(BinaryStreamReadPString(s, nullptr), nullptr);
  BinaryStreamSetPosition(s, 0, 0);
  EXPECT_EQ(TakeText(BinaryStreamRead(s, 10, nullptr)),
            "\x0a"
            "abc");
  EXPECT_EQ(BinaryStreamRead(s, 10, nullptr), nullptr);
  EXPECT_TRUE(BinaryStreamEOF(s));
  BinaryStreamSetPosition(s, 0, 1);
  // A negative count also answers null and must not move the position, since the next read still
  // starts at "a".
  EXPECT_EQ(BinaryStreamRead(s, -1, nullptr), nullptr);
  stringStorage* two = BinaryStreamRead(s, 2, nullptr);
  EXPECT_EQ(stringStorage::Encoding(two), uint32_t(kEncodingUnknown));
  EXPECT_EQ(TakeText(two), "ab");
  RuntimeUnlockObject(s);

  BlockStream out;
  // Longer than 255, the most a one-byte count can express.
  string longText(std::string(300, 'p').c_str(), 300, kEncodingUTF8);
  BinaryStreamWritePString(out.stream, nullptr);
  BinaryStreamWritePString(out.stream, longText.Storage());
  BinaryStreamWrite(out.stream, nullptr);
  BinaryStreamWrite(out.stream, longText.Storage());
  // The null counted string leaves one zero byte and the null plain write leaves nothing. The long
  // text is cut to FF and 255 bytes when counted, but written whole otherwise: 1 + 1 + 255 + 300 =
  // 557 bytes.
  EXPECT_EQ(out.Written(), std::string(1, '\0') + "\xff" + std::string(255, 'p') + std::string(300, 'p'));
}

TEST(BinaryStream, AStreamOverAStringRefusesWrites) {
  RuntimeObject* s = Over("abcd");
  BinaryStreamWrite(s, string("zz").Storage());
  BinaryStreamWriteLong(s, 7);
  BinaryStreamSetLength(s, 0, 1);
  // Refused changes are reported through the error code; the length and the text checked next stay
  // as they were.
  EXPECT_EQ(BinaryStreamLastErrorGetter(s, 0), 100);
  EXPECT_EQ(BinaryStreamGetLength(s, 0), 4u);
  EXPECT_EQ(TakeText(BinaryStreamRead(s, 4, nullptr)), "abcd");
  RuntimeUnlockObject(s);
}

TEST(BinaryStream, AMemoryBlockGivesItsByteOrderAndANilBlockRaises) {
  for (bool littleEndian : {true, false}) {
    RuntimeObject* block = newMemoryBlock(4);
    // Must be set before the stream is built, as the constructor is where the stream picks it up.
    AsBlock(block)->littleEndian = littleEndian;
    memcpy(AsBlock(block)->data, "\x01\x00\x00\x00", 4);
    RuntimeObject* s = ObjectDefinition::NewInstance(GetBinaryStreamDefinition());
    BinaryStringMemoryBlockCtor(s, block);
    EXPECT_EQ(boolGetter(s, int32_t(offsetof(BinaryStreamObject, littleEndian))), littleEndian);
    EXPECT_EQ(BinaryStreamReadLong(s), littleEndian ? 1 : 0x01000000);
    RuntimeUnlockObject(s);
    // The stream has dropped whatever reference it took, leaving only the one this test owns.
    EXPECT_EQ(block->refCount, 1);
    RuntimeUnlockObject(block);
  }
  RaiseCapture raised;
  RuntimeObject* s = ObjectDefinition::NewInstance(GetBinaryStreamDefinition());
  BinaryStringMemoryBlockCtor(s, nullptr);
  EXPECT_EQ(raised.classNames(), (std::vector<std::string>{"NilObjectException"}));
  // After the raise the object still exists: it acts as a stream at its end and has to be
  // unlocked.
  EXPECT_TRUE(BinaryStreamEOF(s));
  RuntimeUnlockObject(s);
}

class BinaryFileTest : public TempFolderTest {};

TEST_F(BinaryFileTest, AClosedStreamIsAtItsEndAndKeepsTheError) {
  WriteFile("data", std::string("\x00\x00\x00\x05rest", 8));
  DataFile* file = NewUnixDataFile();
  ASSERT_TRUE(file->Open(Path("data").c_str(), kDataFileReadWrite));
  RuntimeObject* s = NewBinaryStream(file);
  EXPECT_EQ(BinaryStreamGetLength(s, 0), 8u);
  EXPECT_EQ(BinaryStreamReadLong(s), 5);
  // Keeps the four bytes of the long and the first two of "rest".
  BinaryStreamSetLength(s, 0, 6);
  BinaryStreamClose(s);
  EXPECT_EQ(ReadFile(Path("data")), std::string("\x00\x00\x00\x05re", 6));
  EXPECT_TRUE(BinaryStreamEOF(s));
  EXPECT_EQ(BinaryStreamReadLong(s), 0);
  EXPECT_EQ(BinaryStreamReadDouble(s), 0.0);
  EXPECT_EQ(BinaryStreamGetLength(s, 0), 0u);
  EXPECT_EQ(BinaryStreamGetPosition(s, 0), 0u);
  EXPECT_EQ(BinaryStreamLastErrorGetter(s, 0), 0);
  // Nothing is checked after these two calls; a write and a flush on a closed stream only have to
  // return.
  BinaryStreamWriteLong(s, 1);
  BinaryStreamFlush(s);
  RuntimeUnlockObject(s);

  DataFile* full = NewUnixDataFile();
  // This device opens normally but fails writes for lack of space.
  ASSERT_TRUE(full->Open("/dev/full", kDataFileReadWrite));
  s = NewBinaryStream(full);
  BinaryStreamWriteDouble(s, 1.0);
  BinaryStreamClose(s);
  // Asked after Close on purpose: an error met while the last bytes are written out must outlive
  // the file.
  EXPECT_EQ(BinaryStreamLastErrorGetter(s, 0), 28);  // ENOSPC: WriteError and ReadError True
  RuntimeUnlockObject(s);
}

TEST(BinaryStream, ANilObjectIsReported) {
  AlertCapture alerts;
  EXPECT_EQ(BinaryStreamReadLong(nullptr), 0);
  EXPECT_EQ(BinaryStreamLastErrorGetter(nullptr, 0), 0);
  // The conditions come in call order, so index 1 below is the report from the error getter.
  ASSERT_EQ(alerts.conditions(), (std::vector<std::string>{"stream", "obj"}));
  EXPECT_EQ(alerts.reports()[1].message, "No binary stream to get last error code on!");
}

}  // namespace
