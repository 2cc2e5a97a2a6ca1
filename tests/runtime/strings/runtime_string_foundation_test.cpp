// The string entry points: reference counts, structure fields, the C, Pascal,
// four-character-code and wide conversions, and the lock counts of wide buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/strings/RuntimeStringFoundation.h"
#include "support/AlertCapture.h"

namespace {

// Drives the string entry points and checks the bytes, encodings and reference counts they leave
// behind. Records they return go through AdoptedText into a string value that releases them, while
// results expected to be null are compared directly. Text is read back here by its length and not
// up to a terminator, so embedded zero bytes take part in the comparisons. Rejected structure
// writes are observed through AlertCapture, and wide buffers are followed through their own lock
// count.
std::string FoundationBytes(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

// Takes over a record an entry point returned.
string AdoptedText(stringStorage* s) { return string::Adopt(s); }

TEST(RuntimeStringFoundation, ReferenceCounts) {
  string s("text"), t("other");
  // Locking and unlocking the same record must cancel out without the count passing through a
  // free.
  RuntimeLockUnlockStrings(s.Storage(), s.Storage());
  EXPECT_EQ(s.Storage()->refCount, 1);
  EXPECT_EQ(RuntimeLockString(s.Storage()), s.Storage());
  RuntimeLockString(t.Storage());                      // a variable holding t
  RuntimeLockUnlockStrings(s.Storage(), t.Storage());  // is assigned s
  // s has its own reference, the one from RuntimeLockString and the one from the assignment. t
  // went from 1 to 2 and back to 1.
  EXPECT_EQ(s.Storage()->refCount, 3);
  EXPECT_EQ(t.Storage()->refCount, 1);
  // The two extra references are given back by hand, so the destructor of s releases the last one.
  RuntimeUnlockString(s.Storage());
  RuntimeUnlockString(s.Storage());
  EXPECT_EQ(s.Storage()->refCount, 1);
  EXPECT_EQ(RuntimeLockString(nullptr), nullptr);
  RuntimeUnlockString(nullptr);
  RuntimeLockUnlockStrings(nullptr, nullptr);
}

TEST(RuntimeStringFoundation, AddString) {
  string a("abc"), b("def");
  string joined = AdoptedText(RuntimeAddString(a.Storage(), b.Storage()));
  EXPECT_EQ(FoundationBytes(joined.Storage()), "abcdef");
  EXPECT_EQ(joined.Storage()->refCount, 1);

  // With one side null no text is copied: the other operand's own record comes back with one more
  // reference, which is why b then stands at 2.
  string same = AdoptedText(RuntimeAddString(nullptr, b.Storage()));
  EXPECT_EQ(same.Storage(), b.Storage());
  EXPECT_EQ(b.Storage()->refCount, 2);
  string left = AdoptedText(RuntimeAddString(a.Storage(), nullptr));
  EXPECT_EQ(left.Storage(), a.Storage());
  EXPECT_EQ(RuntimeAddString(nullptr, nullptr), nullptr);
}

TEST(RuntimeStringFoundation, StructureFields) {
  struct Case {
    std::string text;
    int32_t size;
    std::string stored;  // the field's bytes afterwards
    // Reading drops the zeros at the end of the field but keeps inner ones: "ab" in 4 bytes reads
    // back as 2 bytes, while a, 0, b in 5 bytes reads back as 3.
    std::string readBack;
  } cases[] = {
      {"abcdef", 4, "abcd", "abcd"},
      {"ab", 4, std::string("ab\0\0", 4), "ab"},
      {"", 3, std::string(3, '\0'), ""},
      {std::string("a\0b", 3), 5, std::string("a\0b\0\0", 5), std::string("a\0b", 3)},
      {"xyz", 0, "", ""},
  };
  for (const Case& c : cases) {
    // The field starts at offset 2 and is at most 5 bytes long, so 12 bytes leave filler on both
    // sides, where a stray write would show.
    char storage[12];
    memset(storage, '#', sizeof storage);
    // The explicit length is needed for the case with a zero byte inside, which a C string would
    // cut short.
    string text(c.text.data(), uint32_t(c.text.size()), kEncodingUTF8);
    RuntimeSetStructureString(storage, 2, c.size, text.Storage());
    EXPECT_EQ(std::string(storage + 2, size_t(c.size)), c.stored) << c.text;
    EXPECT_EQ(storage[1], '#');
    EXPECT_EQ(storage[2 + c.size], '#') << "nothing is written after the field";
    string read = AdoptedText(RuntimeGetStructureString(storage, 2, c.size));
    EXPECT_EQ(FoundationBytes(read.Storage()), c.readBack) << c.text;
    EXPECT_EQ(read.Encoding(), kEncodingUnknown) << "also the empty string's";
  }
  EXPECT_EQ(RuntimeGetStructureString(nullptr, 0, 4), nullptr);

  const char raw[] = {'p', 0, 'q'};
  string contents = AdoptedText(RuntimeGetStructureContents(raw, 3));
  // Unlike the field read, this takes exactly the given number of bytes, zeros included.
  EXPECT_EQ(FoundationBytes(contents.Storage()), std::string(raw, 3));
  EXPECT_EQ(contents.Encoding(), kEncodingUnknown);
  EXPECT_EQ(RuntimeGetStructureContents(raw, 0), nullptr);
}

TEST(RuntimeStringFoundation, ReportedStructureWritesStoreNothing) {
  AlertCapture alerts;
  char storage[8];
  memset(storage, '#', sizeof storage);
  string text("abcd");
  // The base is moved forward by 4, so offset -2 still points into storage and a write that
  // slipped through would be seen in the filler.
  RuntimeSetStructureString(storage + 4, -2, 2, text.Storage());
  EXPECT_EQ(std::string(storage, 8), std::string(8, '#'));
  RuntimeSetStructureString(nullptr, 0, 4, text.Storage());
  RuntimeSetStructureString(nullptr, -1, 4, text.Storage());
  RuntimeSetStructureString(nullptr, -1, 0, text.Storage());  // size 0: nothing, not even a report
  std::vector<std::pair<int, std::string>> seen;
  for (auto& r : alerts.reports()) {
    EXPECT_EQ(r.sourceFile, "../Common/RuntimeStringFoundation");
    seen.emplace_back(r.line, r.condition);
  }
  // The first call reports the offset, the second the null buffer and the third both, in that
  // order; the fourth adds nothing.
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                      {142, "offset >= 0"}, {143, "buf"}, {142, "offset >= 0"}, {143, "buf"}}));
}

TEST(RuntimeStringFoundation, FourCharCodes) {
  struct Case {
    string text;
    // The first four bytes form the code, highest byte first, and short text is filled with zeros:
    // "ab" gives 0x61620000. Empty text gives four question marks. The accented case has 5 bytes
    // in UTF-8 but 3 in Mac Roman, so one zero follows.
    uint32_t code;
  } cases[] = {
      {string(), 0x3F3F3F3F},
      {string("ab"), 0x61620000},
      {string("TEXT"), 0x54455854},
      {string("TEXTfile"), 0x54455854},
      {string("\xC3\xA9t\xC3\xA9", 5, kEncodingUTF8), 0x8E748E00},  // converted to Mac Roman first
  };
  for (const Case& c : cases) EXPECT_EQ(StringToOSType(c.text.Storage()), c.code) << c.text.CString();

  string text = AdoptedText(StringFromOSType(0x54455854));
  EXPECT_EQ(FoundationBytes(text.Storage()), "TEXT");
  EXPECT_EQ(text.Encoding(), kEncodingMacRoman);
  string zeros = AdoptedText(StringFromOSType(0));
  // A code of 0 is still four bytes of text, not an empty string.
  EXPECT_EQ(FoundationBytes(zeros.Storage()), std::string(4, '\0'));
}

TEST(RuntimeStringFoundation, CAndPascalForms) {
  string s("hello");
  EXPECT_STREQ(StringToCString(s.Storage()), "hello");
  EXPECT_STREQ(StringToCString(nullptr), "");
  EXPECT_EQ(StringToPString(s.Storage())[0], 5);
  // Null text yields the shared constant itself, so the pointers are compared here.
  EXPECT_EQ(StringToPString(nullptr), kNullPString);

  // The z lies beyond the 3 counted bytes and shows that the length byte, not a terminator, ends
  // the text.
  const unsigned char pascal[] = {3, 'a', 'b', 'c', 'z'};
  string fromPascal = AdoptedText(StringFromPString(pascal));
  EXPECT_EQ(FoundationBytes(fromPascal.Storage()), "abc");
  EXPECT_EQ(fromPascal.Encoding(), kEncodingASCII);
  string fromC = AdoptedText(StringFromCString("plain"));
  EXPECT_EQ(FoundationBytes(fromC.Storage()), "plain");
  EXPECT_EQ(fromC.Encoding(), kEncodingASCII);
  EXPECT_EQ(StringFromPString(kNullPString), nullptr);
  EXPECT_EQ(StringFromPString(nullptr), nullptr);
  EXPECT_EQ(StringFromCString(""), nullptr);
  EXPECT_EQ(StringFromCString(nullptr), nullptr);

  string wide = AdoptedText(StringFromWString(L"ab"));
  // Each character becomes one 16-bit unit with its low byte first, whatever the width of wchar_t.
  EXPECT_EQ(FoundationBytes(wide.Storage()), std::string("a\0b\0", 4));
  EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
  EXPECT_EQ(StringFromWString(L""), nullptr);
  EXPECT_EQ(StringFromWString(nullptr), nullptr);

  // The CFString conversions give null in both directions, and the lock calls only have to return.
  EXPECT_EQ(StringToCFString(s.Storage()), nullptr);
  EXPECT_EQ(StringFromCFString(&s), nullptr);
  LockCFString(&s);
  UnlockCFString(&s);
  SwapCFStringLocks(&s, &s);
}

TEST(RuntimeStringFoundation, WideBuffersAreCountedAndFreedAtZero) {
  // Under the sanitizers a buffer freed too early, twice, or never fails here.
  uint16_t* ab = StringToWString(string("ab").Storage());
  // Two units, low byte first, then a 16-bit zero as terminator.
  const unsigned char expected[] = {0x61, 0, 0x62, 0, 0, 0};
  EXPECT_EQ(memcmp(ab, expected, 6), 0);
  LockWString(ab);
  UnlockWString(ab);
  EXPECT_EQ(ab[1], 0x62) << "one lock is left";
  // This drops the last lock and frees the buffer. The two calls after it pass a pointer that is
  // no longer counted and must do nothing.
  UnlockWString(ab);
  UnlockWString(ab);
  LockWString(ab);

  uint16_t* empty = StringToWString(nullptr);
  EXPECT_EQ(empty[0], 0);
  uint16_t* accented = StringToWString(string("\xC3\xA9", 2, kEncodingUTF8).Storage());
  // The two UTF-8 bytes C3 A9 become the single unit 0xE9, so the terminator is already at index
  // 1.
  EXPECT_EQ(accented[0], 0xE9);
  EXPECT_EQ(accented[1], 0);
  SwapWStringLocks(accented, empty);  // empty is freed, accented has two locks
  UnlockWString(accented);
  EXPECT_EQ(accented[0], 0xE9);
  UnlockWString(accented);

  // This array did not come from StringToWString, so it has no lock count, and locking or
  // unlocking must leave it alone.
  uint16_t foreign[2] = {1, 0};
  LockWString(foreign);
  UnlockWString(foreign);
  UnlockWString(nullptr);
  EXPECT_EQ(foreign[0], 1);
}

}  // namespace
