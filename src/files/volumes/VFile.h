// The byte stream over the data of one file item of a virtual volume: positions
// count from the end of the item record; the length is kept here and written into
// the record on Flush and Close. A failed operation stores the volume stream's
// error, or EIO when it has none.
#pragma once

#include <cstdint>

#include "runtime/support/RandomAccessMechanism.h"

class VFSVolume;
struct RuntimeObject;

class VFile : public RandomAccessMechanism {
 public:
  // Over an open-file entry of the volume, which the file closes.
  VFile(VFSVolume* volume, int16_t fileIndex, int32_t length);
  ~VFile() override;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  bool Write(const void* buffer, int32_t count) override;
  bool Close() override;
  bool AtEOF() override { return mPosition >= mLength; }
  // Fails beyond the capacity of the file's chain of blocks.
  bool SetPosition(uint64_t position) override;
  int64_t Length() override { return mLength; }
  // A shorter length changes the recorded length only; a longer one writes zeros
  // from the old length to the new. Lengths beyond 2 GiB are refused.
  bool SetLength(uint64_t length) override;
  int64_t Position() override { return mPosition; }
  void Flush() override;

  // Holds a reference to the object, releasing the previous one.
  void SetOwner(RuntimeObject* owner);
  bool IsOpen() const { return mVolume != nullptr; }

 private:
  bool Failed();
  bool Reposition();
  // Writes zeros over the file's bytes from one position up to another.
  bool WriteZeros(int32_t from, int32_t to);
  // Writes the length into the record when it differs from the stored one.
  bool StoreLength();

  VFSVolume* mVolume;
  RuntimeObject* mOwner = nullptr;
  int16_t mFileIndex;
  int32_t mPosition = 0;
  bool mNeedsSeek = true;
  int32_t mLength;
};
