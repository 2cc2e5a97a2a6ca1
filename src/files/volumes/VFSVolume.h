// The block layer of a virtual volume: divides a byte stream into blocks, chains
// blocks into numbered files, keeps the block map, and reads, writes and seeks
// inside numbered files through open-file entries. Every value read from the
// stream is checked before use: a damaged volume makes operations fail, and a
// damaged or stale block map is rebuilt by scanning the blocks.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/volumes/BlockMap.h"
#include "files/volumes/DiskWrites.h"
#include "files/volumes/VolumeFormat.h"

class RandomAccessMechanism;
class VolumeSaver;

class VFSVolume {
 public:
  // Formats a new volume on the stream (emptied first). Nil only for a nil stream
  // (reported through the runtime error alert); otherwise a volume that is valid
  // when every write succeeded.
  static VFSVolume* Create(RandomAccessMechanism* diskFile, bool ownsDisk);
  // Opens the volume on the stream; check IsValid. The volume keeps the stream
  // (and deletes it when it owns it) whether or not it is valid.
  VFSVolume(RandomAccessMechanism* diskFile, bool ownsDisk);
  // Saves the block map, closes the stream, and deletes it when owned.
  virtual ~VFSVolume();
  VFSVolume(const VFSVolume&) = delete;
  VFSVolume& operator=(const VFSVolume&) = delete;

  bool IsValid() const { return mValid; }
  int32_t Version() const { return mVersion; }
  // The stream's last error; 0 when it has none.
  int32_t DiskError() const;
  // Saves the block map and flushes the stream; false when saving or the
  // stream's flush failed (the stream keeps the error).
  bool Flush();
  void SetBlockSizes(int64_t smallest, int64_t newLength, int64_t largest);
  // The shutdown task's work: the task is going; the lengths of files still open
  // are written into their records, and the volume is flushed.
  void SaveAtShutdown(VolumeSaver* saver);

  // A new numbered file of one block: its id, 0 on failure.
  uint32_t CreateFile();
  // Frees every block of the file; fails while the file is open.
  bool DeleteFile(uint32_t id);
  // The index of a new open-file entry at the file's start, -1 on failure. Every
  // entry must be closed with CloseFile.
  int16_t OpenFile(uint32_t id);
  void CloseFile(int16_t index);
  // Positions are bytes of the file's data. A position beyond the end of the
  // file's last block fails.
  bool SeekFile(int16_t index, int64_t position);
  // count: in, the bytes wanted; out, the bytes that arrived. True when all came.
  bool ReadFile(int16_t index, int32_t* count, void* buffer);
  // Writes at the position, adding blocks at the end of the chain as needed.
  bool WriteFile(int16_t index, const void* buffer, int32_t count);
  // One value at the position: big-endian in volumes of version 3, in the host's
  // (little-endian) order in older ones.
  bool WriteFileLong(int16_t index, uint32_t value);
  bool WriteFileDouble(int16_t index, double value);
  bool WriteFileShort(int16_t index, uint16_t value);
  bool ReadFileLong(int16_t index, uint32_t* value);
  bool ReadFileDouble(int16_t index, double* value);
  bool ReadFileShort(int16_t index, uint16_t* value);

  bool SaveBlockMap();
  // The length of a numbered file's data, one for every stream open on it: the
  // first stream gives the recorded length, and the last one's going forgets it.
  struct SharedLength {
    int32_t length = 0;
    int32_t users = 0;
    bool unstored = false;  // changed since a stream last wrote it into the record
  };
  SharedLength* ShareLength(uint32_t id, int32_t recorded);
  void UnshareLength(uint32_t id);
  // Rebuilds the map from the blocks from offset 8: bytes that hold no whole
  // block (a block cut short by a write that never finished, damage) are passed
  // over up to the next block tag, and bytes after the last whole block are
  // where new blocks go. False, with the map kept, when a read of the stream
  // failed.
  bool RebuildBlockMap();
  const BlockMap& Map() const { return mMap; }
  // Grows with every write to the stream, so that a reader can tell whether
  // what it read before may have changed.
  uint64_t Writes() const { return mWrites; }
  // The bytes of a file a new block holds.
  int64_t NewBlockRoom() const { return mNewBlockLength - kMinBlockLength; }
  // Whether catalogue values are stored big-endian (version 3).
  bool BigEndianValues() const { return mVersion > 2; }
  // An upper bound of the number of blocks (each takes at least 32 bytes), which
  // bounds every walk along a chain.
  int64_t MaxBlocks() const { return mDiskLength / kMinBlockLength + 1; }

  static constexpr int32_t kMaxOpenFiles = 32767;

 private:
  // The blocks of a file's chain met so far, in order: where each starts in the
  // volume and the file position of its first data byte. A seek goes straight
  // to the last one at or before its target instead of walking from the first.
  // Kept for every file opened, so that each open of it starts from what the
  // ones before learned; a chain only grows at its end until its file is
  // deleted.
  struct ChainBlock {
    int64_t offset;
    int64_t dataStart;
  };
  struct OpenFileInfo {
    BlockHeader mBlockHeader;
    int64_t mFilePosition = 0;
    int64_t mBlockStart = 0;
    int64_t mPosWithinBlock = kBlockHeaderSize;
    int64_t mFirstBlock = 0;
    int64_t mHops = 0;  // blocks followed from the first block
    // The volume's link count when mBlockHeader was read or written: another
    // entry on the file may since have linked blocks after it.
    uint64_t mLinksSeen = 0;
    bool mInUse = false;
    // The file's known blocks, shared by every entry open on it.
    std::vector<ChainBlock>* mChain = nullptr;
  };

  std::unordered_map<uint32_t, std::vector<ChainBlock>> mChains;  // by file id

  VFSVolume() = default;

  OpenFileInfo* Entry(int16_t index);
  // A read inside the known length that fails sets mReadFailed.
  bool ReadAt(int64_t offset, void* buffer, int32_t count);
  // True only when the bytes reached the stream's file.
  bool WriteAt(int64_t offset, const void* buffer, int32_t count);
  // Around every write: false for bytes outside a volume (nothing written);
  // forgets the kept tail block that the write overlaps.
  bool BeginWrite(int64_t offset, int64_t count);
  // Takes the write's result; after a failure the stream's length, which may
  // have grown by part of the bytes, is the volume's.
  bool EndWrite(int64_t offset, int64_t count, bool written);
  // Flushes the stream: false when its flush stored an error.
  bool FlushDisk();
  // Reads a block header and checks it: the tag, and a whole length of at least 32
  // with the block inside the stream.
  bool ReadHeader(int64_t offset, BlockHeader* header);
  // The header's next offset: 0 at the end of the chain; false unless it is a
  // whole number that leaves room for a block inside the stream.
  bool NextOffset(const BlockHeader& header, int64_t* next) const;
  // Whether the block ends its chain: it links nowhere, or past the blocks (a
  // write of new blocks cut short), where the next block added relinks it.
  bool EndsChain(const BlockHeader& header) const {
    return header.mNextBlock == 0 || header.mNextBlock >= double(mDiskLength);
  }
  bool WriteHeader(int64_t offset, const BlockHeader& header);
  bool FindFirstBlock(uint32_t id, int64_t* offset, BlockHeader* header);
  enum class MapAnswer { kFound, kAbsent, kStale };
  MapAnswer FindFirstBlockInMap(uint32_t id, int64_t* offset, BlockHeader* header);
  // A block for the file: a reusable free block, else one appended (zero-filled).
  // Its header {id, sequence, its length, no next} is written. -1 on failure.
  int64_t AllocateBlock(uint32_t id, uint32_t sequence, int64_t* length);
  // The first free block of a reusable length, given to the file; false when none.
  // A free record whose block is not free on disk shows a stale map: it is rebuilt
  // once and the search starts again.
  bool ReuseFreeBlock(uint32_t id, uint32_t sequence, int64_t* offset, int64_t* length);
  // Appends blocks holding data (count bytes at most, zero-padded; data is nil
  // only when count is 0) at the end of the stream in one write, each with the
  // next one as its successor. The first lead bytes instead fill the rest of the
  // block that ends the stream.
  // writerBlock: the offset of the block the lead bytes go to (-1: none).
  // linked: the lead's block was written whole, its header linking to the run.
  bool AppendBlocks(uint32_t id, uint32_t sequence, const uint8_t* data, int64_t count, int64_t lead,
                    int64_t writerBlock, int64_t* base, int64_t* blocks, bool* linked);
  // Extends the entry's chain at its last block by blocks appended at the end of
  // the stream, holding the next bytes of a write; the first lead bytes fill the
  // last block's room (it must end the stream). The entry moves to the last new
  // block; written receives the bytes stored.
  bool AppendRun(OpenFileInfo* info, const uint8_t* data, int64_t count, int64_t lead, int64_t* written);
  // Moves the entry to the next block of its chain; false at the end or on damage.
  bool NextBlock(OpenFileInfo* info);
  // Whether the entry's block ends its chain. Another entry on the same file
  // may have linked blocks after it: once any link was made since the entry's
  // header was read, the header is read again. False for an entry that failed,
  // and on damage, which fails the entry: a walk on from it fails.
  bool AtChainEnd(OpenFileInfo* info);
  // A block now links to another: every entry reads its header again at its
  // chain's end. The entry that linked keeps its header, which is current.
  void NoteLink(OpenFileInfo* linker) { linker->mLinksSeen = ++mLinks; }
  // Moves the entry to the start of the chain's known block of that index.
  bool JumpToBlock(OpenFileInfo* info, size_t hop);
  // Notes the block the entry just entered, when it extends the known chain.
  void NoteBlock(OpenFileInfo* info);
  bool LoadMap();
  // Whether the block is whole: its end tag is there, or the next block or the
  // end of the stream follows it; next receives the header that follows it when
  // nextValid.
  bool WholeBlockAt(int64_t offset, const BlockHeader& header, BlockHeader* next, bool* nextValid);
  // The offset of the first block header from offset from on, before offset
  // before; -1 when none.
  int64_t NextBlockTag(int64_t from, int64_t before);
  // The whole blocks laid end to end from offset, in walk.
  struct BlockWalk;
  // Walks the whole blocks from offset up to the first bytes that are none (or
  // the end of the stream). False when a read failed.
  bool WalkBlocks(int64_t offset, BlockWalk* walk);
  // Where the walk of the whole blocks goes on after bytes that are no block,
  // starting at stretch: the first block tag within the bytes one write spans
  // from which whole blocks go on (settled when they reach the end of the
  // stream or run longer than one write; unsettled, they hold only if the walk
  // picks up again after them), else the first block the map knew after the
  // stretch, else (when no map was read) a settled tag further on, up to some
  // 32 MiB. False when none (or a read failed).
  bool Resynchronise(int64_t stretch, const std::vector<uint32_t>& known, BlockWalk* walk, bool* settled);
  // The bytes after the last whole block (at lastBlock, ending at blocksEnd), as
  // read: a write of new blocks cut short (the stream ends within one write's
  // span with the start of a block header there) is dropped by the first new
  // block; anything else stays, and new blocks go after it.
  void SettleTail(int64_t lastBlock, int64_t blocksEnd);
  // The last whole block's link past the blocks, left by a write of new blocks
  // cut short, is taken out: its chain ends there.
  void EndCutLink(int64_t lastBlock);
  // After the map is loaded: rebuilds it when blocks follow the last one it
  // lists, or the stream ends inside a block. False when a read failed.
  bool CheckMapEnd();
  // The bytes one write of new blocks spans at most.
  int64_t WriteSpan() const { return 2 * (kRunBytes + mNewBlockLength); }
  // The most bytes AppendRun stores with one write.
  static constexpr int64_t kRunBytes = int64_t(1) << 20;
  bool Fail(OpenFileInfo* info);

  // Registers the shutdown task of a valid volume.
  void WatchShutdown();

  bool mValid = false;
  uint64_t mWrites = 0;
  uint64_t mLinks = 0;  // blocks linked after the end of a chain
  // The open-file entry of the map's own file, kept from one save to the next
  // so that a save does not walk its chain again; -1 until the first save.
  int16_t mMapEntry = -1;
  VolumeSaver* mSaver = nullptr;
  RandomAccessMechanism* mDisk = nullptr;
  bool mOwnsDisk = false;
  int64_t mDiskLength = 0;
  int64_t mSmallestReusable = 256;
  int64_t mNewBlockLength = 1024;
  int64_t mLargestReusable = 16384;
  std::vector<OpenFileInfo> mOpenFiles;
  BlockMap mMap;
  std::map<uint32_t, SharedLength> mLengths;
  // The map lists every block: the volume was made or its map rebuilt in this
  // session. Until then an id the map lacks starts a rebuild.
  bool mMapComplete = false;
  // The map was read from the volume: it knows every block up to its last save.
  bool mMapLoaded = false;
  // The stream goes on after the last whole block with the bytes of a block
  // cut short; the first new block drops them.
  bool mTornTail = false;
  uint64_t mSavedChanges = 0;  // the map's change count when it was last loaded or saved
  // The records the map's file holds in the map's order, as last loaded or
  // saved; -1 when unknown (a save failed part way).
  int64_t mSavedRecords = -1;
  std::vector<uint8_t> mMapSlice;  // the records of one write of a save
  int32_t mVersion = kVolumeVersion;
  GatheredBytes mGather;  // the bytes of appended blocks
  // The bytes of the last block appended by a run, at mTailOffset (-1: none);
  // any other write to it forgets them.
  std::vector<uint8_t> mTail;
  int64_t mTailOffset = -1;
  std::vector<uint8_t> mNextTail;  // the last block of the run being appended
  // Set by a read of the stream that failed; tells a failed read from damage.
  bool mReadFailed = false;
};
