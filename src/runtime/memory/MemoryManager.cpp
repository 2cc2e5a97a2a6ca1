// The chunked first-in first-out byte buffer.
#include "runtime/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/memory/FallibleAllocation.h"

namespace {

constexpr const char* kSource = "../Universal/MemoryManager";

void FreeChunk(MemoryManager::Chunk* chunk) {
  free(chunk->mData);
  delete chunk;
}

}  // namespace

MemoryManager::MemoryManager(ByteBudget* budget) : mBudget(budget) {}

MemoryManager::~MemoryManager() {
  Clear();
  for (uint32_t i = 0; i < mPool.size(); ++i) FreeChunk(mPool[i]);
}

void MemoryManager::Count(uint32_t added, uint32_t dropped) {
  mAmount = mAmount + added - dropped;
  if (mBudget) mBudget->held = mBudget->held + added - dropped;
}

MemoryManager::Chunk* MemoryManager::TakeChunk(uint32_t wanted) {
  // Twice the newest chunk, at least what is wanted, within the two bounds.
  uint32_t size = kSmallestChunkSize;
  uint32_t goal = mTail && mTail->mCapacity * 2 > wanted ? mTail->mCapacity * 2 : wanted;
  while (size < goal && size < kChunkSize) size *= 2;
  Chunk* chunk = nullptr;
  while (mPool.size() > 0 && !chunk) {
    Chunk* pooled = mPool.peek_back();
    mPool.pop_back();
    mPooledCapacity -= pooled->mCapacity;
    if (pooled->mCapacity >= size) chunk = pooled;
    else FreeChunk(pooled);
  }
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

void MemoryManager::PoolChunk(Chunk* chunk) {
  if (mPooledCapacity + chunk->mCapacity > kPooledCapacity) {
    FreeChunk(chunk);
    return;
  }
  mPooledCapacity += chunk->mCapacity;
  mPool.Append(chunk);
}

void MemoryManager::Unwind(Chunk* oldTail, uint32_t oldOffset) {
  Chunk* added = oldTail ? oldTail->mNext : mHead;
  while (added) {
    Chunk* next = added->mNext;
    PoolChunk(added);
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
  if (!mTail) {
    if (mHead) ReportFailedAssertion(kSource, 150, "not mHead");
    Chunk* first = TakeChunk(count);
    if (!first) return false;
    mHead = mTail = first;
    if (mTail->mNext) ReportFailedAssertion(kSource, 151, "not mTail->mNext");
    if (mTail->mPrev) ReportFailedAssertion(kSource, 152, "not mTail->mPrev");
  }
  uint32_t left = count;
  while (true) {
    uint32_t room = mTail->mCapacity - mTail->mWriteOffset;
    uint32_t n = left < room ? left : room;
    memcpy(mTail->mData + mTail->mWriteOffset, source, n);
    mTail->mWriteOffset += n;
    source += n;
    left -= n;
    if (left == 0) break;
    Chunk* newNode = TakeChunk(left);
    if (!newNode) {
      Unwind(oldTail, oldOffset);
      return false;
    }
    if (newNode->mNext) ReportFailedAssertion(kSource, 171, "not newNode->mNext");
    if (newNode->mPrev) ReportFailedAssertion(kSource, 172, "not newNode->mPrev");
    newNode->mPrev = mTail;
    mTail->mNext = newNode;
    mTail = newNode;
  }
  Count(count, 0);
  return true;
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
    PoolChunk(emptied);
  }
  Count(0, dropped);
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
    PoolChunk(mHead);
    mHead = next;
  }
  mTail = nullptr;
  Count(0, mAmount);
}
