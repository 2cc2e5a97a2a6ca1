// File URLs of dropped URI lists.
#include "windows/drag/UriList.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "runtime/text/DigitStrings.h"

namespace {

constexpr char kFileScheme[] = "file:";
constexpr size_t kSchemeLength = sizeof kFileScheme - 1;

bool HasFileScheme(std::string_view line) {
  return line.size() >= kSchemeLength && strncasecmp(line.data(), kFileScheme, kSchemeLength) == 0;
}

// Every escape of the bytes decoded, appended to the text: the bytes between
// escapes go in as runs, a line of a long list costing a few appends.
void AppendDecoded(std::string_view bytes, std::string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t escape = bytes.find('%', i);
    if (escape == std::string_view::npos) escape = bytes.size();
    out->append(bytes.data() + i, escape - i);
    if (escape == bytes.size()) return;
    const int high = escape + 2 < bytes.size() ? HexDigitValue(bytes[escape + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(bytes[escape + 2]) : -1;
    if (low >= 0) {
      *out += char(high * 16 + low);
      i = escape + 3;
    } else {
      *out += '%';
      i = escape + 1;
    }
  }
}

// The path of a file URL, into the text: from the last slash of the run that follows the scheme.
void PathOfLine(std::string_view line, std::string* path) {
  size_t at = kSchemeLength;
  while (at + 1 < line.size() && line[at] == '/' && line[at + 1] == '/') ++at;
  path->clear();
  AppendDecoded(line.substr(at), path);
}

// Calls the visit with each line of the list without its end (CR LF, or a lone
// LF some senders use) until it answers false; the lines are views into the text.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    if (!visit(std::string_view(text.data() + start, stop - start))) return;
    start = end + 1;
  }
}

bool IsComment(std::string_view line) { return !line.empty() && line[0] == '#'; }

}  // namespace

std::string DecodePercentEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendDecoded(text, &out);
  return out;
}

bool ForEachFileUriPath(const std::string& text, const std::function<void(const std::string& path)>& visit) {
  bool files = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || IsComment(line)) return true;
    files = HasFileScheme(line);
    return false;
  });
  if (!files) return false;
  // The lines before the first file URL are empty or comments: none is taken.
  std::string path;
  ForEachLine(text, [&](std::string_view line) {
    // Comments, and entries of other schemes, name no file here (a bare
    // entry would otherwise be taken relative to the program's folder).
    if (!HasFileScheme(line)) return true;
    PathOfLine(line, &path);
    // A zero byte would cut the path short in every file call: such an entry names no file.
    if (!path.empty() && path.find('\0') == std::string::npos) visit(path);
    return true;
  });
  return true;
}

bool ParseFileUriList(const std::string& text, std::vector<std::string>* paths) {
  return ForEachFileUriPath(text, [paths](const std::string& path) { paths->push_back(path); });
}
