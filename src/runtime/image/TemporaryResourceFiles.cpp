// Temporary resource files and the one shutdown task that removes them.
#include "runtime/image/TemporaryResourceFiles.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "runtime/app/ShutdownTasks.h"

namespace {

// A resource's bytes are written to a uniquely named file in this folder, and the path is recorded
// with a single remover object made on first use. Deleting that object at shutdown unlinks the
// recorded files. Changing the folder affects later files only, because recorded paths are
// complete.
std::string gFolder = "/tmp";

class TemporaryFileRemover : public runShutdownTask {
 public:
  TemporaryFileRemover() : runShutdownTask("TemporaryFileRemover") {}
  ~TemporaryFileRemover() override {
    for (const std::string& path : mPaths) unlink(path.c_str());
    // Clearing the pointer lets a later Register make a new remover instead of using the deleted
    // one.
    if (sRemover == this) sRemover = nullptr;
  }
  static void Register(const std::string& path) {
    if (!sRemover) sRemover = new TemporaryFileRemover;  // deleted by RunShutdownTasks
    sRemover->mPaths.push_back(path);
  }

 private:
  static TemporaryFileRemover* sRemover;
  std::vector<std::string> mPaths;
};
TemporaryFileRemover* TemporaryFileRemover::sRemover = nullptr;

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  // One write may take only part of the data: if 4096 of 10000 bytes go out, the next turn offers
  // the remaining 5904. A result of 0 counts as failure, so the loop cannot spin.
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

std::string WriteTemporaryResourceFile(const void* data, size_t size, const char* extension) {
  std::string path = gFolder + "/XXXXXX" + extension;
  // mkstemps replaces the X characters in place, so it needs a writable, terminated copy of the
  // path.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // The suffix length tells mkstemps where the X characters end: 4 for ".avi", 0 for no extension.
  int fd = mkstemps(name.data(), int(strlen(extension)));
  if (fd < 0) return std::string();
  bool written = WriteAll(fd, data, size);
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(fd) != 0) written = false;
  if (!written) {
    unlink(name.data());
    return std::string();
  }
  TemporaryFileRemover::Register(name.data());
  return name.data();
}

void SetTemporaryResourceFolder(const std::string& folder) { gFolder = folder; }
