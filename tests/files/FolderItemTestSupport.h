// Helpers of the FolderItem class tests: a held object reference and an item's path.
#pragma once

#include <string>

#include "files/items/FolderItemEntries.h"

// One reference held for the test's scope.
struct Held {
  explicit Held(RuntimeObject* o) : object(o) {}
  ~Held() { RuntimeUnlockObject(object); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  operator RuntimeObject*() const { return object; }
  RuntimeObject* object;
};

// The text's bytes; the reference is given up.
inline std::string Adopted(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return out;
}

// The item's absolute path, or "(nil)".
inline std::string PathOf(RuntimeObject* item) { return item ? Adopted(fileAbsolutePathGetter(item, 0)) : "(nil)"; }
