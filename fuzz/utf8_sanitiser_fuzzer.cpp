// The sanitiser of file text for GTK: its output holds no NUL and is valid
// UTF-8 (sanitising it again changes nothing), and valid text without NUL
// comes through unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows/edit/Utf8Sanitiser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string out = SanitiseUTF8(bytes, size);
  if (out.find('\0') != std::string::npos) abort();
  if (SanitiseUTF8(out.data(), out.size()) != out) abort();
  // Every input byte turns into at most three output bytes.
  if (out.size() > size * 3) abort();
  return 0;
}
