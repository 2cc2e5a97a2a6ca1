// The C library's iconv called directly, as the reference that the runtime's
// conversions are compared with.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>

#include "runtime/strings/TextEncodingUtil.h"

// The bytes converted by iconv under the names of the two codes, including the
// return to the initial shift state that a complete conversion ends with; a
// text in angle brackets when iconv refuses.
inline std::string IconvReference(uint32_t from, uint32_t to, const std::string& bytes) {
  iconv_t cd = iconv_open(IconvNameForEncoding(to), IconvNameForEncoding(from));
  if (cd == iconv_t(-1)) return "<iconv cannot open>";
  std::string out(4 * bytes.size() + 16, '\0');
  std::string in = bytes;
  char* inCursor = &in[0];
  size_t inLeft = in.size();
  char* outCursor = &out[0];
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &inCursor, &inLeft, &outCursor, &outLeft) != size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &outCursor, &outLeft) != size_t(-1);
  iconv_close(cd);
  if (!ok) return "<iconv failed>";
  out.resize(out.size() - outLeft);
  return out;
}
