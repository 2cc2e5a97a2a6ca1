#include "plugins/loading/PluginResource.h"

#include <cstring>

bool ReadPluginResource(const void* data, size_t size, PluginResourceRecord& out, std::string& error) {
  out = PluginResourceRecord();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < 1) {
    error = "the plug-in resource is empty";
    return false;
  }
  // The length is a signed byte: 128 and above are not lengths.
  int8_t length = static_cast<int8_t>(bytes[0]);
  if (length <= 0) {
    error = "the plug-in resource has no file name";
    return false;
  }
  if (size_t(length) > size - 1) {
    error = "the plug-in resource's file name runs past its end";
    return false;
  }
  std::string name(reinterpret_cast<const char*>(bytes + 1), size_t(length));
  // The name becomes part of a path: it must stay one file in one folder.
  if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    error = "the plug-in resource's file name \"" + name + "\" is not a plain file name";
    return false;
  }
  out.fileName = name;
  out.library = bytes + 1 + length;
  out.librarySize = size - 1 - size_t(length);
  return true;
}
