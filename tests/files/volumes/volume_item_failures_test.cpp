// Items inside a volume that fail say so: renames and moves onto names a folder
// holds are refused (or replace, for a move of a file onto a file), never making
// two children of one name; every failing operation leaves the code the disk
// gives; names with a zero byte or longer than the record's field are refused; a
// copy cut short by a full volume or disk leaves no part of itself behind; a
// stream opened for reading changes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/TempFolderTest.h"
#include "files/items/FolderItem.h"
#include "files/posix/FolderItemImpUnix.h"
#include "files/streams/DataFile.h"
#include "files/volumes/FolderItemImpVirtual.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/MemoryDisk.h"
#include "support/VolumeCatalogReads.h"

namespace volume_item_failures_test {

using Bytes = std::vector<uint8_t>;
using Item = std::unique_ptr<FolderItemImp>;

using volume_catalog::Text;
// The length goes in with the bytes, so a zero byte stays part of the name: "a\0.old" reaches the
// volume as six characters, where a plain C string would end after "a".
string Name(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingASCII); }

// Memory that cannot grow past a size, as a full disk: bytes inside it can be
// written again, a write past it stores what fits and fails with ENOSPC.
class FullDisk : public MemoryDisk {
 public:
  // The bytes are shared with whoever passes them in, so they outlive this disk; size is the
  // offset where the disk ends, not the room that is left.
  FullDisk(std::shared_ptr<Bytes> bytes, int64_t size) : MemoryDisk(std::move(bytes)), mSize(size) {}
  // With a size of 60000 and the position at 59000, a write of 1000 bytes fits exactly and
  // succeeds, while one of 1024 stores its first 1000 and fails. From a position at or past the
  // end, room is zero or negative and nothing is stored.
  bool Write(const void* buffer, int32_t count) override {
    int64_t room = mSize - Position();
    if (room >= count) return MemoryDisk::Write(buffer, count);
    if (room > 0) MemoryDisk::Write(buffer, int32_t(room));
    // Set after the partial write, so the code left behind is this one whatever that write did to
    // it.
    mLastError = ENOSPC;
    return false;
  }

 private:
  int64_t mSize;
};

// A volume object over memory (of size bytes at most, when given), and its root.
struct Volume {
  // A negative size means memory without a limit. The members' initialisers run before this body,
  // so bytes already exists when it is handed to the disk. The disk is passed on to the volume and
  // is not deleted here.
  explicit Volume(int64_t size = -1) {
    RandomAccessMechanism* disk = size < 0 ? new MemoryDisk(bytes) : new FullDisk(bytes, size);
    object = NewVirtualVolume(VHFSVolume::Create(disk, true));
    root.reset(new FolderItemImpVirtual(object, VirtualVolumeCatalog(object)->Root()));
  }
  // The root item was made from the volume object, so it goes while this reference still holds the
  // object. Left to the members' own destruction, it would go only after the unlock.
  ~Volume() {
    root.reset();
    RuntimeUnlockObject(object);
  }
  // Walks down from a copy of the root, one name at a time: "d/sub" asks the root for "d", then
  // that item for "sub". A name that isn't in the volume still gives an item, which is how the
  // tests create things; a null from Child ends the walk and is returned.
  Item At(const std::string& path) {
    Item item(root->Clone());
    size_t start = 0;
    // The last name sets start to one past the path's size, which ends the loop. An empty path
    // still passes once and asks for a child with an empty name.
    while (item && start <= path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      item.reset(item->Child(Name(path.substr(start, slash - start)), 0));
      start = slash + 1;
    }
    return item;
  }
  // Creates the file, so the path must not exist yet: CreateDataFile over a file is refused with
  // EEXIST. A failed ASSERT here leaves only this helper, and the calling test goes on.
  void Write(const std::string& path, const std::string& content) {
    Item item = At(path);
    std::unique_ptr<RandomAccessMechanism> stream(item->CreateDataFile(string()));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Write(content.data(), int32_t(content.size())));
    ASSERT_TRUE(stream->Close());
  }
  std::string Read(const std::string& path) {
    Item item = At(path);
    std::unique_ptr<RandomAccessMechanism> stream(item ? item->OpenDataFile(0, false) : nullptr);
    if (!stream) return "<none>";
    std::string bytes(size_t(stream->Length()), '\0');
    int32_t got = 0;
    stream->Read(&bytes[0], int32_t(bytes.size()), &got);
    return bytes.substr(0, size_t(got));
  }
  // The names a folder lists, in order.
  std::vector<std::string> Names(const std::string& path) {
    // The root needs its own branch, because At("") would look for a child with an empty name.
    Item folder = path.empty() ? Item(root->Clone()) : At(path);
    std::vector<std::string> names;
    // Each listed item is owned by the caller, so it is wrapped and released as soon as its name
    // is taken.
    for (int32_t i = 0; i < folder->Count(); i++) names.push_back(Text(Item(folder->Item(i, 0))->Name()));
    return names;
  }

  // Shared with the disk under the volume, which writes straight into it.
  std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
  RuntimeObject* object = nullptr;
  // Must not outlive the reference in object; the destructor keeps that order.
  Item root;
};

// Names are compared without regard to case: "A" collides with "a", yet "b" may become "B", since
// the only name it matches is its own. Each case gets a fresh volume, so one rename can't affect
// the next.
TEST(VolumeItemFailuresTest, RenamesOntoNamesTheFolderHoldsAreRefused) {
  struct Case {
    std::string name;
    bool renamed;
    int32_t code;
  } cases[] = {
      {"a", false, EEXIST},  {"A", false, EEXIST}, {"B", true, 0}, {"c", true, 0}, {std::string(224, 'n'), false, ENAMETOOLONG},
      {std::string("a\0.old", 6), false, EINVAL}, {"", false, EINVAL},
  };
  for (const Case& c : cases) {
    // Cut to eight characters to keep the 224-letter name out of the trace.
    SCOPED_TRACE(c.name.substr(0, 8));
    Volume volume;
    volume.Write("a", "first");
    volume.Write("b", "second");
    Item b = volume.At("b");
    EXPECT_EQ(b->SetName(Name(c.name)), c.renamed);
    EXPECT_EQ(b->mLastError, c.code);
    // The order matters too: a renamed item keeps its second place in the listing, and a refused
    // one keeps both its place and its name.
    std::vector<std::string> names = {"a", c.renamed ? c.name : "b"};
    EXPECT_EQ(volume.Names(""), names);
    EXPECT_EQ(volume.Read("a"), "first");
    // The content is read through the name now expected, which shows that the rename carried the
    // file's bytes along.
    EXPECT_EQ(volume.Read(names[1]), "second");
  }
}

// The destination decides what a name clash means: "x" into the folder "d", which holds "X", is
// refused with EEXIST, while "x" onto the file "d/X" replaces it.
TEST(VolumeItemFailuresTest, MovesReplaceAFileOrAreRefusedNeverDuplicatingANameOrLosingAnItem) {
  struct Case {
    const char* what;
    const char* source;
    const char* destination;
    bool moved;
    int32_t code;
    // The expected listings of the root and of "d", in order. Taking x out of x, d, e leaves e, d:
    // the last name fills the freed place. Likewise, replacing X in X, sub gives sub, X, as the
    // moved file is added at the end.
    std::vector<std::string> root, d;
    // Where the moved file must be found afterwards; empty, and not read, when the move is
    // refused.
    const char* moved_to;
  } cases[] = {
      {"into a folder holding its name", "x", "d", false, EEXIST, {"x", "d", "e"}, {"X", "sub"}, ""},
      {"onto a file of its name in a folder: replaces it", "x", "d/X", true, 0, {"e", "d"}, {"sub", "X"}, "d/X"},
      {"onto a new name in a folder", "x", "d/y", true, 0, {"e", "d"}, {"X", "sub", "y"}, "d/y"},
      {"onto another file of the same folder: replaces it", "x", "e", true, 0, {"e", "d"}, {"X", "sub"}, "e"},
      {"into a folder of another name", "x", "d/sub", true, 0, {"e", "d"}, {"X", "sub"}, "d/sub/x"},
      {"a folder into its own subfolder", "d", "d/sub", false, EINVAL, {"x", "d", "e"}, {"X", "sub"}, ""},
      {"a missing item", "none", "d", false, ENOENT, {"x", "d", "e"}, {"X", "sub"}, ""},
      {"a folder onto a file: refused, the file kept", "d/sub", "e", false, ENOTDIR, {"x", "d", "e"}, {"X", "sub"}, ""},
      {"a folder onto a file in another folder", "d/sub", "d/X", false, ENOTDIR, {"x", "d", "e"}, {"X", "sub"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Volume volume;
    volume.Write("x", "moved");
    ASSERT_TRUE(volume.At("d")->CreateAsFolder());
    volume.Write("d/X", "there");
    ASSERT_TRUE(volume.At("d/sub")->CreateAsFolder());
    volume.Write("d/sub/inner", "inner");
    volume.Write("e", "e");
    // Both items are looked up before the move, and "none" gives an item as well, so a missing
    // source fails inside MoveFileTo rather than here.
    Item source = volume.At(c.source);
    Item destination = volume.At(c.destination);
    EXPECT_EQ(source->MoveFileTo(destination.get()), c.moved);
    // The code is left on the item that was asked to move, even when the destination is what stood
    // in the way.
    EXPECT_EQ(source->mLastError, c.code);
    EXPECT_EQ(volume.Names(""), c.root);
    EXPECT_EQ(volume.Names("d"), c.d);
    if (c.moved) {
      EXPECT_EQ(volume.Read(c.moved_to), "moved");
    } else {
      // The two files that a wrong replacement would have destroyed.
      EXPECT_EQ(volume.Read("e"), "e");
      EXPECT_EQ(volume.Read("d/X"), "there");
    }
  }
}

// The cases share one volume and run in order, so each operation has to leave it as it found it;
// the listing at the end checks the root for leftovers.
TEST(VolumeItemFailuresTest, EveryFailingOperationLeavesItsCode) {
  Volume volume;
  volume.Write("file", "bytes");
  ASSERT_TRUE(volume.At("folder")->CreateAsFolder());
  volume.Write("folder/inside", "bytes");
  struct Case {
    const char* what;
    const char* path;
    // A plain function pointer, so the lambdas capture nothing and reach other items only through
    // the one passed in. It returns true when the operation succeeded, which is the failure looked
    // for here.
    bool (*operation)(FolderItemImp*);
    int32_t code;
  } cases[] = {
      {"Delete of a folder with children", "folder", [](FolderItemImp* i) { return i->Delete(); }, ENOTEMPTY},
      {"Delete of a missing item", "none", [](FolderItemImp* i) { return i->Delete(); }, ENOENT},
      {"CreateAsFolder over a file", "file", [](FolderItemImp* i) { return i->CreateAsFolder(); }, EEXIST},
      {"CreateAsFolder over a folder", "folder", [](FolderItemImp* i) { return i->CreateAsFolder(); }, EEXIST},
      {"CreateAsFolder of a name too long", std::string(224, 'n').c_str() ? "long" : "",
       [](FolderItemImp* i) {
         // The item passed in serves only to reach its parent; the operation under test runs on a
         // sibling with the overlong name.
         Item parent(i->Parent());
         Item item(parent->Child(Name(std::string(224, 'n')), 0));
         bool made = item->CreateAsFolder();
         // The loop reads the code from the item it passed in, so the sibling's code is carried
         // over to it.
         i->mLastError = item->mLastError;
         return made;
       },
       ENAMETOOLONG},
      {"CreateDataFile over a file", "file",
       [](FolderItemImp* i) {
         // Owned at once, so a stream that is created against expectation is still deleted.
         std::unique_ptr<RandomAccessMechanism> stream(i->CreateDataFile(string()));
         return stream != nullptr;
       },
       EEXIST},
      {"SetName of a missing item", "none", [](FolderItemImp* i) { return i->SetName("other"); }, ENOENT},
      {"SetModificationDate of a missing item", "none", [](FolderItemImp* i) { return i->SetModificationDate(1e9); },
       ENOENT},
      {"SetCreationDate of a missing item", "none", [](FolderItemImp* i) { return i->SetCreationDate(1e9); }, ENOENT},
      {"OpenDataFile of a missing item", "none",
       [](FolderItemImp* i) { return std::unique_ptr<RandomAccessMechanism>(i->OpenDataFile(0, false)) != nullptr; },
       ENOENT},
      {"OpenDataFile of a folder", "folder",
       [](FolderItemImp* i) { return std::unique_ptr<RandomAccessMechanism>(i->OpenDataFile(0, true)) != nullptr; },
       EISDIR},
      {"CopyFileTo of a missing item", "none",
       [](FolderItemImp* i) {
         Item parent(i->Parent());
         return i->CopyFileTo(parent.get());
       },
       ENOENT},
      {"CopyFileTo onto an empty folder of its name", "file",
       [](FolderItemImp* i) {
         Item parent(i->Parent());
         Item folder(parent->Child("folder", 0));
         // An item for a name not there yet. Made a folder below, it takes the place where the
         // copy of "file" would go.
         Item inner(folder->Child("file", 0));
         EXPECT_TRUE(inner->CreateAsFolder());
         bool copied = i->CopyFileTo(folder.get());
         EXPECT_TRUE(inner->IsDirectory());
         // Removes the obstacle so that later cases find "folder" as before. Deleting a folder
         // with children is refused, so success here also shows that nothing was copied into it.
         EXPECT_TRUE(inner->Delete());
         return copied;
       },
       EISDIR},
      {"CreateDataFile in a folder deleted since the item was made", "folder",
       [](FolderItemImp* i) {
         Item parent(i->Child("gone", 0));
         EXPECT_TRUE(parent->CreateAsFolder());
         // Taken while its parent still exists, then used after the parent is deleted: the child
         // holds on to a folder that is no longer there.
         Item child(parent->Child("x", 0));
         EXPECT_TRUE(parent->Delete());
         std::unique_ptr<RandomAccessMechanism> stream(child->CreateDataFile(string()));
         bool folder = child->CreateAsFolder();
         // Both creations must fail, but the code carried over is the one standing after the
         // second, CreateAsFolder.
         i->mLastError = child->mLastError;
         return stream != nullptr || folder;
       },
       ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item item = volume.At(c.path);
    ASSERT_TRUE(item);
    EXPECT_FALSE(c.operation(item.get()));
    EXPECT_EQ(item->mLastError, c.code);
  }
  // Neither a file or folder made by mistake nor a renamed item may show up here.
  EXPECT_EQ(volume.Names(""), (std::vector<std::string>{"file", "folder"}));
}

// A name with a zero byte would stand for the name before it: no item stands for it.
TEST(VolumeItemFailuresTest, NamesWithAZeroByteNameNoItem) {
  Volume volume;
  volume.Write("victim", "keep me");
  for (const char* tail : {".bak", ".old", "", "\1"}) {
    // The zero is added as a character, because a C string literal would end at it. The tail
    // ".bak" makes 11 bytes, and the empty tail leaves a name that ends in the zero byte.
    std::string name = std::string("victim") + '\0' + tail;
    SCOPED_TRACE(tail);
    EXPECT_EQ(Item(volume.root->Child(Name(name), 0)), nullptr);
    EXPECT_EQ(Item(volume.root->Child(Name(name), 1)), nullptr);
    Item other = volume.At("victim");
    // The part before the zero byte is the item's own name, so cutting the new name there would
    // make this look like a harmless rename to itself.
    EXPECT_FALSE(other->SetName(Name(name)));
  }
  EXPECT_EQ(volume.Names(""), std::vector<std::string>{"victim"});
  EXPECT_EQ(volume.Read("victim"), "keep me");
}

// Names in 16- or 32-bit text hold zero bytes but no zero character: they name
// the item their characters name.
TEST(VolumeItemFailuresTest, NamesInWideTextNameTheirItems) {
  // Builds little-endian text from ASCII: "n" becomes n, 0 for a unit of 2 and n, 0, 0, 0 for a
  // unit of 4.
  auto wide = [](const std::string& ascii, int unit) {
    std::string bytes;
    for (char c : ascii) {
      bytes += c;
      bytes.append(size_t(unit - 1), '\0');
    }
    // The length is in bytes, not characters: "new" counts 12 in 32-bit text.
    return string(bytes.data(), uint32_t(bytes.size()), unit == 2 ? kEncodingUTF16 : kEncodingUTF32);
  };
  for (int unit : {2, 4}) {
    SCOPED_TRACE(unit);
    Volume volume;
    volume.Write("victim", "keep me");
    // Upper case on purpose, so finding the file takes both the conversion of the text and the
    // comparison without case.
    Item found(volume.root->Child(wide("VICTIM", unit), 0));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->Exists());
    Item made(volume.root->Child(wide("new", unit), 0));
    ASSERT_TRUE(made);
    std::unique_ptr<RandomAccessMechanism> stream(made->CreateDataFile(string()));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->Close());
    EXPECT_TRUE(found->SetName(wide("renamed", unit)));
    EXPECT_EQ(volume.Names(""), (std::vector<std::string>{"renamed", "new"}));
    EXPECT_EQ(volume.Read("renamed"), "keep me");
  }
}

// A copy or move into a volume that fills up fails with the stream's code and
// leaves no part of the copy; the source stays.
TEST(VolumeItemFailuresTest, ACopyCutShortByAFullVolumeLeavesNothingBehind) {
  // Larger than the 60000 bytes the full volume may take in all, its own records included, so the
  // copy has to break off partway.
  const std::string content(100000, 'c');
  for (bool move : {false, true}) {
    for (bool intoFolder : {false, true}) {
      SCOPED_TRACE(std::string(move ? "move" : "copy") + (intoFolder ? " into a folder" : " onto a name"));
      Volume from;
      from.Write("big", content);
      Volume full(60000);
      ASSERT_TRUE(full.At("folder")->CreateAsFolder());
      Item source = from.At("big");
      // Either way the copy would land inside "folder", as "big" or as "copy", so one listing
      // check serves both.
      Item destination = full.At(intoFolder ? "folder" : "folder/copy");
      EXPECT_FALSE(move ? source->MoveFileTo(destination.get()) : source->CopyFileTo(destination.get()));
      // The write that failed was on the other volume's disk, but the code is expected on the
      // source, the item that was asked.
      EXPECT_EQ(source->mLastError, ENOSPC);
      EXPECT_TRUE(full.Names("folder").empty());
      EXPECT_EQ(from.Read("big"), content);
    }
  }
}

// A stream opened for reading changes nothing, in a volume as on disk: a write
// or a new length fails with the code the disk gives, and the file keeps its bytes.
TEST(VolumeItemFailuresTest, AStreamOpenedForReadingWritesNothing) {
  // An array and not a pointer to a literal, because mkstemp writes the chosen name over the X's.
  char path[] = "/tmp/vq-volume-read-only-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "before", 6), 6);
  close(fd);
  Volume volume;
  volume.Write("file", "before");
  struct Case {
    const char* what;
    // Takes the type that both streams share, so the same change runs on the disk file and on the
    // volume's file. The code the disk leaves is then the expected value, with no fixed number in
    // the table.
    bool (*change)(RandomAccessMechanism*);
  } cases[] = {
      {"Write", [](RandomAccessMechanism* s) { return s->Write("after", 5); }},
      {"Write past the end", [](RandomAccessMechanism* s) { return s->SetPosition(20) && s->Write("after", 5); }},
      {"SetLength shorter", [](RandomAccessMechanism* s) { return s->SetLength(2); }},
      {"SetLength longer", [](RandomAccessMechanism* s) { return s->SetLength(100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New streams for each case, so neither a moved position nor an error code is left over from
    // the previous one.
    std::unique_ptr<DataFile> disk(NewUnixDataFile());
    ASSERT_TRUE(disk->Open(path, kDataFileReadOnly));
    Item item = volume.At("file");
    std::unique_ptr<RandomAccessMechanism> stream(item->OpenDataFile(kDataFork, false));
    ASSERT_TRUE(stream);
    EXPECT_FALSE(c.change(disk.get()));
    EXPECT_FALSE(c.change(stream.get()));
    EXPECT_EQ(stream->mLastError, disk->mLastError);
    EXPECT_EQ(stream->Length(), 6);
    EXPECT_TRUE(disk->Close());
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(volume.Read("file"), "before");
  }
  unlink(path);
}

// Copies and moves between the disk, a volume kept in a disk file and another
// such volume, cut short by the file size limit as by a full disk: each fails
// with the disk's code, leaves no part of the copy and keeps its source.
class VolumeCopyLimitTest : public TempFolderTest {
 protected:
  // A volume in a new disk file of the folder, with a folder "in" and, when
  // asked, the big file at its root.
  RuntimeObject* MakeVolume(const char* name, const std::string& big) {
    // The disk passes to the volume, and the caller must unlock the object returned. The checks
    // are EXPECT because the fatal ASSERT forms can't be used in a function that returns a value.
    DataFile* disk = NewUnixDataFile();
    EXPECT_TRUE(disk->Create(Path(name).c_str()));
    RuntimeObject* object = NewVirtualVolume(VHFSVolume::Create(disk, true));
    Item root(RootOf(object));
    EXPECT_TRUE(Item(root->Child("in", 0))->CreateAsFolder());
    if (!big.empty()) {
      // The item is a temporary that is gone after this statement; the stream goes on without it.
      std::unique_ptr<RandomAccessMechanism> stream(Item(root->Child("big", 0))->CreateDataFile(string()));
      EXPECT_TRUE(stream->Write(big.data(), int32_t(big.size())));
      EXPECT_TRUE(stream->Close());
    }
    // The test measures the volume's file to set its size limit, so what the volume still holds
    // back has to be written first.
    EXPECT_TRUE(VirtualVolumeCatalog(object)->Flush());
    return object;
  }
  // Returns a new item that the caller owns and must release before unlocking the object.
  static FolderItemImp* RootOf(RuntimeObject* object) {
    return new FolderItemImpVirtual(object, VirtualVolumeCatalog(object)->Root());
  }
  int64_t SizeOf(const char* name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
  }
};

TEST_F(VolumeCopyLimitTest, ACopyCutShortInAnyDirectionLeavesNothingAndKeepsTheSource) {
  const std::string big(100000, 'b');
  enum From { kDisk, kVolume };
  // For a source on the disk, kToSameVolume simply means the first volume, one.vol.
  enum To { kToDisk, kToSameVolume, kToOtherVolume };
  struct Case {
    const char* what;
    From from;
    To to;
  } cases[] = {
      {"disk to volume", kDisk, kToSameVolume},
      {"volume to disk", kVolume, kToDisk},
      {"volume to the same volume", kVolume, kToSameVolume},
      {"volume to another volume", kVolume, kToOtherVolume},
  };
  for (const Case& c : cases) {
    for (bool move : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (move ? ", move" : ", copy"));
      // Each pass uses the same file names, so whatever the last one left has to go first.
      ASSERT_EQ(system(("rm -rf " + mFolder + "/*").c_str()), 0);
      WriteFile("big", big);
      ASSERT_EQ(mkdir(Path("in").c_str(), 0777), 0);
      RuntimeObject* one = MakeVolume("one.vol", c.from == kVolume ? big : std::string());
      RuntimeObject* two = MakeVolume("two.vol", std::string());
      Item oneRoot(RootOf(one));
      Item twoRoot(RootOf(two));
      Item source(c.from == kDisk ? NewItemForPath(string(Path("big").c_str())) : oneRoot->Child("big", 0));
      Item destination(c.to == kToDisk         ? NewItemForPath(string(Path("in").c_str()))
                       : c.to == kToSameVolume ? oneRoot->Child("in", 0)
                                               : twoRoot->Child("in", 0));
      // Room for 60,000 more bytes in the file written.
      int64_t written = c.to == kToDisk ? 0 : SizeOf(c.to == kToSameVolume ? "one.vol" : "two.vol");
      // The one combination that can finish under the limit when moving, since the content stays
      // where it is.
      const bool within = c.from == kVolume && c.to == kToSameVolume;
      rlimit old;
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
      // Only the soft limit is lowered; the hard limit stays as it was, so the process may raise
      // the soft one again afterwards. The limit is on a file's whole size, not on the bytes
      // added, which is why the volume's present size is counted in.
      rlimit limited = old;
      limited.rlim_cur = rlim_t(written + 60000);
      // By default this signal ends the process when a write passes the limit. Ignored, it lets
      // the write fail with EFBIG, the code expected below.
      auto oldHandler = signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
      const bool done = move ? source->MoveFileTo(destination.get()) : source->CopyFileTo(destination.get());
      // The limit holds for the whole process, so it is lifted before any check can leave the
      // test; that is why the result is kept in done first.
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldHandler);
      // A move inside one volume writes only the catalogue: it goes ahead.
      if (within && move) {
        EXPECT_TRUE(done);
        EXPECT_EQ(destination->Count(), 1);
      } else {
        EXPECT_FALSE(done);
        EXPECT_EQ(source->mLastError, EFBIG);
        EXPECT_EQ(destination->Count(), 0);
        // Opening the source again shows that a failed move did not remove it, and its length that
        // it was not cut.
        std::unique_ptr<RandomAccessMechanism> kept(source->OpenDataFile(kDataFork, false));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Length(), int64_t(big.size()));
      }
      // The items go before the volume objects they were made from are unlocked.
      source.reset();
      destination.reset();
      oneRoot.reset();
      twoRoot.reset();
      RuntimeUnlockObject(one);
      RuntimeUnlockObject(two);
    }
  }
}

// A volume file holds at most 2 GiB: a position, a length or a write past that
// fails as past a disk's file size limit (EFBIG), and changes nothing.
TEST(VolumeItemFailuresTest, PastTheLargestFileNothingChanges) {
  Volume volume;
  volume.Write("file", "before");
  // 2147483648, one more than a signed 32-bit number can hold.
  const uint64_t kPast = uint64_t(1) << 31;
  struct Case {
    const char* what;
    bool (*change)(RandomAccessMechanism*, uint64_t);
  } cases[] = {
      {"SetPosition", [](RandomAccessMechanism* s, uint64_t past) { return s->SetPosition(past); }},
      {"SetPosition far", [](RandomAccessMechanism* s, uint64_t past) { return s->SetPosition(past * 3); }},
      {"SetLength", [](RandomAccessMechanism* s, uint64_t past) { return s->SetLength(past); }},
      {"Write across", [](RandomAccessMechanism* s, uint64_t past) {
         // The position 2147483646 is still accepted, but five bytes from there would end at
         // 2147483651, so it is the write that must fail.
         return s->SetPosition(past - 2) && s->Position() == int64_t(past - 2) && s->Write("after", 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item item = volume.At("file");
    std::unique_ptr<RandomAccessMechanism> stream(item->OpenDataFile(kDataFork, true));
    ASSERT_TRUE(stream);
    // A known place inside the six bytes, so that a refused call that moved the position would be
    // noticed.
    ASSERT_TRUE(stream->SetPosition(3));
    EXPECT_FALSE(c.change(stream.get(), kPast));
    EXPECT_EQ(stream->mLastError, EFBIG);
    // The last case moves the position itself before its write, so it is left out. It is picked by
    // index, and a case added before it would need this number changed.
    if (c.change != cases[3].change) {
      EXPECT_EQ(stream->Position(), 3);
    }
    // For the last case this also shows that seeking far past the end does not lengthen the file.
    EXPECT_EQ(stream->Length(), 6);
    EXPECT_TRUE(stream->Close());
    EXPECT_EQ(volume.Read("file"), "before");
  }
}

}  // namespace volume_item_failures_test
