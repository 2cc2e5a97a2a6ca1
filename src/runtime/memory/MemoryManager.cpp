// The chunked first-in first-out byte buffer.
#include "runtime/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kSource = "../Universal/MemoryManager";
}

MemoryManager::MemoryManager() = default;

MemoryManager::~MemoryManager() {
  Clear();
  for (uint32_t i = 0; i < mPool.size(); ++i) {
    free(mPool[i]->mData);
    delete mPool[i];
  }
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
    if (pooled->mCapacity >= size) {
      chunk = pooled;
    } else {
      free(pooled->mData);
      delete pooled;
    }
  }
  if (!chunk) {
    chunk = new Chunk;
    chunk->mData = static_cast<uint8_t*>(malloc(size));
    chunk->mCapacity = size;
  }
  chunk->mReadOffset = chunk->mWriteOffset = 0;
  chunk->mNext = chunk->mPrev = nullptr;
  return chunk;
}

void MemoryManager::PoolChunk(Chunk* chunk) { mPool.Append(chunk); }

void MemoryManager::Append(const void* bytes, uint32_t count) {
  if (count == 0) return;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  if (!mTail) {
    if (mHead) ReportFailedAssertion(kSource, 150, "not mHead");
    mHead = mTail = TakeChunk(count);
    if (mTail->mNext) ReportFailedAssertion(kSource, 151, "not mTail->mNext");
    if (mTail->mPrev) ReportFailedAssertion(kSource, 152, "not mTail->mPrev");
  }
  if (!mTail) {
    ReportFailedAssertion(kSource, 159, "mTail");
    return;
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
    if (newNode->mNext) ReportFailedAssertion(kSource, 171, "not newNode->mNext");
    if (newNode->mPrev) ReportFailedAssertion(kSource, 172, "not newNode->mPrev");
    newNode->mPrev = mTail;
    mTail->mNext = newNode;
    mTail = newNode;
  }
  mAmount += count;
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
  mAmount -= dropped;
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
  mAmount = 0;
}
