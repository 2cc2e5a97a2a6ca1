/*
 * Picks one folder for the process and writes library copies into it under random names.
 * PluginCopyFolder makes the choice on first use and keeps it in the globals below until
 * ResetPluginCopyFolder. WritePluginCopy works on the folder it is handed and tries new names
 * until one can be created exclusively.
 */
#include "plugins/loading/PluginCopies.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

PluginCopyNameMaker gNameMaker = nullptr;
// Kept apart from gFolder, because an empty folder is a settled answer too and is not tried again.
bool gChosen = false;
bool gCreated = false;
std::string gFolder;

std::string RandomName() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::string name(7, 'x');
  // sizeof counts the closing NUL, so one is taken off: 62 letters, indexes 0 to 61.
  for (char& c : name) c = kLetters[generator() % (sizeof kLetters - 1)];
  return name;
}

// A folder only this user can change, reached without a link.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, which then fails S_ISDIR even if it leads to a folder.
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void Choose() {
  gChosen = true;
  const char* home = getenv("HOME");
  if (home && *home) {
    std::string folder = std::string(home) + "/.tmpAppData";
    if (mkdir(folder.c_str(), 0700) == 0) {
      gFolder = folder;
      gCreated = true;
      return;
    }
    // errno must still be the one from mkdir. gCreated stays false here, so a folder found in
    // place is not removed at shutdown.
    if (errno == EEXIST && IsPrivateFolder(folder)) {
      gFolder = folder;
      return;
    }
  }
  char pattern[] = "/tmp/vqplugins.XXXXXX";
  // mkdtemp writes the final name into pattern. If it fails, gFolder stays empty, which
  // WritePluginCopy reports.
  if (mkdtemp(pattern)) {
    gFolder = pattern;
    gCreated = true;
  }
}

}  // namespace

const std::string& PluginCopyFolder(bool* createdFolder) {
  if (!gChosen) Choose();
  if (createdFolder) *createdFolder = gCreated;
  return gFolder;
}

void ResetPluginCopyFolder() {
  gChosen = gCreated = false;
  gFolder.clear();
}

void SetPluginCopyNameMaker(PluginCopyNameMaker maker) { gNameMaker = maker; }

std::string WritePluginCopy(const std::string& folder, const std::string& fileName, const void* bytes, size_t size,
                            std::string& error) {
  if (folder.empty()) {
    error = "Failed to construct a temporary path.";
    return std::string();
  }
  // Only a taken name leads to another attempt; other errors end the search at once.
  for (int attempt = 0; attempt < 101; ++attempt) {
    std::string path = folder + "/" + (gNameMaker ? gNameMaker() : RandomName()) + "_" + fileName;
    // Exclusive and without following a link: a name someone else planted is skipped.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
      if (errno == EEXIST || errno == ELOOP) continue;
      error = "cannot create " + path + ": " + strerror(errno);
      return std::string();
    }
    const auto* p = static_cast<const char*>(bytes);
    size_t left = size;
    while (left > 0) {
      ssize_t n = write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= size_t(n);
    }
    // The close counts as well, since a write error may show up only there. A copy that is not
    // complete is removed, so its path is never handed out.
    bool written = left == 0 && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    if (!written) {
      error = "cannot write " + path;
      unlink(path.c_str());
      return std::string();
    }
    return path;
  }
  puts("Could not generate a unique filename for plugin.");
  error = "Failed to construct a temporary path.";
  return std::string();
}
