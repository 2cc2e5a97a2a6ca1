// Reading the GROUP list of a linker script that stands in for a library.
#include "plugins/libraries/LinkerScript.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first place where what occurs in [from, end), or nil. The text needs no NUL at its end,
// because the bound keeps memcmp from reading past end.
const char* Find(const char* from, const char* end, const char* what) {
  size_t length = strlen(what);
  for (const char* p = from; p + length <= end; ++p)
    if (memcmp(p, what, length) == 0) return p;
  return nullptr;
}

// At most the read limit, up to the file's end or a read error.
std::string ReadHead(int fd) {
  std::string head(kLinkerScriptReadLimit, '\0');
  size_t got = 0;
  while (got < head.size()) {
    // read may give fewer bytes than asked for, so it is repeated until the limit, the end or an
    // error.
    ssize_t n = read(fd, &head[got], head.size() - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  head.resize(got);
  return head;
}

}  // namespace

bool ReadLinkerScriptGroup(const char* bytes, size_t size, std::vector<std::string>* names) {
  names->clear();
  if (!bytes) return false;
  if (size > kLinkerScriptReadLimit) size = kLinkerScriptReadLimit;
  // An ELF library has NUL bytes in its header, so the search ends there and does not run through
  // its binary content.
  const char* end = bytes + strnlen(bytes, size);
  const char* group = Find(bytes, end, "GROUP");
  if (!group) return false;
  // Skips the five letters of "GROUP".
  const char* open = Find(group + 5, end, "(");
  if (!open) return false;
  const char* close = Find(open + 1, end, ")");
  if (!close) return false;
  // An empty piece must never reach dlopen, which would answer the main program.
  for (const char* p = open + 1; p < close;) {
    while (p < close && IsBlank(*p)) ++p;
    const char* start = p;
    while (p < close && !IsBlank(*p)) ++p;
    // "( a.so  b.so )" gives "a.so" and "b.so". The blanks before ")" leave start equal to p, and
    // nothing is added.
    if (p > start) names->emplace_back(start, size_t(p - start));
  }
  // An empty list also answers true; the caller's loop then has nothing to open.
  return true;
}

std::vector<std::string> LinkerScriptCandidates(const std::string& name) {
  static const char* const kFolders[] = {"", "/usr/local/lib/", "/usr/lib/", "/lib/"};
  std::vector<std::string> candidates;
  for (const char* suffix : {"", ".so"})
    for (const char* folder : kFolders) candidates.push_back(folder + name + suffix);
  return candidates;
}

void* LoadLibraryThroughLinkerScript(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const std::string& path : LinkerScriptCandidates(name)) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string head = ReadHead(fd);
    close(fd);
    std::vector<std::string> names;
    // The first candidate that opens settles the answer: if it holds no group, or none of its
    // libraries loads, later candidates are not tried.
    if (!ReadLinkerScriptGroup(head.data(), head.size(), &names)) return nullptr;
    for (const std::string& library : names)
      if (void* handle = dlopen(library.c_str(), RTLD_LAZY)) return handle;
    return nullptr;
  }
  return nullptr;
}
