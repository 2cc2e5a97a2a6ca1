// Temporary items: unique names under /tmp, and the one shutdown task that
// deletes every registered item when the application ends.
#include "files/places/TemporaryItems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/items/FolderItem.h"
#include "files/places/SpecialFolders.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/ShutdownTasks.h"

namespace {

constexpr char kTemplate[] = "/tmp/XXXXXXX";

constexpr int kNameAttempts = 1000;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Replaces the trailing X's with random letters and digits until the name is free.
bool SystemNameMaker(char* nameTemplate) {
  size_t length = strlen(nameTemplate), xs = 0;
  while (xs < length && nameTemplate[length - 1 - xs] == 'X') ++xs;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    uint8_t random[16];
    if (xs > sizeof random || getrandom(random, xs, 0) != ssize_t(xs)) break;
    for (size_t i = 0; i < xs; ++i)
      nameTemplate[length - xs + i] = kNameCharacters[random[i] % (sizeof kNameCharacters - 1)];
    struct stat st;
    if (lstat(nameTemplate, &st) != 0 && errno == ENOENT) return true;
  }
  nameTemplate[0] = 0;
  return false;
}

TemporaryNameMaker gNameMaker = SystemNameMaker;

// Owns copies of the registered items and deletes them in registration order at shutdown.
class TempFileShutDownTask : public runShutdownTask {
 public:
  TempFileShutDownTask() : runShutdownTask("") {}
  ~TempFileShutDownTask() override {
    for (FolderItemImp* item : mItems) {
      std::string path = AbsolutePathBytes(*item);
      if (!path.empty()) DeleteTemporaryPath(path);
      delete item;
    }
    if (gRuntimeGlobals.temporaryFilesTask == this) gRuntimeGlobals.temporaryFilesTask = nullptr;
  }
  void AddItem(const FolderItemImp& item) { mItems.push_back(item.Clone()); }

 private:
  static std::string AbsolutePathBytes(const FolderItemImp& item) {
    string path = item.AbsolutePath().GetUTF8String();
    return std::string(path.CString(), size_t(path.Length()));
  }
  std::vector<FolderItemImp*> mItems;
};

// A file goes unless another process holds a lock on it.
void DeleteFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    bool lockedElsewhere = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!lockedElsewhere) flock(fd, LOCK_UN);
    close(fd);
    if (lockedElsewhere) return;
  }
  unlink(path.c_str());
}

// What the deletion stays in: the device of the temporary item, and no mount
// point (a folder bind-mounted from the same device has the same device).
struct Home {
  dev_t device = 0;
  std::set<std::string> mountPoints;  // from the process's mount table, when readable
};

std::set<std::string> MountPoints() {
  std::set<std::string> points;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    // The fifth field, split at single spaces, is the mount point.
    size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) {
      at = line.find(' ', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) continue;
    size_t end = line.find(' ', at);
    points.insert(DecodeMountPoint(line.substr(at, end == std::string::npos ? std::string::npos : end - at)));
  }
  return points;
}

void DeleteEntry(const std::string& path, const Home& home);

// The folder's entries, then the folder. Only entries in the temporary item's own
// file system go: whatever is mounted inside it is not part of it.
void DeleteFolder(const std::string& path, const Home& home) {
  std::vector<std::string> entries;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") entries.push_back(name);
    }
    closedir(dir);
  }
  for (const std::string& name : entries) DeleteEntry(path + "/" + name, home);
  rmdir(path.c_str());
}

void DeleteEntry(const std::string& path, const Home& home) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || st.st_dev != home.device || home.mountPoints.count(path) != 0) return;
  if (S_ISDIR(st.st_mode))
    DeleteFolder(path, home);
  else if (S_ISREG(st.st_mode))
    DeleteFile(path);
  else
    unlink(path.c_str());  // a link is removed as a link; its target stays
}

}  // namespace

void SetTemporaryNameMaker(TemporaryNameMaker maker) { gNameMaker = maker ? maker : SystemNameMaker; }

void DeleteTemporaryPath(const std::string& named) {
  // A trailing "/" would make lstat follow a link to a folder.
  std::string path = named;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  Home home;
  home.device = st.st_dev;
  // Mount points are named by the table in their real path.
  if (S_ISDIR(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      path = real;
      free(real);
    }
    home.mountPoints = MountPoints();
  }
  DeleteEntry(path, home);
}

void AddTemporaryItem(const FolderItemImp& item) {
  auto* task = static_cast<TempFileShutDownTask*>(gRuntimeGlobals.temporaryFilesTask);
  if (!task) {
    task = new TempFileShutDownTask();
    gRuntimeGlobals.temporaryFilesTask = task;
  }
  task->AddItem(item);
}

extern "C" RuntimeObject* getTemporaryFolderItem() {
  char name[sizeof kTemplate];
  std::copy(kTemplate, kTemplate + sizeof kTemplate, name);
  // Without a unique name there is no item: an empty name would name the program's folder.
  if (!gNameMaker(name) || name[0] == 0) return nullptr;
  RuntimeObject* item = NewFolderItem(string(name));
  if (FolderItemImp* imp = FolderItemGetImp(item)) AddTemporaryItem(*imp);
  return item;
}
