// The built-in class VirtualVolume, which owns the catalogue of one volume kept
// in a file and hands out its root folder, and the FolderItem members that
// create, open and find volumes. Because those use only the item interface, a
// volume can itself be a file inside another volume.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

class VHFSVolume;

struct VirtualVolumeObject {
  RuntimeObject header;
  VHFSVolume* mCatalog;  // owned; nil when there is none
};

ObjectDefinition* GetVirtualVolumeDefinition();
// A new VirtualVolume object (one reference) that takes the catalogue over.
RuntimeObject* NewVirtualVolume(VHFSVolume* catalog);
// The catalogue of a VirtualVolume object; nil for nil.
VHFSVolume* VirtualVolumeCatalog(RuntimeObject* volume);

extern "C" {
RuntimeObject* VirtVolRootGetter(RuntimeObject* volume, int32_t parameter);
void VirtVolDestructor(RuntimeObject* volume);
RuntimeObject* FolderItemCreateVirtualVolume(RuntimeObject* item);
RuntimeObject* FolderItemOpenAsVirtualVolume(RuntimeObject* item);
RuntimeObject* folderVirtVolGetter(RuntimeObject* item, int32_t parameter);
}
