// The URL component codec: sized first, filled in one pass, never reading past
// the end of the text.
#include "runtime/text/URLComponent.h"

#include "runtime/text/DigitStrings.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

// The byte spelt by the escape at p (a "%"), or -1 when fewer than two
// hexadecimal digits follow it before end.
int EscapedByte(const unsigned char* p, const unsigned char* end) {
  if (end - p < 3) return -1;
  const int high = HexDigitValue(p[1]), low = HexDigitValue(p[2]);
  return high < 0 || low < 0 ? -1 : high << 4 | low;
}

}  // namespace

string EncodeURLComponent(const string& s) {
  const auto* in = reinterpret_cast<const unsigned char*>(s.CString());
  const int32_t length = s.Length();
  uint32_t size = 0;
  for (int32_t i = 0; i < length; ++i) size += IsUnreserved(in[i]) ? 1 : 3;
  string result;
  result.AllocateBuffer(size);
  if (result.IsEmpty()) return result;
  result.SetEncoding(kEncodingASCII);
  char* out = result.Storage()->Text();
  for (int32_t i = 0; i < length; ++i) {
    if (IsUnreserved(in[i])) {
      *out++ = char(in[i]);
    } else {
      *out++ = '%';
      *out++ = kUpperHexDigits[in[i] >> 4];
      *out++ = kUpperHexDigits[in[i] & 0xF];
    }
  }
  return result;
}

string DecodeURLComponent(const string& s, uint32_t encoding) {
  const auto* begin = reinterpret_cast<const unsigned char*>(s.CString());
  const auto* end = begin + s.Length();
  uint32_t size = 0;
  for (const unsigned char* p = begin; p < end; ++size) p += (*p == '%' && EscapedByte(p, end) >= 0) ? 3 : 1;
  string result;
  result.AllocateBuffer(size);
  if (result.IsEmpty()) return result;
  result.SetEncoding(encoding);
  char* out = result.Storage()->Text();
  for (const unsigned char* p = begin; p < end;) {
    const int escaped = *p == '%' ? EscapedByte(p, end) : -1;
    if (escaped >= 0) {
      *out++ = char(escaped);
      p += 3;
    } else {
      *out++ = char(*p++);
    }
  }
  return result;
}
