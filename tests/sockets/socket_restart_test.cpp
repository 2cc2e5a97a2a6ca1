// Stream and datagram sockets started again by the program's own handlers,
// against real peers on loopback: an error a start meets at once inside its
// Error handler waits for that handler to return without waking the loop
// meanwhile; bytes a handler writes before it connects or listens again are
// sent first; a greeting the AddSocket handler writes reaches the client the
// socket is handed; and a connection left idle after a burst ending in a
// prompt keeps a small buffer.
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/core/SocketWatch.h"
#include "sockets/ipc/IPCSocketClass.h"
#include "sockets/tcp/ConnectionDrain.h"
#include "sockets/udp/UDPSocketClass.h"
#include "sockets/udp/UDPSocketPosix.h"

namespace socket_restart_test {

using namespace socket_test_support;

// What each handler of the test classes does; each test sets what it needs.
std::function<void(RuntimeObject*)> gOnConnected, gOnData, gOnError, gOnSent, gOnProgress;
std::function<RuntimeObject*(RuntimeObject* server)> gOnAdd;

void OnConnected(RuntimeObject* o) {
  if (gOnConnected) gOnConnected(o);
}
void OnData(RuntimeObject* o) {
  if (gOnData) gOnData(o);
}
void OnError(RuntimeObject* o) {
  if (gOnError) gOnError(o);
}
void OnSent(RuntimeObject* o, int32_t) {
  if (gOnSent) gOnSent(o);
}
int32_t OnProgress(RuntimeObject* o, int32_t, int32_t) {
  if (gOnProgress) gOnProgress(o);
  return 0;
}
RuntimeObject* OnAdd(RuntimeObject* server) { return gOnAdd ? gOnAdd(server) : nullptr; }
void OnServerError(RuntimeObject* o, int32_t) {
  if (gOnError) gOnError(o);
}

template <typename Base>
ObjectDefinition* DefinitionOf(const char* name, Base base) {
  ObjectDefinition* definition = test_definitions::NewDefinition(name, base());
  definition->objectSize = base()->objectSize;
  test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnData));
  test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
  test_definitions::AddHandler(definition, "SendComplete", reinterpret_cast<void*>(&OnSent));
  return definition;
}

ObjectDefinition* StreamDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = DefinitionOf("SocketRestartStream", GetTCPSocketDefinition);
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
    test_definitions::AddHandler(definition, "SendProgress", reinterpret_cast<void*>(&OnProgress));
    return definition;
  }();
  return d;
}

ObjectDefinition* DatagramDefinition() {
  static ObjectDefinition* d = DefinitionOf("SocketRestartDatagram", GetUDPSocketDefinition);
  return d;
}

// A local socket without a path: its Connect fails at once.
ObjectDefinition* LocalDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketRestartLocal", GetIPCSocketDefinition());
    definition->objectSize = GetIPCSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
    return definition;
  }();
  return d;
}

// A local socket that serves one client: its Connected and DataAvailable fire.
ObjectDefinition* LocalServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition =
        test_definitions::NewDefinition("SocketRestartLocalServer", GetIPCSocketDefinition());
    definition->objectSize = GetIPCSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnData));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
    return definition;
  }();
  return d;
}

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketRestartServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&OnAdd));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnServerError));
    return definition;
  }();
  return d;
}

void Send(RuntimeObject* socket, const std::string& bytes) {
  string data(bytes.data(), uint32_t(bytes.size()), kEncodingASCII);
  SocketWrite(socket, data.Storage());
}

// A TCPSocket starts again: it listens, or connects to the loopback port given.
void ListenOrConnectElsewhere(RuntimeObject* socket, bool listens, int elsewherePort) {
  if (listens) {
    SocketListen(socket);
    return;
  }
  string address("127.0.0.1");
  stringSetter(socket, int32_t(offsetof(TCPSocketObject, address)), address.Storage());
  SocketPortSetter(socket, 0, elsewherePort);
  SocketConnect(socket);
}

TCPSocketPosix* StreamOf(RuntimeObject* socket) {
  return static_cast<TCPSocketPosix*>(reinterpret_cast<SocketCoreObject*>(socket)->socket);
}

// Reads from the client while the sockets are polled until it holds the
// length of the expected bytes, or the peer closed.
std::string ReadFrom(int fd, size_t length) {
  std::string got;
  PollUntil([&] {
    char buffer[4096];
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n > 0) got.append(buffer, size_t(n));
    return got.size() >= length;
  });
  return got;
}

class SocketRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    InstallSocketClassHooks();
    Clear();
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    gOnConnected = gOnData = gOnError = gOnSent = gOnProgress = nullptr;
    gOnAdd = nullptr;
  }
};

// Each kind of socket with a start that fails at once (its port is held, or
// no path is set), a start that holds, and its Close.
struct StartKind {
  const char* name;
  ObjectDefinition* (*definition)();
  std::function<void(RuntimeObject*)> fail, start, close;
};

class StartKinds {
 public:
  StartKinds() {
    blockers[0] = BoundLoopbackSocket(SOCK_STREAM, &blockedPort[0]);
    blockers[1] = BoundLoopbackSocket(SOCK_DGRAM, &blockedPort[1]);
    listen(blockers[0], 1);
    auto setPort = [](RuntimeObject* o, int port) { SocketPortSetter(o, 0, port); };
    auto setServerPort = [](RuntimeObject* o, int port) { ServerSocketPortSetter(o, 0, port); };
    auto setPath = [](RuntimeObject* o, const std::string& path) {
      string text(path.c_str());
      stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), text.Storage());
    };
    const int stream = blockedPort[0], datagram = blockedPort[1];
    kinds = {
        {"TCPSocket", StreamDefinition, [=](RuntimeObject* o) { setPort(o, stream), SocketListen(o); },
         [=](RuntimeObject* o) { setPort(o, 0), SocketListen(o); }, socketClose},
        {"ServerSocket", ServerDefinition, [=](RuntimeObject* o) { setServerPort(o, stream), ServerSocketListen(o); },
         [=](RuntimeObject* o) { setServerPort(o, 0), ServerSocketListen(o); }, ServerSocketClose},
        {"UDPSocket", DatagramDefinition, [=](RuntimeObject* o) { setPort(o, datagram), SocketConnect(o); },
         [=](RuntimeObject* o) { setPort(o, 0), SocketConnect(o); }, socketClose},
        {"IPCSocket", LocalDefinition, [=](RuntimeObject* o) { setPath(o, ""), IPCSocketConnect(o); },
         [=](RuntimeObject* o) {
           static int sPaths = 0;
           setPath(o, "/tmp/vq-owed-" + std::to_string(getpid()) + "-" + std::to_string(++sPaths));
           IPCSocketListen(o);
         },
         IPCSocketClose},
    };
  }
  ~StartKinds() {
    for (int fd : blockers) close(fd);
  }
  std::vector<StartKind> kinds;

 private:
  int blockedPort[2] = {0, 0};
  int blockers[2] = {-1, -1};
};

// A server's pool asks for prepared sockets; each is a fresh one.
RuntimeObject* FreshStream(RuntimeObject*) { return ObjectDefinition::NewInstance(StreamDefinition()); }

// An Error handler starts again where that fails at once (the port is
// another's, no path is set) and then waits in the loop (DoEvents, a modal dialog): the
// error it owes cannot be told before it returns, so the loop is not woken
// for it; once it returns the error is told, once.
TEST_F(SocketRestartTest, AnOwedErrorWakesNoTurnWhileItsHandlerWaitsInTheLoop) {
  StartKinds table;
  gOnAdd = FreshStream;
  constexpr int kTurns = 200;
  for (const StartKind& kind : table.kinds) {
    SCOPED_TRACE(kind.name);
    RuntimeObject* o = ObjectDefinition::NewInstance(kind.definition());
    int errors = 0;
    uint32_t wakesInHandler = 0;
    gOnError = [&](RuntimeObject* s) {
      if (++errors > 1) return;
      kind.fail(s);
      const uint32_t before = SocketWatchWakeCount();
      for (int turn = 0; turn < kTurns; ++turn) DoOneEvent(false);
      wakesInHandler = SocketWatchWakeCount() - before;
    };
    kind.fail(o);
    EXPECT_EQ(errors, 1);
    EXPECT_LE(wakesInHandler, 2u) << "turns woken for an error that could not be told";
    EXPECT_TRUE(PollUntil([&] { return errors == 2; }, 2000)) << errors << " errors";
    for (int turn = 0; turn < 5; ++turn) DoOneEvent(false);
    EXPECT_EQ(errors, 2);
    gOnError = nullptr;
    kind.close(o);
    RuntimeUnlockObject(o);
  }
}

// An Error handler starts its socket again where that fails at once, so
// that error is owed; what it does next decides whether the error is still
// told: a Close or a start that holds of the same socket drops it (told
// after, it would reach a socket that closed or started fine), while the same
// acts on another socket leave it owed, told once after the handler.
TEST_F(SocketRestartTest, AnOwedErrorIsDroppedByACloseOrStartOfItsOwnSocketOnly) {
  StartKinds table;
  gOnAdd = FreshStream;
  struct Act {
    const char* name;
    bool own;  // on the socket whose handler runs, else on another
    bool starts;  // a start that holds, else a Close
  };
  const Act acts[] = {{"Close", true, false}, {"a start", true, true}, {"Close of another", false, false},
                      {"a start of another", false, true}};
  for (const StartKind& kind : table.kinds)
    for (const Act& act : acts) {
      SCOPED_TRACE(std::string(kind.name) + ", " + act.name);
      RuntimeObject* o = ObjectDefinition::NewInstance(kind.definition());
      RuntimeObject* other = ObjectDefinition::NewInstance(kind.definition());
      int errors = 0;
      gOnError = [&](RuntimeObject* s) {
        if (s != o || ++errors > 1) return;
        kind.fail(s);
        RuntimeObject* target = act.own ? s : other;
        if (act.starts) kind.start(target);
        else kind.close(target);
      };
      kind.fail(o);
      EXPECT_EQ(errors, 1);
      if (act.own) {
        for (int pass = 0; pass < 5; ++pass) PollSocketsOnce(false);
        EXPECT_EQ(errors, 1) << "an owed error told after its socket closed or started again";
      } else {
        EXPECT_TRUE(PollUntil([&] { return errors == 2; }, 2000)) << errors << " errors";
      }
      gOnError = nullptr;
      kind.close(o);
      kind.close(other);
      RuntimeUnlockObject(o);
      RuntimeUnlockObject(other);
    }
}

// What an Error handler does around a start of its own socket that fails at
// once, on every kind of socket: the error that start owes is never told
// inside the handler, is told once after it, and nothing is left behind.
TEST_F(SocketRestartTest, AnOwedErrorIsToldOnceAfterItsHandlerWhateverTheHandlerDoes) {
  StartKinds table;
  gOnAdd = FreshStream;
  struct Shape {
    const char* name;
    // o: the socket whose handler runs; other: a second one of its kind.
    std::function<void(const StartKind&, RuntimeObject* o, RuntimeObject* other)> act;
    int toldAfter;    // to o after its handler returned; -1: at most once (o may be gone)
    int otherErrors;  // to the other socket, in all
    bool letsGo;      // the handler drops the test's reference to o
  };
  const Shape shapes[] = {
      {"Close, then a start that fails", [](const StartKind& k, RuntimeObject* o, RuntimeObject*) {
         k.close(o);
         k.fail(o);
       }, 1, 0, false},
      {"a start that fails, Close, a start that fails", [](const StartKind& k, RuntimeObject* o, RuntimeObject*) {
         k.fail(o);
         k.close(o);
         k.fail(o);
       }, 1, 0, false},
      // The other's error is told at once, inside this handler; its own
      // handler then starts it again, which fails and is owed in turn.
      {"a start that fails, then one of another socket that fails",
       [](const StartKind& k, RuntimeObject* o, RuntimeObject* other) {
         k.fail(o);
         k.fail(other);
       }, 1, 2, false},
      {"a start that fails, then turns of the loop", [](const StartKind& k, RuntimeObject* o, RuntimeObject*) {
         k.fail(o);
         for (int turn = 0; turn < 20; ++turn) DoOneEvent(false);
       }, 1, 0, false},
      {"a start that fails, then the socket let go", [](const StartKind& k, RuntimeObject* o, RuntimeObject*) {
         k.fail(o);
         RuntimeUnlockObject(o);
       }, -1, 0, true},
  };
  for (const StartKind& kind : table.kinds)
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(kind.name) + ", " + shape.name);
      const int32_t liveBefore = LiveSocketCount();
      RuntimeObject* o = ObjectDefinition::NewInstance(kind.definition());
      RuntimeObject* other = ObjectDefinition::NewInstance(kind.definition());
      int errors = 0, otherErrors = 0, toldInside = 0;
      bool inHandler = false;
      gOnError = [&](RuntimeObject* s) {
        if (s == other) {
          if (++otherErrors == 1) kind.fail(other);
          return;
        }
        if (inHandler) ++toldInside;
        if (++errors > 1) return;
        inHandler = true;
        shape.act(kind, s, other);
        inHandler = false;
      };
      kind.fail(o);
      EXPECT_EQ(errors, 1);
      EXPECT_EQ(toldInside, 0) << "an error told inside the handler that owes it";
      if (shape.toldAfter == 1) EXPECT_TRUE(PollUntil([&] { return errors == 2; }, 2000)) << errors << " errors";
      EXPECT_TRUE(PollUntil([&] { return otherErrors >= shape.otherErrors; }, 2000)) << otherErrors;
      for (int pass = 0; pass < 5; ++pass) PollSocketsOnce(false);
      if (shape.toldAfter >= 0) EXPECT_EQ(errors, 1 + shape.toldAfter);
      else EXPECT_LE(errors, 2);
      EXPECT_EQ(otherErrors, shape.otherErrors);
      gOnError = nullptr;
      if (!shape.letsGo) {
        kind.close(o);
        RuntimeUnlockObject(o);
      }
      kind.close(other);
      RuntimeUnlockObject(other);
      EXPECT_TRUE(PollUntil([&] { return LiveSocketCount() == liveBefore; }, 2000))
          << LiveSocketCount() - liveBefore << " sockets left behind";
    }
}

// A one-client TCPSocket answers and then, from the same handler, listens
// again or connects elsewhere: what it wrote first reaches its client before
// the connection is closed for the new start, from DataAvailable, Connected,
// SendComplete and SendProgress alike; also to a client that sent its end
// with its request (the poll before the start meets that end).
TEST_F(SocketRestartTest, BytesWrittenBeforeAStartFromAHandlerAreSent) {
  enum Reach { kConnected, kData, kSent, kProgress };
  const char* reachNames[] = {"Connected", "DataAvailable", "SendComplete", "SendProgress"};
  int elsewherePort = 0;
  const int elsewhere = BoundLoopbackSocket(SOCK_STREAM, &elsewherePort);
  ASSERT_EQ(listen(elsewhere, 16), 0);
  for (Reach reach : {kConnected, kData, kSent, kProgress})
    for (bool listens : {true, false})
      for (bool halfCloses : {false, true}) {
      SCOPED_TRACE(std::string(reachNames[reach]) + (listens ? ", Listen" : ", Connect") +
                   (halfCloses ? ", the client sends its end" : ""));
      RuntimeObject* o = ObjectDefinition::NewInstance(StreamDefinition());
      SocketPortSetter(o, 0, 0);
      SocketListen(o);
      const int port = SocketPortGetter(o, 0);
      int restarts = 0;
      auto sayGoodbyeAndRestart = [&](RuntimeObject* s) {
        // The send of "Goodbye" reports its progress too: one restart.
        if (restarts > 0) return;
        ++restarts;
        Send(s, "Goodbye\n");
        ListenOrConnectElsewhere(s, listens, elsewherePort);
      };
      std::string expected = "Goodbye\n";
      if (reach == kConnected) gOnConnected = sayGoodbyeAndRestart;
      if (reach == kData) gOnData = sayGoodbyeAndRestart;
      if (reach == kSent || reach == kProgress) {
        gOnData = [&](RuntimeObject* s) {
          if (restarts == 0) Send(s, "Hello\n");
        };
        (reach == kSent ? gOnSent : gOnProgress) = sayGoodbyeAndRestart;
        expected = "Hello\nGoodbye\n";
      }
      const int client = ConnectClient(port);
      ASSERT_GE(client, 0);
      ASSERT_EQ(send(client, "hi\n", 3, 0), 3);
      if (halfCloses) shutdown(client, SHUT_WR);
      EXPECT_EQ(ReadFrom(client, expected.size()), expected);
      EXPECT_EQ(restarts, 1);
      Clear();
      close(client);
      socketClose(o);
      RuntimeUnlockObject(o);
    }
  close(elsewhere);
}

// A one-client server over TCP or a local path whose Connected or
// DataAvailable handler writes its reply and then listens again or connects
// elsewhere, against a client that reads nothing until the start is made and
// then reads slowly: replies of 10 bytes and of far more than the system's
// buffers take at once (4 MiB over TCP, 1 MiB over a local path) reach the
// client whole and in order, to clients that send their end with the request
// too.
TEST_F(SocketRestartTest, AReplyOfAnySizeWrittenBeforeAStartReachesItsClientWhole) {
  int elsewherePort = 0;
  const int elsewhere = BoundLoopbackSocket(SOCK_STREAM, &elsewherePort);
  ASSERT_EQ(listen(elsewhere, 64), 0);
  const std::string base = "/tmp/vq-drain-" + std::to_string(getpid());
  const std::string elsewherePath = base + "-elsewhere";
  const int localElsewhere = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un elsewhereAddress = {};
  elsewhereAddress.sun_family = AF_UNIX;
  snprintf(elsewhereAddress.sun_path, sizeof elsewhereAddress.sun_path, "%s", elsewherePath.c_str());
  unlink(elsewherePath.c_str());
  ASSERT_EQ(bind(localElsewhere, reinterpret_cast<struct sockaddr*>(&elsewhereAddress), sizeof elsewhereAddress), 0);
  ASSERT_EQ(listen(localElsewhere, 64), 0);
  // Those that connected there are taken and let go after each case.
  for (int fd : {elsewhere, localElsewhere}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  auto setPath = [](RuntimeObject* o, const std::string& path) {
    string text(path.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), text.Storage());
  };
  std::string pattern(4u << 20, '\0');
  for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = char('a' + (i * 7 + i / 4096) % 26);
  for (bool local : {false, true})
    for (bool fromConnected : {false, true})
      for (bool listens : {true, false})
        for (bool large : {false, true})
          for (bool halfCloses : {false, true}) {
            // A large reply once from each handler: the client that sends its end after DataAvailable.
            if (large && halfCloses == fromConnected) continue;
            const uint32_t size = !large ? 10 : local ? 1u << 20 : 4u << 20;
            SCOPED_TRACE(std::string(local ? "IPCSocket" : "TCPSocket") + (fromConnected ? ", Connected" : ", DataAvailable") +
                         (listens ? ", Listen, " : ", Connect, ") + std::to_string(size) + " bytes" +
                         (halfCloses ? ", the client sends its end" : ""));
            const std::string reply = pattern.substr(0, size);
            const std::string path = base + "-server";
            RuntimeObject* o = ObjectDefinition::NewInstance(local ? LocalServerDefinition() : StreamDefinition());
            // Connected fires again for the connection made elsewhere.
            int restarts = 0;
            auto replyAndRestart = [&](RuntimeObject* s) {
              if (restarts > 0) return;
              ++restarts;
              string data(reply.data(), uint32_t(reply.size()), kEncodingASCII);
              if (local) {
                IPCSocketWrite(s, data.Storage());
                setPath(s, listens ? path : elsewherePath);
                if (listens) IPCSocketListen(s);
                else IPCSocketConnect(s);
                return;
              }
              SocketWrite(s, data.Storage());
              ListenOrConnectElsewhere(s, listens, elsewherePort);
            };
            (fromConnected ? gOnConnected : gOnData) = replyAndRestart;
            int client = -1;
            if (local) {
              setPath(o, path);
              IPCSocketListen(o);
              client = socket(AF_UNIX, SOCK_STREAM, 0);
              struct sockaddr_un address = {};
              address.sun_family = AF_UNIX;
              snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
              ASSERT_EQ(connect(client, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
            } else {
              SocketPortSetter(o, 0, 0);
              SocketListen(o);
              client = ConnectClient(SocketPortGetter(o, 0));
            }
            ASSERT_GE(client, 0);
            ASSERT_EQ(send(client, "hi\n", 3, 0), 3);
            if (halfCloses) shutdown(client, SHUT_WR);
            ASSERT_TRUE(PollUntil([&] { return restarts > 0; }));
            std::string got;
            PollUntil([&] {
              char buffer[65536];
              ssize_t n = recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
              if (n > 0) got.append(buffer, size_t(n));
              return n == 0 || (n < 0 && errno != EAGAIN) || got.size() > reply.size();
            });
            EXPECT_EQ(got.size(), reply.size());
            EXPECT_TRUE(got == reply);
            EXPECT_EQ(restarts, 1);
            Clear();
            close(client);
            if (local) IPCSocketClose(o);
            else socketClose(o);
            RuntimeUnlockObject(o);
            // The queue of every drain is freed with it once the reply is out.
            EXPECT_TRUE(PollUntil([] { return ConnectionDrain::Count() == 0; }));
            for (int fd; (fd = accept(local ? localElsewhere : elsewhere, nullptr, nullptr)) >= 0;)
              close(fd);
          }
  close(elsewhere);
  close(localElsewhere);
  unlink(elsewherePath.c_str());
}

// The AddSocket handler prepares each socket with a greeting: the client it
// is handed gets the greeting first, then the answers; a socket the program
// closed and prepares again greets its next client the same way.
TEST_F(SocketRestartTest, AGreetingWrittenByAddSocketReachesTheClient) {
  // The program's own socket, handed to every AddSocket (the pool refuses it
  // while it is in use) and greeting from there when it is free.
  RuntimeObject* mine = nullptr;
  gOnAdd = [&](RuntimeObject*) {
    if (!StreamOf(mine)->mListed) Send(mine, "Welcome\n");
    RuntimeLockObject(mine);
    return mine;
  };
  gOnData = [](RuntimeObject* s) {
    string got = string::Adopt(pluginSocketReadAll(s));
    Send(s, "re:" + Text(got));
  };
  // The program closes its socket when its client goes.
  gOnError = [](RuntimeObject* s) { socketClose(s); };
  mine = ObjectDefinition::NewInstance(StreamDefinition());
  RuntimeObject* server = ObjectDefinition::NewInstance(ServerDefinition());
  ServerSocketSetMinSockets(server, 0, 1);
  ServerSocketSetMaxSockets(server, 0, 4);
  ServerSocketPortSetter(server, 0, 0);
  ServerSocketClose(server);
  ServerSocketListen(server);
  for (int client = 0; client < 2; ++client) {
    SCOPED_TRACE(client == 0 ? "a new socket" : "the socket closed by the program and prepared again");
    const int fd = ConnectClient(ServerSocketPortGetter(server, 0));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, "x\n", 2, 0), 2);
    EXPECT_EQ(ReadFrom(fd, 13), "Welcome\nre:x\n");
    close(fd);
    // The pool asks for the socket again once it is closed, and takes it.
    ASSERT_TRUE(PollUntil([&] { return StreamOf(mine)->mPreparedFor != nullptr; }));
  }
  gOnAdd = nullptr;
  ServerSocketClose(server);
  RuntimeUnlockObject(server);
  socketClose(mine);
  RuntimeUnlockObject(mine);
}

// A client socket that read a burst (one long line) once it was whole and
// waits at the prompt after it keeps a buffer of the prompt's size, not of
// the burst's last chunk: the same after 1 MiB and after 10 MiB.
TEST_F(SocketRestartTest, AnIdleClientKeepsASmallBufferAfterABurstEndingInAPrompt) {
  for (size_t burst : {size_t(1) << 20, size_t(10) << 20}) {
    SCOPED_TRACE(std::to_string(burst >> 20) + " MiB");
    int port = 0;
    const int listener = BoundLoopbackSocket(SOCK_STREAM, &port);
    ASSERT_EQ(listen(listener, 1), 0);
    RuntimeObject* o = ObjectDefinition::NewInstance(StreamDefinition());
    string address("127.0.0.1");
    stringSetter(o, int32_t(offsetof(TCPSocketObject, address)), address.Storage());
    SocketPortSetter(o, 0, port);
    SocketConnect(o);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const std::string bytes = std::string(burst - 1, 'b') + "\n> ";
    size_t sent = 0;
    TCPSocketPosix* native = StreamOf(o);
    // The program reads the line once it is whole and leaves the prompt.
    ASSERT_TRUE(PollUntil([&] {
      if (sent < bytes.size()) {
        ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT);
        if (n > 0) sent += size_t(n);
      }
      return native->BytesAvailable() == int32_t(bytes.size());
    }, 20000));
    EXPECT_EQ(size_t(native->Read(int32_t(burst)).Length()), burst);
    EXPECT_EQ(Text(native->Lookahead()), "> ");
    EXPECT_LE(native->mReceiveBytes->Capacity(), uint64_t(MemoryManager::kSmallestChunkSize));
    close(peer);
    close(listener);
    socketClose(o);
    RuntimeUnlockObject(o);
  }
}

}  // namespace socket_restart_test
