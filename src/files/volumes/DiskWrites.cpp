// Writes of a volume's bytes: below the stdio buffer of a file stream, else
// through the stream.
#include "files/volumes/DiskWrites.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "files/streams/DataFile.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

int DescriptorOf(RandomAccessMechanism* disk) {
  intptr_t fd = disk->NativeHandle(kDataFileHandleDescriptor);
  return fd >= 0 && fd <= INT_MAX ? int(fd) : -1;
}

// Writes the vectors, size bytes in all, at offset, in batches the system
// accepts, going on after a short write until every byte is written or a call
// fails. Uses the vectors up.
bool WriteVectors(RandomAccessMechanism* disk, int fd, int64_t offset, iovec* list, size_t count, size_t size) {
  // The stream's buffered bytes go out first, and its read buffer is let go: the
  // stream seeks before its next read, so it reads what this wrote.
  if (!FlushDiskStream(disk)) return false;
  size_t at = 0;
  while (at < count) {
    int batch = int(std::min<size_t>(count - at, IOV_MAX));
    errno = 0;
    ssize_t done = pwritev(fd, list + at, batch, off_t(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A call that stores nothing without saying why cannot be retried either.
      disk->mLastError = done < 0 && errno != 0 ? errno : EIO;
      return false;
    }
    // The usual end: everything in one call, and no vectors to step over.
    if (size_t(done) == size) return true;
    offset += done;
    size -= size_t(done);
    size_t left = size_t(done);
    while (at < count && left >= list[at].iov_len) left -= list[at++].iov_len;
    if (left > 0) {
      list[at].iov_base = static_cast<uint8_t*>(list[at].iov_base) + left;
      list[at].iov_len -= left;
    }
  }
  return true;
}

}  // namespace

bool FlushDiskStream(RandomAccessMechanism* disk) {
  // The stream's Flush answers nothing: a failure shows as an error it stores.
  int32_t earlier = disk->mLastError;
  disk->mLastError = 0;
  disk->Flush();
  if (disk->mLastError != 0) return false;
  disk->mLastError = earlier;
  return true;
}

bool WriteDiskBytes(RandomAccessMechanism* disk, int64_t offset, const void* bytes, size_t count) {
  if (offset < 0) return false;
  if (count == 0) return true;
  int fd = DescriptorOf(disk);
  if (fd >= 0) {
    iovec one = {const_cast<void*>(bytes), count};
    return WriteVectors(disk, fd, offset, &one, 1, count);
  }
  // A buffered write succeeds before its bytes reach the file; flushed here, a
  // full disk fails this write and not some later read or seek.
  return count <= size_t(INT32_MAX) && disk->SetPosition(uint64_t(offset)) &&
         disk->Write(bytes, int32_t(count)) && FlushDiskStream(disk);
}

void GatheredBytes::Grow(size_t least) {
  // The room only grows: a write of many blocks does not fill it anew each time.
  uintptr_t was = reinterpret_cast<uintptr_t>(mOwn.data());
  uintptr_t wasEnd = was + mOwnUsed;
  mOwn.resize(std::max(least, mOwn.size() * 2));
  uint8_t* now = mOwn.data();
  for (size_t i = 0; i < mUsed; i++) {
    iovec& vector = mVectors[i];
    uintptr_t base = reinterpret_cast<uintptr_t>(vector.iov_base);
    if (base >= was && base < wasEnd) vector.iov_base = now + (base - was);
  }
}

uint8_t* GatheredBytes::Interleave(const uint8_t* bytes, size_t each, size_t count, size_t first, size_t between,
                                   size_t last) {
  if (count == 0) return Make(first + last);
  size_t made = first + between * (count - 1) + last;
  size_t start = mOwnUsed;
  // Made first: the first piece may continue the made bytes before it.
  Make(first);
  if (mOwn.size() < start + made) Grow(start + made);
  uint8_t* room = mOwn.data() + start;
  uint8_t* at = room + first;
  // Each borrowed piece and the made bytes after it; the last may have none.
  iovec* out = Add(2 * count);
  iovec* lastBorrowed = out + (between > 0 ? 2 : 1) * (count - 1);
  if (between > 0) {
    for (; out < lastBorrowed; out += 2, bytes += each, at += between) {
      out[0] = {const_cast<uint8_t*>(bytes), each};
      out[1] = {at, between};
    }
  } else {
    for (; out < lastBorrowed; out++, bytes += each) *out = {const_cast<uint8_t*>(bytes), each};
  }
  *out++ = {const_cast<uint8_t*>(bytes), each};
  if (last > 0) *out++ = {at, last};
  mUsed = size_t(out - mVectors.data());
  mOwnUsed = start + made;
  mSize += each * count + made - first;
  return room;
}

bool GatheredBytes::WriteTo(RandomAccessMechanism* disk, int64_t offset) {
  if (offset < 0) return false;
  int fd = DescriptorOf(disk);
  if (fd >= 0) return WriteVectors(disk, fd, offset, mVectors.data(), mUsed, mSize);
  mFlat.resize(mSize);
  uint8_t* out = mFlat.data();
  for (size_t i = 0; i < mUsed; i++) {
    const iovec& vector = mVectors[i];
    const uint8_t* from = static_cast<const uint8_t*>(vector.iov_base);
    out = std::copy(from, from + vector.iov_len, out);
  }
  return WriteDiskBytes(disk, offset, mFlat.data(), mSize);
}
