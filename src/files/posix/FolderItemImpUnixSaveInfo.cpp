// The SaveInfo text of a POSIX item, and items named by exact path bytes (the
// paths that SaveInfo texts record are used as they were written).
#include "files/posix/FolderItemImpUnix.h"
#include "files/items/SaveInfo.h"

string FolderItemImpUnix::GetSaveInfo(FolderItemImp* relativeTo, int32_t kind) {
  std::string bytes = MakeSaveInfo(*this, relativeTo, kind);
  return string(bytes.data(), uint32_t(bytes.size()), kEncodingUnknown);
}

FolderItemImp* NewItemForExactPath(const std::string& path) {
  return new FolderItemImpUnix(FolderItemImpUnix::Unprocessed(), path);
}
