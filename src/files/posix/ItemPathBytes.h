// The bytes of an item's path, zero-terminated: kept inside the item when they
// fit, as most paths do, so that an item is one block of memory rather than
// two (a drop of many files makes one item per file); a longer path gets a
// block of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ItemPathBytes {
 public:
  ItemPathBytes() { mInline[0] = 0; }
  explicit ItemPathBytes(std::string_view bytes) : ItemPathBytes() { Assign(bytes); }
  ItemPathBytes(const ItemPathBytes& other) : ItemPathBytes() { Assign(other.View()); }
  ItemPathBytes& operator=(const ItemPathBytes& other) {
    Assign(other.View());
    return *this;
  }
  ItemPathBytes& operator=(std::string_view bytes) {
    Assign(bytes);
    return *this;
  }
  ~ItemPathBytes() {
    if (!Inline()) delete[] mData;
  }

  const char* c_str() const { return mData; }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  char back() const { return mData[mSize - 1]; }
  void pop_back() { mData[--mSize] = 0; }
  ItemPathBytes& operator+=(char c) {
    Reserve(mSize + 1);
    mData[mSize++] = c;
    mData[mSize] = 0;
    return *this;
  }
  std::string_view View() const { return std::string_view(mData, mSize); }
  operator std::string_view() const { return View(); }
  std::string String() const { return std::string(mData, mSize); }
  std::string substr(size_t at, size_t n = std::string::npos) const { return std::string(View().substr(at, n)); }
  bool operator==(std::string_view bytes) const { return View() == bytes; }

  // The number of bytes held without a block of their own: most paths a user
  // names. On i386 the item, with this room and its other members, fits one
  // block of 64 bytes, the largest the C library's allocator recycles through
  // its quick lists.
  static constexpr size_t kInlineBytes = 43;

 private:
  bool Inline() const { return mData == mInline; }
  // The bytes a block of their own holds besides the zero; kept in the room
  // the bytes leave unused while they are in that block.
  size_t Capacity() const {
    if (Inline()) return kInlineBytes;
    uint32_t capacity;
    memcpy(&capacity, mInline, sizeof capacity);
    return capacity;
  }
  // Room for n bytes and the terminating zero, keeping the bytes held.
  void Reserve(size_t n) {
    const size_t held = Capacity();
    if (n <= held) return;
    const size_t capacity = n > 2 * held ? n : 2 * held;
    char* block = new char[capacity + 1];
    memcpy(block, mData, size_t(mSize) + 1);
    if (!Inline()) delete[] mData;
    mData = block;
    const uint32_t stored = uint32_t(capacity);
    memcpy(mInline, &stored, sizeof stored);
  }
  // The bytes may be a part of these (a shorter one): they are moved, not copied.
  void Assign(std::string_view bytes) {
    Reserve(bytes.size());
    memmove(mData, bytes.data(), bytes.size());
    mSize = uint32_t(bytes.size());
    mData[mSize] = 0;
  }

  char* mData = mInline;  // mInline, or a block of their own
  uint32_t mSize = 0;
  char mInline[kInlineBytes + 1];
};
