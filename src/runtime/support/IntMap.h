// A chained hash map from integer keys to values with 1024 chains held in the
// object itself (no bucket allocation, no resizing), remembering insertion order.
// Keys are pointer-sized so that an address can be a key in every build; the
// i386 product uses 32-bit keys.
#pragma once

#include <cstdint>

typedef intptr_t IntMapKey;

template <typename T>
class IntMap {
 public:
  static constexpr uint32_t kChainCount = 1024;

  IntMap() : mChains{} {}
  virtual ~IntMap() { FreeEntries(); }
  IntMap(const IntMap&) = delete;
  IntMap& operator=(const IntMap&) = delete;

  // The low ten bits of key x 13.
  static uint32_t hashInteger(IntMapKey key) { return uint32_t(uintptr_t(key) * 13u) & (kChainCount - 1); }

  // Replaces the value of an existing key, or adds the key at the head of its
  // chain and at the end of the insertion order.
  void AddEntry(IntMapKey key, const T& value) {
    Entry*& head = mChains[hashInteger(key)];
    for (Entry* e = head; e; e = e->chainNext) {
      if (e->key == key) {
        e->value = value;
        return;
      }
    }
    Entry* e = new Entry{head, nullptr, mLast, key, value};
    head = e;
    (mLast ? mLast->orderNext : mFirst) = e;
    mLast = e;
  }

  bool GetEntry(IntMapKey key, T& out) const {
    for (Entry* e = mChains[hashInteger(key)]; e; e = e->chainNext) {
      if (e->key == key) {
        out = e->value;
        return true;
      }
    }
    return false;
  }

  // Unlinks and frees the key's entry; an absent key changes nothing.
  void RemoveEntry(IntMapKey key) {
    for (Entry** link = &mChains[hashInteger(key)]; *link; link = &(*link)->chainNext) {
      Entry* e = *link;
      if (e->key != key) continue;
      *link = e->chainNext;
      (e->orderPrev ? e->orderPrev->orderNext : mFirst) = e->orderNext;
      (e->orderNext ? e->orderNext->orderPrev : mLast) = e->orderPrev;
      delete e;
      return;
    }
  }

  // Removes every entry.
  void Clear() {
    FreeEntries();
    for (Entry*& head : mChains) head = nullptr;
  }

  // Calls visit(key, value) for every entry in insertion order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (Entry* e = mFirst; e; e = e->orderNext) visit(e->key, e->value);
  }

 private:
  struct Entry {
    Entry* chainNext;
    Entry* orderNext;
    Entry* orderPrev;  // makes removal constant-time instead of a walk of the order
    IntMapKey key;
    T value;
  };

  void FreeEntries() {
    for (Entry* e = mFirst; e;) {
      Entry* next = e->orderNext;
      delete e;
      e = next;
    }
    mFirst = mLast = nullptr;
  }

  Entry* mChains[kChainCount];
  Entry* mFirst = nullptr;
  Entry* mLast = nullptr;
};
