// FileHandle: the byte stream over a growable memory block (a VQ handle) that the
// stream owns or borrows. The capacity it reports follows the rule "end of the
// write + 2048"; the block underneath grows geometrically, so a run of small
// appends stays linear. Lengths stay within the signed 32-bit range.
#pragma once

#include "runtime/support/RandomAccessMechanism.h"
#include "runtime/support/VQToolbox.h"

// How FileHandle obtains and resizes its blocks; tests replace it to make
// allocation fail or to watch the sizes asked for.
struct FileHandleAllocator {
  VQ::Handle (*newHandle)(int32_t size);
  // True when the block now has the size.
  bool (*setHandleSize)(VQ::Handle handle, int32_t size);
};

// Installs an allocator (nil restores the default) and answers the previous one.
const FileHandleAllocator* SetFileHandleAllocator(const FileHandleAllocator* allocator);

class FileHandle : public RandomAccessMechanism {
 public:
  FileHandle() = default;
  ~FileHandle() override;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  bool Write(const void* buffer, int32_t count) override;
  // True unless the stream failed.
  bool Close() override;
  bool AtEOF() override;
  // A position beyond the length stops at the length.
  bool SetPosition(uint64_t position) override;
  int64_t Length() override;
  // Grows the capacity when needed, never shrinks the block; pulls the position
  // back to the new length.
  bool SetLength(uint64_t length) override;
  int64_t Position() override;

  // Frees an owned block and starts over with a new empty owned one.
  void Reset();
  // Frees an owned block and reads the caller's handle in place (not owned).
  void AttachHandle(VQ::Handle handle);
  // Hands the block, trimmed to the length, to the caller and leaves the stream
  // empty; nil when the stream failed.
  VQ::Handle DetachHandle();

  int32_t Capacity() const { return mCapacity; }
  bool WriteFailed() const { return mWriteFailed != 0; }

 private:
  // Makes the block hold at least size bytes; false (and the failed state) when
  // it cannot.
  bool Reserve(int32_t size);
  void FreeBlock();

  int32_t mCapacity = 0;
  int32_t mPosition = 0;
  int32_t mLength = 0;
  uint8_t mWriteFailed = 0;
  uint8_t mOwnsBlock = 1;
  VQ::Handle mBlock = nullptr;
};
