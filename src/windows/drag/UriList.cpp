// File URLs of dropped URI lists.
#include "windows/drag/UriList.h"

#include <cstring>
#include <string_view>

#include "runtime/strings/UStr.h"
#include "runtime/text/DigitStrings.h"

namespace {

constexpr char kFileScheme[] = "file:";
constexpr size_t kSchemeLength = sizeof kFileScheme - 1;

// The scheme in any case of its ASCII letters.
bool HasFileScheme(std::string_view line) {
  return line.size() >= kSchemeLength && ustrncasecmpASCII(line.data(), kFileScheme, kSchemeLength) == 0;
}

// Decodes the bytes into out, which has room for as many: every escape of two
// hexadecimal digits becomes its byte, any other "%" stays. Decoding never
// lengthens the text. Answers the number of bytes written.
size_t DecodeInto(std::string_view bytes, char* out) {
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  char* const start = out;
  // The bytes between escapes are copied as runs: a path holds few escapes.
  while (in < end) {
    const char* escape = static_cast<const char*>(memchr(in, '%', size_t(end - in)));
    if (!escape) escape = end;
    memcpy(out, in, size_t(escape - in));
    out += escape - in;
    if (escape == end) break;
    const int high = end - escape > 2 ? HexDigitValue(escape[1]) : -1;
    const int low = high >= 0 ? HexDigitValue(escape[2]) : -1;
    *out++ = low >= 0 ? char(high * 16 + low) : '%';
    in = low >= 0 ? escape + 3 : escape + 1;
  }
  return size_t(out - start);
}

// The bytes decoded: made at their size once, decoded in place, cut to what they hold.
std::string Decoded(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  out.resize(DecodeInto(bytes, out.data()));
  return out;
}

// The path of a file URL: from the last slash of the run that follows the
// scheme, decoded into the buffer, which grows to the longest line met, so
// that one buffer serves every line of a list.
std::string_view PathOfLine(std::string_view line, std::string* buffer) {
  size_t at = kSchemeLength;
  // The host "localhost" (in any case) is this machine: the path follows it.
  constexpr char kLocalHost[] = "//localhost/";
  constexpr size_t kLocalHostLength = sizeof kLocalHost - 1;
  if (line.size() >= at + kLocalHostLength && ustrncasecmpASCII(line.data() + at, kLocalHost, kLocalHostLength) == 0)
    at += kLocalHostLength - 1;
  while (at + 1 < line.size() && line[at] == '/' && line[at + 1] == '/') ++at;
  const std::string_view bytes = line.substr(at);
  if (buffer->size() < bytes.size()) buffer->resize(bytes.size());
  return std::string_view(buffer->data(), DecodeInto(bytes, buffer->data()));
}

// Calls the visit with each line of the list without its end (CR LF, or a lone
// LF some senders use) until it answers false; the lines are views into the text.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    if (!visit(text.substr(start, stop - start))) return;
    start = end + 1;
  }
}

bool IsComment(std::string_view line) { return !line.empty() && line[0] == '#'; }

}  // namespace

std::string DecodePercentEscapes(const std::string& text) { return Decoded(text); }

bool ForEachFileUriPath(std::string_view text, const std::function<void(std::string_view path)>& visit) {
  bool files = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || IsComment(line)) return true;
    files = HasFileScheme(line);
    return false;
  });
  if (!files) return false;
  // The lines before the first file URL are empty or comments: none is taken.
  std::string buffer;
  ForEachLine(text, [&](std::string_view line) {
    // Comments, and entries of other schemes, name no file here (a bare
    // entry would otherwise be taken relative to the program's folder).
    if (!HasFileScheme(line)) return true;
    const std::string_view path = PathOfLine(line, &buffer);
    // A zero byte would cut the path short in every file call: such an entry names no file.
    if (!path.empty() && path.find('\0') == std::string_view::npos) visit(path);
    return true;
  });
  return true;
}

bool ParseFileUriList(const std::string& text, std::vector<std::string>* paths) {
  return ForEachFileUriPath(text, [paths](std::string_view path) { paths->emplace_back(path); });
}
