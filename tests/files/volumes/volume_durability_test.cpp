// Volumes whose program ends while it still holds them: every file and folder
// written before the end is there on reopening, whether the program quit through
// its shutdown tasks, left with _exit, or was killed at any point. Streams open on
// one item share its length, in every order of opening and closing; a block cut
// short at the end of the volume loses nothing written before or after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/TempFolderTest.h"
#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/posix/FolderItemImpUnix.h"
#include "files/streams/DataFile.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VFSVolume.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/OpenVolumes.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "files/volumes/VolumeFormat.h"
#include "runtime/app/ShutdownTasks.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/MemoryDisk.h"
#include "support/VolumeCatalogReads.h"

namespace volume_durability_test {

using Bytes = std::vector<uint8_t>;

using volume_catalog::Find;
using volume_catalog::Text;

std::string Content(int i) { return "file " + std::to_string(i) + std::string(size_t(i % 7) * 300, char('a' + i % 26)); }

std::string ReadAll(VHFSVolume& catalog, const CatalogEntry& item) {
  std::string bytes;
  return volume_catalog::ReadWhole(catalog, item, &bytes) ? bytes : "<none>";
}

DataFile* OpenDisk(const std::string& path, bool create) {
  auto* disk = static_cast<UnixDataFile*>(NewUnixDataFile());
  if (!(create ? disk->Create(path.c_str()) : disk->Open(path.c_str(), kDataFileReadWrite))) {
    delete disk;
    return nullptr;
  }
  return disk;
}

enum class End { kShutdownTasks, kExit, kKill };

// A child process makes the volume, then files and folders in it, telling the
// parent through a pipe after each one it finished; it ends the way asked after
// `steps` of them, its last stream still open and the volume held. The parent
// answers the number of steps it was told of.
int RunChild(const std::string& path, End end, int steps, int killAfterBytes) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    VHFSVolume* catalog = VHFSVolume::Create(OpenDisk(path, true), true);
    if (!catalog) _exit(2);
    CatalogEntry root = catalog->Root();
    CatalogEntry folder = catalog->CreateFolder(root, "docs");
    // The map saved once: the files made after it are not in the saved map.
    if (!catalog->Flush()) _exit(7);
    VFile* open = nullptr;
    for (int i = 0; i < steps; i++) {
      CatalogEntry item = catalog->CreateItem(i % 2 ? folder : root, ("f" + std::to_string(i)).c_str(), kAnyType);
      VFile* file = item.IsEmpty() ? nullptr : catalog->OpenFile(item);
      if (!file) _exit(3);
      std::string bytes = Content(i);
      if (!file->Write(bytes.data(), int32_t(bytes.size()))) _exit(4);
      // The last file stays open and unflushed: its blocks are written, its
      // record's length is not.
      if (i + 1 < steps) {
        if (!file->Close()) _exit(5);
        delete file;
      } else {
        open = file;
      }
      char done = 1;
      if (write(fds[1], &done, 1) != 1) _exit(6);
      if (end == End::kKill && i == killAfterBytes) raise(SIGKILL);
    }
    (void)open;
    if (end == End::kShutdownTasks) RunShutdownTasks();
    _exit(0);
  }
  close(fds[1]);
  int told = 0;
  char done;
  while (read(fds[0], &done, 1) == 1) told++;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return told;
}

class VolumeDurabilityTest : public TempFolderTest {};

TEST_F(VolumeDurabilityTest, EveryFileWrittenBeforeTheProgramEndedIsThere) {
  std::mt19937 random(138);
  struct Case {
    End end;
    const char* what;
  } cases[] = {{End::kShutdownTasks, "quit"}, {End::kExit, "_exit"}, {End::kKill, "kill -9"}};
  for (const Case& c : cases) {
    for (int round = 0; round < 4; round++) {
      std::string path = Path("v") + std::to_string(round) + c.what;
      int steps = 3 + int(random() % 20);
      int told = RunChild(path, c.end, steps, int(random() % steps));
      if (c.end != End::kKill) {
        ASSERT_EQ(told, steps);
      }
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(told) + " files");
      ASSERT_GT(told, 0);
      VHFSVolume catalog(OpenDisk(path, false), true);
      ASSERT_TRUE(catalog.IsValid());
      CatalogEntry root = catalog.Root();
      CatalogEntry folder = Find(catalog, root, "docs");
      ASSERT_TRUE(folder.IsFolder());
      for (int i = 0; i < told; i++) {
        CatalogEntry item = Find(catalog, i % 2 ? folder : root, "f" + std::to_string(i));
        ASSERT_TRUE(item.IsFile()) << i;
        // The closed files keep every byte, and so does the one left open when
        // the program quit through its shutdown tasks; after _exit or a kill
        // that one is there, its record's length not written.
        if (i + 1 < steps || c.end == End::kShutdownTasks) {
          EXPECT_EQ(ReadAll(catalog, item), Content(i)) << i;
        }
      }
      // New files go on from there, and are found on the next opening too.
      CatalogEntry added = catalog.CreateItem(root, "after", kAnyType);
      ASSERT_FALSE(added.IsEmpty());
      EXPECT_EQ(Find(catalog, root, "after").id, added.id);
    }
  }
}

// Logs written in writes of several sizes and left open, the program then
// killed: each keeps what was written up to the last block it added, as a disk
// file keeps all but its buffer; the stored length never passes what was written.
// A log that was longer and cut to nothing before it was written again (its
// blocks written over, none added) keeps the same.
TEST_F(VolumeDurabilityTest, AProgramKilledWithStreamsOpenKeepsAllButTheirLastBlock) {
  const int32_t kChunks[] = {13, 1000, 4096, 200006, 1000};
  const int32_t kCutFrom[] = {0, 0, 0, 0, 300000};  // the length before the log was cut
  const int32_t kTotal = 200006;
  const std::string path = Path("logs.vol");
  std::vector<std::string> texts;
  for (int32_t chunk : kChunks) {
    std::string bytes;
    for (int i = 0; int32_t(bytes.size()) < kTotal; i++) bytes += std::to_string(chunk) + "/" + std::to_string(i) + " ";
    texts.push_back(bytes.substr(0, size_t(kTotal)));
  }
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(toParent[0]);
    close(toChild[1]);
    VHFSVolume* catalog = VHFSVolume::Create(OpenDisk(path, true), true);
    if (!catalog) _exit(2);
    std::vector<VFile*> logs;
    for (size_t i = 0; i < std::size(kChunks); i++) {
      CatalogEntry item = catalog->CreateItem(catalog->Root(), ("log" + std::to_string(i)).c_str(), kAnyType);
      logs.push_back(catalog->OpenFile(item));
      if (!logs.back()) _exit(3);
      if (kCutFrom[i] == 0) continue;
      const std::string before(size_t(kCutFrom[i]), 'x');
      logs.back()->Write(before.data(), kCutFrom[i]);
      logs.back()->Flush();
      if (!logs.back()->SetLength(0) || !logs.back()->SetPosition(0)) _exit(3);
    }
    // The logs grow side by side, a write each in turn.
    for (int32_t at = 0; at < kTotal;) {
      for (size_t i = 0; i < logs.size(); i++) {
        int32_t chunk = kChunks[i];
        if (at % chunk != 0 || at >= kTotal) continue;
        int32_t count = std::min(chunk, kTotal - at);
        if (!logs[i]->Write(texts[i].data() + at, count)) _exit(4);
      }
      at++;
    }
    char done = 1;
    if (write(toParent[1], &done, 1) != 1) _exit(5);
    // Waits to be killed, every stream still open.
    if (read(toChild[0], &done, 1) >= 0) _exit(6);
    _exit(6);
  }
  close(toParent[1]);
  close(toChild[0]);
  char done = 0;
  ASSERT_EQ(read(toParent[0], &done, 1), 1) << "the writing program failed";
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  close(toParent[0]);
  close(toChild[1]);
  VHFSVolume catalog(OpenDisk(path, false), true);
  ASSERT_TRUE(catalog.IsValid());
  for (size_t i = 0; i < texts.size(); i++) {
    int32_t chunk = kChunks[i];
    SCOPED_TRACE("writes of " + std::to_string(chunk) + " after a cut from " + std::to_string(kCutFrom[i]));
    std::string kept = ReadAll(catalog, Find(catalog, catalog.Root(), "log" + std::to_string(i)));
    EXPECT_GE(kept.size() + 992, size_t(kTotal)) << "more than a block lost";
    EXPECT_LE(kept.size(), size_t(kTotal));
    EXPECT_TRUE(kept == texts[i].substr(0, kept.size())) << "the kept bytes are not the ones written";
  }
}

// A program deletes a file, saves the map (which calls the file's block free),
// then makes an item that takes that block, and is killed before it saves the
// map again: a folder, or a file it leaves open. On reopening, a file made
// before anything looks in the item's folder must not take the block the map
// still calls free, and the item is there, of its kind, with its folder.
TEST_F(VolumeDurabilityTest, AnItemInABlockTheSavedMapCallsFreeOutlivesAKill) {
  const std::string kOld(600, 'o');
  const std::string kLater(700, 'l');
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a file left open");
    const std::string path = Path(folder ? "folder.vol" : "file.vol");
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(toParent[0]);
      VHFSVolume* catalog = VHFSVolume::Create(OpenDisk(path, true), true);
      if (!catalog) _exit(2);
      CatalogEntry docs = catalog->CreateFolder(catalog->Root(), "docs");
      CatalogEntry old = catalog->CreateItem(docs, "old", kAnyType);
      VFile* file = old.IsEmpty() ? nullptr : catalog->OpenFile(old);
      if (!file || !file->Write(kOld.data(), int32_t(kOld.size())) || !file->Close()) _exit(3);
      delete file;
      if (!catalog->DeleteItem(old) || !catalog->Flush()) _exit(4);
      if (folder) {
        if (catalog->CreateFolder(docs, "new").IsEmpty()) _exit(5);
      } else {
        CatalogEntry made = catalog->CreateItem(docs, "new", kAnyType);
        VFile* open = made.IsEmpty() ? nullptr : catalog->OpenFile(made);
        if (!open || !open->Write("fresh", 5)) _exit(5);
      }
      char done = 1;
      if (write(toParent[1], &done, 1) != 1) _exit(6);
      pause();
      _exit(7);
    }
    close(toParent[1]);
    char done = 0;
    ASSERT_EQ(read(toParent[0], &done, 1), 1) << "the writing program failed";
    close(toParent[0]);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    VHFSVolume catalog(OpenDisk(path, false), true);
    ASSERT_TRUE(catalog.IsValid());
    // The root's listing reads docs, not the items inside it.
    CatalogEntry later = catalog.CreateItem(catalog.Root(), "later", kAnyType);
    ASSERT_FALSE(later.IsEmpty());
    std::unique_ptr<VFile> file(catalog.OpenFile(later));
    ASSERT_TRUE(file && file->Write(kLater.data(), int32_t(kLater.size())) && file->Close());
    file.reset();
    CatalogEntry docs = Find(catalog, catalog.Root(), "docs");
    ASSERT_TRUE(docs.IsFolder());
    CatalogEntry made = Find(catalog, docs, "new");
    EXPECT_EQ(made.IsFolder(), folder);
    EXPECT_EQ(made.IsFile(), !folder);
    EXPECT_TRUE(Find(catalog, docs, "old").IsEmpty());
    EXPECT_EQ(ReadAll(catalog, Find(catalog, catalog.Root(), "later")), kLater);
    if (!folder) {
      std::string kept = ReadAll(catalog, made);
      EXPECT_TRUE(kept.empty() || kept == "fresh") << kept;
    }
  }
}

// A reader and an appender on one item, opened and closed in every order: the
// file keeps every byte appended, whichever stream goes last.
TEST(VolumeSharedLengthTest, AReaderAndAnAppenderKeepEveryByteInEveryOrder) {
  // Each order: the streams opened (r, a), the append, the closes, as letters.
  const char* orders[] = {"ra+RA", "ra+AR", "ar+RA", "ar+AR", "a+rAR", "a+rRA", "rRa+A"};
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    auto bytes = std::make_shared<Bytes>();
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
    CatalogEntry item = catalog->CreateItem(catalog->Root(), "log", kAnyType);
    {
      std::unique_ptr<VFile> first(catalog->OpenFile(item));
      ASSERT_TRUE(first->Write("line 1\n", 7));
      ASSERT_TRUE(first->Close());
    }
    std::unique_ptr<VFile> reader, appender;
    for (const char* step = order; *step; step++) {
      switch (*step) {
        case 'r': reader.reset(catalog->OpenFile(item)); break;
        case 'a':
          appender.reset(catalog->OpenFile(item));
          ASSERT_TRUE(appender->SetPosition(uint64_t(appender->Length())));
          break;
        case '+': ASSERT_TRUE(appender->Write("line 2\n", 7)); break;
        case 'R': EXPECT_TRUE(reader->Close()); break;
        case 'A': EXPECT_TRUE(appender->Close()); break;
      }
    }
    if (reader && reader->IsOpen()) {
      EXPECT_EQ(reader->Length(), 14) << "the reader sees the append";
    }
    reader.reset();
    appender.reset();
    EXPECT_EQ(ReadAll(*catalog, item), "line 1\nline 2\n");
    catalog.reset();
    VHFSVolume reopened(new MemoryDisk(bytes), true);
    EXPECT_EQ(ReadAll(reopened, Find(reopened, reopened.Root(), "log")), "line 1\nline 2\n");
  }
}

// Two streams on one item, each seeking (past the end too), writing, setting
// the length and reading in a random order, against the bytes a disk file would
// hold: what one stream appended is there for the other to read, seek into,
// lengthen and write after, and nothing either wrote is lost at the end.
TEST(VolumeSharedLengthTest, TwoStreamsOnOneItemKeepADiskFilesBytes) {
  for (unsigned seed = 1; seed <= 200; seed++) {
    std::mt19937 random(seed);
    auto bytes = std::make_shared<Bytes>();
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
    CatalogEntry item = catalog->CreateItem(catalog->Root(), "shared", kAnyType);
    std::unique_ptr<VFile> streams[2] = {std::unique_ptr<VFile>(catalog->OpenFile(item)),
                                         std::unique_ptr<VFile>(catalog->OpenFile(item))};
    std::string model;
    int64_t position[2] = {0, 0};
    for (int step = 0; step < 60; step++) {
      const int s = int(random() % 2);
      const int op = int(random() % 4);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", stream " +
                   std::to_string(s) + ", operation " + std::to_string(op));
      VFile& stream = *streams[s];
      if (op == 0) {
        position[s] = int64_t(random() % (model.size() + 3000));
        ASSERT_TRUE(stream.SetPosition(uint64_t(position[s])));
      } else if (op == 1) {
        std::string written(random() % 2500 + 1, char('a' + random() % 26));
        ASSERT_TRUE(stream.Write(written.data(), int32_t(written.size())));
        if (model.size() < size_t(position[s]) + written.size()) model.resize(size_t(position[s]) + written.size());
        model.replace(size_t(position[s]), written.size(), written);
        position[s] += int64_t(written.size());
      } else if (op == 2) {
        model.resize(random() % (model.size() + 2000));
        ASSERT_TRUE(stream.SetLength(model.size()));
      } else {
        std::string read(random() % 3000, '?');
        int32_t got = 0;
        stream.Read(&read[0], int32_t(read.size()), &got);
        std::string expected = size_t(position[s]) < model.size() ? model.substr(size_t(position[s]), read.size()) : "";
        ASSERT_EQ(read.substr(0, size_t(got)), expected);
        position[s] += got;
      }
      ASSERT_EQ(stream.Length(), int64_t(model.size()));
      ASSERT_EQ(stream.Position(), position[s]);
    }
    for (auto& stream : streams) ASSERT_TRUE(stream->Close());
    ASSERT_EQ(ReadAll(*catalog, item), model) << seed;
  }
}

// A volume whose last block was cut short (a write that never finished): files
// written before are there, new blocks go where the last whole block ends, and a
// volume that already has blocks after the cut bytes (as earlier versions wrote
// them) lists those too.
TEST(VolumeTornBlockTest, ACutLastBlockLosesNothingBeforeOrAfterIt) {
  for (size_t cut : {1u, 4u, 28u, 29u, 500u, 1020u}) {
    for (bool blocksAfter : {false, true}) {
      SCOPED_TRACE("cut " + std::to_string(cut) + (blocksAfter ? ", blocks after it" : ""));
      auto bytes = std::make_shared<Bytes>();
      std::vector<std::string> names;
      auto addFile = [&](VHFSVolume& catalog, const std::string& name) {
        CatalogEntry item = catalog.CreateItem(catalog.Root(), name.c_str(), kAnyType);
        std::unique_ptr<VFile> file(catalog.OpenFile(item));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(name.data(), int32_t(name.size())));
        ASSERT_TRUE(file->Close());
        names.push_back(name);
      };
      {
        std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
        for (int i = 0; i < 3; i++) addFile(*catalog, "f" + std::to_string(i));
      }
      const size_t end = bytes->size();
      if (blocksAfter) {
        VHFSVolume catalog(new MemoryDisk(bytes), true);
        addFile(catalog, "late");
      }
      // A block of 1024 bytes of which only the first ones reached the file,
      // before the blocks of a later session when there are any.
      Bytes torn(1024, 0x5A);
      StoreBE32(torn.data(), kBlockStartTag);
      StoreBE32(torn.data() + 4, 99);
      StoreBE32(torn.data() + 8, 0);
      StoreDouble(torn.data() + 12, 1024.0, true);
      StoreDouble(torn.data() + 20, 0.0, true);
      bytes->insert(bytes->begin() + long(end), torn.begin(), torn.begin() + long(cut));
      for (int session = 0; session < 3; session++) {
        VHFSVolume catalog(new MemoryDisk(bytes), true);
        ASSERT_TRUE(catalog.IsValid());
        for (const std::string& name : names) EXPECT_EQ(ReadAll(catalog, Find(catalog, catalog.Root(), name)), name);
        if (session < 2) addFile(catalog, "s" + std::to_string(session));
      }
    }
  }
}

}  // namespace volume_durability_test

namespace volume_durability_test {

RuntimeObject* DiskItem(const std::string& path) { return NewFolderItemWithImp(new FolderItemImpUnix(path.c_str())); }

// One volume file opened twice in the process is one volume object, so neither
// open's map hides the other's files; another process is refused while it is
// held, and a volume open here is not formatted over.
TEST_F(VolumeDurabilityTest, OneVolumeFileOpenedTwiceIsOneVolume) {
  const std::string path = Path("twice.vol");
  RuntimeObject* item = DiskItem(path);
  RuntimeObject* made = FolderItemCreateVirtualVolume(item);
  ASSERT_TRUE(made);
  RuntimeUnlockObject(made);
  RuntimeObject* first = FolderItemOpenAsVirtualVolume(item);
  RuntimeObject* second = FolderItemOpenAsVirtualVolume(item);
  ASSERT_TRUE(first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(FolderItemCreateVirtualVolume(item), nullptr) << "formatting over an open volume";
  // Files made through each open, in turn.
  for (int i = 0; i < 6; i++) {
    VHFSVolume* catalog = VirtualVolumeCatalog(i % 2 ? second : first);
    CatalogEntry entry = catalog->CreateItem(catalog->Root(), ("f" + std::to_string(i)).c_str(), kAnyType);
    std::unique_ptr<VFile> file(catalog->OpenFile(entry));
    ASSERT_TRUE(file);
    std::string content = Content(i);
    ASSERT_TRUE(file->Write(content.data(), int32_t(content.size())));
  }
  // Another process cannot open it while this one holds it.
  pid_t pid = fork();
  if (pid == 0) {
    // As a process of its own: it knows nothing of this one's open volumes.
    ForgetOpenVolume(first);
    RuntimeObject* other = FolderItemOpenAsVirtualVolume(item);
    _exit(other ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened the held volume";
  if (second) RuntimeUnlockObject(second);
  RuntimeUnlockObject(first);
  RuntimeObject* again = FolderItemOpenAsVirtualVolume(item);
  ASSERT_TRUE(again);
  VHFSVolume* catalog = VirtualVolumeCatalog(again);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(ReadAll(*catalog, Find(*catalog, catalog->Root(), "f" + std::to_string(i))), Content(i)) << i;
  }
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(item);
}

// The advisory lock is taken before anything is written: formatting a file
// another process holds as a volume is refused with the file as it was. And the
// lock goes with the volume: a program this one started keeps no copy of it, so
// the volume closed here opens again while that program runs.
TEST_F(VolumeDurabilityTest, TheLockKeepsAnotherProcesssVolumeWholeAndStaysWithItsVolume) {
  const std::string path = Path("held.vol");
  RuntimeObject* item = DiskItem(path);
  RuntimeObject* made = FolderItemCreateVirtualVolume(item);
  ASSERT_TRUE(made);
  VHFSVolume* catalog = VirtualVolumeCatalog(made);
  CatalogEntry entry = catalog->CreateItem(catalog->Root(), "kept", kAnyType);
  {
    std::unique_ptr<VFile> file(catalog->OpenFile(entry));
    ASSERT_TRUE(file && file->Write("kept bytes", 10) && file->Close());
  }
  ASSERT_TRUE(catalog->Flush());
  const std::string before = ReadFile(path);
  // Another process asks to format the file while this one holds it.
  pid_t pid = fork();
  if (pid == 0) {
    ForgetOpenVolume(made);
    _exit(FolderItemCreateVirtualVolume(item) ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process formatted the held volume";
  EXPECT_TRUE(ReadFile(path) == before) << "the refused format changed the file";

  // A program started while the volume is open, waiting for its input to end.
  // It has started once the end of a pipe it held only up to then is closed.
  int input[2];
  int started[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
  pid = fork();
  if (pid == 0) {
    dup2(input[0], 0);
    execl("/bin/cat", "cat", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(started[1]);
  char none;
  EXPECT_EQ(read(started[0], &none, 1), 0);
  close(started[0]);
  RuntimeUnlockObject(made);
  RuntimeObject* again = FolderItemOpenAsVirtualVolume(item);
  EXPECT_TRUE(again) << "the started program holds the closed volume's lock";
  close(input[1]);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (again) {
    VHFSVolume* reopened = VirtualVolumeCatalog(again);
    EXPECT_EQ(ReadAll(*reopened, Find(*reopened, reopened->Root(), "kept")), "kept bytes");
    RuntimeUnlockObject(again);
  }
  RuntimeUnlockObject(item);
}

}  // namespace volume_durability_test
