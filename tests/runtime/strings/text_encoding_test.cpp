// The encoding conversion services, checked against iconv itself: the same bytes
// converted directly with iconv must come out of ConvertTextUnix and
// ConvertEncoding, and the rules that bring two texts to one encoding.
#include <gtest/gtest.h>

#include <string>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "support/AlertCapture.h"
#include "support/IconvReference.h"

namespace {

// Drives the conversion functions from tables of byte strings. Text() labels the bytes with an
// encoding, a conversion runs, and Bytes() gives the result back, mostly for comparison with
// IconvReference, so that those expected bytes are computed rather than typed in. ConvertTextUnix
// runs the converter itself; ConvertEncoding puts shortcuts and one kept conversion in front of
// it; CommonEncoding only picks an encoding, and ConvertToSameEncoding changes the strings to
// reach one. The kept conversion outlives the call and holds references, so checks of counts and
// record addresses depend on the calls made before them.
constexpr uint32_t kLatin1 = 0x0201;
constexpr uint32_t kWindowsLatin1 = 0x0500;
constexpr uint32_t kISO2022JP = 0x0820;
constexpr uint32_t kEUCJP = 0x0920;
constexpr uint32_t kShiftJIS = 0x0A01;
constexpr uint32_t kMacRomanLatin1 = 0x0A04;  // has no iconv name
constexpr uint32_t kMacJapanese = 0x0001;     // has no iconv name
constexpr uint32_t kEBCDIC = 0x0C01;

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
// Zero bytes survive because the length is passed on. Empty bytes give a string without a record,
// so the encoding passed with them is lost.
string Text(const std::string& bytes, uint32_t encoding) {
  return string(bytes.data(), uint32_t(bytes.size()), encoding);
}

// Goes past the shortcuts and the kept pair of ConvertEncoding. ConvertTextUnix hands over a
// reference with its result, and Adopt gives it to a string that releases it.
string ConvertDirectly(const string& text, uint32_t from, uint32_t to) {
  return string::Adopt(ConvertTextUnix(text.Storage(), from, to));
}

struct PeerCase {
  const char* what;
  uint32_t from, to;
  std::string bytes;
};

// The UTF-16 entry is low byte first: 61 00 is 'a', the characters ":&" are the bytes 3A 26 of
// U+263A, and 3D D8 00 DE is the surrogate pair of U+1F600.
const PeerCase kValidText[] = {
    {"UTF-8 to Latin 1", kEncodingUTF8, kLatin1, "caf\xC3\xA9"},
    {"Latin 1 to UTF-8", kLatin1, kEncodingUTF8, "\xE9t\xE9"},
    {"UTF-8 to UTF-16", kEncodingUTF8, kEncodingUTF16, "a\xE2\x98\xBA\xF0\x9F\x98\x80"},
    {"UTF-16 to UTF-8", kEncodingUTF16, kEncodingUTF8, std::string("a\0:&=\xD8\x00\xDE", 8)},
    {"UTF-8 to UTF-32", kEncodingUTF8, kEncodingUTF32, "a\xC3\xA9"},
    {"euro sign to Windows Latin 1", kEncodingUTF8, kWindowsLatin1, "\xE2\x82\xAC"},
    {"Mac Roman to UTF-8", kEncodingMacRoman, kEncodingUTF8, "\x8E\xA5"},
    {"UTF-8 to Shift-JIS", kEncodingUTF8, kShiftJIS, "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"UTF-8 to EUC-JP", kEncodingUTF8, kEUCJP, "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"UTF-8 to ISO-2022-JP ends in ASCII", kEncodingUTF8, kISO2022JP, "a\xE6\x97\xA5\xE6\x9C\xAC"},
    {"ISO-2022-JP to UTF-8", kISO2022JP, kEncodingUTF8, "\x1B$BF|K\\\x1B(Ba"},
    {"UTF-8 to EBCDIC", kEncodingUTF8, kEBCDIC, "Hello 1"},
    {"unknown is taken as UTF-8", kEncodingUnknown, kEncodingUTF16, "\xC3\xA9"},
    {"zero bytes inside the text", kEncodingUTF8, kEncodingUTF16, std::string("a\0b", 3)},
};

TEST(ConvertTextUnix, AgreesWithIconvOnValidText) {
  for (const auto& c : kValidText) {
    string source = Text(c.bytes, c.from);
    string converted = ConvertDirectly(source, c.from, c.to);
    EXPECT_EQ(Bytes(converted), IconvReference(c.from, c.to, c.bytes)) << c.what;
    EXPECT_EQ(converted.Encoding(), c.to) << c.what;
    // A successful conversion builds a new record and keeps no reference to the source, whose
    // other holders must not see their text change.
    EXPECT_NE(converted.Storage(), source.Storage()) << c.what;
    EXPECT_EQ(source.Storage()->refCount, 1) << c.what;
    // The record is complete: its length byte and terminator follow the new length.
    const stringStorage* r = converted.Storage();
    EXPECT_EQ(static_cast<unsigned char>(r->buffer[0]), r->length <= 255 ? r->length : 255) << c.what;
    EXPECT_EQ(r->buffer[r->length + 1], 0) << c.what;
  }
}

// Each bad byte becomes one "?" in the target, which is what iconv makes of the
// text with a "?" in the source in place of each bad byte.
struct InvalidCase {
  const char* what;
  uint32_t from, to;
  std::string bytes;
  // Written in the source encoding and passed through iconv as well, so the expected "?" comes out
  // in the target's own form, such as 3F 00 in UTF-16.
  std::string sameWithQuestionMarks;
};

// Bad bytes are counted one by one: E2 82 lacks its third byte and gives two "?". In the UTF-16
// source 61 00 62, one byte is left over after 'a' and becomes one "?". Some literals are split
// after \xFF because a following a, b or c would be read as part of the hex escape.
const InvalidCase kInvalidText[] = {
    {"bad byte in the middle", kEncodingUTF8, kLatin1, "ab\xFF" "cd", "ab?cd"},
    {"bad last byte", kEncodingUTF8, kLatin1, "abc\xFF", "abc?"},
    {"cut sequence at the end: each byte", kEncodingUTF8, kLatin1, "ab\xE2\x82", "ab??"},
    {"only a bad byte", kEncodingUTF8, kEncodingUTF16, "\xFF", "?"},
    {"UTF-16 keeps its alignment", kEncodingUTF8, kEncodingUTF16, "a\xFF" "b\xFE", "a?b?"},
    {"UTF-32 keeps its alignment and its mark", kEncodingUTF8, kEncodingUTF32, "\xFF" "ab", "?ab"},
    {"ISO-2022-JP shifts to ASCII for the ?", kEncodingUTF8, kISO2022JP,
     "\xE6\x97\xA5\xFF\xE6\x9C\xAC", "\xE6\x97\xA5?\xE6\x9C\xAC"},
    {"EBCDIC gets its own question mark", kEncodingUTF8, kEBCDIC, "a\xFF" "b", "a?b"},
    {"odd last byte of UTF-16", kEncodingUTF16, kEncodingUTF8, std::string("a\0b", 3),
     std::string("a\0?\0", 4)},
};

TEST(ConvertTextUnix, InvalidBytesBecomeQuestionMarks) {
  for (const auto& c : kInvalidText) {
    string converted = ConvertDirectly(Text(c.bytes, c.from), c.from, c.to);
    EXPECT_EQ(Bytes(converted), IconvReference(c.from, c.to, c.sameWithQuestionMarks)) << c.what;
    EXPECT_EQ(converted.Encoding(), c.to) << c.what;
  }
}

// A character the target lacks is one "?", whatever the number of bytes or
// units that spell it, beside bad bytes that are each one "?"; the target's
// converter holds nothing back past it.
TEST(ConvertTextUnix, ACharacterTheTargetLacksIsOneQuestionMark) {
  const InvalidCase cases[] = {
      {"three bytes to Latin 1", kEncodingUTF8, kLatin1, "\xE6\x97\xA5", "?"},
      {"four bytes and a bad byte", kEncodingUTF8, kLatin1, "a\xF0\x9F\x98\x80\xFF" "b", "a??b"},
      {"a surrogate pair of UTF-16", kEncodingUTF16, kLatin1, std::string("a\0=\xD8\x00\xDE", 6),
       std::string("a\0?\0", 4)},
      {"UTF-32 to Shift-JIS", kEncodingUTF32, kShiftJIS, std::string("\xFF\xFE\0\0\x00\xF6\x01\0\xE5\x65\0\0", 12),
       std::string("\xFF\xFE\0\0?\0\0\0\xE5\x65\0\0", 12)},
      {"ISO-2022-JP shifts to ASCII for the ?", kEncodingUTF8, kISO2022JP,
       "\xE6\x97\xA5\xF0\x9F\x98\x80\xE6\x9C\xAC", "\xE6\x97\xA5?\xE6\x9C\xAC"},
      {"EBCDIC gets its own question mark", kEncodingUTF8, kEBCDIC, "a\xE2\x98\x83" "b", "a?b"},
      {"Windows Vietnamese gives out the letter before it", kEncodingUTF8, 0x0508, "a\xE2\x98\x83", "a?"},
  };
  for (const auto& c : cases) {
    string converted = ConvertDirectly(Text(c.bytes, c.from), c.from, c.to);
    EXPECT_EQ(Bytes(converted), IconvReference(c.from, c.to, c.sameWithQuestionMarks)) << c.what;
    EXPECT_EQ(converted.Encoding(), c.to) << c.what;
  }
}

TEST(ConvertTextUnix, WithoutAnIconvNameTheRecordComesBack) {
  string source = Text("caf\xC3\xA9", kEncodingUTF8);
  for (auto [from, to] : {std::pair<uint32_t, uint32_t>{kEncodingUTF8, kMacRomanLatin1},
                          {kMacJapanese, kEncodingUTF8},
                          {kEncodingUTF8, 0x1234}}) {
    // Failure isn't a null result: the source's own record comes back with one more reference and
    // its old label. A caller can tell by comparing pointers, and owes a release either way;
    // without the one below, the second round would count 3.
    stringStorage* r = ConvertTextUnix(source.Storage(), from, to);
    EXPECT_EQ(r, source.Storage()) << std::hex << from << " " << to;
    EXPECT_EQ(source.Storage()->refCount, 2);
    EXPECT_EQ(source.Encoding(), kEncodingUTF8);
    stringStorage::RemoveReference(r);
  }
  EXPECT_EQ(ConvertTextUnix(nullptr, kEncodingUTF8, kLatin1), nullptr);
}

TEST(ConvertEncoding, AnswersTheTextItselfWhenNothingIsToDo) {
  string latin1 = Text("\xE9", kLatin1);
  string unknown = Text("\xE9", kEncodingUnknown);
  // The same record comes back for an unknown target, for a target equal to the label, and for a
  // source of unknown encoding. The last differs from ConvertTextUnix, which reads unknown bytes
  // as UTF-8.
  EXPECT_EQ(ConvertEncoding(latin1, kEncodingUnknown).Storage(), latin1.Storage());
  EXPECT_EQ(ConvertEncoding(latin1, kLatin1).Storage(), latin1.Storage());
  EXPECT_EQ(ConvertEncoding(unknown, kEncodingUTF8).Storage(), unknown.Storage());
  EXPECT_TRUE(ConvertEncoding(string(), kEncodingUTF8).IsEmpty());
  EXPECT_EQ(unknown.Encoding(), kEncodingUnknown);
}

TEST(ConvertEncoding, ASCIITextIsRelabelledWithoutIconv) {
  string ascii("abc");
  string latin1 = ConvertEncoding(ascii, kLatin1);
  EXPECT_EQ(Bytes(latin1), "abc");
  EXPECT_EQ(latin1.Encoding(), kLatin1);
  // The new label goes on a new record, so other holders of the ASCII one keep theirs.
  EXPECT_NE(latin1.Storage(), ascii.Storage());
  // A byte that iconv would reject from US-ASCII survives: no converter ran.
  string labelledASCII = Text("ab\xE9", kEncodingASCII);
  EXPECT_EQ(Bytes(ConvertEncoding(labelledASCII, kLatin1)), "ab\xE9");
  // 7-bit text of another encoding is relabelled too, even for a target without iconv name.
  string sevenBit = Text("xyz", kLatin1);
  string relabelled = ConvertEncoding(sevenBit, kMacRomanLatin1);
  EXPECT_EQ(Bytes(relabelled), "xyz");
  EXPECT_EQ(relabelled.Encoding(), kMacRomanLatin1);
}

// UTF-16, UTF-32 and EBCDIC write 7-bit characters with other bytes, and 7-bit
// ISO-2022-JP text holds more than ASCII: such text always goes through iconv.
TEST(ConvertEncoding, SevenBitTextOfOtherByteFormsGoesThroughIconv) {
  // Relabelling alone would give wrong text: 40 40 is two spaces in EBCDIC but "@@" in ASCII, and
  // "ab" needs the bytes 61 00 62 00 in UTF-16. The ISO-2022-JP text has only 7-bit bytes, but the
  // two between the escapes, "F|", are one character.
  const PeerCase cases[] = {
      {"7-bit UTF-16 to UTF-8", kEncodingUTF16, kEncodingUTF8, std::string("a\0b\0", 4)},
      {"7-bit UTF-8 to UTF-16", kEncodingUTF8, kEncodingUTF16, "ab"},
      {"ASCII to UTF-16", kEncodingASCII, kEncodingUTF16, "ab"},
      {"7-bit UTF-8 to UTF-32", kEncodingUTF8, kEncodingUTF32, "ab"},
      {"ASCII to EBCDIC", kEncodingASCII, kEBCDIC, "ab 1"},
      {"EBCDIC spaces to UTF-8", kEBCDIC, kEncodingUTF8, "\x40\x40"},
      {"ISO-2022-JP is 7-bit but not ASCII", kISO2022JP, kEncodingUTF8, "a\x1B$BF|\x1B(B"},
  };
  for (const auto& c : cases) {
    string converted = ConvertEncoding(Text(c.bytes, c.from), c.to);
    EXPECT_EQ(Bytes(converted), IconvReference(c.from, c.to, c.bytes)) << c.what;
    EXPECT_EQ(converted.Encoding(), c.to) << c.what;
  }
}

TEST(ConvertEncoding, AgreesWithIconvOnEightBitText) {
  for (const auto& c : kValidText) {
    if (c.from == kEncodingUnknown) continue;  // unknown text is never converted here
    string converted = ConvertEncoding(Text(c.bytes, c.from), c.to);
    EXPECT_EQ(Bytes(converted), IconvReference(c.from, c.to, c.bytes)) << c.what;
    EXPECT_EQ(converted.Encoding(), c.to) << c.what;
  }
}

TEST(ConvertEncoding, TargetWithoutIconvNameLeavesTheTextUnchanged) {
  string utf8 = Text("caf\xC3\xA9", kEncodingUTF8);
  // The last character makes the text 8-bit, so it can't just be relabelled, and these targets
  // have no converter. The caller gets the old record with its old label and has to look at
  // Encoding() before treating the result as converted.
  for (uint32_t target : {kMacRomanLatin1, kMacJapanese, uint32_t(0x0005)}) {
    string r = ConvertEncoding(utf8, target);
    EXPECT_EQ(r.Storage(), utf8.Storage()) << std::hex << target;
    EXPECT_EQ(r.Encoding(), kEncodingUTF8);
  }
}

TEST(ConvertEncoding, TheLastConversionIsKeptByRecordIdentity) {
  string source = Text("caf\xC3\xA9", kEncodingUTF8);
  string first = ConvertEncoding(source, kEncodingUTF16);
  EXPECT_EQ(first.Storage()->refCount, 2);  // the caller's and the kept result's
  EXPECT_EQ(ConvertEncoding(source, kEncodingUTF16).Storage(), first.Storage());

  // Equal bytes in another record are converted anew.
  string twin = Text("caf\xC3\xA9", kEncodingUTF8);
  string other = ConvertEncoding(twin, kEncodingUTF16);
  // The string first still holds its record, so a new one can't take over that address and
  // comparing the pointers is meaningful.
  EXPECT_NE(other.Storage(), first.Storage());
  EXPECT_EQ(Bytes(other), Bytes(first));

  // Only one pair is kept, and only for the target it was made for.
  string again = ConvertEncoding(source, kEncodingUTF16);
  // Converting twin replaced the pair made for source, so source is converted afresh although
  // nothing about it changed.
  EXPECT_NE(again.Storage(), first.Storage());
  string latin1 = ConvertEncoding(source, kLatin1);
  EXPECT_EQ(Bytes(latin1), "caf\xE9");
  EXPECT_EQ(ConvertEncoding(source, kLatin1).Storage(), latin1.Storage());

  // A failed conversion is not answered from the cache as a success.
  string noName = ConvertEncoding(source, kMacRomanLatin1);
  EXPECT_EQ(noName.Storage(), source.Storage());
  EXPECT_EQ(ConvertEncoding(source, kMacRomanLatin1).Encoding(), kEncodingUTF8);

  // A record relabelled in place since is converted from its new encoding.
  string relabelled = Text("\xE9t\xE9", kLatin1);
  EXPECT_EQ(Bytes(ConvertEncoding(relabelled, kEncodingUTF8)), "\xC3\xA9t\xC3\xA9");
  relabelled.SetEncoding(0x0205);  // ISO Latin/Cyrillic: 0xE9 is U+0449
  // The record was converted to this same target just above, so its address and the target can
  // both match the kept pair. The changed source label is what tells that the kept result, C3 A9 t
  // C3 A9, is out of date.
  EXPECT_EQ(Bytes(ConvertEncoding(relabelled, kEncodingUTF8)), "\xD1\x89t\xD1\x89");

  // The form without the kept pair holds no reference to either text.
  string plain = Text("caf\xC3\xA9", kEncodingUTF8);
  string converted = ConvertEncodingUncached(plain, kLatin1);
  EXPECT_EQ(Bytes(converted), "caf\xE9");
  EXPECT_EQ(plain.Storage()->refCount, 1);
  // After ConvertEncoding this count would be 2, as it was for first; here the caller is the sole
  // holder.
  EXPECT_EQ(converted.Storage()->refCount, 1);
}

struct CommonCase {
  uint32_t a, b;
  // False asks for an encoding in which the bytes of both texts can be joined as they stand; true
  // also accepts one that needs a conversion.
  bool fallback;
  uint32_t expected;
};

TEST(CommonEncoding, Table) {
  // ASCII goes with Latin 1, UTF-8 or Shift-JIS unchanged. With the fallback, UTF-16 wins over
  // Latin 1 and ASCII but loses to UTF-8, and Latin 1 with Mac Roman goes to UTF-8, which neither
  // of them is.
  const CommonCase cases[] = {
      {kLatin1, kLatin1, false, kLatin1},
      {kEncodingUTF16, kEncodingUTF16, false, kEncodingUTF16},
      {kEncodingASCII, kEncodingUTF8, false, kEncodingUTF8},
      {kEncodingUTF8, kEncodingASCII, false, kEncodingUTF8},
      {kEncodingASCII, kLatin1, false, kLatin1},
      {kShiftJIS, kEncodingASCII, false, kShiftJIS},
      {kEncodingASCII, kEncodingUTF16, false, kEncodingUnknown},
      {kEncodingASCII, kEncodingUTF16, true, kEncodingUTF16},
      {kEncodingASCII, 0x0101, false, kEncodingUnknown},
      {kEncodingUTF8, kEncodingUTF16, false, kEncodingUnknown},
      {kEncodingUTF8, kEncodingUTF16, true, kEncodingUTF8},
      {kEncodingUTF16, kLatin1, true, kEncodingUTF16},
      {kLatin1, kEncodingMacRoman, false, kEncodingUnknown},
      {kLatin1, kEncodingMacRoman, true, kEncodingUTF8},
      {kLatin1, kEncodingUTF8, false, kEncodingUnknown},
      // ASCII bytes joined unchanged to UTF-32 or EBCDIC bytes would not read as ASCII.
      {kEncodingASCII, kEncodingUTF32, false, kEncodingUnknown},
      {kEBCDIC, kEncodingASCII, false, kEncodingUnknown},
      {kEncodingASCII, kEncodingUTF32, true, kEncodingUTF8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommonEncoding(c.a, c.b, c.fallback), c.expected)
        << std::hex << c.a << " " << c.b << " " << c.fallback;
}

struct SameCase {
  const char* what;
  std::string bytes1;
  uint32_t encoding1;
  std::string bytes2;
  uint32_t encoding2;
  uint32_t answer;
  // After the call: the bytes and encoding of each (the record unchanged when the encoding is).
  std::string after1;
  uint32_t afterEncoding1;
  std::string after2;
  uint32_t afterEncoding2;
};

// A string is converted only where needed: when UTF-16 meets Latin 1, the second goes from E9 to
// E9 00 and the first keeps its record. The first is converted before the second, so a failure on
// the second leaves the first in UTF-8 although the answer is unknown. The UTF-32 text is just a
// byte order mark; it converts to no characters, which counts as a failure, and the string stays
// as it was.
const SameCase kSameCases[] = {
    {"both empty", "", kLatin1, "", kLatin1, kEncodingASCII, "", kEncodingUnknown, "", kEncodingUnknown},
    {"first empty", "", 0, "\xE9", kLatin1, kLatin1, "", kEncodingUnknown, "\xE9", kLatin1},
    {"second empty", "\xE9", kLatin1, "", 0, kLatin1, "\xE9", kLatin1, "", kEncodingUnknown},
    {"equal encodings", "a", kShiftJIS, "b", kShiftJIS, kShiftJIS, "a", kShiftJIS, "b", kShiftJIS},
    {"one unknown", "\xE9", kEncodingUnknown, "\xE9", kLatin1, kEncodingUnknown, "\xE9", kEncodingUnknown,
     "\xE9", kLatin1},
    {"ASCII and Latin 1 need no conversion", "ab", kEncodingASCII, "\xE9", kLatin1, kLatin1, "ab",
     kEncodingASCII, "\xE9", kLatin1},
    {"UTF-16 and Latin 1 meet in UTF-16", std::string("a\0", 2), kEncodingUTF16, "\xE9", kLatin1,
     kEncodingUTF16, std::string("a\0", 2), kEncodingUTF16, std::string("\xE9\0", 2), kEncodingUTF16},
    {"Latin 1 and UTF-8 meet in UTF-8", "\xE9", kLatin1, "\xC3\xA9", kEncodingUTF8, kEncodingUTF8,
     "\xC3\xA9", kEncodingUTF8, "\xC3\xA9", kEncodingUTF8},
    {"two 8-bit encodings meet in UTF-8", "\xE9", kLatin1, "\x8E", kEncodingMacRoman, kEncodingUTF8,
     "\xC3\xA9", kEncodingUTF8, "\xC3\xA9", kEncodingUTF8},
    {"UTF-8 and UTF-16 meet in UTF-8", std::string("a\0", 2), kEncodingUTF16, "b", kEncodingUTF8,
     kEncodingUTF8, "a", kEncodingUTF8, "b", kEncodingUTF8},
    {"a failed first conversion answers unknown", "\xE9", kMacRomanLatin1, "\xE9", kLatin1, kEncodingUnknown,
     "\xE9", kMacRomanLatin1, "\xE9", kLatin1},
    {"a converted first string stays converted", "\xE9", kLatin1, "\xE9", kMacRomanLatin1, kEncodingUnknown,
     "\xC3\xA9", kEncodingUTF8, "\xE9", kMacRomanLatin1},
    {"a conversion to nothing answers unknown", std::string("\xFF\xFE\0\0", 4), kEncodingUTF32, "\xE9",
     kLatin1, kEncodingUnknown, std::string("\xFF\xFE\0\0", 4), kEncodingUTF32, "\xE9", kLatin1},
};

TEST(ConvertToSameEncoding, Cases) {
  for (const auto& c : kSameCases) {
    string s1 = Text(c.bytes1, c.encoding1), s2 = Text(c.bytes2, c.encoding2);
    const stringStorage *r1 = s1.Storage(), *r2 = s2.Storage();
    EXPECT_EQ(ConvertToSameEncoding(&s1, &s2), c.answer) << c.what;
    EXPECT_EQ(Bytes(s1), c.after1) << c.what;
    EXPECT_EQ(s1.Encoding(), c.afterEncoding1) << c.what;
    EXPECT_EQ(Bytes(s2), c.after2) << c.what;
    EXPECT_EQ(s2.Encoding(), c.afterEncoding2) << c.what;
    // A string whose encoding didn't change must still hold the very same record. An empty one has
    // none before or after, so it counts as unchanged even where the label in the table differs
    // from the one afterwards.
    EXPECT_EQ(s1.Storage() == r1, c.encoding1 == c.afterEncoding1 || c.bytes1.empty()) << c.what;
    EXPECT_EQ(s2.Storage() == r2, c.encoding2 == c.afterEncoding2 || c.bytes2.empty()) << c.what;
  }
}

TEST(ConvertToSameEncoding, AMissingArgumentIsReported) {
  AlertCapture alerts;
  string s("a");
  EXPECT_EQ(ConvertToSameEncoding(&s, nullptr), kEncodingUnknown);
  EXPECT_EQ(ConvertToSameEncoding(nullptr, &s), kEncodingUnknown);
  // Stops the test if a report is missing, since the lines below read the first one.
  ASSERT_EQ(alerts.count(), 2u);
  EXPECT_EQ(alerts.reports()[0].sourceFile, "../Universal/TextEncodingUtil");
  EXPECT_EQ(alerts.reports()[0].line, 1243);
  EXPECT_EQ(alerts.conditions()[0], "s1 and s2");
}

TEST(SystemEncoding, IsUTF8) {
  EXPECT_EQ(GetSystemEncoding(), kEncodingUTF8);
  EXPECT_EQ(GetEncodingFromFont("System"), kEncodingUTF8);
  EXPECT_EQ(GetEncodingFromFont("Courier"), kEncodingUTF8);
  // With this name ConvertTextUnix reads unknown bytes as UTF-8; ConvertEncoding still returns
  // unknown text as it is.
  EXPECT_STREQ(IconvNameForEncoding(kEncodingUnknown), "UTF8");
  string converted = ConvertToSystemEncoding(Text("\xE9", kLatin1));
  EXPECT_EQ(Bytes(converted), "\xC3\xA9");
  EXPECT_EQ(converted.Encoding(), kEncodingUTF8);
}

}  // namespace
