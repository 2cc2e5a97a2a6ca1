// The byte stream over the data of one file item of a virtual volume: positions
// count from the end of the item record. Every stream open on one item sees one
// length, kept by the volume; a stream that changed the file writes it into the
// record on Flush and Close, and its Close saves the block map it changed. A
// failed operation stores the volume stream's error, or EIO when it has none.
#pragma once

#include <cstdint>

#include "files/volumes/VFSVolume.h"
#include "runtime/support/RandomAccessMechanism.h"

struct RuntimeObject;

class VFile : public RandomAccessMechanism {
 public:
  // Over an open-file entry of the volume's numbered file id, which the file
  // closes; length is the recorded one.
  VFile(VFSVolume* volume, int16_t fileIndex, uint32_t id, int32_t length);
  ~VFile() override;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  // A write past the end first fills the gap with zeros, as a disk file reads it.
  bool Write(const void* buffer, int32_t count) override;
  bool Close() override;
  bool AtEOF() override { return mPosition >= Size(); }
  // Any position up to 2 GiB: past the end, reads find nothing and a write
  // lengthens the file.
  bool SetPosition(uint64_t position) override;
  int64_t Length() override { return Size(); }
  // A shorter length changes the recorded length only; a longer one writes zeros
  // from the old length to the new. Lengths beyond 2 GiB are refused.
  bool SetLength(uint64_t length) override;
  int64_t Position() override { return mPosition; }
  void Flush() override;

  // A stream opened for reading: writes and new lengths fail, with the codes a
  // disk file opened for reading gives, and change nothing.
  void SetReadOnly() { mReadOnly = true; }
  // Holds a reference to the object, releasing the previous one.
  void SetOwner(RuntimeObject* owner);
  bool IsOpen() const { return mVolume != nullptr; }
  // The volume and the numbered file the stream is over (nil once closed).
  VFSVolume* Volume() const { return mVolume; }
  uint32_t Id() const { return mId; }

 private:
  bool Failed();
  // A position or length past the 2 GiB a volume file can hold, as past a disk's
  // file size limit.
  bool TooLarge();
  bool Reposition();
  int32_t Size() const { return mShared ? mShared->length : 0; }
  // Writes zeros over the file's bytes from one position up to another.
  bool WriteZeros(int32_t from, int32_t to);
  // Writes the length into the record when this stream changed the file and the
  // length differs from the stored one.
  bool StoreLength();
  // Stores the length when it fell below before, or passed a multiple of the
  // bytes a new block holds since it was before: a program killed with the
  // stream open keeps all but the last block's worth it wrote, as a disk file
  // keeps all but its buffer, whether the writes added blocks or went over
  // blocks a cut left in the chain.
  void StoreLengthPastBlock(int32_t before);

  VFSVolume* mVolume;
  RuntimeObject* mOwner = nullptr;
  int16_t mFileIndex;
  uint32_t mId;
  int32_t mPosition = 0;
  bool mNeedsSeek = true;
  bool mChanged = false;
  bool mReadOnly = false;
  VFSVolume::SharedLength* mShared;
};
