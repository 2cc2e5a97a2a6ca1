// Resolution of the executable's path: PATH search and link following, bounded.
#include "runtime/image/ExecutablePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CopyBounded(char* out, const std::string& text) {
  size_t n = text.size() < kExecutablePathSize - 1 ? text.size() : kExecutablePathSize - 1;
  memcpy(out, text.data(), n);
  out[n] = 0;
}

// The first executable file called name in the folders of PATH, as `which` finds it.
std::string SearchPath(const char* name) {
  const char* path = getenv("PATH");
  if (!path || !*name) return std::string();
  std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::string();
}

}  // namespace

void ResolveExecutablePath(const char* argv0, char* out) {
  memset(out, 0, kExecutablePathSize);
  if (!argv0) return;
  CopyBounded(out, strchr(argv0, '/') ? std::string(argv0) : SearchPath(argv0));
  for (int links = 0; links < kMaxLinks && out[0]; ++links) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[kExecutablePathSize] = {};
    ssize_t n = readlink(out, target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, size_t(n));
    if (next[0] != '/') {
      const char* slash = strrchr(out, '/');
      if (slash) next = std::string(out, size_t(slash - out) + 1) + next;
    }
    CopyBounded(out, next);
  }
}
