// The string record and the string value class: allocation, construction,
// concatenation with the encoding rules, byte substrings, trims and comparison.
#include "runtime/strings/StringStorage.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/FallibleAllocation.h"
#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/StringCriticalSection.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "runtime/strings/UTF8.h"
#include "runtime/strings/UnicodeCase.h"
#include "runtime/strings/VectorStuff.h"

namespace {

// Text is kept in reference-counted records, each one heap block holding a header, a length byte,
// the text and a zero byte; a null record is the empty string. String values share records, and a
// change is made in place only when the count is 1, otherwise on a new record. Joining texts of
// equal encoding copies their bytes, while differing encodings first go through
// ConvertToSameEncoding. Whatever changes or frees a record's bytes must first drop its character
// boundaries. Lengths and positions count bytes throughout, not characters.
const char kStringSource[] = "../Universal/VORNstring";

// The empty string's Pascal view is 256 zero bytes; its wide view follows them.
struct NullViews {
  unsigned char pstring[256];
  wchar_t wstring[1];
};
const NullViews gNullViews = {};

// Records are made and freed on the thread holding the runtime's baton only.
int32_t gLiveStringRecords = 0;

}  // namespace

const unsigned char kNullPString[256] = {};
const wchar_t* const kNullWString = gNullViews.wstring;

// This answer picks the branch in ConstructFromWString: false stores wide text as UTF-16 units,
// true would copy it as four-byte units.
extern "C" bool UseUTF32ForWideStrings() { return false; }

void InitializeStringCriticalSection() {}
void deleteStringCriticalSection() {}

// ---------------------------------------------------------------------------
// Record

void stringStorage::RemoveReference(stringStorage* s) {
  if (s && --s->refCount == 0) {
    --gLiveStringRecords;
    // Boundaries go before the block is freed, since malloc may give the same address to the next
    // record.
    DropCharacterBoundaries(s);
    free(s);
  }
}

int32_t LiveStringRecordCount() { return gLiveStringRecords; }

const unsigned char* stringStorage::PString(const stringStorage* s) {
  return s ? reinterpret_cast<const unsigned char*>(s->buffer) : kNullPString;
}

namespace {

// A record of len bytes in the block (nil for none), set up as Allocate describes.
stringStorage* StartRecord(void* block, uint32_t len) {
  auto* s = static_cast<stringStorage*>(block);
  if (!s) return nullptr;
  ++gLiveStringRecords;
  s->refCount = 1;
  // The text area starts right behind the header in the same block, so a single free releases
  // both.
  s->buffer = reinterpret_cast<char*>(s + 1);
  // The two extra bytes are the length byte at index 0 and the zero after the text at index len +
  // 1.
  s->bufferSize = int32_t(len + 2);
  s->length = int32_t(len);
  s->encoding = kEncodingUnknown;
  // The length byte stops at 255, so a 300-byte text shows 255 there and its true size only in
  // length.
  s->buffer[0] = char(len <= 255 ? len : 255);
  // Index len is the last text byte, not the terminator. Earlier text bytes are left unset here,
  // and whoever asked for the record must fill them.
  s->buffer[len] = 0;
  s->buffer[len + 1] = 0;
  return s;
}

}  // namespace

stringStorage* stringStorage::Allocate(uint32_t len) {
  // A zero length answers null, which callers must take as the empty string and not as a failure.
  if (len == 0) return nullptr;
  stringStorage* s = StartRecord(malloc(sizeof(stringStorage) + size_t(len) + 2), len);
  if (!s) abort();  // an exhausted heap leaves nothing to report with
  return s;
}

// Unlike Allocate this does not abort, so null can mean an empty request, a text that is too long
// or a lack of memory.
stringStorage* stringStorage::TryAllocate(uint32_t len) {
  // A longer text has no record (its buffer size, length + 2, is an int32_t),
  // and its block size would wrap in a 32-bit size_t.
  if (len == 0 || len > kLongestRecordText) return nullptr;
  return StartRecord(AllocateOrNull(sizeof(stringStorage) + size_t(len) + 2), len);
}

stringStorage* stringStorage::FromBytes(const void* bytes, uint32_t len, uint32_t encoding) {
  stringStorage* s = Allocate(len);
  if (!s) return nullptr;
  // With null bytes the record is still made at full length, and the caller has to write the text.
  if (bytes) memmove(s->buffer + 1, bytes, len);
  s->buffer[len + 1] = 0;
  s->encoding = encoding;
  return s;
}

namespace {

// A new record of two byte runs, a's first.
stringStorage* Join(const stringStorage* a, const stringStorage* b, uint32_t encoding) {
  uint32_t la = uint32_t(stringStorage::Length(a)), lb = uint32_t(stringStorage::Length(b));
  stringStorage* r = stringStorage::Allocate(la + lb);
  if (!r) return nullptr;
  // A side of length 0 is not read, so either record may be null. Only length and the bytes from
  // buffer + 1 are used, which lets callers pass a temporary header from the stack.
  if (la) memcpy(r->buffer + 1, a->buffer + 1, la);
  if (lb) memcpy(r->buffer + 1 + la, b->buffer + 1, lb);
  r->encoding = encoding;
  return r;
}

string CopyBytes(const stringStorage* s, uint32_t start, uint32_t n) {
  // The cut is made at byte positions and keeps the source's encoding label, so a start or length
  // inside a multi-byte character splits it.
  return string::Adopt(stringStorage::FromBytes(s->buffer + 1 + start, n, s->encoding));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------------------
// Value class

string::string(const char* literal) : mStorage(nullptr) {
  if (literal) mStorage = stringStorage::FromBytes(literal, uint32_t(strlen(literal)), kEncodingASCII);
}

string::string(const char* bytes, uint32_t len, uint32_t encoding)
    : mStorage(stringStorage::FromBytes(bytes, len, encoding)) {}

string& string::operator=(const string& other) {
  // The new reference is taken before the old one is dropped; in a self-assignment the other order
  // could free the record still in use.
  stringStorage::AddReference(other.mStorage);
  stringStorage::RemoveReference(mStorage);
  mStorage = other.mStorage;
  return *this;
}

string& string::operator=(string&& other) noexcept {
  // Moving a string onto itself would otherwise release its record and leave it empty.
  if (this != &other) {
    stringStorage::RemoveReference(mStorage);
    mStorage = other.mStorage;
    other.mStorage = nullptr;
  }
  return *this;
}

void string::AllocateBuffer(uint32_t len) {
  stringStorage::RemoveReference(mStorage);
  mStorage = stringStorage::Allocate(len);
}

void string::ConstructFromBuffer(const char* bytes, uint32_t len) {
  // The bytes are copied before the old record is released, because they may lie inside it.
  stringStorage* s = stringStorage::FromBytes(bytes, len, kEncodingUnknown);
  stringStorage::RemoveReference(mStorage);
  mStorage = s;
}

void string::ConstructFromBuffer(const stringStorage* other) {
  ConstructFromBuffer(other->buffer + 1, uint32_t(other->length));
}

void string::ConstructFromWString(const wchar_t* text, uint32_t count) {
  stringStorage* s = nullptr;
  if (count > 0 && UseUTF32ForWideStrings()) {
    s = stringStorage::Allocate(4 * count);
    memcpy(s->buffer + 1, text, 4 * size_t(count));
    s->encoding = kEncodingUTF32;
  } else if (count > 0) {
    // Characters beyond U+FFFF become surrogate pairs.
    uint32_t units = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t c = uint32_t(text[i]);
      // This first pass sizes the record exactly, so its test must match the one in the writing
      // pass; a mismatch would overrun the record or leave its end unset.
      units += (c > 0xFFFF && c <= 0x10FFFF) ? 2 : 1;
    }
    s = stringStorage::Allocate(2 * units);
    auto* out = reinterpret_cast<unsigned char*>(s->buffer + 1);
    auto put = [&out](uint32_t unit) {
      uint16_t u = uint16_t(unit);
      // Text begins one byte past the aligned header, at an odd address, so units are copied with
      // memcpy and not stored through a 16-bit pointer.
      memcpy(out, &u, 2);
      out += 2;
    };
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t c = uint32_t(text[i]);
      if (c > 0xFFFF && c <= 0x10FFFF) {
        // For U+1F600 the remainder is 0xF600: its upper bits 0x3D give 0xD83D and its low ten
        // bits 0x200 give 0xDE00.
        c -= 0x10000;
        put(0xD800 | (c >> 10));
        put(0xDC00 | (c & 0x3FF));
      } else {
        put(c);
      }
    }
    s->encoding = kEncodingUTF16;
  }
  stringStorage::RemoveReference(mStorage);
  mStorage = s;
}

void string::ConstructFromUTF16String(const unsigned short* text, long count) {
  // count is in 16-bit units and doubled to bytes; zero or a negative count makes the string
  // empty.
  stringStorage* s = count > 0 ? stringStorage::FromBytes(text, uint32_t(2 * count), kEncodingUTF16)
                               : nullptr;
  stringStorage::RemoveReference(mStorage);
  mStorage = s;
}

const wchar_t* string::WString() const {
  if (!mStorage) return kNullWString;
  // Only text labelled UTF-16 has a wide view. Any other label is reported and the empty view
  // returned, with no conversion tried.
  if (mStorage->encoding != kEncodingUTF16) {
    ReportFailedAssertion(kStringSource, 682, "0");
    return kNullWString;
  }
  return reinterpret_cast<const wchar_t*>(mStorage->buffer + 1);
}

string::operator wchar_t*() const {
  return const_cast<wchar_t*>(mStorage ? reinterpret_cast<const wchar_t*>(mStorage->buffer + 1)
                                       : kNullWString);
}

bool string::ContainsOnlyASCII() const {
  if (!mStorage) return true;
  // A byte test would mislead for UTF-16: U+4E2D consists of 0x4E and 0x2D, both below 0x80.
  if (IsUTF16Family(mStorage->encoding)) return false;
  return VectorStuff()->ContainsOnlyLowBytes(mStorage->buffer + 1, size_t(mStorage->length));
}

string string::GetUTF8String() const {
  if (!mStorage || mStorage->encoding == kEncodingUTF8) return *this;
  return ConvertEncoding(*this, kEncodingUTF8);
}

string string::GetUTF16String() const {
  if (!mStorage || mStorage->encoding == kEncodingUTF16) return *this;
  if (mStorage->encoding == kEncodingUnknown) {
    // Text of unknown encoding is taken to be in the system encoding; the record
    // itself keeps its unknown label.
    return Adopt(ConvertTextUnix(mStorage, GetSystemEncoding(), kEncodingUTF16));
  }
  return ConvertEncoding(*this, kEncodingUTF16);
}

// Appends bytes to a record that only this string holds, growing its block
// geometrically: nobody else can see the record change, and a run of appends
// costs linear time. The block's real size comes from the allocator, so the
// record keeps its layout (buffer size = length + 2).
void string::AppendInPlace(const char* bytes, uint32_t n) {
  // Done before realloc, while the record still has the address its boundaries were noted under.
  DropCharacterBoundaries(mStorage);
  uint32_t length = uint32_t(mStorage->length);
  size_t need = sizeof(stringStorage) + size_t(length) + n + 2;
  if (malloc_usable_size(mStorage) < need) {
    // In s += s the bytes lie in the block that realloc may move, so their offset is kept and the
    // pointer rebuilt afterwards.
    bool fromSelf = bytes >= mStorage->buffer && bytes < mStorage->buffer + length + 2;
    size_t offset = fromSelf ? size_t(bytes - mStorage->buffer) : 0;
    // Half as much again is requested: a need of 100 bytes asks for 150, so the next short appends
    // find room without another realloc.
    auto* grown = static_cast<stringStorage*>(realloc(mStorage, need + need / 2));
    if (!grown) abort();  // an exhausted heap leaves nothing to report with
    mStorage = grown;
    // buffer points into its own block and would still refer to the old place after a move.
    mStorage->buffer = reinterpret_cast<char*>(mStorage + 1);
    if (fromSelf) bytes = mStorage->buffer + offset;
  }
  // The new bytes start over the old terminator; a fresh one is written below once the length is
  // known.
  memmove(mStorage->buffer + 1 + length, bytes, n);
  length += n;
  mStorage->length = int32_t(length);
  mStorage->bufferSize = int32_t(length + 2);
  mStorage->buffer[0] = char(length <= 255 ? length : 255);
  mStorage->buffer[length + 1] = 0;
}

string& string::operator+=(const string& other) {
  if (!other.mStorage) return *this;
  // An empty left side takes a copy, not a shared reference, so its record has a count of 1 and
  // the next append can grow it in place.
  if (!mStorage) {
    *this = CopyBytes(other.mStorage, 0, uint32_t(other.mStorage->length));
  } else if (mStorage->encoding == other.mStorage->encoding) {
    // A shared record must not change under its other holders, so then the joined text goes into a
    // new record.
    if (mStorage->refCount == 1) AppendInPlace(other.mStorage->buffer + 1, uint32_t(other.mStorage->length));
    else *this = Adopt(Join(mStorage, other.mStorage, mStorage->encoding));
  } else {
    *this = *this + other;
  }
  return *this;
}

string& string::operator+=(const char* text) {
  size_t n = text ? strlen(text) : 0;
  if (n == 0) return *this;
  if (mStorage && mStorage->refCount == 1) {
    // The bytes are added without conversion and take on the record's encoding label.
    AppendInPlace(text, uint32_t(n));
    return *this;
  }
  stringStorage tail{};
  // Join reads from buffer + 1, so buffer is set one before the text. This header only borrows the
  // text and must never be reference-counted or freed.
  tail.buffer = const_cast<char*>(text) - 1;
  tail.length = int32_t(n);
  uint32_t encoding = mStorage ? mStorage->encoding : kEncodingUnknown;
  *this = Adopt(Join(mStorage, &tail, encoding));
  return *this;
}

char* string::MutableChar(int pos) {
  static char scratch;
  // Positions outside the text get this shared byte, reset on each call, so a write through the
  // pointer touches no record.
  scratch = 0;
  if (!mStorage) {
    if (pos != 0) ReportFailedAssertion(kStringSource, 812, "not pos");
    return &scratch;
  }
  if (pos < 0 || pos >= mStorage->length) {
    ReportFailedAssertion(kStringSource, 803, "not (pos < 0 || pos >= Length())");
    return &scratch;
  }
  // A shared record is copied first, so the caller's write shows only in this string. The pointer
  // should be used at once, as a later copy of the string shares the record again.
  if (mStorage->refCount != 1) *this = CopyBytes(mStorage, 0, uint32_t(mStorage->length));
  DropCharacterBoundaries(mStorage);
  return mStorage->buffer + 1 + pos;
}

namespace {

int CompareRecords(const string& a, const string& b, bool withCase) {
  if (a.Storage() == b.Storage()) return 0;
  // Empty strings count as ASCII, since they have no record to hold a label.
  uint32_t ea = a.IsEmpty() ? uint32_t(kEncodingASCII) : a.Encoding();
  uint32_t eb = b.IsEmpty() ? uint32_t(kEncodingASCII) : b.Encoding();
  string ca = a, cb = b;
  // If either encoding is unknown, the bytes are compared as they stand. Conversion works on the
  // local copies, so the caller's strings keep their records.
  if (ea != eb && ea != kEncodingUnknown && eb != kEncodingUnknown) ConvertToSameEncoding(&ca, &cb);
  return withCase ? ustrcmp(ca.CString(), ca.Length(), cb.CString(), cb.Length())
                  : ustrcmpi(ca.CString(), ca.Length(), cb.CString(), cb.Length());
}

}  // namespace

int string::Compare(const string& other) const { return CompareRecords(*this, other, false); }
int string::CompareWithCase(const string& other) const { return CompareRecords(*this, other, true); }
// Unlike the overload above, this one ignores encodings and ends at the first zero byte; a null
// text counts as empty.
int string::CompareWithCase(const char* text) const { return strcmp(CString(), text ? text : ""); }

// ---------------------------------------------------------------------------
// Free functions

string operator+(const string& a, const string& b) {
  // With one side empty the other comes back as it is, sharing its record and keeping its label.
  if (b.IsEmpty()) return a;
  if (a.IsEmpty()) return b;
  if (a.Encoding() == b.Encoding())
    return string::Adopt(Join(a.Storage(), b.Storage(), CommonEncoding(a.Encoding(), b.Encoding(), false)));
  string ca = a, cb = b;
  uint32_t encoding = ConvertToSameEncoding(&ca, &cb);
  return string::Adopt(Join(ca.Storage(), cb.Storage(), encoding));
}

string operator+(const string& s, char c) {
  stringStorage one{};
  // The first byte stands in for the length byte, which Join skips.
  char bytes[2] = {0, c};
  one.buffer = bytes;
  one.length = 1;
  uint32_t encoding = kEncodingUnknown;
  // A byte from 0x80 up has no character known from itself alone, so the whole result is labelled
  // unknown, whatever encoding s had.
  if (static_cast<unsigned char>(c) < 0x80)
    encoding = s.IsEmpty() ? uint32_t(kEncodingASCII) : CommonEncoding(s.Encoding(), kEncodingASCII, false);
  return string::Adopt(Join(s.Storage(), &one, encoding));
}

string left(const string& s, int n) {
  if (n <= 0) return string();
  if (n < s.Length()) return CopyBytes(s.Storage(), 0, uint32_t(n));
  return s;
}

string right(const string& s, int n) {
  if (n <= 0) return string();
  // When n reaches the length, s itself is returned and no record is copied.
  if (n < s.Length()) return CopyBytes(s.Storage(), uint32_t(s.Length() - n), uint32_t(n));
  return s;
}

string mid(const string& s, int start) {
  if (start < 0) start = 0;
  if (start >= s.Length()) return string();
  if (start == 0) return s;
  return CopyBytes(s.Storage(), uint32_t(start), uint32_t(s.Length() - start));
}

string mid(const string& s, int start, int n) {
  if (start < 0) {
    // The part before the text is taken off the count: start -2 with n 5 becomes start 0 with n 3.
    n += start;
    start = 0;
  }
  int length = s.Length();
  if (n <= 0 || start >= length) return string();
  if (start == 0 && n == length) return s;
  // Comparing with length - start avoids the sum start + n, which could overflow for a very large
  // n.
  if (n > length - start) n = length - start;
  return CopyBytes(s.Storage(), uint32_t(start), uint32_t(n));
}

string ltrim(const string& s) {
  const char* p = s.CString();
  int length = s.Length(), i = 0;
  while (i < length && IsBlank(p[i])) ++i;
  // Without leading blanks the same record is shared; text of blanks alone gives the empty string
  // through mid.
  return i == 0 ? s : mid(s, i);
}

string rtrim(const string& s) {
  const char* p = s.CString();
  int length = s.Length(), n = length;
  while (n > 0 && IsBlank(p[n - 1])) --n;
  return n == length ? s : left(s, n);
}

string trim(const string& s) { return ltrim(rtrim(s)); }

string UnicodeChar(unsigned long codePoint, unsigned long encoding) {
  if (encoding == kEncodingUTF16) {
    uint16_t units[2];
    long count = 1;
    if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
      unsigned long c = codePoint - 0x10000;
      units[0] = uint16_t(0xD800 | (c >> 10));
      units[1] = uint16_t(0xDC00 | (c & 0x3FF));
      count = 2;
    } else {
      // Values above 0x10FFFF also come here and keep only their low 16 bits.
      units[0] = uint16_t(codePoint);
    }
    string r;
    r.ConstructFromUTF16String(units, count);
    return r;
  }
  // Four bytes for the longest sequence and one for the zero byte that UTF8Encode adds.
  char bytes[5];
  int n = UTF8Encode(uint32_t(codePoint), bytes);
  // Above 0x1FFFFF the encoder answers 0 bytes, which makes this string empty.
  string utf8(bytes, uint32_t(n), kEncodingUTF8);
  if (encoding == kEncodingUTF8) return utf8;
  return ConvertEncoding(utf8, uint32_t(encoding));
}

int UnicodeCharCompare(unsigned long a, unsigned long b, unsigned char fold) {
  if (a == b) return 0;
  if (fold) {
    // Both sides are mapped the same way, so the order is that of the upper-case code points.
    a = UnicodeCharToUpper(uint32_t(a));
    b = UnicodeCharToUpper(uint32_t(b));
  }
  // The values are unsigned, so a difference could not carry the sign; comparing them can.
  return a < b ? -1 : (a > b ? 1 : 0);
}
