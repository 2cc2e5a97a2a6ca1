// Fresh temporary items under /tmp, deleted with everything in them when the
// application ends.
#pragma once

#include <string>

#include "runtime/objects/RuntimeObject.h"

class FolderItemImp;

// Makes a unique name from a template ending in "XXXXXXX" in place; false when it finds none.
using TemporaryNameMaker = bool (*)(char* nameTemplate);
// Replaces the name maker (tests); nil restores the system's.
void SetTemporaryNameMaker(TemporaryNameMaker maker);

// Registers a copy of the item for deletion at shutdown.
void AddTemporaryItem(const FolderItemImp& item);

// Deletes the path without following symbolic links: a folder with everything in
// it, each entry visited once; a file that another process holds locked stays,
// and so does whatever lies on another device (a file system mounted inside).
void DeleteTemporaryPath(const std::string& path);

extern "C" RuntimeObject* getTemporaryFolderItem();
