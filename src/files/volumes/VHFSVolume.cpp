// The catalogue of a virtual volume over the block layer.
#include "files/volumes/VHFSVolume.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/dates/DateImp.h"

namespace {

constexpr const char* kSource = "VHFSVolume.cpp";
// Child ids are read this many at a time.
constexpr int32_t kIdsPerRead = 1024;

// An open-file entry of one numbered file, closed when it goes.
class NumberedFile {
 public:
  NumberedFile(VFSVolume* volume, uint32_t id) : mVolume(volume), mIndex(volume->OpenFile(id)) {}
  ~NumberedFile() {
    if (mIndex >= 0) mVolume->CloseFile(mIndex);
  }
  NumberedFile(const NumberedFile&) = delete;
  NumberedFile& operator=(const NumberedFile&) = delete;
  bool IsOpen() const { return mIndex >= 0; }
  bool Read(int64_t position, void* bytes, int32_t count) {
    int32_t got = count;
    return IsOpen() && mVolume->SeekFile(mIndex, position) && mVolume->ReadFile(mIndex, &got, bytes);
  }
  bool Write(int64_t position, const void* bytes, int32_t count) {
    return IsOpen() && mVolume->SeekFile(mIndex, position) && mVolume->WriteFile(mIndex, bytes, count);
  }
  // Reads on from where the last transfer ended.
  bool ReadNext(void* bytes, int32_t count) {
    int32_t got = count;
    return IsOpen() && mVolume->ReadFile(mIndex, &got, bytes);
  }
  // Hands the entry over to the caller.
  int16_t Release() {
    int16_t index = mIndex;
    mIndex = -1;
    return index;
  }

 private:
  VFSVolume* mVolume;
  int16_t mIndex;
};

double CurrentDate() {
  DateImpUnix* now = NewDateImpUnix();
  double seconds = now->GetTotalSeconds();
  delete now;
  return seconds;
}

// The name field: at most 223 bytes of the name, zero-filled.
void StoreName(uint8_t* field, const string& name) {
  std::fill(field, field + kNameFieldSize, 0);
  int32_t length = std::min(name.Length(), kMaxNameBytes);
  std::copy(name.CString(), name.CString() + length, field);
}


}  // namespace

// The decoded item record.
struct VHFSVolume::Record {
  double length = 0;
  uint32_t type = 0;
  uint32_t parent = 0;
  double created = 0;
  double modified = 0;
  string name;
};

VHFSVolume* VHFSVolume::Create(RandomAccessMechanism* diskFile, bool ownsDisk) {
  VHFSVolume* catalog = new VHFSVolume(nullptr, false);
  catalog->mVolume = VFSVolume::Create(diskFile, ownsDisk);
  if (!catalog->mVolume) {
    delete catalog;
    return nullptr;
  }
  uint32_t id = catalog->mVolume->CreateFile();
  if (id != kRootFileID) {
    if (catalog->mVolume->IsValid()) ReportFailedAssertion(kSource, __LINE__, "kRootDirectoryIDnum == idnum");
    delete catalog;
    return nullptr;
  }
  uint8_t record[kRecordSize + 4] = {};
  bool big = catalog->mVolume->BigEndianValues();
  double now = CurrentDate();
  StoreDouble(record + kRecordLengthAt, 4.0, big);
  Store32(record + kRecordTypeAt, kFolderType, big);
  StoreDouble(record + kRecordCreatedAt, now, big);
  StoreDouble(record + kRecordModifiedAt, now, big);
  StoreName(record + kRecordNameAt, "/");
  if (!catalog->WriteAt(kRootFileID, 0, record, sizeof(record))) {
    delete catalog;
    return nullptr;
  }
  return catalog;
}

VHFSVolume::VHFSVolume(RandomAccessMechanism* diskFile, bool ownsDisk) {
  if (diskFile) mVolume = new VFSVolume(diskFile, ownsDisk);
}

VHFSVolume::~VHFSVolume() { delete mVolume; }

bool VHFSVolume::IsValid() const { return mVolume && mVolume->IsValid(); }

bool VHFSVolume::Flush() { return IsValid() && mVolume->Flush(); }

int64_t VHFSVolume::MaxItems() const { return mVolume ? mVolume->MaxBlocks() : 0; }

// ---- Records ----

bool VHFSVolume::ReadRecord(uint32_t id, Record* record) {
  if (!IsValid() || id == 0 || id == kMapFileID) return false;
  uint8_t bytes[kRecordSize];
  NumberedFile file(mVolume, id);
  if (!file.Read(0, bytes, kRecordSize)) return false;
  bool big = mVolume->BigEndianValues();
  record->length = LoadDouble(bytes + kRecordLengthAt, big);
  record->type = Load32(bytes + kRecordTypeAt, big);
  record->parent = Load32(bytes + kRecordParentAt, big);
  record->created = LoadDouble(bytes + kRecordCreatedAt, big);
  record->modified = LoadDouble(bytes + kRecordModifiedAt, big);
  const uint8_t* name = bytes + kRecordNameAt;
  const uint8_t* end = std::find(name, name + kMaxNameBytes, 0);
  record->name = string(reinterpret_cast<const char*>(name), uint32_t(end - name), kEncodingASCII);
  return true;
}

bool VHFSVolume::WriteAt(uint32_t id, int64_t position, const void* bytes, int32_t count) {
  if (!IsValid()) return false;
  NumberedFile file(mVolume, id);
  return file.Write(position, bytes, count);
}

bool VHFSVolume::LoadEntry(CatalogEntry* entry) {
  if (!entry) {
    ReportFailedAssertion(kSource, __LINE__, "ioRef");
    return false;
  }
  Record record;
  if (!ReadRecord(entry->id, &record)) return false;
  entry->type = record.type;
  entry->name = record.name;
  return true;
}

CatalogEntry VHFSVolume::Root() {
  CatalogEntry root;
  root.id = kRootFileID;
  if (!LoadEntry(&root)) return CatalogEntry();
  return root;
}

bool VHFSVolume::ParentOf(const CatalogEntry& entry, CatalogEntry* parent) {
  uint32_t id = entry.id;  // parent may be entry itself
  *parent = CatalogEntry();
  Record record;
  if (!ReadRecord(id, &record) || record.parent == id) return false;
  if (record.parent == 0) return true;
  parent->id = record.parent;
  if (!LoadEntry(parent)) {
    *parent = CatalogEntry();
    return false;
  }
  return true;
}

CatalogEntry VHFSVolume::GetParent(const CatalogEntry& entry) {
  CatalogEntry parent;
  ParentOf(entry, &parent);
  return parent;
}

bool VHFSVolume::GetInfo(const CatalogEntry& entry, CatalogInfo* info) {
  Record record;
  if (!ReadRecord(entry.id, &record)) return false;
  info->entry = entry;
  info->length = record.length;
  info->creationDate = record.created;
  info->modificationDate = record.modified;
  return true;
}

bool VHFSVolume::SetInfo(const CatalogInfo& info) {
  if (info.entry.type == 0 || !IsValid()) return false;
  bool big = mVolume->BigEndianValues();
  uint8_t length[8];
  uint8_t dates[16];
  StoreDouble(length, info.length, big);
  StoreDouble(dates, info.creationDate, big);
  StoreDouble(dates + 8, info.modificationDate, big);
  NumberedFile file(mVolume, info.entry.id);
  return file.Write(kRecordLengthAt, length, 8) && file.Write(kRecordCreatedAt, dates, 16);
}

// ---- Folders ----

bool VHFSVolume::ReadChildIds(const CatalogEntry& folder, std::vector<uint32_t>* ids) {
  ids->clear();
  Record record;
  if (!folder.IsFolder() || !ReadRecord(folder.id, &record) || record.type != kFolderType) return false;
  NumberedFile file(mVolume, folder.id);
  uint8_t countBytes[4];
  if (!file.Read(kChildCountAt, countBytes, 4)) return false;
  bool big = mVolume->BigEndianValues();
  uint32_t count = Load32(countBytes, big);
  if (!std::isfinite(record.length) || double(count) > record.length / 4) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    count = 0;
  }
  // Read in pieces, so that a count larger than the file costs nothing.
  std::vector<uint8_t> bytes;
  for (uint32_t done = 0; done < count;) {
    uint32_t n = std::min<uint32_t>(count - done, kIdsPerRead);
    bytes.resize(size_t(n) * 4);
    if (!file.ReadNext(bytes.data(), int32_t(n * 4))) return false;
    for (uint32_t i = 0; i < n; i++) ids->push_back(Load32(bytes.data() + 4 * i, big));
    done += n;
  }
  return true;
}

const std::vector<CatalogEntry>* VHFSVolume::Children(const CatalogEntry& folder) {
  if (!IsValid()) return nullptr;
  if (folder.IsFolder() && Listed(folder.id)) return &mListings[folder.id].Children();
  // A write since the listings were made may have changed any of them.
  uint64_t writes = mVolume->Writes();
  if (writes != mListedWrites) mListings.clear();
  mListedWrites = writes;
  std::vector<CatalogEntry> children;
  if (!ListFolder(folder, &children)) return nullptr;
  // A listing that wrote (a rebuilt map saved) holds only until the next use.
  FolderListing& listing = mListings[folder.id];
  listing.Assign(std::move(children));
  return &listing.Children();
}

bool VHFSVolume::Listed(uint32_t folderId) const {
  return mListedWrites == mVolume->Writes() && mListings.count(folderId) != 0;
}

CatalogEntry VHFSVolume::ChildById(uint32_t folderId, uint32_t id, const string& name) {
  Record record;
  if (id == folderId || !ReadRecord(id, &record) || record.type == 0 || record.parent != folderId ||
      record.name.Compare(name) != 0) {
    return CatalogEntry();
  }
  CatalogEntry child;
  child.id = id;
  child.name = record.name;
  child.type = record.type;
  return child;
}

bool VHFSVolume::ListFolder(const CatalogEntry& folder, std::vector<CatalogEntry>* children) {
  std::vector<uint32_t> ids;
  if (!ReadChildIds(folder, &ids)) return false;
  std::vector<CatalogEntry> loaded;
  loaded.reserve(ids.size());
  // A removal cut short leaves the last id in the place of the one removed too.
  std::unordered_set<uint32_t> seen;
  for (uint32_t id : ids) {
    // A folder that lists itself, an id naming no item, or a child that names
    // another parent is damage; so no walk down from the root meets a cycle. The
    // damaged entry is left out and its sound siblings are listed.
    Record record;
    if (id == folder.id || !seen.insert(id).second || !ReadRecord(id, &record) || record.type == 0 ||
        record.parent != folder.id) {
      continue;
    }
    CatalogEntry child;
    child.id = id;
    child.name = record.name;
    child.type = record.type;
    loaded.push_back(child);
  }
  children->swap(loaded);
  return true;
}

bool VHFSVolume::AddChild(const CatalogEntry& child, const CatalogEntry& parent) {
  if (child.type == 0 || !parent.IsFolder() || !IsValid()) return false;
  NumberedFile file(mVolume, parent.id);
  bool big = mVolume->BigEndianValues();
  uint8_t bytes[4];
  if (!file.Read(kChildCountAt, bytes, 4)) return false;
  uint32_t count = Load32(bytes, big);
  if (count >= UINT32_MAX / 4 - kRecordSize) return false;
  // The id goes in before the count grows, so that a failed write leaves the
  // list whole; and the length before the count, so that a program killed
  // between the two leaves a count its folder's length holds (a count past the
  // length empties the folder).
  uint8_t id[4];
  uint8_t newCount[4];
  uint8_t length[8];
  Store32(id, child.id, big);
  Store32(newCount, count + 1, big);
  StoreDouble(length, 4.0 * (count + 1) + 4, big);
  return file.Write(kChildCountAt + 4 * int64_t(count + 1), id, 4) && file.Write(kRecordLengthAt, length, 8) &&
         file.Write(kChildCountAt, newCount, 4);
}

bool VHFSVolume::RemoveChild(const CatalogEntry& child, uint32_t parentId, bool listed) {
  CatalogEntry parent;
  parent.id = parentId;
  parent.type = kFolderType;
  bool big = mVolume->BigEndianValues();
  NumberedFile file(mVolume, parentId);
  // The last id alone is read when it is the one removed, as when a program
  // empties a folder from its last item; otherwise the whole list is.
  uint8_t head[4];
  uint8_t tail[4];
  uint32_t count = 0;
  if (!file.Read(kChildCountAt, head, 4) || (count = Load32(head, big)) == 0) return false;
  if (count >= UINT32_MAX / 4 - kRecordSize || !file.Read(kChildCountAt + 4 * int64_t(count), tail, 4)) return false;
  // The kept listing follows the removal only when it holds the ids in the list's order.
  size_t at = SIZE_MAX;
  if (Load32(tail, big) == child.id) {
    at = count - 1;
    listed = listed && mListings[parentId].Size() == count && mListings[parentId].Children().back().id == child.id;
  } else {
    std::vector<uint32_t> ids;
    if (!ReadChildIds(parent, &ids) || ids.empty()) return false;
    auto found = std::find(ids.begin(), ids.end() - 1, child.id);
    listed = listed && mListings[parentId].Size() == ids.size() &&
             std::equal(ids.begin(), ids.end(), mListings[parentId].Children().begin(),
                        [](uint32_t id, const CatalogEntry& entry) { return id == entry.id; });
    if (found != ids.end() - 1) {
      at = size_t(found - ids.begin());
      uint8_t last[4];
      Store32(last, ids.back(), big);
      if (!file.Write(kChildCountAt + 4 + 4 * int64_t(at), last, 4)) return false;
    }
  }
  uint8_t newCount[4];
  Store32(newCount, count - 1, big);
  if (at != SIZE_MAX && !file.Write(kChildCountAt, newCount, 4)) return false;
  if (listed) {
    if (at != SIZE_MAX) mListings[parentId].RemoveAt(at);
    mListedWrites = mVolume->Writes();
  }
  return true;
}

// ---- Items ----

bool VHFSVolume::ValidName(const string& name) {
  int32_t length = name.Length();
  const char* bytes = name.CString();
  return length > 0 && length <= kMaxNameBytes && std::find(bytes, bytes + length, '\0') == bytes + length;
}

CatalogEntry VHFSVolume::ChildNamed(const CatalogEntry& folder, const string& name, uint32_t except) {
  if (!Children(folder)) return CatalogEntry();
  const CatalogEntry* child = mListings[folder.id].Named(name, except);
  return child ? *child : CatalogEntry();
}

CatalogEntry VHFSVolume::CreateItem(const CatalogEntry& parent, const string& name, uint32_t type) {
  Record parentRecord;
  if (type == 0 || type == kFolderType || !IsValid() || !parent.IsFolder() || !ValidName(name) ||
      !ReadRecord(parent.id, &parentRecord) || parentRecord.type != kFolderType ||
      !ChildNamed(parent, name).IsEmpty()) {
    return CatalogEntry();
  }
  // The parent's listing, just read for the name, stays current with the new child.
  bool listed = Listed(parent.id);
  uint32_t id = mVolume->CreateFile();
  if (id == 0) return CatalogEntry();
  bool big = mVolume->BigEndianValues();
  uint8_t record[kRecordSize] = {};
  double now = CurrentDate();
  StoreDouble(record + kRecordLengthAt, 0.0, big);
  Store32(record + kRecordTypeAt, type, big);
  Store32(record + kRecordParentAt, parent.id, big);
  StoreDouble(record + kRecordCreatedAt, now, big);
  StoreDouble(record + kRecordModifiedAt, now, big);
  StoreName(record + kRecordNameAt, name);
  CatalogEntry entry;
  entry.id = id;
  // An item that cannot be recorded or listed is given back to the free blocks.
  if (!WriteAt(id, 0, record, kRecordSize) || !LoadEntry(&entry) || !AddChild(entry, parent)) {
    mVolume->DeleteFile(id);
    return CatalogEntry();
  }
  if (listed) {
    mListings[parent.id].Add(entry);
    mListedWrites = mVolume->Writes();
  }
  return entry;
}

CatalogEntry VHFSVolume::CreateFolder(const CatalogEntry& parent, const string& name) {
  CatalogEntry entry = CreateItem(parent, name, kTempType);
  if (entry.IsEmpty()) return entry;
  bool big = mVolume->BigEndianValues();
  uint8_t head[12];
  uint8_t count[4] = {};
  StoreDouble(head + kRecordLengthAt, 4.0, big);
  Store32(head + kRecordTypeAt, kFolderType, big);
  NumberedFile file(mVolume, entry.id);
  bool listed = Listed(parent.id) && mListings[parent.id].Size() > 0 &&
                mListings[parent.id].Children().back().id == entry.id;
  if (!file.Write(kChildCountAt, count, 4) || !file.Write(0, head, 12)) return CatalogEntry();
  entry.type = kFolderType;
  if (listed) {
    mListings[parent.id].SetType(mListings[parent.id].Size() - 1, kFolderType);
    mListedWrites = mVolume->Writes();
  }
  return entry;
}

bool VHFSVolume::DeleteItem(const CatalogEntry& given) {
  CatalogEntry entry = given;
  if (!IsValid() || !LoadEntry(&entry) || entry.id == kRootFileID) return false;
  std::vector<uint32_t> ids;
  if (entry.IsFolder() && (!ReadChildIds(entry, &ids) || !ids.empty())) return false;
  CatalogEntry parent;
  if (!ParentOf(entry, &parent) || !parent.IsFolder()) return false;
  bool listed = Listed(parent.id);
  if (!mVolume->DeleteFile(entry.id)) return false;
  mListings.erase(entry.id);
  return RemoveChild(entry, parent.id, listed);
}

bool VHFSVolume::IsInside(const CatalogEntry& folder, uint32_t itemId) {
  CatalogEntry at = folder;
  for (int64_t steps = 0; steps <= MaxItems(); steps++) {
    if (at.id == itemId) return true;
    CatalogEntry up;
    if (!ParentOf(at, &up)) return true;
    if (up.IsEmpty()) return false;
    at = up;
  }
  return true;
}

bool VHFSVolume::MoveItem(const CatalogEntry& entry, const CatalogEntry& newParent, const string* newName) {
  if (entry.type == 0 || !newParent.IsFolder() || !IsValid() || entry.id == kRootFileID) return false;
  CatalogEntry target = newParent;
  CatalogEntry oldParent;
  if (!LoadEntry(&target) || !target.IsFolder() || !ParentOf(entry, &oldParent) || oldParent.IsEmpty()) {
    return false;
  }
  CatalogEntry moved = entry;
  if (!LoadEntry(&moved)) return false;
  const string& name = newName ? *newName : moved.name;
  if (oldParent.id == target.id) return !newName || Rename(&moved, name);
  if (IsInside(target, entry.id) || !ValidName(name) || !ChildNamed(target, name).IsEmpty()) return false;
  if (newName) {
    // The new name goes in first, so that a failure leaves the item in its folder.
    uint8_t field[kNameFieldSize];
    StoreName(field, name);
    if (!WriteAt(entry.id, kRecordNameAt, field, kNameFieldSize)) return false;
  }
  // The item's parent field says which folder holds it, and a folder lists only
  // the children that name it: the new folder lists the item first, the parent
  // field then moves it, and the old folder's id goes last. A program killed at
  // any point leaves the item in one of the two folders. The new folder may
  // list it already, from a move cut short there: that id serves again.
  std::vector<uint32_t> ids;
  if (!ReadChildIds(target, &ids)) return false;
  if (std::find(ids.begin(), ids.end(), entry.id) == ids.end() && !AddChild(entry, target)) return false;
  if (SetParentId(entry.id, target.id) && RemoveChild(entry, oldParent.id)) return true;
  // Put back where it was, listed once.
  SetParentId(entry.id, oldParent.id);
  RemoveChild(entry, target.id);
  return false;
}

bool VHFSVolume::SetParentId(uint32_t id, uint32_t parentId) {
  uint8_t bytes[4];
  Store32(bytes, parentId, mVolume->BigEndianValues());
  return WriteAt(id, kRecordParentAt, bytes, 4);
}

bool VHFSVolume::Rename(CatalogEntry* entry, const string& name) {
  if (!entry || entry->type == 0 || !ValidName(name)) return false;
  CatalogEntry parent;
  if (!ParentOf(*entry, &parent) || (!parent.IsEmpty() && !ChildNamed(parent, name, entry->id).IsEmpty())) {
    return false;
  }
  bool listed = !parent.IsEmpty() && Listed(parent.id);
  uint8_t field[kNameFieldSize];
  StoreName(field, name);
  if (!WriteAt(entry->id, kRecordNameAt, field, kNameFieldSize)) return false;
  entry->name = string(name.CString(), uint32_t(name.Length()), kEncodingASCII);
  if (listed) {
    FolderListing& listing = mListings[parent.id];
    int64_t place = listing.PlaceOf(entry->id);
    if (place >= 0) listing.Rename(size_t(place), entry->name);
    mListedWrites = mVolume->Writes();
  }
  return true;
}

bool VHFSVolume::SetType(CatalogEntry* entry, uint32_t type) {
  if (!entry || !entry->IsFile() || type == 0 || type == kFolderType || !IsValid()) return false;
  uint8_t bytes[4];
  Store32(bytes, type, mVolume->BigEndianValues());
  if (!WriteAt(entry->id, kRecordTypeAt, bytes, 4)) return false;
  entry->type = type;
  return true;
}

VFile* VHFSVolume::OpenFile(const CatalogEntry& entry) {
  Record record;
  if (!entry.IsFile() || !ReadRecord(entry.id, &record) || record.type == 0 || record.type == kFolderType ||
      !WholeIn(record.length, 0, double(INT32_MAX))) {
    return nullptr;
  }
  NumberedFile file(mVolume, entry.id);
  if (!file.IsOpen()) return nullptr;
  return new VFile(mVolume, file.Release(), entry.id, int32_t(record.length));
}
