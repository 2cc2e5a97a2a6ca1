// The byte streams of POSIX items: data files opened or created at the item's path.
#include "files/streams/DataFile.h"
#include "files/posix/FolderItemImpUnix.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// The file when opening succeeded; otherwise its error goes to the item and it is deleted.
RandomAccessMechanism* Opened(DataFile* file, bool opened, int32_t* itemError) {
  if (opened) return file;
  *itemError = file->mLastError;
  delete file;
  return nullptr;
}

}  // namespace

RandomAccessMechanism* FolderItemImpUnix::OpenDataFile(int32_t fork, bool readWrite) {
  DataFile* file = NewUnixDataFile();
  if (!file) return nullptr;
  int32_t permission = fork != 0 && readWrite ? kDataFileReadWrite : kDataFileReadOnly;
  return Opened(file, file->Open(mPath.c_str(), permission), &mLastError);
}

RandomAccessMechanism* FolderItemImpUnix::CreateDataFile(const string&) {
  DataFile* file = NewUnixDataFile();
  if (!file) {
    ReportFailedAssertion("../Common/Linux/FolderItemImpUnix", 627, "newFile");
    return nullptr;
  }
  if (!mPath.empty() && mPath.back() == '/' && mPath.size() > 1) mPath.pop_back();
  return Opened(file, file->Create(mPath.c_str()), &mLastError);
}
