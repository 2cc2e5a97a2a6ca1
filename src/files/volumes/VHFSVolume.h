// The catalogue of a virtual volume: a tree of named folders and files, each one
// numbered file of the block layer that starts with its item record; a folder's
// record is followed by the ids of its children, a file's by its data. The
// catalogue is checked as it is read: a parent chain that does not reach the root,
// a folder that lists itself and child ids naming no item are damage, and the
// operations that meet them fail.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "files/volumes/Catalog.h"
#include "files/volumes/FolderListing.h"

class RandomAccessMechanism;
class VFSVolume;
class VFile;

class VHFSVolume {
 public:
  // Formats a new volume with its root folder; nil on failure (the stream is then
  // deleted when owned).
  static VHFSVolume* Create(RandomAccessMechanism* diskFile, bool ownsDisk);
  // Opens the volume on the stream; check IsValid.
  VHFSVolume(RandomAccessMechanism* diskFile, bool ownsDisk);
  // Deletes the block layer, which saves its map and closes the stream.
  virtual ~VHFSVolume();
  VHFSVolume(const VHFSVolume&) = delete;
  VHFSVolume& operator=(const VHFSVolume&) = delete;

  bool IsValid() const;
  VFSVolume* Volume() const { return mVolume; }
  bool Flush();

  // The root folder's entry; the empty entry when invalid.
  CatalogEntry Root();
  // Fills the entry's type and name from the record of its id.
  bool LoadEntry(CatalogEntry* entry);
  // The folder holding the item, loaded; the empty entry for the root and on failure.
  CatalogEntry GetParent(const CatalogEntry& entry);
  // The same, false when the parent cannot be read or is the item itself.
  bool ParentOf(const CatalogEntry& entry, CatalogEntry* parent);
  bool GetInfo(const CatalogEntry& entry, CatalogInfo* info);
  // Writes the length and the dates of the info into its item's record.
  bool SetInfo(const CatalogInfo& info);
  // The folder's children in list order, each loaded.
  bool ListFolder(const CatalogEntry& folder, std::vector<CatalogEntry>* children);
  // The same list, kept until the next write to the volume that the catalogue
  // does not follow (nil on failure): walking a tree item by item reads each
  // folder once.
  const std::vector<CatalogEntry>* Children(const CatalogEntry& folder);
  // The item of that id when it is a child of the folder named name (compared
  // case-blind); the empty entry otherwise.
  CatalogEntry ChildById(uint32_t folderId, uint32_t id, const string& name);
  // Whether an item may take the name: 1 to 223 bytes, none of them zero.
  static bool ValidName(const string& name);
  // The folder's child of that name (compared case-blind) other than the item
  // except; the empty entry when there is none.
  CatalogEntry ChildNamed(const CatalogEntry& folder, const string& name, uint32_t except = 0);
  // A new file item of the type (neither 0 nor "fold") in the folder; the empty
  // entry on failure: a name that is not valid or that the folder holds already.
  CatalogEntry CreateItem(const CatalogEntry& parent, const string& name, uint32_t type);
  CatalogEntry CreateFolder(const CatalogEntry& parent, const string& name);
  bool AddChild(const CatalogEntry& child, const CatalogEntry& parent);
  // Takes the child out of the list; the last id fills its place.
  // listed: the folder's kept listing was current before the removal began, and
  // is kept current with it.
  bool RemoveChild(const CatalogEntry& child, uint32_t parentId, bool listed = false);
  // Fails for the root, a folder with children and an open file.
  bool DeleteItem(const CatalogEntry& entry);
  // Refuses to move a folder into itself or into one of its descendants, and
  // into a folder that holds another item of its name (or of newName, which it
  // then takes).
  bool MoveItem(const CatalogEntry& entry, const CatalogEntry& newParent, const string* newName = nullptr);
  // Refuses a name that is not valid or that another item of its folder holds.
  bool Rename(CatalogEntry* entry, const string& name);
  bool SetType(CatalogEntry* entry, uint32_t type);
  // A stream over the data of a file item, positioned at 0; nil on failure. It
  // must be closed or deleted before the catalogue.
  VFile* OpenFile(const CatalogEntry& entry);

  // Whether the folder is the item or lies inside it; true too when the walk up
  // from the folder meets damage.
  bool IsInside(const CatalogEntry& folder, uint32_t itemId);
  // An upper bound of the number of items, which bounds every walk of the tree.
  int64_t MaxItems() const;

 private:
  struct Record;
  bool ReadRecord(uint32_t id, Record* record);
  // Writes bytes at a position of an item's numbered file.
  bool WriteAt(uint32_t id, int64_t position, const void* bytes, int32_t count);
  bool SetParentId(uint32_t id, uint32_t parentId);
  // The ids of a folder's child list, after checking its count against its length.
  bool ReadChildIds(const CatalogEntry& folder, std::vector<uint32_t>* ids);

  // Whether the kept listing is the folder's and no write came since.
  bool Listed(uint32_t folderId) const;

  VFSVolume* mVolume = nullptr;
  // The folders listed, by id, each kept current by the catalogue's own
  // changes; all of them hold while the volume's write count is mListedWrites.
  std::unordered_map<uint32_t, FolderListing> mListings;
  uint64_t mListedWrites = 0;
};
