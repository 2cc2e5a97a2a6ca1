// The platform layer of a file-system item inside a virtual volume: the root is
// its own catalogue entry; every other item is the folder that holds (or would
// hold) it and its name, so that an item may name something that does not exist
// yet. Each operation first resolves the item by listing that folder. Every item
// holds a reference to the VirtualVolume object whose catalogue it lives in.
#pragma once

#include "files/items/FolderItemImp.h"
#include "files/volumes/Catalog.h"

class VHFSVolume;
struct RuntimeObject;

class FolderItemImpVirtual : public FolderItemImp {
 public:
  // The root item of the volume object's catalogue; any entry but the root's is
  // reported through the runtime error alert and leaves the item empty.
  FolderItemImpVirtual(RuntimeObject* volumeObject, const CatalogEntry& root);
  ~FolderItemImpVirtual() override;

  FolderItemImp* Assign(const FolderItemImp& other) override;
  FolderItemImp* Clone() const override;
  bool Exists() override;
  bool IsDirectory() override;
  bool IsVirtual() const override { return true; }
  string Name() const override { return mName; }
  bool SetName(const string& name) override;
  // The names of the item and of every folder above it, each folder's followed
  // by "/": the root alone is "/", its child a is "//a".
  string AbsolutePath() const override;
  string Type() override;
  uint32_t MacType() override;
  bool SetMacType(uint32_t code) override;
  double CreationDate() override;
  bool SetCreationDate(double seconds) override;
  double ModificationDate() override;
  bool SetModificationDate(double seconds) override;
  int32_t MacDirID() override;
  uint64_t Length() override;
  // Changes the recorded length only.
  bool SetLength(uint64_t length) override;
  // Always for reading and writing, with byte swapping on.
  RandomAccessMechanism* OpenDataFile(int32_t fork, bool readWrite) override;
  FolderItemImp* Parent() override;
  int32_t Count() override;
  // index counts from 0.
  FolderItemImp* Item(int32_t index, int32_t flags) override;
  FolderItemImp* Child(const string& name, int32_t flags) override;
  bool CreateAsFolder() override;
  RandomAccessMechanism* CreateDataFile(const string& type) override;
  bool Delete() override;
  // Within one volume a move compares the resolved items first: onto the item
  // itself it changes nothing; an existing destination file is deleted only when
  // the move into its folder can go ahead. Across volumes: copy, then delete.
  bool MoveFileTo(FolderItemImp* destination) override;

  RuntimeObject* VolumeObject() const { return mVolumeObject; }

 private:
  FolderItemImpVirtual(RuntimeObject* volumeObject, const CatalogEntry& entry, const string& name, bool resolved);
  VHFSVolume* Catalog() const;
  // Stores the error code (EIO: the volume stream's own error when it has one);
  // answers false.
  bool Fail(int32_t code);
  static int32_t NameError(const string& name);
  // Whether the item can be made: a name not taken and valid; else the code.
  bool CanCreate();
  // The item's own entry; the empty entry when it does not exist.
  CatalogEntry Resolve() const;
  // The item's information when it is an existing file.
  bool FileInfo(CatalogInfo* info);
  bool ChangeFileInfo(void (*change)(CatalogInfo*, double), double value);

  RuntimeObject* mVolumeObject;
  string mName;
  CatalogEntry mEntry;
  bool mResolved;
  // The id the item last resolved to: checked with one record read, and only
  // when it no longer holds is the folder listed again.
  mutable uint32_t mKnownId = 0;
};
