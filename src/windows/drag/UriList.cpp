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

bool HasFileScheme(const std::string& line) {
  return line.size() >= kSchemeLength && strncasecmp(line.c_str(), kFileScheme, kSchemeLength) == 0;
}

// The path of a file URL: from the last slash of the run that follows the scheme.
std::string PathOfLine(const std::string& line) {
  size_t at = kSchemeLength;
  while (at + 1 < line.size() && line[at] == '/' && line[at + 1] == '/') ++at;
  return DecodePercentEscapes(line.substr(at));
}

// The lines of the list without their ends (CR LF, or a lone LF some senders use).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == '#'; }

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
  const std::vector<std::string> lines = LinesOf(text);
  auto first = lines.begin();
  while (first != lines.end() && (first->empty() || IsComment(*first))) ++first;
  if (first == lines.end() || !HasFileScheme(*first)) return false;
  for (auto line = first; line != lines.end(); ++line) {
    // Comments, and entries of other schemes, name no file here (a bare
    // entry would otherwise be taken relative to the program's folder).
    if (!HasFileScheme(*line)) continue;
    std::string path = PathOfLine(*line);
    // A zero byte would cut the path short in every file call: such an entry names no file.
    if (!path.empty() && path.find('\0') == std::string::npos) paths->push_back(path);
  }
  return true;
}
