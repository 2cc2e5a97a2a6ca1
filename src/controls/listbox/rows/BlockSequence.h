// A sequence kept in blocks of at most 2 × BlockItems elements, with the
// blocks' sizes in a Fenwick tree (and, for a weighed sequence, the sums of
// their elements' weights in another): an element is found, inserted or
// removed at the front, at the end or anywhere between in one block's move
// and a walk of the trees, however the changes alternate between places (the
// two ends in turn, the middle and the front in turn). A block that fills up
// is split in two; one left empty, or small enough to join a neighbour within
// BlockItems, is joined to it; either rebuilds the trees, once in about
// BlockItems changes at one place (a block split off at the end only adds a
// node to them). Reading the elements in order, or again in the block read
// last, takes no walk.
// Growth is refused, never thrown: the room for the next insertion (a block
// to split into, the trees' room for it) is had before anything changes, and
// an insertion that cannot have it leaves the sequence as it was. Removals
// never allocate.
// A weighed sequence answers the total weight of the elements before an
// index, and the first element at which the weights so far pass a given
// total; weights are never negative.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The elements of an unweighed sequence weigh nothing.
struct NoElementWeight {
  static constexpr bool kWeighed = false;
  template <typename T>
  static int64_t Of(const T&) {
    return 0;
  }
};

template <typename T, typename Weight = NoElementWeight, int32_t BlockItems = 128>
class BlockSequence {
  static_assert(BlockItems >= 2, "a block splits into two halves of BlockItems");

 public:
  static constexpr int32_t kBlockCapacity = 2 * BlockItems;

  BlockSequence() = default;
  ~BlockSequence() { Release(); }
  BlockSequence(const BlockSequence&) = delete;
  BlockSequence& operator=(const BlockSequence&) = delete;
  BlockSequence(BlockSequence&& other) noexcept
      : mBlocks(std::move(other.mBlocks)),
        mSizes(std::move(other.mSizes)),
        mWeights(std::move(other.mWeights)),
        mTopStep(other.mTopStep),
        mCount(other.mCount),
        mSpare(other.mSpare) {
    other.mSpare = nullptr;
    other.Release();
  }

  int32_t Count() const { return mCount; }
  // 0 <= index < Count().
  const T& operator[](int32_t index) const { return mBlocks[size_t(Locate(index))]->items[index - mHint.first]; }
  // An unweighed sequence's elements are changed in place.
  template <typename W = Weight, typename = std::enable_if_t<!W::kWeighed>>
  T& operator[](int32_t index) {
    return mBlocks[size_t(Locate(index))]->items[index - mHint.first];
  }
  void Set(int32_t index, const T& value) {
    const int32_t b = Locate(index);
    T& item = mBlocks[size_t(b)]->items[index - mHint.first];
    const int64_t change = Weight::Of(value) - Weight::Of(item);
    item = value;
    if (change != 0) AddToTrees(b, 0, change);
  }

  // Makes sure the next Insert cannot fail for want of memory; false when
  // the room cannot be had (nothing changes then).
  bool Reserve() {
    if (mCount == INT32_MAX) return false;
    if (!mSpare) mSpare = new (std::nothrow) Block;
    if (!mSpare) return false;
    try {
      Grow(mBlocks, mBlocks.size() + 1);
      Grow(mSizes, mBlocks.size() + 2);
      if (Weight::kWeighed) Grow(mWeights, mBlocks.size() + 2);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  void Swap(BlockSequence& other) noexcept {
    mBlocks.swap(other.mBlocks);
    mSizes.swap(other.mSizes);
    mWeights.swap(other.mWeights);
    std::swap(mTopStep, other.mTopStep);
    std::swap(mCount, other.mCount);
    std::swap(mSpare, other.mSpare);
    std::swap(mHint, other.mHint);
    std::swap(mLast, other.mLast);
  }
  // 0 <= index <= Count(). False, and nothing changed, when the room for it
  // cannot be had.
  bool Insert(int32_t index, const T& value) {
    if (index < 0 || index > mCount || !Reserve()) return false;
    if (mBlocks.empty()) {
      mBlocks.push_back(TakeSpare());
      Rebuild();
    }
    int32_t b = int32_t(mBlocks.size()) - 1;
    int32_t at = mBlocks[size_t(b)]->size;
    if (index < mCount) {
      b = Locate(index);
      at = index - mHint.first;
    }
    if (mBlocks[size_t(b)]->size == kBlockCapacity) {
      Split(b);
      if (at > BlockItems) {
        b++;
        at -= BlockItems;
      }
    }
    Block* block = mBlocks[size_t(b)];
    std::move_backward(block->items + at, block->items + block->size, block->items + block->size + 1);
    block->items[at] = value;
    block->size++;
    mCount++;
    AddToTrees(b, 1, Weight::Of(value));
    return true;
  }
  // 0 <= index < Count().
  void Remove(int32_t index) {
    const int32_t b = Locate(index);
    Block* block = mBlocks[size_t(b)];
    const int32_t at = index - mHint.first;
    const int64_t weight = Weight::Of(block->items[at]);
    std::move(block->items + at + 1, block->items + block->size, block->items + at);
    block->size--;
    mCount--;
    AddToTrees(b, -1, -weight);
    const int32_t blocks = int32_t(mBlocks.size());
    if (blocks == 1) return;
    if (block->size == 0) {
      Drop(b);
    } else if (b + 1 < blocks && block->size + mBlocks[size_t(b) + 1]->size <= BlockItems) {
      Join(b);
    } else if (b > 0 && mBlocks[size_t(b) - 1]->size + block->size <= BlockItems) {
      Join(b - 1);
    }
  }
  // No element left; one block's room is kept for those to come.
  void Clear() {
    if (mBlocks.empty()) return;
    for (size_t b = 1; b < mBlocks.size(); b++) delete mBlocks[b];
    mBlocks.resize(1);
    mBlocks[0]->size = 0;
    mBlocks[0]->weight = 0;
    mCount = 0;
    Rebuild();
  }
  // No element left, and no room either.
  void Release() {
    for (Block* block : mBlocks) delete block;
    delete mSpare;
    mSpare = nullptr;
    std::vector<Block*>().swap(mBlocks);
    std::vector<int32_t>().swap(mSizes);
    std::vector<int64_t>().swap(mWeights);
    mCount = 0;
    Rebuild();
  }

  // The weight of the elements before index (0 <= index <= Count()).
  int64_t WeightBefore(int32_t index) const {
    static_assert(Weight::kWeighed, "an unweighed sequence has no weights");
    if (index == mLast.index) return mLast.before;
    int64_t before;
    if (index == mLast.index + 1 && mLast.index >= 0) {
      before = mLast.before + Weight::Of((*this)[mLast.index]);
    } else if (index == mCount) {
      before = 0;
      for (int32_t i = int32_t(mBlocks.size()); i > 0; i -= i & -i) before += mWeights[size_t(i)];
    } else {
      const Block* block = mBlocks[size_t(Locate(index))];
      before = mHint.before;
      for (int32_t i = 0; i < index - mHint.first; i++) before += Weight::Of(block->items[i]);
    }
    mLast = {index, before};
    return before;
  }
  // The first index at which the weight of the elements up to it and with it
  // passes weight, with the weight of those before it in *before; Count()
  // and the whole weight when none does.
  int32_t FirstPassing(int64_t weight, int64_t* before) const {
    static_assert(Weight::kWeighed, "an unweighed sequence has no weights");
    int32_t pos = 0, first = 0;
    int64_t sum = 0;
    const int32_t blocks = int32_t(mBlocks.size());
    for (int32_t step = mTopStep; step > 0; step >>= 1) {
      const int32_t next = pos + step;
      if (next <= blocks && sum + mWeights[size_t(next)] <= weight) {
        pos = next;
        sum += mWeights[size_t(next)];
        first += mSizes[size_t(next)];
      }
    }
    if (pos == blocks) {
      *before = sum;
      return mCount;
    }
    mHint = {pos, first, sum};
    const Block* block = mBlocks[size_t(pos)];
    int32_t i = 0;
    while (i + 1 < block->size && sum + Weight::Of(block->items[i]) <= weight) sum += Weight::Of(block->items[i++]);
    mLast = {first + i, sum};
    *before = sum;
    return first + i;
  }

 private:
  struct Block {
    int32_t size = 0;
    int64_t weight = 0;  // of its elements
    T items[kBlockCapacity];
  };
  // The block read last, its first index and the weight before it (block -1: none).
  struct Hint {
    int32_t block;
    int32_t first;
    int64_t before;
  };
  // The index a weight was last answered for, and that weight (index -1: none).
  struct LastWeight {
    int32_t index;
    int64_t before;
  };

  // Room for at least `wanted` elements; the room doubles, so a sequence
  // filled at its end copies its block list and trees a bounded number of
  // times per element.
  template <typename V>
  static void Grow(std::vector<V>& items, size_t wanted) {
    if (items.capacity() < wanted) items.reserve(std::max(wanted, 2 * items.capacity()));
  }

  // The block of index (< mCount), left in mHint.
  int32_t Locate(int32_t index) const {
    const int32_t blocks = int32_t(mBlocks.size());
    if (mHint.block >= 0) {
      const int32_t end = mHint.first + mBlocks[size_t(mHint.block)]->size;
      if (index >= mHint.first && index < end) return mHint.block;
      // The next block: reading in order.
      if (index >= end && mHint.block + 1 < blocks && index - end < mBlocks[size_t(mHint.block) + 1]->size) {
        mHint = {mHint.block + 1, end, mHint.before + mBlocks[size_t(mHint.block)]->weight};
        return mHint.block;
      }
    }
    int32_t pos = 0, first = 0;
    int64_t before = 0;
    for (int32_t step = mTopStep; step > 0; step >>= 1) {
      const int32_t next = pos + step;
      if (next <= blocks && first + mSizes[size_t(next)] <= index) {
        pos = next;
        first += mSizes[size_t(next)];
        if (Weight::kWeighed) before += mWeights[size_t(next)];
      }
    }
    mHint = {pos, first, before};
    return pos;
  }

  // Block b gains count elements of weight: the trees follow, and what was
  // read last is read afresh.
  void AddToTrees(int32_t b, int32_t count, int64_t weight) {
    mBlocks[size_t(b)]->weight += weight;
    const int32_t blocks = int32_t(mBlocks.size());
    for (int32_t i = b + 1; i <= blocks; i += i & -i) {
      mSizes[size_t(i)] += count;
      if (Weight::kWeighed) mWeights[size_t(i)] += weight;
    }
    Forget();
  }
  // The trees from the blocks, in the room Reserve made.
  void Rebuild() {
    const int32_t blocks = int32_t(mBlocks.size());
    Forget();
    mTopStep = 0;
    if (blocks == 0) {
      mSizes.clear();
      mWeights.clear();
      return;
    }
    mSizes.assign(size_t(blocks) + 1, 0);
    if (Weight::kWeighed) mWeights.assign(size_t(blocks) + 1, 0);
    for (int32_t i = 1; i <= blocks; i++) {
      mSizes[size_t(i)] += mBlocks[size_t(i) - 1]->size;
      if (Weight::kWeighed) mWeights[size_t(i)] += mBlocks[size_t(i) - 1]->weight;
      const int32_t parent = i + (i & -i);
      if (parent <= blocks) {
        mSizes[size_t(parent)] += mSizes[size_t(i)];
        if (Weight::kWeighed) mWeights[size_t(parent)] += mWeights[size_t(i)];
      }
    }
    for (mTopStep = 1; mTopStep * 2 <= blocks;) mTopStep *= 2;
  }
  void Forget() const {
    mHint.block = -1;
    mLast.index = -1;
  }
  Block* TakeSpare() {
    Block* block = mSpare;
    mSpare = nullptr;
    block->size = 0;
    block->weight = 0;
    return block;
  }
  // Block b is full: its second half goes into the spare block after it.
  void Split(int32_t b) {
    Block* block = mBlocks[size_t(b)];
    Block* later = TakeSpare();
    std::copy(block->items + BlockItems, block->items + block->size, later->items);
    later->size = block->size - BlockItems;
    for (int32_t i = 0; i < later->size; i++) later->weight += Weight::Of(later->items[i]);
    block->size = BlockItems;
    if (b + 1 < int32_t(mBlocks.size())) {
      block->weight -= later->weight;
      mBlocks.insert(mBlocks.begin() + b + 1, later);
      Rebuild();
      return;
    }
    // A block added at the end (a list growing there): the trees take one
    // more node, summing the nodes it covers, instead of being built again.
    AddToTrees(b, -later->size, -later->weight);
    mBlocks.push_back(later);
    const int32_t node = int32_t(mBlocks.size());
    int64_t size = later->size, weight = later->weight;
    for (int32_t j = node - 1; j > node - (node & -node); j -= j & -j) {
      size += mSizes[size_t(j)];
      if (Weight::kWeighed) weight += mWeights[size_t(j)];
    }
    mSizes.push_back(int32_t(size));
    if (Weight::kWeighed) mWeights.push_back(weight);
    if (mTopStep * 2 <= node) mTopStep *= 2;
    Forget();
  }
  // Block b + 1's elements go to the end of block b.
  void Join(int32_t b) {
    Block* block = mBlocks[size_t(b)];
    Block* later = mBlocks[size_t(b) + 1];
    std::copy(later->items, later->items + later->size, block->items + block->size);
    block->size += later->size;
    block->weight += later->weight;
    Drop(b + 1);
  }
  // An empty block goes, kept as the spare when there is none.
  void Drop(int32_t b) {
    Block* block = mBlocks[size_t(b)];
    mBlocks.erase(mBlocks.begin() + b);
    if (mSpare)
      delete block;
    else
      mSpare = block;
    Rebuild();
  }

  std::vector<Block*> mBlocks;  // none empty, but the only one
  std::vector<int32_t> mSizes;  // Fenwick trees over the blocks, from 1
  std::vector<int64_t> mWeights;
  int32_t mTopStep = 0;  // the largest power of two up to the block count
  int32_t mCount = 0;
  Block* mSpare = nullptr;  // the room of the next split
  mutable Hint mHint = {-1, 0, 0};
  mutable LastWeight mLast = {-1, 0};
};
