// The forward scan for the compiler's handler marker, over byte strings written
// out by hand: where it stops, what it skips, which marker it answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// E9 with a zero displacement, the kind, two zero bytes, catch offset -8.
ByteVector Marker(uint16_t kind) { return {0xE9, 0, 0, 0, 0, uint8_t(kind), uint8_t(kind >> 8), 0, 0, 0, 0, 0xF8, 0xFF}; }

ByteVector Cat(std::initializer_list<ByteVector> parts) {
  ByteVector all;
  for (const ByteVector& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

ByteVector Cut(ByteVector b, size_t n) {
  b.resize(n);
  return b;
}

const ByteVector kHandlerEntry = {0x8B, 0x65, 0xF4};  // mov esp, [ebp-12]

struct ScanCase {
  const char* name;
  ByteVector code;
  int expected;  // offset of the marker answered, -1 for none
};

TEST(HandlerMarkerScan, TableOfByteStrings) {
  const ScanCase cases[] = {
      {"marker at the start", Cat({Marker(0x411), kHandlerEntry}), 0},
      {"after ordinary bytes", Cat({{0x90, 0x31, 0xC0}, Marker(0x411), kHandlerEntry}), 3},
      {"pop ebp; ret ends the function first", Cat({{0x90, 0x5D, 0xC3}, Marker(0x411), kHandlerEntry}), -1},
      {"leave; ret ends the function first", Cat({{0xC9, 0xC3}, Marker(0x411), kHandlerEntry}), -1},
      {"5D alone is no epilogue", Cat({{0x5D, 0x90}, Marker(0x411), kHandlerEntry}), 2},
      // EB 0D skips 2 bytes, landing exactly on the marker behind it.
      {"short jump right before a marker", Cat({{0xEB, 0x0D}, Marker(0x411), kHandlerEntry}), 2},
      // A near jump's displacement holds 5D C3: skipped with the jump, never an epilogue.
      {"epilogue bytes inside a jump's operand", Cat({{0xE9, 0x5D, 0xC3, 0x00, 0x00}, Marker(0x411), kHandlerEntry}),
       5},
      {"a region's marker is skipped",
       Cat({Marker(0x412), Marker(0x411), Marker(0x413), {0x90}, Marker(0x411), kHandlerEntry}), 40},
      {"a region without its end hides the rest", Cat({Marker(0x412), Marker(0x411), kHandlerEntry}), -1},
      {"an unmatched region end does not go negative", Cat({Marker(0x413), Marker(0x412), Marker(0x413),
                                                            Marker(0x411), kHandlerEntry}),
       39},
      {"marker cut off by the end of the code", Cut(Marker(0x411), 12), -1},
      {"no marker at all", {0x90, 0x90, 0xE9, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90}, -1},
  };
  for (const ScanCase& c : cases) {
    // The code in a block of exactly its size: the scan must not read past it.
    std::vector<uint8_t> block(c.code);
    const uint8_t* begin = block.data();
    const uint8_t* found = FindHandlerMarker(begin, begin + block.size());
    int offset = found ? int(found - begin) : -1;
    EXPECT_EQ(offset, c.expected) << c.name;
  }
}

}  // namespace
