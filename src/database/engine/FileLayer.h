// The narrow file layer under the built-in database: every byte the engine reads
// or writes, every sync, truncation, lock and journal creation or removal goes
// through these two interfaces, so tests can put a failing or power-losing layer
// in place of the disk. Every call answers 0 or the errno of its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One open file.
class vqdbFileHandle {
 public:
  virtual ~vqdbFileHandle() = default;
  // Reads up to n bytes at offset; got says how many arrived (short at the end).
  virtual int Read(uint64_t offset, void* buffer, size_t n, size_t& got) = 0;
  // Writes all n bytes at offset (extending the file as needed).
  virtual int Write(uint64_t offset, const void* buffer, size_t n) = 0;
  // Writes the pieces one after another from offset, as a Write of each in turn
  // would; a layer that can hands them to the disk in one call, which saves the
  // per-call cost of many small writes.
  struct Piece {
    const void* bytes;
    size_t n;
  };
  virtual int WritePieces(uint64_t offset, const Piece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (int rc = Write(offset, pieces[i].bytes, pieces[i].n)) return rc;
      offset += pieces[i].n;
    }
    return 0;
  }
  // Makes everything written so far stable.
  virtual int Sync() = 0;
  virtual int Truncate(uint64_t length) = 0;
  virtual int Length(uint64_t& length) = 0;
  // Takes the lock that says a process has the database open (exclusive for a
  // writer, shared for a reader), without waiting; EWOULDBLOCK when another holds it.
  virtual int Lock(bool exclusive) = 0;
};

enum class vqdbOpenMode { kReadWrite, kReadOnly, kCreate /* read-write, made empty */ };

// The files of a folder tree: opening, removing and folder syncs.
class vqdbFileSystem {
 public:
  virtual ~vqdbFileSystem() = default;
  virtual int Open(const std::string& path, vqdbOpenMode mode, std::unique_ptr<vqdbFileHandle>& out) = 0;
  // 0 when the file exists, ENOENT when it does not, another errno when that cannot be told.
  virtual int Exists(const std::string& path) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Makes the folder's entries (a file just made or removed in it) stable.
  virtual int SyncFolderOf(const std::string& path) = 0;
};

// The real disk, through POSIX calls; the lock is flock's, held by the open file
// description, so closing another descriptor of the same file keeps it.
vqdbFileSystem& vqdbPosixFileSystem();
