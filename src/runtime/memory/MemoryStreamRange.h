// The position rules the memory-backed streams share: a read stops at the
// length, a position stops at the length, the end is position >= length.
#pragma once

#include <cstdint>
#include <cstring>

namespace memory_stream {

// Copies up to count bytes of data[position, length) into buffer; false at the
// end. got (may be nil) receives the count copied.
inline bool ReadRange(const uint8_t* data, int32_t* position, int32_t length, void* buffer,
                      int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (count == 0) return true;
  if (count < 0 || *position >= length || !data || !buffer) return false;
  if (uint32_t(*position) + uint32_t(count) > uint32_t(length)) count = length - *position;
  memcpy(buffer, data + *position, size_t(count));
  *position += count;
  if (got) *got = count;
  return true;
}

inline int32_t ClampedPosition(uint64_t position, int32_t length) {
  return position > uint64_t(uint32_t(length)) ? length : int32_t(position);
}

}  // namespace memory_stream
