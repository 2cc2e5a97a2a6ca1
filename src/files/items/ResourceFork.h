// The ResourceFork class of another platform, with its whole vocabulary so that
// images naming it load and bind. This platform has no resource forks: every
// member answers neutrally (0, False, nil, empty) and assignments are ignored.
// The application's ResourceFork property hands out a new one on each read; the
// FolderItem methods that would open or create one answer nil.
#pragma once

#include "runtime/objects/InertEntries.h"
#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetResourceForkDefinition();

#define VQ_RESOURCE_FORK_ENTRIES(X)                                                                         \
  X(resourceForkTypeCount, Zero) X(resourceForkClose, Nothing) X(resourceForkResourceType, Zero)            \
  X(resourceForkGetResource, Zero) X(resourceForkGetNamedResource, Zero) X(resourceForkResourceCount, Zero) \
  X(resourceForkResourceID, Zero) X(resourceForkResourceName, Zero) X(resourceForkAddResource, Nothing)     \
  X(resourceForkRemoveResource, Nothing) X(resourceForkAddPicture, Nothing) X(resourceForkGetPicture, Zero) \
  X(resourceForkGetNamedPicture, Zero) X(resourceForkGetCicn, Zero) X(resourceForkGetIcl, Zero)             \
  X(resourceForkGetIcs, Zero) X(resourceForkGetCursor, Zero) X(resourceForkGetSound, Zero)                  \
  X(resourceForkGetHandle, Zero) X(resourceForkReleaseHandle, Nothing) X(resourceForkGetLocked, Zero)       \
  X(resourceForkSetLocked, Nothing) X(resourceForkGetProtected, Zero) X(resourceForkSetProtected, Nothing)  \
  X(resourceForkGetPreload, Zero) X(resourceForkSetPreload, Nothing) X(resourceForkGetPurgeable, Zero)      \
  X(resourceForkSetPurgeable, Nothing) X(resourceForkGetSysHeap, Zero) X(resourceForkSetSysHeap, Nothing)   \
  X(ResourceForkDestructor, Nothing)

VQ_RESOURCE_FORK_ENTRIES(VQ_DECLARE_INERT_ENTRY)
