// Text on its way into the toolkit: converted and made well-formed once.
#include "windows/edit/ToolkitText.h"

#include "runtime/strings/TextEncodingUtil.h"
#include "windows/edit/Utf8Sanitiser.h"

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

void AppendUTF8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    *out += char(c);
  } else if (c < 0x800) {
    *out += char(0xC0 | (c >> 6));
    *out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += char(0xE0 | (c >> 12));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  } else {
    *out += char(0xF0 | (c >> 18));
    *out += char(0x80 | ((c >> 12) & 0x3F));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  }
}

// UTF-16 (little-endian, as strings hold it) read unit by unit: a lone
// surrogate, a zero unit and an odd last byte each become U+FFFD. The
// converter replaces one byte of a bad unit, which puts every unit after it
// out of step.
std::string UTF16ToToolkit(const char* bytes, size_t n) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  auto unit = [p](size_t i) { return uint32_t(p[i]) | uint32_t(p[i + 1]) << 8; };
  std::string out;
  out.reserve(n + n / 2);
  size_t i = 0;
  for (; i + 1 < n; i += 2) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < n && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
      c = kReplacementCharacter;
    }
    AppendUTF8(&out, c);
  }
  if (i < n) AppendUTF8(&out, kReplacementCharacter);
  return out;
}

// UTF-32 read unit by unit, for the same reason: in the byte order its
// leading mark names (the mark dropped), little-endian without one; a unit
// past U+10FFFF, a surrogate, a zero unit and a short last unit each become
// U+FFFD.
std::string UTF32ToToolkit(const char* bytes, size_t n) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  auto little = [p](size_t i) {
    return uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
  };
  auto big = [p](size_t i) {
    return uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | uint32_t(p[i + 3]);
  };
  bool bigEndian = false;
  size_t i = 0;
  if (n >= 4 && little(0) == 0xFEFF) i = 4;
  else if (n >= 4 && big(0) == 0xFEFF) i = 4, bigEndian = true;
  std::string out;
  out.reserve(n);
  for (; i + 3 < n; i += 4) {
    uint32_t c = bigEndian ? big(i) : little(i);
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    AppendUTF8(&out, c);
  }
  if (i < n) AppendUTF8(&out, kReplacementCharacter);
  return out;
}

}  // namespace

std::string ToolkitText(const string& text) {
  if (text.Length() == 0) return std::string();
  if (text.Encoding() == kEncodingUTF16) return UTF16ToToolkit(text.CString(), size_t(text.Length()));
  if (text.Encoding() == kEncodingUTF32) return UTF32ToToolkit(text.CString(), size_t(text.Length()));
  string utf8 = text.GetUTF8String();
  return SanitiseUTF8(utf8.CString(), size_t(utf8.Length()));
}

string ToolkitString(const string& text) {
  std::string utf8 = ToolkitText(text);
  return string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8);
}

int32_t ToolkitCharacters(const string& utf8) {
  const char* bytes = utf8.CString();
  int32_t count = 0;
  for (int32_t i = 0; i < utf8.Length(); ++i) count += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
  return count;
}
