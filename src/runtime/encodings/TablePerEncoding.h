// A table kept per encoding code, built at the encoding's first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Every code that has a converter and is not Unicode lies below kSlots: a code
// from there up has no table of its own.
template <typename Table>
class TablePerEncoding {
 public:
  static constexpr uint32_t kSlots = 0x1000;
  using Builder = const Table* (*)(uint32_t encoding);

  // `shared` is a table that is no one build's own (a mark for "nothing"), or nil.
  // Constant: a set kept at file scope is ready before any initializer runs.
  constexpr TablePerEncoding(Builder build, const Table* shared) : mBuild(build), mShared(shared) {}
  TablePerEncoding(const TablePerEncoding&) = delete;
  TablePerEncoding& operator=(const TablePerEncoding&) = delete;

  // The table of the encoding (below kSlots). The build runs outside the lock,
  // so that it may read other tables; two threads may build one at once, and
  // the first to finish keeps its table while the other's is freed (never the
  // shared one). A table kept is never freed.
  const Table& Of(uint32_t encoding) {
    const Table* table = mSlots[encoding].load(std::memory_order_acquire);
    if (table) return *table;
    const Table* built = mBuild(encoding);
    std::lock_guard<std::mutex> lock(mKeeping);
    table = mSlots[encoding].load(std::memory_order_relaxed);
    if (table) {
      if (built != table && built != mShared) delete built;
      return *table;
    }
    mSlots[encoding].store(built, std::memory_order_release);
    return *built;
  }

 private:
  Builder mBuild;
  const Table* mShared;
  std::mutex mKeeping;
  std::atomic<const Table*> mSlots[kSlots] = {};
};
