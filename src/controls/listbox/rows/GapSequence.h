// A sequence kept in one array with a gap at the place of the last change:
// an insertion or removal moves the gap there, element by element, and then
// costs nothing more, so a run of changes at one place (the front, the end,
// one row after another from either side) costs the same at any length.
// Whoever keeps the elements on each side of the gap in different forms (the
// selection ranges keep the later ones relative to a shift) is told of every
// element that crosses it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

template <typename T>
class GapSequence {
 public:
  int32_t Count() const { return int32_t(mItems.size()) - (mGapEnd - mGapBegin); }
  // The elements before the gap: those from Gap() on are in their after-gap form.
  int32_t Gap() const { return mGapBegin; }
  // 0 <= index < Count().
  const T& operator[](int32_t index) const { return mItems[size_t(Slot(index))]; }
  T& operator[](int32_t index) { return mItems[size_t(Slot(index))]; }

  // cross(element, intoAfter) is called for each element as it crosses the
  // gap, after it was moved.
  template <typename Cross>
  void MoveGapTo(int32_t index, Cross cross) {
    while (mGapBegin > index) {
      mItems[size_t(--mGapEnd)] = mItems[size_t(--mGapBegin)];
      cross(mItems[size_t(mGapEnd)], true);
    }
    while (mGapBegin < index) {
      mItems[size_t(mGapBegin)] = mItems[size_t(mGapEnd++)];
      cross(mItems[size_t(mGapBegin++)], false);
    }
  }
  void MoveGapTo(int32_t index) {
    MoveGapTo(index, [](T&, bool) {});
  }
  // The new element is at index, before the gap: it is given in that form.
  template <typename Cross>
  void Insert(int32_t index, const T& value, Cross cross) {
    MoveGapTo(index, cross);
    if (mGapBegin == mGapEnd) Widen();
    mItems[size_t(mGapBegin++)] = value;
  }
  void Insert(int32_t index, const T& value) {
    Insert(index, value, [](T&, bool) {});
  }
  template <typename Cross>
  void Remove(int32_t index, Cross cross) {
    MoveGapTo(index, cross);
    mGapEnd++;
  }
  void Remove(int32_t index) {
    Remove(index, [](T&, bool) {});
  }
  // No element left; the room is kept for those to come.
  void Clear() {
    mGapBegin = 0;
    mGapEnd = int32_t(mItems.size());
  }
  // No element left, and no room either.
  void Release() {
    std::vector<T>().swap(mItems);
    mGapBegin = mGapEnd = 0;
  }

 private:
  int32_t Slot(int32_t index) const { return index < mGapBegin ? index : index + (mGapEnd - mGapBegin); }
  // Doubles the room; the elements after the gap go to the new end.
  void Widen() {
    const int32_t oldSize = int32_t(mItems.size());
    const int32_t after = oldSize - mGapEnd;
    const int32_t newSize = int32_t(std::min<int64_t>(INT32_MAX, std::max<int64_t>(16, 2 * int64_t(oldSize))));
    mItems.resize(size_t(newSize));
    std::move_backward(mItems.begin() + mGapEnd, mItems.begin() + oldSize, mItems.end());
    mGapEnd = newSize - after;
  }

  std::vector<T> mItems;  // [0, mGapBegin) and [mGapEnd, size) hold elements
  int32_t mGapBegin = 0;
  int32_t mGapEnd = 0;
};
