// File URLs of dropped URI lists.
#include "windows/drag/UriList.h"

#include <strings.h>

#include <cstring>

#include "runtime/text/DigitStrings.h"

namespace {

constexpr char kFileScheme[] = "file:";
constexpr size_t kSchemeLength = sizeof kFileScheme - 1;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The path of one line: from the last slash of the run that follows the scheme.
std::string PathOfLine(const std::string& line) {
  size_t at = line.size() >= kSchemeLength && strncasecmp(line.c_str(), kFileScheme, kSchemeLength) == 0
                  ? kSchemeLength
                  : 0;
  while (at + 1 < line.size() && line[at] == '/' && line[at + 1] == '/') ++at;
  return DecodePercentEscapes(line.substr(at));
}

}  // namespace

std::string DecodePercentEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
      out += char(HexVal(text.c_str() + i + 1, 2));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ParseFileUriList(const std::string& text, std::vector<std::string>* paths) {
  if (text.size() < kSchemeLength || strncasecmp(text.c_str(), kFileScheme, kSchemeLength) != 0) return false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      std::string path = PathOfLine(text.substr(start, end - start));
      // A zero byte would cut the path short in every file call: such an entry names no file.
      if (!path.empty() && path.find('\0') == std::string::npos) paths->push_back(path);
    }
    start = end + 2;
  }
  return true;
}
