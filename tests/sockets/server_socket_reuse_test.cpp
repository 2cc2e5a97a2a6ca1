// ServerSocket pools against programs that reuse and destroy their sockets:
// a socket handed back for a new client starts empty and without an error,
// whatever its last client left in it; giving up a pool survives prepared
// sockets whose Destructors stop, restart or make the server listen again;
// and AddSocket lists no socket that is in use.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"

namespace server_socket_reuse_test {

using namespace socket_test_support;

std::string Taken(stringStorage* s) {
  string held = string::Adopt(s);
  return held.IsEmpty() ? std::string() : Text(held);
}

void Send(RuntimeObject* socket, const std::string& bytes) {
  string data(bytes.data(), uint32_t(bytes.size()), kEncodingASCII);
  SocketWrite(socket, data.Storage());
}

constexpr size_t kBigReply = 4 << 20;

// What the served sockets' handlers and the server's AddSocket do besides
// serving; each test sets what it needs.
std::function<void(RuntimeObject*)> gOnError;
std::function<void(RuntimeObject*)> gOnData;
std::function<void(RuntimeObject*)> gOnDestroy;
std::function<void(RuntimeObject*)> gOnConnected;
std::function<void(RuntimeObject*)> gOnSent;
std::function<void(RuntimeObject*)> gOnServerError;
std::function<RuntimeObject*(RuntimeObject* server)> gOnAdd;
std::vector<RuntimeObject*> gConnected;
int gMade = 0, gDestroyed = 0;

// Whole lines: "big" is answered with 4 MiB, "bye" closes the socket, any
// other line with "re:" and the line. A partial line stays unread.
void ServeLines(RuntimeObject* o) {
  while (true) {
    std::string waiting = Taken(pluginSocketLookahead(o));
    size_t feed = waiting.find('\n');
    if (feed == std::string::npos) return;
    std::string line = Taken(pluginSocketRead(o, int32_t(feed + 1))).substr(0, feed);
    if (line == "big") {
      Send(o, std::string(kBigReply, 'r'));
    } else if (line == "bye") {
      socketClose(o);
      return;
    } else {
      Send(o, "re:" + line + "\n");
    }
  }
}

void OnServedData(RuntimeObject* o) {
  if (gOnData) gOnData(o);
  ServeLines(o);
}
void OnServedError(RuntimeObject* o) {
  if (gOnError) gOnError(o);
}
void OnServedConnected(RuntimeObject* o) {
  gConnected.push_back(o);
  if (gOnConnected) gOnConnected(o);
}
void OnServedSendComplete(RuntimeObject* o, int32_t) {
  if (gOnSent) gOnSent(o);
}
void OnServedDestroyed(RuntimeObject* o) {
  ++gDestroyed;
  if (gOnDestroy) gOnDestroy(o);
}

ObjectDefinition* ServedDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("ServerSocketReuseServed", GetTCPSocketDefinition());
    definition->objectSize = GetTCPSocketDefinition()->objectSize;
    definition->finalizer.toc = reinterpret_cast<void*>(&OnServedDestroyed);
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnServedConnected));
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnServedData));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnServedError));
    test_definitions::AddHandler(definition, "SendComplete", reinterpret_cast<void*>(&OnServedSendComplete));
    return definition;
  }();
  return d;
}

RuntimeObject* NewServed() {
  ++gMade;
  return ObjectDefinition::NewInstance(ServedDefinition());
}

RuntimeObject* OnAddSocket(RuntimeObject* server) { return gOnAdd ? gOnAdd(server) : NewServed(); }

// The program's own sockets, handed to AddSocket as a program usually does:
// the first of them that is not connected, a new one when none is. Each is
// held by a reference of the program's until CloseAll.
struct ProgramSockets {
  std::vector<RuntimeObject*> mine;

  RuntimeObject* Hand() {
    for (RuntimeObject* o : mine)
      if (!SocketIsConnected(o, 0)) {
        RuntimeLockObject(o);
        return o;
      }
    mine.push_back(NewServed());
    RuntimeLockObject(mine.back());  // the program's own reference
    return mine.back();
  }

  void CloseAll() {
    for (RuntimeObject* o : mine) {
      socketClose(o);
      RuntimeUnlockObject(o);
    }
  }
};
void OnServerError(RuntimeObject* server, int32_t) {
  if (gOnServerError) gOnServerError(server);
}

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("ServerSocketReuseServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&OnAddSocket));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnServerError));
    return definition;
  }();
  return d;
}

RuntimeObject* NewServer(int32_t minimum, int32_t maximum) {
  RuntimeObject* server = ObjectDefinition::NewInstance(ServerDefinition());
  ServerSocketSetMinSockets(server, 0, minimum);
  ServerSocketSetMaxSockets(server, 0, maximum);
  ServerSocketPortSetter(server, 0, 0);
  ServerSocketClose(server);  // the pool takes the limits at its reset
  ServerSocketListen(server);
  return server;
}

TCPSocketPosix* NativeOf(RuntimeObject* server) { return reinterpret_cast<ServerSocketObject*>(server)->socket; }
TCPSocketPosix* StreamOf(RuntimeObject* socket) {
  return static_cast<TCPSocketPosix*>(reinterpret_cast<SocketCoreObject*>(socket)->socket);
}

bool Available(RuntimeObject* server, RuntimeObject* socket) {
  ServerSocketPool* pool = NativeOf(server)->mPool;
  if (!pool) return false;
  for (uint32_t i = 0; i < pool->mAvailable.size(); ++i)
    if (pool->mAvailable[i] == socket) return true;
  return false;
}

// The bytes as a test failure shows them: the first few of a long run.
std::string Shown(const std::string& bytes) {
  if (bytes.size() <= 64) return bytes;
  return bytes.substr(0, 32) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

// Reads from the client while the sockets are polled until a line feed, the
// end, or two seconds; answers the bytes.
std::string ReadLineFrom(int fd) {
  std::string got;
  PollUntil([&] {
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n > 0) got.append(buffer, size_t(n));
    return got.find('\n') != std::string::npos;
  }, 2000);
  return got;
}

void Reset(int fd) {
  struct linger abort = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
}

class ServerSocketReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    InstallSocketClassHooks();
    gOnError = gOnData = gOnDestroy = gOnConnected = gOnSent = gOnServerError = nullptr;
    gOnAdd = nullptr;
    gConnected.clear();
    gMade = gDestroyed = 0;
  }
  void TearDown() override {
    gOnError = gOnData = gOnDestroy = gOnConnected = gOnSent = gOnServerError = nullptr;
    gOnAdd = nullptr;
  }
};

// What the last client left, and how its connection ended.
enum Leftover { kUnreadInput, kUnsentOutput };
enum Ending { kPeerCloses, kPeerResets, kProgramCloses };

struct ReuseCase {
  Leftover leftover;
  Ending ending;
  std::string Name() const {
    const char* left[] = {"unread input", "unsent output"};
    const char* end[] = {"peer closes", "peer resets", "program closes"};
    return std::string(left[leftover]) + ", " + end[ending];
  }
};

std::vector<ReuseCase> ReuseCases() {
  std::vector<ReuseCase> cases;
  for (Leftover leftover : {kUnreadInput, kUnsentOutput})
    for (Ending ending : {kPeerCloses, kPeerResets, kProgramCloses}) cases.push_back({leftover, ending});
  return cases;
}

// The first client of a socket leaves it holding bytes and goes; answers
// once the socket has closed (or the program has made it listen again).
void LeaveAndGo(const ReuseCase& c, int client, RuntimeObject* served, const std::function<bool()>& reopened) {
  std::string said = c.leftover == kUnreadInput ? "secret-of-client-0" : "big\n";
  if (c.ending == kProgramCloses) said = c.leftover == kUnreadInput ? "bye\nsecret-of-client-0" : "big\nbye\n";
  ASSERT_EQ(ssize_t(said.size()), send(client, said.data(), said.size(), 0));
  TCPSocketPosix* native = StreamOf(served);
  if (c.ending != kProgramCloses) {
    ASSERT_TRUE(PollUntil([&] {
      return c.leftover == kUnreadInput ? native->BytesAvailable() > 0 : native->BytesLeftToSend() > 0;
    }));
    if (c.ending == kPeerCloses) close(client);
    else Reset(client);
  }
  ASSERT_TRUE(PollUntil([&] { return native->Handle() < 0 || reopened(); }));
  if (c.ending == kProgramCloses) close(client);
}

// The program hands AddSocket the first of its sockets that is not connected,
// making one when none is: a socket whose client went, after an error or a
// close, serves the next client. That client's line is answered alone, and
// nothing the last client left reaches it.
TEST_F(ServerSocketReuseTest, ASocketHandedBackByAddSocketStartsEmpty) {
  for (const ReuseCase& c : ReuseCases()) {
    SCOPED_TRACE(c.Name());
    gConnected.clear();
    ProgramSockets mine;
    gOnAdd = [&](RuntimeObject*) { return mine.Hand(); };
    RuntimeObject* server = NewServer(1, 5);
    const int port = ServerSocketPortGetter(server, 0);
    const int first = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
    RuntimeObject* reused = gConnected[0];
    ASSERT_NO_FATAL_FAILURE(LeaveAndGo(c, first, reused, [] { return false; }));
    // Another client takes the socket prepared meanwhile; the refill after it
    // hands the pool the socket that closed.
    const int second = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 2 && Available(server, reused); }));
    const int third = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 3; }));
    ASSERT_EQ(gConnected[2], reused) << "the socket that closed serves the third client";
    EXPECT_EQ(socketLastErrorCode(reused, 0), 0);
    EXPECT_EQ(SocketBytesAvailable(reused, 0), 0);
    EXPECT_EQ(TCPSocketBytesLeftToSend(reused, 0), 0);
    ASSERT_EQ(6, send(third, "hello\n", 6, 0));
    EXPECT_EQ(Shown(ReadLineFrom(third)), "re:hello\n");
    ASSERT_EQ(5, send(second, "ping\n", 5, 0));
    EXPECT_EQ(Shown(ReadLineFrom(second)), "re:ping\n");
    for (int fd : {second, third}) close(fd);
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    gOnAdd = nullptr;
    mine.CloseAll();
  }
}

// Reading from the client while the sockets are polled until count line
// feeds, the end, or two seconds.
std::string ReadLinesFrom(int fd, size_t count) {
  std::string got;
  PollUntil([&] {
    char buffer[65536];
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n > 0) got.append(buffer, size_t(n));
    return size_t(std::count(got.begin(), got.end(), '\n')) >= count;
  }, 2000);
  return got;
}

// The same reuse, the program greeting each client from AddSocket: the socket
// handed back gets its new greeting to its next client, whichever way its
// last connection ended, and nothing its last client left; what its Error
// handler wrote to the client that went reaches nobody.
TEST_F(ServerSocketReuseTest, AGreetingWrittenByAddSocketIntoAReusedSocketReachesItsNextClient) {
  for (const ReuseCase& c : ReuseCases()) {
    SCOPED_TRACE(c.Name());
    gConnected.clear();
    ProgramSockets mine;
    // A socket the pool holds already is handed again, not greeted again.
    int greeted = 0;
    std::map<RuntimeObject*, std::string> greeting;
    gOnAdd = [&](RuntimeObject* server) {
      RuntimeObject* o = mine.Hand();
      if (Available(server, o)) return o;
      greeting[o] = "hi-" + std::to_string(++greeted) + "\n";
      Send(o, greeting[o]);
      return o;
    };
    gOnError = [](RuntimeObject* o) { Send(o, "too-late\n"); };
    RuntimeObject* server = NewServer(1, 5);
    const int port = ServerSocketPortGetter(server, 0);
    const int first = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
    RuntimeObject* reused = gConnected[0];
    ASSERT_NO_FATAL_FAILURE(LeaveAndGo(c, first, reused, [] { return false; }));
    const int second = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 2 && Available(server, reused); }));
    const int third = ConnectClient(port);
    ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 3; }));
    ASSERT_EQ(gConnected[2], reused);
    EXPECT_EQ(SocketBytesAvailable(reused, 0), 0);
    ASSERT_EQ(6, send(third, "hello\n", 6, 0));
    EXPECT_EQ(Shown(ReadLinesFrom(third, 2)), greeting[reused] + "re:hello\n");
    ASSERT_EQ(5, send(second, "ping\n", 5, 0));
    EXPECT_EQ(Shown(ReadLinesFrom(second, 2)), greeting[gConnected[1]] + "re:ping\n");
    for (int fd : {second, third}) close(fd);
    gOnError = nullptr;
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    gOnAdd = nullptr;
    mine.CloseAll();
  }
}

// A plain TCPSocket that listens again when its client went, from its Error
// handler or after it: the next client finds nothing of the last one's either.
TEST_F(ServerSocketReuseTest, ASocketThatListensAgainStartsEmpty) {
  for (bool fromErrorHandler : {false, true})
    for (const ReuseCase& c : ReuseCases()) {
      SCOPED_TRACE(c.Name() + (fromErrorHandler ? ", from the Error handler" : ", after the error"));
      gConnected.clear();
      RuntimeObject* listener = NewServed();
      SocketPortSetter(listener, 0, FreePort());
      const int port = SocketPortGetter(listener, 0);
      bool listensAgain = false;
      if (fromErrorHandler)
        gOnError = [&](RuntimeObject* o) {
          SocketListen(o);
          listensAgain = true;
        };
      SocketListen(listener);
      const int first = ConnectClient(port);
      ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
      ASSERT_NO_FATAL_FAILURE(LeaveAndGo(c, first, listener, [&] { return listensAgain; }));
      if (!listensAgain) SocketListen(listener);
      const int next = ConnectClient(port);
      ASSERT_GE(next, 0);
      ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 2; }));
      EXPECT_EQ(socketLastErrorCode(listener, 0), 0);
      ASSERT_EQ(6, send(next, "hello\n", 6, 0));
      EXPECT_EQ(Shown(ReadLineFrom(next)), "re:hello\n");
      close(next);
      gOnError = nullptr;
      socketClose(listener);
      RuntimeUnlockObject(listener);
    }
}

// An Error handler that listens or connects again where that fails at once
// (the port is another's, the address unreachable) hears that error after
// it returns, at a later poll, not from inside itself: one attempt per error,
// none lost, no recursion however long it keeps trying; and when the port is
// free again, the next attempt listens and serves.
TEST_F(ServerSocketReuseTest, AnErrorHandlerWhoseNewStartFailsAtOnceHearsItAfterItReturns) {
  enum Start { kListenOnAPortInUse, kConnectToAnUnreachableAddress, kServerListensOnAPortInUse, kListenWithNoDescriptor };
  const char* startNames[] = {"listen on a port in use", "connect to an unreachable address",
                              "a server listens on a port in use", "listen with no descriptor to be had"};
  const SocketFunctionTable saved = gSocketFunctions;
  for (Start start :
       {kListenOnAPortInUse, kConnectToAnUnreachableAddress, kServerListensOnAPortInUse, kListenWithNoDescriptor}) {
    SCOPED_TRACE(startNames[start]);
    // No descriptor: the start fails before it makes one, and still owes its error.
    if (start == kListenWithNoDescriptor)
      gSocketFunctions.socket = [](int, int, int) {
        errno = EMFILE;
        return -1;
      };
    const int port = FreePort();
    int blocker = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    ASSERT_EQ(0, bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, listen(blocker, 4));
    gConnected.clear();
    gMade = gDestroyed = 0;
    const bool server = start == kServerListensOnAPortInUse;
    RuntimeObject* o = server ? ObjectDefinition::NewInstance(ServerDefinition()) : NewServed();
    if (server) ServerSocketPortSetter(o, 0, port);
    else SocketPortSetter(o, 0, port);
    auto begin = [&](RuntimeObject* s) {
      if (server) {
        ServerSocketListen(s);
      } else if (start != kConnectToAnUnreachableAddress) {
        SocketListen(s);
      } else {
        string address("255.255.255.255");
        stringSetter(s, int32_t(offsetof(TCPSocketObject, address)), address.Storage());
        SocketConnect(s);
      }
    };
    int errors = 0, depth = 0, deepest = 0;
    (server ? gOnServerError : gOnError) = [&](RuntimeObject* s) {
      ++errors;
      deepest = std::max(deepest, ++depth);
      if (errors < 40) begin(s);  // a bound, so that a recursion fails the test instead of the stack
      --depth;
    };
    begin(o);
    EXPECT_TRUE(PollUntil([&] { return errors >= 5; }, 2000)) << errors << " errors";
    EXPECT_EQ(deepest, 1) << "an error delivered inside the handler that caused it";
    if (start != kConnectToAnUnreachableAddress) {
      close(blocker);
      blocker = -1;
      gSocketFunctions = saved;
      const bool listens = PollUntil([&] { return (server ? NativeOf(o) : StreamOf(o))->mPassive != 0; });
      EXPECT_TRUE(listens);
      const int errorsBefore = errors;
      const int client = listens ? ConnectClient(port) : -1;
      if (client >= 0) {
        EXPECT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
        EXPECT_EQ(6, send(client, "hello\n", 6, 0));
        EXPECT_EQ(Shown(ReadLineFrom(client)), "re:hello\n");
        EXPECT_EQ(errors, errorsBefore);
        close(client);
      }
    }
    gOnError = gOnServerError = nullptr;
    if (server) ServerSocketClose(o);
    else socketClose(o);
    RuntimeUnlockObject(o);
    if (blocker >= 0) close(blocker);
    gSocketFunctions = saved;
    EXPECT_TRUE(PollUntil([&] { return gDestroyed == gMade; })) << gDestroyed << " of " << gMade << " went";
  }
}

// Giving up a pool closes its prepared sockets, whose objects go with them.
// Their Destructor, or a handler it reaches (another connection's Error, by a
// Disconnect; its DataAvailable, by a poll), stops the server, restarts it or
// makes it listen again, while the pool is given up by StopListening, by
// Listen, or by the server's own end. Nothing freed is touched, the server
// then listens as the last act left it (and serves), and every object made
// goes in the end. What they do comes after the change that gave the pool up.
TEST_F(ServerSocketReuseTest, PreparedSocketsWhoseDestructorsChangeTheServerAreClosedSafely) {
  enum Outer { kStopListening, kListen, kServerLetGo };
  enum Reach { kDestructor, kErrorHandler, kDataHandler };
  enum Act { kStop, kRestart, kListenAgain };
  const char* outerNames[] = {"StopListening", "Listen", "server let go"};
  const char* reachNames[] = {"Destructor", "Error", "DataAvailable"};
  const char* actNames[] = {"stops", "restarts", "listens again"};
  for (Outer outer : {kStopListening, kListen, kServerLetGo})
    for (Reach reach : {kDestructor, kErrorHandler, kDataHandler})
      for (Act act : {kStop, kRestart, kListenAgain}) {
        SCOPED_TRACE(std::string(outerNames[outer]) + ", " + reachNames[reach] + " " + actNames[act]);
        gConnected.clear();
        gMade = gDestroyed = 0;
        RuntimeObject* server = NewServer(2, 20);
        ASSERT_TRUE(PollUntil([&] { return gMade >= 12; }));
        // A connection of the server's, through which the handlers are reached.
        const int client = ConnectClient(ServerSocketPortGetter(server, 0));
        ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
        RuntimeObject* connection = gConnected[0];
        RuntimeLockObject(connection);
        int acts = 0;
        auto doAct = [&](RuntimeObject*) {
          if (acts++ > 0 || outer == kServerLetGo) return;
          if (act != kListenAgain) ServerSocketClose(server);
          if (act != kStop) ServerSocketListen(server);
        };
        if (reach == kErrorHandler) gOnError = doAct;
        if (reach == kDataHandler) gOnData = doAct;
        if (reach == kDataHandler) {
          ASSERT_EQ(1, send(client, "x", 1, 0));
          usleep(20000);  // arrived, and left for the Destructor's poll
        }
        gOnDestroy = [&](RuntimeObject* destroyed) {
          if (destroyed == connection || acts > 0) return;
          if (reach == kDestructor) doAct(destroyed);
          if (reach == kErrorHandler) SocketDisconnect(connection);
          if (reach == kDataHandler) socketPoll(connection);
        };
        const int destroyedBefore = gDestroyed;
        if (outer == kStopListening) ServerSocketClose(server);
        if (outer == kListen) ServerSocketListen(server);
        if (outer == kServerLetGo) {
          RuntimeUnlockObject(server);
          server = nullptr;
        }
        EXPECT_GE(gDestroyed - destroyedBefore, 11) << "the prepared sockets went";
        gOnDestroy = nullptr;
        gOnError = gOnData = nullptr;
        if (outer != kServerLetGo) {
          EXPECT_EQ(acts, 1);
          const bool listening = act != kStop;
          EXPECT_EQ(serverSocketIsListening(server, 0), listening ? 1 : 0);
          if (listening) {
            const int next = ConnectClient(ServerSocketPortGetter(server, 0));
            ASSERT_EQ(4, send(next, "new\n", 4, 0));
            EXPECT_EQ(Shown(ReadLineFrom(next)), "re:new\n");
            close(next);
          }
          ServerSocketClose(server);
          RuntimeUnlockObject(server);
        }
        close(client);
        socketClose(connection);
        RuntimeUnlockObject(connection);
        // A connection whose client went closes at a poll.
        EXPECT_TRUE(PollUntil([&] { return gDestroyed == gMade; })) << gDestroyed << " of " << gMade << " went";
      }
}

// Every handler a served connection or the pool reaches (Connected,
// DataAvailable, SendComplete, Error, AddSocket, the Destructor of a served
// socket that goes) stops the server, restarts it, makes it listen again or
// lets go of the program's last reference to it, and then polls or not.
// Nothing freed is touched, the server listens as the act left it and serves
// the next client, and every object made goes in the end.
TEST_F(ServerSocketReuseTest, EveryHandlerMayStopRestartOrLetGoOfTheServer) {
  enum Reach { kConnected, kData, kSent, kError, kAdd, kDestructor };
  enum Act { kStop, kRestart, kListenAgain, kLetGo };
  const char* reachNames[] = {"Connected", "DataAvailable", "SendComplete", "Error", "AddSocket", "Destructor"};
  const char* actNames[] = {"stops", "restarts", "listens again", "lets go"};
  for (Reach reach : {kConnected, kData, kSent, kError, kAdd, kDestructor})
    for (Act act : {kStop, kRestart, kListenAgain, kLetGo})
      for (bool polls : {false, true}) {
        SCOPED_TRACE(std::string(reachNames[reach]) + " " + actNames[act] + (polls ? ", then polls" : ""));
        gConnected.clear();
        gMade = gDestroyed = 0;
        RuntimeObject* server = nullptr;
        int acts = 0;
        auto doAct = [&] {
          if (acts > 0) return;
          acts = 1;
          if (act == kLetGo) {
            RuntimeObject* last = server;
            server = nullptr;
            RuntimeUnlockObject(last);
          } else {
            if (act != kListenAgain) ServerSocketClose(server);
            if (act != kStop) ServerSocketListen(server);
          }
          if (polls) PollSocketsOnce(false);
        };
        // AddSocket acts halfway through the first fill.
        if (reach == kAdd)
          gOnAdd = [&](RuntimeObject*) {
            if (gMade == 5) doAct();
            return NewServed();
          };
        server = NewServer(2, 20);
        ASSERT_TRUE(PollUntil([&] { return gMade >= 12 || acts > 0; }));
        if (reach == kConnected) gOnConnected = [&](RuntimeObject*) { doAct(); };
        if (reach == kData) gOnData = [&](RuntimeObject*) { doAct(); };
        if (reach == kSent) gOnSent = [&](RuntimeObject*) { doAct(); };
        if (reach == kError) gOnError = [&](RuntimeObject*) { doAct(); };
        if (reach == kDestructor)
          gOnDestroy = [&](RuntimeObject*) {
            if (gConnected.size() == 1) doAct();
          };
        if (acts == 0) {
          const int client = ConnectClient(ServerSocketPortGetter(server, 0));
          ASSERT_GE(client, 0);
          PollUntil([&] { return gConnected.size() == 1 || acts > 0; });
          if (reach == kData || reach == kSent) {
            ASSERT_EQ(3, send(client, "hi\n", 3, 0));
            PollUntil([&] { return acts > 0; });
          }
          if (reach == kError || reach == kDestructor) {
            Reset(client);
            PollUntil([&] { return acts > 0; });
          } else {
            close(client);
          }
        }
        EXPECT_EQ(acts, 1);
        gOnConnected = gOnData = gOnSent = gOnError = gOnDestroy = nullptr;
        gOnAdd = nullptr;
        if (server) {
          const bool listening = act != kStop;
          EXPECT_EQ(serverSocketIsListening(server, 0), listening ? 1 : 0);
          if (listening) {
            const int next = ConnectClient(ServerSocketPortGetter(server, 0));
            ASSERT_EQ(4, send(next, "new\n", 4, 0));
            EXPECT_EQ(Shown(ReadLineFrom(next)), "re:new\n");
            close(next);
            // The pool refills to its minimum after the connection.
            EXPECT_TRUE(PollUntil([&] {
              ServerSocketPool* pool = NativeOf(server)->mPool;
              return pool && pool->mAvailable.size() >= 2;
            }));
          }
          ServerSocketClose(server);
          RuntimeUnlockObject(server);
        }
        EXPECT_TRUE(PollUntil([&] { return gDestroyed == gMade; })) << gDestroyed << " of " << gMade << " went";
      }
}

// Restarts the server (StopListening, then Listen) or makes it listen again,
// and polls, so that the new pool is prepared at once.
void RestartServer(RuntimeObject* server, bool stopsFirst) {
  if (stopsFirst) ServerSocketClose(server);
  ServerSocketListen(server);
  PollSocketsOnce(false);
}

// The usual AddSocket hands back the first of the program's sockets that is
// not connected. A server restarted, or made to listen again, from a handler
// gets back the prepared sockets its last pool let go of: they wait for
// nothing, and the new pool is prepared with them at once, as when the restart comes from outside any handler.
TEST_F(ServerSocketReuseTest, ARestartedPoolTakesBackThePreparedSocketsItsLastPoolLetGo) {
  enum Reach { kOutside, kConnected, kData, kSent, kError };
  const char* reachNames[] = {"outside any handler", "Connected", "DataAvailable", "SendComplete", "Error"};
  for (Reach reach : {kOutside, kConnected, kData, kSent, kError})
    for (bool stopsFirst : {true, false}) {
      SCOPED_TRACE(std::string(reachNames[reach]) + (stopsFirst ? ", restarts" : ", listens again"));
      gConnected.clear();
      gMade = gDestroyed = 0;
      ProgramSockets mine;
      gOnAdd = [&](RuntimeObject*) { return mine.Hand(); };
      RuntimeObject* server = NewServer(1, 20);
      ASSERT_TRUE(PollUntil([&] { return NativeOf(server)->mPool->mAvailable.size() >= 1; }));
      int acts = 0;
      auto restart = [&](RuntimeObject*) {
        if (acts++ > 0) return;
        RestartServer(server, stopsFirst);
      };
      if (reach == kConnected) gOnConnected = restart;
      if (reach == kData) gOnData = restart;
      if (reach == kSent) gOnSent = restart;
      if (reach == kError) gOnError = restart;
      int client = ConnectClient(ServerSocketPortGetter(server, 0));
      if (reach == kOutside) restart(nullptr);
      if (reach == kData || reach == kSent) {
        ASSERT_EQ(3, send(client, "hi\n", 3, 0));
      }
      if (reach == kError) {
        // The served socket, the first of the program's, is handed back by
        // AddSocket while its Error handler runs.
        ASSERT_TRUE(PollUntil([&] { return gConnected.size() == 1; }));
        Reset(client);
        client = -1;
      }
      ASSERT_TRUE(PollUntil([&] { return acts > 0; }));
      gOnConnected = gOnData = gOnSent = gOnError = nullptr;
      EXPECT_TRUE(PollUntil([&] {
        ServerSocketPool* pool = NativeOf(server)->mPool;
        return pool && pool->mAvailable.size() >= 1;
      }, 1000)) << "the new pool is prepared";
      const int next = ConnectClient(ServerSocketPortGetter(server, 0));
      ASSERT_EQ(4, send(next, "new\n", 4, 0));
      EXPECT_EQ(Shown(ReadLineFrom(next)), "re:new\n");
      for (int fd : {client, next})
        if (fd >= 0) close(fd);
      ServerSocketClose(server);
      RuntimeUnlockObject(server);
      gOnAdd = nullptr;
      mine.CloseAll();
      EXPECT_TRUE(PollUntil([&] { return gDestroyed == gMade; })) << gDestroyed << " of " << gMade << " went";
    }
}

// A server restarted, or made to listen again, while its pool holds one of
// the program's sockets prepared, from outside any handler and from a served
// socket's DataAvailable handler: the new pool takes that socket back, listed
// once, keeps it after the change ends, and serves the next client with it;
// AddSocket is asked no more often from the handler than from outside.
TEST_F(ServerSocketReuseTest, ARestartedPoolTakesBackWhatTheLastPoolLetGoOnce) {
  enum Reach { kOutside, kData };
  for (bool stopsFirst : {true, false}) {
    int outsideAsks = -1;
    for (Reach reach : {kOutside, kData}) {
      SCOPED_TRACE(std::string(reach == kOutside ? "outside any handler" : "DataAvailable") +
                   (stopsFirst ? ", restarts" : ", listens again"));
      gConnected.clear();
      gMade = gDestroyed = 0;
      ProgramSockets mine;
      int asks = 0;
      gOnAdd = [&](RuntimeObject*) {
        ++asks;
        return mine.Hand();
      };
      RuntimeObject* server = NewServer(1, 20);
      const int client = ConnectClient(ServerSocketPortGetter(server, 0));
      ASSERT_EQ(3, send(client, "hi\n", 3, 0));
      EXPECT_EQ(Shown(ReadLineFrom(client)), "re:hi\n");
      // The first socket serves the client; the pool prepared a second one.
      ASSERT_TRUE(PollUntil([&] { return mine.mine.size() == 2 && Available(server, mine.mine[1]); }));
      RuntimeObject* const prepared = mine.mine[1];
      int listedAfterRestart = -1;
      int acts = 0;
      auto restart = [&](RuntimeObject*) {
        if (acts++ > 0) return;
        RestartServer(server, stopsFirst);
        listedAfterRestart = 0;
        ServerSocketPool* pool = NativeOf(server)->mPool;
        for (uint32_t i = 0; pool && i < pool->mAvailable.size(); ++i)
          listedAfterRestart += pool->mAvailable[i] == prepared;
      };
      const int asksBefore = asks;
      if (reach == kData) {
        gOnData = restart;
        ASSERT_EQ(4, send(client, "hey\n", 4, 0));
      } else {
        restart(nullptr);
      }
      ASSERT_TRUE(PollUntil([&] { return acts > 0; }));
      gOnData = nullptr;
      // A pool short of sockets asks again at its next poll.
      PollSocketsOnce(false);
      PollSocketsOnce(false);
      const int asked = asks - asksBefore;
      EXPECT_EQ(listedAfterRestart, 1) << "the socket the last pool let go of, in the new pool";
      EXPECT_TRUE(Available(server, prepared)) << "kept once the change ended";
      EXPECT_EQ(mine.mine.size(), 2u);
      if (reach == kOutside) outsideAsks = asked;
      else EXPECT_EQ(asked, outsideAsks) << "AddSocket asked from the handler";
      const int next = ConnectClient(ServerSocketPortGetter(server, 0));
      ASSERT_EQ(4, send(next, "new\n", 4, 0));
      EXPECT_EQ(Shown(ReadLineFrom(next)), "re:new\n");
      ASSERT_FALSE(gConnected.empty());
      EXPECT_EQ(gConnected.back(), prepared);
      close(client);
      close(next);
      ServerSocketClose(server);
      RuntimeUnlockObject(server);
      gOnAdd = nullptr;
      mine.CloseAll();
      EXPECT_TRUE(PollUntil([&] { return gDestroyed == gMade; })) << gDestroyed << " of " << gMade << " went";
    }
  }
}

// A socket in use, handed back by AddSocket, is not listed in the pool: a
// client handed it would take it from what it does. Every use lists the
// socket for polling, and a socket that is not in use (new, or closed by the
// program or after an error) is listed.
TEST_F(ServerSocketReuseTest, AddSocketListsNoSocketInUse) {
  PythonPeer echo(kEchoServer);
  RuntimeObject* other = NewServer(2, 20);
  ASSERT_TRUE(PollUntil([&] { return gMade >= 12; }));
  struct Shape {
    const char* name;
    std::function<RuntimeObject*()> make;  // with the program's own reference
    bool inUse;
  };
  auto connectedTo = [&](int port) {
    RuntimeObject* o = NewServed();
    string address("127.0.0.1");
    stringSetter(o, int32_t(offsetof(TCPSocketObject, address)), address.Storage());
    SocketPortSetter(o, 0, port);
    SocketConnect(o);
    return o;
  };
  std::vector<int> clients;
  auto handedByOther = [&] {
    const size_t before = gConnected.size();
    clients.push_back(ConnectClient(ServerSocketPortGetter(other, 0)));
    PollUntil([&] { return gConnected.size() > before; });
    RuntimeObject* o = gConnected.back();
    RuntimeLockObject(o);
    return o;
  };
  const Shape shapes[] = {
      {"connecting", [&] { return connectedTo(echo.Port()); }, true},
      {"connected",
       [&] {
         RuntimeObject* o = connectedTo(echo.Port());
         PollUntil([&] { return SocketIsConnected(o, 0) != 0; });
         return o;
       },
       true},
      {"listening",
       [&] {
         RuntimeObject* o = NewServed();
         SocketListen(o);
         return o;
       },
       true},
      {"prepared in another pool",
       [&] {
         RuntimeObject* o = NativeOf(other)->mPool->mAvailable[0];
         RuntimeLockObject(o);
         return o;
       },
       true},
      {"serving a client of another pool", handedByOther, true},
      {"new", [&] { return NewServed(); }, false},
      {"closed by the program",
       [&] {
         RuntimeObject* o = connectedTo(echo.Port());
         PollUntil([&] { return SocketIsConnected(o, 0) != 0; });
         socketClose(o);
         return o;
       },
       false},
      {"closed after an error",
       [&] {
         RuntimeObject* o = handedByOther();
         Reset(clients.back());
         clients.back() = -1;
         PollUntil([&] { return StreamOf(o)->Handle() < 0; });
         return o;
       },
       false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    RuntimeObject* handed = shape.make();
    ASSERT_NE(handed, nullptr);
    TCPSocketPosix* native = StreamOf(handed);
    const int32_t descriptor = native->Handle();
    TCPSocket* const listener = native->mListener;
    TCPSocket* const preparedFor = native->mPreparedFor;
    gOnAdd = [&](RuntimeObject*) {
      RuntimeLockObject(handed);
      return handed;
    };
    RuntimeObject* server = NewServer(1, 5);
    PollSocketsOnce(false);
    gOnAdd = nullptr;
    EXPECT_EQ(Available(server, handed), !shape.inUse);
    if (shape.inUse) {
      EXPECT_EQ(native->Handle(), descriptor);
      EXPECT_EQ(native->mListener, listener);
      EXPECT_EQ(native->mPreparedFor, preparedFor);
      EXPECT_EQ(Listings(native), 1);
    }
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    if (shape.inUse && preparedFor == nullptr) socketClose(handed);
    RuntimeUnlockObject(handed);
  }
  for (int fd : clients)
    if (fd >= 0) close(fd);
  ServerSocketClose(other);
  RuntimeUnlockObject(other);
}

}  // namespace server_socket_reuse_test
