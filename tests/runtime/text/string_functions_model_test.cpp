// The string functions against an independent model, on random texts drawn from
// an alphabet of ASCII and multi-byte UTF-8 characters that differ in case:
// Left, Right, Mid, InStr, Replace, ReplaceAll, CountFields, NthField, Split and
// Join in their character and byte forms, with empty strings, empty separators
// and positions out of range.
//
// The model works on vectors of characters (code points, or bytes for the byte
// forms) and knows its own small table of case pairs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/Fields.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/text/Substrings.h"

namespace {

using Chars = std::vector<std::string>;  // one UTF-8 character (or byte) per item

// The alphabet, with each character's upper case in the model.
struct Letter {
  // The bytes of one whole character. RandomText appends them uncut, so each generated text is
  // well-formed and Model::Split can trust its lead bytes.
  const char* text;
  // A character without case names itself here, so folding leaves it unchanged.
  const char* upper;
};
// The entries are one to four bytes long, so character positions and byte positions drift apart
// and a mix-up of the two forms shows. UpperOf searches this table for both alphabets.
const Letter kMultiByte[] = {{"a", "A"}, {"A", "A"}, {"b", "B"}, {"B", "B"},           {",", ","},
                             {" ", " "}, {"x", "X"}, {"\xC3\xA9", "\xC3\x89"},        // é
                             {"\xC3\x89", "\xC3\x89"}, {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // É, €
                             {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}};                  // U+1F600
// Each entry here must also stand in kMultiByte, because UpperOf looks nowhere else. A new cased
// letter added to this table alone would not fold.
const Letter kASCII[] = {{"a", "A"}, {"A", "A"}, {"b", "B"}, {"B", "B"}, {",", ","}, {" ", " "}, {"x", "X"}};

// An item that is not in the table comes back as it is.
std::string UpperOf(const std::string& c) {
  for (const Letter& l : kMultiByte)
    if (c == l.text) return l.upper;
  return c;
}

// Joins the half-open range from..to. Both ends may lie past the last item, which gives a shorter
// or an empty result, so the callers need no clamping of their own.
std::string Join(const Chars& chars, size_t from = 0, size_t to = std::string::npos) {
  std::string out;
  for (size_t i = from; i < chars.size() && i < to; ++i) out += chars[i];
  return out;
}

// The length test comes first and keeps s[at + k] in range. An empty f matches at each position up
// to the end of s.
bool EqualAt(const Chars& s, size_t at, const Chars& f, bool exact) {
  if (at + f.size() > s.size()) return false;
  for (size_t k = 0; k < f.size(); ++k)
    if (exact ? s[at + k] != f[k] : UpperOf(s[at + k]) != UpperOf(f[k])) return false;
  return true;
}

// 0-based index of the first match at or after from, -1 when none.
long Find(const Chars& s, const Chars& f, size_t from, bool exact) {
  // The bound is written as a sum because s.size() - f.size() would wrap to a huge value when f is
  // longer than s.
  for (size_t i = from; i + f.size() <= s.size(); ++i)
    if (EqualAt(s, i, f, exact)) return long(i);
  return -1;
}

struct Model {
  // Decides two things: Split cuts into bytes instead of characters, and the searches pass it on
  // as "exact", so the byte form also respects case.
  bool byteForm;

  Chars Split(const std::string& text) const {
    Chars out;
    for (size_t i = 0; i < text.size();) {
      size_t n = 1;
      if (!byteForm) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 means 2 bytes, 0xE2 means 3 and 0xF0 means 4.
        // Adding n lands on the next lead byte, so a continuation byte is not met here.
        n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      }
      out.push_back(text.substr(i, n));
      i += n;
    }
    return out;
  }
  std::string Left(const std::string& t, long n) const {
    Chars c = Split(t);
    // An n beyond the end needs no test, as Join stops at the last item.
    return n <= 0 ? "" : Join(c, 0, size_t(n));
  }
  std::string Right(const std::string& t, long n) const {
    Chars c = Split(t);
    if (n <= 0) return "";
    // Without the comparison, c.size() - n would wrap for an n larger than the text. Such an n
    // takes the whole text instead.
    return Join(c, size_t(n) >= c.size() ? 0 : c.size() - size_t(n));
  }
  std::string Mid(const std::string& t, long start) const {
    // Turns the 1-based start into an index. Zero and negative starts mean the first character,
    // and a start past the end gives an empty text.
    return Join(Split(t), start <= 1 ? 0 : size_t(start - 1));
  }
  std::string Mid(const std::string& t, long start, long length) const {
    if (length <= 0) return "";
    if (start <= 0) {
      // Positions before the first character use up part of the length. Start -1 with length 4
      // covers positions -1, 0, 1 and 2, so length drops by 2 and the first two characters remain.
      length -= 1 - start;
      start = 1;
    }
    // The length is tested again because the step above can bring it below 1. With start 1 and
    // length -1 the end would become size_t(-1), and Join would return the whole text.
    if (length <= 0) return "";
    return Join(Split(t), size_t(start - 1), size_t(start - 1 + length));
  }
  long InStr(long start, const std::string& t, const std::string& f) const {
    // The order of these two tests is a rule: an empty text answers 0 even when the find text is
    // empty too.
    if (t.empty()) return 0;
    // The start comes back untouched here, even when it is negative or past the end.
    if (f.empty()) return start;
    long at = Find(Split(t), Split(f), size_t(start > 1 ? start - 1 : 0), byteForm);
    // Find gives a 0-based index or -1, so adding 1 yields both the 1-based position and the 0 for
    // no match.
    return at + 1;
  }
  std::string Replace(const std::string& t, const std::string& f, const std::string& r, bool all) const {
    // An empty find text has to leave here. It would match at each position without moving done
    // forward, and the loop below would not end.
    if (t.empty() || f.empty()) return t;
    Chars s = Split(t), fc = Split(f);
    std::string out;
    size_t done = 0;
    // done is the index just after the last match in the source. Searching on from there keeps
    // matches from overlapping and inserted text from being searched: "aaaa" with "aa" to "b"
    // matches at 0 and 2 and gives "bb".
    for (long at = Find(s, fc, 0, byteForm); at >= 0; at = all ? Find(s, fc, done, byteForm) : -1) {
      out += Join(s, done, size_t(at)) + r;
      done = size_t(at) + fc.size();
    }
    return out + Join(s, done);
  }
  // An empty text has no fields and an empty separator makes each character a field. Otherwise n
  // matches give n + 1 fields.
  std::vector<std::string> Fields(const std::string& t, const std::string& sep) const {
    std::vector<std::string> out;
    if (t.empty()) return out;
    Chars s = Split(t);
    if (sep.empty()) {
      for (const std::string& c : s) out.push_back(c);
      return out;
    }
    Chars fc = Split(sep);
    size_t start = 0;
    for (long at = Find(s, fc, 0, byteForm); at >= 0; at = Find(s, fc, start, byteForm)) {
      out.push_back(Join(s, start, size_t(at)));
      start = size_t(at) + fc.size();
    }
    // The rest after the last separator counts even when it is empty, so "a,b," gives "a", "b" and
    // "".
    out.push_back(Join(s, start));
    return out;
  }
};

struct Alphabet {
  // Becomes the suffix of the test names, so it must be unique and use characters that gtest
  // accepts in a name.
  const char* name;
  const Letter* letters;
  size_t count;
  uint32_t encoding;
};
const Alphabet kAlphabets[] = {
    {"UTF8", kMultiByte, sizeof kMultiByte / sizeof kMultiByte[0], kEncodingUTF8},
    {"ASCII", kASCII, sizeof kASCII / sizeof kASCII[0], kEncodingASCII},
};

class StringFunctionsModel : public testing::TestWithParam<Alphabet> {
 protected:
  // The seed is fixed and gtest builds a new fixture for each test, so a failing round comes back
  // with the same texts on the next run.
  std::mt19937 mRandom{12345};

  // maxLength counts characters, not bytes: 12 characters can take 48 bytes.
  std::string RandomText(size_t maxLength) {
    const Alphabet& a = GetParam();
    size_t n = std::uniform_int_distribution<size_t>(0, maxLength)(mRandom);
    std::string out;
    for (size_t i = 0; i < n; ++i) out += a.letters[std::uniform_int_distribution<size_t>(0, a.count - 1)(mRandom)].text;
    return out;
  }
  // Reaches three positions beyond both ends, so zero, negative and too large arguments come up
  // regularly.
  long RandomPosition(long length) { return std::uniform_int_distribution<long>(-3, length + 3)(mRandom); }
  string Make(const std::string& t) { return string(t.data(), uint32_t(t.size()), GetParam().encoding); }
};

// Consumes the reference that the caller passes in, so s must not be used afterwards. An empty
// result can arrive as nullptr and takes the same path.
std::string Bytes(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  RuntimeUnlockString(s);
  return out;
}

// The upper bound of an empty array is -1, so the loop does not run for it. Each fetched element
// is a reference that Bytes gives back; the array itself stays with the caller.
std::vector<std::string> Elements(RuntimeArray* array) {
  std::vector<std::string> out;
  for (int32_t i = 0; i <= RuntimeUBound(array); ++i) {
    stringStorage* s = static_cast<stringStorage*>(ArrayGetPointer(array, i));
    out.push_back(Bytes(s));
  }
  return out;
}

constexpr int kRounds = 400;

TEST_P(StringFunctionsModel, SlicesInBothForms) {
  const Model chars{false}, bytes{true};
  for (int round = 0; round < kRounds; ++round) {
    std::string t = RandomText(12);
    string s = Make(t);
    // Counted in bytes for both forms. For multi-byte text the character functions therefore also
    // get positions far past their last character.
    long length = long(t.size());
    long n = RandomPosition(length), start = RandomPosition(length), count = RandomPosition(length);
    SCOPED_TRACE(testing::Message() << "text '" << t << "' n " << n << " start " << start << " count " << count);
    EXPECT_EQ(Bytes(StringDBCSLeft(s.Storage(), n)), chars.Left(t, n));
    EXPECT_EQ(Bytes(StringDBCSRight(s.Storage(), n)), chars.Right(t, n));
    EXPECT_EQ(Bytes(StringDBCSMid2(s.Storage(), start)), chars.Mid(t, start));
    EXPECT_EQ(Bytes(StringDBCSMid3(s.Storage(), start, count)), chars.Mid(t, start, count));
    EXPECT_EQ(Bytes(StringLeft(s.Storage(), n)), bytes.Left(t, n));
    EXPECT_EQ(Bytes(StringRight(s.Storage(), n)), bytes.Right(t, n));
    EXPECT_EQ(Bytes(StringMid2(s.Storage(), start)), bytes.Mid(t, start));
    EXPECT_EQ(Bytes(StringMid3(s.Storage(), start, count)), bytes.Mid(t, start, count));
  }
}

TEST_P(StringFunctionsModel, SearchesAndReplacesInBothForms) {
  const Model chars{false}, bytes{true};
  for (int round = 0; round < kRounds; ++round) {
    // The find text has at most two characters from a small alphabet, so matches are frequent, and
    // about one in three is empty.
    std::string t = RandomText(14), f = RandomText(2), r = RandomText(3);
    string s = Make(t), find = Make(f), replacement = Make(r);
    long start = RandomPosition(long(t.size()));
    SCOPED_TRACE(testing::Message() << "text '" << t << "' find '" << f << "' start " << start);
    EXPECT_EQ(StringInStr(start, s.Storage(), find.Storage()), chars.InStr(start, t, f));
    EXPECT_EQ(StringInStrB(start, s.Storage(), find.Storage()), bytes.InStr(start, t, f));
    EXPECT_EQ(Bytes(StringReplace(s.Storage(), find.Storage(), replacement.Storage())), chars.Replace(t, f, r, false));
    EXPECT_EQ(Bytes(StringReplaceAll(s.Storage(), find.Storage(), replacement.Storage())),
              chars.Replace(t, f, r, true));
    EXPECT_EQ(Bytes(StringReplaceB(s.Storage(), find.Storage(), replacement.Storage())),
              bytes.Replace(t, f, r, false));
    EXPECT_EQ(Bytes(StringReplaceAllB(s.Storage(), find.Storage(), replacement.Storage())),
              bytes.Replace(t, f, r, true));
  }
}

TEST_P(StringFunctionsModel, FieldsSplitAndJoinInBothForms) {
  const Model chars{false}, bytes{true};
  for (int round = 0; round < kRounds; ++round) {
    std::string t = RandomText(14), sep = RandomText(2);
    string s = Make(t), separator = Make(sep);
    SCOPED_TRACE(testing::Message() << "text '" << t << "' separator '" << sep << "'");
    for (const Model* model : {&chars, &bytes}) {
      bool byteForm = model->byteForm;
      std::vector<std::string> fields = model->Fields(t, sep);
      int32_t count = byteForm ? StringCountFieldsB(s.Storage(), separator.Storage())
                               : StringCountFields(s.Storage(), separator.Storage());
      // With an empty separator the count functions answer 1 for a non-empty text, although Split
      // cuts that text into characters. The number of model fields can't serve as the expected
      // count there.
      EXPECT_EQ(count, sep.empty() ? (t.empty() ? 0 : 1) : int32_t(fields.size())) << "byte form " << byteForm;
      long n = RandomPosition(long(fields.size()));
      // Fields are numbered from 1. The range tests must come before the index, since n - 1 would
      // otherwise reach outside the vector.
      std::string expected = sep.empty() || n <= 0 || size_t(n) > fields.size() ? "" : fields[size_t(n - 1)];
      EXPECT_EQ(Bytes(byteForm ? StringNthFieldB(s.Storage(), separator.Storage(), int32_t(n))
                               : StringNthField(s.Storage(), separator.Storage(), int32_t(n))),
                expected)
          << "field " << n << " byte form " << byteForm;
      RuntimeArray* pieces =
          byteForm ? StringSplitB(s.Storage(), separator.Storage()) : StringSplit(s.Storage(), separator.Storage());
      // An empty text must give an empty array, not null. ASSERT leaves the test here because the
      // lines below use the pointer.
      ASSERT_NE(pieces, nullptr);
      EXPECT_EQ(Elements(pieces), fields) << "byte form " << byteForm;
      // Joining the exact pieces with the separator gives the text back.
      if (byteForm) {
        // The text form is left out because its separator matches without regard to case: "aXb"
        // split at "x" and joined again gives "axb".
        EXPECT_EQ(Bytes(StringJoin(pieces, separator.Storage())), t);
      }
      RuntimeUnlockArray(pieces);
    }
  }
}

// Runs each TEST_P once per alphabet and ends its name with the alphabet's name, so a failure
// tells which encoding it came from.
INSTANTIATE_TEST_SUITE_P(Alphabets, StringFunctionsModel, testing::ValuesIn(kAlphabets),
                         [](const testing::TestParamInfo<Alphabet>& info) { return std::string(info.param.name); });

}  // namespace
