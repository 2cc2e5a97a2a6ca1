// Items inside a virtual volume.
#include "files/volumes/FolderItemImpVirtual.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <vector>

#include "files/types/FileTypes.h"
#include "files/volumes/VFSVolume.h"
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

// A name as the volume keeps it: text of 16- or 32-bit units, whose bytes hold
// zeros that are no zero character, becomes UTF-8; other text keeps its bytes.
string StoredName(const string& name) {
  uint32_t encoding = name.Encoding();
  return IsUTF16Family(encoding) || encoding == kEncodingUTF32 ? name.GetUTF8String() : name;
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
  mKnownId = from.mKnownId;
  return this;
}

FolderItemImp* FolderItemImpVirtual::Clone() const {
  auto* copy = new FolderItemImpVirtual(mVolumeObject, mEntry, mName, mResolved);
  copy->mKnownId = mKnownId;
  return copy;
}

VHFSVolume* FolderItemImpVirtual::Catalog() const { return VirtualVolumeCatalog(mVolumeObject); }

CatalogEntry FolderItemImpVirtual::Resolve() const {
  if (mResolved) return mEntry;
  VHFSVolume* catalog = Catalog();
  if (!catalog) return CatalogEntry();
  if (mKnownId != 0) {
    CatalogEntry known = catalog->ChildById(mEntry.id, mKnownId, mName);
    if (!known.IsEmpty()) return known;
    mKnownId = 0;
  }
  CatalogEntry child = catalog->ChildNamed(mEntry, mName);
  if (!child.IsEmpty()) mKnownId = child.id;
  return child;
}

bool FolderItemImpVirtual::Fail(int32_t code) {
  // A failure of the volume's stream tells its own error.
  VHFSVolume* catalog = Catalog();
  int32_t disk = catalog && catalog->Volume() ? catalog->Volume()->DiskError() : 0;
  mLastError = code == EIO && disk != 0 ? disk : code;
  return false;
}

int32_t FolderItemImpVirtual::NameError(const string& name) {
  return name.Length() > kMaxNameBytes ? ENAMETOOLONG : EINVAL;
}

bool FolderItemImpVirtual::Exists() { return Resolve().type != 0; }

bool FolderItemImpVirtual::IsDirectory() { return Resolve().IsFolder(); }

bool FolderItemImpVirtual::SetName(const string& given) {
  const string name = StoredName(given);
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  if (!catalog) return Fail(EIO);
  if (item.IsEmpty()) return Fail(ENOENT);
  if (!VHFSVolume::ValidName(name)) return Fail(NameError(name));
  if (!mResolved && !catalog->ChildNamed(mEntry, name, item.id).IsEmpty()) return Fail(EEXIST);
  if (!catalog->Rename(&item, name)) return Fail(EIO);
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
  if (!FileInfo(&info)) return Fail(Resolve().type == 0 ? ENOENT : EIO);
  // A folder's record keeps no dates or length of its own to change.
  if (!info.entry.IsFile()) return Fail(EISDIR);
  change(&info, value);
  return Catalog()->SetInfo(info) || Fail(EIO);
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
  if (!file) {
    // Told as the disk tells it: no such item, a folder, or the volume's own failure.
    Fail(item.type == 0 ? ENOENT : item.IsFolder() ? EISDIR : EIO);
    return nullptr;
  }
  if (!readWrite) file->SetReadOnly();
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
  const std::vector<CatalogEntry>* children = item.IsFolder() && catalog ? catalog->Children(item) : nullptr;
  return children ? int32_t(children->size()) : 0;
}

FolderItemImp* FolderItemImpVirtual::Item(int32_t index, int32_t flags) {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  const std::vector<CatalogEntry>* children = item.IsFolder() && catalog ? catalog->Children(item) : nullptr;
  if (!children || index < 0 || size_t(index) >= children->size()) return nullptr;
  const CatalogEntry& child = (*children)[size_t(index)];
  auto* made = new FolderItemImpVirtual(mVolumeObject, item, child.name, false);
  made->mKnownId = child.id;
  return made;
}

FolderItemImp* FolderItemImpVirtual::Child(const string& given, int32_t flags) {
  const string name = StoredName(given);
  CatalogEntry item = Resolve();
  // A zero byte ends a name in the volume: such a name would stand for another.
  const char* bytes = name.CString();
  if (!item.IsFolder() || std::find(bytes, bytes + name.Length(), '\0') != bytes + name.Length()) return nullptr;
  return new FolderItemImpVirtual(mVolumeObject, item, name, false);
}

bool FolderItemImpVirtual::CanCreate() {
  if (!Catalog()) return Fail(EIO);
  if (Exists()) return Fail(EEXIST);
  if (!VHFSVolume::ValidName(mName)) return Fail(NameError(mName));
  // The folder that would hold the item may have gone since this item was made.
  CatalogEntry folder = mEntry;
  if (mResolved || !Catalog()->LoadEntry(&folder) || !folder.IsFolder()) return Fail(ENOENT);
  return true;
}

bool FolderItemImpVirtual::CreateAsFolder() {
  if (!CanCreate()) return false;
  return !Catalog()->CreateFolder(mEntry, mName).IsEmpty() || Fail(EIO);
}

RandomAccessMechanism* FolderItemImpVirtual::CreateDataFile(const string& type) {
  if (!CanCreate()) return nullptr;
  VHFSVolume* catalog = Catalog();
  CatalogEntry item = catalog->CreateItem(mEntry, mName, kAnyType);
  VFile* file = item.IsEmpty() ? nullptr : catalog->OpenFile(item);
  if (!file) {
    Fail(EIO);
    return nullptr;
  }
  file->SetOwner(mVolumeObject);
  return file;
}

bool FolderItemImpVirtual::Delete() {
  CatalogEntry item = Resolve();
  VHFSVolume* catalog = Catalog();
  if (!catalog) return Fail(EIO);
  if (item.type == 0) return Fail(ENOENT);
  if (item.IsFolder() && Count() > 0) return Fail(ENOTEMPTY);
  return catalog->DeleteItem(item) || Fail(EIO);
}

bool FolderItemImpVirtual::MoveFileTo(FolderItemImp* destination) {
  VHFSVolume* catalog = Catalog();
  if (!catalog) return Fail(EIO);
  if (destination == this) return true;
  if (!destination) return Fail(EINVAL);
  if (!destination->IsVirtual() || static_cast<FolderItemImpVirtual*>(destination)->mVolumeObject != mVolumeObject) {
    return CopyFileTo(destination) && Delete();
  }
  auto* target = static_cast<FolderItemImpVirtual*>(destination);
  CatalogEntry item = Resolve();
  if (item.type == 0) return Fail(ENOENT);
  CatalogEntry existing = target->Resolve();
  // The destination names this very item through another object: nothing to do.
  if (existing.type != 0 && existing.id == item.id) return true;
  if (existing.IsFolder()) {
    // Into the folder, under the item's own name, which the folder must not hold.
    if (catalog->IsInside(existing, item.id)) return Fail(EINVAL);
    if (!catalog->ChildNamed(existing, item.name, item.id).IsEmpty()) return Fail(EEXIST);
    return catalog->MoveItem(item, existing) || Fail(EIO);
  }
  // The destination names a place in a folder: the item moves there and takes
  // its name; an existing file there goes only once the move can go ahead.
  CatalogEntry folder = target->mEntry;
  if (target->mResolved || !catalog->LoadEntry(&folder) || !folder.IsFolder()) return Fail(ENOENT);
  if (catalog->IsInside(folder, item.id)) return Fail(EINVAL);
  if (!VHFSVolume::ValidName(target->mName)) return Fail(NameError(target->mName));
  // A folder never takes a file's place: the file would be lost (the disk refuses too).
  if (item.IsFolder() && existing.type != 0) return Fail(ENOTDIR);
  if (existing.type != 0 && !catalog->DeleteItem(existing)) return Fail(existing.IsFolder() ? ENOTEMPTY : EIO);
  return catalog->MoveItem(item, folder, &target->mName) || Fail(EIO);
}
