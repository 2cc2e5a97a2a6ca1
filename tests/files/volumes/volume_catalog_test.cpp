// The catalogue of virtual volumes: folders and their child lists, names, types,
// deletion and moves, and the stream over a file item.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"
#include "support/VolumePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Works a VHFSVolume on bytes in memory through CatalogEntry values, which carry an item's id,
// name and type and are passed back to the catalogue to say which item is meant. Each test starts
// from a new volume and its root, and follows a change through child lists, stored records or the
// raw bytes. An item is a file of the block layer that begins with a 256-byte record. In a folder
// a count and the children's ids come after it; in a file, the data that OpenFile's VFile reads
// and writes.
class VolumeCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mCatalog.reset(VHFSVolume::Create(new MemoryDisk(mBytes), true));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use mCatalog and
    // mRoot without checking them.
    ASSERT_TRUE(mCatalog && mCatalog->IsValid());
    mRoot = mCatalog->Root();
  }

  // Keeps the order in which the folder stores its children, which the tests compare exactly.
  std::vector<std::string> Names(const CatalogEntry& folder) {
    std::vector<CatalogEntry> children;
    EXPECT_TRUE(mCatalog->ListFolder(folder, &children));
    std::vector<std::string> names;
    for (const CatalogEntry& child : children) names.emplace_back(child.name.CString());
    return names;
  }
  // Reads the length from the catalogue record. For a file being written it can lag behind
  // VFile::Length.
  double RecordLength(const CatalogEntry& entry) {
    CatalogInfo info;
    EXPECT_TRUE(mCatalog->GetInfo(entry, &info));
    return info.length;
  }
  CatalogEntry File(const char* name, const CatalogEntry& parent) { return mCatalog->CreateItem(parent, name, kAnyType); }

  std::shared_ptr<Bytes> mBytes = std::make_shared<Bytes>();
  std::unique_ptr<VHFSVolume> mCatalog;
  CatalogEntry mRoot;
};

TEST_F(VolumeCatalogTest, ChildListsFollowCreationAndDeletion) {
  EXPECT_EQ(mRoot.id, 2u);
  EXPECT_STREQ(mRoot.name.CString(), "/");
  EXPECT_TRUE(Names(mRoot).empty());
  EXPECT_TRUE(mCatalog->GetParent(mRoot).IsEmpty());

  CatalogEntry a = File("a", mRoot);
  CatalogEntry b = File("b", mRoot);
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"a", "b"}));
  // Four bytes of count and four for each of the two ids: 4 + 2 * 4 = 12.
  EXPECT_EQ(RecordLength(mRoot), 12.0);
  EXPECT_EQ(mCatalog->GetParent(a).id, mRoot.id);

  ASSERT_TRUE(mCatalog->DeleteItem(a));
  EXPECT_EQ(Names(mRoot), std::vector<std::string>{"b"});
  peer::Reader reader(*mBytes);
  ASSERT_TRUE(reader.ok);
  // The count is the first word after the folder's 256-byte record. It is read from the raw bytes
  // with the catalogue still open, so the deletion must have reached the stream already.
  EXPECT_EQ(peer::Get32(*reader.File(2), 256, true), 1u) << "the stored count";

  // Removing a child from the middle moves the last id into its place.
  File("c", mRoot);
  File("d", mRoot);
  // The list is b, c, d before this call; d takes the first place and c stays where it was.
  ASSERT_TRUE(mCatalog->DeleteItem(b));
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"d", "c"}));
}

// Names fit the record's 223-byte field whole, hold no zero byte, and are unique
// in their folder, compared case-blind: creating, folders and renames alike.
TEST_F(VolumeCatalogTest, NamesFitTheirFieldWholeAndAreUniqueInTheirFolder) {
  File("Taken", mRoot);
  CatalogEntry other = File("other", mRoot);
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {std::string(223, 'n'), true}, {std::string(224, 'n'), false}, {std::string(300, 'n'), false},
      {"", false},                   {std::string("a\0b", 3), false}, {std::string("\0", 1), false},
      {"taken", false},              {"TAKEN", false},                 {"fresh", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name of " + std::to_string(c.name.size()) + " bytes: " + c.name.substr(0, 8));
    // The length is passed explicitly because a plain C string would end at the zero byte and turn
    // the refused name "a\0b" into a valid "a".
    string name(c.name.data(), uint32_t(c.name.size()), kEncodingASCII);
    // Rename takes the entry by pointer, so it gets a copy and other stays the same for each case.
    CatalogEntry renamed = other;
    EXPECT_EQ(mCatalog->Rename(&renamed, name), c.valid);
    if (c.valid) {
      EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"Taken", c.name}));
      // The old name has to come back before the creations below, or a valid name would be refused
      // there as already taken.
      ASSERT_TRUE(mCatalog->Rename(&renamed, "other"));
    }
    EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"Taken", "other"}));
    for (bool folder : {false, true}) {
      CatalogEntry made = folder ? mCatalog->CreateFolder(mRoot, name) : mCatalog->CreateItem(mRoot, name, kAnyType);
      EXPECT_EQ(made.IsEmpty(), !c.valid);
      if (!made.IsEmpty()) {
        EXPECT_EQ(std::string(made.name.CString(), size_t(made.name.Length())), c.name);
        // Removed at once, so the folder round can create the same name again and the next case
        // finds only the two first items.
        ASSERT_TRUE(mCatalog->DeleteItem(made));
      }
    }
  }
  // The search for an equal name has to leave out the item being renamed, or it would find the
  // item's own old name and refuse.
  EXPECT_TRUE(mCatalog->Rename(&other, "OTHER")) << "a new case of its own name";
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"Taken", "OTHER"}));
}

TEST_F(VolumeCatalogTest, TypesSeparateFilesFromFolders) {
  CatalogEntry file = File("f", mRoot);
  EXPECT_EQ(file.type, kAnyType);
  // The type tells a folder from a file, so a file can take neither the folder type nor 0, whether
  // later, as here, or when it is created.
  EXPECT_FALSE(mCatalog->SetType(&file, kFolderType));
  EXPECT_FALSE(mCatalog->SetType(&file, 0));
  EXPECT_TRUE(mCatalog->CreateItem(mRoot, "g", kFolderType).IsEmpty());
  EXPECT_TRUE(mCatalog->CreateItem(mRoot, "g", 0).IsEmpty());
  EXPECT_TRUE(mCatalog->CreateItem(file, "inside a file", kAnyType).IsEmpty());
  ASSERT_TRUE(mCatalog->SetType(&file, 0x54455854));
  // Only the id is given. LoadEntry fetches the rest by it, which shows that the new type is in
  // the volume and not just in the entry passed to SetType.
  CatalogEntry reloaded{file.id, string(), 0};
  ASSERT_TRUE(mCatalog->LoadEntry(&reloaded));
  EXPECT_EQ(reloaded.type, 0x54455854u);

  CatalogEntry folder = mCatalog->CreateFolder(mRoot, "folder");
  EXPECT_EQ(folder.type, kFolderType);
  EXPECT_FALSE(mCatalog->SetType(&folder, kAnyType));
  EXPECT_EQ(mCatalog->OpenFile(folder), nullptr);
  // An empty folder already holds its count word, so its length is 4 and not 0.
  EXPECT_EQ(RecordLength(folder), 4.0);
}

TEST_F(VolumeCatalogTest, DeletionRefusesTheRootFullFoldersAndOpenFiles) {
  CatalogEntry folder = mCatalog->CreateFolder(mRoot, "folder");
  CatalogEntry inner = File("inner", folder);
  EXPECT_FALSE(mCatalog->DeleteItem(mRoot));
  EXPECT_FALSE(mCatalog->DeleteItem(folder));
  std::unique_ptr<VFile> open(mCatalog->OpenFile(inner));
  ASSERT_TRUE(open);
  EXPECT_FALSE(mCatalog->DeleteItem(inner));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"inner"});
  // Destroying the stream lets go of the file, after which the deletion refused above succeeds.
  // The folder can follow only once it is empty.
  open.reset();
  EXPECT_TRUE(mCatalog->DeleteItem(inner));
  EXPECT_TRUE(mCatalog->DeleteItem(folder));
  EXPECT_TRUE(Names(mRoot).empty());
}

TEST_F(VolumeCatalogTest, MovesKeepTheTreeATree) {
  CatalogEntry outer = mCatalog->CreateFolder(mRoot, "outer");
  CatalogEntry middle = mCatalog->CreateFolder(outer, "middle");
  CatalogEntry inner = mCatalog->CreateFolder(middle, "inner");
  CatalogEntry file = File("file", outer);

  Bytes before = *mBytes;
  EXPECT_TRUE(mCatalog->MoveItem(file, outer)) << "into the folder it is in";
  EXPECT_EQ(*mBytes, before);

  struct Refused {
    const char* what;
    CatalogEntry item;
    CatalogEntry into;
  };
  // A folder moved into itself or below itself would be cut off from the root, its parents forming
  // a ring. The grandchild case needs the whole line of parents followed, since outer is two steps
  // up from inner.
  for (const Refused& r : {Refused{"itself", outer, outer}, Refused{"its child", outer, middle},
                           Refused{"its grandchild", outer, inner}, Refused{"the root", mRoot, outer},
                           Refused{"a file", inner, file}}) {
    EXPECT_FALSE(mCatalog->MoveItem(r.item, r.into)) << r.what;
  }
  EXPECT_EQ(*mBytes, before) << "refused moves change nothing";

  // A moved item goes to the end of the new folder's list, so the root then reads outer, inner.
  ASSERT_TRUE(mCatalog->MoveItem(inner, mRoot));
  ASSERT_TRUE(mCatalog->MoveItem(file, inner));
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(Names(middle), std::vector<std::string>{});
  EXPECT_EQ(Names(inner), std::vector<std::string>{"file"});
  EXPECT_EQ(mCatalog->GetParent(file).id, inner.id);
  CatalogEntry up = middle;
  // Question and answer are the same object here, so what is needed from the entry has to be taken
  // before the result is written over it.
  ASSERT_TRUE(mCatalog->ParentOf(up, &up)) << "the answer may overwrite the question";
  EXPECT_EQ(up.id, outer.id);
}

TEST_F(VolumeCatalogTest, FileStreamsKeepTheirLengthInTheRecord) {
  CatalogEntry item = File("data", mRoot);
  CatalogInfo created;
  ASSERT_TRUE(mCatalog->GetInfo(item, &created));
  {
    std::unique_ptr<VFile> file(mCatalog->OpenFile(item));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("0123456789", 10));
    EXPECT_EQ(file->Length(), 10);
    EXPECT_EQ(RecordLength(item), 0.0) << "the record changes on Flush and Close";
    file->Flush();
    EXPECT_EQ(RecordLength(item), 10.0);
    // The record lies in front of the data in the same block chain, so updating it must not leave
    // the stream's position there: these bytes belong at 10 and bring the length to 20.
    ASSERT_TRUE(file->Write("abcdefghij", 10)) << "writing continues at the position after Flush";
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Close());
    EXPECT_FALSE(file->Write("x", 1));
    EXPECT_NE(file->mLastError, 0);
  }
  CatalogInfo after;
  ASSERT_TRUE(mCatalog->GetInfo(item, &after));
  EXPECT_EQ(after.length, 20.0);
  EXPECT_EQ(after.creationDate, created.creationDate);
  // Storing a new length carries the rest of the record over; neither Flush nor Close changes the
  // dates.
  EXPECT_EQ(after.modificationDate, created.modificationDate);
  CatalogEntry reloaded{item.id, string(), 0};
  ASSERT_TRUE(mCatalog->LoadEntry(&reloaded));
  EXPECT_STREQ(reloaded.name.CString(), "data");
  EXPECT_EQ(reloaded.type, kAnyType);

  std::unique_ptr<VFile> file(mCatalog->OpenFile(item));
  char back[32] = {};
  int32_t got = 0;
  // 32 bytes are asked for and 20 are there. A short read succeeds here and got tells the amount,
  // while the block layer's ReadFile fails when it runs past the chain's end.
  EXPECT_TRUE(file->Read(back, 32, &got));
  EXPECT_EQ(got, 20);
  EXPECT_EQ(std::string(back, 20), "0123456789abcdefghij");
  EXPECT_TRUE(file->AtEOF());
  EXPECT_TRUE(file->Read(back, 4, &got));
  EXPECT_EQ(got, 0) << "a read at the end delivers nothing and succeeds";
  EXPECT_EQ(file->mLastError, 0);
}

TEST_F(VolumeCatalogTest, PositionsPastTheEndWaitForAWriteThatFillsTheGapWithZeros) {
  std::unique_ptr<VFile> file(mCatalog->OpenFile(File("f", mRoot)));
  // Of the first block's 992 bytes of payload the record takes 256, which leaves the 736. The
  // position is only remembered for now, so the length stays 0.
  EXPECT_TRUE(file->SetPosition(5000)) << "past the first block's 736 data bytes, as a disk file takes it";
  EXPECT_EQ(file->Position(), 5000);
  EXPECT_EQ(file->Length(), 0);
  uint8_t byte = 0;
  // Starts at 1 so that the 0 found afterwards must come from the read.
  int32_t got = 1;
  EXPECT_TRUE(file->Read(&byte, 1, &got));
  EXPECT_EQ(got, 0) << "nothing to read past the end";
  Bytes data(5000, 7);
  // Writing starts at the remembered position, so bytes 0 to 4999 come into being as zeros and the
  // length becomes 5000 + 5000.
  ASSERT_TRUE(file->Write(data.data(), 5000));
  EXPECT_EQ(file->Length(), 10000);
  Bytes back(10000);
  ASSERT_TRUE(file->SetPosition(0));
  ASSERT_TRUE(file->Read(back.data(), 10000, &got));
  EXPECT_EQ(got, 10000);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 5000), Bytes(5000, 0));
  EXPECT_EQ(Bytes(back.begin() + 5000, back.end()), data);
  // 2^31 is one more than an int32_t can hold, and such a length is refused.
  EXPECT_FALSE(file->SetLength(uint64_t(1) << 31));
  ASSERT_TRUE(file->SetLength(3));
  EXPECT_EQ(file->Length(), 3);
}

}  // namespace
