// Trim, LTrim and RTrim in each encoding, "&" mnemonic markers, and backslash
// escapes in both directions.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "runtime/text/BackslashEscapes.h"
#include "runtime/text/Mnemonics.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

constexpr uint32_t kLatin1 = 0x0201;

struct TrimCase {
  const char* what;
  std::string in;
  uint32_t encoding;
  // Expected bytes for runTrim, runLTrim and runRTrim. They differ from each other where both ends
  // have something to remove.
  std::string trim, ltrim, rtrim;
};

// What counts as white space depends on the encoding: the byte 0xA0 is kept in ASCII text but
// removed in Latin 1. With an odd last byte the UTF-16 text loses its leading space and keeps its
// end, since that byte is not a whole unit.
const TrimCase kTrims[] = {
    {"ASCII", " a b \t", kEncodingASCII, "a b", "a b \t", " a b"},
    {"ASCII ignores non-breaking space bytes", "\xA0x\xA0", kEncodingASCII, "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    {"UTF-8 ideographic and non-breaking spaces", "\xE3\x80\x80x y\xC2\xA0", kEncodingUTF8, "x y",
     "x y\xC2\xA0", "\xE3\x80\x80x y"},
    {"UTF-8 zero-width space is no white space", "\xE2\x80\x8Bx\xE2\x80\x8B", kEncodingUTF8,
     "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
    {"UTF-8 all white space", " \xE2\x80\x83\n", kEncodingUTF8, "", "", ""},
    {"UTF-16", UTF16(u"\x3000 ab \x2029"), kEncodingUTF16, UTF16(u"ab"), UTF16(u"ab \x2029"), UTF16(u"\x3000 ab")},
    {"UTF-16 with an odd last byte keeps its end", UTF16(u" a ") + "z", kEncodingUTF16, UTF16(u"a ") + "z",
     UTF16(u"a ") + "z", UTF16(u" a ") + "z"},
    {"unknown encoding trimmed as ASCII", "  x\r\n", kEncodingUnknown, "x", "x\r\n", "  x"},
    {"Latin 1 trimmed through UTF-16", "\xA0\xE9t\xE9 ", kLatin1, "\xE9t\xE9", "\xE9t\xE9 ", "\xA0\xE9t\xE9"},
    {"no iconv name: the ASCII white space", " \x82\xA0 ", 0x0001, "\x82\xA0", "\x82\xA0 ", " \x82\xA0"},
};

TEST(Trim, EachEncoding) {
  for (const auto& c : kTrims) {
    const string s = Text(c.in, c.encoding);
    const string trim = Take(runTrim(s.Storage()));
    const string ltrim = Take(runLTrim(s.Storage()));
    const string rtrim = Take(runRTrim(s.Storage()));
    EXPECT_EQ(Bytes(trim), c.trim) << c.what;
    EXPECT_EQ(Bytes(ltrim), c.ltrim) << c.what;
    EXPECT_EQ(Bytes(rtrim), c.rtrim) << c.what;
    for (const string* r : {&trim, &ltrim, &rtrim}) {
      // An all-white text trims to an empty string, which is not held to the encoding check.
      if (r->IsEmpty()) continue;
      EXPECT_EQ(r->Encoding(), c.encoding) << c.what;
    }
    EXPECT_EQ(s.Encoding(), c.encoding) << c.what << ": the argument keeps its label";
  }
}

TEST(Trim, NothingToRemoveAnswersTheArgument) {
  for (uint32_t encoding : {uint32_t(kEncodingUnknown), uint32_t(kEncodingUTF8), kLatin1}) {
    // The bytes are not valid UTF-8, so the UTF-8 round also shows that such text passes through
    // unchanged.
    const string s = Text("x\xE9", encoding);
    stringStorage* trimmed = runTrim(s.Storage());
    // The pointers are compared, not the contents: with nothing to trim no copy is made.
    EXPECT_EQ(trimmed, s.Storage());
    EXPECT_EQ(s.Encoding(), encoding);
    // The answer carries a reference of its own even when it is the argument, so it is released
    // here.
    stringStorage::RemoveReference(trimmed);
  }
  EXPECT_EQ(runTrim(nullptr), nullptr);
  EXPECT_EQ(runLTrim(nullptr), nullptr);
}

TEST(Mnemonics, Markers) {
  struct Case {
    std::string in;
    uint32_t encoding;
    std::string out;
    int32_t mnemonic;
  };
  // "&&" stands for one plain ampersand and marks nothing. In "&&&x" the first two make that
  // ampersand and the third marks x. With several markers the last one counts, and a marker at the
  // end is dropped with mnemonic 0. The mnemonic is a code point, so 0xE9 comes out of both UTF-8
  // and Latin 1.
  const Case cases[] = {
      {"Save &As", kEncodingUTF8, "Save As", 'A'},
      {"Fish && Chips", kEncodingUTF8, "Fish & Chips", 0},
      {"&&&x", kEncodingUTF8, "&x", 'x'},
      {"&a &b", kEncodingASCII, "a b", 'b'},
      {"End&", kEncodingASCII, "End", 0},
      {"&\xC3\xA9t\xC3\xA9", kEncodingUTF8, "\xC3\xA9t\xC3\xA9", 0xE9},
      {"&\xE9t\xE9", kLatin1, "\xE9t\xE9", 0xE9},
      {UTF16(u"&Open \x263A&\x263B"), kEncodingUTF16, UTF16(u"Open \x263A\x263B"), 0x263B},
      {"none", kEncodingUTF8, "none", 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, so a result of 0 proves that the function wrote it.
    int32_t mnemonic = -1;
    const string in = Text(c.in, c.encoding);
    const string out = StripAmpersands(in, &mnemonic);
    EXPECT_EQ(Bytes(out), c.out) << c.in;
    EXPECT_EQ(out.Encoding(), c.encoding) << c.in;
    EXPECT_EQ(mnemonic, c.mnemonic) << c.in;
    EXPECT_EQ(Bytes(in), c.in) << "the argument is left alone";
  }
  string variable = Text("&File", kEncodingUTF8);
  StripAmpersandsInPlace(variable);
  EXPECT_EQ(Bytes(variable), "File");
  string empty;
  // The 7 must be replaced by 0 even though the empty text has nothing to scan.
  int32_t mnemonic = 7;
  StripAmpersandsInPlace(empty, &mnemonic);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(mnemonic, 0);
}

TEST(BackslashEscapes, EncodeTable) {
  // Texts with an embedded NUL need the explicit length, or std::string would stop there. Bytes
  // outside printable ASCII become two-digit \x escapes, one for each byte.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("a\n\xE9", 3), "a\\n\\xE9"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"\"'?\\", "\\\"\\'\\?\\\\"},
      {std::string("\0\x1F\x7F ~", 5), "\\x00\\x1F\\x7F ~"},
  };
  for (const auto& c : cases) {
    const string s = Text(c.first, kEncodingUTF8);
    const string encoded = Take(EncodeBackslashEscapeString(s.Storage()));
    EXPECT_EQ(Bytes(encoded), c.second);
    EXPECT_EQ(encoded.Encoding(), kEncodingASCII);
    const string decoded = Take(DecodeBackslashEscapeString(encoded.Storage()));
    EXPECT_EQ(Bytes(decoded), c.first) << "round trip";
    // Decoding labels its result UTF-8 although the escaped text was ASCII.
    EXPECT_EQ(decoded.Encoding(), kEncodingUTF8);
  }
  EXPECT_EQ(EncodeBackslashEscapeString(nullptr), nullptr);
  EXPECT_EQ(DecodeBackslashEscapeString(nullptr), nullptr);
}

// Escapes cut short by the end of the text are read only as far as it goes.
TEST(BackslashEscapes, DecodeAtTheEdges) {
  // A lone backslash at the end stays, and an unknown escape such as \q loses its backslash. \x
  // with one digit takes that digit's value and with none gives a NUL. In \x4G the G is used up
  // with the escape and adds nothing. A doubled backslash is consumed as a pair, so the x41 after
  // it remains plain text.
  const std::pair<std::string, std::string> cases[] = {
      {"\\x41\\t", "A\t"},
      {"ab\\", "ab\\"},
      {"\\x4", std::string("\x04", 1)},
      {"\\x", std::string("\0", 1)},
      {"\\q\\x4G", std::string("q\x04", 2)},
      {"\\\\x41", "\\x41"},
  };
  for (const auto& c : cases) {
    const string s = Text(c.first, kEncodingASCII);
    EXPECT_EQ(Bytes(Take(DecodeBackslashEscapeString(s.Storage()))), c.second) << c.first;
  }
}

}  // namespace
