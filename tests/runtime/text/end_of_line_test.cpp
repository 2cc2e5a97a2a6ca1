// End of line: ReplaceLineEndings, the EndOfLine operators and its class.
#include <gtest/gtest.h>

#include <string>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/EndOfLine.h"

namespace {

std::string Bytes(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  RuntimeUnlockString(s);
  return out;
}

string A(const std::string& text) { return string(text.data(), uint32_t(text.size()), kEncodingASCII); }

struct ReplaceCase {
  const char* why;
  std::string source, eol, result;
};

TEST(ReplaceLineEndings, EveryConventionBecomesTheGivenOne) {
  const ReplaceCase cases[] = {
      {"mixed endings to Windows", "a\r\nb\rc\nd", "\r\n", "a\r\nb\r\nc\r\nd"},
      {"mixed endings to UNIX", "a\r\nb\rc\nd", "\n", "a\nb\nc\nd"},
      {"an empty end of line removes them", "a\r\nb\rc\nd\n", "", "abcd"},
      {"CR LF stays one ending", "\r\n\r\n", "\r", "\r\r"},
  };
  for (const ReplaceCase& c : cases)
    EXPECT_EQ(Bytes(RuntimeReplaceLineEndings(A(c.source).Storage(), A(c.eol).Storage())), c.result) << c.why;
  string plain = A("no endings");
  stringStorage* same = RuntimeReplaceLineEndings(plain.Storage(), A("\r\n").Storage());
  EXPECT_EQ(same, plain.Storage());
  RuntimeUnlockString(same);
  EXPECT_EQ(RuntimeReplaceLineEndings(nullptr, A("\r\n").Storage()), nullptr);
}

TEST(ReplaceLineEndings, Utf16TextKeepsCharactersWhoseBytesLookLikeLineEnds) {
  // U+010A is the bytes 0A 01 in little-endian UTF-16: not a line feed.
  const uint16_t units[] = {0x010A, '\r', '\n', 0x0D41};
  string wide(reinterpret_cast<const char*>(units), sizeof units, kEncodingUTF16);
  string eol = string::Adopt(getUNIXEndOfLine(nullptr, 0));
  stringStorage* out = RuntimeReplaceLineEndings(wide.Storage(), eol.Storage());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->encoding, kEncodingUTF16);
  const uint16_t expected[] = {0x010A, '\n', 0x0D41};
  EXPECT_EQ(Bytes(out), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

// A Unicode form: its encoding, the size and order of its code units and
// whether the text starts with a byte-order mark.
struct Form {
  const char* name;
  uint32_t encoding;
  int unitSize;  // 1 for UTF-8
  bool bigEndian, mark;
};

const Form kForms[] = {
    {"UTF-8", kEncodingUTF8, 1, false, false},
    {"UTF-16", kEncodingUTF16, 2, false, false},
    {"UTF-16 marked little-endian", kEncodingUTF16, 2, false, true},
    {"UTF-16 marked big-endian", kEncodingUTF16, 2, true, true},
    {"UTF-32 marked little-endian", kEncodingUTF32, 4, false, true},
    {"UTF-32 marked big-endian", kEncodingUTF32, 4, true, true},
    {"UTF-32 big-endian unmarked", kEncodingUTF32, 4, true, false},
};

void PutUnit(std::string* out, uint32_t unit, const Form& f) {
  for (int i = 0; i < f.unitSize; ++i) out->push_back(char(unit >> (8 * (f.bigEndian ? f.unitSize - 1 - i : i))));
}

string Encode(const std::u32string& text, const Form& f) {
  std::string out;
  if (f.mark) PutUnit(&out, 0xFEFF, f);
  for (char32_t c : text) {
    if (f.unitSize == 4) {
      PutUnit(&out, c, f);
    } else if (f.unitSize == 2 && c > 0xFFFF) {
      PutUnit(&out, 0xD800 + ((c - 0x10000) >> 10), f);
      PutUnit(&out, 0xDC00 + ((c - 0x10000) & 0x3FF), f);
    } else if (f.unitSize == 2 || c < 0x80) {
      PutUnit(&out, c, f);
    } else if (c < 0x800) {
      out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    } else {
      out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
              char(0x80 | (c & 0x3F))};
    }
  }
  return string(out.data(), uint32_t(out.size()), f.encoding);
}

// Characters whose units hold the bytes 0D and 0A (U+010A, U+0D41, U+0A0D, and
// U+1F60A, whose low surrogate is DE0A) between line endings of each convention,
// in every Unicode form, with ends of line in the same encoding in either order.
TEST(ReplaceLineEndings, EveryUnicodeFormKeepsItsOtherCharacters) {
  const std::u32string source = U"\u010A\r\n\u0D41\r\U0001F60A\n\u0A0D\r\r\n";
  const std::u32string eols[] = {U"\r\n", U"\n", U"\r", U"\u2028", U""};
  for (const Form& f : kForms) {
    for (const Form& e : kForms) {
      if (e.encoding != f.encoding) continue;
      for (const std::u32string& eol : eols) {
        std::u32string expected;
        for (char32_t c : std::u32string(U"\u010A_\u0D41_\U0001F60A_\u0A0D__"))
          expected += c == U'_' ? eol : std::u32string(1, c);
        SCOPED_TRACE(std::string(f.name) + " with an end of line of " + std::to_string(eol.size()) + " in " + e.name);
        stringStorage* out = RuntimeReplaceLineEndings(Encode(source, f).Storage(), Encode(eol, e).Storage());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->encoding, f.encoding);
        EXPECT_EQ(Bytes(out), Bytes(Encode(expected, f).ExtractStringStorage()));
      }
    }
  }
}

TEST(EndOfLine, OperatorsAndConventions) {
  EXPECT_EQ(Bytes(RuntimeEndOfLine(nullptr)), "\n");
  EXPECT_EQ(RuntimeEndOfLineCompare(nullptr, A("\n").Storage()), 0);
  EXPECT_LT(RuntimeEndOfLineCompare(nullptr, A("x").Storage()), 0);
  EXPECT_EQ(Bytes(RuntimeEndOfLineAdd(nullptr, A("abc").Storage())), "\nabc");
  EXPECT_EQ(Bytes(RuntimeEndOfLineAddRight(nullptr, A("abc").Storage())), "abc\n");
  EXPECT_EQ(Bytes(getMacEndOfLine(nullptr, 0)), "\r");
  EXPECT_EQ(Bytes(getWin32EndOfLine(nullptr, 0)), "\r\n");
  stringStorage* unix = getUNIXEndOfLine(nullptr, 0);
  unix->encoding = kEncodingUTF8;  // what a holder may do to the shared record
  RuntimeUnlockString(unix);
  unix = getUNIXEndOfLine(nullptr, 0);
  EXPECT_EQ(unix->encoding, kEncodingASCII) << "marked ASCII again each time it is handed out";
  RuntimeUnlockString(unix);
}

TEST(EndOfLine, ClassHasReadOnlyPropertiesAndOperators) {
  ObjectDefinition* d = GetEndOfLineDefinition();
  EXPECT_EQ(std::string(d->className.CString()), "EndOfLine");
  std::vector<std::string> properties;
  for (InstanceVariable* v = ObjectDefinition::FirstInstanceVariable(d); v; v = v->next) {
    properties.push_back(v->name.CString());
    EXPECT_EQ(v->setter, nullptr) << v->name.CString();
  }
  EXPECT_EQ(properties, (std::vector<std::string>{"Macintosh", "Windows", "UNIX"}));
  RuntimeObject* eol = RuntimeGetEndOfLineObject();
  ASSERT_NE(eol, nullptr);
  EXPECT_EQ(eol->refCount, 1);
  RuntimeUnlockObject(eol);
}

}  // namespace
