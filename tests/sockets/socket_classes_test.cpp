// The language stream socket classes against real peers on loopback: layouts,
// TCPSocket entry points and events through the object's event table,
// Disconnect, Flush without spinning, SendProgress aborting, and the
// ServerSocket pool (refills, the connection limit, ActiveConnections, an
// AddSocket without a handler, prepared sockets the program closes).
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "../support/PollTimeouts.h"
#include "../support/RaiseCapture.h"
#include "SocketTestSupport.h"
#include "runtime/app/ApplicationObject.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/console/ConsoleApplication.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/variants/Variant.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"

namespace socket_classes_test {

using namespace socket_test_support;

std::vector<std::string> gLog;
std::vector<RuntimeObject*> gConnectedOrder;
bool gAbortProgress = false;
int gAddSocketCalls = 0;

std::string Taken(stringStorage* s) {
  string held = string::Adopt(s);
  return held.IsEmpty() ? std::string() : Text(held);
}

void OnConnected(RuntimeObject* o) {
  gLog.push_back("Connected");
  gConnectedOrder.push_back(o);
}
// Runs inside DataAvailable, when set.
std::function<void(RuntimeObject*)> gAlsoOnData;
void OnDataAvailable(RuntimeObject* o) {
  gLog.push_back("DataAvailable");
  if (gAlsoOnData) gAlsoOnData(o);
}
void OnError(RuntimeObject* o) { gLog.push_back("Error " + std::to_string(socketLastErrorCode(o, 0))); }
void OnSendComplete(RuntimeObject*, int32_t aborted) { gLog.push_back("SendComplete " + std::to_string(aborted)); }
int32_t OnSendProgress(RuntimeObject*, int32_t, int32_t) { return gAbortProgress ? 1 : 0; }

// A handed-over connection answers what it reads with "re:" before it.
void OnServedData(RuntimeObject* o) {
  std::string got = Taken(pluginSocketReadAll(o));
  std::string reply = "re:" + got;
  string text(reply.c_str(), uint32_t(reply.size()), kEncodingASCII);
  SocketWrite(o, text.Storage());
}

ObjectDefinition* ClientDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketClassesTestClient", GetTCPSocketDefinition());
    definition->objectSize = GetTCPSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnDataAvailable));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
    test_definitions::AddHandler(definition, "SendComplete", reinterpret_cast<void*>(&OnSendComplete));
    test_definitions::AddHandler(definition, "SendProgress", reinterpret_cast<void*>(&OnSendProgress));
    return definition;
  }();
  return d;
}

ObjectDefinition* ServedDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketClassesTestServed", GetTCPSocketDefinition());
    definition->objectSize = GetTCPSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnServedData));
    return definition;
  }();
  return d;
}

// The sockets the AddSocket handler made, each with a reference of the
// program's own, while gKeepAdded is set (a program that lists them).
std::vector<RuntimeObject*> gAdded;
bool gKeepAdded = false;
// What the AddSocket handler does besides, with the server and the socket it
// made (a program that closes things from inside it); answers the socket it
// hands over instead, when not nil.
std::function<RuntimeObject*(RuntimeObject* server, RuntimeObject* made)> gAlsoOnAdd;

RuntimeObject* OnAddSocket(RuntimeObject* server) {
  ++gAddSocketCalls;
  RuntimeObject* made = ObjectDefinition::NewInstance(ServedDefinition());
  if (made && gKeepAdded) {
    RuntimeLockObject(made);
    gAdded.push_back(made);
  }
  if (made && gAlsoOnAdd) {
    if (RuntimeObject* instead = gAlsoOnAdd(server, made)) {
      RuntimeUnlockObject(made);
      return instead;
    }
  }
  return made;
}

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketClassesTestServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&OnAddSocket));
    return definition;
  }();
  return d;
}

bool Logged(const std::string& entry) {
  for (const std::string& e : gLog)
    if (e == entry) return true;
  return false;
}

void SetAddress(RuntimeObject* o, const char* text) {
  string s(text);
  stringSetter(o, int32_t(offsetof(TCPSocketObject, address)), s.Storage());
}

// A client of the test class connecting to the port at the address; nil when
// the object could not be made.
RuntimeObject* StartClient(int port, const char* address = "127.0.0.1") {
  RuntimeObject* client = ObjectDefinition::NewInstance(ClientDefinition());
  if (!client) return nullptr;
  SetAddress(client, address);
  SocketPortSetter(client, 0, port);
  SocketConnect(client);
  return client;
}

// Queues size bytes, each the byte given, for the socket to send.
void WriteBytes(RuntimeObject* socket, size_t size, char byte) {
  std::string bytes(size, byte);
  string data(bytes.data(), uint32_t(bytes.size()), kEncodingASCII);
  SocketWrite(socket, data.Storage());
}

class SocketClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    InstallSocketClassHooks();
    gLog.clear();
    gConnectedOrder.clear();
    gAbortProgress = false;
    gAddSocketCalls = 0;
    gAdded.clear();
    gKeepAdded = false;
    gAlsoOnAdd = nullptr;
  }
  void TearDown() override {
    gAlsoOnAdd = nullptr;
    gAlsoOnData = nullptr;
  }
};

TEST_F(SocketClassesTest, DefinitionsHaveTheContractSizesAndSupers) {
  struct Case {
    ObjectDefinition* definition;
    const char* name;
    int32_t size;
    ObjectDefinition* super;
  };
  const Case cases[] = {
      {GetSocketCoreDefinition(), "SocketCore", 40, nullptr},
      {GetTCPSocketDefinition(), "TCPSocket", 44, GetSocketCoreDefinition()},
      {GetSocketDefinition(), "Socket", 44, GetTCPSocketDefinition()},
      {GetServerSocketDefinition(), "ServerSocket", 52, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.definition->className.CString(), c.name);
    EXPECT_EQ(c.definition->super, c.super) << c.name;
    if (sizeof(void*) == 4) {
      EXPECT_EQ(c.definition->objectSize, c.size) << c.name;
    }
  }
  RuntimeObject* socket = ObjectDefinition::NewInstance(GetSocketDefinition());
  ASSERT_NE(socket, nullptr);
  EXPECT_TRUE(ObjectIsA(socket, GetReadableDefinition()));
  EXPECT_TRUE(ObjectIsA(socket, GetWriteableDefinition()));
  EXPECT_TRUE(ObjectIsA(socket, GetSocketCoreDefinition()));
  EXPECT_FALSE(ObjectIsA(socket, GetServerSocketDefinition()));
  RuntimeUnlockObject(socket);
}

// The run time names the socket class through the hook the sockets register,
// not through a stand-in of the same name.
TEST_F(SocketClassesTest, StandardStreamsConvertToTheTCPSocketClass) {
  for (ObjectDefinition* stream : {GetStandardInputStreamDefinition(), GetStandardOutputStreamDefinition()}) {
    const ObjectMethod* convert = stream->methods;
    while (convert && strcmp(convert->name.CString(), "Operator_Convert") != 0) convert = convert->next;
    ASSERT_NE(convert, nullptr) << stream->className.CString();
    EXPECT_EQ(convert->record.returnType, GetTCPSocketDefinition()) << stream->className.CString();
  }
}

TEST_F(SocketClassesTest, TCPSocketTalksToAnEchoPeer) {
  PythonPeer echo(kEchoServer);
  RuntimeObject* client = StartClient(echo.Port(), "LOCALHOST");
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  EXPECT_EQ(SocketIsConnected(client, 0), 1);
  EXPECT_EQ(Taken(socketRemoteAddressGetter(client, 0)), "127.0.0.1");
  EXPECT_EQ(TCPSocketEof(client), 0) << "connected, nothing waiting";
  EXPECT_NE(socketGetEvents(client) & kSocketEventConnected, 0);
  EXPECT_EQ(socketGetEvents(client), 0) << "the second call finds the events cleared";

  string abc("abc");
  SocketWrite(client, abc.Storage());
  ASSERT_TRUE(PollUntil([&] { return SocketBytesAvailable(client, 0) == 3; }));
  EXPECT_TRUE(Logged("DataAvailable"));
  EXPECT_EQ(Taken(pluginSocketLookahead(client)), "abc");
  EXPECT_EQ(Taken(socketRead(client, 5, nullptr)), "abc") << "five asked, three waiting";
  EXPECT_EQ(SocketBytesAvailable(client, 0), 0);

  SocketDisconnect(client);
  EXPECT_EQ(gLog.back(), "Error 102");
  EXPECT_EQ(socketLastErrorCode(client, 0), 102);
  EXPECT_EQ(SocketIsConnected(client, 0), 0);
  size_t logged = gLog.size();
  SocketDisconnect(client);
  EXPECT_EQ(gLog.size(), logged) << "Disconnect of a closed socket does nothing";
  EXPECT_EQ(TCPSocketEof(client), 1);
  RuntimeUnlockObject(client);
}

TEST_F(SocketClassesTest, PluginEntryPointsConnectAndReadLikeTheLanguageOnes) {
  PythonPeer echo(kEchoServer);
  RuntimeObject* client = ObjectDefinition::NewInstance(GetSocketDefinition());
  string host("127.0.0.1");
  socketDirectConnect(client, host.Storage(), echo.Port());
  EXPECT_EQ(Taken(stringGetter(client, int32_t(offsetof(TCPSocketObject, address)))), "127.0.0.1");
  ASSERT_TRUE(PollUntil([&] { return SocketIsConnected(client, 0) == 1; }));
  string hello("hello");
  SocketWrite(client, hello.Storage());
  ASSERT_TRUE(PollUntil([&] { return SocketBytesAvailable(client, 0) == 5; }));
  EXPECT_EQ(Taken(pluginSocketRead(client, 2)), "he");
  EXPECT_EQ(Taken(pluginSocketReadAll(client)), "llo");
  socketClose(client);
  EXPECT_EQ(SocketGetHandle(client, 0), -1);
  RuntimeUnlockObject(client);
}

TEST_F(SocketClassesTest, AnObjectLetGoWhileConnectingStaysUntilItsSocketCloses) {
  PythonPeer greet(kSayAndCloseServer, {"bye"});
  RuntimeObject* client = StartClient(greet.Port());
  RuntimeUnlockObject(client);  // only the poll list holds it now
  ASSERT_TRUE(PollUntil([&] { return Logged("Error 102"); }));
  EXPECT_TRUE(Logged("Connected"));
  EXPECT_TRUE(Logged("DataAvailable"));
}

// A message far above any system buffer arrives whole for an application
// that waits for all of it, and the peer's close after it is noticed.
TEST_F(SocketClassesTest, AnEightMegabyteMessageIsWaitedForWhole) {
  PythonPeer sender(R"(
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); c.sendall(bytes(i % 251 for i in range(8000000))); c.close(); time.sleep(30)
)");
  RuntimeObject* client = StartClient(sender.Port());
  ASSERT_TRUE(PollUntil([&] { return SocketBytesAvailable(client, 0) >= 8000000 || Logged("Error 102"); }))
      << SocketBytesAvailable(client, 0);
  EXPECT_TRUE(PollUntil([&] { return Logged("Error 102"); }));
  std::string message = Taken(pluginSocketReadAll(client));
  ASSERT_EQ(message.size(), 8000000u);
  bool intact = true;
  for (size_t i = 0; i < message.size() && intact; ++i) intact = uint8_t(message[i]) == i % 251;
  EXPECT_TRUE(intact);
  RuntimeUnlockObject(client);
}

// Answering true to SendProgress drops the rest and SendComplete reports it.
TEST_F(SocketClassesTest, SendProgressAnsweringTrueEndsWithAbortedSendComplete) {
  PythonPeer sink(kSinkServer);
  RuntimeObject* client = StartClient(sink.Port());
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  gAbortProgress = true;
  WriteBytes(client, 4 << 20, 'x');
  ASSERT_TRUE(PollUntil([&] { return Logged("SendComplete 1"); }));
  EXPECT_FALSE(Logged("SendComplete 0"));
  EXPECT_EQ(TCPSocketBytesLeftToSend(client, 0), 0);
  socketClose(client);
  RuntimeUnlockObject(client);
}

// A SendComplete raised by the poll that sent comes out with a following turn
// of the main loop although no descriptor is ready then: it does not wait for
// the polling task (about 1.7 s), which a server closing in SendComplete would
// make its client wait for.
TEST_F(SocketClassesTest, PendingSendCompleteDoesNotWaitForThePollingTask) {
  PythonPeer sink(kSinkServer);
  RuntimeObject* client = StartClient(sink.Port());
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  string x("x");
  SocketWrite(client, x.Storage());
  // Turns that never wait: only what is ready now, or pending, runs.
  for (int turn = 0; turn < 20 && !Logged("SendComplete 0"); ++turn) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(Logged("SendComplete 0"));
  socketClose(client);
  RuntimeUnlockObject(client);
}

// Reads 16 KiB at a time with a pause between, then prints the count.
constexpr const char* kSlowReader = R"(
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); n = 0
while True:
    d = c.recv(16384)
    if not d: break
    n += len(d); time.sleep(0.004)
print(n)
)";

// Accepts, waits, and resets the connection without reading.
constexpr const char* kResettingServer = R"(
import socket, struct, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
time.sleep(0.5)
c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0)); c.close()
time.sleep(30)
)";

TEST_F(SocketClassesTest, FlushWaitsForASlowReaderWithoutSpinning) {
  PythonPeer reader(kSlowReader);
  RuntimeObject* client = StartClient(reader.Port());
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  const size_t size = 3 << 20;
  WriteBytes(client, size, 'y');
  clock_t cpu = clock();
  auto wall = std::chrono::steady_clock::now();
  TCPSocketFlush(client);
  double cpuSeconds = double(clock() - cpu) / CLOCKS_PER_SEC;
  double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  EXPECT_EQ(TCPSocketBytesLeftToSend(client, 0), 0);
  EXPECT_LT(cpuSeconds, wallSeconds / 2) << "cpu " << cpuSeconds << " s, wall " << wallSeconds << " s";
  socketClose(client);
  EXPECT_EQ(reader.ReadLine(kPatienceMilliseconds), std::to_string(size));
  RuntimeUnlockObject(client);
}

TEST_F(SocketClassesTest, FlushReturnsWhenThePeerResetsAndErrorFires) {
  PythonPeer resetter(kResettingServer);
  RuntimeObject* client = StartClient(resetter.Port());
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  WriteBytes(client, 16 << 20, 'z');
  TCPSocketFlush(client);
  EXPECT_TRUE(Logged("Error 102")) << "log size " << gLog.size();
  EXPECT_EQ(SocketIsConnected(client, 0), 0);
  EXPECT_EQ(TCPSocketBytesLeftToSend(client, 0), 0);
  RuntimeUnlockObject(client);
}

// A peer on loopback, on a thread of its own: it streams 2,000 numbered lines
// in random pieces (1 byte to 3 KB), pausing between pieces until the client
// sends something or up to 2 ms pass, and drops whatever the client sends.
class LineStreamer {
 public:
  LineStreamer() {
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(mListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(mListener, 1) != 0 ||
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Run(); });
  }
  ~LineStreamer() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    close(mListener);
  }
  int Port() const { return mPort; }

 private:
  void Run() {
    struct pollfd waiting = {mListener, POLLIN, 0};
    while (!mStop && poll(&waiting, 1, 20) == 0) {
    }
    if (mStop) return;
    int connection = accept(mListener, nullptr, nullptr);
    int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string data;
    char line[32];
    for (int n = 0; n < 2000; ++n) data += std::string(line, size_t(std::snprintf(line, sizeof line, "line %05d\n", n)));
    std::mt19937 random(7);
    const size_t limits[] = {8, 200, 3000};
    size_t sent = 0;
    char sink[65536];
    while (!mStop) {
      if (sent < data.size()) {
        size_t size = std::min(data.size() - sent, 1 + random() % limits[random() % 3]);
        ssize_t n = send(connection, data.data() + sent, size, MSG_NOSIGNAL);
        if (n < 0) break;
        sent += size_t(n);
      }
      struct pollfd from = {connection, POLLIN, 0};
      if (poll(&from, 1, sent < data.size() ? int(random() % 3) : 20) > 0 && recv(connection, sink, sizeof sink, 0) <= 0)
        break;
    }
    close(connection);
  }

  int mListener = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

// A DataAvailable handler that reads line by line with Lookahead and Read and
// answers each line, flushing the answer or polling, while the peer keeps
// sending: the data that comes during its Flush or Poll is told after it
// returns, never inside it, and every line comes once, whole and in order.
TEST_F(SocketClassesTest, ADataHandlerThatFlushesOrPollsIsNeverEnteredAgainAndGetsEveryLine) {
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "Flush" : "Poll");
    gLog.clear();
    LineStreamer peer;
    RuntimeObject* client = StartClient(peer.Port());
    ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
    std::vector<std::string> lines;
    int depth = 0, nested = 0;
    gAlsoOnData = [&](RuntimeObject* o) {
      if (depth++ > 0) ++nested;
      for (;;) {
        std::string held = Taken(socketLookahead(o, nullptr));
        size_t end = held.find('\n');
        if (end == std::string::npos) break;
        lines.push_back(Taken(socketRead(o, int32_t(end + 1), nullptr)));
        WriteBytes(o, 3, 'k');
        if (flush) TCPSocketFlush(o);
        else socketPoll(o);
      }
      --depth;
    };
    EXPECT_TRUE(PollUntil([&] { return lines.size() >= 2000; }, 60000)) << lines.size() << " lines";
    int wrong = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
      char want[32];
      std::snprintf(want, sizeof want, "line %05d\n", int(n));
      if (lines[n] != want && wrong++ == 0) ADD_FAILURE() << "line " << n << " reads " << lines[n];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(nested, 0) << "DataAvailable delivered inside its own handler";
    gAlsoOnData = nullptr;
    socketClose(client);
    RuntimeUnlockObject(client);
  }
}

// Data taken in by a turn inside the DataAvailable handler waits for the
// handler to return; a turn the handler makes meanwhile waits for an event as
// any other does, instead of coming back at once for data it may not tell.
TEST_F(SocketClassesTest, ATurnInsideTheDataHandlerWaitsWhileTheDataItMayNotTellWaits) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  RuntimeObject* client = StartClient(ntohs(address.sin_port));
  ASSERT_TRUE(PollUntil([&] { return Logged("Connected"); }));
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  int deliveries = 0;
  std::vector<int> timeouts;
  gAlsoOnData = [&](RuntimeObject* o) {
    if (++deliveries > 1) return;
    ASSERT_EQ(send(peer, "b", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(PollUntil([&] { return SocketBytesAvailable(o, 0) == 2; }));
    timeouts = poll_timeouts::PollTimeoutsOfATurnThatMayWait([] { DoOneEvent(true); }, 20);
  };
  ASSERT_EQ(send(peer, "a", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(PollUntil([&] { return deliveries >= 1; }));
  EXPECT_FALSE(poll_timeouts::WaitingPolls(timeouts).empty()) << "the turn came back at once";
  EXPECT_TRUE(PollUntil([&] { return deliveries >= 2; })) << "the data that came inside the handler is told after it";
  EXPECT_EQ(Taken(socketRead(client, 5, nullptr)), "ab");
  gAlsoOnData = nullptr;
  socketClose(client);
  RuntimeUnlockObject(client);
  close(peer);
  close(listener);
}

class ServerSocketClassTest : public SocketClassesTest {
 protected:
  void TearDown() override {
    for (int fd : clients)
      if (fd >= 0) close(fd);
    if (server) {
      ServerSocketClose(server);
      RuntimeUnlockObject(server);
    }
  }
  void MakeServer(int32_t minimum, int32_t maximum) {
    server = ObjectDefinition::NewInstance(ServerDefinition());
    ServerSocketSetMinSockets(server, 0, minimum);
    ServerSocketSetMaxSockets(server, 0, maximum);
    ServerSocketPortSetter(server, 0, 0);
    ServerSocketClose(server);  // the pool takes the limits at its reset
    ServerSocketListen(server);
    port = ServerSocketPortGetter(server, 0);
  }
  RuntimeObject* server = nullptr;
  int port = 0;
  std::vector<int> clients;
};

TEST_F(ServerSocketClassTest, NewServerSocketLimitsBecomeOne) {
  server = ObjectDefinition::NewInstance(GetServerSocketDefinition());
  EXPECT_EQ(intGetter(server, int32_t(offsetof(ServerSocketObject, minimumSocketsAvailable))), 1);
  EXPECT_EQ(intGetter(server, int32_t(offsetof(ServerSocketObject, maximumSocketsConnected))), 1);
  EXPECT_EQ(serverSocketIsListening(server, 0), 0);
}

TEST_F(ServerSocketClassTest, PoolRefillsServesInOrderAndListsActiveConnections) {
  MakeServer(2, 20);
  EXPECT_EQ(serverSocketIsListening(server, 0), 1);
  EXPECT_GT(port, 0) << "Port after Listen on 0 answers the chosen port";
  ASSERT_TRUE(PollUntil([&] { return gAddSocketCalls >= 12; }));
  EXPECT_EQ(gAddSocketCalls, 12) << "the first refill makes minimum + 10";

  for (int i = 0; i < 11; ++i) {
    clients.push_back(ConnectClient(port));
    ASSERT_GE(clients.back(), 0);
    ASSERT_TRUE(PollUntil([&] { return int(gConnectedOrder.size()) == i + 1; })) << i;
  }
  ASSERT_TRUE(PollUntil([&] { return gAddSocketCalls == 22; }));

  RuntimeArray* active = ServerSocketGetActiveSockets(server);
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(RuntimeUBound(active), 10);
  RuntimeObject** slots = static_cast<RuntimeObject**>(active->storage);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(slots[i], gConnectedOrder[size_t(i)]) << i;
  RuntimeUnlockArray(active);

  const char ping[] = "ping";
  send(clients[3], ping, 4, 0);
  EXPECT_EQ(ClientRead(clients[3]), "re:ping");
}

TEST_F(ServerSocketClassTest, ConnectionsBeyondTheMaximumAreClosedAtOnce) {
  MakeServer(1, 1);
  clients.push_back(ConnectClient(port));
  ASSERT_TRUE(PollUntil([&] { return gConnectedOrder.size() == 1; }));
  clients.push_back(ConnectClient(port));
  EXPECT_EQ(ClientRead(clients[1]), "EOF") << "the second simultaneous client is refused";

  close(clients[0]);
  clients[0] = -1;
  ASSERT_TRUE(PollUntil([&] {
    RuntimeArray* active = ServerSocketGetActiveSockets(server);
    bool empty = RuntimeUBound(active) == -1;
    RuntimeUnlockArray(active);
    return empty;
  }));
  clients.push_back(ConnectClient(port));
  send(clients[2], "x", 1, 0);
  EXPECT_EQ(ClientRead(clients[2]), "re:x") << "the allowance came back with the close";
}

// The program closes prepared sockets it added before any client came, and
// keeps or lets go of them: they leave the pool, and each later client is
// handed a live socket and served, whichever were closed (the next one to be
// handed a client, every other one, or all, so that the pool refills).
TEST_F(ServerSocketClassTest, PreparedSocketsTheProgramClosesAreHandedNoClient) {
  struct Case {
    const char* name;
    std::function<bool(int index)> closes;  // of the twelve the first refill made, oldest first
    bool letGo;
  };
  const Case cases[] = {
      {"the newest, kept", [](int i) { return i == 11; }, false},
      {"the newest, let go", [](int i) { return i == 11; }, true},
      {"every other, let go", [](int i) { return i % 2 == 1; }, true},
      {"all, let go", [](int) { return true; }, true},
  };
  constexpr int kClients = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gAdded.clear();
    gAddSocketCalls = 0;
    gKeepAdded = true;
    MakeServer(2, 20);
    ASSERT_TRUE(PollUntil([&] { return gAddSocketCalls >= 12; }));
    std::vector<RuntimeObject*> kept;
    for (int i = 0; i < 12; ++i) {
      RuntimeObject* added = gAdded[size_t(i)];
      if (c.closes(i)) socketClose(added);
      if (c.closes(i) && c.letGo) RuntimeUnlockObject(added);
      else kept.push_back(added);
    }
    gKeepAdded = false;
    for (int i = 0; i < kClients; ++i) {
      const int client = ConnectClient(port);
      ASSERT_GE(client, 0);
      clients.push_back(client);
      const std::string text = std::to_string(i);
      ASSERT_EQ(ssize_t(text.size()), send(client, text.data(), text.size(), 0));
      EXPECT_EQ(ClientRead(client), "re:" + text) << "client " << i;
    }
    for (int& client : clients) close(client);
    clients.clear();
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    server = nullptr;
    for (RuntimeObject* o : kept) RuntimeUnlockObject(o);
  }
}

// The AddSocket handler closes things while the pool is being filled: the
// socket it hands over, one it handed over before, or the ServerSocket itself
// (stopped, or made to listen again). Nothing freed is touched, and while the
// ServerSocket listens each client is handed a live socket and served.
TEST_F(ServerSocketClassTest, AnAddSocketHandlerThatClosesThingsLeavesThePoolSound) {
  struct Case {
    const char* name;
    std::function<void(RuntimeObject* server, RuntimeObject* made)> act;  // on the third call
    bool listening;                                                       // afterwards
  };
  const Case cases[] = {
      {"closes the socket it hands over", [](RuntimeObject*, RuntimeObject* made) { socketClose(made); }, true},
      {"closes one handed over before", [](RuntimeObject*, RuntimeObject*) { socketClose(gAdded.front()); }, true},
      {"closes the server", [](RuntimeObject* s, RuntimeObject*) { ServerSocketClose(s); }, false},
      {"makes the server listen again", [](RuntimeObject* s, RuntimeObject*) { ServerSocketListen(s); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gAdded.clear();
    gAddSocketCalls = 0;
    gKeepAdded = true;
    int calls = 0;
    gAlsoOnAdd = [&](RuntimeObject* s, RuntimeObject* made) -> RuntimeObject* {
      if (++calls == 3) c.act(s, made);
      return nullptr;
    };
    MakeServer(2, 20);
    // A server the handler closed asks no more after the act.
    ASSERT_TRUE(PollUntil([&] { return c.listening ? gAddSocketCalls >= 12 : calls >= 3; }));
    gAlsoOnAdd = nullptr;
    EXPECT_EQ(serverSocketIsListening(server, 0), c.listening ? 1 : 0);
    if (c.listening) {
      port = ServerSocketPortGetter(server, 0);
      for (int i = 0; i < 4; ++i) {
        const int client = ConnectClient(port);
        ASSERT_GE(client, 0);
        clients.push_back(client);
        const std::string text = std::to_string(i);
        ASSERT_EQ(ssize_t(text.size()), send(client, text.data(), text.size(), 0));
        EXPECT_EQ(ClientRead(client), "re:" + text) << "client " << i;
      }
    }
    for (int& client : clients) close(client);
    clients.clear();
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    server = nullptr;
    gKeepAdded = false;
    for (RuntimeObject* o : gAdded) RuntimeUnlockObject(o);
    gAdded.clear();
  }
}

// An AddSocket handler that hands over a socket it handed over before, again
// and again: the pool lists it once, and once it serves a client no other
// client is handed it (the next is refused at once) while the first is still
// served.
TEST_F(ServerSocketClassTest, ASocketHandedOverTwiceServesOneClient) {
  RuntimeObject* first = nullptr;
  gAlsoOnAdd = [&](RuntimeObject*, RuntimeObject* made) -> RuntimeObject* {
    if (!first) {
      first = made;
      RuntimeLockObject(first);  // the program's own reference
      return nullptr;
    }
    RuntimeLockObject(first);  // the reference handed over
    return first;
  };
  MakeServer(2, 20);
  ASSERT_TRUE(PollUntil([&] { return gAddSocketCalls >= 12; }));
  clients.push_back(ConnectClient(port));
  ASSERT_EQ(1, send(clients[0], "a", 1, 0));
  EXPECT_EQ(ClientRead(clients[0]), "re:a");
  clients.push_back(ConnectClient(port));
  ASSERT_GE(clients[1], 0);
  EXPECT_EQ(ClientRead(clients[1]), "EOF") << "no socket is free for the second client";
  ASSERT_EQ(1, send(clients[0], "b", 1, 0));
  EXPECT_EQ(ClientRead(clients[0]), "re:b") << "the first client keeps its socket";
  gAlsoOnAdd = nullptr;
  for (int& client : clients) close(client);
  clients.clear();
  ServerSocketClose(server);
  RuntimeUnlockObject(server);
  server = nullptr;
  socketClose(first);
  RuntimeUnlockObject(first);
}

// Opens the given number of connections to the port at once, sends each its
// index, and prints how many got "re:" and the index back once each got its
// answer or its end (it waits for them however long they take).
constexpr const char* kManyClients = R"(
import resource, selectors, socket, sys
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
print('ready')
port, count = int(sys.argv[1]), int(sys.argv[2])
sel = selectors.DefaultSelector(); got = {}
for i in range(count):
    c = socket.socket(); c.connect(('127.0.0.1', port)); c.sendall(str(i).encode())
    c.setblocking(False); sel.register(c, selectors.EVENT_READ, i); got[i] = b''
served = 0; left = count
while left:
    for key, _ in sel.select():
        d = key.fileobj.recv(100)
        got[key.data] += d
        if got[key.data] == ('re:%d' % key.data).encode() or not d:
            served += 1 if d else 0; left -= 1
            sel.unregister(key.fileobj); key.fileobj.close()
print(served)
)";

// A burst of clients waits in the listen queue until the pool takes them,
// whether it keeps a socket prepared for each or only two: the queue's length
// does not follow the prepared minimum.
TEST_F(ServerSocketClassTest, ThousandConcurrentConnectionsAreAllServed) {
  struct rlimit saved;
  getrlimit(RLIMIT_NOFILE, &saved);
  struct rlimit raised = saved;
  if (raised.rlim_max < 4096) raised.rlim_max = 4096;
  raised.rlim_cur = raised.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &raised) != 0 || raised.rlim_cur < 2400) GTEST_SKIP() << "descriptor limit";
  const int count = 1000;
  for (int32_t minimum : {count, 2}) {
    SCOPED_TRACE(minimum);
    MakeServer(minimum, count);
    PythonPeer many(kManyClients, {std::to_string(port), std::to_string(count)});
    EXPECT_EQ(many.ReadLineWhilePolling(kPatienceMilliseconds), std::to_string(count));
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    server = nullptr;
  }
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(ServerSocketClassTest, AddSocketWithoutHandlerRaisesNilObjectException) {
  RaiseCapture capture;
  server = ObjectDefinition::NewInstance(GetServerSocketDefinition());
  ServerSocketListen(server);
  PollSocketsOnce(false);
  ASSERT_GT(capture.count(), 0u);
  for (const std::string& name : capture.classNames()) EXPECT_EQ(name, "NilObjectException");
}

}  // namespace socket_classes_test
