// The text another application drops as a "text/uri-list": every path found
// must be non-empty, free of zero bytes and no longer than the text, and
// decoding escapes never lengthens a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows/drag/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (DecodePercentEscapes(text).size() > text.size()) abort();
  std::vector<std::string> paths;
  if (!ParseFileUriList(text, &paths) && !paths.empty()) abort();
  for (const std::string& path : paths)
    if (path.empty() || path.size() > text.size() || path.find('\0') != std::string::npos) abort();
  return 0;
}
