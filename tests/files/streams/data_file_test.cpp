// Data files on real files: opening and its errors, the per-call error rule, the
// end of a file as it is now, a full device, truncation of buffered writes,
// closing once, 64-bit positions on a sparse file beyond 2 GiB, named temporary
// files and the shutdown cleaner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "files/streams/DataFileCleaner.h"
#include "files/TempFolderTest.h"
#include "support/AlertCapture.h"

namespace {

class DataFileTest : public TempFolderTest {};

TEST_F(DataFileTest, OpeningAndItsErrors) {
  UnixDataFile file;
  {
    AlertCapture alerts;
    EXPECT_FALSE(file.Open(Path("missing").c_str(), 2));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.reports()[0].message, "Invalid permissions passed in to UnixDataFile::Open");
    EXPECT_EQ(file.NativeHandle(kDataFileHandleStdio), 0);
  }
  EXPECT_FALSE(file.Open(Path("missing").c_str(), kDataFileReadOnly));
  EXPECT_EQ(file.mLastError, ENOENT);

  WriteFile("four", "abcd");
  ASSERT_TRUE(file.Open(Path("four").c_str(), kDataFileReadOnly));
  EXPECT_EQ(file.NativeHandle(kDataFileHandleDescriptor), fileno(file.mFile));
  EXPECT_EQ(file.NativeHandle(kDataFileHandleStdio), reinterpret_cast<intptr_t>(file.mFile));
  EXPECT_EQ(file.NativeHandle(1), -1);

  char buffer[10] = {};
  int32_t got = -1;
  ASSERT_TRUE(file.SetPosition(1));
  EXPECT_EQ(file.Length(), 4);
  EXPECT_EQ(file.Position(), 1);  // Length keeps the position
  ASSERT_TRUE(file.SetPosition(0));
  EXPECT_TRUE(file.Read(buffer, 10, &got));
  EXPECT_EQ(got, 4);
  EXPECT_TRUE(file.AtEOF());
  EXPECT_FALSE(file.Read(buffer, 10, &got));  // the end is no error
  EXPECT_EQ(got, 0);
  EXPECT_EQ(file.mLastError, ENOENT);  // never reset by a later call

  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Close());
}

TEST_F(DataFileTest, AttachingHandles) {
  WriteFile("four", "abcd");
  struct Case {
    const char* what;
    int32_t kind;
    bool attaches;
  } cases[] = {{"FILE*", kDataFileHandleStdio, true},
               {"descriptor", kDataFileHandleDescriptor, true},
               {"kind 1", 1, false},
               {"kind 4", 4, false}};
  for (const Case& c : cases) {
    int fd = open(Path("four").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    FILE* stdio = c.kind == kDataFileHandleStdio ? fdopen(fd, "r+") : nullptr;
    intptr_t handle = stdio ? reinterpret_cast<intptr_t>(stdio) : fd;
    UnixDataFile file;
    EXPECT_EQ(file.Attach(handle, c.kind), c.attaches) << c.what;
    if (!c.attaches) {
      close(fd);
      continue;
    }
    char buffer[4] = {};
    EXPECT_TRUE(file.Read(buffer, 4, nullptr)) << c.what;
    EXPECT_EQ(std::string(buffer, 4), "abcd") << c.what;
    EXPECT_TRUE(file.Close()) << c.what;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << c.what;  // the handle was closed with the file
  }
}

TEST_F(DataFileTest, EachCallReportsItsOwnResult) {
  WriteFile("text", "read me");
  UnixDataFile file;
  ASSERT_TRUE(file.Open(Path("text").c_str(), kDataFileReadOnly));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Write(std::string(8192, 'x').data(), 8192));
  EXPECT_EQ(file.mLastError, EBADF);
  ASSERT_TRUE(file.SetPosition(0));
  char buffer[7] = {};
  EXPECT_TRUE(file.Read(buffer, 7, nullptr));
  EXPECT_EQ(std::string(buffer, 7), "read me");
}

TEST_F(DataFileTest, ReadsOfAnySizeStopAtTheEndSeeLaterBytesAndReportFailures) {
  // Counts on both sides of the reads taken a byte at a time from the stream's buffer.
  for (int32_t count : {1, 4, 16, 17, 64}) {
    SCOPED_TRACE(count);
    std::string bytes;
    for (int32_t i = 0; i < 2 * count + 1; ++i) bytes += char('a' + i % 26);
    const std::string first = bytes.substr(0, size_t(count) + 1), added = bytes.substr(first.size());
    WriteFile("grows", first);
    UnixDataFile file;
    ASSERT_TRUE(file.Open(Path("grows").c_str(), kDataFileReadOnly));
    std::vector<char> buffer(size_t(count) + 1, '\0');
    auto read = [&](int32_t expected, bool result) {
      int32_t got = -1;
      EXPECT_EQ(file.Read(buffer.data(), count, &got), result);
      EXPECT_EQ(got, expected);
      return std::string(buffer.data(), size_t(got > 0 ? got : 0));
    };
    EXPECT_EQ(read(count, true), first.substr(0, size_t(count)));
    EXPECT_EQ(read(1, true), first.substr(size_t(count)));  // up to the end
    read(0, false);                                         // at the end: no error
    EXPECT_EQ(file.mLastError, 0);
    // Bytes another writer adds later are read: the end seen before is forgotten.
    std::ofstream(Path("grows"), std::ios::binary | std::ios::app) << added;
    EXPECT_EQ(read(count, true), added);
    EXPECT_TRUE(file.Close());

    // A stream that cannot read fails every read with its error.
    FILE* writeOnly = fopen(Path("grows").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    UnixDataFile unreadable;
    ASSERT_TRUE(unreadable.Attach(reinterpret_cast<intptr_t>(writeOnly), kDataFileHandleStdio));
    int32_t got = -1;
    EXPECT_FALSE(unreadable.Read(buffer.data(), count, &got));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(unreadable.mLastError, EBADF);
    EXPECT_TRUE(unreadable.Close());
  }
}

TEST_F(DataFileTest, AtEOFSeesTheEndTheFileHasNow) {
  // Two of the stream's read-aheads: stdio reads a block of the file at a time.
  WriteFile("data", "");
  struct stat info {};
  ASSERT_EQ(stat(Path("data").c_str(), &info), 0);
  const int32_t block = int32_t(info.st_blksize);
  WriteFile("data", std::string(size_t(2 * block), 'd'));
  UnixDataFile file;
  ASSERT_TRUE(file.Open(Path("data").c_str(), kDataFileReadOnly));
  int other = open(Path("data").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  std::vector<char> buffer(size_t(2 * block));
  auto read = [&](int32_t count) {
    return [&file, &buffer, count] {
      int32_t got = -1;
      EXPECT_TRUE(file.Read(buffer.data(), count, &got));
      EXPECT_EQ(got, count);
    };
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool atEnd;
  } steps[] = {
      {"a new stream", [] {}, false},
      {"a byte in, the rest of the block read ahead", read(1), false},
      {"at the end of the first read-ahead", read(block - 1), false},
      {"at the end of the file, which ends a read-ahead", read(block), true},
      {"another writer appends", [&] { ASSERT_EQ(write(other, "xyz", 3), 3); }, false},
      {"the appended bytes read", read(3), true},
      {"another writer cuts the file short", [&] { ASSERT_EQ(ftruncate(other, 10), 0); }, true},
      {"back inside it", [&] { ASSERT_TRUE(file.SetPosition(5)); }, false},
      {"at its new end", read(5), true},
      {"past the end", [&] { ASSERT_TRUE(file.SetPosition(uint64_t(3 * block))); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(file.AtEOF(), step.atEnd) << step.what;
  }
  EXPECT_EQ(file.mLastError, 0);
  close(other);

  // Written bytes still in the stream's buffer count: the end is after them.
  UnixDataFile out;
  ASSERT_TRUE(out.Create(Path("out").c_str()));
  ASSERT_TRUE(out.Write("0123456789", 10));
  EXPECT_TRUE(out.AtEOF());
  ASSERT_TRUE(out.SetPosition(4));
  EXPECT_FALSE(out.AtEOF());
  ASSERT_TRUE(out.Write("abcdef", 6));
  EXPECT_TRUE(out.AtEOF());
  ASSERT_TRUE(out.Write("gh", 2));
  EXPECT_TRUE(out.AtEOF());
  EXPECT_EQ(out.Length(), 12);
  EXPECT_TRUE(out.Close());

  // A pipe has no length to compare the position with: its end is never found
  // this way, before or after the writer is done.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  FILE* piped = fdopen(ends[0], "r");
  ASSERT_NE(piped, nullptr);
  UnixDataFile pipeFile;
  ASSERT_TRUE(pipeFile.Attach(reinterpret_cast<intptr_t>(piped), kDataFileHandleStdio));
  EXPECT_FALSE(pipeFile.AtEOF());
  close(ends[1]);
  int32_t got = -1;
  EXPECT_TRUE(pipeFile.Read(buffer.data(), 2, &got));
  EXPECT_FALSE(pipeFile.AtEOF());
  EXPECT_EQ(pipeFile.mLastError, ESPIPE);
  EXPECT_TRUE(pipeFile.Close());
}

TEST_F(DataFileTest, AFailedLastFlushFailsTheClose) {
  UnixDataFile file;
  ASSERT_TRUE(file.Open("/dev/full", kDataFileReadWrite));
  EXPECT_TRUE(file.Write("0123456789", 10));  // buffered
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.mLastError, ENOSPC);
}

TEST_F(DataFileTest, SetLengthCutsBufferedWritesToo) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += char('a' + i % 26);
  UnixDataFile file;
  ASSERT_TRUE(file.Create(Path("cut").c_str()));
  ASSERT_TRUE(file.Write(bytes.data(), int32_t(bytes.size())));
  EXPECT_TRUE(file.SetLength(100));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(Path("cut")), bytes.substr(0, 100));
}

TEST_F(DataFileTest, CloseHandleForgetsTheFileSoItClosesOnce) {
  auto* file = new UnixDataFile;
  ASSERT_TRUE(file->Create(Path("once").c_str()));
  int fd = int(file->NativeHandle(kDataFileHandleDescriptor));
  file->CloseHandle();
  EXPECT_EQ(file->NativeHandle(kDataFileHandleStdio), 0);
  // The next file takes the same descriptor; deleting the first must not close it.
  FILE* other = fopen(Path("other").c_str(), "w");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(fileno(other), fd);
  delete file;
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(fclose(other), 0);
}

TEST_F(DataFileTest, PositionsBeyondTwoGigabytesOfASparseFile) {
  const uint64_t threeGiB = uint64_t(3) << 30;
  const std::string path = Path("sparse");
  {
    UnixDataFile file;
    ASSERT_TRUE(file.Create(path.c_str()));
    ASSERT_TRUE(file.SetLength(threeGiB));
    EXPECT_EQ(file.Length(), int64_t(threeGiB));
    ASSERT_TRUE(file.SetPosition(threeGiB - 1));
    EXPECT_EQ(file.Position(), int64_t(threeGiB - 1));
    EXPECT_TRUE(file.WriteByte(0x5A));
    EXPECT_TRUE(file.Close());
  }
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  unsigned char byte = 0;
  EXPECT_EQ(pread(fd, &byte, 1, off_t(threeGiB - 1)), 1);
  EXPECT_EQ(byte, 0x5A);
  close(fd);

  UnixDataFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kDataFileReadOnly));
  EXPECT_EQ(file.Length(), int64_t(threeGiB));
  ASSERT_TRUE(file.SetPosition(threeGiB - 1));
  uint8_t back = 0;
  EXPECT_TRUE(file.ReadByte(&back));
  EXPECT_EQ(back, 0x5A);
  EXPECT_TRUE(file.AtEOF());
}

TEST_F(DataFileTest, NamedTemporaryFiles) {
  // A name of this test's own, so that runs side by side do not meet.
  const std::string name = "vq-temporary-" + std::to_string(getpid());
  const std::string path = "/tmp/" + name;
  unlink(path.c_str());
  {
    UnixDataFile file;
    ASSERT_TRUE(file.OpenTemporary(name.c_str()));
    EXPECT_TRUE(file.Write("temp", 4));
    EXPECT_TRUE(file.Close());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), "temp");
  }
  {
    UnixDataFile file;
    EXPECT_FALSE(file.OpenTemporary("a/b"));
    EXPECT_NE(file.mLastError, 0);
    EXPECT_FALSE(file.OpenTemporary("../etc/passwd"));
  }
  {
    // A symbolic link planted at the name is not followed.
    unlink(path.c_str());
    WriteFile("target", "keep");
    ASSERT_EQ(symlink(Path("target").c_str(), path.c_str()), 0);
    UnixDataFile file;
    EXPECT_FALSE(file.OpenTemporary(name.c_str()));
    EXPECT_EQ(file.mLastError, ELOOP);
    EXPECT_EQ(ReadFile(Path("target")), "keep");
    unlink(path.c_str());
  }
  {
    UnixDataFile file;
    ASSERT_TRUE(file.OpenTemporary(""));
    EXPECT_TRUE(file.Write("anonymous", 9));
    ASSERT_TRUE(file.SetPosition(0));
    char buffer[9] = {};
    EXPECT_TRUE(file.Read(buffer, 9, nullptr));
    EXPECT_EQ(std::string(buffer, 9), "anonymous");
  }
}

TEST_F(DataFileTest, TheCleanerClosesItsFileAtShutdown) {
  auto* file = new UnixDataFile;
  ASSERT_TRUE(file->Create(Path("log").c_str()));
  new DataFileCleaner(file);
  ASSERT_NE(file->mCleaner, nullptr);
  EXPECT_TRUE(file->Write("logged", 6));
  RunShutdownTasks();
  EXPECT_EQ(file->mCleaner, nullptr);
  EXPECT_EQ(file->NativeHandle(kDataFileHandleStdio), 0);
  EXPECT_EQ(ReadFile(Path("log")), "logged");
  delete file;

  // Closing first takes the cleaner away with it: shutdown finds nothing to do.
  file = new UnixDataFile;
  ASSERT_TRUE(file->Create(Path("log").c_str()));
  new DataFileCleaner(file);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(file->mCleaner, nullptr);
  delete file;
  RunShutdownTasks();
}

}  // namespace
