// Case mapping: the case table against the Unicode case data, the run
// converters on mixed scripts and at the end of exactly sized runs,
// Uppercase/Lowercase/Titlecase in each encoding, and the string comparisons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TextTestSupport.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UnicodeCase.h"
#include "runtime/text/CaseRuns.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// The simple case folding lines (status C or S) below U+10000 of the installed
// Unicode data, as (code, folding).
std::set<std::pair<uint32_t, uint32_t>> SimpleFoldings(const char* path) {
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, status, folding;
    std::getline(fields, code, ';');
    std::getline(fields, status, ';');
    std::getline(fields, folding, ';');
    if (status.find_first_of("CS") == std::string::npos) continue;
    const uint32_t c = uint32_t(strtoul(code.c_str(), nullptr, 16));
    const uint32_t f = uint32_t(strtoul(folding.c_str(), nullptr, 16));
    if (c < 0x10000) pairs.insert({c, f});
  }
  return pairs;
}

// Every pair of the table that the Unicode data still has is one of its simple
// foldings: the table holds no relation the data does not. (Later versions
// only add relations, and changed one: U+03F2 has had its own capital since 4.0.)
TEST(CaseTable, AgreesWithTheUnicodeCaseData) {
  const auto foldings = SimpleFoldings("/usr/share/unicode/CaseFolding.txt");
  if (foldings.empty()) GTEST_SKIP() << "no Unicode case data installed";
  int checked = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const uint32_t lower = UnicodeCharToLower(c);
    if (lower == c) continue;
    ++checked;
    if (c == 0x03F2) {
      EXPECT_EQ(lower, 0x03C3u);
      continue;
    }
    EXPECT_TRUE(foldings.count({c, lower})) << std::hex << c << " -> " << lower;
  }
  EXPECT_EQ(checked, 724);
  // Relations of characters that 3.2 had with their 3.2 partners are all present.
  const std::pair<uint32_t, uint32_t> telling[] = {{0x00B5, 0x03BC}, {0x017F, 0x0073}, {0x01C5, 0x01C6},
                                                   {0x0345, 0x03B9}, {0x03C2, 0x03C3}, {0x1F88, 0x1F80},
                                                   {0x212A, 0x006B}, {0xFF3A, 0xFF5A}};
  for (const auto& p : telling) {
    EXPECT_TRUE(foldings.count(p)) << std::hex << p.first;
    EXPECT_EQ(UnicodeCharToLower(p.first), p.second) << std::hex << p.first;
  }
}

std::string Convert(void (*convert)(const char*, long, char**, long*), const std::string& in) {
  // An exactly sized block: ASan catches any read past the run.
  std::unique_ptr<char[]> block(new char[in.size() + 1]);
  memcpy(block.get(), in.data(), in.size());
  char* out = nullptr;
  long length = -1;
  convert(block.get(), long(in.size()), &out, &length);
  std::string result(out, size_t(length));
  free(out);
  return result;
}

struct RunCase {
  const char* what;
  std::string in, upper, lower, title;
};

const RunCase kRuns[] = {
    {"Latin, Greek, Cyrillic", "hello \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB4\xD0\xB0", "HELLO \xCE\x91\xCE\x92\xCE\x93 \xD0\x94\xD0\x90",
     "hello \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB4\xD0\xB0", "Hello \xCE\x91\xCE\xB2\xCE\xB3 \xD0\x94\xD0\xB0"},
    {"only white space starts a word", "hello wORLD-foo it's 3rd", "HELLO WORLD-FOO IT'S 3RD", "hello world-foo it's 3rd",
     "Hello World-foo It's 3rd"},
    {"ideographic space starts a word", "a\xE3\x80\x80" "b", "A\xE3\x80\x80" "B", "a\xE3\x80\x80" "b", "A\xE3\x80\x80" "B"},
    {"sharp s has no simple capital", "stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},
    {"dotless i maps to itself", "\xC4\xB1\xC4\xB1", "\xC4\xB1\xC4\xB1", "\xC4\xB1\xC4\xB1", "\xC4\xB1\xC4\xB1"},
    {"Kelvin sign shrinks to k", "\xE2\x84\xAA", "\xE2\x84\xAA", "k", "\xE2\x84\xAA"},
    {"mu upper-cases to the micro sign", "\xCE\xBC", "\xC2\xB5", "\xCE\xBC", "\xC2\xB5"},
    {"CJK and emoji pass through", "\xE4\xB8\xAD\xF0\x9F\x98\x80x", "\xE4\xB8\xAD\xF0\x9F\x98\x80X",
     "\xE4\xB8\xAD\xF0\x9F\x98\x80x", "\xE4\xB8\xAD\xF0\x9F\x98\x80x"},
    {"empty", "", "", "", ""},
};

TEST(CaseRuns, MixedScripts) {
  for (const auto& c : kRuns) {
    EXPECT_EQ(Convert(UTF8ToUpper, c.in), c.upper) << c.what;
    EXPECT_EQ(Convert(UTF8ToLower, c.in), c.lower) << c.what;
    EXPECT_EQ(Convert(UTF8Capitalize, c.in), c.title) << c.what;
  }
}

// A stray lead byte followed by ASCII decodes to a four-byte character but
// steps one byte: the output is longer than the input, and is written whole.
TEST(CaseRuns, OutputThatGrowsIsNotCut) {
  std::string in;
  for (int i = 0; i < 50; ++i) in += "\xF8" "a";
  const std::string upper = Convert(UTF8ToUpper, in);
  EXPECT_GT(upper.size(), in.size());
  EXPECT_EQ(upper.back(), 'A');
  long length = 0;
  UTF8ToUpper(in.data(), long(in.size()), nullptr, &length);  // only the length
  EXPECT_EQ(size_t(length), upper.size());
}

TEST(CaseRuns, CaselessRuns) {
  EXPECT_TRUE(UTF8IsCaseless(",", 1));
  EXPECT_TRUE(UTF8IsCaseless("123", 3));
  EXPECT_TRUE(UTF8IsCaseless("", 0));
  EXPECT_TRUE(UTF8IsCaseless("\xE4\xB8\xAD", 3));
  EXPECT_FALSE(UTF8IsCaseless("a-b", 3));
  EXPECT_FALSE(UTF8IsCaseless("\xC5\xBF", 2));  // long s is a code
}

TEST(CaseRuns, UTF16UnitsMapOnTheirOwn) {
  const std::string in = UTF16(u"hello w\x03C3-x \xD83D\xDE00");
  std::unique_ptr<char, decltype(&free)> upper(UCS2ToUpper(in.data(), long(in.size())), free);
  std::unique_ptr<char, decltype(&free)> title(UCS2Capitalize(in.data() , long(in.size())), free);
  EXPECT_EQ(std::string(upper.get(), in.size()), UTF16(u"HELLO W\x03A3-X \xD83D\xDE00"));
  EXPECT_EQ(std::string(title.get(), in.size()), UTF16(u"Hello W\x03C3-x \xD83D\xDE00"));
}

struct EntryCase {
  const char* what;
  std::string in;
  uint32_t encoding;
  std::string upper, lower, title;
};

TEST(StringCase, EachEncoding) {
  const EntryCase cases[] = {
      {"UTF-8", "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", kEncodingUTF8, "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89",
       "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "Stra\xC3\x9F" "e \xC3\x89t\xC3\xA9"},
      {"UTF-16 drops an odd last byte", UTF16(u"ab c") + "x", kEncodingUTF16, UTF16(u"AB C"), UTF16(u"ab c"),
       UTF16(u"Ab C")},
      {"ASCII byte by byte", "hello wORLD", kEncodingASCII, "HELLO WORLD", "hello world", "Hello World"},
      {"unknown byte by byte", "mIx", kEncodingUnknown, "MIX", "mix", "Mix"},
  };
  for (const auto& c : cases) {
    const string s = Text(c.in, c.encoding);
    const string upper = Take(StringUCase(s.Storage()));
    const string lower = Take(StringLCase(s.Storage()));
    const string title = Take(StringTitleCase(s.Storage()));
    EXPECT_EQ(Bytes(upper), c.upper) << c.what;
    EXPECT_EQ(Bytes(lower), c.lower) << c.what;
    EXPECT_EQ(Bytes(title), c.title) << c.what;
    EXPECT_EQ(upper.Encoding(), c.encoding) << c.what;
    EXPECT_EQ(lower.Encoding(), c.encoding) << c.what;
  }
  EXPECT_EQ(StringUCase(nullptr), nullptr);
  EXPECT_EQ(StringTitleCase(nullptr), nullptr);
}

// Titlecase of text under every label reads as Titlecase of its UTF-8 twin:
// the first letter of each word (after white space, no-break space included)
// upper case, the others lower case, in the text's own encoding.
TEST(StringCase, TitlecaseByEveryLabel) {
  const uint32_t labels[] = {kEncodingASCII, kEncodingUnknown, 0x0201 /* Latin 1 */, 0x0500 /* Windows Latin 1 */,
                             kEncodingMacRoman, 0x0202 /* Latin 2 */, 0x0A02 /* KOI8-R */, 0x0A01 /* Shift-JIS */,
                             0x0920 /* EUC-JP */, 0x0820 /* ISO-2022-JP */, kEncodingUTF16};
  const std::string texts[] = {
      "hello wORLD",
      "\xC3\xA9lan \xC3\x89T\xC3\x89\xC2\xA0\xC3\xA0\tx",           // élan ÉTÉ, no-break space, à, tab
      "\xD0\xBF\xD1\x80\xD0\xB8\xD0\x92\xD0\x95\xD0\xA2 \xD0\xBC\xD0\x98\xD0\xA0",  // привЕТ мИР
      "\xEF\xBD\x81\xEF\xBC\xA2 \xCE\xB1\xCE\x92",                    // fullwidth aB, Greek αΒ
  };
  for (const std::string& text : texts) {
    const string utf8 = Text(text, kEncodingUTF8);
    const std::string title = Bytes(Take(StringTitleCase(utf8.Storage())));
    for (uint32_t label : labels) {
      // ASCII and the unknown label hold 7-bit text, converted here as Latin 1.
      const bool sevenBit = label == kEncodingUnknown || label == kEncodingASCII;
      if (sevenBit && !utf8.ContainsOnlyASCII()) continue;
      const uint32_t converter = sevenBit ? 0x0201 : label;
      const string source = ConvertEncoding(utf8, converter);
      if (Bytes(ConvertEncoding(source, kEncodingUTF8)) != text) continue;  // the encoding lacks a character
      const string titled = Take(StringTitleCase(Text(Bytes(source), label).Storage()));
      EXPECT_EQ(titled.Encoding(), label) << std::hex << label;
      EXPECT_EQ(Bytes(ConvertEncoding(Text(Bytes(titled), converter), kEncodingUTF8)), title)
          << std::hex << label << " " << text;
    }
  }
  EXPECT_EQ(Bytes(Take(StringTitleCase(Text("hello wORLD", kEncodingASCII).Storage()))), "Hello World");
}

struct CompareCase {
  std::string a;
  uint32_t ea;
  std::string b;
  uint32_t eb;
  int32_t mode;
  int32_t strComp;  // sign
  int32_t operators;
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(StringCompare, StrCompAndTheOperators) {
  const CompareCase cases[] = {
      {"abc", kEncodingUTF8, "ABC", kEncodingUTF8, 1, 1, 0},
      {"abc", kEncodingUTF8, "abd", kEncodingUTF8, 0, -1, -1},
      {"ab", kEncodingUTF8, "abc", kEncodingUTF8, 0, -1, -1},
      {"ab", kEncodingUTF8, "ABC", kEncodingUTF8, 0, 1, -1},
      {"\xC3\xA9t\xC3\xA9", kEncodingUTF8, "\xC3\x89T\xC3\x89", kEncodingUTF8, 1, 1, 0},
      {"\xE9t\xE9", 0x0201, "\xC3\x89T\xC3\x89", kEncodingUTF8, 1, 1, 0},   // Latin 1 brought to UTF-8
      {UTF16(u"abc"), kEncodingUTF16, UTF16(u"ABD"), kEncodingUTF16, 1, 1, -1},
      {"abc", kEncodingASCII, "ABC", kEncodingASCII, 0, 1, 0},
      {"\xCF\x83", kEncodingUTF8, "\xCE\xA3", kEncodingUTF8, 1, 1, 0},       // sigma and capital sigma
      {"\xCF\x82", kEncodingUTF8, "\xCF\x83", kEncodingUTF8, 1, -1, 1},      // final sigma has no upper form
  };
  for (const auto& c : cases) {
    const string a = Text(c.a, c.ea), b = Text(c.b, c.eb);
    EXPECT_EQ(Sign(StringStrCompare(a.Storage(), b.Storage(), c.mode)), c.strComp) << c.a << " / " << c.b;
    EXPECT_EQ(RuntimeStringCompare(a.Storage(), b.Storage()), c.operators) << c.a << " / " << c.b;
    EXPECT_EQ(RuntimeStringCompare(b.Storage(), a.Storage()), -c.operators) << c.a << " / " << c.b;
  }
  const string x = Text("x", kEncodingUTF8);
  EXPECT_EQ(StringStrCompare(nullptr, x.Storage(), 0), -1);
  EXPECT_EQ(StringStrCompare(x.Storage(), nullptr, 1), 1);
  EXPECT_EQ(StringStrCompare(nullptr, nullptr, 0), 0);
  EXPECT_EQ(RuntimeStringCompare(nullptr, x.Storage()), -1);
  EXPECT_EQ(RuntimeStringCompare(x.Storage(), x.Storage()), 0);
}

// UTF-8 text orders as the UTF-16 text of the code points it decodes to, also
// where a code point takes more bytes than its shortest form (an overlong form,
// which the decoder reads as the character): every text of up to three pieces
// among these against every other. By byte length, the overlong "A" was equal
// to "AB", and "AA" (overlong) < "AAA" < "AAB" < "AA" made a cycle.
TEST(StringCompare, UTF8OrdersAsTheUTF16OfItsCodePoints) {
  const struct {
    const char* bytes;
    char16_t unit;
  } pieces[] = {{"A", u'A'}, {"\xC1\x81", u'A'}, {"\xE0\x81\x81", u'A'}, {"b", u'b'}, {"\xC3\xA9", u'\u00E9'}};
  std::vector<std::pair<std::string, std::u16string>> texts = {{"", u""}};
  for (size_t from = 0; texts.back().second.size() < 3;) {
    const size_t to = texts.size();
    for (size_t i = from; i < to; ++i)
      for (const auto& piece : pieces) texts.push_back({texts[i].first + piece.bytes, texts[i].second + piece.unit});
    from = to;
  }
  std::vector<string> utf8, utf16;
  for (const auto& t : texts) {
    utf8.push_back(Text(t.first, kEncodingUTF8));
    utf16.push_back(Text(UTF16(t.second), kEncodingUTF16));
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j)
      ASSERT_EQ(RuntimeStringCompare(utf8[i].Storage(), utf8[j].Storage()),
                RuntimeStringCompare(utf16[i].Storage(), utf16[j].Storage()))
          << texts[i].first << " / " << texts[j].first;
}

}  // namespace
