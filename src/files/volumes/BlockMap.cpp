// The block map: records in insertion order with first-match indexes.
#include "files/volumes/BlockMap.h"

#include <algorithm>
#include <utility>

#include "files/volumes/VolumeFormat.h"

// Keeps a record table and, beside it, indexes that store positions in that table, so a change to
// the records must also update them. Appended records pass through the offset and id indexes; a
// new id in place redoes the id index of that record alone; a removal or a changed offset rebuilds
// everything through Reindex. Changes also raise mChanges, and those to existing records are noted
// for a writer that updates its image in part.
template <typename Match>
int32_t BlockMap::Scan(uint32_t start, Match match) const {
  for (uint32_t i = start; i < mRecords.size(); i++) {
    if (match(mRecords[i])) return int32_t(i);
  }
  return -1;
}

int32_t BlockMap::IndexOfOffset(uint32_t offset) const {
  // Records appended at growing offsets, the usual case, form a sorted prefix.
  auto end = mRecords.begin() + long(mSortedPrefix);
  auto at = std::lower_bound(mRecords.begin(), end, offset, [](const Record& r, uint32_t o) { return r.offset < o; });
  // The sorted records come before all those in mByOffset, so a hit here is the first match.
  if (at != end && at->offset == offset) return int32_t(at - mRecords.begin());
  const uint32_t* found = mByOffset.Lookup(offset);
  return found ? int32_t(*found) : -1;
}

// Takes the records that do not lengthen the sorted prefix. With offsets 100, 200, 150, 300 the
// prefix stops at 2 records, and both 150 and 300 come here, since 300 no longer stands right
// after the prefix.
void BlockMap::IndexUnsortedOffset(uint32_t index) {
  const Record& r = mRecords[index];
  uint32_t* first;
  if (r.offset == 0 || IndexOfOffset(r.offset) >= 0 || !mByOffset.Insert(r.offset, index, &first)) mDuplicates++;
}

void BlockMap::IndexId(uint32_t index) {
  const Record& r = mRecords[index];
  uint32_t* first;
  if (r.id != 0 && r.sequence == 0 && !mFirstBlocks.Insert(r.id, index, &first)) {
    mDuplicates++;
    // SetIdAtPosition can index a record that lies before the stored one; the lower index must win
    // to keep lookups first-match.
    if (index < *first) *first = index;
  }
  if (r.id == 0) {
    mFreeCount++;
    if (r.sequence == 0) mFree.insert(index);
  }
}

// Must run while the record still holds its old id and sequence, since these tell which index
// entries to drop.
void BlockMap::UnindexId(uint32_t index) {
  const Record& r = mRecords[index];
  // The next record of the same first block takes the place of this one.
  uint32_t* first = r.id != 0 && r.sequence == 0 ? mFirstBlocks.Lookup(r.id) : nullptr;
  if (first && *first == index) {
    int32_t next = mDuplicates ? Scan(index + 1, [&](const Record& o) { return o.id == r.id && o.sequence == 0; }) : -1;
    if (next < 0) mFirstBlocks.Erase(r.id); else *first = uint32_t(next);
  }
  if (r.id == 0) {
    mFreeCount--;
    mFree.erase(index);
  }
}

void BlockMap::Reindex() {
  mByOffset.Clear();
  mFirstBlocks.Clear();
  mFree.clear();
  mSortedPrefix = 0;
  mDuplicates = 0;
  mFreeCount = 0;
  for (uint32_t i = 0; i < mRecords.size(); i++) {
    IndexOffset(i);
    IndexId(i);
  }
}

void BlockMap::Add(uint32_t id, uint32_t offset, uint32_t sequence) {
  mRecords.push_back({offset, id, sequence});
  IndexOffset(uint32_t(mRecords.size() - 1));
  IndexId(uint32_t(mRecords.size() - 1));
  mChanges++;
}

// The last offset is computed in 64 bits: a run whose offsets would wrap past UINT32_MAX is not
// sorted and goes through IndexOffset record by record.
void BlockMap::AddRun(uint32_t id, uint32_t offset, uint32_t length, uint32_t sequence, uint32_t count) {
  mRecords.MakeRoom(count);
  uint32_t first = uint32_t(mRecords.size());
  // Blocks laid end to end after the sorted records, at greater offsets, only
  // lengthen them: none of the run goes through the offset index.
  bool sorted = count > 0 && length > 0 && mSortedPrefix == first &&
                (first == 0 || mRecords[first - 1].offset < offset) &&
                uint64_t(offset) + uint64_t(length) * (count - 1) <= UINT32_MAX;
  Record* added = mRecords.ExtendInRoom(count);
  for (uint32_t i = 0; i < count; i++, offset += length) added[i] = {offset, id, sequence + i};
  if (sorted) {
    mSortedPrefix += count;
  } else {
    for (uint32_t i = 0; i < count; i++) IndexOffset(first + i);
  }
  // Only free blocks and files' first blocks (sequence 0) are indexed by id.
  if (id == 0) {
    for (uint32_t i = 0; i < count; i++) IndexId(first + i);
  } else if (uint32_t zero = 0 - sequence; zero < count) {
    // zero is the place in the run where the sequence is 0: place 0 for a start of 0, place 2 for
    // a start of 0xFFFFFFFE. A start of 5 gives 0xFFFFFFFB, beyond a run of ordinary length.
    IndexId(first + zero);
  }
  mChanges += count;
}

// The offset stays the same, so only the id index needs redoing.
void BlockMap::SetIdAtPosition(uint32_t offset, uint32_t id, int64_t sequence) {
  int32_t index = IndexOfOffset(offset);
  if (index < 0) return;
  UnindexId(uint32_t(index));
  mRecords[size_t(index)].id = id;
  if (sequence != -1) mRecords[size_t(index)].sequence = uint32_t(sequence);
  NoteRecordChange(size_t(index));
  IndexId(uint32_t(index));
  mChanges++;
}

int32_t BlockMap::Find(uint32_t id, int64_t* offset, int32_t start, uint32_t sequence) const {
  *offset = -1;
  if (start < 0) return -1;
  int32_t index = -1;
  if (id == 0 && sequence == 0) {
    auto at = mFree.lower_bound(uint32_t(start));
    if (at != mFree.end()) index = int32_t(*at);
  } else if (sequence == 0) {
    const uint32_t* found = mFirstBlocks.Lookup(id);
    if (found) {
      index = int32_t(*found);
      if (index < start) {
        // The first such record lies before start, so only a duplicate can follow; with none
        // counted, the scan is spared.
        index = mDuplicates ? Scan(uint32_t(start), [&](const Record& r) { return r.id == id && r.sequence == 0; }) : -1;
      }
    }
  } else {
    index = Scan(uint32_t(start), [&](const Record& r) { return r.id == id && r.sequence == sequence; });
  }
  if (index >= 0) *offset = mRecords[size_t(index)].offset;
  return index;
}

int64_t BlockMap::IdAtPosition(uint32_t offset) const {
  int32_t index = IndexOfOffset(offset);
  return index < 0 ? -1 : int64_t(mRecords[size_t(index)].id);
}

// Later records each move down one index, which makes stored positions stale, hence the full
// Reindex and the note from index on. When shrinking, 40 records keep 48 slots.
void BlockMap::Remove(uint32_t index) {
  mRecords.erase(index);
  NoteChangeAt(index);
  // Shrinks the array when fewer than half of its slots are used.
  if (mRecords.size() < mRecords.capacity() / 2) mRecords.Resize(mRecords.size() / 16 * 16 + 16);
  Reindex();
  mChanges++;
}

void BlockMap::RemoveById(uint32_t id) {
  for (uint32_t i = 0; i < mRecords.size(); i++) {
    if (mRecords[i].id == id) return Remove(i);
  }
}

void BlockMap::RemoveAtPosition(uint32_t offset) {
  int32_t index = IndexOfOffset(offset);
  if (index >= 0) Remove(uint32_t(index));
}

// Matches on the id alone, whatever the sequence. The new offset may break the growing order of
// the sorted prefix, so the indexes are rebuilt, but no record moves and one note is enough.
void BlockMap::SetPositionForId(uint32_t id, uint32_t offset, uint32_t sequence) {
  int32_t index = Scan(0, [&](const Record& r) { return r.id == id; });
  if (index < 0) return;
  mRecords[size_t(index)].offset = offset;
  mRecords[size_t(index)].sequence = sequence;
  NoteRecordChange(size_t(index));
  Reindex();
  mChanges++;
}

void BlockMap::Clear() {
  mRecords.clear();
  NoteChangeAt(0);
  Reindex();
  mChanges++;
}

void BlockMap::NoteRecordChange(size_t index) {
  // Records from mFirstChanged on already count as changed.
  if (index >= mFirstChanged) return;
  mChanged.push_back(uint32_t(index));
  // A long session of changes between saves keeps one note a record.
  if (mChanged.size() > 2 * mRecords.size() + 64) {
    std::sort(mChanged.begin(), mChanged.end());
    mChanged.erase(std::unique(mChanged.begin(), mChanged.end()), mChanged.end());
  }
}

std::vector<uint32_t> BlockMap::ChangedBefore(size_t end) {
  // A removal may have lowered mFirstChanged below indexes noted earlier; those are left out, as
  // the caller treats everything from FirstChanged on as changed.
  end = std::min(end, FirstChanged());
  std::sort(mChanged.begin(), mChanged.end());
  mChanged.erase(std::unique(mChanged.begin(), mChanged.end()), mChanged.end());
  return std::vector<uint32_t>(mChanged.begin(), std::lower_bound(mChanged.begin(), mChanged.end(), uint32_t(end)));
}

void BlockMap::Replace(BlockMap&& other) {
  // The move overwrites mChanges with the other map's count, which could equal one a writer has
  // already seen; counting on from the old value keeps it growing.
  uint64_t changes = mChanges + 1;
  *this = std::move(other);
  mChanges = changes;
  NoteChangeAt(0);
}

std::vector<uint8_t> BlockMap::Serialize(size_t prefix) const {
  std::vector<uint8_t> bytes(prefix + 8 + 12 * mRecords.size());
  uint8_t* image = bytes.data() + prefix;
  StoreBE32(image, kBlockMapTag);
  StoreBE32(image + 4, uint32_t(mRecords.size()));
  EncodeRecords(0, mRecords.size(), image + 8);
  return bytes;
}

void BlockMap::EncodeRecords(size_t from, size_t count, uint8_t* out) const {
  // The records through a pointer of their own: through the table, every value
  // would load its storage again, since the stores through out may change it.
  const Record* record = mRecords.begin() + from;
  for (const Record* end = record + count; record < end; record++, out += 12) {
    StoreBE32(out, record->offset);
    StoreBE32(out + 4, record->id);
    StoreBE32(out + 8, record->sequence);
  }
}

bool BlockMap::Deserialize(const uint8_t* image, size_t size, int64_t diskLength) {
  Clear();
  if (!image || size < 8 || LoadBE32(image) != kBlockMapTag) return false;
  uint32_t count = LoadBE32(image + 4);
  // Divides the size rather than multiplying the count, so a huge count cannot overflow: 32 bytes
  // hold (32 - 8) / 12 = 2 records.
  if ((size - 8) % 12 != 0 || (size - 8) / 12 != count) return false;
  mRecords.MakeRoom(count);
  for (const uint8_t* p = image + 8; p < image + size; p += 12) {
    // Add indexes each accepted record at once, so IndexOfOffset finds a repeat among the records
    // before this one.
    uint32_t offset = LoadBE32(p);
    if (offset < kFirstBlockOffset || int64_t(offset) + kMinBlockLength > diskLength ||
        IndexOfOffset(offset) >= 0) {
      Clear();
      return false;
    }
    Add(LoadBE32(p + 4), offset, LoadBE32(p + 8));
  }
  // The image read is this map's image.
  MarkSaved();
  return true;
}
