// Stream sockets against real peers on 127.0.0.1 and on Unix-domain paths:
// connecting, echoing, refused and lost connections, ports in use, large
// writes leaving in bounded sends, mixed writes coming back whole and in
// order, the listener that becomes the connection, a socket that connects or
// listens again, local-path mode and the buffer sizes asked of the system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <memory>

#include "SocketTestSupport.h"

namespace tcp_socket_posix_test {

using namespace socket_test_support;

struct Client {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket{NewTCPSocketPosix(nullptr, &delegate)};
};

TEST(TCPSocketPosix, ConnectsWritesAndReadsTheEchoBack) {
  PythonPeer echo(kEchoServer);
  ASSERT_GT(echo.Port(), 0);
  Client c;
  c.socket->Connect("127.0.0.1", echo.Port());
  ASSERT_TRUE(PollUntil([&] { return c.delegate.Saw("C"); }));
  EXPECT_EQ(Text(c.socket->RemoteAddress()), "127.0.0.1");
  EXPECT_GT(c.socket->LocalPort(), 0);
  c.socket->Write(string("ping"));
  ASSERT_TRUE(PollUntil([&] { return c.socket->BytesAvailable() == 4; }));
  EXPECT_EQ(Text(c.socket->Lookahead()), "ping");
  EXPECT_EQ(Text(c.socket->Read(2)), "pi");
  EXPECT_EQ(Text(c.socket->Read(0)), "");
  EXPECT_EQ(Text(c.socket->Read(-5)), "");
  EXPECT_EQ(Text(c.socket->ReadAll()), "ng");
  EXPECT_TRUE(c.delegate.Saw("D"));
  EXPECT_FALSE(c.delegate.Saw("E102"));
  // The accepted descriptor and the connecting one never block the loop.
  EXPECT_TRUE(fcntl(c.socket->Handle(), F_GETFL) & O_NONBLOCK);
}

TEST(TCPSocketPosix, ClosedPortGivesNameResolutionErrorAndNeverConnected) {
  Client c;
  c.socket->Connect("127.0.0.1", ClosedPort());
  ASSERT_TRUE(PollUntil([&] { return !c.delegate.events.empty(); }));
  EXPECT_EQ(c.delegate.Joined(), "E103");
  EXPECT_EQ(c.socket->mLastError, 103);
  EXPECT_EQ(c.socket->Handle(), -1);  // closed after the error
  EXPECT_EQ(SocketPollList().size(), 0u);
}

TEST(TCPSocketPosix, PeerThatClosesGivesLostConnectionWithItsBytesStillReadable) {
  PythonPeer peer(kSayAndCloseServer, {"hello"});
  Client c;
  std::string readInError;
  c.delegate.onError = [&](TCPSocket* s) { readInError = Text(s->ReadAll()); };
  c.socket->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(PollUntil([&] { return c.delegate.Saw("E102"); }));
  EXPECT_EQ(readInError, "hello");
  EXPECT_EQ(c.delegate.events.front(), "C");
  EXPECT_EQ(c.delegate.events.back(), "E102");
}

// Urgent data is no lost connection: the byte sent out of band does not
// end the connection, the bytes around it arrive, and the peer is still
// answered afterwards.
TEST(TCPSocketPosix, UrgentByteFromThePeerLeavesTheConnectionOpen) {
  PythonPeer peer(R"(
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); c.sendall(b'a'); time.sleep(0.1); c.send(b'!', socket.MSG_OOB); time.sleep(0.1); c.sendall(b'b')
d = b''
while len(d) < 4:
    r = c.recv(4)
    if not r: break
    d += r
print(d.decode()); time.sleep(30)
)");
  Client c;
  c.socket->Connect("127.0.0.1", peer.Port());
  std::string received;
  ASSERT_TRUE(PollUntil([&] {
    received += Text(c.socket->ReadAll());
    return received.find('b') != std::string::npos || c.delegate.Saw("E102");
  }));
  EXPECT_FALSE(c.delegate.Saw("E102")) << c.delegate.Joined();
  EXPECT_EQ(received, "ab");
  c.socket->Write(string("pong"));
  EXPECT_EQ(peer.ReadLineWhilePolling(kPatienceMilliseconds), "pong");
  EXPECT_EQ(c.delegate.Joined().find('E'), std::string::npos) << c.delegate.Joined();
}

// The reply written from DataAvailable leaves at the end of that poll; the peer
// reads it and closes before the next one, so that poll finds the send's
// progress and the peer's close together. The reply was delivered, so its
// SendComplete must come, and before the error that closes the socket.
TEST(TCPSocketPosix, ReplyReadByAPeerThatClosesAtOnceCompletesBeforeTheLostConnection) {
  PythonPeer peer(R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); c.sendall(b'ping'); d = b''
while len(d) < 4:
    r = c.recv(4 - len(d))
    if not r: break
    d += r
c.close(); print(d.decode())
import time; time.sleep(30)
)");
  ASSERT_GT(peer.Port(), 0);
  Client c;
  c.delegate.onData = [](TCPSocket* s) {
    s->ReadAll();
    s->Write(string("pong"));
  };
  c.socket->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(PollUntil([&] { return c.delegate.Saw("D"); }));
  ASSERT_EQ(peer.ReadLine(kPatienceMilliseconds), "pong");
  // No poll until the close has reached the socket: the next poll must see both.
  struct pollfd closed = {c.socket->Handle(), short(POLLIN | POLLRDHUP), 0};
  ASSERT_EQ(poll(&closed, 1, 5000), 1);
  PollSockets(false);
  std::vector<std::string> tail(std::find(c.delegate.events.begin(), c.delegate.events.end(), "D") + 1,
                                c.delegate.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"P4/0", "S", "E102"})) << c.delegate.Joined();
  EXPECT_EQ(c.socket->Handle(), -1);
}

TEST(TCPSocketPosix, SecondListenerOnAUsedPortGivesAddressInUse) {
  RecordingDelegate first, second;
  std::unique_ptr<TCPSocketPosix> a(NewTCPSocketPosix(nullptr, &first));
  a->Listen(0);
  int port = a->LocalPort();
  ASSERT_GT(port, 0);
  std::unique_ptr<TCPSocketPosix> b(NewTCPSocketPosix(nullptr, &second));
  b->Listen(port);
  EXPECT_EQ(second.Joined(), "E105");
  EXPECT_TRUE(first.events.empty());
}

// The send calls as they reach the system.
std::vector<size_t> gSendCounts;
ssize_t RecordingSend(int fd, const void* bytes, size_t count, int flags) {
  gSendCounts.push_back(count);
  return send(fd, bytes, count, flags);
}

TEST(TCPSocketPosix, LargeWriteLeavesInBoundedSendsWithProgressAndOneSendComplete) {
  TableGuard guard;
  gSendCounts.clear();
  gSocketFunctions.send = RecordingSend;
  PythonPeer sink(kSinkServer);
  Client c;
  c.socket->Connect("127.0.0.1", sink.Port());
  ASSERT_TRUE(PollUntil([&] { return c.delegate.Saw("C"); }));
  std::string bytes(200000, '\0');
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) sum += uint8_t(bytes[i] = char(i * 7 + i / 300));
  c.socket->Write(string(bytes.data(), uint32_t(bytes.size()), 0));
  ASSERT_TRUE(PollUntil([&] { return c.delegate.Saw("S"); }));
  for (int i = 0; i < 20; ++i) PollSockets(false);  // no second send-complete follows
  EXPECT_GE(gSendCounts.size(), 4u);
  for (size_t n : gSendCounts) EXPECT_LE(n, 65536u);
  EXPECT_EQ(c.delegate.progressTotal, 200000);
  int completes = 0;
  for (const std::string& e : c.delegate.events) completes += e == "S";
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(c.delegate.events.back(), "S");
  c.socket->Close(false);
  EXPECT_EQ(sink.ReadLine(kPatienceMilliseconds), "200000 " + std::to_string(sum));
}

// One poll's send moves up to 65536 bytes with one progress however the bytes
// were written (one large write held apart, small ones copied together).
TEST(TCPSocketPosix, EachSendOfAPollReportsItsBytesInOneProgress) {
  const struct {
    std::vector<size_t> writes;
    const char* events;
  } cases[] = {
      {{5000, 10}, "P5010/0 S"},
      {{10, 5000}, "P5010/0 S"},
      {{70000}, "P65536/4464 P4464/0 S"},
      {{60000, 10000}, "P65536/4464 P4464/0 S"},
  };
  for (const auto& c : cases) {
    PythonPeer sink(kSinkServer);
    Client client;
    client.socket->Connect("127.0.0.1", sink.Port());
    ASSERT_TRUE(PollUntil([&] { return client.delegate.Saw("C"); }));
    client.delegate.events.clear();
    size_t total = 0;
    for (size_t n : c.writes) {
      client.socket->Write(string(std::string(n, 'w').data(), uint32_t(n), 0));
      total += n;
    }
    ASSERT_TRUE(PollUntil([&] { return client.delegate.Saw("S"); }));
    EXPECT_EQ(client.delegate.Joined(), c.events) << total;
  }
}

// Small writes are copied and large ones held; mixed, with one more written
// from a progress event and one changed by its writer afterwards, they must
// come back from an echo whole and in order, each byte counted once in the
// progress, with one SendComplete after the last progress.
class WritingOnFirstProgress : public RecordingDelegate {
 public:
  void SendProgress(TCPSocket* socket, int32_t sent, int32_t left) override {
    RecordingDelegate::SendProgress(socket, sent, left);
    if (!onFirstProgress) return;
    auto write = std::move(onFirstProgress);
    onFirstProgress = nullptr;
    write(socket);
  }
  std::function<void(TCPSocket*)> onFirstProgress;
};

TEST(TCPSocketPosix, MixedWritesComeBackWholeAndInOrderWithTheirProgress) {
  PythonPeer echo(kEchoServer);
  WritingOnFirstProgress delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  std::string expected, received;
  auto piece = [&](size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = char((expected.size() + i) * 131 + (expected.size() + i) / 251);
    expected += bytes;
    return string(bytes.data(), uint32_t(n), 0);
  };
  delegate.onData = [&](TCPSocket* s) { received += Text(s->ReadAll()); };
  socket->Connect("127.0.0.1", echo.Port());
  ASSERT_TRUE(PollUntil([&] { return delegate.Saw("C"); }));
  for (size_t n : {5, 4095, 4096, 300000, 1, 17, 65536, 65537, 3, 200000, 2}) socket->Write(piece(n));
  string changed = piece(9000);
  socket->Write(changed);
  changed += "not sent";
  *changed.MutableChar(0) = '!';
  delegate.onFirstProgress = [&](TCPSocket* s) {
    s->Write(piece(70000));
    s->Write(piece(12));
  };
  ASSERT_TRUE(PollUntil([&] { return received.size() >= expected.size(); }, 20000));
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  EXPECT_EQ(delegate.progressTotal, int64_t(expected.size()));
  int completes = 0;
  std::string lastProgress;
  for (const std::string& e : delegate.events) {
    if (e == "S") ++completes;
    if (e[0] == 'P') {
      EXPECT_EQ(completes, 0) << "progress after the send completed: " << e;
      lastProgress = e;
    }
  }
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(lastProgress.substr(lastProgress.find('/')), "/0");
  EXPECT_FALSE(delegate.onFirstProgress);
}

TEST(TCPSocketPosix, ListenerWithoutPoolBecomesTheConnection) {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> server(NewTCPSocketPosix(nullptr, &delegate));
  server->Listen(0);
  int port = server->LocalPort();
  PythonPeer client(R"(
import socket, sys, time
c = socket.create_connection(('127.0.0.1', int(sys.argv[1]))); print('ready')
c.sendall(b'abc'); print(c.recv(10).decode())
try:
    socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=2); print('second accepted')
except OSError:
    print('second refused')
time.sleep(30)
)", {std::to_string(port)});
  ASSERT_EQ(client.FirstLine(), "ready");
  ASSERT_TRUE(PollUntil([&] { return server->BytesAvailable() == 3; }));
  EXPECT_EQ(delegate.events.front(), "C");
  EXPECT_EQ(server->mPassive, 0);
  EXPECT_TRUE(fcntl(server->Handle(), F_GETFL) & O_NONBLOCK);
  server->Write(server->ReadAll());
  PollUntil([&] { return server->BytesLeftToSend() == 0; });
  EXPECT_EQ(client.ReadLine(kPatienceMilliseconds), "abc");
  EXPECT_EQ(client.ReadLine(kPatienceMilliseconds), "second refused");
}

// Connect or Listen on a socket in use closes it first: one descriptor stays
// open, the socket is listed once, it works in its new use, and nothing of it
// stays listed once it is gone (the next pass would reach freed memory).
TEST(TCPSocketPosix, ConnectOrListenAgainClosesTheSocketInUseFirst) {
  PythonPeer echo(kEchoServer);
  enum Use { kConnect, kListen };
  struct Case {
    const char* name;
    std::vector<Use> uses;
  };
  const Case cases[] = {
      {"Connect three times", {kConnect, kConnect, kConnect}},
      {"Listen twice", {kListen, kListen}},
      {"Listen, then Connect", {kListen, kConnect}},
      {"Connect, then Listen", {kConnect, kListen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    TCPSocketPosix* socket = NewTCPSocketPosix(nullptr, &delegate);
    int descriptors = -1;
    for (Use use : c.uses) {
      if (use == kConnect) socket->Connect("127.0.0.1", echo.Port());
      else socket->Listen(0);
      // The first use may also open the loop's own descriptors.
      if (descriptors < 0) descriptors = OpenDescriptors();
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Listings(socket), 1);
    if (c.uses.back() == kConnect) {
      socket->Write(string("again"));
      EXPECT_TRUE(PollUntil([&] { return socket->BytesAvailable() == 5; }));
      EXPECT_EQ(Text(socket->ReadAll()), "again");
    } else {
      EXPECT_GT(socket->LocalPort(), 0);
    }
    EXPECT_EQ(delegate.Joined().find('E'), std::string::npos) << delegate.Joined();
    delete socket;
    EXPECT_EQ(Listings(socket), 0);
    PollSockets(false);
  }
}

// Local-path mode against a Python peer on a temporary path.
class LocalModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vqsockXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/s";
  }
  void TearDown() override {
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  static bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
  }
  std::string folder, path;
};

TEST_F(LocalModeTest, ClientExchangesBothWaysAndItsCloseLeavesTheServersFile) {
  PythonPeer server(R"(
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print('ready')
c, _ = s.accept(); c.sendall(b'from peer'); print(c.recv(100).decode())
import time; time.sleep(30)
)", {path});
  ASSERT_EQ(server.FirstLine(), "ready");
  Client c;
  c.socket->SetLocalPath(string(path.c_str()));
  c.socket->Connect(string(), 0);
  ASSERT_TRUE(PollUntil([&] { return c.socket->BytesAvailable() == 9; }));
  EXPECT_EQ(Text(c.socket->RemoteAddress()), path);
  EXPECT_EQ(Text(c.socket->ReadAll()), "from peer");
  c.socket->Write(string("from host"));
  EXPECT_EQ(server.ReadLineWhilePolling(kPatienceMilliseconds), "from host");
  c.socket->Close(false);
  EXPECT_TRUE(Exists(path));
}

TEST_F(LocalModeTest, ServerExchangesAndItsCloseRemovesItsFile) {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> server(NewTCPSocketPosix(nullptr, &delegate));
  server->SetLocalPath(string(path.c_str()));
  server->Listen(0);
  ASSERT_TRUE(Exists(path));
  PythonPeer client(R"(
import socket, sys
c = socket.socket(socket.AF_UNIX); c.connect(sys.argv[1]); print('ready')
c.sendall(b'question'); print(c.recv(100).decode())
import time; time.sleep(30)
)", {path});
  ASSERT_EQ(client.FirstLine(), "ready");
  ASSERT_TRUE(PollUntil([&] { return server->BytesAvailable() == 8; }));
  server->Write(string("answer"));
  EXPECT_EQ(client.ReadLineWhilePolling(kPatienceMilliseconds), "answer");
  server->Close(false);
  EXPECT_FALSE(Exists(path));
}

TEST_F(LocalModeTest, PathTooLongForTheAddressIsRefused) {
  struct sockaddr_un address;
  const size_t field = sizeof address.sun_path;
  for (size_t length : {field - 1, field}) {
    std::string longPath = folder + "/" + std::string(length - folder.size() - 1, 'p');
    ASSERT_EQ(longPath.size(), length);
    RecordingDelegate delegate;
    std::unique_ptr<TCPSocketPosix> server(NewTCPSocketPosix(nullptr, &delegate));
    server->SetLocalPath(string(longPath.c_str()));
    server->Listen(0);
    if (length < field) {
      EXPECT_TRUE(delegate.events.empty()) << delegate.Joined();
      EXPECT_TRUE(Exists(longPath));
      server->Close(false);
      EXPECT_FALSE(Exists(longPath));
    } else {
      EXPECT_EQ(delegate.Joined(), "E36");  // ENAMETOOLONG, as the system names it
      EXPECT_FALSE(Exists(longPath));
    }
  }
}

// setsockopt that grants no buffer above 100,000 bytes, recording the sizes asked.
std::vector<int> gBufferSizesAsked;
int RefusingSetsockopt(int fd, int level, int name, const void* value, socklen_t length) {
  if (level == SOL_SOCKET && (name == SO_SNDBUF || name == SO_RCVBUF)) {
    int size = *static_cast<const int*>(value);
    if (name == SO_SNDBUF) gBufferSizesAsked.push_back(size);
    if (size > 100000) {
      errno = ENOBUFS;
      return -1;
    }
  }
  return setsockopt(fd, level, name, value, length);
}

TEST(TCPSocketPosix, BufferSizesStepDownByQuartersUntilGranted) {
  TableGuard guard;
  gSocketFunctions.setsockopt = RefusingSetsockopt;
  gBufferSizesAsked.clear();
  PythonPeer echo(kEchoServer);
  Client c;
  c.socket->Connect("127.0.0.1", echo.Port());
  EXPECT_EQ(gBufferSizesAsked, (std::vector<int>{1048576, 786432, 589824, 442368, 331776, 248832, 186624, 139968,
                                                 104976, 78732}));
  EXPECT_EQ(c.socket->mChunkSize, 78732);
}

}  // namespace tcp_socket_posix_test
