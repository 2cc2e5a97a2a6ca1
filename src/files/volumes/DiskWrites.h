// Writes of a volume's bytes to its stream. A stream over a file descriptor is
// written below its stdio buffer, one positioned system call for bytes gathered
// from many places (block headers made here, the caller's data in between);
// any other stream gets the bytes in one Write at the position, then a Flush.
// Either way a write answers true only when every byte reached the stream's
// file, and a failure leaves the error in the stream's mLastError.
#pragma once

#include <sys/uio.h>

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
// and pieces of the caller's memory (borrowed: they must outlive the write).
class GatheredBytes {
 public:
  void Clear();
  // Room for count bytes of its own, after the pieces so far. The pointer holds
  // only until the next Make.
  uint8_t* Make(size_t count) {
    size_t start = mOwnUsed;
    if (mOwn.size() < start + count) Grow(start + count);
    mOwnUsed += count;
    mSize += count;
    // Made bytes that follow made bytes are one piece.
    if (!mPieces.empty() && !mPieces.back().borrowed && mPieces.back().ownStart + mPieces.back().count == start) {
      mPieces.back().count += count;
    } else if (count > 0) {
      mPieces.push_back({nullptr, start, count});
    }
    return mOwn.data() + start;
  }
  void Borrow(const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    mPieces.push_back({bytes, 0, count});
    mSize += count;
  }
  // count borrowed pieces of each bytes, laid end to end from bytes, each one
  // after made bytes: first bytes before the first, between bytes before each
  // other, and last bytes after the last. Answers room for the made bytes, laid
  // end to end (first, the betweens, last), which holds until the next Make.
  uint8_t* Interleave(const uint8_t* bytes, size_t each, size_t count, size_t first, size_t between, size_t last);
  size_t Size() const { return mSize; }
  bool WriteTo(RandomAccessMechanism* disk, int64_t offset);

 private:
  struct Piece {
    const uint8_t* borrowed;  // nil: mOwn from ownStart
    size_t ownStart;
    size_t count;
  };
  void Grow(size_t least);

  std::vector<Piece> mPieces;
  std::vector<uint8_t> mOwn;  // the made pieces' bytes: the first mOwnUsed
  size_t mOwnUsed = 0;
  std::vector<iovec> mVectors;
  std::vector<uint8_t> mFlat;  // the bytes laid end to end, for streams without a descriptor
  size_t mSize = 0;
};
