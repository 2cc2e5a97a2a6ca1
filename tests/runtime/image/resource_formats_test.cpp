// The typed resources: cursors, databases, movie kinds and the version record are
// read only within their bytes; temporary resource files are removed at shutdown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/ShutdownTasks.h"
#include "runtime/image/ResourceFormats.h"
#include "runtime/image/TemporaryResourceFiles.h"
#include "runtime/image/VersionResource.h"

namespace {

// Hand-built byte vectors go through the resource parsers and the decoded fields are compared;
// shortened input or oversized lengths must be refused. Bytes builds the version record: every
// word as four bytes, lowest first, then every string behind a single length byte, so strings must
// stay within 255 bytes. The temporary file tests change a folder setting that outlives them, so
// both point it back at /tmp.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words, std::initializer_list<std::string> strings) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  for (const std::string& s : strings) {
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

TEST(CursorResource, BitsReversedAndHotSpotBigEndian) {
  // The image starts at byte 0, the mask at 32 and the hot spot at 64, two bytes per coordinate:
  // 68 in all.
  std::vector<uint8_t> cursor(68, 0);
  cursor[0] = 0x80;   // leftmost pixel of the first row
  cursor[32] = 0x01;  // rightmost pixel of the mask's first row
  cursor[64] = 0x00, cursor[65] = 0x05;  // vertical
  cursor[66] = 0xFF, cursor[67] = 0xFE;  // horizontal, negative
  CursorBits bits;
  ASSERT_TRUE(ParseCursorResource(cursor.data(), cursor.size(), &bits));
  // Bit order is mirrored within the byte: 10000000 becomes 00000001, and the mask's 0x01 becomes
  // 0x80.
  EXPECT_EQ(bits.image[0], 0x01);
  EXPECT_EQ(bits.mask[0], 0x80);
  EXPECT_EQ(bits.hotY, 5);
  // High byte first, FF FE is 0xFFFE, which is -2 as a signed 16-bit number.
  EXPECT_EQ(bits.hotX, -2);
  EXPECT_FALSE(ParseCursorResource(cursor.data(), 67, &bits));
  EXPECT_FALSE(ParseCursorResource(nullptr, 0, &bits));
}

TEST(DatabaseResource, LengthsMustFitTheResource) {
  // A four-byte length, lowest byte first, precedes the name and another precedes the data: 4 + 4
  // + 4 + 3 = 15 bytes.
  std::vector<uint8_t> good = {4, 0, 0, 0, 'm', 'a', 'i', 'n', 3, 0, 0, 0, 'a', 'b', 'c'};
  DatabaseResource db;
  ASSERT_TRUE(ParseDatabaseResource(good.data(), good.size(), &db));
  EXPECT_EQ(std::string(db.name, db.nameLength), "main");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(db.data), db.size), "abc");
  std::vector<uint8_t> empty = {0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(ParseDatabaseResource(empty.data(), empty.size(), &db)) << "zero lengths are read; no engine has that name";
  EXPECT_EQ(db.nameLength, 0u);
  EXPECT_EQ(db.size, 0u);
  // In the wrapping row the data starts at offset 9, and 9 + 0xFFFFFFFF is 8 in 32 bits, which a
  // plain end check against 10 bytes would accept.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"database shorter than its size", {4, 0, 0, 0, 'm', 'a', 'i', 'n', 4, 0, 0, 0, 'a', 'b', 'c'}},
      {"name longer than the resource", {0xFF, 0xFF, 0xFF, 0xFF, 'm'}},
      {"no size word", {1, 0, 0, 0, 'm', 2, 0}},
      {"size that wraps past the end", {1, 0, 0, 0, 'm', 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"name that ends one byte past the resource", {6, 0, 0, 0, 'V', 'O', 'R', 'N', 'D'}},
      {"empty", {}},
  };
  for (const auto& c : bad) EXPECT_FALSE(ParseDatabaseResource(c.bytes.data(), c.bytes.size(), &db)) << c.what;
}

TEST(MovieResource, ExtensionFromTheFirstBytes) {
  // RIFF alone does not decide: the type at offset 8 must match too, and input too short to hold
  // it falls back to .mov.
  const struct {
    std::vector<uint8_t> bytes;
    const char* extension;
  } cases[] = {
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, ".avi"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, ".mov"},
      {{0x30, 0x26, 0xB2, 0x75, 0x8E}, ".wmv"},
      {{'R', 'I', 'F'}, ".mov"},
      {{}, ".mov"},
  };
  for (const auto& c : cases) EXPECT_STREQ(MovieFileExtension(c.bytes.data(), c.bytes.size()), c.extension);
}

TEST(VersionRecord, NumbersAndStringsInPropertyOrder) {
  std::vector<uint8_t> bytes = Bytes({1, 2, 3, 4, 5, 6}, {"s1", "s2", "s3"});
  VersionRecord v;
  ASSERT_TRUE(ParseVersionRecord(bytes.data(), bytes.size(), &v));
  // Major, minor, bug, stage code (w4), non-release (w3), region.
  const int32_t expected[6] = {1, 2, 3, 5, 4, 6};
  // The fourth and fifth words trade places: 4 lands in numbers[4] and 5 in numbers[3].
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.numbers[i], expected[i]) << i;
  EXPECT_STREQ(v.strings[0].CString(), "s1");
  EXPECT_STREQ(v.strings[2].CString(), "s3");
  EXPECT_EQ(v.strings[1].Encoding(), uint32_t(kEncodingUTF8));
  // The cuts leave nothing, a sixth word lacking one byte, numbers without strings, and a last
  // string lacking one byte.
  for (size_t cut : {size_t(0), size_t(23), size_t(24), bytes.size() - 1})
    EXPECT_FALSE(ParseVersionRecord(bytes.data(), cut, &v)) << cut;
}

TEST(TemporaryResourceFiles, WrittenUniquelyAndRemovedAtShutdown) {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char folder[] = "/tmp/vqresXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  SetTemporaryResourceFolder(folder);
  std::string first = WriteTemporaryResourceFile("RIFF", 4, ".avi");
  std::string second = WriteTemporaryResourceFile("RIFF", 4, ".avi");
  // Reset before the assertions, because a failing ASSERT leaves the test at once.
  SetTemporaryResourceFolder("/tmp");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  // Searching backwards from position 0 can match only at the start, making this a prefix test.
  EXPECT_EQ(first.rfind(std::string(folder) + "/", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 4), ".avi");
  std::ifstream in(first);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "RIFF");
  RunShutdownTasks();
  struct stat st;
  EXPECT_NE(stat(first.c_str(), &st), 0);
  EXPECT_NE(stat(second.c_str(), &st), 0);
  // rmdir removes only an empty directory, so it has to follow the shutdown tasks.
  rmdir(folder);
}

TEST(TemporaryResourceFiles, UnwritableFolderGivesNoFile) {
  SetTemporaryResourceFolder("/nonexistent-folder-for-the-test");
  EXPECT_EQ(WriteTemporaryResourceFile("x", 1, ""), "");
  SetTemporaryResourceFolder("/tmp");
}

}  // namespace
