// The process's resource manager.
#include "runtime/image/ResourceManager.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/TextEncodingUtil.h"

// Entries are appended to one vector and searched from the front, so adding a duplicate type and
// id leaves the earlier entry in force. Only the data pointer is stored, so the bytes must outlive
// the manager's use of them. An id is kept as its unsigned 16-bit pattern and turned back for
// comparison: -1 is stored as 65535 and still matches -1.
int32_t ResourceManager::AddResource(uint32_t type, int16_t id, const void* data, int32_t size, int32_t position) {
  mEntries.push_back({type, uint32_t(uint16_t(id)), data, size, position});
  return GetCount();
}

ResourceEntry ResourceManager::GetEntry(int32_t index) const {
  // A bad index is reported, and the caller then gets an all-zero entry whose null data marks it
  // as empty.
  if (index < 0 || index >= GetCount()) {
    ReportFailedAssertion("../Common/ResourceManager", 0, "index < GetCount()");
    return ResourceEntry{};
  }
  return mEntries[size_t(index)];
}

ResourceEntry ResourceManager::FindResource(uint32_t type, int16_t id) const {
  for (const ResourceEntry& e : mEntries)
    if (e.type == type && int16_t(e.id) == id) return e;
  return ResourceEntry{};
}

stringStorage* ResourceManager::GetTextFile(int16_t id) const {
  ResourceEntry e = FindResource(FourCharCode("TEXT"), id);
  // An empty resource gives nil just as a missing one does, not an empty string.
  if (!e.data || e.size <= 0) return nullptr;
  return stringStorage::FromBytes(e.data, uint32_t(e.size), GetSystemEncoding());
}

ResourceManager& TheResourceManager() {
  static ResourceManager* manager = new ResourceManager;  // lives as long as the process
  return *manager;
}

// The id is cut to 16 bits, so 65537 finds resource 1.
extern "C" stringStorage* RuntimeGetTextFileFromResourceManager(int32_t id) {
  return TheResourceManager().GetTextFile(int16_t(id));
}
