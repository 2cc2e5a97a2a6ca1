// The Bitwise module: combinations, shifts inside a field, and the one error.
#include <gtest/gtest.h>

#include "runtime/math/Bitwise.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/RaiseCapture.h"

namespace {

// Only the low numBits bits take part in a shift, and the bits above them are kept. In the last
// 8-bit right shift, the low byte 0xFF moved by 4 gives 0x0F and bit 8 stays, so 0x1FF becomes
// 0x10F. A count equal to the width, a negative count and a zero width are expected to answer 0.
TEST(Bitwise, ShiftsInsideTheField) {
  struct Case {
    bool left;
    uint64_t value;
    int32_t shift, numBits;
    uint64_t expected;
  };
  const Case cases[] = {
      {true, 1, 31, 32, 0x80000000},
      {true, 1, 32, 32, 0},
      {true, 0xFFFFFFFF, 4, 32, 0xFFFFFFF0},
      {true, 0x100000001, 1, 32, 0x100000002},  // the bit above the field stays
      {false, 0x80000000, 31, 32, 1},
      {false, 0xFFFFFFFF00000000, 4, 64, 0x0FFFFFFFF0000000},
      {true, 5, 0, 32, 5},
      {true, 5, -1, 32, 0},
      {true, 5, 3, 0, 0},
      {true, 0xFF, 4, 8, 0xF0},
      {false, 0x1FF, 4, 8, 0x10F},
      {true, 1, 63, 64, 0x8000000000000000},
  };
  for (const Case& c : cases) {
    uint64_t actual = c.left ? RuntimeBitwiseShiftLeft(c.value, c.shift, c.numBits)
                             : RuntimeBitwiseShiftRight(c.value, c.shift, c.numBits);
    // std::hex stays in force on the stream, so std::dec must come before the shift and the width.
    EXPECT_EQ(actual, c.expected) << (c.left ? "left " : "right ") << std::hex << c.value << " by " << std::dec
                                  << c.shift << " in " << c.numBits;
  }
}

TEST(Bitwise, AFieldWiderThan64BitsRaises) {
  for (int32_t numBits : {65, -1}) {
    // A new capture for each width makes the count of 1 belong to this call alone.
    RaiseCapture raises;
    EXPECT_EQ(RuntimeBitwiseShiftLeft(1, 1, numBits), 0u);
    // The assertion ends the test here if nothing was raised, before raised()[0] is indexed.
    ASSERT_EQ(raises.count(), 1u);
    EXPECT_EQ(raises.raised()[0].className, "UnsupportedFormatException");
    EXPECT_EQ(raises.raised()[0].errorNumber, 0);
    EXPECT_EQ(raises.raised()[0].message,
              "Specifying " + std::to_string(numBits) + " as the number of bits is not supported");
  }
}

// A null third argument stands for no further values. The operands that reach above bit 31 would
// expose a result cut to 32 bits.
TEST(Bitwise, CombinesTwoValuesAndComplements) {
  EXPECT_EQ(RuntimeBitwiseXor(1, 2, nullptr), 3u);
  EXPECT_EQ(RuntimeBitwiseAnd(0xFF, 0x0F, nullptr), 0x0Fu);
  EXPECT_EQ(RuntimeBitwiseOr(0xF0, 0x0F, nullptr), 0xFFu);
  EXPECT_EQ(RuntimeOnesCompliment(0), ~uint64_t(0));
  EXPECT_EQ(BitwiseXor(0xFFFFFFFF00000000, 0x00000000FFFFFFFF), ~uint64_t(0));
  EXPECT_EQ(BitwiseAnd(0xF0F0, 0xFF00), 0xF000u);
  EXPECT_EQ(BitwiseOr(1, 0x100000000), 0x100000001u);
}

TEST(Bitwise, IsARegisteredModuleOfSixMethods) {
  InitIntrinsicClasses();
  ObjectDefinition* module = GetBitwiseDefinition();
  EXPECT_EQ(module->objectSize, 0);
  int methods = 0;
  // The methods form a linked list ending in null, so a method added to the module changes this
  // count.
  for (ObjectMethod* m = module->methods; m; m = m->next) ++methods;
  EXPECT_EQ(methods, 6);
}

}  // namespace
