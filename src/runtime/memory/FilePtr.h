// Read-only byte streams over bytes someone else owns: FilePtr over the caller's
// memory and StringStorageMechanism over the bytes of a runtime string.
#pragma once

#include "runtime/strings/StringStorage.h"
#include "runtime/support/RandomAccessMechanism.h"

class FilePtr : public RandomAccessMechanism {
 public:
  FilePtr() = default;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  // Writing is an internal error: false.
  bool Write(const void* buffer, int32_t count) override;
  bool Close() override { return true; }
  bool AtEOF() override;
  bool SetPosition(uint64_t position) override;
  int64_t Length() override { return mLength; }
  // An internal error: false.
  bool SetLength(uint64_t length) override;
  int64_t Position() override { return mPosition; }

  // Reads the bytes in place from position 0.
  void SetData(const void* data, int32_t length);

 protected:
  const uint8_t* mData = nullptr;
  int32_t mPosition = 0;
  int32_t mLength = 0;
};

class StringStorageMechanism : public FilePtr {
 public:
  StringStorageMechanism() = default;
  ~StringStorageMechanism() override;

  // Refused with last error 100.
  bool Write(const void* buffer, int32_t count) override;
  bool SetLength(uint64_t length) override;
  // Releases the string.
  bool Close() override;

  // Keeps one reference to s and reads its bytes; nil leaves the stream empty.
  void SetString(stringStorage* s);

 private:
  stringStorage* mString = nullptr;
};

// The last error of a write or length change refused by a string stream.
constexpr int32_t kReadOnlyStreamError = 100;
