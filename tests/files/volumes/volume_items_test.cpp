// Items inside virtual volumes and the VirtualVolume class: the root and paths,
// children that exist only once created, case-blind lookup, types, deletion,
// moves within and across volumes, streams that keep their volume alive, and a
// volume kept inside another volume.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/posix/FolderItemImpUnix.h"
#include "files/streams/TextStreams.h"
#include "files/volumes/FolderItemImpVirtual.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"
#include "support/VolumeCatalogReads.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Item = std::unique_ptr<FolderItemImp>;

using volume_catalog::Text;

// Takes over the stream: it is closed and then deleted here, so the caller must not touch it
// afterwards. A null stream, which is what a refused create gives, fails the first check. An
// ASSERT ends only this helper, not the test that called it.
void WriteAll(RandomAccessMechanism* stream, const std::string& bytes) {
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->Write(bytes.data(), int32_t(bytes.size())));
  ASSERT_TRUE(stream->Close());
  delete stream;
}

std::string ReadAll(FolderItemImp* item) {
  std::unique_ptr<RandomAccessMechanism> stream(item->OpenDataFile(kDataFork, false));
  if (!stream) return "<none>";
  std::string bytes(size_t(stream->Length()), '\0');
  int32_t got = 0;
  stream->Read(&bytes[0], int32_t(bytes.size()), &got);
  return bytes.substr(0, size_t(got));
}

// A volume object over memory, and its root item.
class VolumeItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mVolume = NewVirtualVolume(VHFSVolume::Create(new MemoryDisk(mBytes), true));
    ASSERT_TRUE(mVolume);
    mRoot.reset(new FolderItemImpVirtual(mVolume, VirtualVolumeCatalog(mVolume)->Root()));
  }
  // The root item goes before the test's own reference to the volume. A test that gives up that
  // reference early has to put a new volume in mVolume, because it is unlocked here again.
  void TearDown() override {
    mRoot.reset();
    RuntimeUnlockObject(mVolume);
  }
  Item Child(FolderItemImp* folder, const char* name) { return Item(folder->Child(name, 0)); }
  // Creates the file through an item that did not exist until then and returns that same item,
  // ready for further calls. The name must be free in any case spelling, since creating over an
  // existing entry gives a null stream.
  Item File(const char* name, const std::string& bytes) {
    Item item = Child(mRoot.get(), name);
    WriteAll(item->CreateDataFile(string()), bytes);
    return item;
  }
  // Lists in the folder's own order, without sorting, and the tests compare against that order.
  // Each item asked for by index is a new object, owned and freed within the loop.
  std::vector<std::string> Names(FolderItemImp* folder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < folder->Count(); i++) names.push_back(Text(Item(folder->Item(i, 0))->Name()));
    return names;
  }

  // Shared with the MemoryDisk rather than owned by it, so the bytes outlive a closed volume and a
  // second MemoryDisk can open the same contents.
  std::shared_ptr<Bytes> mBytes = std::make_shared<Bytes>();
  RuntimeObject* mVolume = nullptr;
  Item mRoot;
};

TEST_F(VolumeItemsTest, RootPathsAndChildrenThatExistOnceCreated) {
  EXPECT_EQ(Text(mRoot->Name()), "/");
  EXPECT_EQ(Text(mRoot->AbsolutePath()), "/");
  EXPECT_EQ(mRoot->Parent(), nullptr);
  EXPECT_TRUE(mRoot->IsDirectory());
  EXPECT_EQ(mRoot->MacDirID(), 2);
  EXPECT_TRUE(mRoot->IsVirtual());

  Item a = Child(mRoot.get(), "a");
  EXPECT_FALSE(a->Exists());
  // Asking for a child by name gives an item to work with but adds nothing to the folder; only
  // creating it does.
  EXPECT_EQ(mRoot->Count(), 0);
  EXPECT_EQ(a->MacDirID(), 0);
  ASSERT_TRUE(a->CreateAsFolder());
  EXPECT_FALSE(a->CreateAsFolder());
  EXPECT_TRUE(a->Exists());
  EXPECT_EQ(Names(mRoot.get()), std::vector<std::string>{"a"});
  // The root's path is already "/", and a child adds a separator and its name: "/" + "/" + "a"
  // gives "//a", and b below it gives "//a/b".
  EXPECT_EQ(Text(a->AbsolutePath()), "//a");
  EXPECT_EQ(a->MacDirID(), 2);

  Item b = Child(a.get(), "b");
  ASSERT_TRUE(b->CreateAsFolder());
  EXPECT_EQ(Text(b->AbsolutePath()), "//a/b");
  // Parent hands back a new item that the caller owns, hence the wrapper. It is built from the
  // volume, not the object b came from, so its name and path are checked again.
  Item up(b->Parent());
  ASSERT_TRUE(up);
  EXPECT_EQ(Text(up->Name()), "a");
  EXPECT_EQ(Text(up->AbsolutePath()), "//a");
  Item top(up->Parent());
  ASSERT_TRUE(top);
  EXPECT_EQ(Text(top->AbsolutePath()), "/");
  EXPECT_EQ(top->Parent(), nullptr);
  // The root holds one child, so 0 is the only valid index; one past the end and a negative index
  // both answer null.
  EXPECT_EQ(mRoot->Item(1, 0), nullptr);
  EXPECT_EQ(mRoot->Item(-1, 0), nullptr);
}

TEST_F(VolumeItemsTest, NamesAreFoundWithoutRegardToCase) {
  File("Data", "12345");
  Item lower = Child(mRoot.get(), "data");
  EXPECT_TRUE(lower->Exists());
  EXPECT_EQ(lower->Length(), 5u);
  EXPECT_EQ(lower->CreateDataFile(string()), nullptr) << "the item exists";
  // Ignoring case does not loosen the match otherwise: "dat" is only the start of "Data" and finds
  // nothing.
  EXPECT_FALSE(Child(mRoot.get(), "dat")->Exists());
  // The item was asked for as "data", yet the rename acts on the entry stored as "Data", leaving
  // one entry under the new name.
  ASSERT_TRUE(lower->SetName("Renamed"));
  EXPECT_EQ(Names(mRoot.get()), std::vector<std::string>{"Renamed"});
}

TEST_F(VolumeItemsTest, TypesDatesAndLengthsBelongToFiles) {
  Item file = File("f", "abc");
  Item folder = Child(mRoot.get(), "folder");
  ASSERT_TRUE(folder->CreateAsFolder());
  EXPECT_EQ(file->MacType(), kUnknownMacCode);
  EXPECT_EQ(Child(mRoot.get(), "none")->MacType(), kUnknownMacCode);
  EXPECT_FALSE(folder->SetMacType(0x54455854));
  ASSERT_TRUE(file->SetMacType(0x54455854));
  EXPECT_EQ(file->MacType(), 0x54455854u);
  // The refused SetMacType left the folder's type as it was; a folder reports a fixed code of its
  // own.
  EXPECT_EQ(folder->MacType(), 0x666F6C64u);

  EXPECT_GT(file->CreationDate(), 0);
  ASSERT_TRUE(file->SetModificationDate(1234.0));
  EXPECT_EQ(file->ModificationDate(), 1234.0);
  EXPECT_FALSE(folder->SetCreationDate(1.0));
  EXPECT_EQ(Child(mRoot.get(), "none")->CreationDate(), 0);
  ASSERT_TRUE(file->SetLength(2));
  EXPECT_EQ(ReadAll(file.get()), "ab");
  // A damaged record's length that no file can have reads as 0.
  VHFSVolume* catalog = VirtualVolumeCatalog(mVolume);
  std::vector<CatalogEntry> children;
  ASSERT_TRUE(catalog->ListFolder(catalog->Root(), &children));
  // One value is far too large and the other negative. The record is changed through the catalog,
  // behind the item's back, so this also shows that the item reads the length afresh on each call.
  // Opening must be refused too, not just the length reported as 0.
  for (double damaged : {3.3e299, -1.0}) {
    CatalogInfo info;
    ASSERT_TRUE(catalog->GetInfo(children[0], &info));
    info.length = damaged;
    ASSERT_TRUE(catalog->SetInfo(info));
    EXPECT_EQ(file->Length(), 0u) << damaged;
    EXPECT_EQ(file->OpenDataFile(kDataFork, true), nullptr) << damaged;
  }
  EXPECT_EQ(folder->OpenDataFile(kDataFork, true), nullptr);
}

TEST_F(VolumeItemsTest, DeletionSparesTheRootAndFullFolders) {
  Item folder = Child(mRoot.get(), "folder");
  ASSERT_TRUE(folder->CreateAsFolder());
  Item inner = Child(folder.get(), "inner");
  WriteAll(inner->CreateDataFile(string()), "x");
  // The order matters: the root is refused outright, the folder is refused while inner is in it,
  // inner can be deleted once and not twice, and only then does the folder go.
  EXPECT_FALSE(mRoot->Delete());
  EXPECT_FALSE(folder->Delete());
  EXPECT_TRUE(inner->Delete());
  EXPECT_FALSE(inner->Delete());
  EXPECT_TRUE(folder->Delete());
  EXPECT_EQ(mRoot->Count(), 0);
}

TEST_F(VolumeItemsTest, MovesWithinAVolume) {
  Item a = File("a", "alpha");
  Item b = File("b", "beta");
  // Onto an existing file of another name: it is replaced, and the moved file takes its name.
  ASSERT_TRUE(a->MoveFileTo(Child(mRoot.get(), "B").get()));
  // The surviving name is spelled as the destination item was asked for, "B", not as the replaced
  // file was stored, "b".
  EXPECT_EQ(Names(mRoot.get()), std::vector<std::string>{"B"});
  EXPECT_EQ(ReadAll(Child(mRoot.get(), "b").get()), "alpha");

  // Onto itself through another object: nothing changes.
  Item same = Child(mRoot.get(), "b");
  // Two objects, spelled differently, that name one entry. A move that first deleted the
  // destination to make room would destroy the very file being moved, so the two must be
  // recognised as the same entry.
  Item other = Child(mRoot.get(), "B");
  ASSERT_TRUE(same->MoveFileTo(other.get()));
  EXPECT_EQ(ReadAll(same.get()), "alpha");
  EXPECT_EQ(Names(mRoot.get()), std::vector<std::string>{"B"});

  // Into a folder, and a folder never into its own descendants.
  Item outer = Child(mRoot.get(), "outer");
  ASSERT_TRUE(outer->CreateAsFolder());
  Item inner = Child(outer.get(), "inner");
  ASSERT_TRUE(inner->CreateAsFolder());
  Item innerFile = Child(inner.get(), "kept");
  WriteAll(innerFile->CreateDataFile(string()), "kept");
  // Moving outer into its own child would cut both off from the root in a loop. In the next check
  // the destination is a file that a move would normally replace, so the refusal has to come
  // before anything is deleted.
  EXPECT_FALSE(outer->MoveFileTo(inner.get()));
  EXPECT_FALSE(outer->MoveFileTo(innerFile.get())) << "the destination stays when the move cannot go ahead";
  EXPECT_EQ(ReadAll(innerFile.get()), "kept");
  // With a folder as destination the file keeps its stored name "B", though this item was asked
  // for as "b". It is listed after "inner", which was there first.
  ASSERT_TRUE(same->MoveFileTo(outer.get()));
  EXPECT_EQ(Names(outer.get()), (std::vector<std::string>{"inner", "B"}));
  EXPECT_EQ(Names(mRoot.get()), std::vector<std::string>{"outer"});
}

TEST_F(VolumeItemsTest, StreamsKeepTheirVolumeAlive) {
  Item file = Child(mRoot.get(), "f");
  RandomAccessMechanism* stream = file->CreateDataFile(string());
  ASSERT_TRUE(stream);
  // The item, the root and the test's reference are dropped one after another while the stream is
  // open, so the write below works only if the stream itself holds the volume.
  file.reset();
  mRoot.reset();
  RuntimeUnlockObject(mVolume);  // the test's reference
  ASSERT_TRUE(stream->Write("still here", 10));
  EXPECT_TRUE(stream->Close());
  delete stream;
  // The stream held the last reference: the volume is closed and its map saved.
  VHFSVolume reopened(new MemoryDisk(mBytes), true);
  std::vector<CatalogEntry> children;
  ASSERT_TRUE(reopened.ListFolder(reopened.Root(), &children));
  ASSERT_EQ(children.size(), 1u);
  // The first volume object is gone, so a new one over the same bytes takes its place, both to
  // read the file back and to give TearDown a reference to release.
  mVolume = NewVirtualVolume(new VHFSVolume(new MemoryDisk(mBytes), true));
  mRoot.reset(new FolderItemImpVirtual(mVolume, VirtualVolumeCatalog(mVolume)->Root()));
  EXPECT_EQ(ReadAll(Child(mRoot.get(), "f").get()), "still here");
}

TEST_F(VolumeItemsTest, OnlyTheRootEntryMakesAnItem) {
  AlertCapture alerts;
  CatalogEntry other{5, string("x"), kAnyType};
  // The entry is made by hand and is not the root's. The constructor raises an assertion, caught
  // by the capture set up before it, and the item then behaves as one that does not exist.
  FolderItemImpVirtual item(mVolume, other);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"0"});
  EXPECT_FALSE(item.Exists());
}

// A FolderItem object that owns the item.
RuntimeObject* ItemObject(FolderItemImp* imp) { return NewFolderItemWithImp(imp); }

TEST_F(VolumeItemsTest, VolumesInsideVolumesThroughTheFolderItemMembers) {
  RuntimeObject* holder = ItemObject(Child(mRoot.get(), "inner.vol").release());
  RuntimeObject* inner = FolderItemCreateVirtualVolume(holder);
  ASSERT_TRUE(inner);
  EXPECT_EQ(folderVirtVolGetter(holder, 0), mVolume);
  // Gives back the reference that folderVirtVolGetter returned on the line above; the test's own
  // reference stays for TearDown.
  RuntimeUnlockObject(mVolume);
  {
    FolderItemImpVirtual innerRoot(inner, VirtualVolumeCatalog(inner)->Root());
    Item deep(innerRoot.Child("deep", 0));
    WriteAll(deep->CreateDataFile(string()), "nested bytes");
  }
  // The block above has already freed the inner root, the item and its stream, so this drops the
  // last reference and the inner volume is closed before it is opened again from its file.
  RuntimeUnlockObject(inner);
  EXPECT_EQ(FolderItemCreateVirtualVolume(nullptr), nullptr);

  RuntimeObject* reopened = FolderItemOpenAsVirtualVolume(holder);
  ASSERT_TRUE(reopened);
  // Opened twice, the volume inside a volume is one volume object too.
  RuntimeObject* again = FolderItemOpenAsVirtualVolume(holder);
  EXPECT_EQ(again, reopened);
  // The second open returned the same object with one more reference, which has to be released on
  // its own.
  if (again) RuntimeUnlockObject(again);
  RuntimeObject* root = VirtVolRootGetter(reopened, 0);
  ASSERT_TRUE(root);
  // Borrowed from the root object, which owns it, so it is not wrapped or deleted here. Only the
  // child it returns belongs to the caller.
  FolderItemImp* rootImp = reinterpret_cast<FolderItemObject*>(root)->mImp;
  EXPECT_EQ(ReadAll(Item(rootImp->Child("deep", 0)).get()), "nested bytes");
  EXPECT_EQ(folderVirtVolGetter(root, 0), reopened);
  // Two references to reopened are due: this one came from the getter just above, and the last
  // unlock pairs with the first open.
  RuntimeUnlockObject(reopened);
  RuntimeUnlockObject(root);
  RuntimeUnlockObject(reopened);

  // A file that is not a volume does not open as one.
  RuntimeObject* plain = ItemObject(File("plain", "not a volume").release());
  EXPECT_EQ(FolderItemOpenAsVirtualVolume(plain), nullptr);
  EXPECT_TRUE(Child(mRoot.get(), "plain")->Delete()) << "the failed open left the file closed";
  RuntimeUnlockObject(plain);
  RuntimeUnlockObject(holder);
}

// An item that is locked, or whose data file cannot be made.
class StubItem : public FolderItemImp {
 public:
  explicit StubItem(bool locked) : mLocked(locked) {}
  bool Locked() override { return mLocked; }
  RandomAccessMechanism* CreateDataFile(const string& type) override {
    // Counted before failing, so a test can tell an attempt that failed from one that was never
    // made.
    created++;
    return nullptr;
  }
  RandomAccessMechanism* OpenDataFile(int32_t fork, bool readWrite) override {
    opened++;
    return nullptr;
  }
  int created = 0;
  int opened = 0;

 private:
  bool mLocked;
};

// The names a real folder holds.
std::vector<std::string> DiskNames(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same as an empty folder, so a caller
  // that expects emptiness must first make sure the folder exists.
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

TEST_F(VolumeItemsTest, DiskFilesCopiedOrMovedIntoTheVolumeStayInside) {
  char pattern[] = "/tmp/vq-volume-items-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string real = pattern;
  const std::string outside = real + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  // Folders inside the volume whose path is the real folder's: a copy made by
  // the path would land there.
  Item tmp = Child(mRoot.get(), "tmp");
  ASSERT_TRUE(tmp->CreateAsFolder());
  // Dropping the five characters of "/tmp/" leaves the temporary folder's own name. The inner
  // folder's path is then "//tmp/<that name>/outside", which on disk leads to the real outside
  // folder.
  Item mirror = Child(tmp.get(), real.substr(5).c_str());
  ASSERT_TRUE(mirror->CreateAsFolder());
  Item inner = Child(mirror.get(), "outside");
  ASSERT_TRUE(inner->CreateAsFolder());
  {
    std::unique_ptr<FolderItemImp> source(NewItemForPath((real + "/source.txt").c_str()));
    WriteAll(source->CreateDataFile(string()), "copied bytes");
    Item copy = Child(inner.get(), "copy.txt");
    EXPECT_TRUE(source->CopyFileTo(copy.get()));
    EXPECT_EQ(ReadAll(copy.get()), "copied bytes");
    EXPECT_TRUE(source->CopyFileTo(inner.get())) << "into the folder, under the source's name";
    EXPECT_EQ(ReadAll(Child(inner.get(), "source.txt").get()), "copied bytes");
    Item moved = Child(inner.get(), "moved.txt");
    // The destination lies in another volume, so the move is a copy followed by deleting the
    // source on disk.
    EXPECT_TRUE(source->MoveFileTo(moved.get()));
    EXPECT_EQ(ReadAll(moved.get()), "copied bytes");
    EXPECT_FALSE(source->Exists()) << "a move takes the source away once copied";
  }
  EXPECT_EQ(Names(inner.get()), (std::vector<std::string>{"copy.txt", "source.txt", "moved.txt"}));
  EXPECT_TRUE(DiskNames(outside).empty()) << "nothing was written outside the volume";
  // A move whose copy fails keeps its source.
  {
    std::unique_ptr<FolderItemImp> source(NewItemForPath((real + "/kept.txt").c_str()));
    WriteAll(source->CreateDataFile(string()), "kept");
    StubItem unwritable(false);
    // The stub's CreateDataFile returns null, so the copy has nowhere to write. The source may be
    // deleted only after a successful copy, or its contents would be lost.
    EXPECT_FALSE(source->MoveFileTo(&unwritable));
    EXPECT_TRUE(source->Exists());
  }
  ASSERT_EQ(system(("rm -rf " + real).c_str()), 0);
}

// An item that found a.txt, once another item renamed that file b.txt, names
// a file that is not there: deleting through it, making a file through it and
// opening it never reach b.txt, on a volume and on disk alike.
TEST_F(VolumeItemsTest, AnItemWhoseFileWasRenamedByAnotherNeverReachesIt) {
  char pattern[] = "/tmp/vq-volume-items-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string real = pattern;
  enum class Act { kDelete, kCreate, kOpen };
  for (bool onDisk : {false, true}) {
    for (Act act : {Act::kDelete, Act::kCreate, Act::kOpen}) {
      // The number of the act goes into the file names, a0.txt to a2.txt, so the b file left by
      // one round does not collide with the next in the same folder.
      const std::string tag = std::to_string(int(act));
      SCOPED_TRACE((onDisk ? "on disk, act " : "on a volume, act ") + tag);
      auto at = [&](const std::string& name) {
        return onDisk ? Item(NewItemForPath((real + "/" + name).c_str())) : Child(mRoot.get(), name.c_str());
      };
      Item old = at("a" + tag + ".txt");
      WriteAll(old->CreateDataFile(string()), "first");
      // These two calls make the old item look up and open its file before the rename, so anything
      // it might remember about the file is in place when the name changes.
      ASSERT_TRUE(old->Exists());
      ASSERT_EQ(ReadAll(old.get()), "first");
      ASSERT_TRUE(at("a" + tag + ".txt")->SetName(("b" + tag + ".txt").c_str()));
      switch (act) {
        case Act::kDelete:
          EXPECT_FALSE(old->Delete());
          break;
        case Act::kCreate:
          // Creating through the old name must make a new file beside the renamed one, not
          // overwrite it; the check after the switch confirms that the b file still reads "first".
          WriteAll(old->CreateDataFile(string()), "second");
          EXPECT_EQ(ReadAll(at("a" + tag + ".txt").get()), "second");
          break;
        case Act::kOpen:
          for (bool forWriting : {false, true}) {
            std::unique_ptr<RandomAccessMechanism> stream(old->OpenDataFile(kDataFork, forWriting));
            EXPECT_EQ(stream, nullptr) << (forWriting ? "to write" : "to read");
          }
          break;
      }
      EXPECT_EQ(ReadAll(at("b" + tag + ".txt").get()), "first");
    }
  }
  EXPECT_EQ(system(("rm -rf " + real).c_str()), 0);
}

TEST_F(VolumeItemsTest, AppendingKeepsTheTextWhenTheLengthPassedTheBlocks) {
  Item file = File("log.txt", "FIRST LINE KEPT\n");
  {
    std::unique_ptr<RandomAccessMechanism> stream(file->OpenDataFile(kDataFork, true));
    // Grows the 16-byte file to 5000 without writing. The append then starts at 5000 and adds 9
    // bytes, giving 5009, with 5000 - 16 = 4984 zero bytes between the two texts.
    ASSERT_TRUE(stream->SetLength(5000));
    ASSERT_TRUE(stream->Close());
  }
  // The object owns the item it is given, so it gets a clone, and file stays usable for reading
  // the result.
  RuntimeObject* object = ItemObject(file->Clone());
  RuntimeObject* out = FolderItemAppendTextFile(object);
  ASSERT_TRUE(out);
  ASSERT_TRUE(reinterpret_cast<TextOutputStreamObject*>(out)->mechanism->Write("appended\n", 9));
  TextOutputStreamClose(out);
  RuntimeUnlockObject(out);
  std::string all = ReadAll(file.get());
  ASSERT_EQ(all.size(), 5009u);
  EXPECT_EQ(all.substr(0, 16), "FIRST LINE KEPT\n");
  EXPECT_EQ(all.substr(16, 4984), std::string(4984, '\0')) << "the new bytes read as zeros";
  EXPECT_EQ(all.substr(5000), "appended\n");

  // A record whose length lies beyond the blocks: the append cannot reach the
  // end, so it answers nil and writes nothing.
  VHFSVolume* catalog = VirtualVolumeCatalog(mVolume);
  std::vector<CatalogEntry> children;
  ASSERT_TRUE(catalog->ListFolder(catalog->Root(), &children));
  ASSERT_EQ(children.size(), 1u);
  CatalogInfo info;
  ASSERT_TRUE(catalog->GetInfo(children[0], &info));
  // Only the record changes; no blocks are added behind it. The first 16 bytes are compared
  // afterwards because the stated length no longer matches what is stored.
  info.length = 1e6;
  ASSERT_TRUE(catalog->SetInfo(info));
  EXPECT_EQ(FolderItemAppendTextFile(object), nullptr);
  EXPECT_NE(reinterpret_cast<FolderItemObject*>(object)->mImp->mLastError, 0);
  EXPECT_EQ(ReadAll(file.get()).substr(0, 16), "FIRST LINE KEPT\n");
  RuntimeUnlockObject(object);
}

TEST(VolumeMembersTest, LockedOrUnwritableItemsMakeNoVolume) {
  for (bool locked : {true, false}) {
    auto* stub = new StubItem(locked);
    RuntimeObject* item = ItemObject(stub);
    EXPECT_EQ(FolderItemCreateVirtualVolume(item), nullptr);
    // A locked item is refused before its data file is touched; an unlocked one is tried once.
    // Opening, by contrast, makes both of its attempts whether or not the item is locked.
    EXPECT_EQ(stub->created, locked ? 0 : 1);
    EXPECT_EQ(FolderItemOpenAsVirtualVolume(item), nullptr);
    EXPECT_EQ(stub->opened, 2) << "for reading and writing, then for reading";
    EXPECT_EQ(folderVirtVolGetter(item, 0), nullptr);
    // Frees the stub along with its object, so its counters have to be read before this.
    RuntimeUnlockObject(item);
  }
}

}  // namespace
