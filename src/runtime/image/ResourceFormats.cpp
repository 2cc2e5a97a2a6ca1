// Parsers of the typed resources: cursors, databases, and the kind of a movie.
#include "runtime/image/ResourceFormats.h"

#include <cstring>

#include "runtime/support/ByteReader.h"

namespace {

// The parsers lay a ByteReader over the caller's bytes and take the fields in stored order, giving
// up at the first read that does not fit and leaving out untouched. A cursor is copied with each
// byte's bits reversed by swapping halves, pairs, then neighbours: 0xB0 becomes 0x0B, 0x0E, then
// 0x0D. A database result only points into the resource, so those bytes must outlive it.
uint8_t ReverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

int16_t BigEndianI16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

}  // namespace

bool ParseCursorResource(const void* data, size_t size, CursorBits* out) {
  ByteReader r(data, size);
  const uint8_t* bytes;
  if (!r.ReadSpan(kCursorResourceSize, bytes)) return false;
  for (int i = 0; i < 32; ++i) {
    out->image[i] = ReverseBits(bytes[i]);
    out->mask[i] = ReverseBits(bytes[32 + i]);
  }
  // The vertical coordinate is stored before the horizontal one. Both are signed, so FF FE reads
  // as -2.
  out->hotY = BigEndianI16(bytes + 64);
  out->hotX = BigEndianI16(bytes + 66);
  return true;
}

bool ParseDatabaseResource(const void* data, size_t size, DatabaseResource* out) {
  ByteReader r(data, size);
  uint32_t nameLength, databaseSize;
  const uint8_t *name, *database;
  // The order of the tests matters: each length has to be read before the span it measures.
  if (!r.ReadU32(nameLength) || !r.ReadSpan(nameLength, name) || !r.ReadU32(databaseSize) ||
      !r.ReadSpan(databaseSize, database))
    return false;
  *out = DatabaseResource{reinterpret_cast<const char*>(name), nameLength, database, databaseSize};
  return true;
}

const char* MovieFileExtension(const void* data, size_t size) {
  ByteReader r(data, size);
  const uint8_t* head;
  // Data shorter than 12 bytes skips this test and can still match the next one; whatever matches
  // neither, even empty data, ends as ".mov".
  if (r.Contains(0, 12) && r.ReadSpan(12, head) && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "AVI", 3) == 0)
    return ".avi";
  uint32_t first;
  if (r.U32At(0, first) && first == 0x75B22630u) return ".wmv";
  return ".mov";
}
