// Well-known places: mounted volumes, the desktop, trash, documents, system and
// temporary folders, and the SpecialFolder class that selects folders by code.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetSpecialFolderDefinition();

// The mount table read by the volume functions ("/etc/mtab"); tests point it elsewhere.
void SetMountTablePath(const char* path);

// A mount point as the mount tables write it, where a space, tab, line feed and
// backslash are "\" and three octal digits.
std::string DecodeMountPoint(const std::string& field);

extern "C" {
RuntimeObject* getVolume(int32_t index);
int32_t getVolumeCount();
RuntimeObject* getDesktopFolder();
RuntimeObject* getTrashFolder();
RuntimeObject* GetDocumentsFolder();
RuntimeObject* getPreferencesFolder();
RuntimeObject* getApplicationSupportFolder();
RuntimeObject* getSystemFolder();
RuntimeObject* getTemporaryItemsFolder();
RuntimeObject* getAppleMenuFolder();
RuntimeObject* getControlPanelsFolder();
RuntimeObject* getExtensionsFolder();
RuntimeObject* getStartupItemsFolder();
RuntimeObject* getShutdownItemsFolder();
RuntimeObject* getFontsFolder();
RuntimeObject* systemGetSpecialFoldersClass();
RuntimeObject* GetSpecialFolder(RuntimeObject* object, int32_t code);
RuntimeObject* GetSpecialFolderFromCode(RuntimeObject* object, stringStorage* code);
}
