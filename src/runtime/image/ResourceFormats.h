// The layouts of the image's typed resources, read through the bounds-checked
// reader: a malformed resource is refused, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

// A 'CURS' resource: a 16 × 16 one-bit image and mask, and the hot spot. The bits
// are already in the native bitmap order (leftmost pixel in the least significant bit).
struct CursorBits {
  uint8_t image[32];
  uint8_t mask[32];
  int16_t hotX;
  int16_t hotY;
};
constexpr size_t kCursorResourceSize = 68;
// False when the resource is shorter than 68 bytes.
bool ParseCursorResource(const void* data, size_t size, CursorBits* out);

// A 'DBAS' resource: [u32 name length][name][u32 size][size bytes of database].
struct DatabaseResource {
  const char* name;
  uint32_t nameLength;
  const uint8_t* data;
  uint32_t size;
};
// False when a length runs past the end of the resource.
bool ParseDatabaseResource(const void* data, size_t size, DatabaseResource* out);

// The file extension a movie resource is written with: ".avi", ".wmv" or ".mov".
const char* MovieFileExtension(const void* data, size_t size);
