// The default bodies of the file-system item interface, through an in-memory
// item whose byte streams record every call made on them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/items/FolderItemImp.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

// A tiny file system: nodes by path ("/" for the root, no trailing slashes), and
// the log of stream and item calls.
struct WorldNode {
  bool folder = false;
  std::string data;
  int deleteFailures = 0;  // deletions refused before one succeeds
  int32_t deleteError = 13;
  // Differs from the 0 that ModificationDate answers for a missing node.
  double modified = 1000;
};

// Shared by the items and streams through plain pointers, so it must outlive them. Items hold no
// more than a path and look the node up on each call, which lets a test add, change or erase nodes
// beneath items that already exist.
struct World {
  std::map<std::string, WorldNode> nodes;
  std::vector<std::string> log;
  bool failClose = false;
  int newFileDeleteFailures = 0;  // given to every file created
};

class RecordingStream : public RandomAccessMechanism {
 public:
  RecordingStream(World* world, std::string path) : mWorld(world), mPath(std::move(path)) {}
  bool Read(void* buffer, int32_t count, int32_t* got) override {
    mWorld->log.push_back("read " + std::to_string(count));
    const std::string& data = Data();
    // Clamps to what is left: at position 8192 of 10000 bytes, a request for 4096 delivers 1808.
    // The log keeps the requested count, not the delivered one.
    int32_t n = int32_t(std::min<int64_t>(count, int64_t(data.size()) - mPosition));
    if (n < 0) n = 0;
    memcpy(buffer, data.data() + mPosition, size_t(n));
    mPosition += n;
    if (got) *got = n;
    return n > 0;
  }
  bool Write(const void* buffer, int32_t count) override {
    mWorld->log.push_back("write " + std::to_string(count));
    std::string& data = Data();
    // Grows the data but never shortens it, so writing one byte at position 0 of "abc" leaves
    // three bytes.
    if (data.size() < size_t(mPosition + count)) data.resize(size_t(mPosition + count));
    memcpy(&data[size_t(mPosition)], buffer, size_t(count));
    mPosition += count;
    return true;
  }
  bool Close() override {
    // Logged before the outcome is decided, so a failed close appears in the log too. By then the
    // written bytes are already in the node.
    mWorld->log.push_back("close " + mPath);
    if (!mWorld->failClose) return true;
    mLastError = 28;
    return false;
  }
  bool AtEOF() override { return mPosition >= int64_t(Data().size()); }
  bool SetPosition(uint64_t position) override {
    mWorld->log.push_back("position " + std::to_string(position));
    mPosition = int64_t(position);
    return true;
  }
  int64_t Length() override { return int64_t(Data().size()); }
  bool SetLength(uint64_t length) override { return false; }
  int64_t Position() override { return mPosition; }
  void Flush() override {}

 private:
  // The lookup inserts a missing node, so reading or writing through a stream whose file was
  // deleted would bring the path back as an empty file. Close does not come through here.
  std::string& Data() { return mWorld->nodes[mPath].data; }
  World* mWorld;
  std::string mPath;
  int64_t mPosition = 0;
};

// Overrides only what the defaults build on.
class MemoryItem : public FolderItemImp {
 public:
  MemoryItem(World* world, std::string path) : mWorld(world), mPath(std::move(path)) {}
  FolderItemImp* Clone() const override { return new MemoryItem(mWorld, mPath); }
  bool Exists() override { return mWorld->nodes.count(mPath) != 0; }
  bool IsDirectory() override { return Exists() && mWorld->nodes[mPath].folder; }
  string Name() const override {
    // The root is answered separately because the text after its last slash would be empty.
    std::string name = mPath == "/" ? "/" : mPath.substr(mPath.rfind('/') + 1);
    return string(name.c_str(), uint32_t(name.size()), kEncodingUTF8);
  }
  FolderItemImp* Parent() override {
    if (mPath == "/") return nullptr;
    size_t slash = mPath.rfind('/');
    // A slash at offset 0 means a direct child of the root: "/docs" gives "/", where the plain
    // substring would be empty. The caller owns the new item.
    return new MemoryItem(mWorld, slash == 0 ? "/" : mPath.substr(0, slash));
  }
  int32_t Count() override { return int32_t(Children().size()); }
  // Zero-based, and the list is rebuilt on each call in the map's path order. Deleting an entry
  // therefore moves the later ones down by one, which matters to a loop that deletes as it goes.
  FolderItemImp* Item(int32_t index, int32_t) override {
    std::vector<std::string> children = Children();
    return index >= 0 && size_t(index) < children.size() ? new MemoryItem(mWorld, children[size_t(index)]) : nullptr;
  }
  FolderItemImp* Child(const string& name, int32_t flags) override {
    mWorld->log.push_back("child " + std::string(name.CString()) + " " + std::to_string(flags));
    // The child need not exist: a folder gives an item for any name, and null means that this item
    // is not a folder.
    return IsDirectory() ? new MemoryItem(mWorld, Join(name.CString())) : nullptr;
  }
  RandomAccessMechanism* OpenDataFile(int32_t fork, bool readWrite) override {
    mWorld->log.push_back(std::string("open ") + mPath + (readWrite ? " rw" : " r"));
    return Exists() && !IsDirectory() ? new RecordingStream(mWorld, mPath) : nullptr;
  }
  RandomAccessMechanism* CreateDataFile(const string& type) override {
    mWorld->log.push_back("create " + mPath + " " + type.CString());
    // Looking up an absent parent adds it as a node that is not a folder, so the creation is
    // refused but the map has grown.
    WorldNode& parent = mWorld->nodes[ParentPath()];
    if (!parent.folder) return nullptr;
    WorldNode created;
    created.deleteFailures = mWorld->newFileDeleteFailures;
    // An existing node at this path is replaced, so creating over a file empties it.
    mWorld->nodes[mPath] = created;
    return new RecordingStream(mWorld, mPath);
  }
  // The planned refusals are used up first and are the one case that sets mLastError. A missing
  // node or a folder that still has entries fails without touching it, so an error seen after such
  // a failure came from elsewhere.
  bool Delete() override {
    mWorld->log.push_back("delete " + mPath);
    auto it = mWorld->nodes.find(mPath);
    if (it == mWorld->nodes.end()) return false;
    if (it->second.deleteFailures > 0) {
      --it->second.deleteFailures;
      mLastError = it->second.deleteError;
      return false;
    }
    if (IsDirectory() && !Children().empty()) return false;
    mWorld->nodes.erase(it);
    return true;
  }
  double ModificationDate() override { return Exists() ? mWorld->nodes[mPath].modified : 0; }
  bool SetModificationDate(double seconds) override {
    mWorld->log.push_back("date " + mPath + " " + std::to_string(int(seconds)));
    mWorld->nodes[mPath].modified = seconds;
    return true;
  }
  bool SetMacType(uint32_t code) override {
    mWorld->log.push_back("type " + mPath);
    return true;
  }

 private:
  std::string Join(const std::string& name) const { return (mPath == "/" ? "" : mPath) + "/" + name; }
  std::string ParentPath() const {
    size_t slash = mPath.rfind('/');
    return slash == 0 ? "/" : mPath.substr(0, slash);
  }
  // Direct children only. For "/docs" the prefix is "/docs/", so "/docs/y" matches, "/docs/sub/x"
  // is dropped for its further slash, and "/docs2" never matches. The root starts with its own
  // prefix and must be excluded by name.
  std::vector<std::string> Children() const {
    std::vector<std::string> children;
    std::string prefix = mPath == "/" ? "/" : mPath + "/";
    for (const auto& [path, node] : mWorld->nodes)
      if (path != mPath && path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('/', prefix.size()) == std::string::npos)
        children.push_back(path);
    return children;
  }

  World* mWorld;
  std::string mPath;
};

class ItemDefaults : public ::testing::Test {
 protected:
  ItemDefaults() {
    mWorld.nodes["/"].folder = true;
    mWorld.nodes["/docs"].folder = true;
  }
  // The item is made whether or not a node exists at the path, which is how the tests name targets
  // and missing files.
  std::unique_ptr<FolderItemImp> At(const std::string& path) { return std::make_unique<MemoryItem>(&mWorld, path); }
  void File(const std::string& path, size_t size) {
    WorldNode& n = mWorld.nodes[path];
    n.data.resize(size);
    // The pattern repeats only every 256 bytes, since 7 is odd: byte 37 is 259, kept as 3. A lost
    // or doubled byte thus shows up in a comparison.
    for (size_t i = 0; i < size; ++i) n.data[i] = char(i * 7);
  }
  std::vector<std::string> Log(const char* prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : mWorld.log)
      if (line.compare(0, strlen(prefix), prefix) == 0) lines.push_back(line);
    return lines;
  }
  World mWorld;
};

TEST_F(ItemDefaults, CopyGoesThroughStreamsInChunks) {
  File("/docs/a", 10000);
  auto source = At("/docs/a");
  auto target = At("/b");
  ASSERT_TRUE(source->CopyFileTo(target.get()));
  EXPECT_EQ(mWorld.nodes["/b"].data, mWorld.nodes["/docs/a"].data);
  // 10000 is 4096 + 4096 + 1808. The last request asks for just the remainder, and no further read
  // is made to find the end.
  EXPECT_EQ(Log("read"), (std::vector<std::string>{"read 4096", "read 4096", "read 1808"}));
  EXPECT_EQ(Log("write"), (std::vector<std::string>{"write 4096", "write 4096", "write 1808"}));
  EXPECT_EQ(Log("close"), (std::vector<std::string>{"close /docs/a", "close /b"})) << "source first";
  EXPECT_EQ(Log("type"), (std::vector<std::string>{"type /b"}));
}

TEST_F(ItemDefaults, CopyEdgeCases) {
  File("/docs/empty", 0);
  ASSERT_TRUE(At("/docs/empty")->CopyFileTo(At("/new").get()));
  EXPECT_TRUE(mWorld.nodes.count("/new")) << "an empty source makes an empty target";
  EXPECT_TRUE(Log("read").empty());

  // Into a folder: the child named like the source, aliases resolved.
  File("/a", 10);
  mWorld.log.clear();
  ASSERT_TRUE(At("/a")->CopyFileTo(At("/docs").get()));
  EXPECT_EQ(mWorld.nodes["/docs/a"].data, mWorld.nodes["/a"].data);
  EXPECT_EQ(Log("child"), (std::vector<std::string>{"child a 64"}));

  // Onto the item object itself: nothing happens.
  mWorld.log.clear();
  // One object serves as source and target here; the empty log shows that the copy returns before
  // opening or creating anything.
  auto self = At("/a");
  EXPECT_TRUE(self->CopyFileTo(self.get()));
  EXPECT_TRUE(mWorld.log.empty());

  EXPECT_FALSE(At("/missing")->CopyFileTo(At("/c").get()));
  // The source has to be found missing before the target is created, or a failed copy would leave
  // an empty file behind.
  EXPECT_FALSE(mWorld.nodes.count("/c"));
}

TEST_F(ItemDefaults, CopyFailsWhenTheTargetCannotBeClosed) {
  File("/a", 100);
  mWorld.failClose = true;  // a last flush onto a full disk
  EXPECT_FALSE(At("/a")->CopyFileTo(At("/b").get()));
  // The type is set only after the target has closed successfully, so its absence shows that the
  // copy stopped at the failed close.
  EXPECT_TRUE(Log("type").empty());
  EXPECT_FALSE(At("/a")->MoveFileTo(At("/c").get()));
  EXPECT_TRUE(mWorld.nodes.count("/a")) << "a failed copy keeps the source of a move";

  mWorld.failClose = false;
  EXPECT_TRUE(At("/a")->MoveFileTo(At("/c").get()));
  EXPECT_FALSE(mWorld.nodes.count("/a"));
}

TEST_F(ItemDefaults, DeleteTree) {
  File("/f", 1);
  EXPECT_FALSE(At("/f")->DeleteTree());
  EXPECT_TRUE(mWorld.nodes.count("/f")) << "a file is left in place";

  mWorld.nodes["/docs/sub"].folder = true;
  File("/docs/sub/x", 1);
  File("/docs/y", 1);
  // Works only from the inside out, because Delete refuses a folder that still has entries:
  // "/docs/sub/x" must go before "/docs/sub", and that before "/docs".
  EXPECT_TRUE(At("/docs")->DeleteTree());
  EXPECT_FALSE(mWorld.nodes.count("/docs"));
  EXPECT_FALSE(mWorld.nodes.count("/docs/sub/x"));

  // The first entry refuses: the folder is still tried, and takes the entry's error.
  mWorld.nodes["/t"].folder = true;
  File("/t/a", 1);
  File("/t/b", 1);
  mWorld.nodes["/t/a"].deleteFailures = 1;
  mWorld.nodes["/t/a"].deleteError = 16;
  mWorld.log.clear();
  auto folder = At("/t");
  EXPECT_FALSE(folder->DeleteTree());
  EXPECT_EQ(folder->mLastError, 16);
  // "/t/b" is missing from the log: the loop over entries stops at the first refusal. The folder's
  // own deletion then fails because it is not empty, which sets no error, so the 16 can only have
  // come from "/t/a".
  EXPECT_EQ(Log("delete"), (std::vector<std::string>{"delete /t/a", "delete /t"}));
}

TEST_F(ItemDefaults, WriteProbeOfAFolderUsesAFreeNameAndKeepsTheDate) {
  File("/docs/$$TestFile$$", 1);
  File("/docs/$$TestFile$$0", 1);
  mWorld.nodes["/docs"].modified = 5000;
  EXPECT_TRUE(At("/docs")->IsWriteable());
  // The plain name and the one ending in 0 are taken, so the probe moves on to 1.
  EXPECT_EQ(Log("create"), (std::vector<std::string>{"create /docs/$$TestFile$$1 ????"}));
  EXPECT_FALSE(mWorld.nodes.count("/docs/$$TestFile$$1")) << "the probe is deleted";
  EXPECT_EQ(mWorld.nodes["/docs"].modified, 5000);
  // Creating a file here does not change the folder's date, so the logged call, not the unchanged
  // value, proves that the date is put back.
  EXPECT_EQ(Log("date"), (std::vector<std::string>{"date /docs 5000"}));

  // A missing item probes its parent; one without a parent cannot be probed.
  mWorld.log.clear();
  EXPECT_TRUE(At("/docs/none")->IsWriteable());
  EXPECT_EQ(Log("create"), (std::vector<std::string>{"create /docs/$$TestFile$$1 ????"}));
  // Without its node the root counts as missing, and Parent gives null for it, so there is no
  // folder left to probe.
  mWorld.nodes.erase("/");
  EXPECT_FALSE(At("/")->IsWriteable());
}

TEST_F(ItemDefaults, WriteProbeOfAFileWritesItsFirstByteBack) {
  File("/f", 3);
  mWorld.nodes["/f"].data = "abc";
  mWorld.nodes["/f"].modified = 777;
  EXPECT_TRUE(At("/f")->IsWriteable());
  EXPECT_EQ(mWorld.nodes["/f"].data, "abc");
  EXPECT_EQ(Log("open"), (std::vector<std::string>{"open /f rw"}));
  // The rewind between reading and writing is essential: without it the "a" just read would land
  // on the second byte and turn "abc" into "aac".
  EXPECT_EQ(Log("position"), (std::vector<std::string>{"position 0"}));
  EXPECT_EQ(Log("date"), (std::vector<std::string>{"date /f 777"}));

  File("/empty", 0);
  // There is no first byte to write back, so opening the file for writing has to be enough.
  EXPECT_TRUE(At("/empty")->IsWriteable()) << "an empty file is writeable";
}

TEST_F(ItemDefaults, AProbeThatCannotBeDeletedIsRetried) {
  // Two refusals make the probe's own deletion fail, leaving the file for the background task to
  // remove. The folder still counts as writeable, because creating the file worked.
  mWorld.newFileDeleteFailures = 2;
  uint32_t now = 0;
  // Static so that the lambda below can use it without a capture; it leads to the local counter
  // that the loop advances.
  static uint32_t* clock = &now;
  SetBackgroundTaskClock([] { return *clock; });
  EXPECT_TRUE(At("/docs")->IsWriteable());
  EXPECT_TRUE(mWorld.nodes.count("/docs/$$TestFile$$"));
  for (int run = 0; run < 3; ++run) {
    // Moves the clock on by a full period before each run, so that the deleter is due again
    // without any real waiting.
    now += TempFileDeleter::kPeriod;
    RunBackgroundTasks(false);
  }
  EXPECT_FALSE(mWorld.nodes.count("/docs/$$TestFile$$")) << "the third deletion succeeds";
  EXPECT_FALSE(AnyBackgroundTasks()) << "the task deleted itself";
  // The test clock reads a local variable and must be taken out before that variable goes away.
  SetBackgroundTaskClock(nullptr);
}

TEST_F(ItemDefaults, URLPath) {
  mWorld.nodes["/tmp"].folder = true;
  mWorld.nodes["/tmp/docs"].folder = true;
  File("/tmp/docs/a b.txt", 1);
  struct Case {
    const char* path;
    const char* url;
  } cases[] = {
      {"/", "file:///"},
      {"/tmp/docs/a b.txt", "file:///tmp/docs/a%20b.txt"},
      {"/tmp/docs", "file:///tmp/docs/"},
  };
  // Folders gain a closing slash, but the root, which already is one, does not get a second. The
  // space becomes %20 while the path's slashes stay as they are.
  for (const Case& c : cases) EXPECT_STREQ(At(c.path)->URLPath().CString(), c.url) << c.path;
}

TEST(ItemInterface, DefaultsOfAPlainItem) {
  FolderItemImp item;
  EXPECT_FALSE(item.Exists());
  EXPECT_EQ(item.MacType(), kUnknownMacCode);
  // With nothing to resolve, the result is the item itself and not a new object, so a caller must
  // compare the pointers before deleting it.
  EXPECT_EQ(item.ResolveAlias(0), &item);
  EXPECT_TRUE(item.IsReadable());
  EXPECT_FALSE(item.DeleteTree());
  std::unique_ptr<FolderItemImp> clone(item.Clone());
  EXPECT_NE(clone.get(), &item);
}

}  // namespace
