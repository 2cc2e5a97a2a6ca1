// Flush of a TCPSocket or an IPCSocket to a peer that reads nothing, beside
// an echo connection: while Flush waits, the echo connection is served (its
// DataAvailable handler answers from inside the wait); Flush returns once the
// peer has read everything, or once the peer resets, with 102 and nothing
// left queued. Flush is called by the program's code between turns, from
// the flushing socket's own Connected handler while the loop turns, and on a
// language thread while the main thread turns the loop.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/threads/RuntimeThread.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/ipc/IPCSocketClass.h"
#include "support/LanguageThreads.h"

namespace stream_flush_test {

using namespace socket_test_support;

// The stalled side: takes the program's connection and reads nothing until
// the program's first bytes arrive (Write sends nothing, so Flush has begun);
// then sends "ping" on the echo connection and notes what comes back (nothing,
// after its patience, when no echo came); then reads every byte, or resets.
struct StalledPeer {
  int listener = -1;
  int echo = -1;
  uint32_t size = 0;
  bool resets = false;
  std::string echoed;
  uint32_t received = 0;
  // The program's connection; a peer that read everything keeps it open (the
  // test closes it), so that its end cannot come before Flush returns.
  int c = -1;
  std::atomic<bool> done{false};

  void Run() {
    Serve();
    done = true;
  }

  void Serve() {
    c = accept(listener, nullptr, nullptr);
    struct pollfd first = {c, POLLIN, 0};
    poll(&first, 1, kPatienceMilliseconds);
    send(echo, "ping", 4, MSG_NOSIGNAL);
    for (char buffer[4]; echoed.size() < 4;) {
      struct pollfd p = {echo, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) break;
      ssize_t n = recv(echo, buffer, 4 - echoed.size(), 0);
      if (n <= 0) break;
      echoed.append(buffer, size_t(n));
    }
    if (resets) {
      struct linger reset = {1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
      static char buffer[1 << 20];
      for (ssize_t n; received < size && (n = recv(c, buffer, sizeof buffer, 0)) > 0;) received += uint32_t(n);
      return;
    }
    close(c);
    c = -1;
  }
};

bool gInFlush = false;
bool gEchoedInFlush = false;
std::function<void(RuntimeObject*)> gOnConnected, gOnError;

// The echo connection: answers what it reads, noting whether a Flush was waiting.
void Echo(RuntimeObject* o) {
  string got = string::Adopt(SocketReadAll(o, nullptr));
  if (got.IsEmpty()) return;
  if (gInFlush) gEchoedInFlush = true;
  SocketWrite(o, got.Storage());
}
void OnConnected(RuntimeObject* o) {
  if (gOnConnected) gOnConnected(o);
}
void OnError(RuntimeObject* o) {
  if (gOnError) gOnError(o);
}

ObjectDefinition* EchoDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("FlushTestEcho", GetTCPSocketDefinition());
    definition->objectSize = GetTCPSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&Echo));
    return definition;
  }();
  return d;
}

template <ObjectDefinition* (*Base)()>
ObjectDefinition* FlushingDefinition(const char* name) {
  static ObjectDefinition* d = [name] {
    ObjectDefinition* definition = test_definitions::NewDefinition(name, Base());
    definition->objectSize = Base()->objectSize;
    test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
    return definition;
  }();
  return d;
}

// Who calls Flush: the program's code between turns, the flushing socket's
// own Connected handler, or a language thread other than the main one.
enum class Caller { kProgram, kConnected, kThread };
const char* const kCallerNames[] = {", from the program", ", from Connected", ", on a thread"};

std::function<void()> gThreadFlush;
void FlushOnThread(RuntimeObject*) { gThreadFlush(); }

// The flushing kind of object, through its language entry points.
struct Transport {
  const char* name;
  bool local;
  ObjectDefinition* (*definition)();
  void (*write)(RuntimeObject*, stringStorage*);
  void (*flush)(RuntimeObject*);
  int32_t (*lastError)(RuntimeObject*, int32_t);
  int32_t (*bytesLeft)(RuntimeObject*, int32_t);
  void (*close)(RuntimeObject*);
};

const Transport kTransports[] = {
    {"TCPSocket", false, [] { return FlushingDefinition<GetTCPSocketDefinition>("FlushTestStream"); }, SocketWrite,
     TCPSocketFlush, socketLastErrorCode, TCPSocketBytesLeftToSend, socketClose},
    {"IPCSocket", true, [] { return FlushingDefinition<GetIPCSocketDefinition>("FlushTestLocal"); }, IPCSocketWrite,
     IPCSocketFlush, IPCSocketLastErrorGetter, IPCSocketBytesLeftToSend, IPCSocketClose},
};

// A raw listener of the transport's kind: on the path (local) or on a port of 127.0.0.1.
int PeerListener(const Transport& t, const std::string& path, int* port) {
  int listener = -1;
  if (t.local) {
    unlink(path.c_str());
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(listener, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
      close(listener);
      return -1;
    }
  } else {
    listener = BoundLoopbackSocket(SOCK_STREAM, port);
  }
  if (listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

// Connects the object to a PeerListener of its kind.
void ConnectTo(const Transport& t, RuntimeObject* o, const std::string& path, int port) {
  if (t.local) {
    string text(path.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), text.Storage());
    IPCSocketConnect(o);
  } else {
    string address("127.0.0.1");
    stringSetter(o, int32_t(offsetof(TCPSocketObject, address)), address.Storage());
    SocketPortSetter(o, 0, port);
    SocketConnect(o);
  }
}

TEST(StreamFlushTest, FlushToAStalledPeerServesTheOtherSockets) {
  InitSocketLayer();
  const uint32_t size = 16u << 20;
  const std::string path = "/tmp/vq-flush-" + std::to_string(getpid());
  // One string for every case: a copy of its megabytes each time costs more than the case.
  const string data(std::string(size, 'f').data(), size, kEncodingASCII);
  for (const Transport& t : kTransports)
    for (Caller caller : {Caller::kProgram, Caller::kConnected, Caller::kThread})
      for (bool resets : {false, true}) {
        SCOPED_TRACE(std::string(t.name) + kCallerNames[int(caller)] +
                     (resets ? ", the peer resets" : ", the peer reads at last"));
        unlink(path.c_str());
        RuntimeObject* echo = ObjectDefinition::NewInstance(EchoDefinition());
        SocketPortSetter(echo, 0, 0);
        SocketListen(echo);
        StalledPeer peer;
        peer.size = size;
        peer.resets = resets;
        int stalledPort = 0;
        peer.listener = PeerListener(t, path, &stalledPort);
        ASSERT_GE(peer.listener, 0);
        peer.echo = ConnectClient(SocketPortGetter(echo, 0));
        ASSERT_GE(peer.echo, 0);
        std::thread stalled([&peer] { peer.Run(); });
        RuntimeObject* o = ObjectDefinition::NewInstance(t.definition());
        int32_t errorAfter = -1, leftAfter = -1;
        bool flushed = false;
        auto writeAndFlush = [&](RuntimeObject* s) {
          t.write(s, data.Storage());
          gInFlush = true;
          t.flush(s);
          gInFlush = false;
          errorAfter = t.lastError(s, 0);
          leftAfter = t.bytesLeft(s, 0);
          flushed = true;
        };
        if (caller == Caller::kConnected) gOnConnected = writeAndFlush;
        ConnectTo(t, o, path, stalledPort);
        if (caller == Caller::kConnected) {
          while (!flushed) DoOneEvent(true);
        } else {
          EXPECT_TRUE(PollUntil([&] { return t.local ? IPCSocketIsConnected(o, 0) != 0 : SocketIsConnected(o, 0) != 0; }));
          if (caller == Caller::kProgram) writeAndFlush(o);
        }
        if (caller == Caller::kThread) {
          // The main thread turns the loop meanwhile, as it does between events.
          gThreadFlush = [&] { writeAndFlush(o); };
          RuntimeObject* thread = language_threads::NewThread(FlushOnThread);
          threadRun(thread);
          EXPECT_TRUE(PollUntil([&] {
            DoOneEvent(false);
            return ThreadGetState(thread, 0) == 4;
          }));
          RuntimeUnlockObject(thread);
          gThreadFlush = nullptr;
        }
        // The loop turns until the peer is done: a Flush that returned with
        // bytes still queued leaves them to the loop.
        EXPECT_TRUE(PollUntil([&] { return peer.done.load(); }));
        stalled.join();
        EXPECT_TRUE(gEchoedInFlush);
        EXPECT_EQ(peer.echoed, "ping");
        if (!resets) EXPECT_EQ(peer.received, size);
        EXPECT_EQ(errorAfter, resets ? 102 : 0);
        EXPECT_EQ(leftAfter, 0);
        gOnConnected = nullptr;
        gEchoedInFlush = false;
        t.close(o);
        RuntimeUnlockObject(o);
        socketClose(echo);
        RuntimeUnlockObject(echo);
        close(peer.echo);
        close(peer.listener);
        if (peer.c >= 0) close(peer.c);
      }
  unlink(path.c_str());
}

// The peer resets while Flush waits, and the Error handler that hears it
// connects the socket again (to a second peer) and writes a greeting there:
// Flush ends with the connection it waited for, and the greeting, queued for
// the new connection, goes out to the second peer. The descriptor of the new
// connection may well have the old one's number.
TEST(StreamFlushTest, AConnectionStartedByAHandlerDuringFlushKeepsWhatItQueued) {
  InitSocketLayer();
  const uint32_t size = 16u << 20;
  const std::string path = "/tmp/vq-flush-" + std::to_string(getpid());
  const std::string againPath = path + "-again";
  const string data(std::string(size, 'f').data(), size, kEncodingASCII);
  for (const Transport& t : kTransports) {
    SCOPED_TRACE(t.name);
    int port = 0, againPort = 0;
    const int listener = PeerListener(t, path, &port);
    const int again = PeerListener(t, againPath, &againPort);
    ASSERT_GE(listener, 0);
    ASSERT_GE(again, 0);
    // Reads nothing; resets once the program's first bytes came (Flush has begun).
    std::thread resetting([listener] {
      int c = accept(listener, nullptr, nullptr);
      struct pollfd first = {c, POLLIN, 0};
      poll(&first, 1, kPatienceMilliseconds);
      struct linger reset = {1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(c);
    });
    RuntimeObject* o = ObjectDefinition::NewInstance(t.definition());
    int errors = 0;
    gOnError = [&](RuntimeObject* s) {
      if (errors++ > 0) return;
      ConnectTo(t, s, againPath, againPort);
      string greeting("hello");
      t.write(s, greeting.Storage());
    };
    ConnectTo(t, o, path, port);
    EXPECT_TRUE(PollUntil([&] { return t.local ? IPCSocketIsConnected(o, 0) != 0 : SocketIsConnected(o, 0) != 0; }));
    t.write(o, data.Storage());
    t.flush(o);
    resetting.join();
    EXPECT_EQ(errors, 1);
    const int served = accept(again, nullptr, nullptr);
    ASSERT_GE(served, 0);
    // Once the new connection holds nothing to send, the program closes it:
    // the second peer reads to the end what it was sent.
    EXPECT_TRUE(PollUntil([&] {
      const bool connected = t.local ? IPCSocketIsConnected(o, 0) != 0 : SocketIsConnected(o, 0) != 0;
      return connected && t.bytesLeft(o, 0) == 0;
    }));
    t.close(o);
    std::string got;
    EXPECT_TRUE(ReadToEnd(served, &got));
    EXPECT_EQ(got, "hello");
    gOnError = nullptr;
    RuntimeUnlockObject(o);
    close(served);
    close(listener);
    close(again);
  }
  unlink(path.c_str());
  unlink(againPath.c_str());
}

}  // namespace stream_flush_test
