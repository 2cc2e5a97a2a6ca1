// Child processes for shell commands and the linker cache, shell escaping, and the
// library search. Every child is reaped; no child's work depends on the parent's
// memory, so plain fork is used and the child calls only async-signal-safe functions.
#include "runtime/support/UnixHelper.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace UnixHelper {

namespace {

constexpr size_t kReadPiece = 512;
constexpr int kMaxLinks = 40;
constexpr size_t kLinkBufferSize = 1024;

// Between fork and exec: closes every descriptor from 3 up.
void CloseDescriptorsFrom3(long maxDescriptors) {
  if (close_range(3, ~0U, 0) == 0) return;
  for (long fd = 3; fd < maxDescriptors; ++fd) close(int(fd));
}

// In a forked child: standard output and error go to outputFd (left alone when it
// is negative), every other descriptor is closed and the program replaces the child.
[[noreturn]] void ExecWithOutput(int outputFd, const char* path, char* const argv[],
                                 long maxDescriptors) {
  if (outputFd == STDOUT_FILENO) {
    // The descriptor landed on a closed standard output: keep it across exec.
    fcntl(STDOUT_FILENO, F_SETFD, 0);
  } else if (outputFd >= 0) {
    dup2(outputFd, STDOUT_FILENO);
  }
  if (outputFd >= 0) dup2(STDOUT_FILENO, STDERR_FILENO);
  CloseDescriptorsFrom3(maxDescriptors);
  execv(path, argv);
  _exit(-1);
}

void Reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs the program with its output and errors into a pipe, reads the pipe to its
// end and reaps the program. False when no pipe or process could be made.
bool RunCollectingOutput(const char* path, char* const argv[], std::string* output) {
  int fds[2];
  // Close-on-exec keeps the pipe out of programs that other threads start, which
  // would otherwise hold its write end open and delay the end of the output.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  long maxDescriptors = sysconf(_SC_OPEN_MAX);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    ExecWithOutput(fds[1], path, argv, maxDescriptors);
  }
  close(fds[1]);
  char piece[kReadPiece];
  for (;;) {
    ssize_t n = read(fds[0], piece, sizeof piece);
    if (n > 0) {
      output->append(piece, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fds[0]);
  Reap(pid);
  return true;
}

// Starts the program and returns at once. An intermediate child starts it and
// exits, so the program is never this process's child and needs no reaping here.
// Its output goes to /dev/null: nobody reads it, and a pipe without a reader
// would end the program with SIGPIPE at its first write.
void RunDetached(const char* path, char* const argv[]) {
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  long maxDescriptors = sysconf(_SC_OPEN_MAX);
  pid_t pid = fork();
  if (pid == 0) {
    if (_Fork() == 0) ExecWithOutput(devNull, path, argv, maxDescriptors);
    _exit(0);
  }
  if (devNull >= 0) close(devNull);
  if (pid > 0) Reap(pid);
}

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
    char* const argv[] = {const_cast<char*>("/sbin/ldconfig"), const_cast<char*>("-p"), nullptr};
    RunCollectingOutput("/sbin/ldconfig", argv, listing);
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
  char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>("-c"),
                        const_cast<char*>(command.CString()), nullptr};
  if (!wantOutput) {
    RunDetached("/bin/bash", argv);
    return string();
  }
  std::string output;
  RunCollectingOutput("/bin/bash", argv, &output);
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
