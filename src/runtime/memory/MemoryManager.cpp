// The chunked first-in first-out byte buffer and the pool of emptied chunks
// that all buffers share.
#include "runtime/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/FallibleAllocation.h"

namespace {

constexpr const char* kSource = "../Universal/MemoryManager";

using Chunk = MemoryManager::Chunk;

// Chunk sizes are the powers of two from the smallest chunk to the full one.
constexpr int kSizeClasses = 11;
static_assert((MemoryManager::kSmallestChunkSize << (kSizeClasses - 1)) == MemoryManager::kChunkSize,
              "one size class per power of two");

int SizeClassOf(uint32_t capacity) {
  int sizeClass = 0;
  while (sizeClass < kSizeClasses - 1 && (MemoryManager::kSmallestChunkSize << sizeClass) < capacity) ++sizeClass;
  return sizeClass;
}

// The emptied chunks kept for reuse by any buffer, a list per size, each
// keeping a few chunks: what one size holds never keeps another's chunks out.
struct ChunkPool {
  Chunk* bySize[kSizeClasses];
  uint32_t countBySize[kSizeClasses];
  uint32_t chunks;
  uint32_t capacity;
};
ChunkPool gPool = {};

void FreeChunk(Chunk* chunk) {
  free(chunk->mData);
  delete chunk;
}

void PoolChunk(Chunk* chunk) {
  const int sizeClass = SizeClassOf(chunk->mCapacity);
  if (gPool.countBySize[sizeClass] >= MemoryManager::kPooledChunksPerSize) {
    FreeChunk(chunk);
    return;
  }
  Chunk*& list = gPool.bySize[sizeClass];
  chunk->mNext = list;
  chunk->mPrev = nullptr;
  list = chunk;
  gPool.countBySize[sizeClass] += 1;
  gPool.chunks += 1;
  gPool.capacity += chunk->mCapacity;
}

// A pooled chunk of the size class given; nil when none is. Only that size:
// a buffer holding a few bytes must not pin a chunk made for a megabyte.
Chunk* TakePooledChunk(int sizeClass) {
  Chunk* chunk = gPool.bySize[sizeClass];
  if (!chunk) return nullptr;
  gPool.bySize[sizeClass] = chunk->mNext;
  gPool.countBySize[sizeClass] -= 1;
  gPool.chunks -= 1;
  gPool.capacity -= chunk->mCapacity;
  return chunk;
}

}  // namespace

uint32_t MemoryManager::PooledChunks() { return gPool.chunks; }
uint32_t MemoryManager::PooledCapacity() { return gPool.capacity; }

void MemoryManager::FreePool() {
  for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
    while (Chunk* chunk = TakePooledChunk(sizeClass)) FreeChunk(chunk);
}

MemoryManager::MemoryManager(ByteBudget* budget) : mBudget(budget) {}

MemoryManager::~MemoryManager() { Clear(); }

void MemoryManager::Count(uint32_t added, uint32_t dropped) {
  const uint32_t before = mAmount;
  mAmount = mAmount + added - dropped;
  if (!mBudget) return;
  mBudget->held = mBudget->held + added - dropped;
  if (before == 0 && mAmount != 0) mBudget->holders += 1;
  if (before != 0 && mAmount == 0) mBudget->holders -= 1;
}

namespace {

uint32_t PowerOfTwoAtMost(uint32_t n) {
  uint32_t power = 1;
  while (power <= n / 2) power *= 2;
  return power;
}

uint32_t PowerOfTwoAtLeast(uint32_t n) {
  uint32_t power = 1;
  while (power < n) power *= 2;
  return power;
}

}  // namespace

MemoryManager::Chunk* MemoryManager::TakeChunk(uint32_t wanted, uint32_t held, bool roomFor) {
  // Room for all wanted bytes when what it leaves unused is at most half of
  // what the buffer will hold, else only for part of them (the chunk is then
  // filled, and the rest takes a chunk of its own); and at least half what
  // the buffer holds, so that a buffer that grows takes chunks that grow with
  // it. Within the two bounds.
  const uint64_t after = uint64_t(held) + wanted;
  if (wanted >= kChunkSize) return ChunkOfSize(kChunkSize);
  uint32_t size = PowerOfTwoAtLeast(wanted);
  if (!roomFor && size - wanted > after / 2) size = PowerOfTwoAtMost(wanted);
  const uint32_t half = PowerOfTwoAtMost(held / 2);
  if (size < half) size = half;
  if (size < kSmallestChunkSize) size = kSmallestChunkSize;
  if (size > kChunkSize) size = kChunkSize;
  return ChunkOfSize(size);
}

MemoryManager::Chunk* MemoryManager::ChunkOfSize(uint32_t size) {
  Chunk* chunk = TakePooledChunk(SizeClassOf(size));
  if (!chunk) {
    chunk = new (std::nothrow) Chunk;
    if (!chunk) return nullptr;
    chunk->mData = static_cast<uint8_t*>(AllocateOrNull(size));
    if (!chunk->mData) {
      delete chunk;
      return nullptr;
    }
    chunk->mCapacity = size;
  }
  chunk->mReadOffset = chunk->mWriteOffset = 0;
  chunk->mNext = chunk->mPrev = nullptr;
  return chunk;
}

void MemoryManager::Release(Chunk* chunk) {
  mCapacity -= chunk->mCapacity;
  PoolChunk(chunk);
}

void MemoryManager::Link(Chunk* chunk) {
  mCapacity += chunk->mCapacity;
  if (!mTail) {
    if (mHead) ReportFailedAssertion(kSource, 150, "not mHead");
    mHead = mTail = chunk;
    return;
  }
  chunk->mPrev = mTail;
  mTail->mNext = chunk;
  mTail = chunk;
}

void MemoryManager::Unwind(Chunk* oldTail, uint32_t oldOffset) {
  Chunk* added = oldTail ? oldTail->mNext : mHead;
  while (added) {
    Chunk* next = added->mNext;
    Release(added);
    added = next;
  }
  if (oldTail) {
    oldTail->mWriteOffset = oldOffset;
    oldTail->mNext = nullptr;
  } else {
    mHead = nullptr;
  }
  mTail = oldTail;
}

bool MemoryManager::Append(const void* bytes, uint32_t count) {
  if (count == 0) return true;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  Chunk* const oldTail = mTail;
  const uint32_t oldOffset = mTail ? mTail->mWriteOffset : 0;
  uint32_t left = count;
  while (left > 0) {
    if (!mTail || mTail->mWriteOffset == mTail->mCapacity) {
      Chunk* chunk = TakeChunk(left, mAmount + (count - left), false);
      if (!chunk) {
        Unwind(oldTail, oldOffset);
        return false;
      }
      Link(chunk);
    }
    uint32_t room = mTail->mCapacity - mTail->mWriteOffset;
    uint32_t n = left < room ? left : room;
    memcpy(mTail->mData + mTail->mWriteOffset, source, n);
    mTail->mWriteOffset += n;
    source += n;
    left -= n;
  }
  Count(count, 0);
  return true;
}

uint8_t* MemoryManager::TailRoom(uint32_t wanted, uint32_t* room) {
  *room = 0;
  if (!mTail || mTail->mWriteOffset == mTail->mCapacity) {
    Chunk* chunk = TakeChunk(wanted, mAmount, true);
    if (!chunk) return nullptr;
    Link(chunk);
  }
  *room = mTail->mCapacity - mTail->mWriteOffset;
  return mTail->mData + mTail->mWriteOffset;
}

void MemoryManager::Commit(uint32_t count) {
  if (!mTail) return;
  mTail->mWriteOffset += count;
  Count(count, 0);
  // A chunk taken for bytes that did not come goes back: an empty buffer holds no chunk.
  if (mTail->mWriteOffset == 0) {
    Chunk* empty = mTail;
    mTail = empty->mPrev;
    if (mTail) mTail->mNext = nullptr;
    else mHead = nullptr;
    Release(empty);
  }
}

const uint8_t* MemoryManager::PeekContiguous(uint32_t* amountOfData) {
  if (!amountOfData) {
    ReportFailedAssertion(kSource, 201, "amountOfData");
    return nullptr;
  }
  if (!mHead) {
    *amountOfData = 0;
    return nullptr;
  }
  *amountOfData = mHead->mWriteOffset - mHead->mReadOffset;
  return mHead->mData + mHead->mReadOffset;
}

void MemoryManager::Consume(uint32_t count) {
  uint32_t dropped = 0;
  while (mHead && dropped < count) {
    uint32_t unread = mHead->mWriteOffset - mHead->mReadOffset;
    uint32_t wanted = count - dropped;
    if (unread > wanted) {
      mHead->mReadOffset += wanted;
      dropped += wanted;
      break;
    }
    dropped += unread;
    Chunk* emptied = mHead;
    mHead = emptied->mNext;
    if (mHead) mHead->mPrev = nullptr;
    if (mTail == emptied) mTail = nullptr;
    Release(emptied);
  }
  Count(0, dropped);
  MoveFewIntoSmallestChunk();
}

// A buffer read down to a few bytes of one large chunk (a prompt left after a
// burst) would keep all its capacity for them while it waits, possibly for
// ever: they move into a smallest chunk, a copy of at most half that chunk
// once per large chunk. A buffer of several chunks is being drained and is
// left as it is; a chunk that cannot be had leaves the bytes where they are.
void MemoryManager::MoveFewIntoSmallestChunk() {
  if (!mHead || mHead != mTail || mHead->mCapacity <= kSmallestChunkSize) return;
  const uint32_t unread = mHead->mWriteOffset - mHead->mReadOffset;
  if (unread > kSmallestChunkSize / 2) return;
  Chunk* small = ChunkOfSize(kSmallestChunkSize);
  if (!small) return;
  Chunk* large = mHead;
  memcpy(small->mData, large->mData + large->mReadOffset, unread);
  small->mWriteOffset = unread;
  mHead = mTail = small;
  mCapacity += small->mCapacity;
  Release(large);
}

uint32_t MemoryManager::Read(void* buffer, uint32_t count, bool consume) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t copied = 0;
  for (Chunk* c = mHead; c && copied < count; c = c->mNext) {
    uint32_t unread = c->mWriteOffset - c->mReadOffset;
    uint32_t n = count - copied < unread ? count - copied : unread;
    memcpy(out + copied, c->mData + c->mReadOffset, n);
    copied += n;
  }
  if (consume) Consume(copied);
  return copied;
}

void MemoryManager::Clear() {
  while (mHead) {
    Chunk* next = mHead->mNext;
    Release(mHead);
    mHead = next;
  }
  mTail = nullptr;
  Count(0, mAmount);
}
