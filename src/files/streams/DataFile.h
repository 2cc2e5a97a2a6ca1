// Byte streams over operating-system files: DataFile, the interface with a body
// for every operation, and UnixDataFile over a stdio FILE*. Positions and lengths
// are 64-bit all the way down (large-file fseeko, ftello, ftruncate).
#pragma once

#include <cstdio>

#include "runtime/support/RandomAccessMechanism.h"

class DataFileCleaner;

// Handle kinds of Attach and NativeHandle.
enum DataFileHandleKind : int32_t {
  kDataFileHandleStdio = 2,       // a FILE*
  kDataFileHandleDescriptor = 3,  // a file descriptor
};

// Permissions of Open.
enum DataFilePermission : int32_t {
  kDataFileReadOnly = 1,
  kDataFileReadWrite = 3,
};

class DataFile : public RandomAccessMechanism {
 public:
  bool Read(void* buffer, int32_t count, int32_t* got) override { return false; }
  bool Write(const void* buffer, int32_t count) override { return false; }
  bool Close() override { return false; }
  // Position() >= Length(), compared as unsigned 64-bit values.
  bool AtEOF() override;
  bool SetPosition(uint64_t position) override { return false; }
  int64_t Length() override { return -1; }
  bool SetLength(uint64_t length) override { return false; }
  int64_t Position() override { return -1; }
  void Flush() override {}

  virtual bool Create(const char* path) { return false; }
  virtual bool Open(const char* path, int32_t permission) { return false; }
  virtual bool Attach(intptr_t handle, int32_t kind) { return false; }
  virtual bool OpenTemporary(const char* name) { return false; }
  virtual void CloseHandle() {}
  virtual void NoOp() {}
  virtual void Sync() {}

  // The shutdown task that closes this file, when one was made; closing the file
  // deletes it.
  DataFileCleaner* mCleaner = nullptr;
};

class UnixDataFile : public DataFile {
 public:
  UnixDataFile() = default;
  ~UnixDataFile() override;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  bool Write(const void* buffer, int32_t count) override;
  bool Close() override;
  // The same answer as DataFile's. A regular file with nothing waiting in the
  // stream's write buffer has its size as its end: no seeks, which would throw
  // the stream's read-ahead away.
  bool AtEOF() override;
  bool SetPosition(uint64_t position) override;
  int64_t Length() override;
  bool SetLength(uint64_t length) override;
  int64_t Position() override;
  void Flush() override;
  intptr_t NativeHandle(int32_t kind) override;

  // fopen "w+": creates or truncates, read-write.
  bool Create(const char* path) override;
  // Permission 1 opens with "r", 3 with "r+"; others are an internal error.
  bool Open(const char* path, int32_t permission) override;
  // Kind 2 takes a FILE*, kind 3 wraps a descriptor with fdopen "r+".
  bool Attach(intptr_t handle, int32_t kind) override;
  // The empty name gives an anonymous file (tmpfile); a name without "/" gives
  // "/tmp/" + name, created with mode 0600 and never through a symbolic link.
  bool OpenTemporary(const char* name) override;
  // Closes the FILE* and forgets it.
  void CloseHandle() override;
  void Sync() override;

  FILE* mFile = nullptr;
};

// A new UnixDataFile with no file attached; the caller deletes it when opening fails.
DataFile* NewUnixDataFile();
