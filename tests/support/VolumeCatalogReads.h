// Reads of a volume's catalogue that the volume tests share: a name's bytes, a
// folder's child by name, a file's whole bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "runtime/strings/StringStorage.h"

namespace volume_catalog {

inline std::string Text(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// The named child of the folder; the empty entry when there is none.
inline CatalogEntry Find(VHFSVolume& catalog, const CatalogEntry& folder, const std::string& name) {
  std::vector<CatalogEntry> children;
  if (!catalog.ListFolder(folder, &children)) return CatalogEntry();
  for (const CatalogEntry& child : children) {
    if (Text(child.name) == name) return child;
  }
  return CatalogEntry();
}

// The bytes the item's file reads; false when it does not open.
inline bool ReadWhole(VHFSVolume& catalog, const CatalogEntry& item, std::string* bytes) {
  std::unique_ptr<VFile> file(catalog.OpenFile(item));
  if (!file) return false;
  bytes->assign(size_t(file->Length()), '\0');
  int32_t got = 0;
  file->Read(&(*bytes)[0], int32_t(bytes->size()), &got);
  bytes->resize(size_t(got));
  return true;
}

}  // namespace volume_catalog
