// The runtime's C-string, memory and comparison wrappers, and numbers to text.
#include "runtime/strings/UStr.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Thin wrappers over the C library sit beside hand-written comparisons, number formatting and byte
// packing. Comparisons given lengths run through CompareRuns with a fold function and look past
// zero bytes; those without lengths end at the first zero byte. The text-making functions format
// into a stack buffer and return a string by value, and nothing here keeps state between calls.
size_t ustrlen(const char* s) { return strlen(s); }
char* ustrcpy(char* destination, const char* source) { return strcpy(destination, source); }
int ustrcmp(const char* a, const char* b) { return strcmp(a, b); }

namespace {

// Byte runs of different lengths: compared up to the shorter one, then the shorter sorts first.
template <typename Fold>
int CompareRuns(const char* a, long lengthA, const char* b, long lengthB, Fold fold) {
  long n = lengthA < lengthB ? lengthA : lengthB;
  for (long i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so those from 0x80 up sort after ASCII even where char is
    // signed.
    unsigned char ca = fold(static_cast<unsigned char>(a[i]));
    unsigned char cb = fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca > cb ? 1 : -1;
  }
  // With no difference found the lengths decide: "ab" against "abc" compares two equal bytes and
  // answers -1.
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

unsigned char Same(unsigned char c) { return c; }

int NilOrder(const char* a, const char* b) {
  // Nil sorts before any text, even empty text. Callers come here only when at least one pointer
  // is nil, so the last line need not compare contents.
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

}  // namespace

// Runs compare over their whole lengths: zero bytes inside the text do not end
// the comparison.
int ustrcmp(const char* a, long lengthA, const char* b, long lengthB) {
  return CompareRuns(a, lengthA, b, lengthB, Same);
}

int ustrcmpi(const char* a, const char* b) {
  if (!a || !b) return NilOrder(a, b);
  // As strcasecmp, with the locale-independent fold of ASCII letters.
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    int ca = FoldCaseBlindByte(*pa), cb = FoldCaseBlindByte(*pb);
    // Equal bytes that are zero mean both texts ended together, giving 0; if only one ended, the
    // bytes already differ.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int ustrcmpi(const char* a, long lengthA, const char* b, long lengthB) {
  // Nil matters only at equal lengths. Otherwise a nil run of length 0 is never read, and its
  // length makes it sort first.
  if (lengthA == lengthB && (!a || !b)) return NilOrder(a, b);
  return CompareRuns(a, lengthA, b, lengthB, FoldOrderByte);
}

int ustrncasecmpASCII(const char* a, const char* b, size_t n) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i) {
    const int ca = FoldNameByte(pa[i]), cb = FoldNameByte(pb[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

// The largest size_t as the limit leaves the zero byte as the only end.
int ustrcasecmpASCII(const char* a, const char* b) { return ustrncasecmpASCII(a, b, SIZE_MAX); }

// memmove lets source and destination overlap.
void* umemcpy(void* destination, const void* source, size_t count) { return memmove(destination, source, count); }
void* umemset(void* buffer, int byte, size_t count) { return memset(buffer, byte, count); }
void umemzero(void* buffer, size_t count) { memset(buffer, 0, count); }

long umemcmp(const void* buffer, const void* pattern, long patternLength, long bufferLength) {
  // Lengths are checked while still signed; a negative one would become huge as size_t.
  if (patternLength < 0 || bufferLength < patternLength) return -1;
  const void* hit = memmem(buffer, size_t(bufferLength), pattern, size_t(patternLength));
  return hit ? long(static_cast<const char*>(hit) - static_cast<const char*>(buffer)) : -1;
}

int32_t uatol(const char* s) {
  while (*s == ' ') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // Unsigned arithmetic wraps modulo 2^32 where a signed overflow would be undefined: "4294967295"
  // comes back as -1.
  uint32_t value = 0;
  while (*s >= '0' && *s <= '9') value = value * 10 + uint32_t(*s++ - '0');
  return int32_t(negative ? 0u - value : value);
}

double uatod(const char* s) { return strtod(s, nullptr); }

namespace {
string Ascii(const char* text) { return string(text); }
}  // namespace

string ultoa(int32_t value) {
  char buf[16];
  snprintf(buf, sizeof buf, "%" PRId32, value);
  return Ascii(buf);
}

string ulltoa(int64_t value) {
  // The longest result, "-9223372036854775808", takes 20 characters and a zero byte.
  char buf[24];
  snprintf(buf, sizeof buf, "%" PRId64, value);
  return Ascii(buf);
}

string uulltoa(uint64_t value) {
  char buf[24];
  snprintf(buf, sizeof buf, "%" PRIu64, value);
  return Ascii(buf);
}

string ultohexa(uint32_t value) {
  char buf[12];
  // Padding keeps the result at eight digits: 255 gives "000000FF".
  snprintf(buf, sizeof buf, "%08" PRIX32, value);
  return Ascii(buf);
}

string FourCharCodeToString(uint32_t code) {
  // The highest byte comes first, so 0x54455854 gives "TEXT" on any byte order.
  const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  return string(bytes, 4, 0);
}

string WriteShortAsBits(uint16_t value) {
  // The low byte goes first here, unlike WriteLongAsBits: 0x1234 is stored as 34 12, and
  // ReadShortAsBits relies on that order.
  const char bytes[2] = {char(value), char(value >> 8)};
  return string(bytes, 2, kEncodingASCII);
}

string WriteLongAsBits(uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  return string(bytes, 4, kEncodingASCII);
}

uint16_t ReadShortAsBits(const void* bytes) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  return uint16_t(b[0] | b[1] << 8);
}

uint32_t ReadLongAsBits(const void* bytes) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  // Each byte is widened to uint32_t before shifting, because a byte promoted to int could shift
  // into the sign bit. Reading single bytes also needs no alignment.
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
