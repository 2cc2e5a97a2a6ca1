// An open-addressing hash index from non-zero 32-bit keys to 32-bit values for
// the block map: one array of 8-byte slots (key 0 marks a free slot) with linear
// probing and backward-shift deletion, so that adding a block record allocates
// nothing but the occasional doubling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FlatIndex {
 public:
  // The value stored for the key, or nil.
  uint32_t* Lookup(uint32_t key) {
    if (mSlots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Slot& slot = mSlots[i];
      if (slot.key == 0) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }
  const uint32_t* Lookup(uint32_t key) const { return const_cast<FlatIndex*>(this)->Lookup(key); }

  // Adds the key with the value; when the key is present, leaves it and answers
  // its value's slot with false.
  bool Insert(uint32_t key, uint32_t value, uint32_t** stored) {
    if ((mCount + 1) * 2 > mSlots.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Slot& slot = mSlots[i];
      if (slot.key == 0) {
        slot = {key, value};
        mCount++;
        *stored = &slot.value;
        return true;
      }
      if (slot.key == key) {
        *stored = &slot.value;
        return false;
      }
    }
  }

  void Erase(uint32_t key) {
    if (mSlots.empty()) return;
    size_t hole = Home(key);
    while (mSlots[hole].key != 0 && mSlots[hole].key != key) hole = (hole + 1) & Mask();
    if (mSlots[hole].key == 0) return;
    mSlots[hole].key = 0;
    mCount--;
    // Moves back every later slot of the run whose home does not lie after the hole.
    for (size_t j = (hole + 1) & Mask(); mSlots[j].key != 0; j = (j + 1) & Mask()) {
      size_t home = Home(mSlots[j].key);
      bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (stays) continue;
      mSlots[hole] = mSlots[j];
      mSlots[j].key = 0;
      hole = j;
    }
  }

  void Clear() {
    mSlots.clear();
    mCount = 0;
  }
  size_t Count() const { return mCount; }

 private:
  struct Slot {
    uint32_t key;  // 0: free
    uint32_t value;
  };

  size_t Mask() const { return mSlots.size() - 1; }
  size_t Home(uint32_t key) const {
    // Block offsets differ only in their higher bits: every bit is mixed in.
    key ^= key >> 16;
    key *= 0x7FEB352Du;
    key ^= key >> 15;
    key *= 0x846CA68Bu;
    key ^= key >> 16;
    return size_t(key) & Mask();
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
    mCount = 0;
    uint32_t* stored;
    for (const Slot& slot : old) {
      if (slot.key != 0) Insert(slot.key, slot.value, &stored);
    }
  }

  std::vector<Slot> mSlots;
  size_t mCount = 0;
};
