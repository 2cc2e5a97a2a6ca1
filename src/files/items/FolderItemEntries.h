// The entry points of the FolderItem class that compiled code binds by name:
// getters and setters as (object, parameter[, value]), methods object first.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// Declares the C-linkage functions that the FolderItem tables bind to its properties, constructors
// and methods. Property accessors receive the object, then the parameter stored in their table
// row, then for a setter the new value; constructors and methods receive the object and their own
// arguments. Texts travel as stringStorage pointers, booleans as int32_t and other objects as
// RuntimeObject pointers. A C symbol does not encode argument types, so the linker will not notice
// a body or a table row that disagrees with a declaration here; all of them have to change
// together.
struct RuntimeArray;

extern "C" {
// Properties.
stringStorage* fileAbsolutePathGetter(RuntimeObject* item, int32_t parameter);
int32_t fileCountGetter(RuntimeObject* item, int32_t parameter);
stringStorage* fileNameGetter(RuntimeObject* item, int32_t parameter);
void fileNameSetter(RuntimeObject* item, int32_t parameter, stringStorage* name);
stringStorage* FileDisplayNameGetter(RuntimeObject* item, int32_t parameter);
// The only 64-bit result among the getters; its table row names the UInt64 type to match.
uint64_t fileSizeGetter(RuntimeObject* item, int32_t parameter);
int32_t fileRFSizeGetter(RuntimeObject* item, int32_t parameter);
int32_t FileExtensionVisibleGetter(RuntimeObject* item, int32_t parameter);
void FileExtensionVisibleSetter(RuntimeObject* item, int32_t parameter, int32_t visible);
int32_t fileLockedGetter(RuntimeObject* item, int32_t parameter);
void fileLockedSetter(RuntimeObject* item, int32_t parameter, int32_t locked);
int32_t fileExistsGetter(RuntimeObject* item, int32_t parameter);
int32_t fileAliasGetter(RuntimeObject* item, int32_t parameter);
int32_t fileVisibleGetter(RuntimeObject* item, int32_t parameter);
void fileVisibleSetter(RuntimeObject* item, int32_t parameter, int32_t visible);
int32_t fileDirectoryGetter(RuntimeObject* item, int32_t parameter);
stringStorage* fileTypeGetter(RuntimeObject* item, int32_t parameter);
RuntimeObject* folderParentGetter(RuntimeObject* item, int32_t parameter);
RuntimeObject* folderGetCreation(RuntimeObject* item, int32_t parameter);
// Takes a date object, whereas FolderItemImp::SetCreationDate takes seconds since 1904 as a
// double, so a conversion belongs between the two.
void folderSetCreation(RuntimeObject* item, int32_t parameter, RuntimeObject* date);
RuntimeObject* folderGetModified(RuntimeObject* item, int32_t parameter);
void folderSetModified(RuntimeObject* item, int32_t parameter, RuntimeObject* date);
stringStorage* fileMacTypeGetter(RuntimeObject* item, int32_t parameter);
void fileMacTypeSetter(RuntimeObject* item, int32_t parameter, stringStorage* code);
stringStorage* fileMacCreatorGetter(RuntimeObject* item, int32_t parameter);
void fileMacCreatorSetter(RuntimeObject* item, int32_t parameter, stringStorage* code);
// Here the second argument carries meaning: it is the four-character code from the table row, and
// it alone tells the desktop, trash, shared trash and temporary folder properties apart.
RuntimeObject* folderFindFolder(RuntimeObject* item, int32_t code);
int32_t FolderItemIsCurrentlyReadable(RuntimeObject* item, int32_t parameter);
int32_t FolderItemIsCurrentlyWriteable(RuntimeObject* item, int32_t parameter);
int32_t FolderItemGetLastError(RuntimeObject* item, int32_t parameter);
void FolderItemSetLastError(RuntimeObject* item, int32_t parameter, int32_t code);
int32_t fileVRefNumGetter(RuntimeObject* item, int32_t parameter);
int32_t fileDirIDGetter(RuntimeObject* item, int32_t parameter);
stringStorage* FileShellPathGetter(RuntimeObject* item, int32_t parameter);
stringStorage* FileURLGetter(RuntimeObject* item, int32_t parameter);
stringStorage* FolderItemGroupGetter(RuntimeObject* item, int32_t parameter);
void FolderItemGroupSetter(RuntimeObject* item, int32_t parameter, stringStorage* group);
stringStorage* FolderItemOwnerGetter(RuntimeObject* item, int32_t parameter);
void FolderItemOwnerSetter(RuntimeObject* item, int32_t parameter, stringStorage* owner);
// Defined with the virtual volumes; weak until they are part of the program.
RuntimeObject* folderVirtVolGetter(RuntimeObject* item, int32_t parameter) __attribute__((weak));

// Constructors and the finalizer.
void FolderItemPathCtorNoParams(RuntimeObject* item);
// C linkage rules out overloading, so each constructor of the class needs a function name of its
// own, although all three appear as FolderItem in the table.
void FolderItemPathCtor(RuntimeObject* item, stringStorage* path, int32_t pathMode);
void FolderItemCopyCtor(RuntimeObject* item, RuntimeObject* source);
void FolderItemDestructor(RuntimeObject* item);

// Methods.
RuntimeObject* FolderItemItem(RuntimeObject* item, int32_t index);
RuntimeObject* FolderItemTrueItem(RuntimeObject* item, int32_t index);
RuntimeObject* FolderChild(RuntimeObject* item, stringStorage* name);
RuntimeObject* FolderTrueChild(RuntimeObject* item, stringStorage* name);
RuntimeObject* FolderItemOpenTextFile(RuntimeObject* item);
RuntimeObject* FolderItemAppendTextFile(RuntimeObject* item);
RuntimeObject* FolderItemCreateTextFile(RuntimeObject* item);
// Weak like folderVirtVolGetter, so its address may be null. The method table passes it through
// WeakRef for that reason, and a direct call must test the address first.
RuntimeObject* FolderItemCreateVirtualVolume(RuntimeObject* item) __attribute__((weak));
RuntimeObject* FolderItemOpenAsVirtualVolume(RuntimeObject* item) __attribute__((weak));
RuntimeObject* FolderItemOpenBinaryFile(RuntimeObject* item, int32_t readWrite);
RuntimeObject* FolderItemCreateBinaryFile(RuntimeObject* item, stringStorage* type);
RuntimeObject* folderOpenResourceFork(RuntimeObject* item);
RuntimeObject* folderCreateResourceFork(RuntimeObject* item, stringStorage* type);
RuntimeObject* FolderItemOpenAsCursor(RuntimeObject* item);
// Answers an array, not an object; the table describes it with a one-dimensional array type whose
// elements are Picture.
RuntimeArray* FolderItemOpenAsIcons(RuntimeObject* item);
RuntimeObject* FolderItemOpenImage(RuntimeObject* item);
RuntimeObject* FolderItemOpenVectorImage(RuntimeObject* item);
RuntimeObject* FolderItemOpenSound(RuntimeObject* item);
RuntimeObject* FolderItemOpenMovie(RuntimeObject* item);
RuntimeObject* FolderItemOpenResourceMovie(RuntimeObject* item, int32_t index);
void FolderItemOpenStyledEditField(RuntimeObject* item, RuntimeObject* field);
void FolderItemSaveStyledEditField(RuntimeObject* item, RuntimeObject* field);
void FolderItemSaveAsPicture(RuntimeObject* item, RuntimeObject* picture, int32_t format);
// Has no format argument, unlike FolderItemSaveAsPicture, which is why its row counts just one of
// the two shared picture parameters.
void FolderItemSaveAsJPEG(RuntimeObject* item, RuntimeObject* picture);
void FolderItemDelete(RuntimeObject* item);
void FolderItemCreateAsFolder(RuntimeObject* item);
void FolderItemLaunch(RuntimeObject* item, int32_t activate);
// The second Launch overload; the text comes before the activate flag, in the order of the
// launchParameters records.
void FolderItemLaunchWithParameters(RuntimeObject* item, stringStorage* parameters, int32_t activate);
void FolderItemCopyFileTo(RuntimeObject* item, RuntimeObject* destination);
void FolderItemMoveFileTo(RuntimeObject* item, RuntimeObject* destination);
stringStorage* FolderItemGetSaveInfo(RuntimeObject* item, RuntimeObject* relativeTo, int32_t mode);
RuntimeObject* FolderItemGetRelative(RuntimeObject* item, stringStorage* saveInfo);
// Takes the language object, not a FolderItemImp, despite its name; the table exposes it as
// _MakeFileExecutable.
void FolderItemImpMakeFileExecutable(RuntimeObject* item);
// Permissions sits in the method table although it is read and assigned like a property, so this
// getter has no parameter argument and the two setters below take the value directly after the
// object.
int32_t FolderItemGetPermissions(RuntimeObject* item);
void FolderItemSetPermissionsInteger(RuntimeObject* item, int32_t mode);
// Serves assignment of a Permissions object; its row has no getter, so reading Permissions yields
// the integer from FolderItemGetPermissions.
void FolderItemSetPermissionsClass(RuntimeObject* item, RuntimeObject* permissions);

// Functions outside the class tables.
RuntimeObject* RuntimeGetFolderItem(stringStorage* text, int32_t pathType);
// Takes no receiver, as it makes an item from a text instead of acting on an existing one.
RuntimeObject* RuntimeGetTrueFolderItem(stringStorage* text, int32_t pathType);
stringStorage* VORNpathFromFolderItem(RuntimeObject* item);
}
