// One fixed script over a virtual volume's catalogue, for the damage tests and
// the fuzz target: walk the tree from the root (listing each folder, walking each
// item's parents up to the root, reading every file to its end), then create,
// write and delete a file. It must end on any volume; what it finds is not checked.
#pragma once

#include <memory>
#include <vector>

#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"

namespace volume_script {

inline void Walk(VHFSVolume& catalog, const CatalogEntry& folder, int depth) {
  std::vector<CatalogEntry> children;
  if (depth > 256 || !catalog.ListFolder(folder, &children)) return;
  for (const CatalogEntry& child : children) {
    CatalogEntry up = child;
    for (int64_t steps = 0; steps <= catalog.MaxItems() && !up.IsEmpty(); steps++) {
      if (!catalog.ParentOf(up, &up)) break;
    }
    CatalogInfo info;
    catalog.GetInfo(child, &info);
    if (child.IsFolder()) {
      Walk(catalog, child, depth + 1);
    } else if (std::unique_ptr<VFile> file{catalog.OpenFile(child)}) {
      char buffer[4096];
      int32_t got = 0;
      while (file->Read(buffer, sizeof(buffer), &got) && got > 0) {
      }
    }
  }
}

inline void Run(VHFSVolume& catalog) {
  if (!catalog.IsValid()) return;
  CatalogEntry root = catalog.Root();
  Walk(catalog, root, 0);
  CatalogEntry item = catalog.CreateItem(root, "script", 0x3F3F3F3F);
  if (std::unique_ptr<VFile> file{catalog.OpenFile(item)}) {
    std::vector<char> bytes(3000, 's');
    file->Write(bytes.data(), int32_t(bytes.size()));
    file->SetPosition(100);
    file->Read(bytes.data(), 100, nullptr);
  }
  catalog.DeleteItem(item);
  CatalogEntry folder = catalog.CreateFolder(root, "script folder");
  catalog.MoveItem(folder, root);
  catalog.DeleteItem(folder);
  catalog.Flush();
}

}  // namespace volume_script
