// Shell commands and the linker cache (child processes of ChildProcess), shell
// escaping, and the library search.
#include "runtime/support/UnixHelper.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/support/ChildProcess.h"

namespace UnixHelper {

namespace {

constexpr int kMaxLinks = 40;
constexpr size_t kLinkBufferSize = 1024;

// ---------------------------------------------------------------------------
// Library search

void* Open(const std::string& path) { return dlopen(path.c_str(), RTLD_LAZY); }

// A link target as a path: relative targets are relative to the link's folder.
std::string ResolveLinkTarget(const std::string& link, const char* target) {
  if (target[0] == '/') return target;
  size_t slash = link.rfind('/');
  return (slash == std::string::npos ? std::string("./") : link.substr(0, slash + 1)) + target;
}

// Follows symbolic links from path (or path + ".so"), opening each target, for a
// bounded number of links so that a cycle ends.
void* OpenThroughLinks(std::string path) {
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      path += ".so";
      if (lstat(path.c_str(), &info) != 0) return nullptr;
    }
    if (!S_ISLNK(info.st_mode)) return nullptr;
    char target[kLinkBufferSize] = {};
    if (readlink(path.c_str(), target, sizeof target - 1) < 0) return nullptr;
    path = ResolveLinkTarget(path, target);
    if (void* handle = Open(path)) return handle;
  }
  return nullptr;
}

// The output of "/sbin/ldconfig -p", read once for the life of the process. The
// command is run directly: no shell is involved.
const std::string& LinkerCacheListing() {
  static std::string* listing = nullptr;
  if (!listing) {
    listing = new std::string;
    int error = 0;
    ChildProcess::RunCollectingOutput({"/sbin/ldconfig", "-p"}, listing, &error);
  }
  return *listing;
}

void* OpenFromLinkerCache(const char* name) {
  const std::string& listing = LinkerCacheListing();
  // Entries that name the library exactly come first, so that "libm" opens libm
  // and not the first library whose name merely starts with it; any occurrence of
  // the name is tried after them.
  for (bool wholeName : {true, false}) {
    size_t position = 0;
    std::string path;
    while (NextLinkerCachePath(listing.data(), listing.size(), name, wholeName, &position, &path)) {
      if (void* handle = Open(path)) return handle;
      if (void* handle = OpenThroughLinks(path)) return handle;
    }
  }
  return nullptr;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool BeginsLibraryName(const char* listing, size_t at) {
  if (at == 0 || IsSpace(listing[at - 1])) return true;
  return at >= 3 && memcmp(listing + at - 3, "lib", 3) == 0 && (at == 3 || IsSpace(listing[at - 4]));
}

bool EndsAtSeparator(const char* listing, size_t length, size_t end) {
  return end == length || listing[end] == '.' || listing[end] == '-' || listing[end] == ' ' ||
         listing[end] == '\t';
}

}  // namespace

string EscapeString(string& source, const string& set) {
  source = source.GetUTF8String();
  bool inSet[256] = {};
  const char* setBytes = set.CString();
  for (int32_t i = 0; i < set.Length(); ++i) inSet[static_cast<unsigned char>(setBytes[i])] = true;

  const char* text = source.CString();
  size_t length = strnlen(text, size_t(source.Length()));
  size_t escapes = 0;
  for (size_t i = 0; i < length; ++i) escapes += inSet[static_cast<unsigned char>(text[i])];

  string result;
  result.AllocateBuffer(uint32_t(length + escapes));
  if (result.IsEmpty()) return result;
  char* out = result.Storage()->Text();
  for (size_t i = 0; i < length; ++i) {
    if (inSet[static_cast<unsigned char>(text[i])]) *out++ = '\\';
    *out++ = text[i];
  }
  result.SetEncoding(source.Encoding());
  return result;
}

string ExecuteShell(const string& command, bool wantOutput) {
  std::vector<std::string> arguments = {"/bin/bash", "-c", command.CString()};
  int error = 0;
  if (!wantOutput) {
    ChildProcess::Start(arguments, ChildProcess::Output::kDiscard, &error);
    return string();
  }
  std::string output;
  ChildProcess::RunCollectingOutput(arguments, &output, &error);
  return string(output.data(), uint32_t(output.size()), kEncodingUnknown);
}

void* LoadLibrary(const string& name) {
  // An empty name would make dlopen answer the main program.
  if (name.IsEmpty()) return nullptr;
  std::string path = name.CString();
  if (void* handle = Open(path)) return handle;
  if (path.find(".so") == std::string::npos) {
    if (void* handle = Open(path + ".so")) return handle;
  }
  if (void* handle = OpenThroughLinks(path)) return handle;
  return OpenFromLinkerCache(path.c_str());
}

bool NextLinkerCachePath(const char* listing, size_t length, const char* name, bool wholeName,
                         size_t* position, std::string* path) {
  size_t nameLength = strlen(name);
  if (nameLength == 0) return false;
  while (*position < length) {
    const void* hit = memmem(listing + *position, length - *position, name, nameLength);
    if (!hit) break;
    size_t at = size_t(static_cast<const char*>(hit) - listing);
    size_t afterName = at + nameLength;
    *position = afterName;
    if (wholeName && !(BeginsLibraryName(listing, at) && EndsAtSeparator(listing, length, afterName)))
      continue;
    // The path follows "=>" on the same line.
    const void* newline = memchr(listing + afterName, '\n', length - afterName);
    size_t lineEnd = newline ? size_t(static_cast<const char*>(newline) - listing) : length;
    const void* arrow = memmem(listing + afterName, lineEnd - afterName, "=>", 2);
    if (!arrow) continue;
    size_t start = size_t(static_cast<const char*>(arrow) - listing) + 2;
    size_t end = start;
    while (end < lineEnd && listing[end] != '\r') ++end;
    *position = end;
    while (start < end && (listing[start] == ' ' || listing[start] == '\t')) ++start;
    while (end > start && (listing[end - 1] == ' ' || listing[end - 1] == '\t')) --end;
    if (start == end) continue;
    path->assign(listing + start, end - start);
    return true;
  }
  *position = length;
  return false;
}

}  // namespace UnixHelper
