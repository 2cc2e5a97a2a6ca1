// The platform layer of a file-system item.
#pragma once

#include "runtime/strings/StringStorage.h"

class FolderItemImp {
 public:
  virtual ~FolderItemImp() = default;
  // The item's full path; a folder's ends in "/".
  virtual string AbsolutePath() const = 0;
};

// The item of a POSIX path. A relative path is taken relative to the folder that
// holds the running program; an existing folder gets a trailing "/".
class FolderItemImpUnix : public FolderItemImp {
 public:
  explicit FolderItemImpUnix(const string& path, bool* isFolder = nullptr);
  string AbsolutePath() const override { return mPath; }

 private:
  string mPath;
};

// The folder that holds the running program, with a trailing "/".
string GetApplicationFolder();
