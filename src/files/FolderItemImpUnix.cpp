// File-system items of POSIX paths.
#include "files/FolderItemImp.h"

#include <sys/stat.h>

#include <string>

#include "runtime/app/RuntimeGlobals.h"

// Item paths are built as text from the program's own path in the argument vector, and the file
// system is asked only whether a folder is there.
string GetApplicationFolder() {
  std::string program = gRuntimeGlobals.argumentVector && gRuntimeGlobals.argumentVector[0]
                            ? gRuntimeGlobals.argumentVector[0]
                            : "";
  size_t slash = program.rfind('/');
  // "/opt/app/run" gives "/opt/app/"; without a slash or an argument vector the result is "./",
  // the working directory.
  std::string folder = slash == std::string::npos ? "./" : program.substr(0, slash + 1);
  return string(folder.c_str(), uint32_t(folder.size()), kEncodingUTF8);
}

FolderItemImpUnix::FolderItemImpUnix(const string& path, bool* isFolder) {
  std::string p(path.GetUTF8String().CString());
  // An empty path becomes the program's folder, so p.back() below never meets an empty string.
  if (p.empty() || p[0] != '/') p = std::string(GetApplicationFolder().CString()) + p;
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as one; a failed call means no
  // folder.
  bool folder = stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (folder && p.back() != '/') p += '/';
  if (isFolder) *isFolder = folder;
  mPath = string(p.c_str(), uint32_t(p.size()), kEncodingUTF8);
}
