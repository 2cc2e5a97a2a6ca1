// Text search: the case-blind search of the character forms, the exact byte
// search and the Boyer-Moore-Horspool pair behind long byte searches.
//
// Candidates are found with memchr, one stream per byte that can start a
// match (both cases of a letter, and the lead bytes under which the decoder can
// read the first character); each candidate is then compared character by
// character. This keeps a search of long text close to the speed of memchr.
#include "runtime/text/TextSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <deque>
#include <vector>

#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/CaseFold.h"
#include "runtime/text/CaseRuns.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/EncodingCase.h"
#include "runtime/text/MultiByteText.h"

namespace {

using Byte = unsigned char;

thread_local uint64_t tCandidateBytesScanned = 0;

// Decodes the code point at p, never reading at or past end, and steps p over
// it as the character model steps (UTF8DecodeStep).
uint32_t DecodeStep(const Byte*& p, const Byte* end) {
  const char* cursor = reinterpret_cast<const char*>(p);
  uint32_t cp = UTF8DecodeStep(&cursor, reinterpret_cast<const char*>(end));
  p = reinterpret_cast<const Byte*>(cursor);
  return cp;
}

}  // namespace

// ---- candidate streams ----

// The bytes that can start a match, and the offsets where they occur in order.
// Each ASCII byte is a stream of its own, found with memchr; the bytes from 0x80
// up share one stream that skips whole words of ASCII text at a time. The
// streams are searched together, over a window from the position that doubles
// until one of them has a candidate in it: a search reads not much further than
// the nearest candidate, whatever streams find nothing for the rest of the text
// (the lead bytes of a find's overlong forms, the other case of a letter). A
// stream that finds nothing reads ahead twice as far the next time, so that
// one that stays empty over a long text is searched in a few long runs.
class CandidateScan {
 public:
  explicit CandidateScan(const Byte* end) : mEnd(end) {}
  void Add(Byte b) {
    if (b >= 0x80) {
      mHigh[b] = true;
      mHasHigh = true;
    } else if (std::find(mLow.begin(), mLow.end(), b) == mLow.end()) {
      mLow.push_back(b);
    }
  }
  // Positions the streams at the first candidate at or after p.
  void Start(const Byte* p) {
    mAt = p;
    mStreams.assign(mLow.size() + (mHasHigh ? 1 : 0), Stream{nullptr, p, kFirstWindow});
  }
  // The next candidate, nil when none is left.
  const Byte* Next() {
    if (mAt >= mEnd) return nullptr;
    for (ptrdiff_t window = kFirstWindow;; window *= 2) {
      const Byte* limit = mEnd - mAt > window ? mAt + window : mEnd;
      const Byte* best = nullptr;
      for (size_t i = 0; i < mStreams.size(); ++i) {
        Stream& stream = mStreams[i];
        if (!stream.found && stream.scanned < limit) {
          const Byte* to = mEnd - stream.scanned > stream.ahead ? stream.scanned + stream.ahead : mEnd;
          if (to < limit) to = limit;
          stream.found = i < mLow.size() ? FindLow(mLow[i], stream.scanned, to) : FindHigh(stream.scanned, to);
          const Byte* reached = stream.found ? stream.found + 1 : to;
          tCandidateBytesScanned += uint64_t(reached - stream.scanned);
          stream.scanned = reached;
          if (!stream.found && stream.ahead < kLongestReadAhead) stream.ahead *= 2;
        }
        if (stream.found && (!best || stream.found < best)) best = stream.found;
      }
      // Every stream has been searched up to the limit.
      if ((best && best < limit) || limit == mEnd) return best;
    }
  }
  // Moves every stream to its first candidate at or after p.
  void SkipTo(const Byte* p) {
    if (p <= mAt) return;
    mAt = p;
    for (Stream& stream : mStreams) {
      if (stream.found && stream.found < p) stream.found = nullptr;
      if (!stream.found && stream.scanned < p) stream.scanned = p;
    }
  }

 private:
  static constexpr ptrdiff_t kFirstWindow = 64;
  static constexpr ptrdiff_t kLongestReadAhead = 64 << 10;
  // A stream's first candidate at or after the position (nil for none before
  // `scanned`), how far it has been searched, and how far it reads ahead next.
  struct Stream {
    const Byte* found;
    const Byte* scanned;
    ptrdiff_t ahead;
  };
  static const Byte* FindLow(Byte b, const Byte* p, const Byte* limit) {
    return p < limit ? static_cast<const Byte*>(memchr(p, b, size_t(limit - p))) : nullptr;
  }
  const Byte* FindHigh(const Byte* p, const Byte* limit) const {
    using Word = uintptr_t;
    const Word kTopBits = ~Word(0) / 0xFF * 0x80;
    for (; p < limit && (reinterpret_cast<uintptr_t>(p) % sizeof(Word)) != 0; ++p)
      if (mHigh[*p]) return p;
    // Four words at a time: ASCII text has no top bit set anywhere.
    constexpr ptrdiff_t kBlock = 4 * sizeof(Word);
    for (; limit - p >= kBlock; p += kBlock) {
      Word w[4];
      memcpy(w, p, sizeof w);
      if (!((w[0] | w[1] | w[2] | w[3]) & kTopBits)) continue;
      for (ptrdiff_t k = 0; k < kBlock; ++k)
        if (mHigh[p[k]]) return p + k;
    }
    for (; p < limit; ++p)
      if (mHigh[*p]) return p;
    return nullptr;
  }
  const Byte* mEnd;
  const Byte* mAt = nullptr;
  std::vector<Byte> mLow;
  std::vector<Stream> mStreams;  // one per byte of mLow, then the high one
  bool mHigh[256] = {};
  bool mHasHigh = false;
};

namespace {

// The code points whose upper case is a given one, from a reverse index of the
// upper-case table built once.
struct UpperIndex {
  std::vector<std::pair<uint16_t, uint16_t>> byUpper;  // (upper, code point), sorted
  UpperIndex() {
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
      uint32_t upper = FoldUpper(cp);
      if (upper != cp) byUpper.emplace_back(uint16_t(upper), uint16_t(cp));
    }
    std::sort(byUpper.begin(), byUpper.end());
  }
};

template <typename F>
void ForEachWithUpper(uint32_t upper, F f) {
  if (FoldUpper(upper) == upper) f(upper);
  if (upper > 0xFFFF) return;
  static const UpperIndex index;
  auto it = std::lower_bound(index.byUpper.begin(), index.byUpper.end(), std::make_pair(uint16_t(upper), uint16_t(0)));
  for (; it != index.byUpper.end() && it->first == upper; ++it) f(it->second);
}

// Every lead byte under which the decoder can read cp: its own encoding and the
// longer (overlong) forms, which decode to the same value.
void AddLeadBytes(CandidateScan& scan, uint32_t cp) {
  if (cp < 0x80) scan.Add(Byte(cp));
  if (cp < 0x800) scan.Add(Byte(0xC0 | (cp >> 6)));
  if (cp < 0x10000) scan.Add(Byte(0xE0 | (cp >> 12)));
  if (cp < 0x200000) {
    scan.Add(Byte(0xF0 | (cp >> 18)));
    scan.Add(Byte(0xF8 | (cp >> 18)));
  }
}

const Byte* PastContinuations(const Byte* p, const Byte* end) {
  while (p < end && IsUTF8Continuation(*p)) ++p;
  return p;
}

// The upper case of the ASCII code points, from the same table.
struct ASCIIUpper {
  Byte upper[128];
  ASCIIUpper() {
    for (uint32_t c = 0; c < 128; ++c) upper[c] = Byte(FoldUpper(c));
  }
};

// The length of a case-blind UTF-8 match of find at p, or -1. Pairs of ASCII
// bytes, the common case, are compared without decoding.
int32_t MatchUTF8At(const Byte* p, const Byte* end, const Byte* f, const Byte* fEnd) {
  static const ASCIIUpper ascii;
  const Byte* start = p;
  while (f < fEnd) {
    if (p >= end) return -1;
    if ((*p | *f) < 0x80) {
      if (ascii.upper[*p] != ascii.upper[*f]) return -1;
      p = PastContinuations(p + 1, end);
      f = PastContinuations(f + 1, fEnd);
    } else if (FoldUpper(DecodeStep(p, end)) != FoldUpper(DecodeStep(f, fEnd))) {
      return -1;
    }
  }
  return int32_t(p - start);
}

uint16_t Unit16(const Byte* bytes, int32_t offset) { return UnitAt(reinterpret_cast<const char*>(bytes), offset); }

TextSpan FindUTF16(const Byte* text, int32_t n, const Byte* find, int32_t m, int32_t from) {
  int32_t units = n / 2, findUnits = m / 2, s = from / 2;
  if (findUnits == 0) return {-1, 0};
  uint32_t first = FoldUpper(Unit16(find, 0));
  for (int32_t i = s; i <= units - findUnits; ++i) {
    if (FoldUpper(Unit16(text, 2 * i)) != first) continue;
    int32_t k = 1;
    while (k < findUnits && FoldUpper(Unit16(text, 2 * (i + k))) == FoldUpper(Unit16(find, 2 * k))) ++k;
    if (k == findUnits) return {2 * i, 2 * findUnits};
  }
  return {-1, 0};
}

const Byte* Bytes(const string& s) { return reinterpret_cast<const Byte*>(s.CString()); }

int32_t gSkip[256];

}  // namespace

class TextMatcher::Scan : public CandidateScan {
 public:
  using CandidateScan::CandidateScan;
};

// The characters of multi-byte text read as the searches go, from the first a
// later search can start at: never more at once than the find text has, so
// that a search keeps no copy of the source. A search far ahead of what is
// read starts reading at the nearest boundary before it that the text's table
// knows, and the reading notes the boundaries it passes, and the start of
// what it found, in that table: a loop of searches, each from past the last
// find, reads each part of the text once.
class TextMatcher::Characters {
 public:
  Characters(const string& source, const string& find) : mSource(source), mReader(source) {
    CharacterReader reader(find, 0);
    for (TextCharacter c; reader.Next(&c);) mFind.push_back(CaseBlindOrderOf(c.code));
  }
  TextSpan Next(int32_t from) {
    const size_t m = mFind.size();
    if (m == 0) return {-1, 0};
    if (from > mRead) {
      const KnownBoundary known = Table()->AtOrBefore(from);
      if (known.offset > mRead) {
        mWindow.clear();
        mBefore.clear();
        mReader.RestartAt(known);
        mRead = mNoted = known.offset;
      }
    }
    for (;; mWindow.pop_front(), mBefore.pop_front()) {
      if (!Fill(1)) return {-1, 0};
      if (mWindow.front().offset < from) continue;
      size_t k = 0;
      while (k < m && Fill(k + 1) && CaseBlindOrderOf(mWindow[k].code) == mFind[k]) ++k;
      if (k == m) {
        const TextCharacter& last = mWindow[m - 1];
        Table()->Note(mBefore.front());
        return {mWindow.front().offset, last.offset + last.length - mWindow.front().offset};
      }
      if (mWindow.size() < m && mEnded) return {-1, 0};
    }
  }

 private:
  BoundaryTable* Table() const { return BoundariesOf(mSource.Storage()); }
  // Reads until the window holds k characters; false when the text ends before.
  bool Fill(size_t k) {
    while (mWindow.size() < k) {
      const KnownBoundary before = mReader.Position();
      TextCharacter c;
      if (mEnded || !mReader.Next(&c)) {
        mEnded = true;
        return false;
      }
      if (before.offset - mNoted >= BoundaryTable::kSpacing) {
        Table()->Note(before);
        mNoted = before.offset;
      }
      mWindow.push_back(c);
      mBefore.push_back(before);
      mRead = c.offset + c.length;
    }
    return true;
  }
  string mSource;
  int32_t mRead = 0;   // the offset the reading has reached
  int32_t mNoted = 0;  // the last boundary the reading noted
  CharacterReader mReader;
  std::vector<uint32_t> mFind;
  std::deque<TextCharacter> mWindow;
  std::deque<KnownBoundary> mBefore;  // where the reading stood before each character of the window
  bool mEnded = false;
};

TextSpan TextMatcher::NextCharacterMatch(int32_t from) {
  if (!mCharacters) mCharacters.reset(new Characters(mSource, mFind));
  return mCharacters->Next(from);
}

TextMatcher::TextMatcher(const string& source, const string& find, uint32_t encoding)
    : mSource(source), mFind(find), mEncoding(encoding) {}

TextMatcher::~TextMatcher() = default;

// Positions the candidate streams at p: built on the first search, carried on after.
CandidateScan& TextMatcher::ScanFrom(const unsigned char* p) {
  if (mScan) {
    mScan->SkipTo(p);
    return *mScan;
  }
  const Byte* text = Bytes(mSource);
  const Byte* find = Bytes(mFind);
  int32_t n = mSource.Length(), m = mFind.Length();
  if (mEncoding == kEncodingUTF8) {
    mScan.reset(new Scan(text + n));
    const Byte* f = find;
    uint32_t first = FoldUpper(DecodeStep(f, find + m));
    ForEachWithUpper(first, [&](uint32_t cp) { AddLeadBytes(*mScan, cp); });
  } else {
    mScan.reset(new Scan(text + n - m + 1));
    const Byte* upper = ByteUpperOf(mEncoding);
    for (int b = 0; b < 256; ++b)
      if (upper[b] == upper[find[0]]) mScan->Add(Byte(b));
  }
  mScan->Start(p);
  return *mScan;
}

TextSpan TextMatcher::Next(int32_t from) {
  int32_t n = mSource.Length(), m = mFind.Length();
  if (m == 0 || from < 0 || from >= n) return {-1, 0};
  const Byte* text = Bytes(mSource);
  const Byte* find = Bytes(mFind);
  if (mEncoding == kEncodingUTF16) return FindUTF16(text, n, find, m, from);
  if (mEncoding != kEncodingUTF8 && ReadsByCharacter(mEncoding)) return NextCharacterMatch(from);
  if (mEncoding == kEncodingUTF8) {
    const Byte* end = text + n;
    // The first candidate is the start itself, whatever byte is there; the rest
    // are character starts, since continuation bytes never start a candidate.
    int32_t length = MatchUTF8At(text + from, end, find, find + m);
    if (length >= 0) return {from, length};
    CandidateScan& scan = ScanFrom(text + from + 1);
    for (const Byte* c; (c = scan.Next()) != nullptr; scan.SkipTo(c + 1)) {
      length = MatchUTF8At(c, end, find, find + m);
      if (length >= 0) return {int32_t(c - text), length};
    }
    return {-1, 0};
  }
  if (n - from - m < 0) return {-1, 0};
  const Byte* upper = ByteUpperOf(mEncoding);
  CandidateScan& scan = ScanFrom(text + from);
  for (const Byte* c; (c = scan.Next()) != nullptr; scan.SkipTo(c + 1)) {
    int32_t i = 1;
    while (i < m && upper[c[i]] == upper[find[i]]) ++i;
    if (i == m) return {int32_t(c - text), m};
  }
  return {-1, 0};
}

TextSpan FindTextSpan(const string& source, const string& find, uint32_t encoding, int32_t from) {
  return TextMatcher(source, find, encoding).Next(from);
}

TextSpan FindByteSpan(const string& source, const string& find, int32_t from) {
  int32_t at = InternalInStrB(from, source, find);
  return at < 0 || find.Length() == 0 ? TextSpan{-1, 0} : TextSpan{at, find.Length()};
}

int32_t InStrCore(int32_t start, const string& source, const string& find, bool byteMode) {
  if (source.Length() == 0) return 0;
  string text = source, pattern = find;
  if (pattern.Length() != 0 && pattern.Encoding() != text.Encoding()) ConvertToSameEncoding(&text, &pattern);
  if (pattern.Length() == 0) return start;
  uint32_t encoding = text.Encoding();
  int32_t n = text.Length();
  int32_t s = start > 1 ? start - 1 : 0;
  // A case-blind UTF-8 match can be longer than the find text, so only the
  // other encodings can tell from the lengths alone that nothing fits.
  // Nor can shifted text, whose find text carries shifts the source may not need.
  if (s >= n || (encoding != kEncodingUTF8 && !ReadsByCharacter(encoding) && n - s - pattern.Length() < 0))
    return 0;
  const char* bytes = text.CString();
  int32_t from = s;
  if (encoding == kEncodingUTF16) {
    from = 2 * s;
  } else if (encoding == kEncodingUTF8 && !byteMode) {
    // Stepped from the nearest boundary the text's table knows before the
    // start: a loop over the text's lines then steps over each line once, not
    // over all the lines before it on every call.
    from = UTF8OffsetAfter(text.Storage(), s);
    if (from >= n) return 0;
  }
  TextSpan hit = FindTextSpan(text, pattern, encoding, from);
  if (hit.offset < 0) return 0;
  if (encoding == kEncodingUTF16) return hit.offset / 2 + 1;
  if (encoding != kEncodingUTF8 || byteMode) return hit.offset + 1;
  // The characters before `from` are the s stepped over, less a first step
  // over continuation bytes that open the text, which starts no character.
  int32_t characters = s > 0 && IsUTF8Continuation(Byte(bytes[0])) ? s - 1 : s;
  for (int32_t i = from; i <= hit.offset; ++i) characters += !IsUTF8Continuation(Byte(bytes[i]));
  gUTF8BytesStepped += uint32_t(hit.offset + 1 - from);
  return characters;
}

uint64_t UTF8BytesStepped() { return gUTF8BytesStepped; }
uint64_t CandidateBytesScanned() { return tCandidateBytesScanned; }

int32_t InStrIndex(int32_t start, const string& source, const string& find, bool byteMode) {
  return InStrCore(start < INT32_MAX ? start + 1 : start, source, find, byteMode) - 1;
}

int32_t InternalInStrB(int32_t start, const string& source, const string& find) {
  int32_t n = source.Length(), m = find.Length();
  if (n == 0) return -1;
  if (m == 0) return start;
  if (start < 0) start = 0;
  if (start >= n) return -1;
  int32_t candidates = n - start - m;
  if (candidates < 0) return -1;
  const Byte* text = Bytes(source) + start;
  const Byte* pattern = Bytes(find);
  if (m > 4 && candidates > 80) {
    // Long searches go to the C library's search, a skip search on byte pairs
    // that gives the same first match as bmsearch with longer skips.
    const void* at = memmem(text, size_t(n - start), pattern, size_t(m));
    return at ? int32_t(static_cast<const Byte*>(at) - Bytes(source)) : -1;
  }
  const Byte* last = text + candidates;
  for (const Byte* p = text; p <= last; ++p) {
    p = static_cast<const Byte*>(memchr(p, pattern[0], size_t(last - p + 1)));
    if (!p) break;
    if (memcmp(p + 1, pattern + 1, size_t(m - 1)) == 0) return int32_t(p - Bytes(source));
  }
  return -1;
}

int32_t InStrBIndex(int32_t start, const string& source, const string& find) {
  return InternalInStrB(start, source, find);
}

void initskip(const unsigned char* pattern, int32_t m) {
  for (int32_t& s : gSkip) s = m;
  for (int32_t i = 0; i < m; ++i) gSkip[pattern[i]] = m - i - 1;
}

const int32_t* BMSkipTable() { return gSkip; }

// Compares from the right end of the pattern; on a mismatch the pattern moves by
// the skip of the text byte or by the part already compared, whichever is more.
int32_t bmsearch(const unsigned char* pattern, int32_t m, const unsigned char* text, int32_t n) {
  initskip(pattern, m);
  const Byte last = pattern[m - 1];
  int32_t offset = m - 1;
  while (offset < n) {
    // The common case: the last byte differs; skip along without the full compare.
    while (text[offset] != last) {
      offset += std::max(gSkip[text[offset]], 1);
      if (offset >= n) return n;
    }
    int32_t i = m - 1, at = offset;
    while (i > 0 && text[at - 1] == pattern[i - 1]) {
      --i;
      --at;
    }
    if (i == 0) return at;
    // Mismatch at pattern index i - 1 against text byte at - 1.
    at -= 1;
    offset = at + std::max(gSkip[text[at]], m - (i - 1));
  }
  return n;
}

bool SeparatorIsCaseless(const string& separator, uint32_t encoding) {
  if (encoding == kEncodingUTF8) return UTF8IsCaseless(separator.CString(), separator.Length());
  // The bytes of a separator can be the second half of a character.
  if (ReadsByCharacter(encoding)) return false;
  const Byte* p = Bytes(separator);
  const Byte* end = p + separator.Length();
  const Byte* upper = ByteUpperOf(encoding);
  const Byte* lower = ByteLowerOf(encoding);
  for (; p < end; ++p)
    if (upper[*p] != lower[*p]) return false;
  return true;
}
