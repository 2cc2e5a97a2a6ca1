// libFuzzer target of the bitmap decoder's core: arbitrary bytes as a BMP file.
// The decoder must stay inside the buffer (the address sanitizer watches), and a
// success must give a buffer of exactly width x height x 3 bytes within the caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/pictures/BMPDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BMPPixels p;
  if (DecodeBMPPixels(data, size, p)) {
    if (p.width <= 0 || p.height <= 0 || p.width > kBMPMaxSide || p.height > kBMPMaxSide ||
        p.rgb.size() != size_t(p.width) * size_t(p.height) * 3)
      abort();
  } else if (p.width || p.height || !p.rgb.empty()) {
    abort();
  }
  return 0;
}
