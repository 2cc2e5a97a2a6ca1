// SaveInfo texts (the binary records applications keep in their documents to
// find a file again), the relative paths inside them, and "file://" URLs.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/strings/StringStorage.h"

class FolderItemImp;

// Kinds of SaveInfo text.
enum SaveInfoKind : int32_t {
  kSaveInfoBoth = 0,      // the relative path, then the absolute one
  kSaveInfoRelative = 1,  // the relative path only
  kSaveInfoAbsolute = 2,  // the absolute path only
};

// The text applications store: the absolute path and/or the item's path
// relative to relativeTo. Without relativeTo the kind is absolute; a kind that
// is none of the three writes both paths.
std::string MakeSaveInfo(FolderItemImp& item, FolderItemImp* relativeTo, int32_t kind);

// True when the text begins with the SaveInfo magic bytes.
bool IsSaveInfo(const string& text);

// A new item for the path a SaveInfo text records, or nil when it records none
// that can be used. The text is untrusted: nothing outside it is read.
FolderItemImp* ItemFromSaveInfo(const string& text, FolderItemImp* relativeTo);

// The path of target relative to base ("../b/c/x", "docs/x.txt", the file's
// name, or empty for the base folder itself), as UTF-8 bytes. A base or target
// that is not a folder stands for the folder that holds it.
std::string RelativePathText(FolderItemImp& target, FolderItemImp& base);

// The absolute path that a relative text names from base, or empty when the
// text climbs above the root or has a ".." step after a name.
std::string ResolveRelativePath(const std::string& relative, FolderItemImp& base);

// The path of a "file://" URL with "/" replaced by separator and the percent
// escapes decoded; empty when the URL is of another scheme or has no absolute path.
std::string PathFromFileURL(const string& url, char separator);

// A new item for a "file://" URL, or nil when the URL names no file (another
// scheme, no path, or an escape decoding to a zero byte).
FolderItemImp* ItemFromURLPath(const string& url);
