// Len, Asc and Chr in their byte forms (LenB, AscB, ChrB) and character forms.
#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CharacterModel.h"

namespace {

// Measures text and converts between characters and their codes. The plain functions look at bytes
// alone, while the DBCS ones that take a record switch on its encoding's form and fall back to
// bytes outside UTF-8 and UTF-16. UTF-8 length is the number of bytes that do not continue a
// character, so nothing is decoded for it.
int32_t CountUTF8Characters(const char* bytes, int32_t length) {
  int32_t count = 0;
  for (int32_t i = 0; i < length; ++i) count += !IsUTF8Continuation(static_cast<unsigned char>(bytes[i]));
  return count;
}

// One byte, marked ASCII when the value taken as unsigned is at most 127.
stringStorage* OneByte(uint32_t value) {
  const char byte = char(value & 0xFF);
  return stringStorage::FromBytes(&byte, 1, value <= 127 ? uint32_t(kEncodingASCII) : uint32_t(kEncodingUnknown));
}

}  // namespace

extern "C" {

int32_t StringLen(stringStorage* s) { return stringStorage::Length(s); }

int32_t StringDBCSLen(stringStorage* s) {
  if (!s) return 0;
  switch (CharacterFormOf(s->encoding)) {
    case CharacterForm::kUTF8: return CountUTF8Characters(s->Text(), s->length);
    // Counts units: a surrogate pair adds 2, and an odd last byte adds nothing.
    case CharacterForm::kUTF16: return s->length / 2;
    case CharacterForm::kBytes: break;
  }
  return s->length;
}

int32_t StringAsc(stringStorage* s) { return s ? static_cast<unsigned char>(s->Text()[0]) : 0; }

int32_t StringDBCSAsc(stringStorage* s) {
  if (!s) return 0;
  switch (CharacterFormOf(s->encoding)) {
    case CharacterForm::kUTF8: return int32_t(UTF8DecodeWithin(s->Text(), s->Text() + s->length));
    // A single byte cannot fill a unit, so it answers by itself.
    case CharacterForm::kUTF16: return s->length >= 2 ? UnitAt(s->Text(), 0) : static_cast<unsigned char>(s->Text()[0]);
    case CharacterForm::kBytes: break;
  }
  return static_cast<unsigned char>(s->Text()[0]);
}

stringStorage* StringChr(int32_t value) { return OneByte(uint32_t(value)); }

stringStorage* StringDBCSChr(int32_t value) {
  // Negative values come here too: -1 gives the byte 0xFF, marked unknown because it is large when
  // unsigned.
  if (value < 256) return OneByte(uint32_t(value));
  // High byte first: 0x8140 gives 0x81, then 0x40. Bits above the low sixteen are dropped.
  const char bytes[2] = {char((value >> 8) & 0xFF), char(value & 0xFF)};
  return stringStorage::FromBytes(bytes, 2, kEncodingUnknown);
}

}  // extern "C"
