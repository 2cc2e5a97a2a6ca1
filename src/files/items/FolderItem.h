// The built-in class FolderItem: a language object that owns one file-system
// item (mImp), its definition, and the services through which every subsystem
// makes FolderItem objects for the application.
#pragma once

#include <cstddef>

#include "files/posix/FolderItemImpUnix.h"
#include "runtime/objects/ObjectDefinition.h"

struct FolderItemObject {
  RuntimeObject header;
  FolderItemImp* mImp;  // owned; nil only when construction failed
};

ObjectDefinition* GetFolderItemDefinition();

// A new FolderItem object (one reference) that takes imp over; nil for a nil imp.
RuntimeObject* NewFolderItemWithImp(FolderItemImp* imp);
// Likewise, of the receiver's own class (a subclass answers its subclass).
RuntimeObject* NewFolderItemLike(RuntimeObject* receiver, FolderItemImp* imp);
// A new FolderItem object for a path, with one reference for the caller.
RuntimeObject* NewFolderItem(const string& path);

// Copies the item's absolute path with its terminating zero into the buffer of
// size bytes; false, with an empty text in a buffer of at least one byte, when
// it does not fit or there is no item.
bool CopyFolderItemPath(char* buffer, size_t size, RuntimeObject* item);
// The item's imp, or nil for a nil object.
extern "C" FolderItemImp* FolderItemGetImp(RuntimeObject* item);
// The FolderItem of a file-system path (a zero-terminated text), or nil.
extern "C" RuntimeObject* FolderItemFromPath(const char* path);
// The item's JPEG picture (none here); nil without imp.
RuntimeObject* FolderItemOpenAsJPEG(RuntimeObject* item);
