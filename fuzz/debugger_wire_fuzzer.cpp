// libFuzzer target of the debugger's line reader: arbitrary bytes split into
// lines as the connection does, every payload field read as number fields of
// each width and as an encoded text. A decoded text must encode and decode
// back to the same bytes, and a number field read into n bytes must never
// touch the byte after them. The same bytes fed to the connection's line
// buffer in pieces (their sizes taken from the first byte) must give the same
// lines, and nothing more once a carriage return is missing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/support/ByteReader.h"
#include "sockets/debugger/DebuggerWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  ByteReader reader(data, size);
  string kind, payload;
  DebuggerLineBuffer pieces;
  const size_t pieceSize = size ? 1 + data[0] % 13 : 1;
  size_t fed = 0;
  auto nextPieceLine = [&](string& k, string& p) {
    while (true) {
      DebuggerLineBuffer::Result result = pieces.TakeLine(k, p);
      if (result != DebuggerLineBuffer::kWaiting) return result;
      if (fed == size) return result;
      const size_t n = size - fed < pieceSize ? size - fed : pieceSize;
      pieces.Append(data + fed, n);
      fed += n;
    }
  };
  while (TakeDebuggerLine(reader, kind, payload)) {
    string pieceKind, piecePayload;
    auto same = [](const string& a, const string& b) {
      return a.Length() == b.Length() && memcmp(a.CString(), b.CString(), size_t(a.Length())) == 0;
    };
    if (nextPieceLine(pieceKind, piecePayload) != DebuggerLineBuffer::kLine || !same(pieceKind, kind) ||
        !same(piecePayload, payload))
      abort();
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
  string k, p;
  if (nextPieceLine(k, p) != DebuggerLineBuffer::kWaiting || pieces.Buffered() != reader.Remaining()) abort();
  return 0;
}
