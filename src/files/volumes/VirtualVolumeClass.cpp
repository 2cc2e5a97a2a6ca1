// The VirtualVolume class and the FolderItem members over volumes.
#include "files/volumes/VirtualVolumeClass.h"

#include <cerrno>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/volumes/FolderItemImpVirtual.h"
#include "files/volumes/OpenVolumes.h"
#include "files/volumes/VHFSVolume.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

VirtualVolumeObject* AsVolume(RuntimeObject* volume) { return reinterpret_cast<VirtualVolumeObject*>(volume); }

// The FolderItem object's platform layer, and a new FolderItem object that takes
// one over.
FolderItemImp* ImpOf(RuntimeObject* item) { return item ? reinterpret_cast<FolderItemObject*>(item)->mImp : nullptr; }

RuntimeObject* NewItemObject(FolderItemImp* imp) { return NewFolderItemWithImp(imp); }

// Volumes are big-endian: the stream swaps everything it reads and writes.
void SwapOn(RandomAccessMechanism* stream) {
  stream->EnableByteSwap();
  stream->mSwapDoubles = 1;
}

// The file an item names, through a stream opened for reading; unknown when it
// cannot be opened or has no descriptor.
VolumeFileKey ItemVolumeKey(FolderItemImp* imp) {
  RandomAccessMechanism* stream = imp->Exists() && !imp->IsDirectory() ? imp->OpenDataFile(kDataFork, false) : nullptr;
  VolumeFileKey key = KeyOfVolumeFile(stream);
  if (stream) {
    stream->Close();
    delete stream;
  }
  return key;
}

// Takes the stream's lock; refused, the stream is closed and deleted and the
// item keeps the refusal's code.
bool HoldVolumeFile(FolderItemImp* imp, RandomAccessMechanism* stream, bool forWriting) {
  int32_t refused = LockVolumeFile(stream, forWriting);
  if (refused == 0) return true;
  stream->Close();
  delete stream;
  imp->mLastError = refused;
  return false;
}

__attribute__((noinline)) RuntimeObject* CreateVolume(FolderItemImp* imp) {
  if (!imp || imp->Locked()) return nullptr;
  // A volume open in this process is not formatted over; a file another
  // process holds as a volume is refused by its lock.
  if (RuntimeObject* open = FindOpenVolume(ItemVolumeKey(imp))) {
    RuntimeUnlockObject(open);
    imp->mLastError = EWOULDBLOCK;
    return nullptr;
  }
  // A disk file that exists is opened as it is and emptied only once the lock
  // is held: creating it anew would empty another process's volume before its
  // lock refused this one.
  bool onDisk = !imp->IsVirtual() && imp->Exists() && !imp->IsDirectory();
  RandomAccessMechanism* stream = onDisk ? imp->OpenDataFile(kDataFork, true) : imp->CreateDataFile(imp->Type());
  if (!stream) return nullptr;
  if (!HoldVolumeFile(imp, stream, true)) return nullptr;
  SwapOn(stream);
  VolumeFileKey key = KeyOfVolumeFile(stream);
  VHFSVolume* catalog = VHFSVolume::Create(stream, true);
  RuntimeObject* volume = catalog ? NewVirtualVolume(catalog) : nullptr;
  RememberOpenVolume(key, volume);
  return volume;
}

__attribute__((noinline)) RuntimeObject* OpenVolume(FolderItemImp* imp) {
  if (!imp) return nullptr;
  // The file open as a volume already: the same volume object.
  if (RuntimeObject* open = FindOpenVolume(ItemVolumeKey(imp))) return open;
  bool forWriting = true;
  RandomAccessMechanism* stream = imp->OpenDataFile(kDataFork, true);
  if (!stream) {
    forWriting = false;
    stream = imp->OpenDataFile(kDataFork, false);
  }
  if (!stream) return nullptr;
  if (!HoldVolumeFile(imp, stream, forWriting)) return nullptr;
  SwapOn(stream);
  VolumeFileKey key = KeyOfVolumeFile(stream);
  auto* catalog = new VHFSVolume(stream, true);
  if (catalog->IsValid()) {
    RuntimeObject* volume = NewVirtualVolume(catalog);
    RememberOpenVolume(key, volume);
    return volume;
  }
  delete catalog;  // closes and deletes the stream
  return nullptr;
}

__attribute__((noinline)) RuntimeObject* RootOf(RuntimeObject* volume) {
  VHFSVolume* catalog = VirtualVolumeCatalog(volume);
  if (!catalog) return nullptr;
  return NewItemObject(new FolderItemImpVirtual(volume, catalog->Root()));
}

}  // namespace

ObjectDefinition* GetVirtualVolumeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  definition.className = string("VirtualVolume");
  definition.objectSize = int32_t(sizeof(VirtualVolumeObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.finalizer = VQ_FUNCTION_REF(VirtVolDestructor);
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Root", &kFolderItemClass, reinterpret_cast<void*>(&VirtVolRootGetter),
       "VirtVolRootGetter", nullptr, nullptr, 0, 0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, CountOf(properties)));
  definition.intrinsic = true;
  return &definition;
}

RuntimeObject* NewVirtualVolume(VHFSVolume* catalog) {
  RuntimeObject* volume = ObjectDefinition::NewInstance(GetVirtualVolumeDefinition());
  if (!volume) {
    delete catalog;
    return nullptr;
  }
  AsVolume(volume)->mCatalog = catalog;
  return volume;
}

VHFSVolume* VirtualVolumeCatalog(RuntimeObject* volume) { return volume ? AsVolume(volume)->mCatalog : nullptr; }

extern "C" {

RuntimeObject* VirtVolRootGetter(RuntimeObject* volume, int32_t parameter) { return RootOf(volume); }

void VirtVolDestructor(RuntimeObject* volume) {
  ForgetOpenVolume(volume);
  VHFSVolume* catalog = AsVolume(volume)->mCatalog;
  AsVolume(volume)->mCatalog = nullptr;
  delete catalog;
}

RuntimeObject* FolderItemCreateVirtualVolume(RuntimeObject* item) { return CreateVolume(ImpOf(item)); }

RuntimeObject* FolderItemOpenAsVirtualVolume(RuntimeObject* item) { return OpenVolume(ImpOf(item)); }

RuntimeObject* folderVirtVolGetter(RuntimeObject* item, int32_t parameter) {
  FolderItemImp* imp = ImpOf(item);
  if (!imp || !imp->IsVirtual()) return nullptr;
  RuntimeObject* volume = static_cast<FolderItemImpVirtual*>(imp)->VolumeObject();
  if (volume) RuntimeLockObject(volume);
  return volume;
}
}
