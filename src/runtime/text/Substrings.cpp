// Slicing entry points. The character forms turn character counts into byte
// counts (UTF-8 code points, UTF-16 units, bytes of every other encoding) and
// then slice as the byte forms do.
#include "runtime/text/Substrings.h"

#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CharacterModel.h"

namespace {

stringStorage* Out(const string& s) { return s.ExtractStringStorage(); }

bool IsUTF8(const string& s) { return CharacterFormOf(s.Encoding()) == CharacterForm::kUTF8; }
bool IsUTF16(const string& s) { return CharacterFormOf(s.Encoding()) == CharacterForm::kUTF16; }

// The byte offset just past `count` characters from the byte offset `from`
// (UTF-8 only); from the first byte, stepped from the nearest boundary the
// record's table knows, so that Mid(s, i, 1) over every i reads the text once.
int32_t UTF8Advance(const string& s, int32_t from, int32_t count) {
  if (from == 0) return UTF8OffsetAfter(s.Storage(), count);
  const char* begin = s.CString();
  const char* end = begin + s.Length();
  return int32_t(AdvanceUTF8(begin + from, end, count) - begin);
}

// Byte counts of character counts in 32 bits: a count beyond the string clips anyway.
int32_t TwiceClamped(int32_t n) { return n > 0x3FFFFFFF ? 0x7FFFFFFE : 2 * n; }

// mid of a 1-based start, without overflow at the ends of the integer range: the
// positions before the first byte shorten the slice.
string MidFrom(const string& s, int32_t start) { return mid(s, start > 0 ? start - 1 : 0); }
string MidOf(const string& s, int32_t start, int32_t length) {
  if (length <= 0) return string();
  int64_t from = int64_t(start) - 1, n = length;
  if (from < 0) {
    n += from;
    from = 0;
  }
  if (n <= 0 || from >= s.Length()) return string();
  return mid(s, int32_t(from), int32_t(n));
}

}  // namespace

extern "C" stringStorage* StringLeft(stringStorage* source, int32_t n) { return Out(left(string(source), n)); }

extern "C" stringStorage* StringRight(stringStorage* source, int32_t n) { return Out(right(string(source), n)); }

extern "C" stringStorage* StringMid2(stringStorage* source, int32_t start) {
  return Out(MidFrom(string(source), start));
}

extern "C" stringStorage* StringMid3(stringStorage* source, int32_t start, int32_t length) {
  return Out(MidOf(string(source), start, length));
}

extern "C" stringStorage* StringDBCSLeft(stringStorage* source, int32_t n) {
  string s(source);
  if (s.Length() == 0 || n <= 0) return nullptr;
  if (IsUTF8(s)) return Out(left(s, UTF8Advance(s, 0, n)));
  return Out(left(s, IsUTF16(s) ? TwiceClamped(n) : n));
}

extern "C" stringStorage* StringDBCSRight(stringStorage* source, int32_t n) {
  string s(source);
  if (s.Length() == 0 || n <= 0) return nullptr;
  if (IsUTF8(s)) {
    const char* begin = s.CString();
    const char* end = begin + s.Length();
    return Out(right(s, int32_t(end - BackupUTF8(end, begin, n))));
  }
  return Out(right(s, IsUTF16(s) ? TwiceClamped(n) : n));
}

extern "C" stringStorage* StringDBCSMid2(stringStorage* source, int32_t start) {
  string s(source);
  if (s.Length() == 0) return nullptr;
  if (IsUTF8(s)) return Out(mid(s, start > 0 ? UTF8Advance(s, 0, start - 1) : 0));
  // 1-based byte start 2·start - 1, that is byte offset 2·(start - 1).
  if (IsUTF16(s)) return Out(mid(s, start > 0 ? TwiceClamped(start - 1) : 0));
  return Out(MidFrom(s, start));
}

extern "C" stringStorage* StringDBCSMid3(stringStorage* source, int32_t start, int32_t length) {
  string s(source);
  if (s.Length() == 0 || length <= 0) return nullptr;
  if (start <= 0) {
    // Mid(s, 0, 3) gives two characters: the positions before 1 count too.
    int64_t shortened = int64_t(length) - (1 - int64_t(start));
    if (shortened <= 0) return nullptr;
    length = int32_t(shortened);
    start = 1;
  }
  if (IsUTF8(s)) {
    int32_t from = UTF8Advance(s, 0, start - 1);
    return Out(mid(s, from, UTF8Advance(s, from, length) - from));
  }
  if (IsUTF16(s)) return Out(mid(s, TwiceClamped(start - 1), TwiceClamped(length)));
  return Out(MidOf(s, start, length));
}
