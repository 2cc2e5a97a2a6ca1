// The hash of the static entry names ignoring case, and its table of slots,
// made by the compiler from the generated list of names: nothing is hashed at
// run time but the key looked up.
//
// Static names are ASCII identifiers. A key byte folds as a string map folds
// it (FoldCaseBlindByte), and a key byte whose fold equals a name byte's fold
// equals it once bit 0x20 is set in both; the hash takes every byte so, four
// at a time, and matching keys and names share it.
#pragma once

#include <cstdint>

#include "runtime/support/WordLoad.h"

namespace entry_table {

// A name of the index: its position in the static table and one spelling.
struct StaticName {
  uint16_t entry;
  const char* name;
};

// A slot of the table: the position of an entry plus one (0 when empty), the
// length of its name, and eight more bits of its hash, which most other keys
// of that slot miss without reading the name.
struct StaticNameSlot {
  uint16_t entry;
  uint8_t length;
  uint8_t check;
};

// The slots, a power of two of them and at most three quarters full, with
// linear probing; names longer than maxLength are not there.
struct StaticNameIndex {
  uint32_t bits;
  uint32_t maxLength;
  const StaticNameSlot* slots;
};

constexpr uint32_t kFoldBits = 0x20202020u;

constexpr uint32_t MixNameWord(uint32_t hash, uint32_t word) { return (hash ^ (word | kFoldBits)) * 0x9E3779B1u; }

// The hash of n bytes at p ignoring case, four at a time, the last four ending
// with the last byte (overlapping the others when n is not a multiple of four);
// bytes gets the OR of the words, so that a byte from 0x80 up shows in its high
// bits.
constexpr uint32_t HashName(const char* p, uint32_t n, uint32_t& bytes) {
  uint32_t hash = n;
  bytes = 0;
  if (n < 4) {
    for (uint32_t i = 0; i < n; ++i) bytes |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return MixNameWord(hash, bytes);
  }
  for (uint32_t i = 0; i + 4 < n; i += 4) {
    uint32_t word = LoadWordLowFirst(p + i);
    bytes |= word;
    hash = MixNameWord(hash, word);
  }
  uint32_t last = LoadWordLowFirst(p + n - 4);
  bytes |= last;
  return MixNameWord(hash, last);
}

constexpr uint32_t SlotOf(uint32_t hash, uint32_t bits) { return hash >> (32 - bits); }
constexpr uint8_t CheckOf(uint32_t hash, uint32_t bits) { return uint8_t(hash >> (24 - bits)); }

constexpr uint32_t SlotBitsFor(uint32_t names) {
  uint32_t bits = 1;
  while (names > (uint32_t(1) << bits) / 4 * 3) ++bits;
  return bits;
}

template <uint32_t Bits>
struct StaticNameSlots {
  uint32_t maxLength = 0;
  StaticNameSlot slots[uint32_t(1) << Bits] = {};
};

// Fails to compile for a name longer than 255 bytes or an index too large.
template <uint32_t Bits, uint32_t N>
constexpr StaticNameSlots<Bits> MakeStaticNameSlots(const StaticName (&names)[N]) {
  static_assert(Bits <= 24, "too many static names for the check bits");
  StaticNameSlots<Bits> table;
  for (const StaticName& name : names) {
    uint32_t length = 0;
    while (name.name[length]) ++length;
    if (length > 255 || name.entry == 0xFFFF) throw "a static name the slots cannot hold";
    if (length > table.maxLength) table.maxLength = length;
    uint32_t bytes = 0;
    uint32_t hash = HashName(name.name, length, bytes);
    uint32_t slot = SlotOf(hash, Bits);
    while (table.slots[slot].entry) slot = (slot + 1) & ((uint32_t(1) << Bits) - 1);
    table.slots[slot] = {uint16_t(name.entry + 1), uint8_t(length), CheckOf(hash, Bits)};
  }
  return table;
}

}  // namespace entry_table
