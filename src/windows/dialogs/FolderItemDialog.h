// The file dialogs: the abstract FolderItemDialog class and its OpenDialog,
// SaveAsDialog and SelectFolderDialog, run as GTK's file chooser (looked up by
// name, since older GTK 2 libraries lack it) or, without it, the older file
// selection dialog; and the functions that make and run one in a call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

class ObjectDefinition;
struct FileTypeEntry;

enum FolderItemDialogKind : int32_t {
  kDialogAbstract = -1,
  kDialogOpen = 0,
  kDialogSave = 1,
  kDialogSelectFolder = 2,
};

struct FolderItemDialogObject {
  RuntimeObject header;
  int32_t kind;
  int32_t top;   // kept, not used
  int32_t left;  // kept, not used
  stringStorage* title;
  stringStorage* actionButtonCaption;  // kept, not used: the stock buttons are used
  stringStorage* cancelButtonCaption;  // kept, not used
  stringStorage* suggestedFileName;
  stringStorage* promptText;  // kept, not used
  stringStorage* filter;      // ';'-separated file-type names
  RuntimeObject* initialDirectory;  // FolderItem, counted
  RuntimeObject* result;            // FolderItem, counted; nil until a run succeeds
  void* implementation;             // placeholder block, owned
  SimpleVector<FileTypeEntry*>* fileTypes;  // the types of Filter, during a run
  FileTypeEntry* currentFileType;           // the type whose filter was chosen last
  void* parent;                             // the native window of ShowModalWithin; stored, not used
};

constexpr int32_t kFolderItemDialogInstanceSize = 104;

#if defined(__i386__)
static_assert(offsetof(FolderItemDialogObject, title) == 36 && offsetof(FolderItemDialogObject, filter) == 56 &&
                  offsetof(FolderItemDialogObject, initialDirectory) == 60 &&
                  offsetof(FolderItemDialogObject, result) == 64 && offsetof(FolderItemDialogObject, parent) == 80,
              "file dialog fields");
#endif

ObjectDefinition* GetFolderItemDialogDefinition();
ObjectDefinition* GetOpenDialogDefinition();
ObjectDefinition* GetSaveAsDialogDefinition();
ObjectDefinition* GetSelectFolderDialogDefinition();
// Builds and registers the four classes.
void RegisterFolderItemDialogClasses();

// Runs the dialog: the chosen FolderItem (one reference for the caller, another
// kept as Result), or nil. parent is stored only.
RuntimeObject* RunFolderItemDialog(RuntimeObject* dialog, void* parent);

extern "C" {
void FolderItemDialogInitializer(RuntimeObject* dialog);
void FolderItemDialogFinalizer(RuntimeObject* dialog);
void OpenDialogInitializer(RuntimeObject* dialog);
void SaveAsDialogInitializer(RuntimeObject* dialog);
void SelectFolderDialogInitializer(RuntimeObject* dialog);
RuntimeObject* FolderItemDialogShowModal(RuntimeObject* dialog);
RuntimeObject* FolderItemDialogShowWithin(RuntimeObject* dialog, RuntimeObject* window);
RuntimeObject* RuntimeGetOpenFolderItem(stringStorage* filter);
RuntimeObject* RuntimeGetSaveFolderItem(stringStorage* filter, stringStorage* defaultName);
RuntimeObject* RuntimeSelectFolder();
// ExportPicture: asks for a file in a save dialog and writes the picture there as
// a BMP file; true when it was written.
int32_t exportPicture(RuntimeObject* picture);
}
