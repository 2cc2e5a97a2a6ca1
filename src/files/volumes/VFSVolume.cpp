// The block layer of a virtual volume: blocks, chains, the block map and the
// open-file entries over one byte stream.
#include "files/volumes/VFSVolume.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "files/volumes/Catalog.h"
#include "files/volumes/DiskWrites.h"
#include "files/volumes/VolumeSaver.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

constexpr const char* kSource = "VFSVolume.cpp";
// The map's file holds the id counter, then the image: its size word, its tag
// and count, then 12 bytes a record.
constexpr int64_t kMapImageAt = 4;
constexpr size_t kMapImageHead = 12;
constexpr int64_t kMapRecordsAt = kMapImageAt + int64_t(kMapImageHead);
// The records encoded for one write while the map is saved.
constexpr size_t kMapSliceRecords = 4096;

// The size word, the tag and the count of an image of that many records.
void EncodeMapHead(uint8_t* head, size_t records) {
  StoreBE32(head, uint32_t(8 + 12 * records));
  StoreBE32(head + 4, kBlockMapTag);
  StoreBE32(head + 8, uint32_t(records));
}

// The headers of count whole blocks of length bytes laid end to end after base,
// made step bytes apart from made, each followed by its end tag, which closes
// the block before the next header. Each is the encoded header with the
// sequence counting up from sequence and the link to the block after it. The
// bits of the links' doubles grow by one amount from block to block up to the
// next power of two, so they are stepped there and worked out anew past it.
template <bool kBigDoubles>
void MakeRunHeaders(uint8_t* made, size_t step, const uint8_t* encoded, uint32_t count, uint32_t sequence,
                    uint32_t base, uint32_t length) {
  const uint32_t id = HostWord(encoded + 4);
  const uint32_t lengthWords[2] = {HostWord(encoded + 12), HostWord(encoded + 16)};
  uint32_t next = base + length;
  uint8_t* end = made + size_t(count) * step;
  for (uint8_t* block = made; block < end;) {
    int top = 31 - __builtin_clz(next);
    // The links up to the power of two above next, itself included.
    uint32_t span = uint32_t((uint64_t(2) << top) - next);
    size_t run = std::min<size_t>(span / length + 1, size_t(end - block) / step);
    uint64_t bits = WholeDoubleBits(next);
    const uint64_t add = uint64_t(length) << (52 - top);
    for (uint8_t* stop = block + run * step; block < stop; block += step, bits += add) {
      StoreBE32(block, kBlockStartTag);
      memcpy(block + 4, &id, 4);
      StoreBE32(block + 8, sequence++);
      memcpy(block + 12, lengthWords, 8);
      StoreDoubleWords(block + 20, uint32_t(bits >> 32), uint32_t(bits), kBigDoubles);
      StoreBE32(block + kBlockHeaderSize, kBlockEndTag);
    }
    next += uint32_t(run) * length;
  }
}

// The largest block-map image read, whatever the volume's length: 8 + 12 bytes per
// block of the largest volume's smallest blocks, far inside the address space.
constexpr int64_t kMaxMapImage = 8 + 12 * (kMaxVolumeLength / kMinBlockLength);

}  // namespace

VFSVolume* VFSVolume::Create(RandomAccessMechanism* diskFile, bool ownsDisk) {
  if (!diskFile) {
    ReportFailedAssertion(kSource, __LINE__, "diskFile");
    return nullptr;
  }
  VFSVolume* volume = new VFSVolume();
  volume->mDisk = diskFile;
  volume->mOwnsDisk = ownsDisk;
  diskFile->mSwapBytes = 1;
  diskFile->mSwapDoubles = 1;
  diskFile->SetLength(0);
  volume->mDiskLength = 0;
  volume->mMapComplete = true;

  // The magic, the version and the block map's first block: the id counter (2)
  // and the map size (0).
  uint8_t bytes[kFirstBlockOffset + kMapFirstBlockLength] = {};
  StoreBE32(bytes, kVolumeMagic);
  StoreBE32(bytes + 4, uint32_t(kVolumeVersion));
  BlockHeader first;
  first.mTag = kBlockStartTag;
  first.mFileID = kMapFileID;
  first.mBlockLength = kMapFirstBlockLength;
  first.Encode(bytes + kFirstBlockOffset, true);
  StoreBE32(bytes + kIdCounterOffset, kRootFileID);
  StoreBE32(bytes + sizeof(bytes) - kBlockTrailerSize, kBlockEndTag);
  volume->mValid = volume->WriteAt(0, bytes, sizeof(bytes));
  volume->WatchShutdown();
  return volume;
}

VFSVolume::VFSVolume(RandomAccessMechanism* diskFile, bool ownsDisk) : mDisk(diskFile), mOwnsDisk(ownsDisk) {
  if (!diskFile) {
    ReportFailedAssertion(kSource, __LINE__, "diskFile");
    return;
  }
  mDiskLength = std::max<int64_t>(diskFile->Length(), 0);
  uint8_t start[8];
  if (!ReadAt(0, start, 8) || LoadBE32(start) != kVolumeMagic) return;
  // Every version up to the current one opens, as the format says; the ones
  // before 3 differ only in the byte order of their values.
  int32_t version = int32_t(LoadBE32(start + 4));
  if (version > kVolumeVersion) return;
  mVersion = version;
  diskFile->mSwapBytes = 1;
  diskFile->mSwapDoubles = version != 1;

  BlockHeader first;
  if (!ReadHeader(kFirstBlockOffset, &first) || first.mFileID != kMapFileID ||
      first.mBlockLength < kBlockHeaderSize + 4 + kBlockTrailerSize) {
    return;
  }
  mValid = true;
  mReadFailed = false;
  if (!LoadMap() || !CheckMapEnd()) {
    // A volume whose blocks cannot all be read stays closed: an incomplete map
    // saved over the old one would lose the files it left out.
    mValid = RebuildBlockMap();
    SaveBlockMap();
  }
  WatchShutdown();
}

void VFSVolume::WatchShutdown() {
  if (mValid && !mSaver) mSaver = new VolumeSaver(this);
}

void VFSVolume::SaveAtShutdown(VolumeSaver* saver) {
  if (saver != mSaver) return;
  mSaver = nullptr;
  // The streams still open would write their lengths at Close, which may never come.
  for (auto& [id, shared] : mLengths) {
    if (!shared.unstored) continue;
    int16_t index = OpenFile(id);
    if (index < 0) continue;
    if (SeekFile(index, kRecordLengthAt) && WriteFileDouble(index, double(shared.length))) shared.unstored = false;
    CloseFile(index);
  }
  Flush();
}

VFSVolume::~VFSVolume() {
  if (mSaver) {
    mSaver->LetGo();
    delete mSaver;
  }
  if (mValid) SaveBlockMap();
  if (mDisk) {
    mDisk->Close();
    if (mOwnsDisk) delete mDisk;
  }
}

int32_t VFSVolume::DiskError() const { return mDisk ? mDisk->mLastError : 0; }

bool VFSVolume::Flush() {
  if (!mValid) return false;
  bool saved = SaveBlockMap();
  return FlushDisk() && saved;
}

bool VFSVolume::FlushDisk() { return FlushDiskStream(mDisk); }

void VFSVolume::SetBlockSizes(int64_t smallest, int64_t newLength, int64_t largest) {
  mSmallestReusable = smallest;
  mNewBlockLength = std::max<int64_t>(newLength, kMinBlockLength + 1);
  mLargestReusable = largest;
}

VFSVolume::SharedLength* VFSVolume::ShareLength(uint32_t id, int32_t recorded) {
  auto [at, added] = mLengths.try_emplace(id);
  if (added) at->second.length = recorded;
  at->second.users++;
  return &at->second;
}

void VFSVolume::UnshareLength(uint32_t id) {
  auto at = mLengths.find(id);
  if (at != mLengths.end() && --at->second.users <= 0) mLengths.erase(at);
}

// ---- The byte stream ----

bool VFSVolume::ReadAt(int64_t offset, void* buffer, int32_t count) {
  if (offset < 0 || count < 0 || offset + count > mDiskLength) return false;
  int32_t got = 0;
  if (mDisk->SetPosition(uint64_t(offset)) && mDisk->Read(buffer, count, &got) && got == count) return true;
  // Bytes inside the known length that cannot be read are a failure of the
  // stream, not damage: nothing may be rebuilt from what was not read.
  mReadFailed = true;
  return false;
}

bool VFSVolume::WriteAt(int64_t offset, const void* buffer, int32_t count) {
  if (!BeginWrite(offset, count)) return false;
  return EndWrite(offset, count, WriteDiskBytes(mDisk, offset, buffer, size_t(count)));
}

bool VFSVolume::BeginWrite(int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || offset + count > kMaxVolumeLength) return false;
  if (mTailOffset >= 0 && offset < mTailOffset + int64_t(mTail.size()) && offset + count > mTailOffset) {
    mTailOffset = -1;
  }
  return true;
}

bool VFSVolume::EndWrite(int64_t offset, int64_t count, bool written) {
  mWrites++;
  if (written) {
    mDiskLength = std::max(mDiskLength, offset + count);
    return true;
  }
  // A failed write may still have stored some bytes.
  mDiskLength = std::max<int64_t>(mDisk->Length(), 0);
  return false;
}

bool VFSVolume::ReadHeader(int64_t offset, BlockHeader* header) {
  uint8_t raw[kBlockHeaderSize];
  if (offset < kFirstBlockOffset || !ReadAt(offset, raw, kBlockHeaderSize)) return false;
  header->Decode(raw, mVersion != 1);
  return header->mTag == kBlockStartTag && WholeIn(header->mBlockLength, kMinBlockLength, double(mDiskLength - offset));
}

bool VFSVolume::NextOffset(const BlockHeader& header, int64_t* next) const {
  *next = 0;
  if (EndsChain(header)) return true;
  if (!WholeIn(header.mNextBlock, kFirstBlockOffset, double(mDiskLength - kMinBlockLength))) return false;
  *next = int64_t(header.mNextBlock);
  return true;
}

bool VFSVolume::WriteHeader(int64_t offset, const BlockHeader& header) {
  uint8_t raw[kBlockHeaderSize];
  header.Encode(raw, mVersion != 1);
  return WriteAt(offset, raw, kBlockHeaderSize);
}

// ---- The block map ----

bool VFSVolume::LoadMap() {
  int16_t index = OpenFile(kMapFileID);
  if (index < 0) return false;
  uint8_t sizeWord[4];
  int32_t count = 4;
  bool ok = SeekFile(index, 4) && ReadFile(index, &count, sizeWord);
  uint32_t size = ok ? LoadBE32(sizeWord) : 0;
  // The image holds one record per block, and every block takes at least 32
  // bytes of the file: a larger size word is damage, not a size to allocate.
  int64_t mostRecords = mDiskLength / kMinBlockLength;
  ok = ok && size >= 8 && (size - 8) % 12 == 0 && int64_t(size) <= 8 + 12 * mostRecords &&
       int64_t(size) <= kMaxMapImage;
  std::vector<uint8_t> image;
  if (ok) {
    try {
      image.resize(size);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) {
    count = int32_t(size);
    ok = ReadFile(index, &count, image.data());
  }
  CloseFile(index);
  if (!ok || !mMap.Deserialize(image.data(), image.size(), mDiskLength)) return false;
  mSavedRecords = int64_t(mMap.Count());
  mSavedChanges = mMap.Changes();
  mMapLoaded = true;
  return true;
}

bool VFSVolume::SaveBlockMap() {
  if (!mValid) return false;
  if (mMap.Changes() == mSavedChanges) return true;
  if (!Entry(mMapEntry)) {
    if (mMapEntry >= 0) CloseFile(mMapEntry);
    mMapEntry = OpenFile(kMapFileID);
  }
  int16_t index = mMapEntry;
  if (index < 0) return false;
  bool ok = true;
  // Writing the image may add blocks to the map's own file; the image is written
  // again until it describes them too. Records are kept in the order they were
  // added, so a new image mostly differs from the one in the file in a few
  // records changed in place (a block freed or taken), its count and its end:
  // those records are written where they are, then the records from the first
  // that moved or was added (all of them when the file's records are unknown),
  // a slice at a time through one buffer, and the size word, tag and count
  // once the records hold, when the count changed.
  int64_t headRecords = mSavedRecords;  // the count the file's head holds; -1 unknown
  for (int attempt = 0; ok && attempt < 4 && mMap.Changes() != mSavedChanges; attempt++) {
    uint64_t changes = mMap.Changes();
    size_t count = mMap.Count();
    size_t from = mSavedRecords < 0 ? 0 : std::min({mMap.FirstChanged(), size_t(mSavedRecords), count});
    std::vector<uint32_t> changed = mMap.ChangedBefore(from);
    mMap.MarkSaved();
    for (size_t i = 0; ok && i < changed.size();) {
      size_t n = 1;
      while (i + n < changed.size() && changed[i + n] == changed[i] + n && n < kMapSliceRecords) n++;
      mMapSlice.resize(12 * n);
      mMap.EncodeRecords(changed[i], n, mMapSlice.data());
      ok = SeekFile(index, kMapRecordsAt + 12 * int64_t(changed[i])) &&
           WriteFile(index, mMapSlice.data(), int32_t(mMapSlice.size()));
      i += n;
    }
    // From the first record (the file may still end before it) the head goes
    // with them.
    size_t lead = from == 0 ? kMapImageHead : 0;
    for (size_t at = from; ok && (at < count || lead > 0); at += kMapSliceRecords) {
      size_t n = std::min(kMapSliceRecords, count - at);
      mMapSlice.resize(lead + 12 * n);
      if (lead > 0) {
        EncodeMapHead(mMapSlice.data(), count);
        headRecords = int64_t(count);
      }
      mMap.EncodeRecords(at, n, mMapSlice.data() + lead);
      ok = SeekFile(index, kMapRecordsAt + 12 * int64_t(at) - int64_t(lead)) &&
           WriteFile(index, mMapSlice.data(), int32_t(mMapSlice.size()));
      lead = 0;
    }
    if (ok) {
      mSavedRecords = int64_t(count);
      mSavedChanges = changes;
    }
  }
  if (ok && headRecords != mSavedRecords) {
    uint8_t head[kMapImageHead];
    EncodeMapHead(head, size_t(mSavedRecords));
    ok = SeekFile(index, kMapImageAt) && WriteFile(index, head, int32_t(kMapImageHead));
  }
  // Records the file may not hold are written whole next time, through an
  // entry opened anew.
  if (!ok) {
    mSavedRecords = -1;
    CloseFile(index);
    mMapEntry = -1;
  }
  return ok;
}

// ---- Blocks ----

VFSVolume::MapAnswer VFSVolume::FindFirstBlockInMap(uint32_t id, int64_t* offset, BlockHeader* header) {
  if (mMap.Find(id, offset, 0, 0) < 0) return MapAnswer::kAbsent;
  if (!ReadHeader(*offset, header) || header->mFileID != id || header->mSequence != 0) return MapAnswer::kStale;
  return MapAnswer::kFound;
}

bool VFSVolume::FindFirstBlock(uint32_t id, int64_t* offset, BlockHeader* header) {
  if (id == 0) return false;
  if (id == kMapFileID) {
    // The map's own file is found by walking the blocks from the first.
    for (int64_t at = kFirstBlockOffset; ReadHeader(at, header); at += int64_t(header->mBlockLength)) {
      if (header->mFileID == kMapFileID && header->mSequence == 0) {
        *offset = at;
        return true;
      }
    }
    return false;
  }
  mReadFailed = false;
  MapAnswer answer = FindFirstBlockInMap(id, offset, header);
  // The map is a hint: it may have been saved before the file was made. An id it
  // lacks is looked for once in the blocks, unless they were scanned already.
  bool rebuild = answer == MapAnswer::kStale || (answer == MapAnswer::kAbsent && !mMapComplete);
  if (rebuild && !mReadFailed && RebuildBlockMap()) {
    answer = FindFirstBlockInMap(id, offset, header);
  }
  return answer == MapAnswer::kFound;
}

bool VFSVolume::ReuseFreeBlock(uint32_t id, uint32_t sequence, int64_t* offset, int64_t* length) {
  for (int pass = 0; pass < 2; pass++) {
    bool stale = false;
    BlockHeader header;
    for (int32_t at = mMap.Find(0, offset, 0, 0); at >= 0; at = mMap.Find(0, offset, at + 1, 0)) {
      mReadFailed = false;
      if (!ReadHeader(*offset, &header) || header.mFileID != 0) {
        if (mReadFailed) return false;
        stale = true;
        break;
      }
      if (header.mBlockLength < mSmallestReusable || header.mBlockLength > mLargestReusable) continue;
      header.mFileID = id;
      header.mSequence = sequence;
      header.mNextBlock = 0;
      if (!WriteHeader(*offset, header)) return false;
      mMap.SetIdAtPosition(uint32_t(*offset), id, sequence);
      *length = int64_t(header.mBlockLength);
      return true;
    }
    if (!stale || !RebuildBlockMap()) return false;
  }
  return false;
}

bool VFSVolume::AppendBlocks(uint32_t id, uint32_t sequence, const uint8_t* data, int64_t count, int64_t lead,
                             int64_t writerBlock, int64_t* base, int64_t* blocks, bool* linked) {
  if (mTornTail && mDisk->SetLength(uint64_t(mDiskLength))) mTornTail = false;
  int64_t length = mNewBlockLength;
  int64_t room = length - kMinBlockLength;
  *base = mDiskLength;
  *blocks = std::max<int64_t>((count - lead + room - 1) / room, 1);
  *linked = false;
  // The block that ends the stream gets the lead bytes and its trailer; when its
  // bytes are at hand it is written whole, with the link to the run in its header.
  int64_t head = 0;
  if (lead > 0) {
    // The kept bytes stand for the writer's block only when they are that block:
    // in a damaged volume another file's chain can end at the same place.
    int64_t tail = int64_t(mTail.size());
    *linked = mTailOffset >= 0 && mTailOffset == writerBlock && mTailOffset + tail == *base &&
              tail >= lead + kMinBlockLength;
    head = *linked ? tail : lead + kBlockTrailerSize;
  }
  int64_t total = head + *blocks * length;
  if (*base + total - head > kMaxVolumeLength) return false;
  // The write gathers the caller's bytes between headers and trailers made here:
  // they are not copied on their way to a file.
  mGather.Clear();
  if (lead > 0) {
    if (*linked) {
      // The kept block goes out from where it is kept, with its link to the run;
      // it is not kept past this write either way.
      BlockHeader::StoreLink(mTail.data(), uint32_t(*base), mVersion != 1);
      mGather.Borrow(mTail.data(), size_t(head - kBlockTrailerSize - lead));
    }
    mGather.Borrow(data, size_t(lead));
    StoreBE32(mGather.Make(kBlockTrailerSize), kBlockEndTag);
    data += lead;
    count -= lead;
  }
  bool bigDoubles = mVersion != 1;
  uint8_t firstHeader[kBlockHeaderSize];
  BlockHeader header;
  header.mTag = kBlockStartTag;
  header.mFileID = id;
  header.mBlockLength = double(length);
  header.Encode(firstHeader, bigDoubles);
  // The blocks before the last are whole blocks of the caller's bytes: each one's
  // header is made here and its bytes borrowed; its trailer goes with the next
  // block's header, so two pieces a block reach the system.
  int64_t middle = *blocks - 1;
  if (middle > 0) {
    constexpr size_t kStep = kBlockTrailerSize + kBlockHeaderSize;
    uint8_t* made = mGather.Interleave(data, size_t(room), size_t(middle), kBlockHeaderSize, kStep, kBlockTrailerSize);
    (bigDoubles ? MakeRunHeaders<true> : MakeRunHeaders<false>)(made, kStep, firstHeader, uint32_t(middle), sequence,
                                                                 uint32_t(*base), uint32_t(length));
  }
  // The new last block is made whole: the next run of a sequential write continues it.
  int64_t part = data ? std::max<int64_t>(0, std::min(room, count - middle * room)) : 0;
  mNextTail.resize(size_t(length));
  uint8_t* block = mNextTail.data();
  std::copy(firstHeader, firstHeader + kBlockHeaderSize, block);
  BlockHeader::Relink(block, sequence + uint32_t(middle), 0, bigDoubles);
  if (part > 0) std::copy(data + middle * room, data + middle * room + part, block + kBlockHeaderSize);
  std::fill(block + kBlockHeaderSize + part, block + length - kBlockTrailerSize, 0);
  StoreBE32(block + length - kBlockTrailerSize, kBlockEndTag);
  mGather.Borrow(block, size_t(length));
  bool written = BeginWrite(*base - head, total) && EndWrite(*base - head, total, mGather.WriteTo(mDisk, *base - head));
  if (!written) {
    // Takes back a partly written run, so that the blocks still end at a boundary.
    if (mDisk->SetLength(uint64_t(*base))) mDiskLength = *base;
    mTailOffset = -1;
    return false;
  }
  mMap.AddRun(id, uint32_t(*base), uint32_t(length), sequence, uint32_t(*blocks));
  mTail.swap(mNextTail);
  mTailOffset = *base + (*blocks - 1) * length;
  return true;
}

int64_t VFSVolume::AllocateBlock(uint32_t id, uint32_t sequence, int64_t* length) {
  int64_t offset = -1;
  *length = 0;
  if (mMap.FreeCount() > 0 && ReuseFreeBlock(id, sequence, &offset, length)) return offset;
  int64_t blocks = 0;
  bool linked = false;
  if (!AppendBlocks(id, sequence, nullptr, 0, 0, -1, &offset, &blocks, &linked)) return -1;
  *length = mNewBlockLength;
  return offset;
}

// ---- Numbered files ----

uint32_t VFSVolume::CreateFile() {
  if (!mValid) return 0;
  uint8_t counter[4];
  if (!ReadAt(kIdCounterOffset, counter, 4)) return 0;
  uint32_t id = LoadBE32(counter);
  // A damaged counter must not hand out the map's id, the free id or one in
  // use: those are passed over, so that one id taken does not stop every file
  // made after it.
  int64_t used = -1;
  id = std::max(id, kRootFileID);
  while (id != UINT32_MAX && mMap.Find(id, &used, 0, 0) >= 0) id++;
  if (id == UINT32_MAX) return 0;
  mChains.erase(id);
  StoreBE32(counter, id + 1);
  if (!WriteAt(kIdCounterOffset, counter, 4)) return 0;
  int64_t length = 0;
  return AllocateBlock(id, 0, &length) < 0 ? 0 : id;
}

bool VFSVolume::DeleteFile(uint32_t id) {
  if (!mValid || id == 0 || id == kMapFileID) return false;
  for (const OpenFileInfo& info : mOpenFiles) {
    if (info.mInUse && info.mBlockHeader.mFileID == id) return false;
  }
  int64_t offset = 0;
  BlockHeader header;
  if (!FindFirstBlock(id, &offset, &header)) return false;
  uint8_t zero[4] = {};
  mChains.erase(id);
  // The walk frees the blocks of the chain and stops at the end or at damage.
  for (int64_t hops = 0; hops < MaxBlocks(); hops++) {
    if (!WriteAt(offset + 4, zero, 4)) return hops > 0;
    mMap.SetIdAtPosition(uint32_t(offset), 0, 0);
    if (!NextOffset(header, &offset) || offset == 0 || !ReadHeader(offset, &header) || header.mFileID != id) break;
  }
  return true;
}

int16_t VFSVolume::OpenFile(uint32_t id) {
  if (!mValid || id == 0) return -1;
  int64_t first = 0;
  BlockHeader header;
  if (!FindFirstBlock(id, &first, &header)) return -1;
  // The highest free entry, else a new one.
  size_t index = mOpenFiles.size();
  for (size_t i = mOpenFiles.size(); i-- > 0;) {
    if (!mOpenFiles[i].mInUse) {
      index = i;
      break;
    }
  }
  if (index == mOpenFiles.size()) {
    if (mOpenFiles.size() >= size_t(kMaxOpenFiles)) return -1;
    mOpenFiles.emplace_back();
  }
  OpenFileInfo& info = mOpenFiles[index];
  info = OpenFileInfo();
  info.mBlockHeader = header;
  info.mBlockStart = info.mFirstBlock = first;
  info.mInUse = true;
  info.mLinksSeen = mLinks;
  // The chain learned by earlier opens, unless it starts elsewhere (a map
  // made anew since).
  info.mChain = &mChains[id];
  if (info.mChain->empty() || info.mChain->front().offset != first) info.mChain->assign(1, {first, 0});
  return int16_t(index);
}

void VFSVolume::CloseFile(int16_t index) {
  if (index < 0 || size_t(index) >= mOpenFiles.size()) return;
  mOpenFiles[size_t(index)].mInUse = false;
  while (!mOpenFiles.empty() && !mOpenFiles.back().mInUse) mOpenFiles.pop_back();
}

VFSVolume::OpenFileInfo* VFSVolume::Entry(int16_t index) {
  if (!mValid || index < 0 || size_t(index) >= mOpenFiles.size()) return nullptr;
  OpenFileInfo& info = mOpenFiles[size_t(index)];
  return info.mInUse && info.mBlockHeader.mFileID != 0 ? &info : nullptr;
}

bool VFSVolume::Fail(OpenFileInfo* info) {
  info->mBlockHeader.mFileID = 0;
  return false;
}

bool VFSVolume::AtChainEnd(OpenFileInfo* info) {
  if (!EndsChain(info->mBlockHeader) || info->mBlockHeader.mFileID == 0) return false;
  if (info->mLinksSeen == mLinks) return true;
  BlockHeader header;
  if (!ReadHeader(info->mBlockStart, &header) || header.mFileID != info->mBlockHeader.mFileID) return Fail(info);
  info->mBlockHeader.mNextBlock = header.mNextBlock;
  info->mLinksSeen = mLinks;
  return EndsChain(header);
}

bool VFSVolume::NextBlock(OpenFileInfo* info) {
  int64_t next = 0;
  if (AtChainEnd(info)) return false;
  BlockHeader header;
  // An offset outside the file, a block of another file, or a chain longer than
  // the number of blocks (it revisits one) is damage.
  if (!NextOffset(info->mBlockHeader, &next) || ++info->mHops > MaxBlocks() || !ReadHeader(next, &header) ||
      header.mFileID != info->mBlockHeader.mFileID) {
    return Fail(info);
  }
  info->mFilePosition += int64_t(info->mBlockHeader.mBlockLength) - kBlockTrailerSize - info->mPosWithinBlock;
  info->mBlockStart = next;
  info->mPosWithinBlock = kBlockHeaderSize;
  info->mBlockHeader = header;
  info->mLinksSeen = mLinks;
  NoteBlock(info);
  return true;
}

void VFSVolume::NoteBlock(OpenFileInfo* info) {
  if (info->mChain->size() == size_t(info->mHops)) info->mChain->push_back({info->mBlockStart, info->mFilePosition});
}

bool VFSVolume::JumpToBlock(OpenFileInfo* info, size_t hop) {
  const ChainBlock block = (*info->mChain)[hop];
  BlockHeader header;
  if (!ReadHeader(block.offset, &header) || header.mFileID != info->mBlockHeader.mFileID) return Fail(info);
  info->mBlockHeader = header;
  info->mLinksSeen = mLinks;
  info->mBlockStart = block.offset;
  info->mPosWithinBlock = kBlockHeaderSize;
  info->mFilePosition = block.dataStart;
  info->mHops = int64_t(hop);
  return true;
}

bool VFSVolume::SeekFile(int16_t index, int64_t target) {
  OpenFileInfo* info = Entry(index);
  if (!info) return false;
  if (target == info->mFilePosition) return true;
  if (target < 0) return false;
  // The last known block that starts at or before the target: behind the
  // entry's block, or past it, the entry goes there at once.
  const auto& chain = *info->mChain;
  size_t hop = size_t(std::upper_bound(chain.begin(), chain.end(), target,
                                       [](int64_t t, const ChainBlock& b) { return t < b.dataStart; }) -
                      chain.begin());
  hop = hop > 0 ? hop - 1 : 0;
  int64_t blockStart = info->mFilePosition - info->mPosWithinBlock + kBlockHeaderSize;
  if ((target < blockStart || int64_t(hop) > info->mHops) && !JumpToBlock(info, hop)) return false;
  for (;;) {
    int64_t end = info->mFilePosition + int64_t(info->mBlockHeader.mBlockLength) - kBlockTrailerSize -
                  info->mPosWithinBlock;
    if (target < end) break;
    if (AtChainEnd(info)) {
      if (target != end) return false;
      info->mFilePosition = target;
      info->mPosWithinBlock = int64_t(info->mBlockHeader.mBlockLength) - kBlockTrailerSize;
      return true;
    }
    if (!NextBlock(info)) return false;
  }
  info->mPosWithinBlock += target - info->mFilePosition;
  info->mFilePosition = target;
  return true;
}

bool VFSVolume::ReadFile(int16_t index, int32_t* count, void* buffer) {
  if (!count) {
    ReportFailedAssertion(kSource, __LINE__, "ioBytes");
    return false;
  }
  if (!buffer) {
    ReportFailedAssertion(kSource, __LINE__, "outBuffer");
    return false;
  }
  OpenFileInfo* info = Entry(index);
  if (!info) return false;
  int32_t wanted = *count;
  if (wanted <= 0) return true;
  *count = 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (;;) {
    int64_t room = int64_t(info->mBlockHeader.mBlockLength) - kBlockTrailerSize - info->mPosWithinBlock;
    int32_t n = int32_t(std::min<int64_t>(wanted - *count, room));
    if (n > 0) {
      if (!ReadAt(info->mBlockStart + info->mPosWithinBlock, out + *count, n)) return false;
      *count += n;
      info->mPosWithinBlock += n;
      info->mFilePosition += n;
      if (*count == wanted) return true;
    }
    if (!NextBlock(info)) return false;
  }
}

bool VFSVolume::AppendRun(OpenFileInfo* info, const uint8_t* data, int64_t count, int64_t lead, int64_t* written) {
  int64_t bytes = std::min(count, lead + kRunBytes);
  int64_t base = 0;
  int64_t blocks = 0;
  uint32_t sequence = info->mBlockHeader.mSequence + 1;
  bool linked = false;
  if (!AppendBlocks(info->mBlockHeader.mFileID, sequence, data, bytes, lead, info->mBlockStart, &base, &blocks,
                    &linked)) {
    return false;
  }
  info->mBlockHeader.mNextBlock = double(base);
  if (!linked && !WriteHeader(info->mBlockStart, info->mBlockHeader)) return false;
  NoteLink(info);
  int64_t room = mNewBlockLength - kMinBlockLength;
  // The new blocks extend the known chain when it reached the entry's block.
  if (info->mChain->size() == size_t(info->mHops) + 1) {
    for (int64_t i = 0; i < blocks; i++) {
      info->mChain->push_back({base + i * mNewBlockLength, info->mFilePosition + lead + i * room});
    }
  }
  info->mHops += blocks;
  info->mFilePosition += bytes;
  info->mBlockStart = base + (blocks - 1) * mNewBlockLength;
  info->mPosWithinBlock = kBlockHeaderSize + (bytes - lead) - (blocks - 1) * room;
  info->mBlockHeader.mSequence = sequence + uint32_t(blocks - 1);
  info->mBlockHeader.mBlockLength = double(mNewBlockLength);
  info->mBlockHeader.mNextBlock = 0;
  *written = bytes;
  return true;
}

bool VFSVolume::WriteFile(int16_t index, const void* buffer, int32_t count) {
  OpenFileInfo* info = Entry(index);
  if (!info) return false;
  if (count <= 0) return true;
  if (!buffer) return false;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  for (;;) {
    int64_t length = int64_t(info->mBlockHeader.mBlockLength);
    int64_t room = length - kBlockTrailerSize - info->mPosWithinBlock;
    int64_t written = 0;
    // A write that outgrows the last block of the chain and of the stream, with no
    // free block to reuse, fills that block and appends new ones in one write.
    if (count - done > room && AtChainEnd(info) && mMap.FreeCount() == 0 &&
        info->mBlockStart + length == mDiskLength) {
      if (!AppendRun(info, in + done, count - done, room, &written)) return false;
      done += written;
      if (done == count) return true;
      continue;
    }
    int32_t n = int32_t(std::min<int64_t>(count - done, room));
    if (n > 0) {
      if (!WriteAt(info->mBlockStart + info->mPosWithinBlock, in + done, n)) return false;
      done += n;
      info->mPosWithinBlock += n;
      info->mFilePosition += n;
    }
    if (done == count) return true;
    if (AtChainEnd(info)) {
      int64_t offset = 0;
      uint32_t sequence = info->mBlockHeader.mSequence + 1;
      if (mMap.FreeCount() > 0 && ReuseFreeBlock(info->mBlockHeader.mFileID, sequence, &offset, &length)) {
        info->mBlockHeader.mNextBlock = double(offset);
        if (!WriteHeader(info->mBlockStart, info->mBlockHeader)) return false;
        NoteLink(info);
      } else {
        if (!AppendRun(info, in + done, count - done, 0, &written)) return false;
        done += written;
        if (done == count) return true;
        continue;
      }
    }
    if (!NextBlock(info)) return false;
  }
}

// ---- Values inside numbered files ----

namespace {

template <size_t N>
void StoreValue(uint8_t (&bytes)[N], uint64_t bits, bool bigEndian) {
  for (size_t i = 0; i < N; i++) bytes[bigEndian ? i : N - 1 - i] = uint8_t(bits >> (8 * (N - 1 - i)));
}

template <size_t N>
uint64_t LoadValue(const uint8_t (&bytes)[N], bool bigEndian) {
  uint64_t bits = 0;
  for (size_t i = 0; i < N; i++) bits |= uint64_t(bytes[bigEndian ? i : N - 1 - i]) << (8 * (N - 1 - i));
  return bits;
}

}  // namespace

bool VFSVolume::WriteFileLong(int16_t index, uint32_t value) {
  uint8_t bytes[4];
  StoreValue(bytes, value, BigEndianValues());
  return WriteFile(index, bytes, 4);
}

bool VFSVolume::WriteFileShort(int16_t index, uint16_t value) {
  uint8_t bytes[2];
  StoreValue(bytes, value, BigEndianValues());
  return WriteFile(index, bytes, 2);
}

bool VFSVolume::WriteFileDouble(int16_t index, double value) {
  uint8_t bytes[8];
  StoreDouble(bytes, value, BigEndianValues());
  return WriteFile(index, bytes, 8);
}

bool VFSVolume::ReadFileLong(int16_t index, uint32_t* value) {
  uint8_t bytes[4];
  int32_t count = 4;
  if (!ReadFile(index, &count, bytes)) return false;
  *value = uint32_t(LoadValue(bytes, BigEndianValues()));
  return true;
}

bool VFSVolume::ReadFileShort(int16_t index, uint16_t* value) {
  uint8_t bytes[2];
  int32_t count = 2;
  if (!ReadFile(index, &count, bytes)) return false;
  *value = uint16_t(LoadValue(bytes, BigEndianValues()));
  return true;
}

bool VFSVolume::ReadFileDouble(int16_t index, double* value) {
  uint8_t bytes[8];
  int32_t count = 8;
  if (!ReadFile(index, &count, bytes)) return false;
  *value = LoadDouble(bytes, BigEndianValues());
  return true;
}
