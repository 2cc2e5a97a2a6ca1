// Plug-in resources from hostile bytes: the record is read, and an accepted one
// must name a plain file inside the record, its library lying after the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/loading/PluginResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PluginResourceRecord record;
  std::string error;
  if (!ReadPluginResource(data, size, record, error)) {
    if (error.empty()) abort();
    return 0;
  }
  const std::string& name = record.fileName;
  if (name.empty() || name.size() > 127 || name == "." || name == ".." ||
      name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    abort();
  if (record.library != data + 1 + name.size() || 1 + name.size() + record.librarySize != size) abort();
  return 0;
}
