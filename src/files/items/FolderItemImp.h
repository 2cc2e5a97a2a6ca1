// The platform layer of a file-system item: one abstract interface whose every
// operation has a default body, so that an implementation overrides only what it
// supports; and TempFileDeleter, the background task that retries a deletion.
// The order of the virtual operations is the order of the slots other code calls.
#pragma once

#include <cstdint>

#include "runtime/loop/BackgroundTask.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

class RandomAccessMechanism;
struct RuntimeObject;

// Flags of Item, Child and ResolveAlias: resolve aliases (symbolic links).
constexpr int32_t kResolveAliasFlag = 0x40;
// The fork selector of OpenDataFile: the data fork.
constexpr int32_t kDataFork = 1;
// "????" as a big-endian four-character code: any type, any creator.
constexpr uint32_t kUnknownMacCode = 0x3F3F3F3F;

class FolderItemImp {
 public:
  FolderItemImp() = default;
  virtual ~FolderItemImp() = default;
  FolderItemImp(const FolderItemImp&) = delete;
  FolderItemImp& operator=(const FolderItemImp&) = delete;

  virtual FolderItemImp* Assign(const FolderItemImp& other) { return this; }
  // A new item, owned by the caller, that names what this one names.
  virtual FolderItemImp* Clone() const;
  virtual bool Exists() { return false; }
  virtual bool IsAlias() { return false; }
  virtual bool IsDirectory() { return false; }
  virtual bool IsVirtual() const { return false; }
  virtual bool Unnamed1() { return false; }  // unnamed slots keep their places
  virtual string Name() const { return string(); }
  virtual bool SetName(const string& name) { return false; }
  virtual string AbsolutePath() const { return Name(); }
  virtual string DisplayName() const { return Name(); }
  virtual bool SetDisplayName(const string& name) { return SetName(name); }
  virtual bool ExtensionVisible() { return true; }
  virtual void SetExtensionVisible(bool visible) {}
  virtual int32_t Permissions() { return 0; }
  virtual bool SetPermissions(int32_t mode) { return false; }
  virtual bool SetOwner(const string& user) { return false; }
  virtual string Owner() { return string(); }
  virtual bool SetGroup(const string& group) { return false; }
  virtual string Group() { return string(); }
  virtual bool Visible() { return true; }
  virtual bool SetVisible(bool visible) { return false; }
  virtual bool Locked() { return false; }
  virtual bool SetLocked(bool locked) { return false; }
  virtual string Type() { return string(); }
  // kind 0: both paths, 1: the relative path only, 2: the absolute path only.
  virtual string GetSaveInfo(FolderItemImp* relativeTo, int32_t kind) { return string(); }
  virtual string ShellPath() { return AbsolutePath(); }
  // The "file://" URL: the names of the item and its parents, percent-encoded.
  virtual string URLPath();
  virtual uint32_t MacType() { return kUnknownMacCode; }
  virtual bool SetMacType(uint32_t code) { return false; }
  virtual uint32_t MacCreator() { return kUnknownMacCode; }
  virtual bool SetMacCreator(uint32_t code) { return false; }
  // Dates are total seconds since 1904-01-01, as a Date's TotalSeconds.
  virtual double CreationDate() { return 0; }
  virtual bool SetCreationDate(double seconds) { return false; }
  virtual double ModificationDate() { return CreationDate(); }
  virtual bool SetModificationDate(double seconds) { return false; }
  virtual int32_t MacVRefNum() { return 0; }
  virtual int32_t MacDirID() { return 0; }
  virtual int32_t Unnamed2() { return -1; }
  virtual bool Unnamed3() { return false; }
  virtual bool IsReadable() { return true; }
  // The write probe: writes a byte of a file back, or creates a probe file in a folder.
  virtual bool IsWriteable();
  virtual uint64_t Length() { return 0; }
  virtual bool SetLength(uint64_t length) { return false; }
  virtual int32_t ResourceForkLength() { return 0; }
  // A byte stream owned by the caller, or nil.
  virtual RandomAccessMechanism* OpenDataFile(int32_t fork, bool readWrite) { return nullptr; }
  virtual int32_t Unnamed4() { return -1; }
  // Items answered below are new, owned by the caller; nil when there is none.
  virtual FolderItemImp* Parent() { return nullptr; }
  virtual FolderItemImp* FindFolder(int32_t code) { return nullptr; }
  virtual int32_t Count() { return 0; }
  virtual FolderItemImp* Item(int32_t index, int32_t flags) { return nullptr; }
  virtual FolderItemImp* Child(const string& name, int32_t flags) { return nullptr; }
  // The default answers this item itself.
  virtual FolderItemImp* ResolveAlias(int32_t flags) { return this; }
  virtual void Unnamed5() {}
  virtual void MakeExecutable() {}
  virtual bool CreateAsFolder() { return false; }
  virtual RandomAccessMechanism* CreateDataFile(const string& type) { return nullptr; }
  virtual bool Delete() { return false; }
  // Deletes a folder with everything in it; false for anything that is not a folder.
  virtual bool DeleteTree();
  // The default copies the data through byte streams.
  virtual bool CopyFileTo(FolderItemImp* destination);
  virtual bool MoveFileTo(FolderItemImp* destination);
  virtual bool Launch(const string& parameters, bool activate) { return false; }
  virtual bool Unnamed6() { return false; }
  virtual bool OpenStyledEditField(RuntimeObject* editField) { return false; }
  virtual RuntimeObject* OpenAsPicture(int32_t format) { return nullptr; }
  virtual RuntimeObject* OpenAsMovie() { return nullptr; }
  virtual RuntimeObject* OpenAsSound() { return nullptr; }
  virtual RuntimeObject* OpenAsJPEG() { return nullptr; }
  virtual void OpenAsIcons(SimpleVector<RuntimeObject*>* pictures) {}
  virtual void* OpenAsCursor() { return nullptr; }
  virtual bool SaveAsPicture(RuntimeObject* picture, int32_t format) { return false; }
  virtual void SaveAsJPEG(RuntimeObject* picture) {}
  virtual bool SaveStyledEditField(RuntimeObject* editField) { return false; }

  // The error code of the last operation that failed on this item; 0 at first.
  int32_t mLastError = 0;
};

// Tries every 10 ticks to delete an item whose deletion failed; deletes the item
// and itself once a deletion succeeds.
class TempFileDeleter : public BackgroundTask {
 public:
  static constexpr int32_t kPeriod = 10;
  // Takes the item over.
  explicit TempFileDeleter(FolderItemImp* item) : BackgroundTask(kPeriod), mItem(item) {}
  ~TempFileDeleter() override { delete mItem; }
  void Run() override;

 private:
  FolderItemImp* mItem;
};
