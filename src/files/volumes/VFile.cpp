// The byte stream over a file item of a virtual volume.
#include "files/volumes/VFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "files/volumes/Catalog.h"
#include "runtime/objects/RuntimeObject.h"

VFile::VFile(VFSVolume* volume, int16_t fileIndex, uint32_t id, int32_t length)
    : mVolume(volume), mFileIndex(fileIndex), mId(id), mShared(volume->ShareLength(id, length)) {}

VFile::~VFile() {
  if (IsOpen()) Close();
  SetOwner(nullptr);
}

void VFile::SetOwner(RuntimeObject* owner) {
  if (owner) RuntimeLockObject(owner);
  if (mOwner) RuntimeUnlockObject(mOwner);
  mOwner = owner;
}

bool VFile::Failed() {
  int32_t error = mVolume ? mVolume->DiskError() : 0;
  mLastError = error != 0 ? error : EIO;
  return false;
}

bool VFile::TooLarge() {
  mLastError = EFBIG;
  return false;
}

bool VFile::Reposition() {
  if (!mNeedsSeek) return true;
  if (!mVolume->SeekFile(mFileIndex, kRecordSize + int64_t(mPosition))) return Failed();
  mNeedsSeek = false;
  return true;
}

bool VFile::Read(void* buffer, int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (!IsOpen() || count < 0) return Failed();
  int32_t length = Size();
  if (int64_t(mPosition) + count > length) count = length > mPosition ? length - mPosition : 0;
  if (count == 0) return true;
  if (!buffer) return Failed();
  if (!Reposition()) return false;
  int32_t arrived = count;
  bool ok = mVolume->ReadFile(mFileIndex, &arrived, buffer);
  if (arrived > 0) mPosition += arrived;
  if (got) *got = arrived;
  if (!ok) mNeedsSeek = true;
  return ok || Failed();
}

bool VFile::Write(const void* buffer, int32_t count) {
  if (!IsOpen() || count < 0) return Failed();
  if (int64_t(mPosition) + count > INT32_MAX) return TooLarge();
  if (mReadOnly) {
    mLastError = EBADF;
    return false;
  }
  if (count == 0) return true;
  if (!buffer) return Failed();
  int32_t before = Size();
  // The gap between the end and a position past it reads zeros, whatever bytes
  // the file's blocks held there before.
  if (mPosition > Size() && !WriteZeros(Size(), mPosition)) return false;
  if (!Reposition()) return false;
  mChanged = true;
  if (!mVolume->WriteFile(mFileIndex, buffer, count)) {
    // The position and length stay; the numbered file's own position has moved.
    mNeedsSeek = true;
    return Failed();
  }
  mPosition += count;
  if (mShared->length < mPosition) mShared->length = mPosition;
  mShared->unstored = true;
  StoreLengthPastBlock(before);
  return true;
}

void VFile::StoreLengthPastBlock(int32_t before) {
  // A failure here is told by the Flush or Close that stores the length again.
  int64_t room = mVolume->NewBlockRoom();
  if (Size() < before || Size() / room != before / room) StoreLength();
}

bool VFile::SetPosition(uint64_t position) {
  if (!IsOpen()) return Failed();
  if (position > uint64_t(INT32_MAX)) return TooLarge();
  // Inside the file the chain is walked now: a record whose length passes its
  // blocks fails here. Past the end the position waits for a write.
  if (int64_t(position) <= Size()) {
    if (!mVolume->SeekFile(mFileIndex, kRecordSize + int64_t(position))) {
      mNeedsSeek = true;
      return Failed();
    }
    mNeedsSeek = false;
  } else {
    mNeedsSeek = true;
  }
  mPosition = int32_t(position);
  return true;
}

bool VFile::SetLength(uint64_t length) {
  if (!IsOpen()) return Failed();
  if (length > uint64_t(INT32_MAX)) return TooLarge();
  if (mReadOnly) {
    mLastError = EINVAL;
    return false;
  }
  // A file made longer reads zeros in its new bytes, as a disk file does; they
  // are written, so the file's blocks reach its length and reads and appends
  // work up to it.
  int32_t before = Size();
  if (int64_t(length) > Size() && !WriteZeros(Size(), int32_t(length))) return false;
  mChanged = true;
  mShared->length = int32_t(length);
  mShared->unstored = true;
  StoreLengthPastBlock(before);
  return true;
}

bool VFile::WriteZeros(int32_t from, int32_t to) {
  static const uint8_t kZeros[4096] = {};
  mNeedsSeek = true;
  mChanged = true;
  if (!mVolume->SeekFile(mFileIndex, kRecordSize + int64_t(from))) return Failed();
  for (int32_t at = from; at < to;) {
    int32_t n = std::min<int32_t>(to - at, int32_t(sizeof kZeros));
    if (!mVolume->WriteFile(mFileIndex, kZeros, n)) return Failed();
    at += n;
  }
  // The zeros are the file's bytes now, whatever comes after them.
  if (mShared->length < to) mShared->length = to;
  return true;
}

bool VFile::StoreLength() {
  if (!mChanged) return true;
  mNeedsSeek = true;
  double stored = 0;
  if (!mVolume->SeekFile(mFileIndex, kRecordLengthAt) || !mVolume->ReadFileDouble(mFileIndex, &stored)) return false;
  if (stored != double(Size()) &&
      !(mVolume->SeekFile(mFileIndex, kRecordLengthAt) && mVolume->WriteFileDouble(mFileIndex, double(Size())))) {
    return false;
  }
  mShared->unstored = false;
  return true;
}

void VFile::Flush() {
  if (!IsOpen()) return;
  bool stored = StoreLength();
  if (!mVolume->Flush() || !stored) Failed();
}

bool VFile::Close() {
  if (!IsOpen()) return false;
  bool stored = StoreLength();
  mVolume->CloseFile(mFileIndex);
  mVolume->UnshareLength(mId);
  mShared = nullptr;
  // The blocks this stream added are in the saved map from now on.
  bool saved = !mChanged || mVolume->SaveBlockMap();
  if (!stored || !saved) Failed();
  mVolume = nullptr;
  mFileIndex = -1;
  SetOwner(nullptr);
  return stored && saved;
}
