// The byte stream over a memory block.
#include "runtime/memory/MemoryBlockMechanism.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"

using namespace memory_block;

namespace {

// The bounds of one growth step, in bytes: between them an owned block doubles, above 1 MiB it
// grows by 1 MiB at a time.
constexpr int32_t kMinimumGrowth = 32;
constexpr int32_t kMaximumGrowth = 0x100000;

}  // namespace

MemoryBlockMechanism::~MemoryBlockMechanism() { Close(); }

void MemoryBlockMechanism::SetMemoryBlock(RuntimeObject* block) {
  // Tested before closing, so a nil block leaves the stream on the block it had.
  if (!block) {
    RaiseNilObjectException();
    return;
  }
  Close();
  RuntimeLockObject(block);
  mBlock = AsBlock(block);
  mPosition = 0;
  mLength = mBlock->size;
}

bool MemoryBlockMechanism::Read(void* buffer, int32_t count, int32_t* got) {
  if (!buffer) {
    ReportFailedAssertion("../Common/MemoryBlock", 1471, "data");
    if (got) *got = 0;
    return false;
  }
  if (got) *got = 0;
  if (count == 0) return true;
  if (!mBlock || count < 0) return false;
  if (mBlock->owned) {
    // The block may have been made smaller behind the stream: its bytes bound the read too.
    int32_t end = mLength < mBlock->size ? mLength : mBlock->size;
    int32_t left = mPosition < end ? end - mPosition : 0;
    // A short read succeeds: with length 10 and position 8, asking for 5 copies 2 and reports 2.
    // Only a read that finds nothing fails.
    if (count > left) count = left;
  }
  if (count <= 0 || !mBlock->data) return false;
  memcpy(buffer, mBlock->data + mPosition, size_t(count));
  if (got) *got = count;
  mPosition += count;
  return true;
}

bool MemoryBlockMechanism::Write(const void* buffer, int32_t count) {
  if (!buffer || count == 0) return true;
  if (!mBlock || count < 0) return false;
  int64_t end = int64_t(mPosition) + count;
  if (end > INT32_MAX) return false;
  // An exact fit grows too. A block of 100 bytes at position 100 taking 200 more has end 300;
  // doubling gives only 200, so the count is added and the size becomes 400.
  if (mBlock->owned && end >= mBlock->size) {
    int64_t step = mBlock->size;
    if (step < kMinimumGrowth) step = kMinimumGrowth;
    if (step > kMaximumGrowth) step = kMaximumGrowth;
    int64_t size = mBlock->size + step;
    if (size < end) size = mBlock->size + step + count;
    // A position past the block (after it was made smaller) needs room up to the end.
    if (size < end) size = end + step;
    if (size > INT32_MAX) size = end;
    if (!Resize(mBlock, int32_t(size))) return false;
  }
  if (!mBlock->data) return false;
  memcpy(mBlock->data + mPosition, buffer, size_t(count));
  mPosition = int32_t(end);
  if (mPosition > mLength) mLength = mPosition;
  return true;
}

bool MemoryBlockMechanism::Close() {
  if (!mBlock) return true;
  // Trims the growth room away. This comes before the unlock, which may give up the last reference
  // to the block.
  if (mLength > 0) Resize(mBlock, mLength);
  RuntimeUnlockObject(&mBlock->header);
  mBlock = nullptr;
  mPosition = 0;
  return true;
}

// A pointer block has no known end and so is never at it.
bool MemoryBlockMechanism::AtEOF() { return !mBlock || (mBlock->owned && mPosition >= mLength); }

bool MemoryBlockMechanism::SetPosition(uint64_t position) {
  if (!mBlock) return true;
  // The limit is the block's size, not the stream's length, so a position may lie in the growth
  // room; a write there moves the length up to its end.
  if (mBlock->owned && position > uint64_t(mBlock->size)) position = uint64_t(mBlock->size);
  if (position > 0x7FFFFFFF) return false;
  mPosition = int32_t(position);
  return true;
}

int64_t MemoryBlockMechanism::Length() {
  if (!mBlock) return 0;
  return mBlock->owned ? mLength : 0xFFFFFFFF;
}

bool MemoryBlockMechanism::SetLength(uint64_t length) {
  if (!mBlock) return true;
  if (length > 0x7FFFFFFF) return false;
  // The length changes only once the resize has worked. The position stays, even when it is now
  // past the end.
  if (!Resize(mBlock, int32_t(length))) return false;
  mLength = int32_t(length);
  return true;
}

int64_t MemoryBlockMechanism::Position() { return mPosition; }

void MemoryBlockMechanism::Flush() {}
