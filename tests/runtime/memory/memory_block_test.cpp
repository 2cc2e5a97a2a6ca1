// Memory blocks: typed reads and writes in both byte orders, the bound test of
// owned blocks, pointer blocks, strings, colours, sub-blocks, operators and sizes.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/memory/MemoryBlock.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"

namespace {

using namespace memory_block;

// A block holding the bytes, owned, in the given byte order.
RuntimeObject* Block(std::vector<uint8_t> bytes, bool littleEndian = true) {
  // The caller receives one reference and must release it, usually by passing the block to Keep.
  RuntimeObject* b = newMemoryBlock(int32_t(bytes.size()));
  // An empty vector may have a null data pointer, so nothing is copied for it. The bytes go in
  // exactly as given; the order flag set afterwards matters only to later typed access.
  if (!bytes.empty()) memcpy(AsBlock(b)->data, bytes.data(), bytes.size());
  AsBlock(b)->littleEndian = littleEndian;
  return b;
}

// Copies the bytes out, taking size as a true count. A pointer block's size of -1 would make an
// invalid range, so call this only on blocks that own their bytes.
std::vector<uint8_t> Bytes(RuntimeObject* b) {
  MemoryBlockObject* m = AsBlock(b);
  return std::vector<uint8_t>(m->data, m->data + m->size);
}

class MemoryBlockTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test early, so the kept blocks are released then
  // too.
  void TearDown() override {
    for (RuntimeObject* b : mBlocks) RuntimeUnlockObject(b);
  }
  // Takes over the caller's reference, so a kept block must not be unlocked again by the test.
  // Null passes through unrecorded, which lets calls that may answer null be wrapped directly.
  RuntimeObject* Keep(RuntimeObject* b) {
    if (b) mBlocks.push_back(b);
    return b;
  }
  std::vector<RuntimeObject*> mBlocks;
};

TEST_F(MemoryBlockTest, MakingBlocks) {
  RuntimeObject* made = Keep(ObjectDefinition::NewInstance(GetMemoryBlockDefinition()));
  EXPECT_EQ(AsBlock(made)->littleEndian, 1);
  // The constructor turns a negative size into an empty block, while newMemoryBlock(-5) below
  // makes no block at all. Calling the constructor again on the same object gives it its new size.
  memoryBlockNewConstructor(made, -5);
  EXPECT_EQ(memoryBlockGetSize(made, 0), 0);
  memoryBlockNewConstructor(made, 6);
  EXPECT_EQ(Bytes(made), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(newMemoryBlock(-5), nullptr);
  EXPECT_EQ(memoryBlockGetSize(Keep(newMemoryBlock(3)), 0), 3);
  uint8_t foreign[4] = {9, 8, 7, 6};
  RuntimeObject* pointer = Keep(PtrToMemoryBlock(foreign));
  EXPECT_EQ(memoryBlockGetSize(pointer, 0), -1);
  EXPECT_EQ(memoryBlockGetPtr(pointer), foreign);
}

TEST_F(MemoryBlockTest, TypedValuesInBothByteOrders) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the block is their
    // only input.
    void (*write)(RuntimeObject*);
    std::vector<uint8_t> little, big;
  };
  // Short is written at offset 1, so no alignment is required. Byte keeps the low eight bits,
  // 0x1FF becoming 0xFF, and Boolean stores 5 as 1; both are one byte wide, so the two orders give
  // the same result. Double 1.0 is 0x3FF0000000000000, whose two nonzero bytes land at opposite
  // ends.
  const Case cases[] = {
      {"Long", [](RuntimeObject* b) { memorySetLong(b, 0, 0x01020304); }, {4, 3, 2, 1, 0, 0, 0, 0},
       {1, 2, 3, 4, 0, 0, 0, 0}},
      {"Short", [](RuntimeObject* b) { memorySetShort(b, 1, 0x0102); }, {0, 2, 1, 0, 0, 0, 0, 0},
       {0, 1, 2, 0, 0, 0, 0, 0}},
      {"UInt64", [](RuntimeObject* b) { memorySetUInt64(b, 0, 0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Double", [](RuntimeObject* b) { memorySetDouble(b, 0, 1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"Single", [](RuntimeObject* b) { memorySetSingle(b, 4, -2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0},
       {0, 0, 0, 0, 0xC0, 0, 0, 0}},
      {"Byte", [](RuntimeObject* b) { memorySetByte(b, 7, 0x1FF); }, {0, 0, 0, 0, 0, 0, 0, 0xFF},
       {0, 0, 0, 0, 0, 0, 0, 0xFF}},
      {"Boolean", [](RuntimeObject* b) { memorySetBoolean(b, 0, 5); }, {1, 0, 0, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh pair of zeroed blocks, so a write that strays beyond its own bytes
    // shows up in the comparison.
    RuntimeObject* little = Keep(Block(std::vector<uint8_t>(8), true));
    RuntimeObject* big = Keep(Block(std::vector<uint8_t>(8), false));
    c.write(little);
    c.write(big);
    EXPECT_EQ(Bytes(little), c.little) << c.what;
    EXPECT_EQ(Bytes(big), c.big) << c.what;
  }
  RuntimeObject* big = Keep(Block({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, false));
  EXPECT_EQ(memoryGetLong(big, 0), 0x12345678);
  EXPECT_EQ(memoryGetUInt32(big, 4), 0x9ABCDEF0u);
  EXPECT_EQ(memoryGetInt64(big, 0), int64_t(0x123456789ABCDEF0));
  // A currency value is read as its raw 64-bit integer, with no scaling applied.
  EXPECT_EQ(memoryGetCurrency(big, 0), int64_t(0x123456789ABCDEF0));
  EXPECT_EQ(memoryGetUInt16(big, 6), 0xDEF0);
  EXPECT_EQ(memoryGetDouble(Keep(Block({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, false)), 0), 1.0);
}

// The same two bytes, 0xFFFF, give 65535 or -1 by the getter's signedness alone. A narrow read
// must widen accordingly: 0xFF is 255 as a byte and -1 as an Int8.
TEST_F(MemoryBlockTest, SignedAndUnsignedReadsOfTheSameBytes) {
  RuntimeObject* b = Keep(Block({0xFF, 0xFF}));
  EXPECT_EQ(memoryGetUShort(b, 0), 65535);
  EXPECT_EQ(memoryGetShort(b, 0), -1);
  EXPECT_EQ(memoryGetUInt16(b, 0), 65535);
  EXPECT_EQ(memoryGetInt16(b, 0), -1);
  EXPECT_EQ(memoryGetByte(b, 0), 255);
  EXPECT_EQ(memoryGetUInt8(b, 0), 255);
  EXPECT_EQ(memoryGetInt8(b, 0), -1);
  EXPECT_EQ(memoryGetBoolean(b, 1), 1);
}

TEST_F(MemoryBlockTest, OwnedBlocksRaiseOutsideTheirBytes) {
  RuntimeObject* four = Keep(Block({1, 2, 3, 4}));
  RuntimeObject* empty = Keep(Block({}));
  // Setters have nothing to answer, so their lambdas return true and those cases rest on the
  // exception and the unchanged bytes. The offset 0x7FFFFFFF is there because adding a Long's four
  // bytes to it exceeds a signed 32-bit integer, so a bound test that added them in that type
  // could wrap.
  const struct {
    const char* what;
    bool (*access)(RuntimeObject* four, RuntimeObject* empty);
  } cases[] = {
      {"Long(1)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetLong(b, 1) == 0; }},
      {"Long(-1)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetLong(b, -1) == 0; }},
      {"Byte(4)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetByte(b, 4) == 0; }},
      {"Int64(0)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetInt64(b, 0) == 0; }},
      {"Byte of empty", [](RuntimeObject*, RuntimeObject* e) { return memoryGetByte(e, 0) == 0; }},
      {"huge offset", [](RuntimeObject* b, RuntimeObject*) { return memoryGetLong(b, 0x7FFFFFFF) == 0; }},
      {"set Long(2)", [](RuntimeObject* b, RuntimeObject*) { memorySetLong(b, 2, -1); return true; }},
      {"set Byte(-1)", [](RuntimeObject* b, RuntimeObject*) { memorySetByte(b, -1, 9); return true; }},
      {"CString(4)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetCString(b, 4) == nullptr; }},
      {"WString(-1)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetWString(b, -1) == nullptr; }},
      {"StringValue(2, 3)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetString(b, 2, 3, nullptr) == nullptr; }},
      {"set StringValue(2, 3)", [](RuntimeObject* b, RuntimeObject*) { memorySetString(b, 2, 3, nullptr); return true; }},
      {"set CString 'abcd'", [](RuntimeObject* b, RuntimeObject*) {
         // The four letters fit the four bytes, but the terminator needs a fifth, so the whole
         // write is refused.
         string s("abcd");
         memorySetCString(b, 0, s.Storage());
         return true;
       }},
      {"ColorValue(2, 24)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetColor(b, 2, 24) == 0; }},
      {"Ptr(1)", [](RuntimeObject* b, RuntimeObject*) { return memoryGetPtr(b, 1) == nullptr; }},
  };
  for (const auto& c : cases) {
    // A capture made anew for each case holds that case's exceptions only, so exactly one is
    // expected every time.
    RaiseCapture raises;
    EXPECT_TRUE(c.access(four, empty)) << c.what << " answers its zero value";
    EXPECT_EQ(raises.classNames(), std::vector<std::string>{"OutOfBoundsException"}) << c.what;
    EXPECT_EQ(Bytes(four), (std::vector<uint8_t>{1, 2, 3, 4})) << c.what << " writes nothing";
  }
  RaiseCapture raises;
  EXPECT_EQ(memoryGetLong(four, 0), 0x04030201);
  memorySetLong(four, 0, 0x01020304);
  EXPECT_EQ(raises.count(), 0u);
  memoryGetLong(nullptr, 0);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"NilObjectException"});
}

TEST_F(MemoryBlockTest, PointerBlocksHaveNoBound) {
  uint8_t foreign[16] = {0};
  RuntimeObject* pointer = Keep(PtrToMemoryBlock(foreign));
  RaiseCapture raises;
  // Bytes 12 to 15 are the last four of the array. Nothing checks a pointer block's offsets, so
  // the test itself has to stay inside.
  memorySetLong(pointer, 12, 0x11223344);
  EXPECT_EQ(memoryGetLong(pointer, 12), 0x11223344);
  EXPECT_EQ(foreign[12], 0x44);
  // Without a known size there is nothing to cut a sub-block from: the answer is null, and no
  // exception is raised.
  EXPECT_EQ(MemoryBlockLeftB(pointer, 4), nullptr);
  EXPECT_EQ(raises.count(), 0u);
  // A null address is the exception to having no bound: the access raises instead of reading
  // through it.
  RuntimeObject* nothing = Keep(PtrToMemoryBlock(nullptr));
  memoryGetByte(nothing, 0);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"OutOfBoundsException"});
}

TEST_F(MemoryBlockTest, PtrReadsAndWritesAddresses) {
  uint8_t foreign[4] = {1, 2, 3, 4};
  RuntimeObject* target = Keep(PtrToMemoryBlock(foreign));
  // The room after offset 4 is exactly one address, whatever the platform's pointer width.
  RuntimeObject* holder = Keep(Block(std::vector<uint8_t>(sizeof(void*) + 4)));
  memorySetPtr(holder, 4, target);
  // Reading makes a block over the stored address, not over a copy of the bytes. It comes with a
  // reference to release, hence Keep.
  RuntimeObject* read = Keep(memoryGetPtr(holder, 4));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(memoryBlockGetPtr(read), foreign);
  EXPECT_EQ(memoryGetByte(read, 3), 4);
  // A null block is stored as a null address, which reads back as null and not as a block pointing
  // nowhere.
  memorySetPtr(holder, 4, nullptr);
  EXPECT_EQ(memoryGetPtr(holder, 4), nullptr);
}

TEST_F(MemoryBlockTest, StringsWithLengthByteTerminatorAndRaw) {
  EXPECT_EQ(TakeText(memoryGetPString(Keep(Block({3, 'A', 'B', 'C'})), 0)), "ABC");
  stringStorage* p = memoryGetPString(Keep(Block({3, 'A', 'B', 'C'})), 0);
  EXPECT_EQ(stringStorage::Encoding(p), kEncodingUnknown);
  stringStorage::RemoveReference(p);
  {
    RaiseCapture raises;
    // The length byte promises three letters but two follow, so the read raises instead of
    // answering a shortened string.
    EXPECT_EQ(memoryGetPString(Keep(Block({3, 'A', 'B'})), 0), nullptr);
    EXPECT_EQ(raises.classNames(), std::vector<std::string>{"OutOfBoundsException"});
  }
  RuntimeObject* b = Keep(Block(std::vector<uint8_t>(8, 0xEE)));
  string abc("abc");
  memorySetPString(b, 1, abc.Storage());
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xEE, 3, 'a', 'b', 'c', 0xEE, 0xEE, 0xEE}));
  // Letters go to offsets 4 to 6 and the terminator to 7, the last byte: an exact fit is accepted.
  // The 'c' of the earlier string at offset 4 is overwritten.
  memorySetCString(b, 4, abc.Storage());
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xEE, 3, 'a', 'b', 'a', 'b', 'c', 0}));
  EXPECT_EQ(TakeText(memoryGetCString(b, 4)), "abc");
  // No terminator before the end: the read stops at the block's end.
  EXPECT_EQ(TakeText(memoryGetCString(Keep(Block({'x', 'y', 'z'})), 1)), "yz");

  RuntimeObject* raw = Keep(Block(std::vector<uint8_t>(6, 0xEE)));
  string ab("ab");
  // The field is always filled to its five bytes: two letters, then three zeros, with the sixth
  // byte untouched.
  memorySetString(raw, 0, 5, ab.Storage());
  EXPECT_EQ(Bytes(raw), (std::vector<uint8_t>{'a', 'b', 0, 0, 0, 0xEE}));
  string long7("abcdefg");
  // A longer string is cut to the field's three bytes and gets no terminator; the zero after 'c'
  // is left from the write before.
  memorySetString(raw, 1, 3, long7.Storage());
  EXPECT_EQ(Bytes(raw), (std::vector<uint8_t>{'a', 'a', 'b', 'c', 0, 0xEE}));
  EXPECT_EQ(TakeText(memoryGetString(raw, 1, 3, nullptr)), "abc");
  EXPECT_EQ(memoryGetString(raw, 1, 0, nullptr), nullptr);
  // The encoding object labels the string read through it, where null was passed above. The test
  // owns this reference and releases it at the end.
  RuntimeObject* utf8 = GetTextEncodingObject(kEncodingUTF8);
  stringStorage* labelled = memoryGetString(raw, 1, 3, utf8);
  EXPECT_EQ(stringStorage::Encoding(labelled), kEncodingUTF8);
  stringStorage::RemoveReference(labelled);
  RuntimeUnlockObject(utf8);
}

TEST_F(MemoryBlockTest, WideStringsAre32BitUnitsInTheBlocksOrder) {
  for (bool littleEndian : {true, false}) {
    RuntimeObject* b = Keep(Block(std::vector<uint8_t>(16, 0xEE), littleEndian));
    string text("\xC3\xA9t", 3, kEncodingUTF8);  // "ét"
    // Two characters and a terminator take 3 * 4 = 12 bytes, so the last four keep 0xEE. The
    // accented letter is two bytes in UTF-8 but a single unit, 0xE9, here.
    memorySetWString(b, 0, text.Storage());
    std::vector<uint8_t> expected =
        littleEndian ? std::vector<uint8_t>{0xE9, 0, 0, 0, 't', 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}
                     : std::vector<uint8_t>{0, 0, 0, 0xE9, 0, 0, 0, 't', 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Bytes(b), expected);
    stringStorage* back = memoryGetWString(b, 0);
    EXPECT_EQ(stringStorage::Encoding(back), kEncodingUTF16);
    EXPECT_EQ(string(back).GetUTF8String().CompareWithCase(text), 0);
    stringStorage::RemoveReference(back);
  }
  // Units without a terminator: whole units inside the block only.
  RuntimeObject* open = Keep(Block({'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0}));
  stringStorage* two = memoryGetWString(open, 0);
  // Length counts bytes: two characters of two bytes each in UTF-16. The third unit has only two
  // of its four bytes in the block and is dropped.
  EXPECT_EQ(stringStorage::Length(two), 4);
  stringStorage::RemoveReference(two);
  RaiseCapture raises;
  string wide("abc");
  // Three letters and the terminator need 16 bytes, one more than the block has.
  memorySetWString(Keep(Block(std::vector<uint8_t>(15))), 0, wide.Storage());
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"OutOfBoundsException"});
}

TEST_F(MemoryBlockTest, ColoursIn16And24And32Bits) {
  EXPECT_EQ(memoryGetColor(Keep(Block({0x11, 0x22, 0x33}, false)), 0, 24), 0x112233);
  EXPECT_EQ(memoryGetColor(Keep(Block({0x11, 0x22, 0x33}, true)), 0, 24), 0x332211);
  // In little-endian order the bytes make 0x7FFF, which is 31 in each five-bit component. Shifted
  // left by three that is 0xF8, so full white does not come back as 0xFFFFFF.
  EXPECT_EQ(memoryGetColor(Keep(Block({0xFF, 0x7F}, true)), 0, 16), 0xF8F8F8);
  EXPECT_EQ(memoryGetColor(Keep(Block({0x7F, 0xFF}, false)), 0, 16), 0xF8F8F8);
  // In 32 bits the top byte, 0xAA, is left out of the colour.
  EXPECT_EQ(memoryGetColor(Keep(Block({0xAA, 0x11, 0x22, 0x33}, false)), 0, 32), 0x112233);
  // A depth other than 16, 24 or 32, such as 12 here, reads as 0, and the write at the end of the
  // test changes nothing.
  EXPECT_EQ(memoryGetColor(Keep(Block({1, 2, 3, 4})), 0, 12), 0);
  for (bool littleEndian : {true, false}) {
    RuntimeObject* b = Keep(Block(std::vector<uint8_t>(4), littleEndian));
    for (int bits : {24, 32}) {
      memorySetColor(b, 0, bits, 0x123456);
      EXPECT_EQ(memoryGetColor(b, 0, bits), 0x123456) << bits;
    }
    memorySetColor(b, 0, 16, 0x123456);
    EXPECT_EQ(memoryGetColor(b, 0, 16), 0x103050);  // the top five bits of each component
  }
  RuntimeObject* untouched = Keep(Block({9, 9}));
  memorySetColor(untouched, 0, 12, 0xFFFFFF);
  EXPECT_EQ(Bytes(untouched), (std::vector<uint8_t>{9, 9}));
}

TEST_F(MemoryBlockTest, SubBlocks) {
  RuntimeObject* ten = Keep(Block({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false));
  // The range asked for is -2 to 2; the part before the block is cut off and not shifted, leaving
  // three bytes instead of five.
  EXPECT_EQ(Bytes(Keep(MemoryBlockMidB3(ten, -2, 5))), (std::vector<uint8_t>{0, 1, 2}));
  RuntimeObject* right = Keep(MemoryBlockRightB(ten, 20));
  EXPECT_EQ(Bytes(right), Bytes(ten));
  // A sub-block takes over its source's byte order, so typed reads give the same values in both.
  EXPECT_EQ(AsBlock(right)->littleEndian, 0);
  EXPECT_EQ(Bytes(Keep(MemoryBlockLeftB(ten, 2))), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(Bytes(Keep(MemoryBlockMidB2(ten, 8))), (std::vector<uint8_t>{8, 9}));
  EXPECT_EQ(Bytes(Keep(MemoryBlockRightB(ten, 3))), (std::vector<uint8_t>{7, 8, 9}));
  // A start at the very end gives null, not an empty block.
  EXPECT_EQ(MemoryBlockMidB3(ten, 10, 1), nullptr);
  EXPECT_EQ(MemoryBlockMidB3(ten, 3, 0), nullptr);
  EXPECT_EQ(MemoryBlockLeftB(ten, -1), nullptr);
  // The end works out as INT32_MIN + INT32_MAX = -1, before the first byte, so nothing is left to
  // copy.
  EXPECT_EQ(MemoryBlockMidB3(ten, INT32_MIN, INT32_MAX), nullptr);  // no overflow into a length
}

TEST_F(MemoryBlockTest, ComparingAndJoining) {
  RuntimeObject* ab = Keep(Block({0x41, 0x42}));
  RuntimeObject* ad = Keep(Block({0x41, 0x44}));
  RuntimeObject* abc = Keep(Block({0x41, 0x42, 0x43}));
  RuntimeObject* empty = Keep(Block({}));
  uint8_t foreign[1];
  RuntimeObject* pointer = Keep(PtrToMemoryBlock(foreign));
  // The first differing bytes decide, and the result is their difference: 0x42 - 0x44 = -2. When
  // one block is a prefix of the other, the shorter sorts first.
  EXPECT_EQ(MemoryBlockCompareOperator(ab, ad), -2);
  EXPECT_EQ(MemoryBlockCompareOperator(ab, abc), -1);
  EXPECT_EQ(MemoryBlockCompareOperator(abc, ab), 1);
  EXPECT_EQ(MemoryBlockCompareOperator(ab, ab), 0);
  EXPECT_EQ(MemoryBlockCompareOperator(ab, Keep(Block({0x41, 0x42}))), 0);
  EXPECT_EQ(MemoryBlockCompareOperator(ab, nullptr), 1);
  // Null compares like a size of 0, so a pointer block, whose size is -1, sorts below it. The
  // array is left unset because its bytes are not compared.
  EXPECT_EQ(MemoryBlockCompareOperator(pointer, nullptr), -1);
  EXPECT_EQ(MemoryBlockCompareOperator(empty, nullptr), 0);
  EXPECT_EQ(MemoryBlockCompareOperator(nullptr, ab), -1);
  EXPECT_EQ(MemoryBlockCompareOperator(nullptr, empty), 0);

  EXPECT_EQ(Bytes(Keep(MemoryBlockAddOperator(ab, abc))), (std::vector<uint8_t>{0x41, 0x42, 0x41, 0x42, 0x43}));
  EXPECT_EQ(Bytes(Keep(MemoryBlockAddOperator(nullptr, ab))), (std::vector<uint8_t>{0x41, 0x42}));
}

TEST_F(MemoryBlockTest, TextConversions) {
  RuntimeObject* b = Keep(Block({'h', 'i', 0, '!'}));
  stringStorage* s = MemoryBlockToStringOperator(b);
  // The length comes from the block's size, so the zero byte in the middle does not end the
  // string.
  EXPECT_EQ(stringStorage::Length(s), 4);
  EXPECT_EQ(stringStorage::Encoding(s), kEncodingUnknown);
  RuntimeObject* back = Keep(ObjectDefinition::NewInstance(GetMemoryBlockDefinition()));
  MemoryBlockFromStringOperator(back, s);
  EXPECT_EQ(Bytes(back), Bytes(b));
  MemoryBlockFromStringOperator(back, nullptr);  // the bytes it owned are freed (the sanitizer sees)
  EXPECT_EQ(memoryBlockGetSize(back, 0), 0);
  stringStorage::RemoveReference(s);
}

TEST_F(MemoryBlockTest, ConvertingAPointerFreesOwnedBytes) {
  RuntimeObject* b = Keep(Block({1, 2, 3}));
  uint8_t foreign[2] = {7, 8};
  // The block drops its three owned bytes and refers to the array from then on, without a size;
  // index 1 then reads the array's 8.
  ConvertPtrToMemoryBlock(b, foreign);
  EXPECT_EQ(memoryBlockGetSize(b, 0), -1);
  EXPECT_EQ(memoryGetByte(b, 1), 8);
  AlertCapture alerts;
  // A null block is reported as an alert here, where the typed getters raise an exception.
  ConvertPtrToMemoryBlock(nullptr, foreign);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"self"});
  EXPECT_EQ(alerts.reports()[0].line, 370);
}

TEST_F(MemoryBlockTest, SettingTheSize) {
  RuntimeObject* b = Keep(Block({1, 2, 3, 4}));
  memoryBlockSetSize(b, 0, 6);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
  memoryBlockSetSize(b, 0, 2);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2}));
  memoryBlockSetSize(b, 0, 0);
  EXPECT_EQ(AsBlock(b)->data, nullptr);
  // Growing again from no data gives eight zeros; none of the earlier bytes come back.
  memoryBlockSetSize(b, 0, 8);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(8, 0));
  {
    RaiseCapture raises;
    // A negative size is refused before anything changes, so the block keeps its eight bytes.
    memoryBlockSetSize(b, 0, -1);
    EXPECT_EQ(raises.classNames(), std::vector<std::string>{"OutOfBoundsException"});
    EXPECT_EQ(memoryBlockGetSize(b, 0), 8);
  }
  uint8_t foreign[3] = {5, 5, 5};
  RuntimeObject* pointer = Keep(PtrToMemoryBlock(foreign));
  // Giving a pointer block a size turns it into an owned one. The foreign bytes are not copied: it
  // starts as zeros, not fives.
  memoryBlockSetSize(pointer, 0, 3);
  EXPECT_EQ(Bytes(pointer), std::vector<uint8_t>(3, 0));  // owned zeroed bytes; the foreign ones untouched
  EXPECT_EQ(foreign[0], 5);
}

TEST_F(MemoryBlockTest, TheClassHasItsMembers) {
  ObjectDefinition* d = GetMemoryBlockDefinition();
  int methods = 0;
  for (ObjectMethod* m = d->methods; m; m = m->next) ++methods;
  // The methods form a linked list without a stored count, so they are counted by walking it.
  // Adding or removing a method means changing this number.
  EXPECT_EQ(methods, 34);
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(d);
  ASSERT_NE(cls, nullptr);
  // Instances must be allocated at the full size of the struct, or its fields would lie past the
  // end of the object.
  EXPECT_EQ(cls->instanceSize, int32_t(sizeof(MemoryBlockObject)));
}

}  // namespace
