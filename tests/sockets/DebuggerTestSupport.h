// What the debugger's session tests share: a Python development side on a
// private local path, memory that the 32-bit address fields can name, and a
// fixture that runs each session in a child process of its own (the
// debugging state is the process's, and a session may end it).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "sockets/debugger/DebuggerConnection.h"
#include "sockets/debugger/DebuggerWire.h"

namespace debugger_test_support {

using namespace socket_test_support;

// Listens on argv[1]; after the i-th received line sends argv[2 + i] (with
// "|" standing for a carriage return, "-" for nothing); prints every line as
// "got:" and the line, then "eof" when the program goes away.
inline constexpr const char* kDevelopmentSide = R"(
import socket, sys, os
path = sys.argv[1]; answers = sys.argv[2:]
s = socket.socket(socket.AF_UNIX); s.bind(path); s.listen(1); print("ready")
c, _ = s.accept(); buf = b""; n = 0
while True:
    try:
        d = c.recv(65536)
    except ConnectionResetError:  # a program that ends with lines unread
        break
    if not d: break
    buf += d
    while b"\r" in buf:
        line, buf = buf.split(b"\r", 1)
        print("got:" + line.decode("utf-8", "replace"))
        if n < len(answers):
            if answers[n] == "CLOSE":
                c.close(); print("eof"); sys.exit(0)
            if answers[n] != "-": c.sendall(answers[n].replace("|", "\r").encode())
        n += 1
print("eof")
)";

// Memory the 32-bit address fields can name on either build.
inline uint8_t* LowPages(size_t size, int protection) {
#ifdef __x86_64__
  const int low = MAP_32BIT;
#else
  const int low = 0;
#endif
  void* p = mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | low, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

inline std::string Hex32(uintptr_t value) {
  uint32_t v = uint32_t(value);
  return Text(HexFromBytes(&v, 4));
}

inline std::string gAlertCondition;
inline bool NoteAlert(const RuntimeErrorReport& report) {
  gAlertCondition = report.condition;
  return true;
}

class DebuggerSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/vqdbgloopXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    mFolder = folder;
    mPath = mFolder + "/debug";
  }
  void TearDown() override {
    unlink(mPath.c_str());
    rmdir(mFolder.c_str());
  }

  // Runs the session in a child; answers its exit status.
  int RunChild(const std::function<int()>& session) {
    pid_t child = fork();
    if (child == 0) {
      alarm(kPatienceMilliseconds / 1000);  // a session that never ends fails instead of holding the suite
      InitSocketLayer();
      SetRuntimeErrorAlertHook(NoteAlert);  // internal reports go on, as OK does
      SetDebuggerEndpoint(string(mPath.c_str()), FreePort());
      _exit(session());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The peer's lines up to "eof".
  static std::vector<std::string> Transcript(PythonPeer& peer) {
    std::vector<std::string> lines;
    for (;;) {
      std::string line = peer.ReadLine(kPatienceMilliseconds);
      if (line.empty() || line == "eof") break;
      lines.push_back(line);
    }
    return lines;
  }

  std::string mFolder;
  std::string mPath;
};

}  // namespace debugger_test_support
