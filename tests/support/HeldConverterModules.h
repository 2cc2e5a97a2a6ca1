// Keeps the C library's converter modules loaded for the rest of the process.
// The run time opens a converter for each conversion and closes it after; with
// no converter of an encoding left open, the C library unloads the encoding's
// module and maps it in again at the next conversion, which costs far more than
// the conversion itself in a test that converts short texts by the thousand.
// One converter held open per encoding changes nothing the conversions answer.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <vector>

#include "runtime/strings/EncodingTable.h"

inline void HoldConverterModules() {
  // Closed again when the process ends, before the leak check.
  static const struct Held {
    std::vector<iconv_t> converters;
    Held() {
      for (uint32_t code = 0; code < 0x1000; ++code) {
        const char* name = IconvNameOfCode(code);
        if (!name) continue;
        iconv_t cd = iconv_open("UTF-8", name);
        if (cd != iconv_t(-1)) converters.push_back(cd);
      }
    }
    ~Held() {
      for (iconv_t cd : converters) iconv_close(cd);
    }
  } held;
}
