// A "DW" request and its reply over the debugger's local socket, answered by
// a program stopped in the break loop, against the same line sent to a small
// C program that echoes it back over the same kind of socket. Both peers run
// under the same emulator as this program when the build needs one (the
// stopped program is a fork of this one).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/debugger/DebuggerWire.h"
#include "sockets/core/SocketLayer.h"
#include "support/BenchRatio.h"

extern char** environ;

namespace {

// The word the stopped program reads out: at the same address after the fork.
volatile uint32_t gKnownWord = 0x5EED1234;

// A folder of its own for each listening socket, removed by the caller when
// its peer has gone. (Not the shared scratch folders: the stopped program is
// a fork that ends through exit, which would remove those under this one.)
struct SocketFolder {
  SocketFolder() {
    char pattern[] = "/tmp/vq-bench-debugger-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
    path = folder + "/socket";
  }
  ~SocketFolder() {
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
  std::string path;
};

int ListenAt(const std::string& path) {
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0) return -1;
  return s;
}

// Reads up to and including the next carriage return; the line without it,
// or "" when the peer goes away.
std::string ReadLine(int s) {
  std::string line;
  char c = 0;
  while (read(s, &c, 1) == 1) {
    if (c == '\r') return line;
    line += c;
  }
  return std::string();
}

bool WriteAll(int s, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = write(s, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

std::string Address() {
  const uint32_t address = uint32_t(uintptr_t(&gKnownWord));
  return std::string(HexFromBytes(&address, 4).CString());
}

std::string Request() { return "DW " + Address() + "\r"; }

// A peer that connected to a listening socket of ours. Closing the
// connection ends it either way (the stopped program takes a lost
// development side for the end), so every way out of a benchmark waits for it.
struct Peer {
  ~Peer() {
    if (connection >= 0) close(connection);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  // Takes the peer's connection, within ten seconds; reads time out as long.
  bool Accept(int listener) {
    struct pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, 10000) == 1) connection = accept(listener, nullptr, nullptr);
    close(listener);
    const struct timeval limit = {10, 0};
    return connection >= 0 && setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
  }
  int connection = -1;
  pid_t pid = -1;
  std::string expected;  // the answer's line
};

// The request goes out and the answer comes back whole.
void RoundTrips(benchmark::State& state, const Peer& peer) {
  const std::string request = Request();
  for (auto _ : state) {
    if (!WriteAll(peer.connection, request)) return state.SkipWithError("the peer went away");
    const std::string answer = ReadLine(peer.connection);
    if (answer != peer.expected)
      return state.SkipWithError(("unexpected answer: " + answer).c_str());
  }
}

void BM_DebuggerReadsAWordWhileStopped(benchmark::State& state) {
  const SocketFolder folder;
  const std::string& path = folder.path;
  Peer peer;
  int listener = ListenAt(path);
  if (listener < 0) return state.SkipWithError(("cannot listen: " + std::string(strerror(errno))).c_str());
  peer.pid = fork();
  if (peer.pid == 0) {
    close(listener);
    InitSocketLayer();
    SetDebuggerEndpoint(string(path.c_str()), 0);
    RuntimeDebuggerEntry(1);  // stops here until the connection closes
    _exit(0);
  }
  if (!peer.Accept(listener)) return state.SkipWithError("the program did not connect");
  if (ReadLine(peer.connection) != "BREAK 00000001") return state.SkipWithError("no first stop");
  const uint32_t word = gKnownWord;
  peer.expected = "VAL32 " + Address() + " " + std::string(HexFromBytes(&word, 4).CString());
  RoundTrips(state, peer);
}
BENCHMARK(BM_DebuggerReadsAWordWhileStopped)->UseRealTime();

void BM_EchoProgramReturnsTheLine(benchmark::State& state) {
  const SocketFolder folder;
  const std::string& path = folder.path;
  Peer peer;
  int listener = ListenAt(path);
  if (listener < 0) return state.SkipWithError(("cannot listen: " + std::string(strerror(errno))).c_str());
  std::vector<std::string> words;
  std::istringstream prefix(VQ_BENCH_EMULATOR);
  for (std::string word; prefix >> word;) words.push_back(word);
  words.push_back(VQ_DEBUGGER_ECHO);
  words.push_back(path);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  if (posix_spawn(&peer.pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    close(listener);
    return state.SkipWithError("cannot start the echo program");
  }
  if (!peer.Accept(listener)) return state.SkipWithError("the echo program did not connect");
  peer.expected = "DW " + Address();
  RoundTrips(state, peer);
}
BENCHMARK(BM_EchoProgramReturnsTheLine)->UseRealTime();

// Within twice the echo.
VQ_BENCH_RATIO("BM_DebuggerReadsAWordWhileStopped/real_time", "BM_EchoProgramReturnsTheLine/real_time", 2.0);

}  // namespace
