// The string record: layout, sharing, construction, substrings, concatenation and comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/strings/StringStorage.h"
#include "support/AlertCapture.h"

namespace {

// Builds strings and looks at the reference-counted record behind them: Storage() gives the
// record's address, so a test can tell a shared record from an equal copy, and refCount tells how
// many hold it. Text is read back by Length() rather than up to the first zero byte, so UTF-16
// text is compared in full. An empty string has no record, so there is no count to read. The tests
// of wrong calls create an AlertCapture first, so that the reports land in it and can be checked.
std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// The lengths lie on both sides of 255, where the length byte stops counting. The two extra bytes
// of bufferSize are that length byte in front and the zero behind: 300 characters take 302 bytes,
// with 255 in buffer[0], the text from buffer[1] and the zero at buffer[301].
TEST(StringRecord, LayoutOfARecord) {
  for (uint32_t len : {1u, 3u, 255u, 256u, 300u}) {
    std::string text(len, 'x');
    string s(text.data(), len, kEncodingUTF8);
    stringStorage* r = s.Storage();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->refCount, 1);
    EXPECT_EQ(r->buffer, reinterpret_cast<char*>(r) + sizeof(stringStorage));
    EXPECT_EQ(r->bufferSize, int32_t(len + 2));
    EXPECT_EQ(r->length, int32_t(len));
    EXPECT_EQ(r->encoding, kEncodingUTF8);
    EXPECT_EQ(static_cast<unsigned char>(r->buffer[0]), len <= 255 ? len : 255u) << len;
    EXPECT_EQ(r->buffer[len + 1], 0);
  }
#if defined(__i386__)
  string s("abc");
  // The check against sizeof above moves with the struct; this one fixes the header at 20 bytes,
  // so an added field fails here.
  EXPECT_EQ(s.Storage()->buffer - reinterpret_cast<char*>(s.Storage()), 20);
#endif
}

TEST(StringRecord, EmptyStringIsNil) {
  string empty;
  EXPECT_EQ(empty.Storage(), nullptr);
  EXPECT_EQ(string("").Storage(), nullptr);
  EXPECT_STREQ(empty.CString(), "");
  EXPECT_EQ(empty.PString(), kNullPString);
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty.Encoding(), kEncodingUnknown);
  EXPECT_EQ(stringStorage::Allocate(0), nullptr);
  stringStorage::RemoveReference(nullptr);
  EXPECT_EQ(*kNullWString, L'\0');
}

TEST(StringRecord, CopiesShareTheRecord) {
  string a("shared");
  {
    string b = a;
    string c;
    c = b;
    EXPECT_EQ(a.Storage(), c.Storage());
    EXPECT_EQ(a.Storage()->refCount, 3);
    c = c;  // self-assignment keeps the count
    EXPECT_EQ(a.Storage()->refCount, 3);
  }
  EXPECT_EQ(a.Storage()->refCount, 1);
  // The extracted pointer carries a reference of its own, so the count goes from 1 to 2 and the
  // record would leak without the RemoveReference below.
  stringStorage* handed = a.ExtractStringStorage();
  EXPECT_EQ(handed->refCount, 2);
  stringStorage::RemoveReference(handed);
}

TEST(StringRecord, WideTextBecomesUTF16) {
  std::wstring wide(200, L'w');
  string s;
  s.ConstructFromWString(wide.data(), 200);
  EXPECT_EQ(s.Encoding(), kEncodingUTF16);
  EXPECT_EQ(s.Length(), 400);
  EXPECT_EQ(static_cast<unsigned char>(s.Storage()->buffer[0]), 255);
  EXPECT_EQ(s.Storage()->buffer[401], 0);

  // U+1F600 doesn't fit one unit: less 0x10000 it is 0xF600, which splits into 0xD83D and 0xDE00,
  // stored low byte first. With the two bytes of 'a' that makes 6.
  const wchar_t astral[] = {L'a', wchar_t(0x1F600)};
  s.ConstructFromWString(astral, 2);
  const unsigned char expected[] = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE};
  ASSERT_EQ(s.Length(), 6);
  EXPECT_EQ(memcmp(s.CString(), expected, 6), 0);

  s.ConstructFromWString(astral, 0);
  EXPECT_TRUE(s.IsEmpty());
}

struct SubstringCase {
  const char* name;
  string (*take)(const string&);
  const char* expected;  // nullptr: the empty string
  bool shared;
};

// A negative start uses up part of the count: mid(s, -2, 5) covers positions -2 to 2, of which 0
// to 2 exist, so "abc" is left. From position 0, a count equal to the length shares the record,
// while the larger count 10 gives the same text in a new one.
const SubstringCase kSubstrings[] = {
    {"left 0", [](const string& s) { return left(s, 0); }, nullptr, false},
    {"left 2", [](const string& s) { return left(s, 2); }, "ab", false},
    {"left all", [](const string& s) { return left(s, 9); }, "abcdef", true},
    {"right -1", [](const string& s) { return right(s, -1); }, nullptr, false},
    {"right 2", [](const string& s) { return right(s, 2); }, "ef", false},
    {"mid at length", [](const string& s) { return mid(s, 6); }, nullptr, false},
    {"mid 0", [](const string& s) { return mid(s, 0); }, "abcdef", true},
    {"mid -3", [](const string& s) { return mid(s, -3); }, "abcdef", true},
    {"mid 2", [](const string& s) { return mid(s, 2); }, "cdef", false},
    {"mid 0 0", [](const string& s) { return mid(s, 0, 0); }, nullptr, false},
    {"mid -2 5", [](const string& s) { return mid(s, -2, 5); }, "abc", false},
    {"mid 0 6", [](const string& s) { return mid(s, 0, 6); }, "abcdef", true},
    {"mid 0 10", [](const string& s) { return mid(s, 0, 10); }, "abcdef", false},
    {"mid 4 10", [](const string& s) { return mid(s, 4, 10); }, "ef", false},
};

TEST(StringRecord, ByteSubstrings) {
  string s("abcdef");
  s.SetEncoding(kEncodingUTF8);
  for (const auto& c : kSubstrings) {
    string r = c.take(s);
    if (!c.expected) {
      EXPECT_TRUE(r.IsEmpty()) << c.name;
      // An empty result has no record and an unknown encoding, so the checks below can't hold for
      // it and the shared flag isn't read.
      continue;
    }
    EXPECT_EQ(Bytes(r), c.expected) << c.name;
    EXPECT_EQ(r.Storage() == s.Storage(), c.shared) << c.name;
    EXPECT_EQ(r.Encoding(), kEncodingUTF8) << c.name;
  }
}

TEST(StringRecord, Trims) {
  EXPECT_EQ(Bytes(trim(string(" \tab c\t "))), "ab c");
  EXPECT_EQ(Bytes(ltrim(string("  x "))), "x ");
  EXPECT_EQ(Bytes(rtrim(string("  x "))), "  x");
  EXPECT_TRUE(trim(string(" \t ")).IsEmpty());
  string plain("plain");
  EXPECT_EQ(trim(plain).Storage(), plain.Storage());
}

TEST(StringRecord, ConcatenationSharesAnEmptyOperand) {
  string a("abc");
  EXPECT_EQ((a + string()).Storage(), a.Storage());
  EXPECT_EQ((string() + a).Storage(), a.Storage());
  string joined = a + string("def");
  EXPECT_EQ(Bytes(joined), "abcdef");
  EXPECT_EQ(joined.Encoding(), kEncodingASCII);
}

TEST(StringRecord, ConcatenationAcrossEncodings) {
  string utf8("caf\xC3\xA9", 5, kEncodingUTF8);
  const unsigned short units[] = {'!', 0x263A};
  string utf16;
  utf16.ConstructFromUTF16String(units, 2);
  // The operands have no encoding in common, so the UTF-16 side is converted: 0x263A becomes E2 98
  // BA, and the UTF-8 bytes stay as they are.
  string joined = utf8 + utf16;
  EXPECT_EQ(joined.Encoding(), kEncodingUTF8);
  EXPECT_EQ(Bytes(joined), "caf\xC3\xA9!\xE2\x98\xBA");

  string latin1("\xE9t\xE9", 3, 0x0201);
  string ascii("ok");
  string mixed = ascii + latin1;
  EXPECT_EQ(mixed.Encoding(), 0x0201u);
  EXPECT_EQ(Bytes(mixed), "ok\xE9t\xE9");
}

TEST(StringRecord, AppendingAByte) {
  string ascii("ab");
  EXPECT_EQ((ascii + 'c').Encoding(), kEncodingASCII);
  // 0xE9 is above 0x7F, so the result can't stay labelled ASCII, and a bare byte doesn't tell
  // which encoding it belongs to.
  EXPECT_EQ((ascii + char(0xE9)).Encoding(), kEncodingUnknown);
  EXPECT_EQ((string() + 'x').Encoding(), kEncodingASCII);
  EXPECT_EQ(Bytes(ascii + 'c'), "abc");
}

TEST(StringRecord, AppendInPlace) {
  string s;
  // A C string brings no encoding: an empty target ends up unknown, while a target with a label
  // keeps it, as below.
  s += "raw";
  EXPECT_EQ(s.Encoding(), kEncodingUnknown);
  s.SetEncoding(kEncodingUTF8);
  s += "!";
  EXPECT_EQ(Bytes(s), "raw!");
  EXPECT_EQ(s.Encoding(), kEncodingUTF8);
  string copy;
  copy += s;
  EXPECT_NE(copy.Storage(), s.Storage());
  EXPECT_EQ(copy.Encoding(), kEncodingUTF8);
  copy += string(" more");
  EXPECT_EQ(Bytes(copy), "raw! more");
}

TEST(StringRecord, Comparison) {
  EXPECT_EQ(string().Compare(string()), 0);
  EXPECT_EQ(string("ABC").Compare(string("abc")), 0);
  EXPECT_NE(string("ABC").CompareWithCase(string("abc")), 0);
  EXPECT_LT(string().Compare(string("a")), 0);
  // The first differing byte decides before the length does: 'b' is above 'a', though "ab" is
  // longer.
  EXPECT_GT(string("b").CompareWithCase(string("ab")), 0);
  EXPECT_EQ(string("abc").CompareWithCase("abc"), 0);
  // Different encodings compare by their converted text.
  string latin1("\xE9", 1, 0x0201);
  string utf8("\xC3\xA9", 2, kEncodingUTF8);
  EXPECT_EQ(latin1.CompareWithCase(utf8), 0);
  // Zero bytes inside the text take part in the comparison.
  EXPECT_NE(string("a\0b", 3, kEncodingASCII).CompareWithCase(string("a\0c", 3, kEncodingASCII)), 0);
}

TEST(StringRecord, MutableCharCopiesASharedRecord) {
  string a("abc", 3, kEncodingUTF8);
  string b = a;
  *b.MutableChar(1) = 'X';
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(Bytes(b), "aXc");
  EXPECT_EQ(b.Encoding(), kEncodingUTF8);
  stringStorage* before = b.Storage();
  *b.MutableChar(0) = 'Y';
  EXPECT_EQ(b.Storage(), before);  // sole holder: written in place
}

// A position outside the text still answers a pointer that can be written through, and the write
// doesn't reach the string. Position 0 of an empty string is let through without a report, which
// is why three calls leave two conditions.
TEST(StringRecord, MutableCharOutsideTheTextIsReported) {
  AlertCapture alerts;
  string a("abc");
  char* p = a.MutableChar(3);
  *p = 'Z';
  EXPECT_EQ(Bytes(a), "abc");
  string empty;
  *empty.MutableChar(0) = 'Q';
  empty.MutableChar(2);
  EXPECT_EQ(alerts.conditions(),
            (std::vector<std::string>{"not (pos < 0 || pos >= Length())", "not pos"}));
  EXPECT_EQ(alerts.reports()[0].sourceFile, "../Universal/VORNstring");
  EXPECT_EQ(alerts.reports()[0].line, 803);
}

TEST(StringRecord, WideViewOfANonUTF16RecordIsReported) {
  AlertCapture alerts;
  string a("abc");
  EXPECT_EQ(a.WString(), kNullWString);
  ASSERT_EQ(alerts.count(), 1u);
  EXPECT_EQ(alerts.reports()[0].line, 682);
}

TEST(StringRecord, UnicodeChar) {
  string u16 = UnicodeChar(0x41, kEncodingUTF16);
  EXPECT_EQ(u16.Encoding(), kEncodingUTF16);
  EXPECT_EQ(Bytes(u16), std::string("A\0", 2));
  EXPECT_EQ(Bytes(UnicodeChar(0xE9, kEncodingUTF8)), "\xC3\xA9");
  EXPECT_EQ(Bytes(UnicodeChar(0x1F600, kEncodingUTF16)), std::string("\x3D\xD8\x00\xDE", 4));
  string latin1 = UnicodeChar(0xE9, 0x0201);
  EXPECT_EQ(latin1.Encoding(), 0x0201u);
  EXPECT_EQ(Bytes(latin1), "\xE9");
}

TEST(StringRecord, EncodingViews) {
  string unknown("\xC3\xA9", 2, kEncodingUnknown);
  // For this view unknown bytes are read as UTF-8: C3 A9 is the one character 0xE9, stored as E9
  // 00. Taken byte by byte it would be two units.
  string u16 = unknown.GetUTF16String();
  EXPECT_EQ(u16.Encoding(), kEncodingUTF16);
  EXPECT_EQ(Bytes(u16), std::string("\xE9\0", 2));
  EXPECT_EQ(unknown.Encoding(), kEncodingUnknown);
  string utf8("x", 1, kEncodingUTF8);
  EXPECT_EQ(utf8.GetUTF8String().Storage(), utf8.Storage());
  EXPECT_FALSE(u16.ContainsOnlyASCII());
  EXPECT_TRUE(string().ContainsOnlyASCII());
  EXPECT_FALSE(unknown.ContainsOnlyASCII());
}

}  // namespace
