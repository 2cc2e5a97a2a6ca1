// Volumes over real files: written below the stream's stdio buffer, they hold the
// bytes a memory stream gets from the same steps, and reads between the writes
// see them. Files that fill up: a small tmpfs mounted by the test, and byte-exact
// file-size limits. Whatever the volume answered success for must be there after
// closing and reopening, and whatever failed must say so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/TempFolderTest.h"
#include "files/streams/DataFile.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VFSVolume.h"
#include "files/volumes/VHFSVolume.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"

namespace volume_real_disk_test {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t size, int seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(seed * 7 + i * 13);
  return b;
}

// What the scenario was told had succeeded: folders made and files written,
// flushed and closed, each followed by a successful flush of the volume.
struct Made {
  std::vector<std::string> folders;
  struct File {
    std::string folder;  // empty: in the root
    std::string name;
    Bytes bytes;
  };
  std::vector<File> files;
  int failures = 0;
};

// Steps until the first failure, checking that the failure carries an error code.
void Fill(const std::string& path, size_t fileSize, int steps, Made* made) {
  auto* disk = static_cast<UnixDataFile*>(NewUnixDataFile());
  if (!disk->Create(path.c_str())) {
    delete disk;
    made->failures++;
    return;
  }
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(disk, true));
  if (!catalog) {
    made->failures++;
    return;
  }
  auto failed = [&](int32_t error, const char* what) {
    EXPECT_NE(error, 0) << what << " failed without an error code";
    made->failures++;
  };
  if (!catalog->Flush()) return failed(catalog->Volume()->DiskError(), "the first flush");
  CatalogEntry root = catalog->Root();
  for (int i = 0; i < steps; i++) {
    std::string folderName = "folder " + std::to_string(i);
    CatalogEntry folder = catalog->CreateFolder(root, folderName.c_str());
    if (folder.IsEmpty()) return failed(catalog->Volume()->DiskError(), "CreateFolder");
    if (!catalog->Flush()) return failed(catalog->Volume()->DiskError(), "flushing a folder");
    made->folders.push_back(folderName);
    std::string name = "file " + std::to_string(i);
    CatalogEntry item = catalog->CreateItem(i % 2 ? folder : root, name.c_str(), kAnyType);
    if (item.IsEmpty()) return failed(catalog->Volume()->DiskError(), "CreateItem");
    std::unique_ptr<VFile> file(catalog->OpenFile(item));
    if (!file) return failed(catalog->Volume()->DiskError(), "OpenFile");
    Bytes bytes = Pattern(fileSize + size_t(i) * 97, i);
    if (!file->Write(bytes.data(), int32_t(bytes.size()))) return failed(file->mLastError, "Write");
    file->Flush();
    if (file->mLastError != 0) return failed(file->mLastError, "VFile::Flush");
    if (!file->Close()) return failed(file->mLastError, "VFile::Close");
    if (!catalog->Flush()) return failed(catalog->Volume()->DiskError(), "VHFSVolume::Flush");
    made->files.push_back({i % 2 ? folderName : std::string(), name, bytes});
  }
}

std::string NameOf(const CatalogEntry& e) { return std::string(e.name.CString(), size_t(e.name.Length())); }

// Reopens the volume: every folder and file made is listed, every file reads back.
void CheckReopened(const std::string& path, const Made& made) {
  if (made.folders.empty()) return;
  auto* disk = static_cast<UnixDataFile*>(NewUnixDataFile());
  ASSERT_TRUE(disk->Open(path.c_str(), kDataFileReadWrite));
  VHFSVolume catalog(disk, true);
  ASSERT_TRUE(catalog.IsValid());
  std::vector<CatalogEntry> top;
  ASSERT_TRUE(catalog.ListFolder(catalog.Root(), &top));
  auto find = [&](const std::vector<CatalogEntry>& list, const std::string& name) {
    for (const CatalogEntry& e : list) {
      if (NameOf(e) == name) return e;
    }
    return CatalogEntry();
  };
  for (const std::string& folder : made.folders) EXPECT_FALSE(find(top, folder).IsEmpty()) << folder;
  for (const Made::File& f : made.files) {
    SCOPED_TRACE(f.name);
    std::vector<CatalogEntry> list = top;
    if (!f.folder.empty()) {
      ASSERT_TRUE(catalog.ListFolder(find(top, f.folder), &list));
    }
    CatalogEntry item = find(list, f.name);
    ASSERT_FALSE(item.IsEmpty());
    std::unique_ptr<VFile> file(catalog.OpenFile(item));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Length(), int64_t(f.bytes.size()));
    Bytes back(f.bytes.size());
    int32_t got = 0;
    ASSERT_TRUE(file->Read(back.data(), int32_t(back.size()), &got));
    EXPECT_TRUE(back == f.bytes);
  }
}

// Writes of several sizes to two files whose blocks interleave, reads between
// them (through the stream's read buffer), an overwrite of bytes just read, a
// file deleted and its blocks reused. Answers what the reads saw.
std::vector<Bytes> SameSteps(RandomAccessMechanism* disk) {
  std::vector<Bytes> seen;
  std::unique_ptr<VFSVolume> volume(VFSVolume::Create(disk, true));
  EXPECT_TRUE(volume->IsValid());
  uint32_t a = volume->CreateFile();
  uint32_t b = volume->CreateFile();
  int16_t ia = volume->OpenFile(a);
  int16_t ib = volume->OpenFile(b);
  auto read = [&](int16_t index, int64_t at, int32_t count) {
    Bytes got(static_cast<size_t>(count));
    EXPECT_TRUE(volume->SeekFile(index, at) && volume->ReadFile(index, &count, got.data()));
    seen.push_back(got);
  };
  // A block's room is 992 bytes; 1.5 MiB in one call is more blocks than one run
  // and more pieces than one system call takes.
  const size_t sizes[] = {1, 991, 992, 993, 70000, 1536 << 10, 3000};
  int64_t endA = 0;
  int seed = 0;
  for (size_t size : sizes) {
    Bytes bytes = Pattern(size, ++seed);
    EXPECT_TRUE(volume->SeekFile(ia, endA) && volume->WriteFile(ia, bytes.data(), int32_t(size)));
    endA += int64_t(size);
    Bytes small = Pattern(size % 1500 + 1, ++seed);
    EXPECT_TRUE(volume->WriteFile(ib, small.data(), int32_t(small.size())));
    read(ia, endA - int64_t(size), int32_t(size));
  }
  read(ib, 0, 2000);
  read(ia, 5000, 3000);
  Bytes over = Pattern(3000, 99);
  EXPECT_TRUE(volume->SeekFile(ia, 5000) && volume->WriteFile(ia, over.data(), 3000));
  read(ia, 4000, 5000);
  volume->CloseFile(ib);
  EXPECT_TRUE(volume->DeleteFile(b));
  uint32_t c = volume->CreateFile();
  int16_t ic = volume->OpenFile(c);
  Bytes reused = Pattern(5000, 77);
  EXPECT_TRUE(volume->WriteFile(ic, reused.data(), 5000));
  read(ic, 0, 5000);
  read(ia, 0, int32_t(endA));
  volume->CloseFile(ia);
  volume->CloseFile(ic);
  EXPECT_TRUE(volume->Flush());
  return seen;
}

TEST(VolumeFileStreamTest, AFileHoldsWhatAMemoryStreamHoldsAndReadsSeeTheWrites) {
  auto memory = std::make_shared<Bytes>();
  std::vector<Bytes> expected = SameSteps(new MemoryDisk(memory));
  char path[] = "/tmp/vq-volume-file-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  auto* disk = static_cast<UnixDataFile*>(NewUnixDataFile());
  ASSERT_TRUE(disk->Open(path, kDataFileReadWrite));
  std::vector<Bytes> seen = SameSteps(disk);
  FILE* file = fopen(path, "rb");
  ASSERT_TRUE(file);
  Bytes stored(memory->size() + 1);
  stored.resize(fread(stored.data(), 1, stored.size(), file));
  fclose(file);
  unlink(path);
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); i++) EXPECT_TRUE(seen[i] == expected[i]) << "read " << i;
  EXPECT_TRUE(stored == *memory) << "the file holds " << stored.size() << " bytes, the memory " << memory->size();
  // What the reads saw is what was written.
  Bytes tail = Pattern(3000, 99);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected[expected.size() - 3].begin() + 1000));
}

class VolumeRealDiskTest : public TempFolderTest {
 protected:
  void TearDown() override {
    if (mMounted) umount2(mFolder.c_str(), MNT_DETACH);
    TempFolderTest::TearDown();
  }
  // A tmpfs of the size on the test's folder; false when this process may not mount.
  bool MountSmallDisk(const char* size, std::string* why) {
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", mFolder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      *why = strerror(errno);
      return false;
    }
    mMounted = true;
    return true;
  }
  bool mMounted = false;
};

// Fills the disk's free space but for the given number of bytes.
void LeaveRoom(const std::string& path, int64_t room) {
  struct statvfs fs = {};
  ASSERT_EQ(statvfs(path.substr(0, path.rfind('/')).c_str(), &fs), 0);
  int64_t fill = int64_t(fs.f_bavail) * int64_t(fs.f_bsize) - room;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<char> chunk(4096, 'f');
  while (fill > 0) {
    ssize_t n = write(fd, chunk.data(), size_t(std::min<int64_t>(fill, int64_t(chunk.size()))));
    if (n <= 0) break;
    fill -= n;
  }
  close(fd);
}

TEST_F(VolumeRealDiskTest, AFullTmpfsFailsTheWriteAndKeepsWhatWasFlushed) {
  std::string why;
  if (!MountSmallDisk("128k", &why)) GTEST_SKIP() << "cannot mount a tmpfs here (" << why << ")";
  AlertCapture alerts;
  // Files of several sizes in the whole disk, and small files in what another
  // file leaves free: small writes wait in the stream's buffer, large ones go out
  // at once, so the disk fills at different steps and inside different writes.
  struct Case {
    size_t fileSize;
    int64_t room;  // -1: the whole disk
  };
  const Case cases[] = {{700, -1}, {3000, -1}, {9000, -1}, {100, 4096}, {100, 8192}, {100, 12288}, {300, 20480}};
  for (const Case& c : cases) {
    SCOPED_TRACE("files of " + std::to_string(c.fileSize) + " bytes, room " + std::to_string(c.room));
    std::string filler = Path("filler");
    if (c.room >= 0) LeaveRoom(filler, c.room);
    std::string path = Path("volume");
    Made made;
    Fill(path, c.fileSize, 1000, &made);
    EXPECT_EQ(made.failures, 1) << "the disk never filled";
    CheckReopened(path, made);
    unlink(path.c_str());
    unlink(filler.c_str());
  }
}

TEST_F(VolumeRealDiskTest, FileSizeLimitsFailTheWriteAndKeepWhatWasFlushed) {
  // Past the limit a write fails with EFBIG instead of stopping the process.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  AlertCapture alerts;
  // The whole script's file, to choose limits across it.
  Made whole;
  Fill(Path("whole"), 1500, 4, &whole);
  ASSERT_EQ(whole.failures, 0);
  const off_t total = [&] {
    struct stat st = {};
    stat(Path("whole").c_str(), &st);
    return st.st_size;
  }();
  for (off_t limit = 0; limit <= total + 64; limit += 53) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    std::string path = Path("limited");
    unlink(path.c_str());
    Made made;
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Fill(path, 1500, 4, &made);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(made.failures, limit < total ? 1 : 0);
    CheckReopened(path, made);
    if (HasFatalFailure()) break;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace volume_real_disk_test
