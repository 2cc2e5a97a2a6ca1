// A growable array of plain records that grows with realloc. A block map holds
// a record for every block (1.3 MB of records for a volume of 100 MB), and a
// vector that grows by moving into new storage copies the records and touches
// twice their size in fresh pages at each doubling. Once a table is large,
// realloc moves its pages instead of its bytes, so growing costs only the new
// part, whose pages are touched once.
//
// Fresh pages are dear: the allocator gives large blocks back to the system when
// they are freed (on i386 every block above 512 KiB), and each page of a new
// one faults when first touched, tens of microseconds on a virtual machine. So
// the storage of the last large table let go is kept (one, up to kMaxSpareBytes)
// and the next table that needs storage starts in it: a program that makes
// volumes one after another reuses the pages instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace record_table_detail {
// The kept storage when it holds at least least bytes: its size in bytes, and
// the caller owns it; else nil.
void* TakeSpare(size_t least, size_t* bytes);
// Frees storage of that many bytes, or keeps it for a later table.
void Release(void* storage, size_t bytes);
}  // namespace record_table_detail

template <typename T>
class RecordTable {
  static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");

 public:
  RecordTable() = default;
  ~RecordTable() { record_table_detail::Release(mItems, mCapacity * sizeof(T)); }
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;
  RecordTable(RecordTable&& other) noexcept { Swap(other); }
  RecordTable& operator=(RecordTable&& other) noexcept {
    RecordTable gone;
    gone.Swap(other);
    Swap(gone);
    return *this;
  }

  size_t size() const { return mCount; }
  size_t capacity() const { return mCapacity; }
  T* begin() { return mItems; }
  T* end() { return mItems + mCount; }
  const T* begin() const { return mItems; }
  const T* end() const { return mItems + mCount; }
  T& operator[](size_t index) { return mItems[index]; }
  const T& operator[](size_t index) const { return mItems[index]; }

  // Room for at least count more records, growing at least twofold.
  void MakeRoom(size_t count) {
    if (mCapacity - mCount >= count) return;
    size_t least = mCount + count;
    Resize(least > 2 * mCapacity ? least : 2 * mCapacity);
  }
  // Storage for exactly capacity records (at least the count).
  void Resize(size_t capacity) {
    if (capacity < mCount) capacity = mCount;
    if (capacity == mCapacity) return;
    if (capacity == 0) {
      record_table_detail::Release(mItems, mCapacity * sizeof(T));
      mItems = nullptr;
      mCapacity = 0;
      return;
    }
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (capacity > mCapacity) {
      size_t bytes = 0;
      void* spare = record_table_detail::TakeSpare(capacity * sizeof(T), &bytes);
      if (spare) {
        if (mCount > 0) std::memcpy(spare, mItems, mCount * sizeof(T));
        std::free(mItems);
        mItems = static_cast<T*>(spare);
        mCapacity = bytes / sizeof(T);
        return;
      }
    }
    void* grown = std::realloc(mItems, capacity * sizeof(T));
    if (!grown) throw std::bad_alloc();
    mItems = static_cast<T*>(grown);
    mCapacity = capacity;
  }
  void push_back(const T& item) {
    MakeRoom(1);
    mItems[mCount++] = item;
  }
  // With room made first (MakeRoom).
  void AppendInRoom(const T& item) { mItems[mCount++] = item; }
  // count records at the end, for the caller to fill, with room made first.
  T* ExtendInRoom(size_t count) {
    T* added = mItems + mCount;
    mCount += count;
    return added;
  }
  void erase(size_t index) {
    std::memmove(mItems + index, mItems + index + 1, (mCount - index - 1) * sizeof(T));
    mCount--;
  }
  void clear() { mCount = 0; }

 private:
  void Swap(RecordTable& other) noexcept {
    std::swap(mItems, other.mItems);
    std::swap(mCount, other.mCount);
    std::swap(mCapacity, other.mCapacity);
  }

  T* mItems = nullptr;
  size_t mCount = 0;
  size_t mCapacity = 0;
};
