// Conversion of text between encodings through iconv, and the rules that bring
// two texts to one encoding before they are joined or compared.
#include "runtime/strings/TextEncodingUtil.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/EncodingTable.h"

namespace {

// The last conversion: converting the same record to the same target again is free.
string gLastSource;
string gLastResult;
uint32_t gLastSourceEncoding = 0;

uint32_t gSystemEncoding = kEncodingUnknown;

// What an input byte that cannot be read, or a character the target lacks,
// becomes: "?" in the target's own code units, so that UTF-16 and UTF-32 text
// stays aligned and EBCDIC text gets its question mark.
struct Replacement {
  const char* bytes;
  size_t size;
};

Replacement ReplacementFor(uint32_t to) {
  if (IsUTF16Family(to)) return {"?\0", 2};
  switch (to) {
    case kEncodingUTF32: return {"?\0\0\0", 4};
    case 0x0C01:
    case 0x0C02: return {"\x6F", 1};
    default: return {"?", 1};
  }
}

// Where converted bytes go: the cursor and the room left after it.
struct Output {
  char* cursor;
  size_t left;
};

enum class ConversionEnd { kDone, kByCharacter, kFailed };

// Opened converters, closed when the conversion ends.
class Converter {
 public:
  Converter(const char* to, const char* from) : mHandle(iconv_open(to, from)) {}
  ~Converter() {
    if (Opened()) iconv_close(mHandle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Opened() const { return mHandle != iconv_t(-1); }
  // Converts what it can; false with errno set where it stopped.
  bool Convert(char** in, size_t* inLeft, Output* out) {
    return iconv(mHandle, in, inLeft, &out->cursor, &out->left) != size_t(-1);
  }
  // Writes out what the converter holds back and returns it to its initial
  // state: a combining decoder (CP1258) still holds the last character, and a
  // stateful target (ISO-2022-JP) must shift back to ASCII.
  bool Finish(Output* out) { return iconv(mHandle, nullptr, nullptr, &out->cursor, &out->left) != size_t(-1); }

 private:
  iconv_t mHandle;
};

// The text in one step; kByCharacter at the first byte the converter cannot
// read or character the target lacks.
ConversionEnd ConvertWhole(char* in, size_t inLeft, const char* from, const char* to, Output* out) {
  Converter cd(to, from);
  if (!cd.Opened()) return ConversionEnd::kFailed;
  if (!cd.Convert(&in, &inLeft, out))
    return errno == EILSEQ || errno == EINVAL ? ConversionEnd::kByCharacter : ConversionEnd::kFailed;
  return cd.Finish(out) ? ConversionEnd::kDone : ConversionEnd::kFailed;
}

// The source read into code points and the code points written in the target:
// a byte the source cannot read becomes one "?", and so does a character the
// target lacks, whatever the number of bytes that spell it.
class CharacterPipe {
 public:
  CharacterPipe(const char* from, const char* to, Replacement replacement)
      : mDecoder(kCodePoints, from), mEncoder(to, kCodePoints), mReplacement(replacement) {}
  bool Opened() const { return mDecoder.Opened() && mEncoder.Opened(); }

  ConversionEnd Run(char* in, size_t inLeft, Output* out) {
    while (inLeft > 0) {
      if (mDecoder.Convert(&in, &inLeft, &mPoints)) break;
      if (errno == E2BIG) {
        if (!Drain(out)) return ConversionEnd::kFailed;
        continue;
      }
      // A byte that is not (or only the start of) a character of the source.
      if (mPoints.left < kRoomForBadByte && !Drain(out)) return ConversionEnd::kFailed;
      if (!mDecoder.Finish(&mPoints)) return ConversionEnd::kFailed;
      memcpy(mPoints.cursor, kQuestionMark, 4);
      mPoints.cursor += 4;
      mPoints.left -= 4;
      ++in;
      --inLeft;
    }
    if (mPoints.left < kRoomForBadByte && !Drain(out)) return ConversionEnd::kFailed;
    if (!mDecoder.Finish(&mPoints) || !Drain(out) || !mEncoder.Finish(out)) return ConversionEnd::kFailed;
    return ConversionEnd::kDone;
  }

 private:
  static constexpr const char* kCodePoints = "UTF-32LE";
  static constexpr const char kQuestionMark[4] = {'?', 0, 0, 0};
  // What the decoder may still hold when it finishes, and the "?" after it.
  static constexpr size_t kRoomForBadByte = 64;

  // Writes the code points read so far in the target.
  bool Drain(Output* out) {
    char* p = mBuffer;
    size_t left = size_t(mPoints.cursor - mBuffer);
    while (left > 0) {
      if (mEncoder.Convert(&p, &left, out)) break;
      if (errno != EILSEQ) return false;  // the output is full
      if (!mEncoder.Finish(out) || out->left < mReplacement.size) return false;
      memcpy(out->cursor, mReplacement.bytes, mReplacement.size);
      out->cursor += mReplacement.size;
      out->left -= mReplacement.size;
      p += 4;
      left -= 4;
    }
    mPoints = Output{mBuffer, sizeof mBuffer};
    return true;
  }

  Converter mDecoder, mEncoder;
  Replacement mReplacement;
  char mBuffer[4096];
  Output mPoints{mBuffer, sizeof mBuffer};
};

ConversionEnd ConvertByCharacter(char* in, size_t inLeft, const char* from, const char* to,
                                 Replacement replacement, Output* out) {
  CharacterPipe pipe(from, to, replacement);
  return pipe.Opened() ? pipe.Run(in, inLeft, out) : ConversionEnd::kFailed;
}

// Blocks up to this size live in the heap, where giving back their tail is a
// cheap split; larger ones are mappings of their own whose tail, never written,
// holds address space but no memory, and is kept rather than remapped.
constexpr size_t kShrinkLimit = 1 << 20;

// Ends a record of the given capacity after its first len bytes, marked with
// an encoding; nil for 0 bytes.
stringStorage* ShrinkRecord(stringStorage* s, size_t capacity, uint32_t len, uint32_t encoding) {
  if (len == 0) {
    stringStorage::RemoveReference(s);
    return nullptr;
  }
  if (capacity <= kShrinkLimit) {
    DropCharacterBoundaries(s);
    auto* shrunk = static_cast<stringStorage*>(realloc(s, sizeof(stringStorage) + size_t(len) + 2));
    if (shrunk) s = shrunk;
  }
  s->buffer = reinterpret_cast<char*>(s + 1);
  s->bufferSize = int32_t(len + 2);
  s->length = int32_t(len);
  s->encoding = encoding;
  s->buffer[0] = char(len <= 255 ? len : 255);
  s->buffer[len + 1] = 0;
  return s;
}

}  // namespace

bool IsASCIICompatible(uint32_t encoding) {
  return !IsUTF16Family(encoding) && encoding != kEncodingUTF32 && encoding != 0x0C01 && encoding != 0x0C02;
}

bool SevenBitTextIsASCII(uint32_t encoding) { return IsASCIICompatible(encoding) && encoding != 0x0820; }

const char* IconvNameForEncoding(uint32_t encoding) {
  if (encoding == kEncodingUnknown) encoding = GetSystemEncoding();
  return IconvNameOfCode(encoding);
}

stringStorage* ConvertTextUnix(stringStorage* record, uint32_t from, uint32_t to) {
  const char* fromName = IconvNameForEncoding(from);
  const char* toName = IconvNameForEncoding(to);
  if (!record || !fromName || !toName) {
    stringStorage::AddReference(record);
    return record;
  }
  // glibc's "UTF32" writes its byte-order mark only along with the first
  // character it converts, so a text that starts with an invalid byte would get
  // its "?" before the mark. Writing the mark here and converting to the
  // little-endian form gives the same bytes on this little-endian host.
  const bool utf32 = to == kEncodingUTF32;
  const size_t capacity = 4 * size_t(record->length) + 4;
  if (capacity > size_t(INT32_MAX) - 64) {  // no record can hold the result
    stringStorage::AddReference(record);
    return record;
  }
  const char* targetName = utf32 ? "UTF-32LE" : toName;
  // The result is converted straight into a record of the largest size it can
  // take, whose unused tail then goes back to the allocator: no second copy.
  stringStorage* converted = stringStorage::Allocate(uint32_t(capacity));
  char* const out = converted->Text();
  const size_t mark = utf32 ? 4 : 0;
  if (utf32) memcpy(out, "\xFF\xFE\0\0", 4);
  Output output{out + mark, capacity - mark};
  // Text the converter takes whole goes through in one step; text with a byte it
  // cannot read or a character the target lacks is converted again a character
  // at a time.
  ConversionEnd end = ConvertWhole(record->buffer + 1, size_t(record->length), fromName, targetName, &output);
  if (end == ConversionEnd::kByCharacter) {
    output = Output{out + mark, capacity - mark};
    end = ConvertByCharacter(record->buffer + 1, size_t(record->length), fromName, targetName,
                             ReplacementFor(to), &output);
  }
  if (end != ConversionEnd::kDone) {
    stringStorage::RemoveReference(converted);
    stringStorage::AddReference(record);
    return record;
  }
  char* const cursor = output.cursor;
  return ShrinkRecord(converted, capacity, uint32_t(cursor - out), to);
}

bool ReadBytesAfter(uint32_t encoding, const uint8_t* prefix, int32_t prefixBytes, ByteReading reads[256]) {
  for (int b = 0; b < 256; ++b) reads[b] = kNoCharacter;
  const char* name = IconvNameForEncoding(encoding);
  if (!name || prefixBytes < 0 || prefixBytes > 3) return false;
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == iconv_t(-1)) return false;
  char in[4];
  if (prefixBytes > 0) std::memcpy(in, prefix, size_t(prefixBytes));
  for (int b = 0; b < 256; ++b) {
    in[prefixBytes] = char(b);
    char out[32];
    char* inp = in;
    char* outp = out;
    size_t inLeft = size_t(prefixBytes) + 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    reads[b] = rc != size_t(-1) && inLeft == 0 ? kWholeCharacters
               : rc == size_t(-1) && errno == EINVAL ? kIncomplete
                                                     : kNoCharacter;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state for the next byte
  }
  iconv_close(cd);
  return true;
}

string ConvertEncodingUncached(const string& text, uint32_t target) {
  uint32_t from = text.Encoding();
  if (target == kEncodingUnknown || text.IsEmpty() || from == kEncodingUnknown || from == target) return text;
  if (target >= 0x0100 && target <= 0x0200) return string::Adopt(ConvertTextUnix(text.Storage(), from, target));
  // 7-bit text needs no change of bytes between ASCII-compatible encodings.
  if (SevenBitTextIsASCII(from) && IsASCIICompatible(target) && (from == kEncodingASCII || text.ContainsOnlyASCII()))
    return string(text.CString(), uint32_t(text.Length()), target);
  return string::Adopt(ConvertTextUnix(text.Storage(), from, target));
}

string ConvertEncoding(const string& text, uint32_t target) {
  uint32_t from = text.Encoding();
  if (target == kEncodingUnknown || text.IsEmpty() || from == kEncodingUnknown || from == target) return text;
  // A record can be relabelled in place: the remembered source counts only
  // while it still carries the encoding it was converted from.
  if (text.Storage() == gLastSource.Storage() && from == gLastSourceEncoding && !gLastResult.IsEmpty() &&
      gLastResult.Encoding() == target)
    return gLastResult;
  gLastSource = text;
  gLastSourceEncoding = from;
  gLastResult = ConvertEncodingUncached(text, target);
  return gLastResult;
}

uint32_t CommonEncoding(uint32_t a, uint32_t b, bool allowFallback) {
  auto asciiOrUTF8 = [](uint32_t e) { return e == kEncodingASCII || e == kEncodingUTF8; };
  if (a == b) return a;
  if (asciiOrUTF8(a) && asciiOrUTF8(b)) return kEncodingUTF8;
  if (a == kEncodingASCII && IsASCIICompatible(b)) return b;
  if (b == kEncodingASCII && IsASCIICompatible(a)) return a;
  if (!allowFallback) return kEncodingUnknown;
  if ((a == kEncodingUTF16 || b == kEncodingUTF16) && a != kEncodingUTF8 && b != kEncodingUTF8)
    return kEncodingUTF16;
  return kEncodingUTF8;
}

uint32_t ConvertToSameEncoding(string* s1, string* s2) {
  if (!s1 || !s2) {
    ReportFailedAssertion("../Universal/TextEncodingUtil", 1243, "s1 and s2");
    return kEncodingUnknown;
  }
  if (s1->IsEmpty()) return s2->IsEmpty() ? uint32_t(kEncodingASCII) : s2->Encoding();
  if (s2->IsEmpty()) return s1->Encoding();
  uint32_t a = s1->Encoding(), b = s2->Encoding();
  if (a == b) return a;
  if (a == kEncodingUnknown || b == kEncodingUnknown) return kEncodingUnknown;
  uint32_t common = CommonEncoding(a, b, false);
  if (common != kEncodingUnknown) return common;
  uint32_t target =
      ((a == kEncodingUTF16 || b == kEncodingUTF16) && a != kEncodingUTF8 && b != kEncodingUTF8)
          ? uint32_t(kEncodingUTF16)
          : uint32_t(kEncodingUTF8);
  for (string* s : {s1, s2}) {
    if (s->Encoding() == target) continue;
    string converted = ConvertEncoding(*s, target);
    // A conversion that could not be made answers its text unchanged, still in
    // its own encoding: joining that under the target's label would mix encodings.
    if (converted.IsEmpty() || converted.Encoding() != target) return kEncodingUnknown;
    *s = converted;
  }
  return target;
}

uint32_t GetEncodingFromFont(const char* fontName) { return kEncodingUTF8; }

uint32_t GetSystemEncoding() {
  if (gSystemEncoding == kEncodingUnknown) gSystemEncoding = GetEncodingFromFont("System");
  return gSystemEncoding;
}

string ConvertToSystemEncoding(const string& text) {
  static const uint32_t target = GetEncodingFromFont("System");
  return ConvertEncoding(text, target);
}
