// libFuzzer target of the debugger's line reader: arbitrary bytes split into
// lines as the connection does, every payload field read as number fields of
// each width and as an encoded text. A decoded text must encode and decode
// back to the same bytes, and a number field read into n bytes must never
// touch the byte after them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/support/ByteReader.h"
#include "sockets/DebuggerWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  ByteReader reader(data, size);
  string kind, payload;
  while (TakeDebuggerLine(reader, kind, payload)) {
    const char* text = payload.CString();
    const size_t length = size_t(payload.Length());
    size_t start = 0;
    while (start <= length) {
      const char* space = static_cast<const char*>(memchr(text + start, ' ', length - start));
      size_t end = space ? size_t(space - text) : length;
      for (int32_t n : {1, 2, 4, 8}) {
        uint8_t out[9];
        memset(out, 0x5A, sizeof out);
        BytesFromHexText(text + start, end - start, out, n);
        if (out[n] != 0x5A) abort();
      }
      string decoded = DecodeDebugText(text + start, end - start);
      string again = DecodeDebugString(EncodeDebugString(decoded));
      if (again.Length() != decoded.Length() || memcmp(again.CString(), decoded.CString(), size_t(decoded.Length())) != 0)
        abort();
      if (!space) break;
      start = end + 1;
    }
    string line = FormatDebuggerLine(kind, payload);
    if (line.Length() < 2 || line.CString()[line.Length() - 1] != '\r') abort();
  }
  return 0;
}
