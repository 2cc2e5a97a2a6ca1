// SaveInfo texts, relative paths and file URLs on real folders: the stored bytes,
// round trips, the choice between the two recorded paths, and hostile texts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "files/posix/FolderItemImpUnix.h"
#include "files/items/SaveInfo.h"
#include "runtime/support/ChildProcess.h"

namespace {

using ItemPtr = std::unique_ptr<FolderItemImp>;

string Text(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }
// Copies by length instead of stopping at a zero byte, because a SaveInfo text begins with one.
std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }
ItemPtr At(const std::string& path) { return ItemPtr(NewItemForPath(Text(path))); }
std::string PathOf(const ItemPtr& item) { return item ? Bytes(item->AbsolutePath()) : std::string("(nil)"); }
std::string SaveInfo(FolderItemImp& item, FolderItemImp* relativeTo, int32_t kind) {
  return Bytes(item.GetSaveInfo(relativeTo, kind));
}
ItemPtr Read(const std::string& info, FolderItemImp* relativeTo) {
  return ItemPtr(ItemFromSaveInfo(string(info.data(), uint32_t(info.size()), kEncodingUnknown), relativeTo));
}

// Builds one record: the tag, a zero byte, the content length as four big-endian bytes, then the
// content. Record(1, "/a") gives 01 00 00 00 00 02 2F 61, so a record is six bytes longer than its
// content.
std::string Record(uint8_t tag, const std::string& content) {
  uint32_t n = uint32_t(content.size());
  return std::string{char(tag), 0, char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + content;
}
// The explicit length of 5 is needed because the first byte is zero; built from the pointer alone,
// the string would be empty.
const std::string kHeader("\x00\xF1\xD1\x73\x01", 5);
const std::string kClosing = Record(3, std::string(1, '\1')) + Record(4, std::string(1, '\0')) + Record(0, "");

class SaveInfoTexts : public ::testing::Test {
 protected:
  // The docs and moved trees both hold sibling folders a and b, so a relative path recorded
  // against docs/a also has a meaning against moved/a. Parents come before children in the list
  // since mkdir makes one level at a time.
  void SetUp() override {
    char templ[] = "/tmp/vq-saveinfo-XXXXXX";
    mDir = mkdtemp(templ);
    for (const char* folder : {"/docs", "/docs/a", "/docs/b", "/docs/b/c", "/moved", "/moved/a", "/moved/b"})
      mkdir((mDir + folder).c_str(), 0755);
  }
  void TearDown() override {
    int status, error;
    ChildProcess::Run({"rm", "-rf", mDir}, &status, &error);
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }

  std::string mDir;
};

TEST(SaveInfoBytes, AbsolutePathHasTheStoredLayout) {
  ItemPtr item(NewItemForExactPath("/a"));
  // The byte after the header is the kind. It is added as a char, here and below, because a
  // literal such as "\0" would append nothing.
  std::string expected = kHeader + '\x02' + Record(1, "/a") + kClosing;
  EXPECT_EQ(SaveInfo(*item, nullptr, 2), expected);
  // Without a base there is no relative path: every kind writes the absolute one.
  EXPECT_EQ(SaveInfo(*item, nullptr, 0), expected);
  EXPECT_EQ(SaveInfo(*item, nullptr, 1), expected);
  EXPECT_EQ(item->GetSaveInfo(nullptr, 2).Encoding(), uint32_t(kEncodingUnknown));
}

TEST_F(SaveInfoTexts, KindsWriteTheirRecordsAndReadBack) {
  Touch("docs/b/c/x");
  ItemPtr target = At(Path("docs/b/c/x")), base = At(Path("docs/a/"));
  // From docs/a/ the shared part is docs, so one ".." leaves a and b/c/x follows.
  std::string relative = Record(2, "../b/c/x"), absolute = Record(1, Path("docs/b/c/x"));
  EXPECT_EQ(SaveInfo(*target, base.get(), 0), kHeader + '\0' + relative + absolute + kClosing);
  EXPECT_EQ(SaveInfo(*target, base.get(), 1), kHeader + '\1' + relative + kClosing);
  // A kind the format does not have writes both paths.
  EXPECT_EQ(SaveInfo(*target, base.get(), 7), kHeader + '\0' + relative + absolute + kClosing);
  // Kind 7 is written as kind 0, so it reads back like the others. Kind 2 holds the absolute path
  // alone and does not depend on the base.
  for (int32_t kind : {0, 1, 2, 7})
    EXPECT_EQ(PathOf(Read(SaveInfo(*target, base.get(), kind), base.get())), Path("docs/b/c/x")) << kind;
}

TEST_F(SaveInfoTexts, BothPathsPreferTheRelativeOneThatExists) {
  Touch("docs/b/x");
  Touch("moved/b/x");
  ItemPtr oldBase = At(Path("docs/a/")), newBase = At(Path("moved/a/"));
  // The item made for the target is a temporary that lives until the end of this statement, long
  // enough for the text to be copied out of it.
  std::string info = SaveInfo(*At(Path("docs/b/x")), oldBase.get(), 0);
  // The folders moved together: the relative path wins though the old absolute path exists.
  EXPECT_EQ(PathOf(Read(info, newBase.get())), Path("moved/b/x"));
  // Only the absolute path still names a file.
  unlink(Path("moved/b/x").c_str());
  EXPECT_EQ(PathOf(Read(info, newBase.get())), Path("docs/b/x"));
  // Neither exists: the relative candidate.
  unlink(Path("docs/b/x").c_str());
  EXPECT_EQ(PathOf(Read(info, newBase.get())), Path("moved/b/x"));
}

TEST_F(SaveInfoTexts, RelativeTextsResolveAgainstTheBaseFolder) {
  ItemPtr base = At(Path("docs/a/"));
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"../b/x", Path("docs/b/x")},
      {"x", Path("docs/a/x")},
      {"", Path("docs/a")},
      {"x/../y", ""},                         // ".." after a name
      {"x/../../../../..", ""},               // would read before the first base part
      {"../../../../../../../../../x", ""},   // above the root
  };
  // An empty result means that the text cannot be resolved, while an empty text resolves to the
  // base folder without its trailing slash.
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativePath(c.text, *base), c.expected) << c.text;
  // Kind 1 has no absolute path to fall back on, so a relative path that climbs above the root
  // leaves no item at all.
  std::string climbing = kHeader + '\1' + Record(2, "../../../../../../../../../x") + kClosing;
  EXPECT_EQ(Read(climbing, base.get()), nullptr);
}

TEST_F(SaveInfoTexts, RelativePathsOfTargetsAgainstBases) {
  Touch("docs/x.txt");
  Touch("docs/b/c/x");
  // An empty base stands for the test's own folder, since Path("") ends in a slash. A target equal
  // to its base gives an empty text, and a folder target loses its trailing slash.
  const struct {
    std::string target, base, expected;
  } cases[] = {
      {"docs/x.txt", "", "docs/x.txt"},
      {"docs/b/c/x", "docs/a/", "../b/c/x"},
      {"docs/x.txt", "docs/", "x.txt"},
      {"docs/", "docs/", ""},
      {"docs/b/c/", "docs/a/", "../b/c"},
  };
  for (const auto& c : cases) {
    ItemPtr target = At(Path(c.target)), base = At(Path(c.base));
    EXPECT_EQ(RelativePathText(*target, *base), c.expected) << c.target << " from " << c.base;
  }
}

TEST(SaveInfoReader, TruncatedAndOverlongTextsNeverReadOutside) {
  // With two path records, a cut can leave none, one or both of them whole. The loop accepts
  // either path but no shortened one such as "/fir", and it covers the empty and the full text
  // too.
  std::string valid = kHeader + '\2' + Record(1, "/first") + Record(1, "/second") + kClosing;
  for (size_t n = 0; n <= valid.size(); ++n) {
    std::string prefix = valid.substr(0, n);
    std::string path = PathOf(Read(prefix, nullptr));
    EXPECT_TRUE(path == "(nil)" || path == "/first" || path == "/second") << n << ": " << path;
  }
  // Just two bytes follow the record header, so every length here is too long. The large ones test
  // the arithmetic: in 32 bits, 0xFFFFFFFF plus the six header bytes wraps to 5, which would pass
  // a careless bounds check, and 0x80000000 is negative as a signed number.
  for (uint32_t length : {7u, 8u, 0x100u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF9u, 0xFFFFFFFFu}) {
    std::string record = std::string{1, 0, char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    EXPECT_EQ(Read(kHeader + '\2' + record + "/x", nullptr), nullptr) << length;
    // A broken record ends the reading but does not discard the path found before it.
    EXPECT_EQ(PathOf(Read(kHeader + '\2' + Record(1, "/ok") + record + "/x", nullptr)), "/ok") << length;
  }
  // No path recorded, or not a SaveInfo text at all.
  EXPECT_EQ(Read(kHeader + '\2' + kClosing, nullptr), nullptr);
  ItemPtr base(NewItemForExactPath("/tmp/"));
  // An unknown kind is refused on reading, although the writer accepts one and stores kind 0
  // instead.
  EXPECT_EQ(Read(kHeader + '\7' + Record(1, "/x") + kClosing, base.get()), nullptr);
  EXPECT_EQ(Read("/etc/passwd", nullptr), nullptr);
  EXPECT_EQ(Read(std::string("\x00\xF1\xD1", 3), nullptr), nullptr);
}

TEST(FileURLs, FileURLsNameItemsAndOthersNothing) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"file:///tmp/docs/a%20b.txt", "/tmp/docs/a b.txt"},
      {"FILE:///tmp/", "/tmp/"},
      {"http:///tmp/x", "(nil)"},
      {"file://tmp/x", "(nil)"},
      {"file://", "(nil)"},
      {"file:///tmp/a%00b", "(nil)"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathOf(ItemPtr(ItemFromURLPath(Text(c.url)))), c.expected) << c.url;
  // The separator replaces slashes between the parts, while the slash decoded from %2F stays
  // within its name.
  EXPECT_EQ(PathFromFileURL(Text("file:///a/b%2Fc"), ':'), "/a:b/c");
}

}  // namespace
