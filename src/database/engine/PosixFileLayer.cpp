// The file layer over POSIX calls: pread/pwrite, fsync, ftruncate, flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "database/engine/FileLayer.h"

namespace {

// Owns one descriptor from construction to destruction, when it is closed. Reads and writes pass
// explicit offsets, so none depends on a file position or moves it. The methods return 0 or an
// errno code, and a call interrupted by a signal (EINTR) is retried in the read, write and lock
// loops.
class PosixHandle final : public vqdbFileHandle {
 public:
  explicit PosixHandle(int fd) : m_fd(fd) {}
  ~PosixHandle() override { close(m_fd); }

  int Read(uint64_t offset, void* buffer, size_t n, size_t& got) override {
    got = 0;
    while (got < n) {
      ssize_t r = pread(m_fd, static_cast<char*>(buffer) + got, n - got, off_t(offset + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // End of file is no error: asking for 100 bytes where 40 remain returns 0 with got at 40, so
      // the caller has to compare got with n.
      if (r == 0) break;
      got += size_t(r);
    }
    return 0;
  }
  int Write(uint64_t offset, const void* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = pwrite(m_fd, static_cast<const char*>(buffer) + done, n - done, off_t(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // Without this a write that makes no progress would repeat forever, since done would never
      // grow.
      if (r == 0) return EIO;
      done += size_t(r);
    }
    return 0;
  }
  int WritePieces(uint64_t offset, const Piece* pieces, size_t count) override {
    // One piece (a page the cache lets go of) is a plain write; a run of pages
    // describes itself on the stack.
    if (count == 1) return Write(offset, pieces[0].bytes, pieces[0].n);
    constexpr size_t kOnStack = 32;
    iovec local[kOnStack];
    std::vector<iovec> heap;
    iovec* vec = local;
    if (count > kOnStack) {
      heap.resize(count);
      vec = heap.data();
    }
    // The loop below advances these entries after short writes, so it works on its own array and
    // leaves the caller's pieces as they were.
    for (size_t i = 0; i < count; ++i) vec[i] = {const_cast<void*>(pieces[i].bytes), pieces[i].n};
    size_t first = 0;
    while (first < count) {
      // Empty pieces are passed over first, because a call made only of them would return 0 and be
      // taken for EIO below.
      if (vec[first].iov_len == 0) {
        ++first;
        continue;
      }
      // One pwritev call accepts at most IOV_MAX entries, so a longer run takes several rounds.
      int n = int(std::min<size_t>(count - first, IOV_MAX));
      ssize_t r = pwritev(m_fd, vec + first, n, off_t(offset));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (r == 0) return EIO;
      // A short write goes on from where it stopped, inside a piece if need be.
      offset += uint64_t(r);
      // With two pieces of 4096 bytes and r = 5000, the first step uses up piece 0 and the second
      // takes 904, leaving piece 1 with 3192 bytes to go.
      for (size_t done = size_t(r); done;) {
        size_t step = std::min(done, vec[first].iov_len);
        vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + step;
        vec[first].iov_len -= step;
        done -= step;
        if (vec[first].iov_len == 0) ++first;
      }
    }
    return 0;
  }
  // The data and what reading it back needs (the length among it); times and the
  // like may wait. A new file's folder entry is synced on its own (SyncFolderOf).
  int Sync() override { return fdatasync(m_fd) == 0 ? 0 : errno; }
  int Truncate(uint64_t length) override { return ftruncate(m_fd, off_t(length)) == 0 ? 0 : errno; }
  int Length(uint64_t& length) override {
    struct stat st;
    if (fstat(m_fd, &st) != 0) return errno;
    length = uint64_t(st.st_size);
    return 0;
  }
  int Lock(bool exclusive) override {
    // LOCK_NB makes a conflicting lock come back at once as an error instead of waiting for its
    // holder.
    while (flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

 private:
  int m_fd;
};

// A bare name gives the current folder. "/db" needs its own case, as the text before its slash is
// empty.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class PosixFileSystem final : public vqdbFileSystem {
 public:
  int Open(const std::string& path, vqdbOpenMode mode, std::unique_ptr<vqdbFileHandle>& out) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case vqdbOpenMode::kReadWrite: flags |= O_RDWR; break;
      case vqdbOpenMode::kReadOnly: flags |= O_RDONLY; break;
      case vqdbOpenMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do fd = open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // Reached only with a valid descriptor, so on failure out keeps what it held.
    out.reset(new PosixHandle(fd));
    return 0;
  }
  int Exists(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? 0 : errno;
  }
  int Remove(const std::string& path) override { return unlink(path.c_str()) == 0 ? 0 : errno; }
  int SyncFolderOf(const std::string& path) override {
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The result is taken before close, which may overwrite errno.
    int rc = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return rc;
  }
};

}  // namespace

vqdbFileSystem& vqdbPosixFileSystem() {
  static PosixFileSystem fs;
  return fs;
}
