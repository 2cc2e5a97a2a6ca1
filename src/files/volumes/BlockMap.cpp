// The block map: records in insertion order with first-match indexes.
#include "files/volumes/BlockMap.h"

#include "files/volumes/VolumeFormat.h"

void BlockMap::Index(uint32_t index) {
  const Record& r = mRecords[index];
  mByOffset[r.offset].insert(index);
  mByKey[Key(r.id, r.sequence)].insert(index);
  if (r.id == 0) mFreeCount++;
}

void BlockMap::Unindex(uint32_t index) {
  const Record& r = mRecords[index];
  auto byOffset = mByOffset.find(r.offset);
  byOffset->second.erase(index);
  if (byOffset->second.empty()) mByOffset.erase(byOffset);
  auto byKey = mByKey.find(Key(r.id, r.sequence));
  byKey->second.erase(index);
  if (byKey->second.empty()) mByKey.erase(byKey);
  if (r.id == 0) mFreeCount--;
}

void BlockMap::Reindex() {
  mByOffset.clear();
  mByKey.clear();
  mFreeCount = 0;
  for (uint32_t i = 0; i < mRecords.size(); i++) Index(i);
}

void BlockMap::Add(uint32_t id, uint32_t offset, uint32_t sequence) {
  mRecords.push_back({offset, id, sequence});
  Index(uint32_t(mRecords.size() - 1));
  mChanges++;
}

void BlockMap::SetIdAtPosition(uint32_t offset, uint32_t id, int64_t sequence) {
  auto found = mByOffset.find(offset);
  if (found == mByOffset.end()) return;
  uint32_t index = *found->second.begin();
  Unindex(index);
  mRecords[index].id = id;
  if (sequence != -1) mRecords[index].sequence = uint32_t(sequence);
  Index(index);
  mChanges++;
}

int32_t BlockMap::Find(uint32_t id, int64_t* offset, int32_t start, uint32_t sequence) const {
  *offset = -1;
  auto found = mByKey.find(Key(id, sequence));
  if (found == mByKey.end() || start < 0) return -1;
  auto at = found->second.lower_bound(uint32_t(start));
  if (at == found->second.end()) return -1;
  *offset = mRecords[*at].offset;
  return int32_t(*at);
}

int64_t BlockMap::IdAtPosition(uint32_t offset) const {
  auto found = mByOffset.find(offset);
  return found == mByOffset.end() ? -1 : int64_t(mRecords[*found->second.begin()].id);
}

void BlockMap::Remove(uint32_t index) {
  mRecords.erase(mRecords.begin() + index);
  // Shrinks the array when fewer than half of its slots are used.
  if (mRecords.size() < mRecords.capacity() / 2) {
    std::vector<Record> shrunk;
    shrunk.reserve(mRecords.size() / 16 * 16 + 16);
    shrunk.assign(mRecords.begin(), mRecords.end());
    mRecords.swap(shrunk);
  }
  Reindex();
  mChanges++;
}

void BlockMap::RemoveById(uint32_t id) {
  for (uint32_t i = 0; i < mRecords.size(); i++) {
    if (mRecords[i].id == id) return Remove(i);
  }
}

void BlockMap::RemoveAtPosition(uint32_t offset) {
  auto found = mByOffset.find(offset);
  if (found != mByOffset.end()) Remove(*found->second.begin());
}

void BlockMap::SetPositionForId(uint32_t id, uint32_t offset, uint32_t sequence) {
  for (uint32_t i = 0; i < mRecords.size(); i++) {
    if (mRecords[i].id != id) continue;
    Unindex(i);
    mRecords[i].offset = offset;
    mRecords[i].sequence = sequence;
    Index(i);
    mChanges++;
    return;
  }
}

void BlockMap::Clear() {
  mRecords.clear();
  mByOffset.clear();
  mByKey.clear();
  mFreeCount = 0;
  mChanges++;
}

std::vector<uint8_t> BlockMap::Serialize() const {
  std::vector<uint8_t> image(8 + 12 * mRecords.size());
  StoreBE32(image.data(), kBlockMapTag);
  StoreBE32(image.data() + 4, uint32_t(mRecords.size()));
  uint8_t* p = image.data() + 8;
  for (const Record& r : mRecords) {
    StoreBE32(p, r.offset);
    StoreBE32(p + 4, r.id);
    StoreBE32(p + 8, r.sequence);
    p += 12;
  }
  return image;
}

bool BlockMap::Deserialize(const uint8_t* image, size_t size, int64_t diskLength) {
  Clear();
  if (!image || size < 8 || LoadBE32(image) != kBlockMapTag) return false;
  uint32_t count = LoadBE32(image + 4);
  if ((size - 8) % 12 != 0 || (size - 8) / 12 != count) return false;
  mRecords.reserve(count);
  for (const uint8_t* p = image + 8; p < image + size; p += 12) {
    uint32_t offset = LoadBE32(p);
    if (offset < kFirstBlockOffset || int64_t(offset) + kMinBlockLength > diskLength ||
        mByOffset.count(offset) != 0) {
      Clear();
      return false;
    }
    Add(LoadBE32(p + 4), offset, LoadBE32(p + 8));
  }
  return true;
}
