// The volume files open in this process, by the file they live in: a second
// open of one file shares the volume object of the first, so that one map and
// one catalogue see every change. Each volume file also holds an advisory lock
// against other processes: shared while it is read only, exclusive for writing.
#pragma once

#include <cstdint>

struct RuntimeObject;
class RandomAccessMechanism;

struct VolumeFileKey {
  uint64_t device = 0;  // of a file inside a volume: the volume's address
  uint64_t inode = 0;   // of a file inside a volume: its id
  bool inVolume = false;
  bool known = false;  // false for other streams without a file descriptor
  bool operator<(const VolumeFileKey& o) const {
    if (inVolume != o.inVolume) return inVolume < o.inVolume;
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

// The file the stream is over: a disk file, or a file inside another volume.
VolumeFileKey KeyOfVolumeFile(RandomAccessMechanism* stream);
// The open volume object of the file, with a new reference; nil when none.
RuntimeObject* FindOpenVolume(const VolumeFileKey& key);
// Takes the advisory lock of the stream's file: 0, or the code of the refusal
// when another holder has a lock that conflicts. Streams without a descriptor
// take none, and neither do files whose file system cannot lock (NFS without
// its lock service, some FUSE systems): those open unlocked.
int32_t LockVolumeFile(RandomAccessMechanism* stream, bool forWriting);
void RememberOpenVolume(const VolumeFileKey& key, RuntimeObject* volume);
void ForgetOpenVolume(RuntimeObject* volume);
