// The volume files open in this process and their advisory locks.
#include "files/volumes/OpenVolumes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "files/streams/DataFile.h"
#include "files/volumes/VFile.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

std::map<VolumeFileKey, RuntimeObject*>& Open() {
  static std::map<VolumeFileKey, RuntimeObject*> open;
  return open;
}

int VolumeDescriptor(RandomAccessMechanism* stream) {
  intptr_t fd = stream ? stream->NativeHandle(kDataFileHandleDescriptor) : -1;
  return fd >= 0 && fd <= INT32_MAX ? int(fd) : -1;
}

}  // namespace

VolumeFileKey KeyOfVolumeFile(RandomAccessMechanism* stream) {
  VolumeFileKey key;
  if (auto* inner = dynamic_cast<VFile*>(stream)) {
    if (!inner->Volume()) return key;
    key.device = uint64_t(reinterpret_cast<uintptr_t>(inner->Volume()));
    key.inode = inner->Id();
    key.inVolume = key.known = true;
    return key;
  }
  struct stat status;
  int fd = VolumeDescriptor(stream);
  if (fd < 0 || fstat(fd, &status) != 0) return key;
  key.device = uint64_t(status.st_dev);
  key.inode = uint64_t(status.st_ino);
  key.known = true;
  return key;
}

RuntimeObject* FindOpenVolume(const VolumeFileKey& key) {
  if (!key.known) return nullptr;
  auto at = Open().find(key);
  if (at == Open().end()) return nullptr;
  RuntimeLockObject(at->second);
  return at->second;
}

int32_t LockVolumeFile(RandomAccessMechanism* stream, bool forWriting) {
  int fd = VolumeDescriptor(stream);
  if (fd < 0) return 0;
  // The lock belongs to the open file, which every copy of the descriptor
  // shares: a program started from this one must not keep it past the volume.
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  int result;
  do {
    result = flock(fd, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // Only a lock held elsewhere refuses; any other failure says the file system
  // keeps no locks, and refusing there would refuse every volume on it.
  return result != 0 && errno == EWOULDBLOCK ? int32_t(EWOULDBLOCK) : 0;
}

void RememberOpenVolume(const VolumeFileKey& key, RuntimeObject* volume) {
  if (key.known && volume) Open()[key] = volume;
}

void ForgetOpenVolume(RuntimeObject* volume) {
  for (auto at = Open().begin(); at != Open().end(); ++at) {
    if (at->second == volume) {
      Open().erase(at);
      return;
    }
  }
}
