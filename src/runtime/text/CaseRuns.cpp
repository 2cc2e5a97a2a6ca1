// Case conversion of runs: each code point mapped through dense tables made once
// from the case pairs, so that a run costs one array read per character.
#include "runtime/text/CaseRuns.h"

#include <cstdlib>
#include <cstring>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/UTF8.h"
#include "runtime/strings/UnicodeCase.h"
#include "runtime/text/CaseFold.h"
#include "runtime/text/CharacterModel.h"

namespace {

enum class CaseMode { kUpper, kLower, kCapitalize };

// Maps one code point; for capitalizing, atWordStart says whether the previous
// character was white space (or there was none) and is updated.
template <CaseMode mode>
inline uint32_t MapCase(uint32_t c, const DenseCaseTables& t, bool& atWordStart) {
  if (c > 0xFFFF) return c;
  if (mode == CaseMode::kUpper) return t.upper[c];
  if (mode == CaseMode::kLower) return t.lower[c];
  const uint32_t mapped = atWordStart ? t.upper[c] : t.lower[c];
  atWordStart = IsUnicodeWhiteSpace(c);
  return mapped;
}

template <CaseMode mode>
void ConvertUTF8Run(const char* bytes, long length, char** out, long* outLength) {
  if (!out && !outLength) return;
  const DenseCaseTables& t = DenseCaseData();
  size_t capacity = size_t(length > 0 ? length : 0) + 5;
  char* buffer = static_cast<char*>(malloc(capacity));
  if (!buffer) abort();  // an exhausted heap leaves nothing to report with
  size_t written = 0;
  bool atWordStart = true;
  const char* p = bytes;
  const char* const end = bytes + (length > 0 ? length : 0);
  while (p < end) {
    uint32_t c = UTF8DecodeStep(&p, end);
    c = MapCase<mode>(c, t, atWordStart);
    // A character may take more bytes mapped than it took in the input (a stray
    // lead byte decodes to a four-byte character): keep room for one more.
    if (written + 5 > capacity) {
      capacity += capacity / 2 + 8;
      buffer = static_cast<char*>(realloc(buffer, capacity));
      if (!buffer) abort();
    }
    if (c < 0x80) {
      buffer[written++] = char(c);
    } else {
      written += size_t(UTF8Encode(c, buffer + written));
    }
  }
  buffer[written] = 0;
  if (outLength) *outLength = long(written);
  if (out) {
    *out = buffer;
  } else {
    free(buffer);
  }
}

template <CaseMode mode>
char* ConvertUCS2Run(const char* units, long byteLength) {
  const long count = byteLength > 0 ? byteLength / 2 : 0;
  char* buffer = static_cast<char*>(malloc(size_t(count) * 2 + 2));
  if (!buffer) abort();
  const DenseCaseTables& t = DenseCaseData();
  bool atWordStart = true;
  for (long i = 0; i < count; ++i) {
    const uint16_t mapped = uint16_t(MapCase<mode>(UnitAt(units, int32_t(2 * i)), t, atWordStart));
    buffer[2 * i] = char(mapped & 0xFF);
    buffer[2 * i + 1] = char(mapped >> 8);
  }
  buffer[2 * count] = buffer[2 * count + 1] = 0;
  return buffer;
}

int Sign(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

void UTF8ToUpper(const char* bytes, long length, char** out, long* outLength) {
  ConvertUTF8Run<CaseMode::kUpper>(bytes, length, out, outLength);
}
void UTF8ToLower(const char* bytes, long length, char** out, long* outLength) {
  ConvertUTF8Run<CaseMode::kLower>(bytes, length, out, outLength);
}
void UTF8Capitalize(const char* bytes, long length, char** out, long* outLength) {
  ConvertUTF8Run<CaseMode::kCapitalize>(bytes, length, out, outLength);
}

char* UCS2ToUpper(const char* units, long byteLength) { return ConvertUCS2Run<CaseMode::kUpper>(units, byteLength); }
char* UCS2ToLower(const char* units, long byteLength) { return ConvertUCS2Run<CaseMode::kLower>(units, byteLength); }
char* UCS2Capitalize(const char* units, long byteLength) {
  return ConvertUCS2Run<CaseMode::kCapitalize>(units, byteLength);
}

bool UTF8IsCaseless(const char* bytes, long length) {
  const char* const end = bytes + (length > 0 ? length : 0);
  for (const char* p = bytes; p < end;) {
    const uint32_t c = UTF8DecodeStep(&p, end);
    if (UnicodeCharToUpper(c) != c || UnicodeCharToLower(c) != c) return false;
  }
  return true;
}

int UTF8StringCompare(const char* a, long lengthA, const char* b, long lengthB, bool fold) {
  const char* const endA = a + (lengthA > 0 ? lengthA : 0);
  const char* const endB = b + (lengthB > 0 ? lengthB : 0);
  while (a < endA && b < endB) {
    const uint32_t x = UTF8DecodeStep(&a, endA);
    const uint32_t y = UTF8DecodeStep(&b, endB);
    const int order = UnicodeCharCompare(x, y, fold);
    if (order != 0) return order;
  }
  // By the code points left, not the bytes: an overlong "A" is one code point,
  // less than "AB" however many bytes it takes, as in UTF-16.
  if (a < endA || b < endB) return a < endA ? 1 : -1;
  return fold ? 0 : Sign(uint32_t(lengthA > 0 ? lengthA : 0), uint32_t(lengthB > 0 ? lengthB : 0));
}

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at unit i of a run of `units` units, stepping i over it; a
// surrogate without its partner stands for itself.
uint32_t UCS2DecodeStep(const char* run, long units, long& i) {
  const uint32_t unit = UnitAt(run, int32_t(2 * i++));
  if (!IsHighSurrogate(unit) || i >= units) return unit;
  const uint32_t low = UnitAt(run, int32_t(2 * i));
  if (!IsLowSurrogate(low)) return unit;
  ++i;
  return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace

// By code points, as UTF-8 runs are ordered: a character above U+FFFF sorts
// above U+E000 to U+FFFF although its first unit is lower.
int UCS2StringCompare(const char* a, long byteLengthA, const char* b, long byteLengthB, bool fold) {
  const long unitsA = byteLengthA > 0 ? byteLengthA / 2 : 0;
  const long unitsB = byteLengthB > 0 ? byteLengthB / 2 : 0;
  long i = 0, j = 0;
  while (i < unitsA && j < unitsB) {
    const uint32_t x = UCS2DecodeStep(a, unitsA, i);
    const uint32_t y = UCS2DecodeStep(b, unitsB, j);
    const int order = UnicodeCharCompare(x, y, fold);
    if (order != 0) return order;
  }
  return Sign(uint32_t(unitsA - i), uint32_t(unitsB - j));
}
