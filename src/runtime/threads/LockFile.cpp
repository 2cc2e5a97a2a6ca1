// Lock files: creating, taking with flock, releasing and deleting.
#include "runtime/threads/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// An open descriptor of the regular file at path, made when missing; -1 otherwise.
int OpenLockFile(const char* path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path, kOpenFlags);
    if (fd < 0 && errno == ENOENT) fd = open(path, kOpenFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another process made it meanwhile
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

// The name still leads to the file behind fd: a holder that deleted the file
// before we locked it leaves us a lock nobody else will ever look at.
bool NameLeadsTo(const char* path, int fd) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

bool LockFile::Create(const char* path) {
  int fd = OpenLockFile(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool LockFile::CreateUnique(char* out) {
  strcpy(out, "/tmp/XXXXXXX");
  int fd = mkostemp(out, O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

LockFile* LockFile::TryTake(const char* path) {
  int fd = OpenLockFile(path);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !NameLeadsTo(path, fd)) {
    close(fd);
    return nullptr;
  }
  return new LockFile(fd);
}

void LockFile::DeleteIfFree(const char* path) {
  int fd = open(path, kOpenFlags);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(path, fd)) unlink(path);
  close(fd);
}

void LockFile::DeleteFile(const char* path) {
  if (NameLeadsTo(path, mFd)) unlink(path);
}

LockFile::~LockFile() { close(mFd); }
