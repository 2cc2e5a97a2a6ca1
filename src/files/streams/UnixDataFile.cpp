// The data file over a stdio FILE*. Each call reads its own result: the stream's
// error indicator and errno are cleared before it, and a failure stores errno in
// mLastError, so one failure does not make later successes report failure.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/streams/DataFile.h"
#include "files/streams/DataFileCleaner.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

const char kDataFileSource[] = "../Universal/DataFile";
const char kTemporaryFolder[] = "/tmp/";

// Positions travel as unsigned 64-bit values; off_t holds the signed half.
constexpr uint64_t kLargestOffset = uint64_t(INT64_MAX);

}  // namespace

DataFile* NewUnixDataFile() { return new UnixDataFile; }

UnixDataFile::~UnixDataFile() { Close(); }

namespace {

// The calling thread's errno. Its place holds for the life of the thread, so it
// is looked up once per thread: a library call for it on every small read
// costs about as much as the read.
int& ThreadErrno() {
  static thread_local int* slot = nullptr;
  if (!slot) slot = &errno;
  return *slot;
}

// Starts a call with a clean error state, on a stream the caller has locked.
void BeginLockedCall(FILE* file) {
  if (ferror_unlocked(file) || feof_unlocked(file)) clearerr_unlocked(file);
  ThreadErrno() = 0;
}

// Stores errno when the call failed (by its own result or the stream's error
// indicator) and errno says why; answers whether it failed. The caller holds
// the stream's lock.
bool EndLockedCall(FILE* file, bool callFailed, int32_t* lastError) {
  const bool failed = callFailed || ferror_unlocked(file);
  if (failed && ThreadErrno() != 0) *lastError = ThreadErrno();
  return failed;
}

// The same around a call that takes the stream's lock itself.
void BeginCall(FILE* file) {
  flockfile(file);
  BeginLockedCall(file);
  funlockfile(file);
}
bool EndCall(FILE* file, bool callFailed, int32_t* lastError) {
  flockfile(file);
  const bool failed = EndLockedCall(file, callFailed, lastError);
  funlockfile(file);
  return failed;
}

// Reads of this many bytes or fewer (the typed values of the binary stream) take
// them from the stream's buffer a byte at a time: no library call at all while
// the buffer holds them.
constexpr size_t kByteWiseReadLimit = 16;

// Up to count bytes from a stream the caller has locked.
size_t ReadLocked(FILE* file, void* buffer, size_t count) {
  if (count > kByteWiseReadLimit) return fread_unlocked(buffer, 1, count, file);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t n = 0;
  for (int c; n < count && (c = getc_unlocked(file)) != EOF; ++n) out[n] = uint8_t(c);
  return n;
}

}  // namespace

bool UnixDataFile::Read(void* buffer, int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (count == 0) return true;
  if (!buffer) {
    ReportFailedAssertion(kDataFileSource, 0, "data");
    return false;
  }
  if (!mFile || count < 0) return false;
  // The call's start, the read and its end under one lock of the stream.
  flockfile(mFile);
  BeginLockedCall(mFile);
  size_t read = ReadLocked(mFile, buffer, size_t(count));
  // The end of the file is not an error: false, with mLastError as it was.
  const bool failed = EndLockedCall(mFile, false, &mLastError);
  funlockfile(mFile);
  if (got) *got = int32_t(read);
  return !failed && read > 0;
}

bool UnixDataFile::Write(const void* buffer, int32_t count) {
  if (count == 0) return true;
  if (!mFile || !buffer || count < 0) return false;
  BeginCall(mFile);
  size_t written = fwrite(buffer, 1, size_t(count), mFile);
  return !EndCall(mFile, written != size_t(count), &mLastError);
}

int64_t UnixDataFile::Position() {
  if (!mFile) return 0;
  BeginCall(mFile);
  off_t position = ftello(mFile);
  if (EndCall(mFile, position < 0, &mLastError)) return 0;
  return int64_t(position);
}

bool UnixDataFile::SetPosition(uint64_t position) {
  if (!mFile) return false;
  if (position > kLargestOffset) {
    mLastError = EINVAL;
    return false;
  }
  BeginCall(mFile);
  int result = fseeko(mFile, off_t(position), SEEK_SET);
  return !EndCall(mFile, result != 0, &mLastError);
}

int64_t UnixDataFile::Length() {
  if (!mFile) return -1;
  BeginCall(mFile);
  off_t position = ftello(mFile);
  if (EndCall(mFile, position < 0, &mLastError)) return -1;
  if (EndCall(mFile, fseeko(mFile, 0, SEEK_END) != 0, &mLastError)) return -1;
  off_t length = ftello(mFile);
  bool tellFailed = EndCall(mFile, length < 0, &mLastError);
  if (EndCall(mFile, fseeko(mFile, position, SEEK_SET) != 0, &mLastError)) return -1;
  return tellFailed ? -1 : int64_t(length);
}

bool UnixDataFile::AtEOF() {
  if (!mFile) return DataFile::AtEOF();
  bool answered = false;
  bool atEnd = false;
  flockfile(mFile);
  // Length seeks to the end, which writes out the stream's buffered bytes and
  // asks the system where the end is: with nothing buffered, the size of a
  // regular file is that end. Pipes and terminals have no end to seek to, and an
  // empty size may be a special file's that a seek would not give: those, and
  // streams with bytes waiting, take Length's way.
  struct stat info;
  if (__fpending(mFile) == 0 && fstat(fileno(mFile), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    BeginLockedCall(mFile);
    off_t position = ftello(mFile);
    if (position >= 0 && !ferror_unlocked(mFile)) {
      answered = true;
      atEnd = position >= info.st_size;
    }
  }
  funlockfile(mFile);
  return answered ? atEnd : DataFile::AtEOF();
}

bool UnixDataFile::SetLength(uint64_t length) {
  if (!mFile) return false;
  if (length > kLargestOffset) {
    mLastError = EFBIG;
    return false;
  }
  // Buffered writes go out first: flushed later, they would write bytes back
  // beyond the new length.
  BeginCall(mFile);
  if (EndCall(mFile, fflush(mFile) != 0, &mLastError)) return false;
  int result = ftruncate(fileno(mFile), off_t(length));
  return !EndCall(mFile, result != 0, &mLastError);
}

void UnixDataFile::Flush() {
  if (!mFile) return;
  BeginCall(mFile);
  EndCall(mFile, fflush(mFile) != 0, &mLastError);
}

void UnixDataFile::Sync() { Flush(); }

intptr_t UnixDataFile::NativeHandle(int32_t kind) {
  if (kind == kDataFileHandleStdio) return reinterpret_cast<intptr_t>(mFile);
  if (kind == kDataFileHandleDescriptor && mFile) return fileno(mFile);
  return -1;
}

bool UnixDataFile::Create(const char* path) {
  errno = 0;
  mFile = fopen(path, "w+");
  if (!mFile) mLastError = errno;
  return mFile != nullptr;
}

bool UnixDataFile::Open(const char* path, int32_t permission) {
  const char* mode = permission == kDataFileReadOnly    ? "r"
                     : permission == kDataFileReadWrite ? "r+"
                                                        : nullptr;
  if (!mode) {
    ReportFailedAssertion(kDataFileSource, 0, "0", "Invalid permissions passed in to UnixDataFile::Open");
    return false;
  }
  errno = 0;
  mFile = fopen(path, mode);
  if (!mFile) {
    mLastError = errno;
    return false;
  }
  // A stream that has never seeked does not know its offset in the file, and
  // each ftello (Position, AtEOF) asks the system for it; after one seek the
  // stream keeps it up to date as it reads. Nothing is buffered yet to lose.
  fseeko(mFile, 0, SEEK_CUR);
  return true;
}

bool UnixDataFile::Attach(intptr_t handle, int32_t kind) {
  if (kind == kDataFileHandleStdio) {
    mFile = reinterpret_cast<FILE*>(handle);
    return mFile != nullptr;
  }
  if (kind == kDataFileHandleDescriptor) {
    mFile = fdopen(int(handle), "r+");
    return mFile != nullptr;
  }
  return false;
}

bool UnixDataFile::OpenTemporary(const char* name) {
  errno = 0;
  if (!name || !*name) {
    mFile = tmpfile();
    if (!mFile) mLastError = errno;
    return mFile != nullptr;
  }
  // A name is one entry of the temporary folder: no way out of it, and no
  // symbolic link planted there is followed.
  if (strchr(name, '/')) {
    mLastError = EINVAL;
    return false;
  }
  std::string path = std::string(kTemporaryFolder) + name;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    mFile = fdopen(fd, "w+");
    if (!mFile) {
      int error = errno;
      ::close(fd);
      errno = error;
    }
  }
  if (!mFile) mLastError = errno;
  return mFile != nullptr;
}

void UnixDataFile::CloseHandle() {
  if (!mFile) return;
  errno = 0;
  if (fclose(mFile) != 0) mLastError = errno;
  mFile = nullptr;
}

bool UnixDataFile::Close() {
  if (mCleaner) {
    // The cleaner goes first; with its link cleared it leaves the closing to us.
    DataFileCleaner* cleaner = mCleaner;
    mCleaner = nullptr;
    delete cleaner;
  }
  if (!mFile) return false;
  BeginCall(mFile);
  bool flushed = !EndCall(mFile, fflush(mFile) != 0, &mLastError);
  errno = 0;
  int result = fclose(mFile);
  if (result != 0) mLastError = errno;
  mFile = nullptr;
  // A last flush that failed (a full disk) is a failed close.
  return flushed && result == 0;
}
