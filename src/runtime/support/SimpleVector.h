// The runtime's growable array: items copied as values of T, growing by a chunk
// and giving storage back when much of it is free. Users read the fields directly.
#pragma once

#include <cstdint>
#include <utility>

#include "runtime/app/RuntimeErrorAlert.h"

namespace simple_vector_detail {
constexpr const char* kSource = "../Universal/SimpleVector";
constexpr int kAccessLine = 251;
constexpr int kPeekBackLine = 271;
constexpr int kRemoveLastLine = 283;
constexpr uint32_t kMinimumGrowth = 16;
}  // namespace simple_vector_detail

template <typename T>
class SimpleVector {
 public:
  // chunk 0: grow by the current capacity (at least 16 items at a time).
  explicit SimpleVector(uint32_t chunk = 0) : mChunk(chunk) {}
  ~SimpleVector() { delete[] mItems; }
  SimpleVector(const SimpleVector&) = delete;
  SimpleVector& operator=(const SimpleVector&) = delete;

  uint32_t size() const { return mQtyItems; }

  void Append(const T& item) {
    T copy = item;  // item may live in this vector's storage, which growing frees
    MakeRoom();
    mItems[mQtyItems++] = std::move(copy);
  }

  // Moves the items from index on up by one; an index past the end appends.
  void InsertAt(uint32_t index, const T& item) {
    T copy = item;
    MakeRoom();
    if (index > mQtyItems) index = mQtyItems;
    for (uint32_t i = mQtyItems; i > index; --i) mItems[i] = std::move(mItems[i - 1]);
    mItems[index] = std::move(copy);
    ++mQtyItems;
  }

  // Sets the capacity to n, keeping the first min(count, n) items.
  void resize(uint32_t n) {
    if (n == mBufItems) return;
    T* items = n ? new T[n] : nullptr;
    uint32_t keep = mQtyItems < n ? mQtyItems : n;
    for (uint32_t i = 0; i < keep; ++i) items[i] = std::move(mItems[i]);
    delete[] mItems;
    mItems = items;
    mBufItems = n;
    mQtyItems = keep;
  }

  // Moves the later items down by one, then shrinks the storage when more than
  // twice the chunk (chunk 0: twice the count) is free. An index outside the
  // items is reported and changes nothing.
  void RemoveAt(uint32_t index) {
    if (index >= mQtyItems || mQtyItems > mBufItems) {
      ReportFailedAssertion(simple_vector_detail::kSource, simple_vector_detail::kAccessLine, "0");
      return;
    }
    for (uint32_t i = index + 1; i < mQtyItems; ++i) mItems[i - 1] = std::move(mItems[i]);
    mItems[--mQtyItems] = T();
    uint32_t free = mBufItems - mQtyItems;
    if (mChunk != 0) {
      if (free > 2 * mChunk) resize(mChunk * (mQtyItems / mChunk + 1));
    } else if (free > 2 * mQtyItems) {
      resize((mQtyItems & ~(simple_vector_detail::kMinimumGrowth - 1)) + simple_vector_detail::kMinimumGrowth);
    }
  }

  // The last item; on an empty or inconsistent vector a report and T().
  T peek_back() const {
    if (!HasLastItem()) {
      ReportFailedAssertion(simple_vector_detail::kSource, simple_vector_detail::kPeekBackLine, "0");
      return T();
    }
    return mItems[mQtyItems - 1];
  }

  // Removes the last item as RemoveAt does; on an empty or inconsistent vector
  // a report and no change.
  void pop_back() {
    if (!HasLastItem()) {
      ReportFailedAssertion(simple_vector_detail::kSource, simple_vector_detail::kRemoveLastLine,
                            "mQtyItems <= mBufItems and mQtyItems > 0");
      return;
    }
    RemoveAt(mQtyItems - 1);
  }

  // Element access within the capacity; an index beyond it is reported and
  // answers a scratch item so that nothing outside the storage is touched.
  T& operator[](uint32_t index) {
    if (index < mBufItems) return mItems[index];
    ReportFailedAssertion(simple_vector_detail::kSource, simple_vector_detail::kAccessLine, "0");
    static T scratch;
    scratch = T();
    return scratch;
  }
  const T& operator[](uint32_t index) const { return (*const_cast<SimpleVector*>(this))[index]; }

  uint32_t mChunk;
  T* mItems = nullptr;
  uint32_t mQtyItems = 0;
  uint32_t mBufItems = 0;

 private:
  void MakeRoom() {
    while (mQtyItems >= mBufItems) {
      uint32_t step = mChunk ? mChunk : mBufItems;
      resize(mBufItems + (step > simple_vector_detail::kMinimumGrowth ? step : simple_vector_detail::kMinimumGrowth));
    }
  }
  bool HasLastItem() const { return mQtyItems > 0 && mQtyItems <= mBufItems; }
};
