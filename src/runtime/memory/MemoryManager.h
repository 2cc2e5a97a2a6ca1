// A first-in first-out byte buffer of chunks of up to 1 MiB: bytes are
// appended at the tail and taken from the head. A new chunk is sized by what
// the buffer holds and what it is asked to take, never by the chunks it had
// before: a buffer that holds a few bytes costs about a kilobyte however much
// passed through it, and an append leaves unused at most half what the
// buffer then holds (or the smallest chunk), so a buffer filled by appends
// keeps in chunks at most half as much again as it holds. Emptied chunks go to one pool
// that every buffer of the process shares and takes from first, so a busy
// buffer allocates little. A buffer takes from the pool only a chunk of the
// size it asked for (a few bytes never pin a chunk made for a megabyte), and
// the pool keeps a few chunks of each size and frees the rest, so memory does
// not grow with the number of buffers that once held much, and what the pool
// holds of one size never keeps another size's chunks out of it. A chunk
// that cannot be allocated refuses the append it was for.
//
// Like the rest of the runtime, buffers are used by one thread at a time
// (the main thread, or a language thread holding the runtime's lock).
#pragma once

#include <cstdint>

#include "runtime/memory/ByteBudget.h"

class MemoryManager {
 public:
  struct Chunk {
    uint8_t* mData;
    uint32_t mCapacity;
    uint32_t mReadOffset;
    uint32_t mWriteOffset;  // unread bytes lie between the two offsets
    Chunk* mNext;           // newer (in the pool: the next of the same size)
    Chunk* mPrev;           // older
  };

  // With a budget, the bytes held are counted in it as well.
  explicit MemoryManager(ByteBudget* budget = nullptr);
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  // False when a chunk could not be allocated: nothing is appended then.
  bool Append(const void* bytes, uint32_t count);
  // Room at the tail for bytes written in place (by a read from a device,
  // say): its address and size, taking a chunk sized for wanted bytes when
  // the tail has none; nil (room 0) when no chunk can be had. Commit must
  // follow before any other change to the buffer.
  uint8_t* TailRoom(uint32_t wanted, uint32_t* room);
  // The first count bytes of the room were written: they are appended.
  void Commit(uint32_t count);
  // The unread bytes of the head chunk and their count; nil and 0 without one.
  const uint8_t* PeekContiguous(uint32_t* amountOfData);
  // Drops up to count bytes from the front.
  void Consume(uint32_t count);
  // Copies up to count bytes from the front, dropping them when consume is set;
  // answers how many were copied.
  uint32_t Read(void* buffer, uint32_t count, bool consume);
  void Clear();

  uint32_t Amount() const { return mAmount; }
  // The bytes of the chunks this buffer holds (read, unread and room): what
  // it costs in memory.
  uint64_t Capacity() const { return mCapacity; }

  // The chunks the shared pool keeps, and their capacity in bytes.
  static uint32_t PooledChunks();
  static uint32_t PooledCapacity();
  // Frees every pooled chunk: the next chunks are allocated anew.
  static void FreePool();

  static constexpr uint32_t kChunkSize = 0x100000;
  static constexpr uint32_t kSmallestChunkSize = 1024;
  // The most chunks of one size the shared pool keeps; emptied chunks beyond
  // them are freed.
  static constexpr uint32_t kPooledChunksPerSize = 4;
  // The most capacity the shared pool keeps: that many chunks of every size
  // from the smallest to the full one.
  static constexpr uint32_t kPooledCapacity = kPooledChunksPerSize * (2 * kChunkSize - kSmallestChunkSize);

 private:
  // A chunk for the next wanted bytes of a buffer holding held bytes: a
  // pooled one of the size they ask for when there is one, else a new one;
  // nil when none can be allocated. With roomFor set it has room for all
  // wanted bytes (up to the full size); otherwise it may have room for only
  // part of them, and the rest takes a chunk of its own.
  Chunk* TakeChunk(uint32_t wanted, uint32_t held, bool roomFor);
  // A pooled chunk of that size when there is one, else a new one.
  Chunk* ChunkOfSize(uint32_t size);
  // Gives a chunk this buffer held (unlinked now) to the pool.
  void Release(Chunk* chunk);
  // Links a chunk after the tail.
  void Link(Chunk* chunk);
  // Takes back an append that failed halfway: the tail was oldTail, written
  // up to oldOffset (no tail: the buffer was empty).
  void Unwind(Chunk* oldTail, uint32_t oldOffset);
  void Count(uint32_t added, uint32_t dropped);
  // A buffer of one chunk larger than the smallest, holding at most half a
  // smallest chunk's bytes, moves them into a smallest chunk.
  void MoveFewIntoSmallestChunk();

  Chunk* mHead = nullptr;
  Chunk* mTail = nullptr;
  uint32_t mAmount = 0;
  uint64_t mCapacity = 0;
  ByteBudget* mBudget;
};
