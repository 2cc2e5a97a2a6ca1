// The byte stream over a growable memory block.
#include "runtime/memory/FileHandle.h"

#include <algorithm>
#include <cstring>

#include "runtime/memory/MemoryStreamRange.h"

namespace {

// Room the capacity keeps beyond the end of a write that grows it.
constexpr int64_t kCapacitySlack = 2048;
// Position, length and capacity are signed 32-bit fields, so sums are made in 64 bits and checked
// against this before they are narrowed.
constexpr int64_t kLargestLength = INT32_MAX;

bool DefaultSetHandleSize(VQ::Handle handle, int32_t size) {
  VQ::SetHandleSize(handle, size);
  // Success is judged by reading the size back, as VQ::SetHandleSize is not asked for a result
  // here.
  return VQ::GetHandleSize(handle) == size;
}

const FileHandleAllocator kDefaultAllocator = {VQ::NewHandle, DefaultSetHandleSize};
const FileHandleAllocator* gAllocator = &kDefaultAllocator;

}  // namespace

const FileHandleAllocator* SetFileHandleAllocator(const FileHandleAllocator* allocator) {
  const FileHandleAllocator* previous = gAllocator;
  gAllocator = allocator ? allocator : &kDefaultAllocator;
  // The default is answered as nil, so a caller can hand the answer back to restore what was
  // there.
  return previous == &kDefaultAllocator ? nullptr : previous;
}

FileHandle::~FileHandle() { FreeBlock(); }

void FileHandle::FreeBlock() {
  if (mBlock && mOwnsBlock) VQ::DisposeHandle(mBlock);
  // Cleared even for a borrowed block, so that a later FreeBlock, such as the destructor's, finds
  // nothing to dispose of.
  mBlock = nullptr;
}

bool FileHandle::Reserve(int32_t size) {
  // Needs a block: callers make one first.
  int32_t held = VQ::GetHandleSize(mBlock);
  if (size <= held) return true;
  // Doubling keeps a run of appends linear; the exact size is the fallback when
  // the doubled block cannot be had.
  int32_t doubled = int32_t(std::min<int64_t>(int64_t(held) * 2, kLargestLength));
  // A block of 3000 bytes asked for 4100 tries 6000 first. One of 1000 asked for 5048 goes
  // straight to the exact size, since 2000 would not do.
  if (doubled > size && gAllocator->setHandleSize(mBlock, doubled)) return true;
  if (gAllocator->setHandleSize(mBlock, size)) return true;
  mWriteFailed = 1;
  return false;
}

bool FileHandle::Read(void* buffer, int32_t count, int32_t* got) {
  int32_t copied = 0;
  const uint8_t* data = mBlock ? reinterpret_cast<const uint8_t*>(*mBlock) : nullptr;
  bool ok = memory_stream::ReadRange(data, &mPosition, mLength, buffer, count, &copied);
  if (ok) UnscrambleRead(static_cast<uint8_t*>(buffer), copied);
  if (got) *got = copied;
  return ok;
}

bool FileHandle::Write(const void* buffer, int32_t count) {
  // A failure sticks: later writes are refused until Reset clears it.
  if (mWriteFailed) return false;
  if (!mBlock) {
    if (mLength != 0 || !(mBlock = gAllocator->newHandle(0))) {
      mWriteFailed = 1;
      return false;
    }
    mOwnsBlock = 1;
  }
  if (count < 0 || (count > 0 && !buffer)) return false;
  int64_t end = int64_t(mPosition) + count;
  if (end > mLength) {
    if (end > int64_t(uint32_t(mCapacity))) {
      // Ten bytes written to an empty stream end at 10 and set the capacity to 2058. An end too
      // near the 32-bit limit is refused before anything changes, without marking the stream as
      // failed.
      int64_t capacity = end + kCapacitySlack;
      if (capacity > kLargestLength) return false;
      if (!Reserve(int32_t(capacity))) return false;
      mCapacity = int32_t(capacity);
    }
    mLength = int32_t(end);
  }
  // Dereferenced only after Reserve, because resizing a handle may move its bytes.
  uint8_t* target = reinterpret_cast<uint8_t*>(*mBlock) + mPosition;
  if (count > 0) memcpy(target, buffer, size_t(count));
  // Works on the copy inside the block, so the caller's buffer is left as it was.
  ScrambleWritten(target, count);
  mPosition = int32_t(end);
  return true;
}

bool FileHandle::Close() { return !mWriteFailed; }

bool FileHandle::AtEOF() { return mPosition >= mLength; }

bool FileHandle::SetPosition(uint64_t position) {
  mPosition = memory_stream::ClampedPosition(position, mLength);
  return true;
}

int64_t FileHandle::Length() { return mLength; }

int64_t FileHandle::Position() { return mPosition; }

bool FileHandle::SetLength(uint64_t length) {
  if (length > uint64_t(kLargestLength) || mWriteFailed) return false;
  if (length > uint64_t(uint32_t(mCapacity))) {
    if (!mBlock) {
      if (mLength != 0 || !(mBlock = gAllocator->newHandle(0))) {
        mWriteFailed = 1;
        return false;
      }
      mOwnsBlock = 1;
    }
    if (!Reserve(int32_t(length))) return false;
    // Exactly the length, without the slack that Write adds.
    mCapacity = int32_t(length);
  }
  // Bytes a longer length brings in read as zeros, not as what a shorter length cut off.
  if (int64_t(length) > mLength && mBlock) {
    memset(*mBlock + mLength, 0, size_t(int64_t(length) - mLength));
  }
  mLength = int32_t(length);
  if (mPosition > mLength) mPosition = mLength;
  return true;
}

void FileHandle::Reset() {
  FreeBlock();
  mBlock = gAllocator->newHandle(0);
  mOwnsBlock = 1;
  mPosition = mLength = mCapacity = 0;
  mWriteFailed = 0;
}

void FileHandle::AttachHandle(VQ::Handle handle) {
  FreeBlock();
  mBlock = handle;
  mOwnsBlock = 0;
  mPosition = 0;
  // The whole handle counts as content. A write past its end resizes the caller's own handle.
  mLength = mCapacity = VQ::GetHandleSize(handle);
}

VQ::Handle FileHandle::DetachHandle() {
  if (mWriteFailed) return nullptr;
  VQ::Handle block = mBlock;
  // Trims off the slack and any doubling, so the handle's size tells the caller the length.
  if (block && VQ::GetHandleSize(block) != mLength) gAllocator->setHandleSize(block, mLength);
  mBlock = nullptr;
  // With length 0 and no block, the next Write starts a new block instead of failing.
  mPosition = mLength = mCapacity = 0;
  return block;
}
