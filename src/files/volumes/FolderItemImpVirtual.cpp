// Items inside a virtual volume.
#include "files/volumes/FolderItemImpVirtual.h"

#include <cmath>
#include <vector>

#include "files/types/FileTypes.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VolumeFormat.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/RuntimeObject.h"

namespace {

constexpr const char* kSource = "../Universal/FolderItemImp/FolderItemImpVirtual";

void SwapOn(RandomAccessMechanism* stream) {
  stream->EnableByteSwap();
  stream->mSwapDoubles = 1;
}

}  // namespace

FolderItemImpVirtual::FolderItemImpVirtual(RuntimeObject* volumeObject, const CatalogEntry& root)
    : mVolumeObject(volumeObject), mResolved(false) {
  if (mVolumeObject) RuntimeLockObject(mVolumeObject);
  if (root.id != kRootFileID) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return;
  }
  mEntry = root;
  mName = root.name;
  mResolved = true;
}

FolderItemImpVirtual::FolderItemImpVirtual(RuntimeObject* volumeObject, const CatalogEntry& entry, const string& name,
                                           bool resolved)
    : mVolumeObject(volumeObject), mName(name), mEntry(entry), mResolved(resolved) {
  if (mVolumeObject) RuntimeLockObject(mVolumeObject);
}

FolderItemImpVirtual::~FolderItemImpVirtual() {
  if (mVolumeObject) RuntimeUnlockObject(mVolumeObject);
}

FolderItemImp* FolderItemImpVirtual::Assign(const FolderItemImp& other) {
  if (!other.IsVirtual() || &other == this) return this;
  const auto& from = static_cast<const FolderItemImpVirtual&>(other);
  if (from.mVolumeObject != mVolumeObject) RuntimeLockUnlockObjects(from.mVolumeObject, mVolumeObject);
  mVolumeObject = from.mVolumeObject;
  mEntry = from.mEntry;
  mName = from.mName;
  mResolved = from.mResolved;
  return this;
}

FolderItemImp* FolderItemImpVirtual::Clone() const {
  return new FolderItemImpVirtual(mVolumeObject, mEntry, mName, mResolved);
}

VHFSVolume* FolderItemImpVirtual::Catalog() const { return VirtualVolumeCatalog(mVolumeObject); }

CatalogEntry FolderItemImpVirtual::Resolve() const {
  if (mResolved) return mEntry;
  VHFSVolume* catalog = Catalog();
  std::vector<CatalogEntry> children;
  if (!catalog || !catalog->ListFolder(mEntry, &children)) return CatalogEntry();
  for (const CatalogEntry& child : children) {
    if (child.name.Compare(mName) == 0) return child;
  }
  return CatalogEntry();
}

bool FolderItemImpVirtual::Exists() { return Resolve().type != 0; }

bool FolderItemImpVirtual::IsDirectory() { return Resolve().IsFolder(); }

bool FolderItemImpVirtual::SetName(const string& name) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  if (item.IsEmpty() || !catalog || !catalog->Rename(&item, name)) return false;
  mName = item.name;
  if (mResolved) mEntry = item;
  return true;
}

string FolderItemImpVirtual::AbsolutePath() const {
  if (mResolved) return mName;
  string path = mName;
  VHFSVolume* catalog = Catalog();
  if (!catalog) return path;
  CatalogEntry folder = mEntry;
  // The walk up ends at the root, or after as many steps as there can be items.
  for (int64_t steps = 0; steps <= catalog->MaxItems() && !folder.IsEmpty(); steps++) {
    path = folder.name + string("/") + path;
    if (!catalog->ParentOf(folder, &folder)) break;
  }
  return path;
}

string FolderItemImpVirtual::Type() { return Exists() ? FileTypeForName(mName) : string(); }

uint32_t FolderItemImpVirtual::MacType() {
  uint32_t type = Resolve().type;
  return type != 0 ? type : FolderItemImp::MacType();
}

bool FolderItemImpVirtual::SetMacType(uint32_t code) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  return item.IsFile() && catalog && catalog->SetType(&item, code);
}

bool FolderItemImpVirtual::FileInfo(CatalogInfo* info) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  return item.type != 0 && catalog && catalog->GetInfo(item, info);
}

bool FolderItemImpVirtual::ChangeFileInfo(void (*change)(CatalogInfo*, double), double value) {
  CatalogInfo info;
  if (!FileInfo(&info) || !info.entry.IsFile()) return false;
  change(&info, value);
  return Catalog()->SetInfo(info);
}

double FolderItemImpVirtual::CreationDate() {
  CatalogInfo info;
  return FileInfo(&info) ? info.creationDate : 0;
}

double FolderItemImpVirtual::ModificationDate() {
  CatalogInfo info;
  return FileInfo(&info) ? info.modificationDate : 0;
}

bool FolderItemImpVirtual::SetCreationDate(double seconds) {
  return ChangeFileInfo([](CatalogInfo* info, double value) { info->creationDate = value; }, seconds);
}

bool FolderItemImpVirtual::SetModificationDate(double seconds) {
  return ChangeFileInfo([](CatalogInfo* info, double value) { info->modificationDate = value; }, seconds);
}

bool FolderItemImpVirtual::SetLength(uint64_t length) {
  return ChangeFileInfo([](CatalogInfo* info, double value) { info->length = value; }, double(length));
}

uint64_t FolderItemImpVirtual::Length() {
  CatalogInfo info;
  // A damaged record may hold any double: only lengths a file can have count.
  if (!FileInfo(&info) || !(info.length >= 0 && info.length < 9223372036854775808.0)) return 0;
  return uint64_t(info.length);
}

int32_t FolderItemImpVirtual::MacDirID() {
  if (!Exists()) return 0;
  return mResolved ? int32_t(kRootFileID) : int32_t(mEntry.id);
}

RandomAccessMechanism* FolderItemImpVirtual::OpenDataFile(int32_t fork, bool readWrite) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  VFile* file = item.IsFile() && catalog ? catalog->OpenFile(item) : nullptr;
  if (!file) return nullptr;
  file->SetOwner(mVolumeObject);
  SwapOn(file);
  return file;
}

FolderItemImp* FolderItemImpVirtual::Parent() {
  VHFSVolume* catalog = Catalog();
  if (mResolved || mEntry.type == 0 || !catalog) return nullptr;
  // The new item is the folder that holds this one: its own folder and its name.
  CatalogEntry above;
  if (!catalog->ParentOf(mEntry, &above)) return nullptr;
  if (above.IsEmpty()) return new FolderItemImpVirtual(mVolumeObject, mEntry, mEntry.name, true);
  return new FolderItemImpVirtual(mVolumeObject, above, mEntry.name, false);
}

int32_t FolderItemImpVirtual::Count() {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  std::vector<CatalogEntry> children;
  if (!item.IsFolder() || !catalog || !catalog->ListFolder(item, &children)) return 0;
  return int32_t(children.size());
}

FolderItemImp* FolderItemImpVirtual::Item(int32_t index, int32_t flags) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  std::vector<CatalogEntry> children;
  if (!item.IsFolder() || !catalog || !catalog->ListFolder(item, &children)) return nullptr;
  if (index < 0 || size_t(index) >= children.size()) return nullptr;
  return new FolderItemImpVirtual(mVolumeObject, item, children[size_t(index)].name, false);
}

FolderItemImp* FolderItemImpVirtual::Child(const string& name, int32_t flags) {
  CatalogEntry item = Resolve();
  if (!item.IsFolder()) return nullptr;
  return new FolderItemImpVirtual(mVolumeObject, item, name, false);
}

bool FolderItemImpVirtual::CreateAsFolder() {
  VHFSVolume* catalog = Catalog();
  if (!catalog || Exists()) return false;
  return !catalog->CreateFolder(mEntry, mName).IsEmpty();
}

RandomAccessMechanism* FolderItemImpVirtual::CreateDataFile(const string& type) {
  VHFSVolume* catalog = Catalog();
  if (!catalog || Exists()) return nullptr;
  CatalogEntry item = catalog->CreateItem(mEntry, mName, kAnyType);
  VFile* file = item.IsEmpty() ? nullptr : catalog->OpenFile(item);
  if (file) file->SetOwner(mVolumeObject);
  return file;
}

bool FolderItemImpVirtual::Delete() {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  return item.type != 0 && catalog && catalog->DeleteItem(item);
}

bool FolderItemImpVirtual::MoveFileTo(FolderItemImp* destination) {
  VHFSVolume* catalog = Catalog();
  if (!catalog) return false;
  if (destination == this) return true;
  if (!destination) return false;
  if (!destination->IsVirtual() || static_cast<FolderItemImpVirtual*>(destination)->mVolumeObject != mVolumeObject) {
    return CopyFileTo(destination) && Delete();
  }
  auto* target = static_cast<FolderItemImpVirtual*>(destination);
  CatalogEntry item = Resolve();
  if (item.type == 0) return false;
  CatalogEntry existing = target->Resolve();
  // The destination names this very item through another object: nothing to do.
  if (existing.type != 0 && existing.id == item.id) return true;
  if (existing.IsFolder()) return catalog->MoveItem(item, existing);
  // The destination names a place in a folder: the item moves there and takes
  // its name; an existing file there goes only once the move can go ahead.
  CatalogEntry folder = target->mEntry;
  if (target->mResolved || !catalog->LoadEntry(&folder) || !folder.IsFolder() || catalog->IsInside(folder, item.id)) {
    return false;
  }
  if (existing.type != 0 && !catalog->DeleteItem(existing)) return false;
  return catalog->MoveItem(item, folder) && catalog->Rename(&item, target->mName);
}
