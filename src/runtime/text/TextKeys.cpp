// The case-blind reading of text that "=" compares across encodings: each
// encoding's characters by the very reading its comparison uses (UTF-8 and
// UTF-16 by code point, the single-byte encodings by their case tables, the
// multi-byte ones by character), any other converted to UTF-8 first.
#include "runtime/text/TextKeys.h"

#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CaseFold.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/MultiByteText.h"

namespace {

void AppendCode(std::string* out, uint32_t code) {
  if (code >= kUndecodedByte) {
    *out += '\xFF';
    *out += char(code - kUndecodedByte);
    return;
  }
  char encoded[8];
  out->append(encoded, size_t(UTF8Encode(FoldUpper(code), encoded)));
}

void ReadUTF8(const char* p, const char* end, std::string* out) {
  while (p < end) AppendCode(out, UTF8DecodeStep(&p, end));
}

// By code point, a surrogate without its partner standing for itself, as the
// comparison of UTF-16 text steps.
void ReadUTF16(const char* bytes, int32_t length, std::string* out) {
  const int32_t units = length / 2;
  for (int32_t i = 0; i < units;) {
    uint32_t unit = UnitAt(bytes, 2 * i++);
    if (unit >= 0xD800 && unit <= 0xDBFF && i < units) {
      const uint32_t low = UnitAt(bytes, 2 * i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendCode(out, unit);
  }
}

// The text brought to UTF-8 as "=" brings it to compare it with text of
// another encoding; false when it cannot be.
bool ReadConverted(const string& text, std::string* reading) {
  const string twin = ConvertEncoding(text, kEncodingUTF8);
  if (twin.Encoding() != kEncodingUTF8) return false;
  reading->clear();
  ReadUTF8(twin.CString(), twin.CString() + twin.Length(), reading);
  return true;
}

}  // namespace

bool IsSevenBit(const char* bytes, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    if (uint8_t(bytes[i]) >= 0x80) return false;
  return true;
}

bool CaseBlindTextReading(const string& text, std::string* reading) {
  const uint32_t encoding = text.Encoding();
  if (encoding == kEncodingUnknown) return false;
  const char* bytes = text.CString();
  const int32_t length = text.Length();
  reading->clear();
  reading->reserve(size_t(length));
  // Text of bytes below 0x80 in an encoding that writes ASCII as such is
  // converted as ASCII, however its own converter reads a byte (Johab's 0x5C).
  if (SevenBitTextIsASCII(encoding) && IsSevenBit(bytes, length)) {
    for (int32_t i = 0; i < length; ++i) *reading += char(FoldUpper(uint8_t(bytes[i])));
  } else if (encoding == kEncodingUTF8) {
    ReadUTF8(bytes, bytes + length, reading);
  } else if (encoding == kEncodingUTF16) {
    ReadUTF16(bytes, length, reading);
  } else if (const EncodingCaseTables* tables = CaseTablesOfEncoding(encoding)) {
    for (int32_t i = 0; i < length; ++i) {
      const uint32_t order = tables->order[uint8_t(bytes[i])];
      if (order < kUndecodedByte) {
        char encoded[8];
        reading->append(encoded, size_t(UTF8Encode(order, encoded)));
      } else {
        *reading += '\xFF';
        *reading += bytes[i];
      }
    }
  } else if (ReadsByCharacter(encoding)) {
    *reading = CaseBlindKeyBytes(text);
  } else if (encoding == kEncodingASCII) {
    // ASCII text is compared with UTF-8 text as UTF-8, and with text of an
    // encoding that reads ASCII as such in that encoding, unchanged: its bytes
    // from 0x80 up, which ASCII does not have, meet UTF-8 text of those bytes.
    ReadUTF8(bytes, bytes + length, reading);
  } else if (!ReadConverted(text, reading)) {
    return false;
  }
  // A byte the encoding does not read becomes "?" when "=" brings the text to
  // another encoding, where it meets the text that has "?" there; two texts of
  // its own encoding are equal only with the same such bytes, which read alike
  // here too.
  const bool unread =
      encoding != kEncodingASCII && encoding != kEncodingUTF8 && reading->find('\xFF') != std::string::npos;
  return unread ? ReadConverted(text, reading) : true;
}
