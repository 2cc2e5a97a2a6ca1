// Multi-byte text by character: the converter reads one character per step (its
// output has room for one code point only), which gives each character's bytes
// and code point whatever the encoding's lead bytes or shifts.
#include "runtime/text/MultiByteText.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/encodings/DoubleByteLeads.h"
#include "runtime/encodings/TablePerEncoding.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CaseFold.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/EncodingCase.h"

namespace {

constexpr uint32_t kISO2022JP = 0x0820;
constexpr unsigned char kEscape = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;

// What is known of an encoding, worked out at its first use and kept.
enum EncodingFacts : uint8_t {
  kByteText = 1,
  kByCharacter = 2,
  kASCIIAsItself = 4,  // each byte below 0x80 alone reads as that ASCII character
};

// What a reader first offers its converter: more than the longest character with
// the escapes before it, in most text.
constexpr size_t kWindow = 8;
thread_local uint64_t tBytesOffered = 0;
thread_local uint64_t tConvertersOpened = 0;

iconv_t OpenDecoder(const char* name) {
  ++tConvertersOpened;
  return iconv_open("UTF-32LE", name);
}

// The converters of this thread's readers that have ended, kept for the next
// reader of their encoding: a reader made for each short search would
// otherwise open one each time.
class SpareConverters {
 public:
  SpareConverters() = default;
  SpareConverters(const SpareConverters&) = delete;
  SpareConverters& operator=(const SpareConverters&) = delete;
  ~SpareConverters() {
    for (const Spare& s : mSpares) iconv_close(s.handle);
  }
  iconv_t Take(uint32_t encoding, const char* name) {
    for (size_t i = 0; i < mSpares.size(); ++i) {
      if (mSpares[i].encoding != encoding) continue;
      iconv_t handle = mSpares[i].handle;
      mSpares.erase(mSpares.begin() + ptrdiff_t(i));
      iconv(handle, nullptr, nullptr, nullptr, nullptr);
      return handle;
    }
    return OpenDecoder(name);
  }
  void Give(uint32_t encoding, iconv_t handle) {
    if (mSpares.size() == kKept) {
      iconv_close(mSpares.front().handle);
      mSpares.erase(mSpares.begin());
    }
    mSpares.push_back({encoding, handle});
  }

 private:
  static constexpr size_t kKept = 4;
  struct Spare {
    uint32_t encoding;
    iconv_t handle;
  };
  std::vector<Spare> mSpares;
};

SpareConverters& Spares() {
  thread_local SpareConverters spares;
  return spares;
}

// A converter from or to UTF-32, opened once per thread and encoding (a converter
// keeps state and is not shared between threads).
class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { Close(); }
  // The converter for the encoding, in its initial state; nil when there is none.
  iconv_t For(uint32_t encoding, bool decoding) {
    if (encoding != mEncoding) {
      Close();
      mEncoding = encoding;
      const char* name = IconvNameOfCode(encoding);
      mHandle = name ? (decoding ? OpenDecoder(name) : iconv_open(name, "UTF-32LE")) : iconv_t(-1);
    }
    if (mHandle == iconv_t(-1)) return mHandle;
    iconv(mHandle, nullptr, nullptr, nullptr, nullptr);
    return mHandle;
  }

 private:
  void Close() {
    if (mHandle != iconv_t(-1)) iconv_close(mHandle);
    mHandle = iconv_t(-1);
  }
  uint32_t mEncoding = kEncodingUnknown;
  iconv_t mHandle = iconv_t(-1);
};

// The shared decoders of this thread: two, for the two texts of a comparison.
iconv_t Decoder(uint32_t encoding, int slot) {
  thread_local Converter decoders[2];
  return decoders[slot].For(encoding, true);
}

iconv_t Encoder(uint32_t encoding) {
  thread_local Converter encoder;
  return encoder.For(encoding, false);
}

uint32_t ReadUTF32(const char* bytes) {
  return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
         uint32_t(uint8_t(bytes[3])) << 24;
}

// The length of the escape sequence at p (ESC ( B, ESC $ B, ESC $ ( D and the like).
int32_t EscapeLength(const char* p, const char* end) {
  if (end - p >= 4 && p[1] == '$' && (p[2] == '(' || p[2] == ')')) return 4;
  return end - p >= 3 ? 3 : int32_t(end - p);
}

// The bytes of the character read from [from, to) of shifted text: its own bytes
// with the escapes that open it, but not an escape the converter read after it.
// A character after a shift back to ASCII starts after that shift, where text in
// the initial state starts: the shift closes what came before.
void ShiftedCharacter(const char* bytes, int32_t from, int32_t to, int32_t* start, int32_t* end) {
  const char* p = bytes + from;
  const char* const limit = bytes + to;
  const char* lastEscape = nullptr;
  while (p < limit && uint8_t(*p) == kEscape) {
    lastEscape = p;
    p += EscapeLength(p, limit);
  }
  const char* q = p;
  while (q < limit && uint8_t(*q) != kEscape) ++q;
  const bool toASCII = lastEscape && p - lastEscape == 3 && lastEscape[1] == '(' && lastEscape[2] == 'B';
  *start = toASCII && q - p == 1 ? int32_t(p - bytes) : from;
  *end = int32_t(q - bytes);
}

uint8_t Learn(uint32_t encoding) {
  if (encoding == kEncodingUTF16 || encoding == kEncodingASCII || !IconvNameOfCode(encoding) ||
      CaseTablesOfEncoding(encoding))
    return kByteText;
  iconv_t cd = iconv_open("UTF-32LE", IconvNameOfCode(encoding));
  if (cd == iconv_t(-1)) return kByteText;
  // Text is read by character when some byte leads in it, or when it shifts.
  if (encoding != kISO2022JP && !HasDBCSLeadBytes(encoding)) {
    iconv_close(cd);
    return kByteText;
  }
  uint8_t facts = kByCharacter;
  if (encoding != kISO2022JP) {
    bool asItself = true;
    for (int b = 0; b < 0x80 && asItself; ++b) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char byte = char(b), unit[4];
      char* in = &byte;
      char* cursor = unit;
      size_t inLeft = 1, outLeft = sizeof unit;
      asItself = iconv(cd, &in, &inLeft, &cursor, &outLeft) != size_t(-1) && outLeft == 0 &&
                 ReadUTF32(unit) == uint32_t(b);
    }
    if (asItself) facts |= kASCIIAsItself;
  }
  iconv_close(cd);
  return facts;
}

// Every converted encoding with two-byte characters has a code below kSlots.
TablePerEncoding<uint8_t> gFacts([](uint32_t encoding) -> const uint8_t* { return new uint8_t(Learn(encoding)); },
                                 nullptr);

uint8_t FactsOf(uint32_t encoding) { return encoding >= gFacts.kSlots ? kByteText : gFacts.Of(encoding); }

// The bytes of one code point written alone in the encoding, empty when the
// encoding has no such character.
std::string EncodeAlone(uint32_t encoding, uint32_t codePoint) {
  iconv_t cd = Encoder(encoding);
  if (cd == iconv_t(-1)) return std::string();
  char unit[4] = {char(codePoint & 0xFF), char(codePoint >> 8 & 0xFF), char(codePoint >> 16 & 0xFF),
                  char(codePoint >> 24)};
  char buffer[32];
  char* in = unit;
  size_t inLeft = sizeof unit;
  char* cursor = buffer;
  size_t outLeft = sizeof buffer;
  if (iconv(cd, &in, &inLeft, &cursor, &outLeft) == size_t(-1) || inLeft != 0) return std::string();
  if (iconv(cd, nullptr, nullptr, &cursor, &outLeft) == size_t(-1)) return std::string();
  return std::string(buffer, size_t(cursor - buffer));
}

// The length of the escape that opens a character written alone, and of the one
// that shifts back after it.
size_t OpeningEscape(const std::string& s) {
  if (s.size() < 3 || uint8_t(s[0]) != kEscape) return 0;
  return s[1] == '$' && s[2] == '(' ? 4 : 3;
}
size_t ClosingEscape(const std::string& s, size_t opening) {
  return s.size() >= opening + 3 && uint8_t(s[s.size() - 3]) == kEscape ? 3 : 0;
}

}  // namespace

CharacterReader::CharacterReader(const string& text) : CharacterReader(text, -1) {}

CharacterReader::CharacterReader(const string& text, int slot) : mText(text) {
  const uint32_t encoding = text.Encoding();
  const uint8_t facts = FactsOf(encoding);
  mShifted = encoding == kISO2022JP;
  // Shifted text without an escape (or SO) is ASCII throughout.
  mASCIIAsItself = (facts & kASCIIAsItself) != 0 ||
                   (mShifted && !memchr(text.CString(), kEscape, size_t(text.Length())) &&
                    !memchr(text.CString(), kShiftOut, size_t(text.Length())));
  if (slot >= 0) {
    mHandle = Decoder(encoding, slot);
  } else if (const char* name = IconvNameOfCode(encoding)) {
    mHandle = Spares().Take(encoding, name);
    mOwnsHandle = mHandle != iconv_t(-1);
  }
}

CharacterReader::~CharacterReader() {
  if (mOwnsHandle) Spares().Give(mText.Encoding(), static_cast<iconv_t>(mHandle));
}

KnownBoundary CharacterReader::Position() const {
  KnownBoundary here;
  here.offset = mAt;
  here.shift = mConverterShift;
  here.flags = uint8_t((mUnknownShift ? 1 : 0) | (mUnknownByShiftOut ? 2 : 0));
  return here;
}

void CharacterReader::RestartAt(const KnownBoundary& boundary) {
  mAt = boundary.offset;
  mConverterShift = boundary.shift;
  mUnknownShift = (boundary.flags & 1) != 0;
  mUnknownByShiftOut = (boundary.flags & 2) != 0;
  if (mHandle == iconv_t(-1)) return;
  iconv_t cd = static_cast<iconv_t>(mHandle);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (boundary.shift < 0) return;
  // The escape alone sets the converter's state and writes nothing.
  const char* bytes = mText.CString();
  char* in = const_cast<char*>(bytes + boundary.shift);
  size_t inLeft = size_t(EscapeLength(in, bytes + mText.Length()));
  char unit[4];
  char* cursor = unit;
  size_t outLeft = sizeof unit;
  tBytesOffered += inLeft;
  iconv(cd, &in, &inLeft, &cursor, &outLeft);
}

void CharacterReader::TookEscapes(int32_t from, int32_t to) {
  const char* bytes = mText.CString();
  for (int32_t at = to; at-- > from;) {
    if (uint8_t(bytes[at]) == kEscape) {
      mConverterShift = at;
      return;
    }
  }
}

bool CharacterReader::Next(TextCharacter* out) {
  if (!mShifted) return Read(out);
  const char* bytes = mText.CString();
  const int32_t n = mText.Length();
  if (mAt >= n) return false;
  const uint8_t first = uint8_t(bytes[mAt]);
  if (mUnknownShift && first != kEscape) {
    *out = {mAt, 1, kUndecodedByte + first};
    ++mAt;
    if (first == kShiftIn && mUnknownByShiftOut) mUnknownShift = false;
    return true;
  }
  if (!Read(out)) return false;
  if (out->code == kEscape) {
    // An escape the converter passes on as a character: the escape is read whole
    // (its intermediate bytes and final byte), and the converter is not given
    // what follows until the next escape.
    int32_t end = out->offset + out->length;
    while (end < n && uint8_t(bytes[end]) >= 0x20 && uint8_t(bytes[end]) <= 0x2F) ++end;
    if (end < n && uint8_t(bytes[end]) >= 0x30 && uint8_t(bytes[end]) <= 0x7E) ++end;
    *out = {out->offset, end - out->offset, kUndecodedByte + kEscape};
    mAt = end;
    mUnknownShift = true;
    mUnknownByShiftOut = false;
  } else if (out->code == kShiftOut || out->code == kUndecodedByte + kShiftOut) {
    out->code = kUndecodedByte + kShiftOut;
    mUnknownShift = true;
    mUnknownByShiftOut = true;
  } else if (first == kEscape && !(out->length == 1 && out->code == kUndecodedByte + kEscape)) {
    mUnknownShift = false;  // the converter took the escape
  }
  return true;
}

bool CharacterReader::Read(TextCharacter* out) {
  const char* bytes = mText.CString();
  const int32_t n = mText.Length();
  if (mAt >= n) return false;
  const uint8_t first = uint8_t(bytes[mAt]);
  iconv_t cd = static_cast<iconv_t>(mHandle);
  if ((mASCIIAsItself && first < 0x80) || cd == iconv_t(-1)) {
    *out = {mAt, 1, first < 0x80 && mASCIIAsItself ? first : kUndecodedByte + first};
    ++mAt;
    return true;
  }
  char unit[4];
  const char* const from = bytes + mAt;
  char* in = const_cast<char*>(from);
  char* cursor = unit;
  size_t outLeft = sizeof unit;
  int error = 0;
  // The converter is offered a few bytes at a time, more only while they hold no
  // whole character: it may work through all it is offered before it finds its
  // output full, which would make each step cost the rest of the text.
  for (size_t window = kWindow;; window *= 2) {
    const size_t remaining = size_t(bytes + n - in);
    size_t inLeft = remaining < window ? remaining : window;
    const bool everything = inLeft == remaining;
    tBytesOffered += inLeft;
    error = iconv(cd, &in, &inLeft, &cursor, &outLeft) == size_t(-1) ? errno : 0;
    if (outLeft == 0 || (error != 0 && error != EINVAL) || everything) break;
  }
  const int32_t used = int32_t(in - from);
  if (outLeft == 0) {
    int32_t start = mAt, end = mAt + used;
    const uint32_t code = ReadUTF32(unit);
    // An escape the converter passes on as a character sets no state.
    if (mShifted && !(code == kEscape && used == 1)) TookEscapes(mAt, mAt + used - 1);
    if (mShifted) ShiftedCharacter(bytes, mAt, mAt + used, &start, &end);
    if (end <= start) start = mAt, end = mAt + used;
    *out = {start, end - start, code};
    mAt = end;
    return true;
  }
  if (mShifted) TookEscapes(mAt, mAt + used);
  if (error == 0) {
    mAt = n;  // only shifts were left
    return false;
  }
  if (used > 0 && error != EILSEQ && error != EINVAL) {
    mAt += used;  // a shift, then a character that reads as more than one code point
    if (mAt >= n) return false;
    *out = {mAt, 1, kUndecodedByte + uint8_t(bytes[mAt])};
    ++mAt;
    return true;
  }
  // Escapes the converter took before the bad byte stay with the bad byte.
  const int32_t bad = mAt + used;
  *out = {mAt, used + 1, kUndecodedByte + uint8_t(bytes[bad])};
  mAt = bad + 1;
  return true;
}

uint64_t BytesOfferedToConverters() { return tBytesOffered; }
uint64_t ConvertersOpened() { return tConvertersOpened; }

uint32_t CaseBlindOrderOf(uint32_t code) { return code >= kUndecodedByte ? code : FoldUpper(code); }

bool ReadsByCharacter(uint32_t encoding) { return (FactsOf(encoding) & kByCharacter) != 0; }

bool IsShiftedEncoding(uint32_t encoding) { return encoding == kISO2022JP; }

std::vector<TextCharacter> CharactersOf(const string& text) {
  std::vector<TextCharacter> out;
  CharacterReader reader(text, 0);
  for (TextCharacter c; reader.Next(&c);) out.push_back(c);
  return out;
}

bool UTF8TwinOf(const string& text, string* twin) {
  std::string utf8;
  utf8.reserve(size_t(text.Length()));
  CharacterReader reader(text, 0);
  for (TextCharacter c; reader.Next(&c);) {
    if (c.code >= kUndecodedByte) return false;
    char encoded[8];
    utf8.append(encoded, size_t(UTF8Encode(c.code, encoded)));
  }
  *twin = string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8);
  return true;
}

std::string CaseBlindKeyBytes(const string& text) {
  std::string bytes;
  bytes.reserve(size_t(text.Length()));
  CharacterReader reader(text, 0);
  for (TextCharacter c; reader.Next(&c);) {
    if (c.code < kUndecodedByte) {
      char encoded[8];
      bytes.append(encoded, size_t(UTF8Encode(FoldUpper(c.code), encoded)));
    } else {
      bytes += '\xFF';  // never a byte of UTF-8
      bytes += char(c.code - kUndecodedByte);
    }
  }
  return bytes;
}

int CompareByCharacter(const string& a, const string& b) {
  CharacterReader x(a, 0), y(b, 1);
  for (;;) {
    TextCharacter p, q;
    const bool moreA = x.Next(&p), moreB = y.Next(&q);
    if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
    const uint32_t left = CaseBlindOrderOf(p.code), right = CaseBlindOrderOf(q.code);
    if (left != right) return left < right ? -1 : 1;
  }
}

string ChangeCaseByCharacter(const string& text, TextCase to) {
  const uint32_t encoding = text.Encoding();
  const char* bytes = text.CString();
  const DenseCaseTables& cases = DenseCaseData();
  std::string out;
  out.reserve(size_t(text.Length()));
  int32_t copied = 0;
  bool changed = false;
  std::unordered_map<uint32_t, std::string> alone;  // code point -> its bytes written alone
  auto encodeAlone = [&](uint32_t codePoint) -> const std::string& {
    auto it = alone.find(codePoint);
    if (it == alone.end()) it = alone.emplace(codePoint, EncodeAlone(encoding, codePoint)).first;
    return it->second;
  };
  bool atWordStart = true;
  CharacterReader reader(text, 0);
  for (TextCharacter c; reader.Next(&c);) {
    const bool upper = to == TextCase::kUpper || (to == TextCase::kTitle && atWordStart);
    atWordStart = IsUnicodeWhiteSpace(c.code);
    if (c.code > 0xFFFF) continue;
    const uint32_t mapped = upper ? cases.upper[c.code] : cases.lower[c.code];
    if (mapped == c.code) continue;
    const std::string& mate = encodeAlone(mapped);
    if (mate.empty()) continue;  // the encoding lacks the case mate: the character stays
    if (!IsShiftedEncoding(encoding)) {
      out.append(bytes + copied, size_t(c.offset - copied));
      out.append(mate);
    } else {
      // The mate takes the place of the character's own bytes only when it is
      // written in the same character set with as many bytes: the shifts around
      // it stay as they are.
      const std::string& self = encodeAlone(c.code);
      const size_t opening = OpeningEscape(mate), closing = ClosingEscape(mate, opening);
      const size_t payload = mate.size() - opening - closing;
      if (self.size() != mate.size() || self.compare(0, opening, mate, 0, opening) != 0 ||
          self.compare(self.size() - closing, closing, mate, mate.size() - closing, closing) != 0 ||
          size_t(c.length) < payload)
        continue;
      out.append(bytes + copied, size_t(c.offset + c.length - int32_t(payload) - copied));
      out.append(mate, opening, payload);
    }
    copied = c.offset + c.length;
    changed = true;
  }
  if (!changed) return string(bytes, uint32_t(text.Length()), encoding);
  out.append(bytes + copied, size_t(text.Length() - copied));
  return string(out.data(), uint32_t(out.size()), encoding);
}
