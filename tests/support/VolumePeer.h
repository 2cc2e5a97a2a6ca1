// An independent reader and writer of the virtual-volume file format, for tests:
// it shares no code with the product. The reader walks every block from the
// start, follows each file's chain from its first block, and reads the catalogue
// into a tree; the writer lays a tree out in any of the three versions, with small
// blocks whose chains interleave.
#pragma once

#include <cmath>
#include <cstdint>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peer {

using Bytes = std::vector<uint8_t>;

// One item of a tree: a folder has children, a file has data.
struct Item {
  std::string name;
  uint32_t type = 0x3F3F3F3F;
  bool folder = false;
  Bytes data;
  std::vector<Item> children;
  double created = 0;
  double modified = 0;
};

// Folders are told from files by this type alone: Write stores it in place of a folder's own type,
// and ReadItem treats whatever carries it as a folder.
constexpr uint32_t kFold = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';

// Nothing here checks bounds, so a caller must know that at + 4 bytes exist. The bytes 00 00 01 02
// give 258 when big is true and 0x02010000 when it is false.
inline uint32_t Get32(const Bytes& b, size_t at, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= uint32_t(b[at + i]) << (big ? 24 - 8 * i : 8 * i);
  return v;
}
inline void Put32(Bytes& b, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (big ? 24 - 8 * i : 8 * i));
}
inline double GetDouble(const Bytes& b, size_t at, bool big) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; i++) bits |= uint64_t(b[at + i]) << (big ? 56 - 8 * i : 8 * i);
  double d;
  memcpy(&d, &bits, 8);
  return d;
}
inline void PutDouble(Bytes& b, size_t at, double d, bool big) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; i++) b[at + i] = uint8_t(bits >> (big ? 56 - 8 * i : 8 * i));
}

struct Block {
  size_t offset;
  uint32_t id;
  uint32_t sequence;
  // Counts the whole block: 28 bytes of header, the data and the 4-byte end tag, so 32 is the
  // length of a block without data.
  size_t length;
  // An offset from the start of the volume, like the field offset; 0 ends the chain.
  size_t next;
};

// The reader. Every check failing leaves ok false.
class Reader {
 public:
  // Walks the blocks by their lengths alone, without following chains. A failed check returns with
  // ok still false, though blocks passed before it stay in mBlocks.
  explicit Reader(Bytes bytes) : mBytes(std::move(bytes)) {
    if (mBytes.size() < 8 || Get32(mBytes, 0, true) != 0x56465376) return;
    mVersion = int32_t(Get32(mBytes, 4, true));
    if (mVersion < 1 || mVersion > 3) return;
    size_t at = 8;
    while (at + 32 <= mBytes.size()) {
      if (Get32(mBytes, at, true) != 0x426C6B53) return;
      // In version 1 the doubles of a block header are little-endian while its integers are
      // big-endian; from version 2 both are big-endian.
      double length = GetDouble(mBytes, at + 12, mVersion != 1);
      double next = GetDouble(mBytes, at + 20, mVersion != 1);
      // Negated comparisons also refuse NaN. The lower bound keeps the walk moving forward, and
      // the upper one keeps the end tag read below inside the file.
      if (!(length >= 32) || length != std::floor(length) || length > double(mBytes.size() - at)) return;
      // Only the range is checked here; whether a block really starts at that offset is settled in
      // Chain, once all blocks are known.
      if (!(next >= 0) || next != std::floor(next) || next > double(mBytes.size())) return;
      if (Get32(mBytes, at + size_t(length) - 4, true) != 0x426C6B45) return;
      mBlocks[at] = {at, Get32(mBytes, at + 4, true), Get32(mBytes, at + 8, true), size_t(length), size_t(next)};
      at += size_t(length);
    }
    // Fewer than 32 bytes left over end the loop short of the file's size, which counts as damage.
    ok = at == mBytes.size();
  }

  bool ok = false;
  int32_t version() const { return mVersion; }
  const std::map<size_t, Block>& blocks() const { return mBlocks; }
  // The counter is the first data word of the block at offset 8: 8 + 28 = 36.
  uint32_t NextId() const { return Get32(mBytes, 36, true); }

  // The chain of a numbered file, from its block with sequence 0.
  std::optional<std::vector<Block>> Chain(uint32_t id) const {
    const Block* first = nullptr;
    for (const auto& [offset, block] : mBlocks) {
      if (block.id == id && block.sequence == 0) {
        first = &block;
        break;
      }
    }
    if (!first) return std::nullopt;
    std::vector<Block> chain{*first};
    while (chain.back().next != 0) {
      auto found = mBlocks.find(chain.back().next);
      // A chain may not leave its file, and one that outgrows the number of blocks must have
      // looped, so this test also ends the walk over a cycle.
      if (found == mBlocks.end() || found->second.id != id || chain.size() > mBlocks.size()) return std::nullopt;
      chain.push_back(found->second);
    }
    return chain;
  }

  // Joins the data of the chain's blocks. The unused tail of the last block is included, so
  // callers cut the result by a length stored in the content.
  std::optional<Bytes> File(uint32_t id) const {
    auto chain = Chain(id);
    if (!chain) return std::nullopt;
    Bytes out;
    for (const Block& b : *chain) out.insert(out.end(), mBytes.begin() + b.offset + 28, mBytes.begin() + b.offset + b.length - 4);
    return out;
  }

  // The map image kept in file 1: its records, or nothing when it is empty.
  std::optional<std::vector<std::array<uint32_t, 3>>> MapRecords() const;

  // The tree from the root folder.
  std::optional<Item> Tree() const { return ReadItem(2, 0); }

 private:
  std::optional<Item> ReadItem(uint32_t id, int depth) const {
    auto file = File(id);
    // Catalogue values turn big-endian only in version 3, unlike the block header doubles, which
    // do so in version 2.
    bool big = mVersion > 2;
    // An item starts with a 256-byte record. The depth limit ends the recursion when a folder
    // lists itself or one of its ancestors.
    if (!file || file->size() < 256 || depth > 64) return std::nullopt;
    const Bytes& f = *file;
    Item item;
    double length = GetDouble(f, 0, big);
    item.type = Get32(f, 8, big);
    item.created = GetDouble(f, 16, big);
    item.modified = GetDouble(f, 24, big);
    item.name = std::string(reinterpret_cast<const char*>(f.data() + 32), strnlen(reinterpret_cast<const char*>(f.data() + 32), 224));
    if (item.type == kFold) {
      item.folder = true;
      uint32_t count = Get32(f, 256, big);
      // Checked before the loop so that a damaged count cannot read past the end. Three children
      // need 260 + 12 = 272 bytes and a stored length of at least 16.
      if (f.size() < 260 + 4 * size_t(count) || !(length >= 4.0 + 4 * count)) return std::nullopt;
      for (uint32_t i = 0; i < count; i++) {
        uint32_t child = Get32(f, 260 + 4 * i, big);
        auto sub = ReadItem(child, depth + 1);
        // The link must hold both ways: the child's record names its parent at offset 12.
        // File(child) has a value here because ReadItem has just read it.
        if (!sub || Get32(*File(child), 12, big) != id) return std::nullopt;
        item.children.push_back(*sub);
      }
    } else {
      if (!(length >= 0) || length > double(f.size() - 256)) return std::nullopt;
      item.data.assign(f.begin() + 256, f.begin() + 256 + size_t(length));
    }
    return item;
  }

  Bytes mBytes;
  int32_t mVersion = 0;
  std::map<size_t, Block> mBlocks;
};

inline std::optional<std::vector<std::array<uint32_t, 3>>> Reader::MapRecords() const {
  auto file = File(1);
  if (!file || file->size() < 8) return std::nullopt;
  // The size covers the tag, the count and the records: five records make 8 + 60 = 68. A map
  // written as empty has size 0 and yields nothing. These words are big-endian in every version.
  uint32_t size = Get32(*file, 4, true);
  if (size < 8 || file->size() < 8 + size_t(size) || Get32(*file, 8, true) != 0x424D6170) return std::nullopt;
  uint32_t n = Get32(*file, 12, true);
  if (size != 8 + 12 * n) return std::nullopt;
  std::vector<std::array<uint32_t, 3>> records;
  for (uint32_t i = 0; i < n; i++) {
    size_t at = 16 + 12 * size_t(i);
    records.push_back({Get32(*file, at, true), Get32(*file, at + 4, true), Get32(*file, at + 8, true)});
  }
  return records;
}

// The writer: the tree's items get ids 2, 3, ... in depth-first order; each item's
// bytes go into blocks of dataPerBlock bytes laid out round-robin across items, so
// that chains interleave. withMap false leaves the map empty (size 0).
inline Bytes Write(const Item& root, int32_t version, size_t dataPerBlock = 200, bool withMap = true) {
  bool bigValues = version > 2;
  bool bigDoubles = version != 1;
  struct Numbered {
    uint32_t id;
    Bytes bytes;
  };
  std::vector<Numbered> files;
  // Depth-first numbering; the record of each item needs its children's ids.
  std::function<uint32_t(const Item&, uint32_t)> add = [&](const Item& item, uint32_t parent) -> uint32_t {
    // The id is the index in files plus 2, and the entry is added before the children are
    // numbered, so a parent's id is lower than those of its descendants.
    uint32_t id = uint32_t(files.size()) + 2;
    files.push_back({id, Bytes(256, 0)});
    std::vector<uint32_t> childIds;
    for (const Item& child : item.children) childIds.push_back(add(child, id));
    // Taken only after the recursion, because adding children can reallocate files and would leave
    // an earlier reference dangling.
    Bytes& b = files[id - 2].bytes;
    PutDouble(b, 0, item.folder ? 4.0 + 4 * childIds.size() : double(item.data.size()), bigValues);
    Put32(b, 8, item.folder ? kFold : item.type, bigValues);
    Put32(b, 12, parent, bigValues);
    PutDouble(b, 16, item.created, bigValues);
    PutDouble(b, 24, item.modified, bigValues);
    // The name field has 224 bytes; copying at most 223 keeps a terminating zero.
    memcpy(b.data() + 32, item.name.data(), std::min<size_t>(item.name.size(), 223));
    if (item.folder) {
      b.resize(260 + 4 * childIds.size());
      Put32(b, 256, uint32_t(childIds.size()), bigValues);
      for (size_t i = 0; i < childIds.size(); i++) Put32(b, 260 + 4 * i, childIds[i], bigValues);
    } else {
      b.insert(b.end(), item.data.begin(), item.data.end());
    }
    return id;
  };
  add(root, 0);

  // Block order: one block of each file in turn.
  std::vector<std::pair<size_t, uint32_t>> order;  // (file index, sequence)
  // With 200 bytes a block, files of 456 and 264 bytes come out as (0,0), (1,0), (0,1), (1,1),
  // (0,2).
  for (uint32_t seq = 0;; seq++) {
    bool any = false;
    for (size_t f = 0; f < files.size(); f++) {
      if (seq * dataPerBlock < files[f].bytes.size() || seq == 0) {
        order.push_back({f, seq});
        any = true;
      }
    }
    if (!any) break;
  }
  // One more than the blocks in order, since the map also lists the block it lives in.
  size_t records = order.size() + 1;
  // The next id and the size take 8 bytes, the tag and count 8 more. Six records give 88 bytes of
  // data and a block of 120, so the first item block starts at 128.
  size_t mapData = withMap ? 8 + 8 + 12 * records : 8;
  size_t mapBlock = 32 + mapData;
  size_t blockLength = dataPerBlock + 32;
  // Zero-filled, so the padding of last blocks and the size of an omitted map need no writing.
  Bytes out(8 + mapBlock + order.size() * blockLength, 0);
  Put32(out, 0, 0x56465376, true);
  Put32(out, 4, uint32_t(version), true);
  auto header = [&](size_t at, uint32_t id, uint32_t seq, size_t length, size_t next) {
    Put32(out, at, 0x426C6B53, true);
    Put32(out, at + 4, id, true);
    Put32(out, at + 8, seq, true);
    PutDouble(out, at + 12, double(length), bigDoubles);
    PutDouble(out, at + 20, double(next), bigDoubles);
    Put32(out, at + length - 4, 0x426C6B45, true);
  };
  header(8, 1, 0, mapBlock, 0);
  // Ids 2 up to files.size() + 1 are taken; a root with two files leaves 5 as the next.
  Put32(out, 36, uint32_t(files.size()) + 2, true);
  // All offsets are settled before any header is written, because a block's header needs the place
  // of its successor.
  std::map<std::pair<size_t, uint32_t>, size_t> where;
  for (size_t i = 0; i < order.size(); i++) where[order[i]] = 8 + mapBlock + i * blockLength;
  if (withMap) {
    Put32(out, 40, uint32_t(8 + 12 * records), true);
    Put32(out, 44, 0x424D6170, true);
    Put32(out, 48, uint32_t(records), true);
    // The first record describes the map's own block: offset 8, file 1, sequence 0.
    Put32(out, 52, 8, true);
    Put32(out, 56, 1, true);
    Put32(out, 60, 0, true);
  }
  for (size_t i = 0; i < order.size(); i++) {
    auto [f, seq] = order[i];
    size_t at = where[order[i]];
    auto next = where.find({f, seq + 1});
    header(at, files[f].id, seq, blockLength, next == where.end() ? 0 : next->second);
    size_t from = seq * dataPerBlock;
    size_t n = from < files[f].bytes.size() ? std::min(dataPerBlock, files[f].bytes.size() - from) : 0;
    if (n) memcpy(out.data() + at + 28, files[f].bytes.data() + from, n);
    if (withMap) {
      // Records start at 52, and the map's own takes 12 bytes, so those of the item blocks follow
      // from 64 in the order of their offsets.
      size_t r = 64 + 12 * i;
      Put32(out, r, uint32_t(at), true);
      Put32(out, r + 4, files[f].id, true);
      Put32(out, r + 8, seq, true);
    }
  }
  return out;
}

}  // namespace peer
