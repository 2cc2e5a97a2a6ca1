// The debugger's connection over the local socket and TCP: lines both ways
// between a program side and the development side built on the same classes,
// the exact bytes against a raw socket (several lines in one read, a line split
// over two reads, the request builders), the choice of transport by host text,
// a listener of another user refused, and delegates that remove themselves or
// drop the last reference while a line is dispatched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "sockets/debugger/DebuggerConnection.h"

namespace debugger_connection_test {

using namespace socket_test_support;

class LineLog : public DebuggerConnectionDelegate {
 public:
  void HandleMessage(const string& kind, const string& payload) override {
    lines.push_back(Text(kind) + "|" + Text(payload));
    if (onMessage) onMessage();
  }
  void Connected() override { connected += 1; }
  void Disconnected() override { disconnected += 1; }

  std::vector<std::string> lines;
  int connected = 0;
  int disconnected = 0;
  std::function<void()> onMessage;
};

// A private local path and a free port for each test, the defaults put back after.
class DebuggerConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    char folder[] = "/tmp/vqdbgXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    mFolder = folder;
    mPath = mFolder + "/debug";
    mPort = FreePort();
    SetDebuggerEndpoint(string(mPath.c_str()), mPort);
  }
  void TearDown() override {
    SetDebuggerEndpoint(string("/tmp/VQLocalDebug"), 13897);
    unlink(mPath.c_str());
    rmdir(mFolder.c_str());
  }

  // A raw Unix-domain listener at the test's path.
  int RawListener() {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    strncpy(a.sun_path, mPath.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 1), 0);
    return fd;
  }
  // A raw TCP listener on the test's port of 127.0.0.1.
  int RawTCPListener() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(mPort));
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 1), 0);
    return fd;
  }
  // Accepts the program side's connection while polling it.
  int AcceptWhilePolling(int listener, LineLog& program) {
    EXPECT_TRUE(PollUntil([&] { return program.connected == 1; }));
    return accept(listener, nullptr, nullptr);
  }
  // The program side's local connection, accepted by a raw listener: the peer's descriptor.
  int ConnectProgram(int listener, DebuggerConnectionRef& program, LineLog& log) {
    program = NewDebuggerConnection(string("127.0.0.1"));
    program->AddDelegate(&log);
    program->Connect();
    return AcceptWhilePolling(listener, log);
  }
  // Everything the peer has sent within the deadline, polling meanwhile.
  static std::string ReadRaw(int fd, size_t want) {
    std::string got;
    PollUntil([&] {
      char buffer[256];
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, size_t(n));
      }
      return got.size() >= want;
    });
    return got;
  }

  std::string mFolder;
  std::string mPath;
  int mPort = 0;
};

TEST_F(DebuggerConnectionTest, LocalLinesBothWaysAndTheDevelopmentSideGoing) {
  DebuggerConnectionRef development(new IPCSocketConnection());
  LineLog devLog;
  development->AddDelegate(&devLog);
  development->Listen();

  DebuggerConnectionRef program = NewDebuggerConnection(string("127.0.0.1"));
  ASSERT_NE(dynamic_cast<IPCSocketConnection*>(program.Get()), nullptr);
  LineLog log;
  program->AddDelegate(&log);
  program->Connect();
  ASSERT_TRUE(PollUntil([&] { return log.connected == 1 && devLog.connected == 1; }));

  program->Send(string("BREAK"), string("0000000C"));
  ASSERT_TRUE(PollUntil([&] { return devLog.lines.size() == 1; }));
  EXPECT_EQ(devLog.lines[0], "BREAK|0000000C");

  SendDebuggerRequest(*development.Get(), "DW", 0x1000);
  SendDebuggerRequest(*development.Get(), "RUN");
  ASSERT_TRUE(PollUntil([&] { return log.lines.size() == 2; }));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"DW|00001000", "RUN|"}));

  development->Close();
  ASSERT_TRUE(PollUntil([&] { return log.disconnected == 1; }));
  EXPECT_FALSE(program->IsConnected());
}

TEST_F(DebuggerConnectionTest, BytesOnTheWireAgainstARawPeer) {
  int listener = RawListener();
  DebuggerConnectionRef program;
  LineLog log;
  int peer = ConnectProgram(listener, program, log);
  ASSERT_GE(peer, 0);

  // Two lines in one write come as two messages in order.
  ASSERT_EQ(write(peer, "RUN\rSTEP\r", 9), 9);
  ASSERT_TRUE(PollUntil([&] { return log.lines.size() == 2; }));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"RUN|", "STEP|"}));
  // A line split over two writes is dispatched once, after its carriage return.
  ASSERT_EQ(write(peer, "DW 000", 6), 6);
  PollUntil([] { return false; }, 50);
  EXPECT_EQ(log.lines.size(), 2u);
  ASSERT_EQ(write(peer, "01000\r", 6), 6);
  ASSERT_TRUE(PollUntil([&] { return log.lines.size() == 3; }));
  EXPECT_EQ(log.lines[2], "DW|00001000");

  // What the program and the request builders put on the wire.
  struct Case {
    std::function<void(DebuggerConnection&)> send;
    std::string bytes;
  } cases[] = {
      {[](DebuggerConnection& c) { c.Send(string("BREAK"), string()); }, "BREAK \r"},
      {[](DebuggerConnection& c) { SendDebuggerRequest(c, "STEPOVER"); }, "STEPOVER\r"},
      {[](DebuggerConnection& c) { SendDebuggerRequest(c, "TRAP", 1); }, "TRAP 00000001\r"},
      {[](DebuggerConnection& c) { SendDebuggerStoreRequest(c, "SB", 0x1000, 0xFF, 4); }, "SB 00001000 000000FF\r"},
      {[](DebuggerConnection& c) { SendDebuggerStoreRequest(c, "SL", 0x1000, 1, 8); }, "SL 00001000 0000000000000001\r"},
      {[](DebuggerConnection& c) { SendDebuggerStringStore(c, 0x2000, string("abc", 3, kEncodingUTF8)); },
       "SS 00002000 08000100:616263\r"},
      {[](DebuggerConnection& c) { SendDebuggerPropertyRequest(c, "DPVI", 0x3000, string("intGetter"), 32); },
       "DPVI 00003000 intGetter 00000020\r"},
  };
  for (const Case& c : cases) {
    c.send(*program.Get());
    EXPECT_EQ(ReadRaw(peer, c.bytes.size()), c.bytes);
  }

  // The development side going away reaches the delegates once.
  close(peer);
  ASSERT_TRUE(PollUntil([&] { return log.disconnected == 1; }));
  close(listener);
}

// The development side sends a request and then its end: the reply, of a
// kilobyte to megabytes, reaches it whole over either transport, and only then
// does the program hear that the session ended.
TEST_F(DebuggerConnectionTest, AReplyReachesADevelopmentSideThatSentItsEnd) {
  std::string pattern(4u << 20, '\0');
  for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = char('A' + (i * 7 + i / 4096) % 26);
  for (bool local : {true, false})
    for (uint32_t size : {1000u, 300000u, 4u << 20}) {
      SCOPED_TRACE(std::string(local ? "local, " : "TCP, ") + std::to_string(size) + " bytes");
      const std::string payload = pattern.substr(0, size);
      const int listener = local ? RawListener() : RawTCPListener();
      DebuggerConnectionRef program = NewDebuggerConnection(string(local ? "127.0.0.1" : "localhost"));
      LineLog log;
      program->AddDelegate(&log);
      int disconnectedWhenAnswered = -1;
      log.onMessage = [&] {
        program->Send(string("MEM"), string(payload.c_str()));
        disconnectedWhenAnswered = log.disconnected;
      };
      program->Connect();
      const int peer = AcceptWhilePolling(listener, log);
      ASSERT_GE(peer, 0);
      ASSERT_EQ(write(peer, "DUMP\r", 5), 5);
      ASSERT_EQ(shutdown(peer, SHUT_WR), 0);
      std::string got;
      EXPECT_TRUE(ReadToEnd(peer, &got));
      EXPECT_EQ(got.size(), payload.size() + 5);
      EXPECT_TRUE(got == "MEM " + payload + "\r");
      EXPECT_EQ(log.lines, (std::vector<std::string>{"DUMP|"}));
      EXPECT_EQ(disconnectedWhenAnswered, 0);
      EXPECT_EQ(log.disconnected, 1);
      EXPECT_FALSE(program->IsConnected());
      close(peer);
      close(listener);
      unlink(mPath.c_str());
    }
}

// A long line that comes in many small reads is searched once, not once per
// read: a megabyte in 64-byte pieces, each taken by a poll of its own, arrives
// as one line, its bytes searched for the carriage return once each.
TEST_F(DebuggerConnectionTest, ALongLineInSmallPiecesIsScannedOnce) {
  int listener = RawListener();
  DebuggerConnectionRef program;
  LineLog log;
  int peer = ConnectProgram(listener, program, log);
  ASSERT_GE(peer, 0);
  const size_t size = 1024 * 1024, piece = 64;
  std::string line = "SSS 00000000 00000600:" + std::string(size, '4');
  line.back() = '\r';
  const uint64_t searchedBefore = DebuggerLineBuffer::sBytesSearched;
  for (size_t at = 0; at < line.size(); at += piece) {
    const size_t n = std::min(piece, line.size() - at);
    ASSERT_EQ(write(peer, line.data() + at, n), ssize_t(n));
    PollSockets(false);
  }
  ASSERT_TRUE(PollUntil([&] { return log.lines.size() == 1; }));
  EXPECT_EQ(DebuggerLineBuffer::sBytesSearched - searchedBefore, line.size());
  EXPECT_EQ(log.lines[0].size(), line.size() - 1);
  EXPECT_EQ(log.lines[0].compare(0, 25, "SSS|00000000 00000600:444"), 0);
  close(peer);
  close(listener);
}

TEST_F(DebuggerConnectionTest, HostTextChoosesTheTransport) {
  // A TCP listener is present, yet 127.0.0.1 still means the local socket.
  DebuggerConnectionRef tcpDevelopment(new TCPSocketConnection(string()));
  LineLog tcpDevLog;
  tcpDevelopment->AddDelegate(&tcpDevLog);
  tcpDevelopment->Listen();
  DebuggerConnectionRef localDevelopment(new IPCSocketConnection());
  LineLog localDevLog;
  localDevelopment->AddDelegate(&localDevLog);
  localDevelopment->Listen();

  struct Case {
    const char* host;
    LineLog* reached;
  } cases[] = {{"127.0.0.1", &localDevLog}, {"localhost", &tcpDevLog}};
  std::vector<DebuggerConnectionRef> programs;
  for (const Case& c : cases) {
    programs.push_back(NewDebuggerConnection(string(c.host)));
    programs.back()->Connect();
    programs.back()->Send(string("PID"), string(c.host));
    ASSERT_TRUE(PollUntil([&] { return c.reached->lines.size() == 1; })) << c.host;
    EXPECT_EQ(c.reached->lines[0], std::string("PID|") + c.host);
  }
  EXPECT_NE(dynamic_cast<TCPSocketConnection*>(programs[1].Get()), nullptr);
}

TEST_F(DebuggerConnectionTest, ListenerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  chmod(mFolder.c_str(), 0777);  // the other user binds in the test's folder
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    strncpy(a.sun_path, mPath.c_str(), sizeof a.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) _exit(3);
    ssize_t w = write(ready[1], "r", 1);
    (void)w;
    int peer = accept(fd, nullptr, nullptr);
    char c;
    while (peer >= 0 && read(peer, &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  DebuggerConnectionRef program = NewDebuggerConnection(string("127.0.0.1"));
  LineLog log;
  program->AddDelegate(&log);
  program->Connect();
  PollUntil([] { return false; }, 300);
  EXPECT_EQ(log.connected, 0);
  EXPECT_FALSE(program->IsConnected());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(DebuggerConnectionTest, DelegatesMayLeaveOrEndTheConnectionWhileALineIsServed) {
  int listener = RawListener();
  DebuggerConnectionRef program = NewDebuggerConnection(string("127.0.0.1"));
  DebuggerConnection* connection = program.Get();
  LineLog first, leaving, ending;
  connection->AddDelegate(&first);
  connection->AddDelegate(&leaving);
  connection->AddDelegate(&ending);  // the last added is called first
  connection->AddDelegate(nullptr);
  leaving.onMessage = [&] { connection->RemoveDelegate(&leaving); };
  ending.onMessage = [&] {
    if (ending.lines.size() != 2) return;
    connection->Close();  // as "QUIT" does: close, then the last reference goes
    program.Release();
  };
  connection->Connect();
  int peer = AcceptWhilePolling(listener, first);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(write(peer, "DW 1\rQUIT\rRUN\r", 14), 14);
  ASSERT_TRUE(PollUntil([&] { return !program; }));
  // The walk that dropped the connection finished over its copy: the first
  // delegate heard QUIT too, nothing after it, and the leaving one only DW.
  EXPECT_EQ(first.lines, (std::vector<std::string>{"DW|1", "QUIT|"}));
  EXPECT_EQ(leaving.lines, (std::vector<std::string>{"DW|1"}));
  EXPECT_EQ(ending.lines, (std::vector<std::string>{"DW|1", "QUIT|"}));
  CollectReleasedDebuggerConnections();
  close(peer);
  close(listener);
}

}  // namespace debugger_connection_test
