// Objects that can give memory back on demand, kept in one process-wide list
// from the least recently used (oldest) to the most recently used (newest).
#pragma once

#include <cstdint>

class purgableObject {
 public:
  purgableObject() = default;
  // Leaves the list when listed.
  virtual ~purgableObject();
  purgableObject(const purgableObject&) = delete;
  purgableObject& operator=(const purgableObject&) = delete;

  // True when the object gave its memory back; a subclass may refuse.
  virtual bool Purge() = 0;

  void AddToPurgeList();
  void RemoveFromPurgeList();
  // Makes the object the newest entry.
  void MarkUsed();

  bool IsListed() const { return mListed != 0; }
  purgableObject* Newer() const { return mNext; }
  purgableObject* Older() const { return mPrev; }

  static purgableObject* Oldest();
  static purgableObject* Newest();

 private:
  uint8_t mListed = 0;
  purgableObject* mNext = nullptr;  // newer
  purgableObject* mPrev = nullptr;  // older
};
