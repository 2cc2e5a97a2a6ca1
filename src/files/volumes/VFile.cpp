// The byte stream over a file item of a virtual volume.
#include "files/volumes/VFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "files/volumes/Catalog.h"
#include "files/volumes/VFSVolume.h"
#include "runtime/objects/RuntimeObject.h"

VFile::VFile(VFSVolume* volume, int16_t fileIndex, int32_t length)
    : mVolume(volume), mFileIndex(fileIndex), mLength(length) {}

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

bool VFile::Reposition() { return !mNeedsSeek || SetPosition(uint64_t(mPosition)); }

bool VFile::Read(void* buffer, int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (!IsOpen() || count < 0) return Failed();
  if (int64_t(mPosition) + count > mLength) count = mLength > mPosition ? mLength - mPosition : 0;
  if (count == 0) return true;
  if (!buffer) return Failed();
  if (!Reposition()) return false;
  int32_t arrived = count;
  bool ok = mVolume->ReadFile(mFileIndex, &arrived, buffer);
  if (arrived > 0) mPosition += arrived;
  if (got) *got = arrived;
  return ok || Failed();
}

bool VFile::Write(const void* buffer, int32_t count) {
  if (!IsOpen() || count < 0 || int64_t(mPosition) + count > INT32_MAX) return Failed();
  if (count == 0) return true;
  if (!buffer || !Reposition()) return Failed();
  if (!mVolume->WriteFile(mFileIndex, buffer, count)) {
    // The position and length stay; the numbered file's own position has moved.
    mNeedsSeek = true;
    return Failed();
  }
  mPosition += count;
  if (mLength < mPosition) mLength = mPosition;
  return true;
}

bool VFile::SetPosition(uint64_t position) {
  if (!IsOpen() || position > uint64_t(INT32_MAX)) return Failed();
  if (!mVolume->SeekFile(mFileIndex, kRecordSize + int64_t(position))) {
    mNeedsSeek = true;
    return Failed();
  }
  mPosition = int32_t(position);
  mNeedsSeek = false;
  return true;
}

bool VFile::SetLength(uint64_t length) {
  if (!IsOpen() || length > uint64_t(INT32_MAX)) return Failed();
  // A file made longer reads zeros in its new bytes, as a disk file does; they
  // are written, so the file's blocks reach its length and reads and appends
  // work up to it.
  if (int64_t(length) > mLength && !WriteZeros(mLength, int32_t(length))) return false;
  mLength = int32_t(length);
  return true;
}

bool VFile::WriteZeros(int32_t from, int32_t to) {
  static const uint8_t kZeros[4096] = {};
  mNeedsSeek = true;
  if (!mVolume->SeekFile(mFileIndex, kRecordSize + int64_t(from))) return Failed();
  for (int32_t at = from; at < to;) {
    int32_t n = std::min<int32_t>(to - at, int32_t(sizeof kZeros));
    if (!mVolume->WriteFile(mFileIndex, kZeros, n)) return Failed();
    at += n;
  }
  return true;
}

bool VFile::StoreLength() {
  mNeedsSeek = true;
  double stored = 0;
  if (!mVolume->SeekFile(mFileIndex, kRecordLengthAt) || !mVolume->ReadFileDouble(mFileIndex, &stored)) return false;
  if (stored == double(mLength)) return true;
  return mVolume->SeekFile(mFileIndex, kRecordLengthAt) && mVolume->WriteFileDouble(mFileIndex, double(mLength));
}

void VFile::Flush() {
  if (!IsOpen()) return;
  bool stored = StoreLength();
  if (!mVolume->Flush() || !stored) Failed();
}

bool VFile::Close() {
  if (!IsOpen()) return false;
  bool stored = StoreLength();
  if (!stored) Failed();
  mVolume->CloseFile(mFileIndex);
  mVolume = nullptr;
  mFileIndex = -1;
  SetOwner(nullptr);
  return stored;
}
