// An ordered sequence kept in blocks of fewer than 2 × kBlockItems items, for
// lists that take many inserts in the middle: an insert or a removal moves the
// items of one block, never every later item. Each block knows where it
// starts, counted from the front for the blocks before a hinge and from the
// back for those after it: an insert or removal moves the hinge to just after
// its block, renumbering the blocks it passes, and then changes no other
// block's number. Changes that stay near one place (as styling a text in
// either reading order does) renumber a few blocks each, changes anywhere at
// most every block, a cheap step each.
// Indexing tries the block it found last, then finds the block by binary
// search; even a const list updates that guess, so one thread at a time uses a
// list. Smaller blocks move fewer bytes per insert: a list of large items
// takes small ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/support/SimpleVector.h"

template <typename T, uint32_t BlockItems = 128>
class BlockVector {
 public:
  static constexpr uint32_t kBlockItems = BlockItems;

  uint32_t size() const { return mCount; }

  T& operator[](uint32_t index) {
    if (index >= mCount) return Scratch();
    uint32_t b = BlockOf(index);
    return mBlocks[b].items[index - First(b)];
  }
  const T& operator[](uint32_t index) const { return (*const_cast<BlockVector*>(this))[index]; }

  // The last item, without a search (blocks are never left empty).
  T& Last() { return mCount ? mBlocks.back().items.back() : Scratch(); }
  const T& Last() const { return const_cast<BlockVector*>(this)->Last(); }

  void Append(const T& item) { InsertAt(mCount, item); }

  // An index past the end appends.
  void InsertAt(uint32_t index, const T& item) { InsertAt(index, &item, 1); }

  // Inserts count items in order from index. An index past the end appends.
  void InsertAt(uint32_t index, const T* first, uint32_t count) {
    if (count == 0) return;
    if (index > mCount) index = mCount;
    if (mBlocks.empty()) {
      mBlocks.push_back(Block{{}, 0});
      mHinge = 1;
    }
    uint32_t b = index == mCount ? uint32_t(mBlocks.size() - 1) : BlockOf(index);
    MoveHinge(b + 1);
    std::vector<T>& items = mBlocks[b].items;
    items.insert(items.begin() + (index - mBlocks[b].mark), first, first + count);
    mCount += count;
    for (; mBlocks[b].items.size() >= 2 * kBlockItems; ++b) Split(b);
  }

  // An index outside the items is reported and changes nothing.
  void RemoveAt(uint32_t index) {
    if (index >= mCount) {
      Scratch();
      return;
    }
    RemoveRange(index, 1);
  }

  // Removes count items from index (those that exist).
  void RemoveRange(uint32_t index, uint32_t count) {
    if (index >= mCount) return;
    if (count > mCount - index) count = mCount - index;
    while (count > 0) {
      uint32_t b = BlockOf(index);
      MoveHinge(b + 1);
      std::vector<T>& items = mBlocks[b].items;
      uint32_t at = index - mBlocks[b].mark;
      uint32_t n = std::min(count, uint32_t(items.size()) - at);
      items.erase(items.begin() + at, items.begin() + at + n);
      mCount -= n;
      count -= n;
      if (items.empty()) {
        mBlocks.erase(mBlocks.begin() + b);
        mHinge = b;
      }
    }
  }

  // The first index whose item fails the predicate, for items that pass it up
  // to some point and fail it from there on (size() when all pass).
  template <typename Predicate>
  uint32_t PartitionPoint(Predicate passes) const {
    uint32_t low = 0, high = uint32_t(mBlocks.size());
    while (low < high) {
      uint32_t middle = low + (high - low) / 2;
      if (passes(mBlocks[middle].items.back())) low = middle + 1;
      else high = middle;
    }
    if (low == mBlocks.size()) return mCount;
    mLastBlock = low;
    const std::vector<T>& items = mBlocks[low].items;
    uint32_t from = 0, to = uint32_t(items.size());
    while (from < to) {
      uint32_t middle = from + (to - from) / 2;
      if (passes(items[middle])) from = middle + 1;
      else to = middle;
    }
    return First(low) + from;
  }

  // Calls visit(item) for the items from index on, in order.
  template <typename Visit>
  void VisitFrom(uint32_t index, Visit visit) {
    if (index >= mCount) return;
    uint32_t b = BlockOf(index);
    for (uint32_t k = index - First(b); b < mBlocks.size(); ++b, k = 0) {
      std::vector<T>& items = mBlocks[b].items;
      for (; k < items.size(); ++k) visit(items[k]);
    }
  }

 private:
  struct Block {
    std::vector<T> items;
    // Before the hinge the index of items[0]; from it on the number of items
    // from items[0] to the end of the list.
    uint32_t mark;
  };

  uint32_t First(uint32_t b) const { return b < mHinge ? mBlocks[b].mark : mCount - mBlocks[b].mark; }

  // Renumbers the blocks between the hinge and its new place (<= the block count).
  void MoveHinge(uint32_t to) {
    for (; mHinge < to; ++mHinge) mBlocks[mHinge].mark = mCount - mBlocks[mHinge].mark;
    while (mHinge > to) {
      --mHinge;
      mBlocks[mHinge].mark = mCount - mBlocks[mHinge].mark;
    }
  }

  // The block holding index (< mCount). Neighbouring indexes are asked for
  // in turn, so the block found last is tried before searching.
  uint32_t BlockOf(uint32_t index) const {
    if (mLastBlock < mBlocks.size()) {
      const uint32_t first = First(mLastBlock);
      if (first <= index && index - first < mBlocks[mLastBlock].items.size()) return mLastBlock;
    }
    uint32_t low = 0, high = uint32_t(mBlocks.size());
    while (high - low > 1) {
      uint32_t middle = low + (high - low) / 2;
      if (First(middle) <= index) low = middle;
      else high = middle;
    }
    mLastBlock = low;
    return low;
  }

  // Block b stands just before the hinge; its second half becomes the next
  // block, before the hinge too.
  void Split(uint32_t b) {
    std::vector<T>& items = mBlocks[b].items;
    Block later{std::vector<T>(items.begin() + kBlockItems, items.end()), mBlocks[b].mark + kBlockItems};
    items.erase(items.begin() + kBlockItems, items.end());
    mBlocks.insert(mBlocks.begin() + b + 1, std::move(later));
    ++mHinge;
  }

  // As SimpleVector answers an index beyond its storage: a report and a scratch item.
  static T& Scratch() {
    ReportFailedAssertion(simple_vector_detail::kSource, simple_vector_detail::kAccessLine, "0");
    static T scratch;
    scratch = T();
    return scratch;
  }

  std::vector<Block> mBlocks;
  uint32_t mCount = 0;
  uint32_t mHinge = 0;  // the blocks before it count from the front
  // Only a guess, checked before use: any block number is safe here.
  mutable uint32_t mLastBlock = 0;
};
