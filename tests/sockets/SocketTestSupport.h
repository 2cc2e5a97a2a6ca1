// What the socket tests share: Python peers on loopback, owner objects whose
// destruction deletes their native socket, a delegate that records events, a
// guard that restores the socket-function table, and polling with a deadline.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "sockets/core/SocketCore.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/tcp/TCPSocketPosix.h"

namespace socket_test_support {

// How long a test waits at most for an event that must come (a peer's line, a
// connection, bytes, a close): only a guard against a test that would never
// end, far above what any wait takes on a loaded machine or under qemu-i386,
// where a peer's start alone may take seconds. A test waits for the event, so
// it takes no longer for this on a machine that is not loaded.
constexpr int kPatienceMilliseconds = 180000;

// A python3 process running a script; its first output line (a port, or
// "ready") is read before the constructor returns.
class PythonPeer {
 public:
  explicit PythonPeer(const std::string& script, const std::vector<std::string>& args = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      dup2(out[1], 1);
      for (int fd = 3; fd < 4096; ++fd) close(fd);  // the peer holds none of the test's descriptors
      std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>("-S"), const_cast<char*>("-u"), const_cast<char*>("-c"),
                                 const_cast<char*>(script.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(out[1]);
    mOut = out[0];
    mFirstLine = ReadLine(kPatienceMilliseconds);
  }
  ~PythonPeer() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) close(mOut);
  }
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  const std::string& FirstLine() const { return mFirstLine; }
  int Port() const { return atoi(mFirstLine.c_str()); }
  // The read end of the peer's output (readable when a line or the end comes).
  int Output() const { return mOut; }

  // The next output line, without its line feed; empty after the deadline.
  // The next line, polling the sockets meanwhile (the peer may wait for them).
  std::string ReadLineWhilePolling(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      PollSockets(false);
      std::string line = ReadLine(2);
      if (!line.empty()) return line;
    }
    return std::string();
  }

  std::string ReadLine(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
      size_t feed = mPending.find('\n');
      if (feed != std::string::npos) {
        std::string line = mPending.substr(0, feed);
        mPending.erase(0, feed + 1);
        return line;
      }
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left < 0 || mOut < 0) return std::string();
      struct pollfd p = {mOut, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) {
        if (left == 0) return std::string();
        continue;
      }
      char buffer[4096];
      ssize_t n = read(mOut, buffer, sizeof buffer);
      if (n <= 0) return std::string();
      mPending.append(buffer, size_t(n));
    }
  }

 private:
  pid_t mPid = -1;
  int mOut = -1;
  std::string mFirstLine;
  std::string mPending;
};

// Echoes every connection's bytes back; prints its port.
constexpr const char* kEchoServer = R"(
import socket, threading
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0)); s.listen(2048); print(s.getsockname()[1])
def serve(c):
    while True:
        d = c.recv(65536)
        if not d: break
        c.sendall(d)
    c.close()
while True:
    c, _ = s.accept(); threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

// Reads one connection to its end and prints the number of bytes and their sum.
constexpr const char* kSinkServer = R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); n = 0; total = 0
while True:
    d = c.recv(1 << 20)
    if not d: break
    n += len(d); total = (total + sum(d)) & 0xFFFFFFFF
print(n, total)
)";

// Sends the given text to the first connection, then closes it.
constexpr const char* kSayAndCloseServer = R"(
import socket, sys
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); c.sendall(sys.argv[1].encode()); c.close()
import time; time.sleep(30)
)";

// Sends the given text to every connection, then closes it.
constexpr const char* kGreetAndCloseServer = R"(
import socket, sys
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(64); print(s.getsockname()[1])
while True:
    c, _ = s.accept(); c.sendall(sys.argv[1].encode()); c.close()
)";

// An owner language object: the native socket it owns is deleted with it.
struct OwnerObject {
  RuntimeObject header;
  SocketCore* native;
  int32_t* freedCount;
};

inline RuntimeClass* OwnerClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    c->instanceSize = int32_t(sizeof(OwnerObject));
    c->destructor = [](RuntimeObject* o) {
      auto* owner = reinterpret_cast<OwnerObject*>(o);
      if (owner->freedCount) ++*owner->freedCount;
      delete owner->native;
      owner->native = nullptr;
    };
    return c;
  }();
  return cls;
}

inline OwnerObject* NewOwner(int32_t* freedCount = nullptr) {
  auto* owner = reinterpret_cast<OwnerObject*>(RuntimeNewObject(OwnerClass()));
  owner->freedCount = freedCount;
  return owner;
}

// Polls the sockets until the condition holds; false after the deadline.
inline bool PollUntil(const std::function<bool()>& done, int milliseconds = kPatienceMilliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PollSockets(false);
    usleep(500);
  }
  return true;
}

// Writes each event as a short text: C, D, S, E<code>, P<sent>/<left>.
class RecordingDelegate : public TCPSocketDelegate {
 public:
  void Connected(TCPSocket*) override { Note("C"); }
  void DataAvailable(TCPSocket* socket) override {
    Note("D");
    if (onData) onData(socket);
  }
  void SendComplete(TCPSocket*) override { Note("S"); }
  void Error(TCPSocket* socket, int32_t code) override {
    Note("E" + std::to_string(code));
    if (onError) onError(socket);
  }
  void SendProgress(TCPSocket*, int32_t sent, int32_t left) override {
    Note("P" + std::to_string(sent) + "/" + std::to_string(left));
    progressTotal += sent;
  }
  bool Saw(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& e : events) all += (all.empty() ? "" : " ") + e;
    return all;
  }

  std::vector<std::string> events;
  int64_t progressTotal = 0;
  std::function<void(TCPSocket*)> onData;
  std::function<void(TCPSocket*)> onError;

 private:
  void Note(const std::string& e) { events.push_back(e); }
};

// Restores the socket-function table when the test ends.
class TableGuard {
 public:
  TableGuard() {
    InitSocketLayer();
    mSaved = gSocketFunctions;
  }
  ~TableGuard() { gSocketFunctions = mSaved; }

 private:
  SocketFunctionTable mSaved;
};

// The descriptors this process has open.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (struct dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    --count;  // the folder's own
  }
  return count;
}

// How many times the socket is in the poll list.
inline int Listings(const SocketCore* socket) {
  int count = 0;
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i] == socket) ++count;
  return count;
}

// The text of a runtime string's bytes.
inline std::string Text(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// A socket of the type bound to a port of 127.0.0.1 chosen by the system; the port in *port.
inline int BoundLoopbackSocket(int type, int* port) {
  int fd = socket(AF_INET, type, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  *port = ntohs(a.sin_port);
  return fd;
}

// A port of the type on 127.0.0.1 that nothing is bound to.
inline int FreePort(int type = SOCK_STREAM) {
  int port = 0;
  close(BoundLoopbackSocket(type, &port));
  return port;
}
inline int ClosedPort() { return FreePort(SOCK_STREAM); }

// A blocking loopback client of the port.
inline int ConnectClient(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What the client reads while the sockets are polled: the bytes, or "EOF".
inline std::string ClientRead(int fd, int milliseconds = kPatienceMilliseconds) {
  std::string got;
  bool eof = false;
  PollUntil(
      [&] {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        char buffer[256];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          eof = true;
          return true;
        }
        got.append(buffer, size_t(n));
        return true;
      },
      milliseconds);
  return eof ? "EOF" : got;
}

// Appends what the peer sends until its end, while the sockets are polled;
// false when no end came.
inline bool ReadToEnd(int fd, std::string* got) {
  bool ended = false;
  PollUntil([&] {
    char buffer[65536];
    for (;;) {
      ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        got->append(buffer, size_t(n));
        continue;
      }
      ended = n == 0 || errno != EAGAIN;
      return ended;
    }
  });
  return ended;
}

}  // namespace socket_test_support
