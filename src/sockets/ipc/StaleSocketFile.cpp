// Removing the socket file of a local listener that is gone.
#include "sockets/ipc/StaleSocketFile.h"

#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "sockets/core/SocketLayer.h"

namespace {

// A connect to the path answers whether a socket is bound to its file: a
// file no socket holds is refused. The probe is a datagram socket, which a
// live stream listener refuses by its type without taking a connection, so
// that its program sees nothing of the probe.
bool NoSocketBoundAt(const char* path) {
  const SocketFunctionTable& f = gSocketFunctions;
  struct sockaddr_un address = {};
  const size_t length = strlen(path);
  if (length >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path, length + 1);
  const int probe = f.socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const int result = f.connect(probe, reinterpret_cast<struct sockaddr*>(&address),
                               socklen_t(offsetof(struct sockaddr_un, sun_path) + length));
  const bool refused = result < 0 && GetErrno() == ECONNREFUSED;
  f.close(probe);
  return refused;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool RemoveStaleSocketFile(const char* path) {
  const int saved = errno;
  struct stat before, after;
  bool removed = gSocketFunctions.unlink && lstat(path, &before) == 0 && S_ISSOCK(before.st_mode) &&
                 NoSocketBoundAt(path) && lstat(path, &after) == 0 && SameFile(before, after) &&
                 gSocketFunctions.unlink(path) == 0;
  errno = saved;
  return removed;
}
