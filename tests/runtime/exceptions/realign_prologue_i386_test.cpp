// The recogniser of the realigning prologue that the host's entry-point check
// uses: on byte strings written out by hand, and on functions this compiler
// builds with and without locals that need 16-byte alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../tools/entrycheck/RealignPrologue.h"

namespace {

struct PrologueCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool realigns;
};

TEST(RealignPrologue, ByteStrings) {
  const PrologueCase cases[] = {
      {"lea ecx; and esp; push [ecx-4]", {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0xFC}, true},
      {"after endbr32", {0xF3, 0x0F, 0x1E, 0xFB, 0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0}, true},
      {"through a saved edi", {0x57, 0x8D, 0x7C, 0x24, 0x08, 0x83, 0xE4, 0xF0, 0xFF, 0x77, 0xFC}, true},
      {"and with a 32-bit mask", {0x8D, 0x4C, 0x24, 0x04, 0x81, 0xE4, 0x00, 0xFF, 0xFF, 0xFF}, true},
      {"push ebp; mov ebp, esp", {0x55, 0x89, 0xE5, 0x83, 0xEC, 0x18}, false},
      {"lea ecx without an and", {0x8D, 0x4C, 0x24, 0x04, 0x89, 0xE5}, false},
      {"cut short", {0x8D, 0x4C, 0x24, 0x04, 0x83}, false},
      {"empty", {}, false},
  };
  for (const PrologueCase& c : cases)
    EXPECT_EQ(RealignsThroughReturnAddressCopy(c.bytes.data(), c.bytes.size()), c.realigns) << c.name;
}

// Called through a pointer the compiler cannot see through: the functions below
// make a real call, as entry points do (a leaf realigns without the copy).
void Keep(volatile void*) {}
void (*volatile gKeep)(volatile void*) = &Keep;

__attribute__((noinline)) int WithAlignedLocal(int x) {
  alignas(16) volatile char buffer[32];
  buffer[0] = char(x);
  gKeep(buffer);
  return buffer[1];
}

__attribute__((noinline)) int WithoutAlignedLocal(int x) {
  volatile int local = x;
  gKeep(&local);
  return local;
}

TEST(RealignPrologue, FunctionsOfThisBuild) {
  auto code = [](int (*f)(int)) { return reinterpret_cast<const uint8_t*>(f); };
  EXPECT_TRUE(RealignsThroughReturnAddressCopy(code(&WithAlignedLocal), 16));
  EXPECT_FALSE(RealignsThroughReturnAddressCopy(code(&WithoutAlignedLocal), 16));
}

}  // namespace
