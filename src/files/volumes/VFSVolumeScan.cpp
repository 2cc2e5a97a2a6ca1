// The walk of a volume's blocks from the start: how the block map is made anew,
// how the walk passes over bytes that hold no block, and what becomes of the
// bytes after the last whole block. Recovery only acts on what it read: bytes
// are dropped only when they read as a write of new blocks cut short, and the
// walk picks up again only where whole blocks go on further than a write cut
// short could reach, so a block image inside a file's data is never taken for
// a block.
#include <algorithm>
#include <cstring>
#include <utility>

#include "files/volumes/VFSVolume.h"

namespace {

// How far past bytes that hold no block the blocks are searched for when no
// map read from the volume tells where they go on, in spans of one write.
constexpr int64_t kDamageSearchSpans = 16;

}  // namespace

struct VFSVolume::BlockWalk {
  std::vector<BlockMap::Record> blocks;
  int64_t end = 0;  // where the last block ends, or the start when there is none
};

bool VFSVolume::WholeBlockAt(int64_t offset, const BlockHeader& header, BlockHeader* next, bool* nextValid) {
  *nextValid = false;
  int64_t end = offset + int64_t(header.mBlockLength);
  // The block's end tag and the next header are read together: one read a block.
  uint8_t raw[kBlockTrailerSize + kBlockHeaderSize];
  bool withNext = end + kMinBlockLength <= mDiskLength;
  if (!ReadAt(end - kBlockTrailerSize, raw, withNext ? int32_t(sizeof raw) : kBlockTrailerSize)) return false;
  if (withNext) {
    next->Decode(raw + kBlockTrailerSize, mVersion != 1);
    *nextValid = next->mTag == kBlockStartTag && WholeIn(next->mBlockLength, kMinBlockLength, double(mDiskLength - end));
  }
  // A block without its end tag was cut short by a write that never finished,
  // unless the next block follows it where it says it ends.
  return LoadBE32(raw) == kBlockEndTag || end == mDiskLength || *nextValid;
}

int64_t VFSVolume::NextBlockTag(int64_t from, int64_t before) {
  constexpr int32_t kChunk = 65536;
  uint8_t chunk[kChunk];
  BlockHeader header;
  for (int64_t at = std::max(from, kFirstBlockOffset); at + kMinBlockLength <= mDiskLength && at < before;) {
    int32_t n = int32_t(std::min<int64_t>(kChunk, mDiskLength - at));
    if (!ReadAt(at, chunk, n)) return -1;
    // The tag's first byte is looked for with memchr: most bytes searched are
    // a damaged stretch or a file's data.
    int32_t last = int32_t(std::min<int64_t>(n - 4, before - 1 - at));
    for (int32_t i = 0; i <= last; i++) {
      const void* found = memchr(chunk + i, kBlockStartTag >> 24, size_t(last - i + 1));
      if (!found) break;
      i = int32_t(static_cast<const uint8_t*>(found) - chunk);
      if (LoadBE32(chunk + i) == kBlockStartTag && ReadHeader(at + i, &header)) return at + i;
      if (mReadFailed) return -1;
    }
    at += n - 3;
  }
  return -1;
}

bool VFSVolume::WalkBlocks(int64_t offset, BlockWalk* walk) {
  walk->blocks.clear();
  walk->end = offset;
  BlockHeader header;
  BlockHeader next;
  bool have = ReadHeader(offset, &header);
  while (have && !mReadFailed) {
    bool nextValid = false;
    if (!WholeBlockAt(offset, header, &next, &nextValid)) break;
    walk->blocks.push_back({uint32_t(offset), header.mFileID, header.mFileID ? header.mSequence : 0});
    offset += int64_t(header.mBlockLength);
    walk->end = offset;
    header = next;
    have = nextValid;
  }
  return !mReadFailed;
}

bool VFSVolume::Resynchronise(int64_t stretch, const std::vector<uint32_t>& known, BlockWalk* walk, bool* settled) {
  // A write cut short is one run of new blocks: within its span a block tag
  // may lie in a file's data, and whole blocks that stop short of the end
  // within that span may be images inside the data. The first such run is
  // given unsettled: it holds only if the walk picks up again after it.
  *settled = true;
  int64_t before = stretch + WriteSpan();
  for (int64_t at = NextBlockTag(stretch + 1, before); at >= 0; at = NextBlockTag(at + 1, before)) {
    if (!WalkBlocks(at, walk)) return false;
    if (walk->blocks.empty()) continue;
    *settled = walk->end == mDiskLength || walk->end - at > WriteSpan();
    return true;
  }
  if (mReadFailed) return false;
  // A longer stretch (damage) is not searched through while the map read from
  // the volume tells where blocks go on: the walk goes on at the blocks it
  // knew after the stretch. Without one, the search goes on for as many bytes
  // as damage commonly spans, not through a whole large file of something else.
  for (auto at = std::upper_bound(known.begin(), known.end(), uint32_t(stretch)); at != known.end(); ++at) {
    if (!WalkBlocks(*at, walk)) return false;
    if (!walk->blocks.empty()) return true;
  }
  if (mMapLoaded) return false;
  int64_t further = stretch + kDamageSearchSpans * WriteSpan();
  for (int64_t at = NextBlockTag(before, further); at >= 0; at = NextBlockTag(at + 1, further)) {
    if (!WalkBlocks(at, walk)) return false;
    if (walk->end == mDiskLength || walk->end - at > WriteSpan()) return true;
  }
  return false;
}

bool VFSVolume::RebuildBlockMap() {
  mReadFailed = false;
  BlockMap rebuilt;
  BlockWalk walk;
  // The offsets of the blocks the map lists now, made when the walk first
  // meets bytes that are no block.
  std::vector<uint32_t> known;
  bool knownMade = false;
  int64_t lastBlock = -1;
  int64_t blocksEnd = kFirstBlockOffset;
  // Short runs found past bytes that are no block, kept until the walk picks up
  // again after them (they are blocks between two damaged stretches) or
  // dropped when it does not (images inside the data of a write cut short).
  std::vector<BlockMap::Record> unsettled;
  bool settled = true;
  for (bool more = WalkBlocks(kFirstBlockOffset, &walk); more;) {
    if (!settled) {
      unsettled.insert(unsettled.end(), walk.blocks.begin(), walk.blocks.end());
    } else if (!walk.blocks.empty()) {
      for (const BlockMap::Record& r : unsettled) rebuilt.Add(r.id, r.offset, r.sequence);
      unsettled.clear();
      for (const BlockMap::Record& r : walk.blocks) rebuilt.Add(r.id, r.offset, r.sequence);
      lastBlock = walk.blocks.back().offset;
      blocksEnd = walk.end;
    }
    if (walk.end >= mDiskLength) break;
    if (!knownMade) {
      known.reserve(mMap.Count());
      for (size_t i = 0; i < mMap.Count(); i++) known.push_back(mMap.At(i).offset);
      std::sort(known.begin(), known.end());
      knownMade = true;
    }
    more = Resynchronise(walk.end, known, &walk, &settled);
  }
  // A walk cut short by a failed read would forget every block after it.
  if (mReadFailed) return false;
  mMap.Replace(std::move(rebuilt));
  mMapComplete = true;
  SettleTail(lastBlock, blocksEnd);
  return true;
}

void VFSVolume::SettleTail(int64_t lastBlock, int64_t blocksEnd) {
  int64_t tail = mDiskLength - blocksEnd;
  if (tail > 0 && tail <= WriteSpan() && blocksEnd >= kFirstBlockOffset) {
    // A write of new blocks starts with the first one's header tag.
    uint8_t tag[4];
    uint8_t start[4];
    StoreBE32(start, kBlockStartTag);
    int32_t n = int32_t(std::min<int64_t>(tail, 4));
    if (!ReadAt(blocksEnd, tag, n) || memcmp(tag, start, size_t(n)) != 0) return;
    // The first new block goes over the cut bytes, and no read reaches them.
    mDiskLength = blocksEnd;
    mTornTail = true;
  }
  EndCutLink(lastBlock);
}

void VFSVolume::EndCutLink(int64_t lastBlock) {
  // The blocks of one write link each to the next: a write cut short leaves the
  // last whole block before the cut linking past the blocks. Its chain ends there
  // now, before another file's new block can take the place it links to.
  BlockHeader header;
  if (lastBlock < kFirstBlockOffset || !ReadHeader(lastBlock, &header) || header.mFileID == 0 ||
      header.mNextBlock < double(mDiskLength)) {
    return;
  }
  header.mNextBlock = 0;
  if (WriteHeader(lastBlock, header)) mLinks++;
}

bool VFSVolume::CheckMapEnd() {
  // The walk goes on from the block the map places last: in a map saved with
  // every block it ends where that block ends, at the end of the stream.
  int64_t last = kFirstBlockOffset;
  for (size_t i = 0; i < mMap.Count(); i++) last = std::max<int64_t>(last, mMap.At(i).offset);
  mReadFailed = false;
  BlockWalk walk;
  if (!WalkBlocks(last, &walk)) return false;
  if (walk.blocks.size() == 1 && walk.end == mDiskLength) {
    EndCutLink(last);
    return true;
  }
  // Blocks the map lacks, or bytes that are no block: the map was saved before
  // the volume's last changes, and is made anew from the blocks.
  return RebuildBlockMap();
}
