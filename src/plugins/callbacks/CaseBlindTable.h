// A small hash table from C texts to values, ignoring the case of ASCII letters,
// that looks a text up without copying it: the plug-in callbacks' caches of
// member look-ups, asked on every call of a plug-in's loop.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

template <typename T>
class CaseBlindTable {
 public:
  // Nil when the text was never added.
  const T* Find(const char* text) const {
    if (mSlots.empty()) return nullptr;
    size_t length;
    uint32_t hash = Hash(text, length);
    for (size_t i = hash & (mSlots.size() - 1);; i = (i + 1) & (mSlots.size() - 1)) {
      const Slot& slot = mSlots[i];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && slot.key.size() == length && SameFolded(slot.key.data(), text, length))
        return &slot.value;
    }
  }

  // Adds the text (which must not be present yet) with its value.
  void Add(const char* text, const T& value) {
    if ((mCount + 1) * 4 > mSlots.size() * 3) Grow();
    size_t length;
    uint32_t hash = Hash(text, length);
    Place(Slot{true, hash, std::string(text, length), value});
    ++mCount;
  }

 private:
  struct Slot {
    bool used;
    uint32_t hash;
    std::string key;
    T value;
  };

  static unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

  static uint32_t Hash(const char* text, size_t& length) {
    uint32_t h = 2166136261u;
    const char* p = text;
    for (; *p; ++p) h = (h ^ Fold(static_cast<unsigned char>(*p))) * 16777619u;
    length = size_t(p - text);
    return h;
  }

  static bool SameFolded(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
      if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }

  void Place(Slot&& slot) {
    size_t i = slot.hash & (mSlots.size() - 1);
    while (mSlots[i].used) i = (i + 1) & (mSlots.size() - 1);
    mSlots[i] = std::move(slot);
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.resize(old.empty() ? 16 : old.size() * 2);
    for (Slot& slot : old)
      if (slot.used) Place(std::move(slot));
  }

  std::vector<Slot> mSlots;
  size_t mCount = 0;
};
