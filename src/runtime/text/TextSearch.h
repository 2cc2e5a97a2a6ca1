// Finding text in strings: the case-blind search of the character forms (in the
// encoding of the text), the exact byte search with its Boyer-Moore-Horspool
// core, and the 0-based operations the rest of the runtime finds text with.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/strings/StringStorage.h"

// One match: the byte offset where it starts and the number of bytes of the text
// it covers, which for a case-blind UTF-8 match can differ from the find text's
// (U+00DF and U+1E9E match each other). offset is -1 when there is none.
struct TextSpan {
  int32_t offset;
  int32_t length;
};

// The first case-blind match of find (already in the source's encoding) that
// starts at or after the byte offset `from` of the source, compared as text of
// `encoding`: code points for UTF-8, 16-bit units for UTF-16 (from even), the
// characters of multi-byte text (a match starts at the first character at or
// after `from`), bytes through the byte case tables otherwise. An empty find
// matches nothing.
TextSpan FindTextSpan(const string& source, const string& find, uint32_t encoding, int32_t from);
class CandidateScan;

// Successive case-blind matches of one find text in one source, as replacing and
// splitting ask for them: each search starts at or after the end of the previous
// one, so the candidate streams carry on where they stopped and the whole walk
// stays linear in the length of the source.
class TextMatcher {
 public:
  TextMatcher(const string& source, const string& find, uint32_t encoding);
  ~TextMatcher();
  TextMatcher(const TextMatcher&) = delete;
  TextMatcher& operator=(const TextMatcher&) = delete;
  // As FindTextSpan; from never decreases from one call to the next.
  TextSpan Next(int32_t from);

 private:
  class Scan;
  class Characters;
  CandidateScan& ScanFrom(const unsigned char* p);
  TextSpan NextCharacterMatch(int32_t from);
  string mSource, mFind;
  uint32_t mEncoding;
  std::unique_ptr<Scan> mScan;
  std::unique_ptr<Characters> mCharacters;
};

// The first exact match of find at or after the byte offset `from`.
TextSpan FindByteSpan(const string& source, const string& find, int32_t from);

// The text search behind InStr: 1-based, 0 when absent. Without byteMode start
// and result count characters; with it they count bytes of UTF-8 text (units of
// UTF-16 text either way). Texts of different encodings are brought together first.
int32_t InStrCore(int32_t start, const string& source, const string& find, bool byteMode);
// The bytes of UTF-8 text InStrCore has stepped over to find its start and
// count the characters of its answer, for the tests of its cost.
uint64_t UTF8BytesStepped();
// The bytes the candidate streams of this thread's searches have looked at.
uint64_t CandidateBytesScanned();
// InStrCore, 0-based: -1 when absent.
int32_t InStrIndex(int32_t start, const string& source, const string& find, bool byteMode);
// The exact byte search, 0-based: -1 when absent; an empty find answers start.
int32_t InternalInStrB(int32_t start, const string& source, const string& find);
int32_t InStrBIndex(int32_t start, const string& source, const string& find);

// The Boyer-Moore-Horspool pair over the one process-wide skip table, for callers
// that search raw bytes: initskip fills it for a pattern; bmsearch answers the
// offset of the first match in the text, or n when there is none.
void initskip(const unsigned char* pattern, int32_t m);
int32_t bmsearch(const unsigned char* pattern, int32_t m, const unsigned char* text, int32_t n);
// The skip table as the last initskip left it (256 entries).
const int32_t* BMSkipTable();

// True when the separator has no cased characters in the encoding, so that an
// exact byte search finds what the case-blind one finds.
bool SeparatorIsCaseless(const string& separator, uint32_t encoding);
