// The bytes of a string record that a run-time function handed out, as a
// std::string; the record's reference is given back.
#pragma once

#include <string>

#include "runtime/strings/StringStorage.h"

inline std::string TakeText(stringStorage* s) {
  std::string text(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return text;
}
