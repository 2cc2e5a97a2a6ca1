// The case tables of the single-byte encodings (EncodingCase.h), made from the
// encoding's converter and the Unicode case tables.
#include "runtime/text/EncodingCase.h"

#include "runtime/encodings/TablePerEncoding.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/CaseFold.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/MultiByteText.h"

namespace {

// Encodings whose bytes pass the test of DecodeEachByte but are not each a
// character: the decoder of Windows Vietnamese combines a letter with the mark
// after it, and ISO-2022-JP's escapes shift ASCII bytes into halves of characters.
constexpr uint32_t kWindowsVietnamese = 0x0508;
constexpr uint32_t kISO2022JP = 0x0820;
constexpr int kQuestionMark = '?';

const EncodingCaseTables kNone{};  // the slot's mark for an encoding without tables

// The code point of each byte, from the run of all 256 bytes converted to UTF-16;
// false unless the run gives one unit per byte (a multi-byte encoding reads some
// bytes in pairs). A byte the encoding leaves undefined reads as "?", as it does
// when such text is converted for a comparison with text of another encoding.
bool DecodeEachByte(uint32_t encoding, uint16_t codePoints[256]) {
  char bytes[256];
  for (int b = 0; b < 256; ++b) bytes[b] = char(b);
  const string converted = ConvertEncodingUncached(string(bytes, 256, encoding), kEncodingUTF16);
  if (converted.Encoding() != kEncodingUTF16 || converted.Length() != 512) return false;
  for (int b = 0; b < 256; ++b) codePoints[b] = UnitAt(converted.CString(), 2 * b);
  return codePoints[kQuestionMark] == kQuestionMark;
}

const EncodingCaseTables* Build(uint32_t encoding) {
  if (encoding == kEncodingASCII || encoding == kEncodingUTF16 || encoding == kWindowsVietnamese ||
      encoding == kISO2022JP || !IsASCIICompatible(encoding) || !IconvNameOfCode(encoding))
    return &kNone;
  uint16_t codePoints[256];
  if (!DecodeEachByte(encoding, codePoints)) return &kNone;
  auto* t = new EncodingCaseTables;
  const DenseCaseTables& unicode = DenseCaseData();
  // The byte of a code point: the first that decodes to it, past the bytes left undefined.
  auto byteOf = [&codePoints](uint32_t codePoint, int fallback) {
    for (int b = 0; b < 256; ++b)
      if (codePoints[b] == codePoint && (codePoint != kQuestionMark || b == kQuestionMark))
        return static_cast<unsigned char>(b);
    return static_cast<unsigned char>(fallback);
  };
  for (int b = 0; b < 256; ++b) {
    const uint16_t c = codePoints[b];
    const bool undefined = c == kQuestionMark && b != kQuestionMark;
    t->upper[b] = undefined ? static_cast<unsigned char>(b) : byteOf(unicode.upper[c], b);
    t->lower[b] = undefined ? static_cast<unsigned char>(b) : byteOf(unicode.lower[c], b);
    t->order[b] = undefined ? kUndecodedByte + uint32_t(b) : unicode.upper[c];
    t->space[b] = !undefined && IsUnicodeWhiteSpace(c);
  }
  return t;
}

TablePerEncoding<EncodingCaseTables> gTables(Build, &kNone);

}  // namespace

const EncodingCaseTables* CaseTablesOfEncoding(uint32_t encoding) {
  if (encoding >= gTables.kSlots) return nullptr;
  const EncodingCaseTables* t = &gTables.Of(encoding);
  return t == &kNone ? nullptr : t;
}

const unsigned char* ByteUpperOf(uint32_t encoding) {
  const EncodingCaseTables* t = CaseTablesOfEncoding(encoding);
  return t ? t->upper : GetByteCaseTables().upper;
}

const unsigned char* ByteLowerOf(uint32_t encoding) {
  const EncodingCaseTables* t = CaseTablesOfEncoding(encoding);
  return t ? t->lower : GetByteCaseTables().lower;
}

const bool* ByteSpaceOf(uint32_t encoding) {
  const EncodingCaseTables* t = CaseTablesOfEncoding(encoding);
  if (t) return t->space;
  static const struct AsciiSpace {
    bool space[256] = {};
    AsciiSpace() {
      for (int b = 0; b < 0x80; ++b) space[b] = IsUnicodeWhiteSpace(uint32_t(b));
    }
  } ascii;
  return ascii.space;
}

int CompareByEncodingCase(const EncodingCaseTables& tables, const char* a, long lengthA, const char* b, long lengthB) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  const long n = lengthA < lengthB ? lengthA : lengthB;
  for (long i = 0; i < n; ++i) {
    const uint32_t p = tables.order[x[i]], q = tables.order[y[i]];
    if (p != q) return p < q ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}
