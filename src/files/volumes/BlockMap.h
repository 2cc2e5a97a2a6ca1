// The in-memory index of a volume's blocks: one record {offset, file id, sequence}
// per block in insertion order, the count of free blocks (file id 0), and the
// big-endian image kept in the block-map file. Lookups answer the first matching
// record in insertion order, through indexes by offset, of the files' first
// blocks and of the free records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <set>
#include <vector>

#include "files/volumes/FlatIndex.h"
#include "files/volumes/RecordTable.h"

class BlockMap {
 public:
  struct Record {
    uint32_t offset;
    uint32_t id;
    uint32_t sequence;
  };

  void Add(uint32_t id, uint32_t offset, uint32_t sequence);
  // count records of blocks of the given length laid end to end from offset,
  // with sequences counting up from sequence: the same as count calls of Add.
  void AddRun(uint32_t id, uint32_t offset, uint32_t length, uint32_t sequence, uint32_t count);
  // The first record with that offset gets the id and, unless sequence is -1, the
  // sequence.
  void SetIdAtPosition(uint32_t offset, uint32_t id, int64_t sequence);
  // From index start, the first record with that id and sequence: its index, and
  // its offset in offset; -1 for both when there is none.
  int32_t Find(uint32_t id, int64_t* offset, int32_t start, uint32_t sequence) const;
  // The id of the first record with that offset; -1 when none.
  int64_t IdAtPosition(uint32_t offset) const;
  void RemoveById(uint32_t id);
  void RemoveAtPosition(uint32_t offset);
  // The first record with that id gets the offset and the sequence.
  void SetPositionForId(uint32_t id, uint32_t offset, uint32_t sequence);
  void Clear();
  // Takes the other map's records; counts as one change.
  void Replace(BlockMap&& other);

  // The image: "BMap", the count n, then n records of offset, id and sequence;
  // 8 + 12 * n bytes, big-endian, after prefix bytes left for the caller.
  std::vector<uint8_t> Serialize(size_t prefix = 0) const;
  // Replaces the records with the image's. False (and an empty map) when the image
  // is shorter than 8 bytes, its tag is not "BMap", its count does not match its
  // size, or a record names an offset that cannot hold a block of a volume of
  // diskLength bytes or repeats an offset.
  bool Deserialize(const uint8_t* image, size_t size, int64_t diskLength);
  // count records from index from, as the image holds them (12 bytes each).
  void EncodeRecords(size_t from, size_t count, uint8_t* out) const;
  // The index from which every record may have changed since the last
  // MarkSaved or Deserialize (records moved by a removal, a new map); the ones
  // before it changed only where ChangedBefore tells. Records added since then
  // are not counted as changed.
  size_t FirstChanged() const { return std::min(mFirstChanged, mRecords.size()); }
  // The indexes below end of the records changed in place since then, in order.
  std::vector<uint32_t> ChangedBefore(size_t end);
  // The records as they are now are the ones a writer keeps in its image.
  void MarkSaved() {
    mFirstChanged = mRecords.size();
    mChanged.clear();
  }

  size_t Count() const { return mRecords.size(); }
  size_t FreeCount() const { return mFreeCount; }
  const Record& At(size_t index) const { return mRecords[index]; }
  // Grows with every change, so a writer can tell whether its image is stale.
  uint64_t Changes() const { return mChanges; }

 private:
  // The index of the first record with that offset; -1 when none.
  int32_t IndexOfOffset(uint32_t offset) const;
  void IndexOffset(uint32_t index) {
    // Records appended at growing offsets after the sorted ones only lengthen them.
    if (index == mSortedPrefix && (index == 0 || mRecords[index - 1].offset < mRecords[index].offset)) {
      mSortedPrefix++;
    } else {
      IndexUnsortedOffset(index);
    }
  }
  void IndexUnsortedOffset(uint32_t index);
  void IndexId(uint32_t index);
  void UnindexId(uint32_t index);
  // The first record from index start whose key passes the test; -1 when none.
  template <typename Match>
  int32_t Scan(uint32_t start, Match match) const;
  void Reindex();
  void Remove(uint32_t index);

  RecordTable<Record> mRecords;
  // The first record of each offset: the leading records whose offsets grow
  // (blocks appended in order) are found by binary search, the others through
  // mByOffset. The first record of each file's first block (sequence 0), the only
  // ones looked up by id, through mFirstBlocks. Both keys are unique in a sound
  // volume; mDuplicates counts the records that found their key taken, and only
  // while it is not 0 do lookups past the first record scan.
  size_t mSortedPrefix = 0;
  FlatIndex mByOffset;
  FlatIndex mFirstBlocks;
  size_t mDuplicates = 0;
  // The free records with sequence 0, which block allocation walks in order.
  std::set<uint32_t> mFree;
  size_t mFreeCount = 0;
  uint64_t mChanges = 0;
  // The records before this index are unchanged since the last MarkSaved or
  // Deserialize, but for the ones listed in mChanged (unsorted, perhaps twice).
  size_t mFirstChanged = 0;
  std::vector<uint32_t> mChanged;
  // Every record from index on may have changed.
  void NoteChangeAt(size_t index) { mFirstChanged = std::min(mFirstChanged, index); }
  // The record at index changed in place.
  void NoteRecordChange(size_t index);
};
