// The storage kept between record tables.
#include "files/volumes/RecordTable.h"

#include <mutex>
#include <utility>

namespace record_table_detail {
namespace {

// Storage kept only when large (small blocks stay in the allocator's own heap)
// and not so large that holding it on to would matter: the table of a volume of
// about 600 MB of 1 KiB blocks.
constexpr size_t kMinSpareBytes = size_t(256) << 10;
constexpr size_t kMaxSpareBytes = size_t(8) << 20;

struct Spare {
  std::mutex lock;
  void* storage = nullptr;
  size_t bytes = 0;
};

// Never destroyed: tables in static objects may be let go after it would be.
Spare& TheSpare() {
  static Spare* spare = new Spare;
  return *spare;
}

}  // namespace

void* TakeSpare(size_t least, size_t* bytes) {
  Spare& spare = TheSpare();
  std::lock_guard<std::mutex> hold(spare.lock);
  if (!spare.storage || spare.bytes < least) return nullptr;
  void* storage = spare.storage;
  *bytes = spare.bytes;
  spare.storage = nullptr;
  spare.bytes = 0;
  return storage;
}

void Release(void* storage, size_t bytes) {
  if (!storage) return;
  if (bytes >= kMinSpareBytes && bytes <= kMaxSpareBytes) {
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> hold(spare.lock);
    if (bytes > spare.bytes) {
      std::swap(storage, spare.storage);
      spare.bytes = bytes;
    }
  }
  std::free(storage);
}

}  // namespace record_table_detail
