// A first-in first-out byte buffer of chunks of up to 1 MiB, with a pool of
// emptied chunks for reuse: bytes are appended at the tail and taken from the
// head, and a busy buffer allocates nothing once its chunks are pooled. Chunks
// are sized to what they hold, doubling with each new chunk up to 1 MiB, so
// that a buffer that only ever held a few bytes costs about a kilobyte. The
// pool keeps at most a few full chunks: a buffer that once held much gives the
// rest back. A chunk that cannot be allocated refuses the append it was for.
#pragma once

#include <cstdint>

#include "runtime/support/SimpleVector.h"

// The bytes that several buffers hold together, and the most they should:
// the buffers count, their owners decide what passing the limit means.
struct ByteBudget {
  uint64_t limit;
  uint64_t held;
};

class MemoryManager {
 public:
  struct Chunk {
    uint8_t* mData;
    uint32_t mCapacity;
    uint32_t mReadOffset;
    uint32_t mWriteOffset;  // unread bytes lie between the two offsets
    Chunk* mNext;           // newer
    Chunk* mPrev;           // older
  };

  // With a budget, the bytes held are counted in it as well.
  explicit MemoryManager(ByteBudget* budget = nullptr);
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  // False when a chunk could not be allocated: nothing is appended then.
  bool Append(const void* bytes, uint32_t count);
  // The unread bytes of the head chunk and their count; nil and 0 without one.
  const uint8_t* PeekContiguous(uint32_t* amountOfData);
  // Drops up to count bytes from the front.
  void Consume(uint32_t count);
  // Copies up to count bytes from the front, dropping them when consume is set;
  // answers how many were copied.
  uint32_t Read(void* buffer, uint32_t count, bool consume);
  void Clear();

  uint32_t Amount() const { return mAmount; }
  uint32_t PooledChunks() const { return mPool.size(); }

  static constexpr uint32_t kChunkSize = 0x100000;
  static constexpr uint32_t kSmallestChunkSize = 1024;
  // The most capacity the pool keeps; emptied chunks beyond it are freed.
  static constexpr uint32_t kPooledCapacity = 4 * kChunkSize;

 private:
  // A chunk of at least the size the next bytes ask for: a pooled one when it
  // is big enough (smaller pooled ones are freed), else a new one; nil when
  // none can be allocated.
  Chunk* TakeChunk(uint32_t wanted);
  void PoolChunk(Chunk* chunk);
  // Takes back an append that failed halfway: the tail was oldTail, written
  // up to oldOffset (no tail: the buffer was empty).
  void Unwind(Chunk* oldTail, uint32_t oldOffset);
  void Count(uint32_t added, uint32_t dropped);

  Chunk* mHead = nullptr;
  Chunk* mTail = nullptr;
  uint32_t mAmount = 0;
  SimpleVector<Chunk*> mPool;
  uint32_t mPooledCapacity = 0;
  ByteBudget* mBudget;
};
