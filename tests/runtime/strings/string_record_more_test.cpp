// The string record: reference counts through sharing operations, construction
// and reallocation, encoding views of unknown text, comparisons across encodings
// and the code-point comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/strings/StringStorage.h"

namespace {

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
int32_t Count(const string& s) { return s.Storage()->refCount; }

// An operation that answers one of its operands must share that record (one
// more reference, released with the result); any other answer is a new record
// with one reference, and the operands keep their counts.
struct SharingCase {
  const char* what;
  string (*run)(const string& a, const string& b);
  const char* expected;
  int shares;  // 0: a new record; 1: a's record; 2: b's record
};

const SharingCase kSharing[] = {
    {"a + empty", [](const string& a, const string&) { return a + string(); }, "abc", 1},
    {"empty + b", [](const string&, const string& b) { return string() + b; }, "de", 2},
    {"a + b", [](const string& a, const string& b) { return a + b; }, "abcde", 0},
    {"a + latin1", [](const string& a, const string&) { return a + string("\xE9", 1, 0x0201); }, "abc\xE9", 0},
    {"a + byte", [](const string& a, const string&) { return a + 'x'; }, "abcx", 0},
    {"left all", [](const string& a, const string&) { return left(a, 3); }, "abc", 1},
    {"left part", [](const string& a, const string&) { return left(a, 2); }, "ab", 0},
    {"right all", [](const string& a, const string&) { return right(a, 30); }, "abc", 1},
    {"right part", [](const string& a, const string&) { return right(a, 1); }, "c", 0},
    {"mid from 0", [](const string& a, const string&) { return mid(a, 0); }, "abc", 1},
    {"mid from 1", [](const string& a, const string&) { return mid(a, 1); }, "bc", 0},
    {"mid whole", [](const string& a, const string&) { return mid(a, 0, 3); }, "abc", 1},
    {"mid more than whole", [](const string& a, const string&) { return mid(a, 0, 4); }, "abc", 0},
    {"trim without blanks", [](const string& a, const string&) { return trim(a); }, "abc", 1},
    {"copy", [](const string& a, const string&) { return a; }, "abc", 1},
    {"UTF-8 view of UTF-8", [](const string&, const string& b) { return b.GetUTF8String(); }, "de", 2},
};

TEST(StringRecordCounts, SharingOperationsAddOneReference) {
  string a("abc");
  string b("de", 2, kEncodingUTF8);
  for (const auto& c : kSharing) {
    {
      string r = c.run(a, b);
      EXPECT_EQ(Bytes(r), c.expected) << c.what;
      const string* shared = c.shares == 1 ? &a : c.shares == 2 ? &b : nullptr;
      if (shared) {
        EXPECT_EQ(r.Storage(), shared->Storage()) << c.what;
        EXPECT_EQ(Count(*shared), 2) << c.what;
      } else {
        EXPECT_NE(r.Storage(), a.Storage()) << c.what;
        EXPECT_NE(r.Storage(), b.Storage()) << c.what;
        EXPECT_EQ(Count(r), 1) << c.what;
      }
    }
    EXPECT_EQ(Count(a), 1) << c.what << ": the result released what it held";
    EXPECT_EQ(Count(b), 1) << c.what;
  }
}

TEST(StringRecordCounts, ConcatenationAcrossEncodingsReleasesItsCopies) {
  string utf8("\xC3\xA9", 2, kEncodingUTF8);
  const unsigned short units[] = {'x'};
  string utf16;
  utf16.ConstructFromUTF16String(units, 1);
  {
    string joined = utf8 + utf16;
    EXPECT_EQ(Bytes(joined), "\xC3\xA9x");
    EXPECT_EQ(joined.Encoding(), kEncodingUTF8);
  }
  // Only the converted operand has a second holder: the conversion's last source.
  EXPECT_EQ(Count(utf8), 1);
  EXPECT_EQ(Count(utf16), 2);
  string latin1("\xE9", 1, 0x0201);
  string mac("\x8E", 1, kEncodingMacRoman);
  string both = latin1 + mac;  // no common encoding: both go to UTF-8
  EXPECT_EQ(Bytes(both), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(both.Encoding(), kEncodingUTF8);
  EXPECT_EQ(latin1.Encoding(), 0x0201u);
  EXPECT_EQ(Bytes(latin1), "\xE9");
}

TEST(StringRecordCounts, AppendInPlace) {
  string s("ab", 2, kEncodingUTF8);
  stringStorage* before = s.Storage();
  s += string();
  s += "";
  EXPECT_EQ(s.Storage(), before);  // nothing to append: the record stays

  string held = s;
  s += "c";
  EXPECT_EQ(Bytes(held), "ab");  // the other holder still sees the old record
  EXPECT_EQ(Count(held), 1);
  EXPECT_EQ(Count(s), 1);
  EXPECT_EQ(s.Encoding(), kEncodingUTF8);

  s += s;
  EXPECT_EQ(Bytes(s), "abcabc");

  string latin1("\xE9", 1, 0x0201);
  latin1 += string("\xC3\xA9", 2, kEncodingUTF8);
  EXPECT_EQ(Bytes(latin1), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(latin1.Encoding(), kEncodingUTF8);

  string empty;
  empty += held;
  EXPECT_NE(empty.Storage(), held.Storage());  // an empty target takes a copy
  EXPECT_EQ(empty.Encoding(), kEncodingUTF8);
}

TEST(StringRecordConstruction, AllocateBufferReleasesTheHeldRecord) {
  string a("shared");
  string b = a;
  b.AllocateBuffer(300);
  EXPECT_EQ(Count(a), 1);
  stringStorage* r = b.Storage();
  EXPECT_EQ(r->refCount, 1);
  EXPECT_EQ(r->length, 300);
  EXPECT_EQ(r->bufferSize, 302);
  EXPECT_EQ(r->encoding, kEncodingUnknown);
  EXPECT_EQ(static_cast<unsigned char>(r->buffer[0]), 255);
  EXPECT_EQ(r->buffer[300], 0);
  EXPECT_EQ(r->buffer[301], 0);
  b.AllocateBuffer(0);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(StringRecordConstruction, FromBuffers) {
  // The source may lie inside the record being replaced.
  string s("abcdef", 6, kEncodingUTF8);
  s.ConstructFromBuffer(s.CString() + 2, 3);
  EXPECT_EQ(Bytes(s), "cde");
  EXPECT_EQ(s.Encoding(), kEncodingUnknown);

  string utf8("xyz", 3, kEncodingUTF8);
  string copy;
  copy.ConstructFromBuffer(utf8.Storage());
  EXPECT_NE(copy.Storage(), utf8.Storage());
  EXPECT_EQ(Bytes(copy), "xyz");
  EXPECT_EQ(copy.Encoding(), kEncodingUnknown);

  string units;
  units.ConstructFromUTF16String(nullptr, -1);
  EXPECT_TRUE(units.IsEmpty());
  const unsigned short text[] = {0x00E9, 0x263A};
  units.ConstructFromUTF16String(text, 2);
  EXPECT_EQ(units.Length(), 4);
  EXPECT_EQ(units.Encoding(), kEncodingUTF16);
  EXPECT_EQ(memcmp(units.CString(), text, 4), 0);
  EXPECT_EQ(units.WString(), reinterpret_cast<const wchar_t*>(units.CString()));
}

TEST(StringRecordConstruction, TwoHundredWideCharacters) {
  std::wstring wide;
  for (int i = 0; i < 200; ++i) wide.push_back(wchar_t(i % 2 ? 0x263A : 0x41 + i % 26));
  string s;
  s.ConstructFromWString(wide.data(), 200);
  stringStorage* r = s.Storage();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->length, 400);
  EXPECT_EQ(r->bufferSize, 402);
  EXPECT_EQ(r->encoding, kEncodingUTF16);
  EXPECT_EQ(static_cast<unsigned char>(r->buffer[0]), 255);
  EXPECT_EQ(r->buffer[401], 0);
  for (int i = 0; i < 200; ++i) {
    uint16_t unit;
    memcpy(&unit, r->buffer + 1 + 2 * i, 2);
    ASSERT_EQ(unit, uint16_t(wide[size_t(i)])) << i;
  }
}

TEST(StringRecordViews, UTF16ViewOfUnknownTextKeepsItUnknown) {
  string unknown("caf\xC3\xA9", 5, kEncodingUnknown);
  string other = unknown;  // a second holder must not see a relabelled record either
  string u16 = unknown.GetUTF16String();
  const unsigned short expected[] = {'c', 'a', 'f', 0xE9};
  ASSERT_EQ(u16.Length(), 8);
  EXPECT_EQ(memcmp(u16.CString(), expected, 8), 0);
  EXPECT_EQ(u16.Encoding(), kEncodingUTF16);
  EXPECT_EQ(unknown.Encoding(), kEncodingUnknown);
  EXPECT_EQ(Bytes(unknown), "caf\xC3\xA9");
  EXPECT_EQ(other.Encoding(), kEncodingUnknown);

  // Bytes that are not UTF-8 each become a "?" unit.
  string bad("a\xFF", 2, kEncodingUnknown);
  string badU16 = bad.GetUTF16String();
  EXPECT_EQ(Bytes(badU16), std::string("a\0?\0", 4));
  EXPECT_EQ(bad.Encoding(), kEncodingUnknown);

  // Text of unknown encoding has no UTF-8 view other than itself.
  EXPECT_EQ(unknown.GetUTF8String().Storage(), unknown.Storage());
  EXPECT_EQ(u16.GetUTF16String().Storage(), u16.Storage());
  EXPECT_TRUE(string().GetUTF16String().IsEmpty());
}

TEST(StringRecordViews, UTF8ViewOfOtherEncodings) {
  string latin1("\xE9t\xE9", 3, 0x0201);
  string utf8 = latin1.GetUTF8String();
  EXPECT_EQ(Bytes(utf8), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(utf8.Encoding(), kEncodingUTF8);
  EXPECT_EQ(latin1.Encoding(), 0x0201u);
  string ascii("plain");
  string relabelled = ascii.GetUTF8String();
  EXPECT_EQ(Bytes(relabelled), "plain");
  EXPECT_EQ(relabelled.Encoding(), kEncodingUTF8);
  EXPECT_EQ(ascii.Encoding(), kEncodingASCII);
}

struct CompareCase {
  const char* what;
  string a, b;
  int ignoringCase;  // sign of Compare
  int withCase;      // sign of CompareWithCase
};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StringRecordCompare, AcrossEncodings) {
  const CompareCase cases[] = {
      {"ASCII against UTF-8, case differs", string("ABC"), string("abc", 3, kEncodingUTF8), 0, -1},
      {"Latin 1 against the same text in UTF-8", string("\xE9", 1, 0x0201), string("\xC3\xA9", 2, kEncodingUTF8),
       0, 0},
      {"unknown bytes compare as they are", string("\xC3\xA9", 2, kEncodingUnknown), string("\xE9", 1, 0x0201),
       -1, -1},
      {"empty counts as ASCII", string(), string("a", 1, kEncodingUTF16), -1, -1},
      {"UTF-16 against UTF-8 by their text", string("b\0", 2, kEncodingUTF16), string("a", 1, kEncodingUTF8), 1,
       1},
      {"a prefix is less", string("ab"), string("abc", 3, 0x0201), -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(c.a.Compare(c.b)), c.ignoringCase) << c.what;
    EXPECT_EQ(Sign(c.b.Compare(c.a)), -c.ignoringCase) << c.what;
    EXPECT_EQ(Sign(c.a.CompareWithCase(c.b)), c.withCase) << c.what;
  }
  // A comparison converts copies: the operands keep their records and labels.
  string latin1("\xE9", 1, 0x0201);
  string utf8("\xC3\xA9", 2, kEncodingUTF8);
  latin1.Compare(utf8);
  EXPECT_EQ(latin1.Encoding(), 0x0201u);
  EXPECT_EQ(Bytes(latin1), "\xE9");
  EXPECT_EQ(Count(utf8), 1);
}

struct CodePointCase {
  unsigned long a, b;
  unsigned char fold;
  int expected;
};

TEST(StringRecordCompare, UnicodeCharCompare) {
  const CodePointCase cases[] = {
      {'a', 'a', 0, 0},
      {'a', 'A', 0, 1},
      {'a', 'A', 1, 0},
      {'a', 'b', 1, -1},
      {'B', 'a', 1, 1},
      {0xE9, 0xC9, 1, 0},      // e acute against E acute
      {0x03BC, 0x00B5, 1, 0},  // mu and the micro sign share one upper case
      {0x03BC, 0x039C, 1, -1},  // ... which is the micro sign, below capital mu
      {0x03B9, 0x0345, 1, 0},
      {0x03C3, 0x03C2, 1, -1},  // final sigma has no upper case of its own
      {'s', 0x017F, 1, -1},
      {'k', 0x212A, 1, -1},
      {0xDF, 0xDF, 1, 0},
      {0xDF, 'S', 1, 1},
      {0x10041, 'A', 1, 1},      // compared as numbers above the table
      {0xFFFFFFFFul, 1, 0, 1},   // unsigned
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnicodeCharCompare(c.a, c.b, c.fold), c.expected)
        << std::hex << c.a << " " << c.b << " fold " << int(c.fold);
}

}  // namespace
