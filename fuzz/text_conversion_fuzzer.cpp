// libFuzzer target of conversion through iconv: the first byte picks the source
// and target among the convertible encodings, the rest is the text. A conversion
// answers a record of its target or the text itself, and never fails otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

const uint32_t kCodes[] = {kEncodingUTF8, kEncodingUTF16, kEncodingUTF32, kEncodingASCII, 0x0201, 0x0500,
                           0x0508, 0x0A01, 0x0420, 0x0421, 0x0423, 0x0510, 0x0820, 0x0920, 0x0C01, 0x0A02,
                           0x001D, 0x0000};
constexpr size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t from = kCodes[(data[0] & 0x0F) % kCodeCount];
  const uint32_t to = kCodes[(data[0] >> 4) % kCodeCount];
  const string text(reinterpret_cast<const char*>(data + 1), uint32_t(size - 1), from);
  const string converted = string::Adopt(ConvertTextUnix(text.Storage(), from, to));
  if (converted.Storage() != text.Storage() && !converted.IsEmpty() && converted.Encoding() != to) abort();
  if (size_t(converted.Length()) > 4 * (size - 1) + 4) abort();
  (void)ConvertEncoding(text, to);
  return 0;
}
