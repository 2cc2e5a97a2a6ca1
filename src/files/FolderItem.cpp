// The FolderItem class, as far as documents opened at start-up need it: the
// object owns its file-system item and tells its path and file type.
#include "files/FolderItem.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/exceptions/RuntimeExceptions.h"

extern "C" void FolderItemDestructor(RuntimeObject* item) {
  auto* f = reinterpret_cast<FolderItemObject*>(item);
  delete f->imp;
  f->imp = nullptr;
}

extern "C" stringStorage* fileAbsolutePathGetter(RuntimeObject* item, int32_t) {
  if (!item) {
    RaiseNilObjectException();
    return nullptr;
  }
  FolderItemImp* imp = reinterpret_cast<FolderItemObject*>(item)->imp;
  return imp ? imp->AbsolutePath().ExtractStringStorage() : nullptr;
}

namespace {
// Kept out of the entry point, whose frame must not be realigned.
__attribute__((noinline)) stringStorage* TypeOf(FolderItemImp* imp) { return imp->Type().ExtractStringStorage(); }
}  // namespace

// The item's file type: the registered type whose extensions fit its name.
extern "C" stringStorage* fileTypeGetter(RuntimeObject* item, int32_t) {
  if (!item) {
    RaiseNilObjectException();
    return nullptr;
  }
  FolderItemImp* imp = reinterpret_cast<FolderItemObject*>(item)->imp;
  return imp ? TypeOf(imp) : nullptr;
}

ObjectDefinition* GetFolderItemDefinition() {
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "AbsolutePath", BuiltinType(kTypeString), reinterpret_cast<void*>(&fileAbsolutePathGetter),
       "fileAbsolutePathGetter", nullptr, nullptr, 0, 0},
  };
  static ObjectDefinition d;
  if (d.className.IsEmpty()) {
    d.finalizer = VQ_FUNCTION_REF(FolderItemDestructor);
    ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(properties, CountOf(properties)));
    d.objectSize = int32_t(sizeof(FolderItemObject));
    d.intrinsic = true;
    d.targetFlags.console = 1;
    d.className = string("FolderItem");
  }
  return &d;
}

RuntimeObject* NewFolderItem(const string& path) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetFolderItemDefinition());
  if (item) reinterpret_cast<FolderItemObject*>(item)->imp = new FolderItemImpUnix(path);
  return item;
}
