// Four bytes as one 32-bit word, the first in the lowest bits: one load once
// compiled, and usable in constant expressions (the hashes of names made by the
// compiler and the same hashes of keys at run time).
#pragma once

#include <cstdint>

template <typename Byte>
constexpr uint32_t LoadWordLowFirst(const Byte* p) {
  auto byte = [p](int i) { return uint32_t(static_cast<unsigned char>(p[i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}
