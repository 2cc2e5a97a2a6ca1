// FolderItem objects: making them for imps, paths, SaveInfo texts and URLs,
// the constructors, and the accessors that native callers use.
#include "files/items/FolderItem.h"

#include <cstring>

#include "files/items/FolderItemEntries.h"
#include "files/items/FolderItemSupport.h"
#include "files/items/SaveInfo.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

constexpr char kInvalidPathMessage[] = "The path passed into new FolderItem was invalid";
constexpr char kShellPathMessage[] = "Passing non-absolute shell paths is not currently supported";

enum PathType : int32_t { kPathAbsolute = 0, kPathShell = 1, kPathURL = 2 };

// Replaces the object's imp by one for the path; false when the enclosing
// folder does not exist (the object keeps the new imp).
bool InitFolderItemFromPath(RuntimeObject* object, const string& path, bool resolve) {
  if (!object) {
    ReportFolderItemAssertion(__LINE__, "entry");
    return false;
  }
  FolderItemObject* f = AsFolderItem(object);
  delete f->mImp;
  bool parentMissing = false;
  f->mImp = new FolderItemImpUnix(path, &parentMissing);
  if (parentMissing) return false;
  if (resolve) f->mImp = Resolved(f->mImp);
  return true;
}

// The text as UTF-8 path bytes may hold no zero byte.
bool UsableAsPath(const string& text) {
  string utf8 = text.GetUTF8String();
  return memchr(utf8.CString(), 0, size_t(utf8.Length())) == nullptr;
}

// With raised, that flag is set when an exception was raised (the caller then
// returns to compiled code at once, without raising another).
__attribute__((noinline)) RuntimeObject* GetFolderItemCore(const string& text, bool resolve, int32_t pathType,
                                                           bool* raised = nullptr) {
  FolderItemImp* imp = nullptr;
  switch (pathType) {
    case kPathAbsolute:
      if (IsSaveInfo(text)) {
        imp = ItemFromSaveInfo(text, nullptr);
        break;
      }
      if (!UsableAsPath(text)) return nullptr;
      {
        RuntimeObject* item = ObjectDefinition::NewInstance(GetFolderItemDefinition());
        if (item && !InitFolderItemFromPath(item, text, resolve)) {
          RuntimeUnlockObject(item);
          return nullptr;
        }
        return item;
      }
    case kPathShell:
      if (text.Length() == 0 || text.CString()[0] != '/') {
        RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), string(kShellPathMessage), 0);
        if (raised) *raised = true;
        return nullptr;
      }
      // A zero byte would end the path early: the item would act on another file.
      if (!UsableAsPath(text)) return nullptr;
      imp = NewItemForPath(text);
      break;
    case kPathURL:
      imp = ItemFromURLPath(text);
      break;
    default:
      return nullptr;
  }
  if (imp && resolve) imp = Resolved(imp);
  return NewFolderItemWithImp(imp);
}

// Moves the made object's imp into the constructed one, or raises.
__attribute__((noinline)) void ConstructFromPath(RuntimeObject* object, const string& path, int32_t pathMode) {
  bool raised = false;
  RuntimeObject* made = GetFolderItemCore(path, true, pathMode, &raised);
  if (raised) return;
  if (!made) {
    RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), string(kInvalidPathMessage), 0);
    return;
  }
  FolderItemObject* f = AsFolderItem(object);
  delete f->mImp;
  f->mImp = AsFolderItem(made)->mImp;
  AsFolderItem(made)->mImp = nullptr;
  RuntimeUnlockObject(made);
}

}  // namespace

FolderItemObject* AsFolderItem(RuntimeObject* object) { return reinterpret_cast<FolderItemObject*>(object); }

void ReportFolderItemAssertion(int line, const char* condition) {
  ReportFailedAssertion("../Common/runFolderItem", line, condition);
}

FolderItemImp* Resolved(FolderItemImp* imp) {
  FolderItemImp* target = imp->ResolveAlias(kResolveAliasFlag);
  if (!target || target == imp) return imp;
  delete imp;
  return target;
}

RuntimeObject* NewFolderItemWithImp(FolderItemImp* imp) {
  if (!imp) return nullptr;
  // The class made of the definition stays for the life of the process: kept
  // here, a drop of many files looks it up once rather than once per file.
  static RuntimeClass* folderItemClass = nullptr;
  if (!folderItemClass) folderItemClass = ObjectDefinition::GetRuntimeClass(GetFolderItemDefinition());
  RuntimeObject* item = RuntimeNewObject(folderItemClass);
  if (!item) {
    delete imp;
    return nullptr;
  }
  AsFolderItem(item)->mImp = imp;
  return item;
}

RuntimeObject* NewFolderItemLike(RuntimeObject* receiver, FolderItemImp* imp) {
  if (!imp) return nullptr;
  RuntimeObject* item = receiver ? RuntimeNewObject(receiver->classPtr) : nullptr;
  if (!item) return NewFolderItemWithImp(imp);
  delete AsFolderItem(item)->mImp;
  AsFolderItem(item)->mImp = imp;
  return item;
}

RuntimeObject* NewFolderItem(const string& path) { return NewFolderItemWithImp(new FolderItemImpUnix(path)); }

bool CopyFolderItemPath(char* buffer, size_t size, RuntimeObject* item) {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  FolderItemImp* imp = FolderItemGetImp(item);
  if (!imp) return false;
  string path = imp->AbsolutePath();
  size_t n = size_t(path.Length());
  if (n >= size) return false;
  memcpy(buffer, path.CString(), n);
  buffer[n] = 0;
  return true;
}

RuntimeObject* FolderItemOpenAsJPEG(RuntimeObject* item) {
  FolderItemImp* imp = FolderItemGetImp(item);
  if (!imp) {
    ReportFolderItemAssertion(__LINE__, "obj->mImp");
    return nullptr;
  }
  return imp->OpenAsJPEG();
}

extern "C" {

FolderItemImp* FolderItemGetImp(RuntimeObject* item) { return item ? AsFolderItem(item)->mImp : nullptr; }

RuntimeObject* FolderItemFromPath(const char* path) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetFolderItemDefinition());
  if (item && !InitFolderItemFromPath(item, string(path ? path : ""), true)) {
    RuntimeUnlockObject(item);
    return nullptr;
  }
  return item;
}

RuntimeObject* RuntimeGetFolderItem(stringStorage* text, int32_t pathType) {
  return GetFolderItemCore(string(text), true, pathType);
}

RuntimeObject* RuntimeGetTrueFolderItem(stringStorage* text, int32_t pathType) {
  return GetFolderItemCore(string(text), false, pathType);
}

void FolderItemDestructor(RuntimeObject* item) {
  if (!item) return;
  delete AsFolderItem(item)->mImp;
  AsFolderItem(item)->mImp = nullptr;
}

void FolderItemPathCtorNoParams(RuntimeObject* item) {
  if (item) InitFolderItemFromPath(item, string(), true);
}

void FolderItemPathCtor(RuntimeObject* item, stringStorage* path, int32_t pathMode) {
  if (item) ConstructFromPath(item, string(path), pathMode);
}

void FolderItemCopyCtor(RuntimeObject* item, RuntimeObject* source) {
  FolderItemImp* sourceImp = FolderItemGetImp(source);
  if (!item || !sourceImp) {
    RaiseNilObjectException();
    return;
  }
  FolderItemImp* copy = sourceImp->Clone();
  delete AsFolderItem(item)->mImp;
  AsFolderItem(item)->mImp = copy;
}

stringStorage* VORNpathFromFolderItem(RuntimeObject* item) { return fileAbsolutePathGetter(item, 0); }

}  // extern "C"
