// The definitions of FolderItemDialog and its three concrete classes, their
// initializers and the finalizer.
#include <algorithm>
#include <initializer_list>
#include <cstdlib>

#include "files/types/FileTypes.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/PluginReferences.h"
#include "windows/dialogs/FolderItemDialog.h"

namespace {

constexpr uint32_t kFirstTarget = kDescriptorConsole;
constexpr uint32_t kFirstTwoTargets = kDescriptorConsole | kDescriptorSecondTarget;
constexpr size_t kPlaceholderSize = 16;

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

FolderItemDialogObject* AsDialog(RuntimeObject* o) { return reinterpret_cast<FolderItemDialogObject*>(o); }

// The base and the three concrete classes share this size, because the concrete ones add no fields
// and differ only in kind.
int32_t InstanceSize() { return std::max(kFolderItemDialogInstanceSize, int32_t(sizeof(FolderItemDialogObject))); }

// Empties the field before the caller releases its value, so code that runs during the release
// finds nil in the object and not a pointer about to go stale.
template <typename T>
T* Take(T*& field) {
  T* value = field;
  field = nullptr;
  return value;
}

// A concrete dialog class: its initializer sets the kind.
ObjectDefinition* DefineConcrete(ObjectDefinition& definition, const char* name, FunctionRef initializer) {
  // A definition that already has its class name has been filled in, so later calls return it
  // unchanged.
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = name;
  // The base class is given as its getter and not as a pointer, so this function does not have to
  // build it first.
  description.superGetter = GetFolderItemDialogDefinition;
  description.flags = kFirstTwoTargets;
  description.objectSize = InstanceSize();
  description.initializer = initializer;
  return DefineBuiltinClass(definition, description);
}

// Sets up the fields that do not start at zero. The strings, the initial directory and the type
// list are not touched, so the code relies on a new instance being zeroed.
__attribute__((noinline)) void Initialize(RuntimeObject* o) {
  FolderItemDialogObject* d = AsDialog(o);
  // Must run before the concrete initializer. An object with kind 1 or 2 would be skipped here and
  // get no placeholder block, and because kDialogOpen is also 0, an open dialog would be turned
  // back into an abstract one.
  if (d->kind != 0) return;
  d->kind = kDialogAbstract;
  d->result = nullptr;
  d->top = -1;
  d->left = -1;
  d->implementation = calloc(1, kPlaceholderSize);
}

// Drops what the object owns: two counted items, six strings, the type list and the placeholder
// block. currentFileType and parent are borrowed pointers and are left alone, as releasing them
// here would take them from their owners.
__attribute__((noinline)) void Finalize(RuntimeObject* o) {
  FolderItemDialogObject* d = AsDialog(o);
  VORNUnlockObject(Take(d->result));
  VORNUnlockObject(Take(d->initialDirectory));
  for (stringStorage** text : {&d->title, &d->actionButtonCaption, &d->cancelButtonCaption, &d->suggestedFileName,
                               &d->promptText, &d->filter})
    VORNUnlockString(Take(*text));
  delete Take(d->fileTypes);
  free(Take(d->implementation));
}

// Replaces the kDialogAbstract left by the base initializer; an object that still has that value
// when it is run gets an exception instead of a dialog.
void SetKind(RuntimeObject* o, int32_t kind) { AsDialog(o)->kind = kind; }

}  // namespace

// Describes the base class with static tables, which stay valid for as long as the definition may
// point to them. The shared accessors find each value by the field offset in its row, so a
// property's type, accessors and offset must agree: stringGetter on an integer field would treat a
// number as a pointer.
ObjectDefinition* GetFolderItemDialogDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* folderItem = &kFolderItemClass;
  // Result has a getter but no setter, so programs can read it while only a run changes it. The
  // last row has neither accessors nor a field offset. The kind is not listed, which leaves it to
  // the initializers.
  static PropertyDescriptor properties[] = {
      {0, "Top", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter), int32_t(offsetof(FolderItemDialogObject, top)),
       0},
      {0, "Left", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(FolderItemDialogObject, left)), 0},
      {0, "InitialDirectory", folderItem, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(objSetter),
       int32_t(offsetof(FolderItemDialogObject, initialDirectory)), 0},
      {0, "Result", folderItem, VQ_ACCESSOR(objGetter), VQ_NO_ACCESSOR, int32_t(offsetof(FolderItemDialogObject, result)),
       0},
      {0, "Filter", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, filter)), 0},
      {0, "Title", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, title)), 0},
      {0, "ActionButtonCaption", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, actionButtonCaption)), 0},
      {0, "CancelButtonCaption", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, cancelButtonCaption)), 0},
      {0, "SuggestedFileName", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, suggestedFileName)), 0},
      {0, "PromptText", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(FolderItemDialogObject, promptText)), 0},
      {0, "__vqf_mImp", integer, VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  static ParameterRecord parentParameter[] = {{"Parent", &kWindowClass, 0, 0, 0, 0}};
  // Both methods return the chosen FolderItem; ShowModalWithin differs only in taking the one
  // Parent parameter, and its count of 1 must match parentParameter.
  static MethodDescriptor methods[] = {
      {"ShowModal", folderItem, nullptr, 0, VQ_FUNCTION_REF(FolderItemDialogShowModal), {}, kExtendsNone, 0, 0},
      {"ShowModalWithin", folderItem, parentParameter, 1, VQ_FUNCTION_REF(FolderItemDialogShowWithin), {},
       kExtendsNone, 0, 0},
  };
  ClassDescription description = {};
  description.className = "FolderItemDialog";
  description.flags = kFirstTarget;
  description.objectSize = InstanceSize();
  description.initializer = VQ_FUNCTION_REF(FolderItemDialogInitializer);
  // Only the base class names a finalizer. The concrete classes own nothing more, so their
  // descriptions leave it nil.
  description.finalizer = VQ_FUNCTION_REF(FolderItemDialogFinalizer);
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetOpenDialogDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineConcrete(definition, "OpenDialog", VQ_FUNCTION_REF(OpenDialogInitializer));
}

ObjectDefinition* GetSaveAsDialogDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineConcrete(definition, "SaveAsDialog", VQ_FUNCTION_REF(SaveAsDialogInitializer));
}

ObjectDefinition* GetSelectFolderDialogDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineConcrete(definition, "SelectFolderDialog", VQ_FUNCTION_REF(SelectFolderDialogInitializer));
}

// Each getter builds its definition on first use, so this call both creates and registers the
// classes, with the base ahead of the three that derive from it.
void RegisterFolderItemDialogClasses() {
  RegisterIntrinsicClass(GetFolderItemDialogDefinition());
  RegisterIntrinsicClass(GetOpenDialogDefinition());
  RegisterIntrinsicClass(GetSaveAsDialogDefinition());
  RegisterIntrinsicClass(GetSelectFolderDialogDefinition());
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR

extern "C" {

void FolderItemDialogInitializer(RuntimeObject* dialog) { Initialize(dialog); }
void FolderItemDialogFinalizer(RuntimeObject* dialog) { Finalize(dialog); }
// The concrete initializers set the kind and nothing else, counting on FolderItemDialogInitializer
// for the rest.
void OpenDialogInitializer(RuntimeObject* dialog) { SetKind(dialog, kDialogOpen); }
void SaveAsDialogInitializer(RuntimeObject* dialog) { SetKind(dialog, kDialogSave); }
void SelectFolderDialogInitializer(RuntimeObject* dialog) { SetKind(dialog, kDialogSelectFolder); }

}  // extern "C"
