// The GROUP list of a linker script from hostile bytes: nothing may be read past
// the input or the read limit, and every name is a non-empty run of the text
// between the parentheses without blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/libraries/LinkerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that reading past it is caught.
  std::vector<char> bytes(data, data + size);
  std::vector<std::string> names;
  bool found = ReadLinkerScriptGroup(bytes.data(), bytes.size(), &names);
  if (!found && !names.empty()) abort();
  size_t total = 0;
  for (const std::string& name : names) {
    if (name.empty()) abort();
    if (name.find_first_of(" \t\r\n)") != std::string::npos) abort();
    total += name.size();
  }
  if (total > kLinkerScriptReadLimit) abort();
  return 0;
}
