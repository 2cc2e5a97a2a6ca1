// The lock file behind a Mutex: an exclusive flock on a file in the temporary
// folder excludes other processes. Files are made without truncating an
// existing one or following links, and only a holder deletes one.
#pragma once

class LockFile {
 public:
  // Creates the file unless it exists; false when it cannot be made or is not a regular file.
  static bool Create(const char* path);
  // A new unique file in the temporary folder, its path in out (room for 32 bytes); false when none can be made.
  static bool CreateUnique(char* out);
  // The lock when this process can take it now; nil otherwise.
  static LockFile* TryTake(const char* path);
  // Deletes the file when this process holds it or can take it now.
  static void DeleteIfFree(const char* path);

  // Deletes the file this lock holds (when its name still leads to it); the lock stays held.
  void DeleteFile(const char* path);
  // Releases the lock.
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  explicit LockFile(int fd) : mFd(fd) {}
  int mFd;
};
