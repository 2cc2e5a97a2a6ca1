// The string record at its edges: the length byte of texts grown past 255 bytes
// by appending, wide characters at the ends of the 16-bit range, and the
// longest record a fallible allocation is asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/memory/FallibleAllocation.h"
#include "runtime/strings/StringStorage.h"

namespace {

// The block sizes asked of the fallible allocator, which has no room.
std::vector<size_t> gAsked;
void* RecordAndRefuse(size_t size) {
  gAsked.push_back(size);
  return nullptr;
}

// A length decided by the input asks for a block only when a record can hold
// it; a longer one is refused before any block size is worked out (the size
// would wrap in a 32-bit size_t, and the record's sizes are 32-bit signed).
TEST(StringRecordEdges, ATriedAllocationPastTheLongestRecordAsksForNoBlock) {
  struct Case {
    uint32_t length;
    bool asked;
  };
  const Case cases[] = {
      {1, true},
      {stringStorage::kLongestRecordText, true},
      {stringStorage::kLongestRecordText + 1, false},
      {uint32_t(INT32_MAX), false},
      {UINT32_MAX, false},
  };
  AllocationFunction previous = SetFallibleAllocator(RecordAndRefuse);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    gAsked.clear();
    EXPECT_EQ(stringStorage::TryAllocate(c.length), nullptr);
    if (c.asked) EXPECT_EQ(gAsked, std::vector<size_t>{sizeof(stringStorage) + size_t(c.length) + 2});
    else EXPECT_TRUE(gAsked.empty());
  }
  SetFallibleAllocator(previous);
}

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
