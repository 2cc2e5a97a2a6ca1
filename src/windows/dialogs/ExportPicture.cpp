// ExportPicture: a save dialog asks where, and the chosen item writes the
// picture there as a BMP file.
#include "files/items/FolderItem.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/PluginReferences.h"
#include "windows/InertServices.h"
#include "windows/dialogs/FolderItemDialog.h"

namespace {

// Puts text into one of the dialog's string fields.
void SetText(stringStorage** field, const string& text) {
  stringStorage* value = text.Storage();
  VORNLockString(value);
  VORNUnlockString(*field);
  *field = value;
}

__attribute__((noinline)) int32_t Export(RuntimeObject* picture) {
  if (!picture) {
    RaiseNilObjectException();
    return 0;
  }
  // A platform exporter that takes the picture does the whole export.
  if (CanExportPictures(picture)) return 1;
  RuntimeObject* dialog = ObjectDefinition::NewInstance(GetSaveAsDialogDefinition());
  if (!dialog) return 0;
  FolderItemDialogObject* d = reinterpret_cast<FolderItemDialogObject*>(dialog);
  SetText(&d->title, string("Export Image As:"));
  SetText(&d->suggestedFileName, string("Untitled Image") + string(".bmp"));
  RuntimeObject* item = RunFolderItemDialog(dialog, nullptr);
  bool saved = false;
  if (item) {
    FolderItemImp* imp = FolderItemGetImp(item);
    saved = imp && imp->SaveAsPicture(picture, 0);
    RuntimeUnlockObject(item);
  }
  RuntimeUnlockObject(dialog);
  return saved ? 1 : 0;
}

}  // namespace

extern "C" int32_t exportPicture(RuntimeObject* picture) { return Export(picture); }
