// Writes of a volume's bytes to its stream. A stream over a file descriptor is
// written below its stdio buffer, one positioned system call for bytes gathered
// from many places (block headers made here, the caller's data in between);
// any other stream gets the bytes in one Write at the position, then a Flush.
// Either way a write answers true only when every byte reached the stream's
// file, and a failure leaves the error in the stream's mLastError.
#pragma once

#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class RandomAccessMechanism;

// Flushes the stream: false when its flush stored an error. An earlier error
// the stream kept stays when the flush succeeds.
bool FlushDiskStream(RandomAccessMechanism* disk);

// count bytes at offset.
bool WriteDiskBytes(RandomAccessMechanism* disk, int64_t offset, const void* bytes, size_t count);

// The bytes of one write, in order: pieces made here (kept inside the object)
// and pieces of the caller's memory (borrowed: they must outlive the write, and
// are never bytes this object made). The pieces are kept as the system call's
// vectors, ready to go out as they are.
class GatheredBytes {
 public:
  void Clear() {
    mUsed = 0;
    mOwnUsed = 0;
    mSize = 0;
  }
  // Room for count bytes of its own, after the pieces so far. The pointer holds
  // only until the next Make or Interleave.
  uint8_t* Make(size_t count) {
    size_t start = mOwnUsed;
    if (mOwn.size() < start + count) Grow(start + count);
    uint8_t* room = mOwn.data() + start;
    mOwnUsed += count;
    mSize += count;
    // Made bytes that follow made bytes are one piece.
    iovec* before = mUsed > 0 ? &mVectors[mUsed - 1] : nullptr;
    if (before && start > 0 && static_cast<uint8_t*>(before->iov_base) + before->iov_len == room) {
      before->iov_len += count;
    } else if (count > 0) {
      *Add(1) = {room, count};
    }
    return room;
  }
  void Borrow(const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    *Add(1) = {const_cast<uint8_t*>(bytes), count};
    mSize += count;
  }
  // count borrowed pieces of each bytes, laid end to end from bytes, each one
  // after made bytes: first bytes before the first, between bytes before each
  // other, and last bytes after the last. Answers room for the made bytes, laid
  // end to end (first, the betweens, last), which holds until the next Make or
  // Interleave.
  uint8_t* Interleave(const uint8_t* bytes, size_t each, size_t count, size_t first, size_t between, size_t last);
  size_t Size() const { return mSize; }
  // Writes the pieces at offset; the pieces are used up, so Clear comes before
  // the next write.
  bool WriteTo(RandomAccessMechanism* disk, int64_t offset);

 private:
  // Room for at least least made bytes; the made pieces so far move with it.
  void Grow(size_t least);
  // count more vectors, for the caller to fill.
  iovec* Add(size_t count) {
    if (mVectors.size() < mUsed + count) mVectors.resize(std::max(mUsed + count, 2 * mVectors.size()));
    iovec* added = mVectors.data() + mUsed;
    mUsed += count;
    return added;
  }

  // The pieces: the first mUsed (the vector only grows, so that adding pieces
  // does not fill it anew each time).
  std::vector<iovec> mVectors;
  size_t mUsed = 0;
  std::vector<uint8_t> mOwn;  // the made pieces' bytes: the first mOwnUsed
  size_t mOwnUsed = 0;
  std::vector<uint8_t> mFlat;  // the bytes laid end to end, for streams without a descriptor
  size_t mSize = 0;
};
