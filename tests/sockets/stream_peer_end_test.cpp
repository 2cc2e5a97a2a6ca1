// A client that sends its request and then its end (it shuts down its sending
// side, as line tools and one-request clients do), against the language
// TCPSocket and IPCSocket serving one connection (listening themselves, or
// handed it by a ServerSocket's pool): the reply the program writes
// from Connected or from DataAvailable reaches the client whole, whatever its
// size, before the connection ends; the end is told once (error 102), after
// the request was announced, and the request stays readable after it. A client
// that resets instead ends the reply with 102 at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/ipc/IPCSocketClass.h"

namespace stream_peer_end_test {

using namespace socket_test_support;

std::function<void(RuntimeObject*)> gOnConnected, gOnData;
std::vector<std::string> gEvents;
// The socket that serves the client, held by the test from its Connected on.
RuntimeObject* gServed = nullptr;

// The error code each kind of object reports.
int32_t (*gLastError)(RuntimeObject*, int32_t) = nullptr;

void OnConnected(RuntimeObject* o) {
  gEvents.push_back("Connected");
  RuntimeLockObject(o);
  gServed = o;
  if (gOnConnected) gOnConnected(o);
}
void OnData(RuntimeObject* o) {
  gEvents.push_back("DataAvailable");
  if (gOnData) gOnData(o);
}
void OnError(RuntimeObject* o) { gEvents.push_back("Error " + std::to_string(gLastError(o, 0))); }

ObjectDefinition* DefinitionOf(const char* name, ObjectDefinition* base) {
  ObjectDefinition* definition = test_definitions::NewDefinition(name, base);
  definition->objectSize = base->objectSize;
  test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&OnConnected));
  test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnData));
  test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnError));
  return definition;
}

// One kind of stream object, reached through its language entry points: a
// TCPSocket or an IPCSocket that listens and becomes the connection, or a
// TCPSocket a ServerSocket's pool hands the connection.
struct Transport {
  const char* name;
  bool local;
  bool pooled;
  ObjectDefinition* (*definition)();
  void (*write)(RuntimeObject*, stringStorage*);
  stringStorage* (*readAll)(RuntimeObject*, RuntimeObject*);
  int32_t (*lastError)(RuntimeObject*, int32_t);
  void (*close)(RuntimeObject*);
};

const Transport kTransports[] = {
    {"TCPSocket", false, false,
     [] {
       static ObjectDefinition* d = DefinitionOf("PeerEndStream", GetTCPSocketDefinition());
       return d;
     },
     SocketWrite, SocketReadAll, socketLastErrorCode, socketClose},
    {"IPCSocket", true, false,
     [] {
       static ObjectDefinition* d = DefinitionOf("PeerEndLocal", GetIPCSocketDefinition());
       return d;
     },
     IPCSocketWrite, IPCSocketReadAll, IPCSocketLastErrorGetter, IPCSocketClose},
    {"ServerSocket's TCPSocket", false, true,
     [] {
       static ObjectDefinition* d = DefinitionOf("PeerEndStream", GetTCPSocketDefinition());
       return d;
     },
     SocketWrite, SocketReadAll, socketLastErrorCode, socketClose},
};

RuntimeObject* AddServedSocket(RuntimeObject*) { return ObjectDefinition::NewInstance(kTransports[2].definition()); }

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("PeerEndServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&AddServedSocket));
    return definition;
  }();
  return d;
}

std::string ReadAllOf(const Transport& t, RuntimeObject* o) {
  string got = string::Adopt(t.readAll(o, nullptr));
  return got.IsEmpty() ? std::string() : Text(got);
}

// Replies are made once as runtime strings: a copy of megabytes per case
// costs more than the case.
void WriteTo(const Transport& t, RuntimeObject* o, const string& data) { t.write(o, data.Storage()); }

class StreamPeerEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    mPath = "/tmp/vq-peer-end-" + std::to_string(getpid());
    unlink(mPath.c_str());
  }
  void TearDown() override {
    gOnConnected = gOnData = nullptr;
    gEvents.clear();
    unlink(mPath.c_str());
  }

  // The object listening for one client, and that client connected to it.
  RuntimeObject* Serve(const Transport& t, int* client) {
    gLastError = t.lastError;
    RuntimeObject* o = ObjectDefinition::NewInstance(t.pooled ? ServerDefinition() : t.definition());
    if (t.pooled) {
      ServerSocketPortSetter(o, 0, 0);
      ServerSocketListen(o);
      *client = ConnectClient(ServerSocketPortGetter(o, 0));
    } else if (t.local) {
      string path(mPath.c_str());
      stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), path.Storage());
      IPCSocketListen(o);
      *client = socket(AF_UNIX, SOCK_STREAM, 0);
      struct sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      snprintf(address.sun_path, sizeof address.sun_path, "%s", mPath.c_str());
      EXPECT_EQ(connect(*client, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
    } else {
      SocketPortSetter(o, 0, 0);
      SocketListen(o);
      *client = ConnectClient(SocketPortGetter(o, 0));
    }
    return o;
  }

  // Closes the served socket and the listener, and lets both go.
  static void EndServing(const Transport& t, RuntimeObject* o) {
    if (gServed) {
      t.close(gServed);
      RuntimeUnlockObject(gServed);
      gServed = nullptr;
    }
    if (t.pooled) ServerSocketClose(o);
    else t.close(o);
    RuntimeUnlockObject(o);
  }

  static int ErrorsHeard() {
    int count = 0;
    for (const std::string& e : gEvents) count += e.compare(0, 6, "Error ") == 0;
    return count;
  }

  std::string mPath;
};

TEST_F(StreamPeerEndTest, TheReplyReachesAClientThatSentItsEndWhole) {
  std::string pattern(4u << 20, '\0');
  for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = char('a' + (i * 7 + i / 4096) % 26);
  const std::string request = "GET /\n";
  const uint32_t sizes[] = {1000u, 65536u + 1, 300000u, 4u << 20};
  std::vector<string> replies;
  for (uint32_t size : sizes) replies.emplace_back(pattern.data(), size, kEncodingASCII);
  for (const Transport& t : kTransports)
    for (bool fromConnected : {false, true})
      for (size_t k = 0; k < replies.size(); ++k) {
        const uint32_t size = sizes[k];
        SCOPED_TRACE(std::string(t.name) + (fromConnected ? ", Connected, " : ", DataAvailable, ") +
                     std::to_string(size) + " bytes");
        const string& reply = replies[k];
        // The request is left unread by the handlers.
        (fromConnected ? gOnConnected : gOnData) = [&](RuntimeObject* o) { WriteTo(t, o, reply); };
        int client = -1;
        RuntimeObject* o = Serve(t, &client);
        ASSERT_GE(client, 0);
        ASSERT_EQ(send(client, request.data(), request.size(), 0), ssize_t(request.size()));
        ASSERT_EQ(shutdown(client, SHUT_WR), 0);
        std::string got;
        EXPECT_TRUE(ReadToEnd(client, &got));
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(pattern.compare(0, size, got) == 0);
        // The end is told once, after the request was announced.
        ASSERT_TRUE(PollUntil([&] { return ErrorsHeard() > 0; }));
        EXPECT_EQ(gEvents, (std::vector<std::string>{"Connected", "DataAvailable", "Error 102"}));
        ASSERT_NE(gServed, nullptr);
        EXPECT_EQ(ReadAllOf(t, gServed), request);
        close(client);
        EndServing(t, o);
        gOnConnected = gOnData = nullptr;
        gEvents.clear();
      }
}

// The reply is far larger than the buffers on the way; the client reads a
// megabyte of it (more than one poll sends: the sending went on after the
// end), then resets (TCP) or closes with bytes unread (local): the send
// fails, 102 is told, and the request is still readable.
TEST_F(StreamPeerEndTest, AClientThatResetsEndsTheReplyWith102) {
  const uint32_t size = 16u << 20;
  const string reply(std::string(size, 'r').data(), size, kEncodingASCII);
  const std::string request = "GET /\n";
  for (const Transport& t : kTransports) {
    SCOPED_TRACE(t.name);
    gOnData = [&](RuntimeObject* o) { WriteTo(t, o, reply); };
    int client = -1;
    RuntimeObject* o = Serve(t, &client);
    ASSERT_GE(client, 0);
    ASSERT_EQ(send(client, request.data(), request.size(), 0), ssize_t(request.size()));
    ASSERT_EQ(shutdown(client, SHUT_WR), 0);
    size_t taken = 0;
    bool ended = false;
    PollUntil([&] {
      char buffer[65536];
      ssize_t n = recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) taken += size_t(n);
      ended = n == 0;
      return ended || taken >= (1u << 20);
    });
    ASSERT_FALSE(ended) << "after " << taken << " bytes";
    struct linger reset = {1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(client);
    ASSERT_TRUE(PollUntil([&] { return ErrorsHeard() > 0; }));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Connected", "DataAvailable", "Error 102"}));
    ASSERT_NE(gServed, nullptr);
    EXPECT_EQ(ReadAllOf(t, gServed), request);
    EndServing(t, o);
    gOnData = nullptr;
    gEvents.clear();
  }
}

// After the client's end the socket reads no more: a client that sent its end
// and reads nothing holds the reply queued, and the passes made meanwhile do
// not meet that end again (each would be a receive of nothing, and the loop
// would find the descriptor ready at every turn). The end is met once, and
// told once the client has read the reply at last; also when the program
// stood still (its socket events held back, as in the debugger) while the
// request and the end came: the request is announced first when it goes on,
// and the reply its handler writes then goes out whole before the end is told.
int gEndsMet = 0;
ssize_t CountingReceive(int fd, void* buffer, size_t length, int flags) {
  ssize_t n = recv(fd, buffer, length, flags);
  if (n == 0) ++gEndsMet;
  return n;
}

TEST_F(StreamPeerEndTest, TheEndIsMetOnceAndToldAfterTheReply) {
  TableGuard guard;
  gSocketFunctions.recv = CountingReceive;
  const uint32_t size = 4u << 20;
  const string reply(std::string(size, 'w').data(), size, kEncodingASCII);
  const std::string request = "GET /\n";
  for (bool heldBack : {false, true})
    for (const Transport& t : kTransports) {
      SCOPED_TRACE(std::string(t.name) + (heldBack ? ", events held back" : ""));
      gEndsMet = 0;
      gOnData = [&](RuntimeObject* o) { WriteTo(t, o, reply); };
      int client = -1;
      RuntimeObject* o = Serve(t, &client);
      ASSERT_GE(client, 0);
      if (heldBack) SuspendSocketEvents();
      EXPECT_EQ(send(client, request.data(), request.size(), 0), ssize_t(request.size()));
      EXPECT_EQ(shutdown(client, SHUT_WR), 0);
      const bool met = PollUntil([&] { return gEndsMet > 0; });
      for (int pass = 0; pass < 100; ++pass) PollSockets(false);
      const int endsMet = gEndsMet, errors = ErrorsHeard();
      if (heldBack) ResumeSocketEvents();
      ASSERT_TRUE(met);
      EXPECT_EQ(endsMet, 1);
      EXPECT_EQ(errors, 0);
      std::string got;
      EXPECT_TRUE(ReadToEnd(client, &got));
      EXPECT_EQ(got.size(), size);
      ASSERT_TRUE(PollUntil([&] { return ErrorsHeard() > 0; }));
      EXPECT_EQ(gEvents, (std::vector<std::string>{"Connected", "DataAvailable", "Error 102"}));
      EXPECT_EQ(gEndsMet, 1);
      close(client);
      EndServing(t, o);
      gOnData = nullptr;
      gEvents.clear();
    }
}

// The DataAvailable handler answers the first part of the request with a
// reply far larger than the buffers on the way and Flushes it; the client
// sends the rest of its request and its end while it reads the reply. The
// reply arrives whole, every byte of the request is read by a DataAvailable
// handler, and the end is told last.
TEST_F(StreamPeerEndTest, TheRestOfARequestAndItsEndComeWhileTheReplyIsFlushed) {
  const uint32_t size = 4u << 20;
  const string reply(std::string(size, 'f').data(), size, kEncodingASCII);
  for (const Transport& t : kTransports) {
    if (t.pooled) continue;
    SCOPED_TRACE(t.name);
    std::string heard;
    bool answered = false;
    gOnData = [&](RuntimeObject* o) {
      heard += ReadAllOf(t, o);
      if (answered) return;
      answered = true;
      WriteTo(t, o, reply);
      (t.local ? IPCSocketFlush : TCPSocketFlush)(o);
    };
    int client = -1;
    RuntimeObject* o = Serve(t, &client);
    ASSERT_GE(client, 0);
    // The client reads in a thread of its own: Flush waits inside the handler.
    std::string got;
    bool ended = false;
    std::atomic<bool> done{false};
    std::thread asking([&] {
      EXPECT_EQ(send(client, "GET ", 4, 0), 4);
      char buffer[65536];
      for (ssize_t n; (n = recv(client, buffer, sizeof buffer, 0)) > 0;) {
        if (got.empty()) {
          EXPECT_EQ(send(client, "/\n", 2, 0), 2);
          EXPECT_EQ(shutdown(client, SHUT_WR), 0);
        }
        got.append(buffer, size_t(n));
      }
      ended = true;
      done = true;
    });
    if (!PollUntil([&] { return done.load(); })) {
      ADD_FAILURE() << "the reply never ended";
      shutdown(client, SHUT_RDWR);  // so that the reading thread ends rather than the test hanging
    }
    asking.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(got.size(), size);
    ASSERT_TRUE(PollUntil([&] { return ErrorsHeard() > 0; }));
    EXPECT_EQ(heard, "GET /\n");
    EXPECT_EQ(gEvents.back(), "Error 102");
    EXPECT_EQ(ErrorsHeard(), 1);
    close(client);
    EndServing(t, o);
    gOnData = nullptr;
    gEvents.clear();
  }
}

}  // namespace stream_peer_end_test
