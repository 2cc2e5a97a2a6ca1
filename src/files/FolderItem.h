// The built-in class FolderItem: a language object that owns one file-system item.
#pragma once

#include "runtime/objects/ObjectDefinition.h"
#include "files/FolderItemImpUnix.h"

struct FolderItemObject {
  RuntimeObject header;
  FolderItemImp* imp;  // owned
};

ObjectDefinition* GetFolderItemDefinition();

// A new FolderItem object for a path, with one reference for the caller.
RuntimeObject* NewFolderItem(const string& path);

extern "C" {
void FolderItemDestructor(RuntimeObject* item);
stringStorage* fileAbsolutePathGetter(RuntimeObject* item, int32_t parameter);
stringStorage* fileTypeGetter(RuntimeObject* item, int32_t parameter);
}
