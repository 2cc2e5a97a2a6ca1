// Resolution of the executable's path: PATH search and link following, bounded.
#include "runtime/image/ExecutablePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/support/ChildProcess.h"

namespace {

// Only the pointer is kept, so the caller's string must stay alive and unchanged.
const char* gInvokedName = nullptr;

void CopyBounded(char* out, const std::string& text) {
  // Longer paths are cut to 2047 bytes, leaving room for the terminator.
  size_t n = text.size() < kExecutablePathSize - 1 ? text.size() : kExecutablePathSize - 1;
  memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

void ResolveExecutablePath(const char* argv0, char* out) {
  memset(out, 0, kExecutablePathSize);
  if (!argv0) return;
  CopyBounded(out, ChildProcess::FindProgram(argv0));
  // Each turn follows one link. The bound ends a cycle of links, and out then holds the last path
  // reached.
  for (int links = 0; links < kMaxLinks && out[0]; ++links) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[kExecutablePathSize] = {};
    // readlink writes no terminator, so its return value gives the length.
    ssize_t n = readlink(out, target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, size_t(n));
    if (next[0] != '/') {
      const char* slash = strrchr(out, '/');
      // Keeps the folder with its slash: /usr/bin/app linked to ../lib/app becomes
      // /usr/bin/../lib/app.
      if (slash) next = std::string(out, size_t(slash - out) + 1) + next;
    }
    CopyBounded(out, next);
  }
}

void SetInvokedProgramName(const char* argv0) { gInvokedName = argv0; }

const char* InvokedProgramName() { return gInvokedName; }
