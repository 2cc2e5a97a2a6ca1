// The string record at its edges: the length byte of texts grown past 255 bytes
// by appending, and wide characters at the ends of the 16-bit range.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/strings/StringStorage.h"

namespace {

std::string EdgeBytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// The record is whole: the length byte is the length up to 255, the text ends at the length.
void ExpectWholeRecord(const string& s, const std::string& text, const char* what) {
  const stringStorage* r = s.Storage();
  ASSERT_NE(r, nullptr) << what;
  EXPECT_EQ(r->length, int32_t(text.size())) << what;
  EXPECT_EQ(static_cast<unsigned char>(r->buffer[0]), text.size() < 255 ? text.size() : 255) << what;
  EXPECT_EQ(r->buffer[r->length + 1], 0) << what;
  EXPECT_EQ(EdgeBytes(s), text) << what;
}

TEST(StringRecordEdges, AppendingPast255BytesCapsTheLengthByte) {
  struct Case {
    size_t first, added;
  };
  const Case cases[] = {{10, 5}, {200, 54}, {200, 55}, {200, 56}, {255, 1}, {300, 300}};
  for (const Case& c : cases) {
    std::string a(c.first, 'a'), b(c.added, 'b');
    std::string what = std::to_string(c.first) + " + " + std::to_string(c.added);
    string byRecord(a.c_str());
    byRecord += string(b.c_str());
    ExpectWholeRecord(byRecord, a + b, (what + " (string)").c_str());
    string byText(a.c_str());
    string shared = byText;  // a second holder keeps the old text
    byText += b.c_str();
    ExpectWholeRecord(byText, a + b, (what + " (text)").c_str());
    ExpectWholeRecord(shared, a, (what + " (other holder)").c_str());
  }
}

TEST(StringRecordEdges, WideCharactersAtTheEndsOfThe16BitRange) {
  struct Case {
    uint32_t character;
    std::vector<uint16_t> units;
  };
  const Case cases[] = {
      {0xFFFF, {0xFFFF}},            // the last character of one unit
      {0x10000, {0xD800, 0xDC00}},   // the first of two
      {0x10FFFF, {0xDBFF, 0xDFFF}},  // the last of all
      {0xE9, {0x00E9}},
  };
  for (const Case& c : cases) {
    const wchar_t text[] = {wchar_t(c.character)};
    string s;
    s.ConstructFromWString(text, 1);
    ASSERT_EQ(s.Length(), int32_t(2 * c.units.size())) << std::hex << c.character;
    std::vector<uint16_t> got(c.units.size());
    memcpy(got.data(), s.CString(), 2 * got.size());
    EXPECT_EQ(got, c.units) << std::hex << c.character;
    EXPECT_EQ(s.Encoding(), kEncodingUTF16);
  }
}

}  // namespace
