// Items of the POSIX file system, named by one absolute path. A relative path is
// taken relative to the folder that holds the running program; a folder's path
// ends with "/". Programs (cp, mv, chmod, launched ones) run by argument vector.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/items/FolderItemImp.h"
#include "files/posix/ItemPathBytes.h"

// Folder codes of FindFolder.
enum UnixFolderCode : int32_t {
  kFolderTemporary = 1001,
  kFolderHome = 1003,
  kFolderEtc = 1034,
  kFolderBin = 1035,
  kFolderUsrBin = 1036,
  kFolderSbin = 1037,
  kFolderUsrSbin = 1038,
  kFolderVar = 1039,
  kFolderVarLog = 1040,
  kFolderUserHome = 1041,
  kFolderHomes = 1042,
  kFolderMnt = 1043,
  kFolderLib = 1044,
  kFolderUsrLib = 1045,
  kFolderWorking = 1047,
};

class FolderItemImpUnix : public FolderItemImp {
 public:
  // With parentMissing, that flag is set when the enclosing folder does not exist.
  explicit FolderItemImpUnix(const string& path, bool* parentMissing = nullptr);

  FolderItemImp* Assign(const FolderItemImp& other) override;
  FolderItemImp* Clone() const override;
  bool Exists() override;
  bool IsAlias() override;
  bool IsDirectory() override;
  string Name() const override;
  bool SetName(const string& name) override;
  string AbsolutePath() const override;
  int32_t Permissions() override;
  bool SetPermissions(int32_t mode) override;
  bool SetOwner(const string& user) override;
  string Owner() override;
  bool SetGroup(const string& group) override;
  string Group() override;
  bool Visible() override;
  bool SetVisible(bool visible) override;
  bool Locked() override { return !IsWriteable(); }
  string Type() override;
  string GetSaveInfo(FolderItemImp* relativeTo, int32_t kind) override;
  string ShellPath() override;
  double CreationDate() override;
  bool SetCreationDate(double seconds) override { return false; }
  double ModificationDate() override;
  bool SetModificationDate(double seconds) override;
  bool IsReadable() override;
  bool IsWriteable() override;
  uint64_t Length() override;
  bool SetLength(uint64_t length) override;
  RandomAccessMechanism* OpenDataFile(int32_t fork, bool readWrite) override;
  RuntimeObject* OpenAsMovie() override;
  RuntimeObject* OpenAsSound() override;
  // Through the edit pane's hooks; false when the file cannot be opened or
  // created, or is not read or written whole.
  bool OpenStyledEditField(RuntimeObject* editField) override;
  bool SaveStyledEditField(RuntimeObject* editField) override;
  FolderItemImp* Parent() override;
  FolderItemImp* FindFolder(int32_t code) override;
  int32_t Count() override;
  FolderItemImp* Item(int32_t index, int32_t flags) override;
  FolderItemImp* Child(const string& name, int32_t flags) override;
  FolderItemImp* ResolveAlias(int32_t flags) override;
  void MakeExecutable() override;
  bool CreateAsFolder() override;
  RandomAccessMechanism* CreateDataFile(const string& type) override;
  bool Delete() override;
  bool CopyFileTo(FolderItemImp* destination) override;
  bool MoveFileTo(FolderItemImp* destination) override;
  bool Launch(const string& parameters, bool activate) override;
  RuntimeObject* OpenAsPicture(int32_t format) override;
  bool SaveAsPicture(RuntimeObject* picture, int32_t format) override;

  std::string_view Path() const { return mPath; }

 private:
  friend FolderItemImp* NewExecutableFileImp();
  friend FolderItemImp* NewItemForExactPath(const std::string& path);
  friend FolderItemImp* NewItemForPathBytes(std::string_view path);
  struct Unprocessed {};
  FolderItemImpUnix(Unprocessed, std::string_view path) : mPath(path) {}
  struct Processed {};
  FolderItemImpUnix(Processed, std::string_view path, bool* parentMissing);

  // stat of the path; false with errno kept on failure.
  bool StatPath(struct stat* st);
  // Keeps errno as the item's error code; answers false.
  bool KeepError();
  // The path without its last component (and without the "/" before it).
  std::string PathWithoutName() const;
  // The path without the "/" the constructor adds to folders: the entry itself,
  // never what a link at it points to.
  std::string EntryPath() const;
  // Runs program with the arguments and the item's path first; true on exit status 0.
  bool RunFileCommand(const char* program, const char* option, const FolderItemImp* destination);

  ItemPathBytes mPath;  // UTF-8 bytes
};

// A new item for the path (relative paths as the constructor takes them).
FolderItemImp* NewItemForPath(const string& path);
// A new item for the UTF-8 path bytes, processed as the constructor processes a path.
FolderItemImp* NewItemForPathBytes(std::string_view path);
// A new item for exactly these path bytes, without the constructor's processing.
FolderItemImp* NewItemForExactPath(const std::string& path);
// A new item for the running program's own file, its path taken as it stands.
FolderItemImp* NewExecutableFileImp();
// The running program's path, or with folder set the path of the folder that holds
// it (ending with "/"). Worked out once from the name the program was started under.
string GetApplicationPath(bool folder);
// Forgets the worked-out program path (tests start over with it).
void ForgetApplicationPath();

// The path as one shell word: a backslash before every byte the shell treats
// specially, a line feed inside single quotes.
std::string ShellWord(const std::string& path);

// Total seconds (1904 scale) of a file time, and back, through the current time.
double FileTimeToTotalSeconds(time_t t);
time_t TotalSecondsToFileTime(double seconds);
