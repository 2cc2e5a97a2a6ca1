// Helpers of the text tests: strings from byte runs and back.
#pragma once

#include <string>

#include "runtime/strings/StringStorage.h"

inline string Text(const std::string& bytes, uint32_t encoding) {
  return string(bytes.data(), uint32_t(bytes.size()), encoding);
}
inline std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
inline std::string Bytes(stringStorage* s) {
  return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s)));
}
// Takes over the reference of an entry point's result.
inline string Take(stringStorage* s) { return string::Adopt(s); }

// UTF-16 text in the machine's (little-endian) byte order from 16-bit units.
inline std::string UTF16(std::u16string units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  return bytes;
}
