// A first-in first-out byte buffer of 1 MiB chunks, with a pool of emptied
// chunks for reuse: bytes are appended at the tail and taken from the head, and
// a busy buffer allocates nothing once its chunks are pooled.
#pragma once

#include <cstdint>

#include "runtime/support/SimpleVector.h"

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

  MemoryManager();
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  void Append(const void* bytes, uint32_t count);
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

 private:
  Chunk* TakeChunk();
  void PoolChunk(Chunk* chunk);

  Chunk* mHead = nullptr;
  Chunk* mTail = nullptr;
  uint32_t mChunkSize = kChunkSize;
  uint32_t mAmount = 0;
  SimpleVector<Chunk*> mPool;
};
