// One fixed script over a virtual volume, for the damage tests and the fuzz
// target: walk the tree from the root through the catalogue (listing each
// folder, walking each item's parents up to the root, reading every file to its
// end) and through the items (Count, Item, AbsolutePath), then create, write,
// move and delete. It must end on any volume; what it finds is not checked.
#pragma once

#include <memory>
#include <vector>

#include "files/volumes/FolderItemImpVirtual.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/objects/RuntimeObject.h"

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
    // A second stream on the item shares its length; a write past the end
    // fills the gap.
    if (std::unique_ptr<VFile> second{catalog.OpenFile(item)}) {
      second->SetPosition(7000);
      second->Write(bytes.data(), 10);
      file->SetLength(50);
      second->Close();
    }
  }
  catalog.DeleteItem(item);
  CatalogEntry folder = catalog.CreateFolder(root, "script folder");
  catalog.MoveItem(folder, root);
  catalog.DeleteItem(folder);
  catalog.Flush();
}

// The same walk through the items of the volume object: Count, Item and
// AbsolutePath on every folder, every file read to its end; then an item is
// created, written and deleted. budget bounds the items visited.
inline void WalkItems(FolderItemImp* folder, int depth, int* budget) {
  int32_t count = folder->Count();
  for (int32_t i = 0; i < count && --*budget > 0; i++) {
    std::unique_ptr<FolderItemImp> item(folder->Item(i, 0));
    if (!item) continue;
    item->AbsolutePath();
    item->Length();
    if (item->IsDirectory()) {
      if (depth < 64) WalkItems(item.get(), depth + 1, budget);
    } else if (std::unique_ptr<RandomAccessMechanism> file{item->OpenDataFile(kDataFork, false)}) {
      char buffer[4096];
      int32_t got = 0;
      while (file->Read(buffer, sizeof(buffer), &got) && got > 0) {
      }
    }
  }
}

inline void RunItems(RuntimeObject* volume) {
  VHFSVolume* catalog = VirtualVolumeCatalog(volume);
  if (!catalog || !catalog->IsValid()) return;
  FolderItemImpVirtual root(volume, catalog->Root());
  int budget = 10000;
  WalkItems(&root, 0, &budget);
  std::unique_ptr<FolderItemImp> item(root.Child("script", 0));
  if (!item) return;
  if (std::unique_ptr<RandomAccessMechanism> file{item->CreateDataFile(string())}) {
    std::vector<char> bytes(3000, 's');
    file->Write(bytes.data(), int32_t(bytes.size()));
    // A length past the blocks, then an append at the end.
    file->SetLength(5000);
    if (file->SetPosition(uint64_t(file->Length()))) file->Write(bytes.data(), 100);
  }
  std::unique_ptr<FolderItemImp> parent(item->Parent());
  item->MoveFileTo(parent.get());
  // Onto the name of the first item listed, then onto a new name.
  std::unique_ptr<FolderItemImp> first(root.Item(0, 0));
  if (first) item->SetName(first->Name());
  std::unique_ptr<FolderItemImp> place(root.Child("script moved", 0));
  if (place) item->MoveFileTo(place.get());
  item->Delete();
  if (place) place->Delete();
}

}  // namespace volume_script
