// Text bytes of other programs as UTF-8.
#include "windows/ForeignText.h"

#include <glib.h>

#include <cstring>

std::string Latin1AsUTF8(const char* bytes, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsUTF8(const char* bytes, size_t length) {
  // GLib refuses NUL bytes in a counted text; each piece between them is checked.
  for (size_t start = 0; start <= length;) {
    const void* nul = memchr(bytes + start, 0, length - start);
    const size_t end = nul ? size_t(static_cast<const char*>(nul) - bytes) : length;
    if (!g_utf8_validate(bytes + start, gssize(end - start), nullptr)) return false;
    start = end + 1;
  }
  return true;
}

std::string UTF8OrLatin1(const char* bytes, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t start = 0; start < length;) {
    // The valid run from here is kept as it is (a NUL byte ends GLib's check
    // and is a character of its own); the byte that stops it reads as Latin-1.
    const char* stop = nullptr;
    g_utf8_validate(bytes + start, gssize(length - start), &stop);
    const size_t valid = size_t(stop - (bytes + start));
    out.append(bytes + start, valid);
    start += valid;
    if (start < length) {
      out += Latin1AsUTF8(bytes + start, 1);
      ++start;
    }
  }
  return out;
}
