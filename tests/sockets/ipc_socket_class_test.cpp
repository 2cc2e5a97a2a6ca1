// The language IPCSocket against Python AF_UNIX peers on temporary paths: data
// both ways with its events, the missing path, which side removes the file
// (and only the file it made, when the path changed since), Listen where a
// killed run left its socket file or where something else is at the path,
// Connect and Listen on a socket in use, Flush delivering everything (and
// ending when the peer goes), and a handler that lets the object go under the
// poll.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "sockets/ipc/IPCSocketClass.h"
#include "runtime/objects/GenericAccessors.h"

namespace ipc_socket_class_test {

using namespace socket_test_support;

std::vector<std::string> gIpcLog;
RuntimeObject* gDropOnData = nullptr;
std::function<void(RuntimeObject*)> gOnIpcError;

void IpcConnected(RuntimeObject*) { gIpcLog.push_back("Connected"); }
void IpcError(RuntimeObject* o) {
  gIpcLog.push_back("Error " + std::to_string(IPCSocketLastErrorGetter(o, 0)));
  if (gOnIpcError) gOnIpcError(o);
}
void IpcData(RuntimeObject* o) {
  gIpcLog.push_back("DataAvailable");
  if (gDropOnData == o) {
    gDropOnData = nullptr;
    RuntimeUnlockObject(o);  // the application's last reference
  }
}

// Answers what it reads with "re:" before it.
void IpcServeData(RuntimeObject* o) {
  string got = string::Adopt(IPCSocketReadAll(o, nullptr));
  std::string reply = "re:" + (got.IsEmpty() ? std::string() : Text(got));
  string text(reply.c_str(), uint32_t(reply.size()), kEncodingASCII);
  IPCSocketWrite(o, text.Storage());
}

ObjectDefinition* IpcDefinition(const char* name, void* onData) {
  ObjectDefinition* definition = test_definitions::NewDefinition(name, GetIPCSocketDefinition());
  definition->objectSize = GetIPCSocketDefinition()->objectSize;
  test_definitions::AddHandler(definition, "Connected", reinterpret_cast<void*>(&IpcConnected));
  test_definitions::AddHandler(definition, "DataAvailable", onData);
  test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&IpcError));
  return definition;
}

ObjectDefinition* IpcClientDefinition() {
  static ObjectDefinition* d = IpcDefinition("IPCSocketClassTestClient", reinterpret_cast<void*>(&IpcData));
  return d;
}

ObjectDefinition* IpcServerDefinition() {
  static ObjectDefinition* d = IpcDefinition("IPCSocketClassTestServer", reinterpret_cast<void*>(&IpcServeData));
  return d;
}

bool IpcLogged(const std::string& entry) {
  for (const std::string& e : gIpcLog)
    if (e == entry) return true;
  return false;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Echoes one connection at the path given; prints "ready" once listening.
constexpr const char* kUnixEcho = R"(
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print('ready')
c, _ = s.accept()
while True:
    d = c.recv(65536)
    if not d: break
    c.sendall(d)
print('closed')
import time; time.sleep(30)
)";

// Connects to the path, sends "hi", prints what comes back, then closes.
constexpr const char* kUnixClient = R"(
import socket, sys
print('ready')
c = socket.socket(socket.AF_UNIX); c.connect(sys.argv[1]); c.sendall(b'hi')
print(c.recv(100).decode()); c.close()
import time; time.sleep(30)
)";

// Echoes every connection at the path given; prints "ready" once listening.
constexpr const char* kUnixEchoEach = R"(
import socket, sys, threading
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); print('ready')
def serve(c):
    while True:
        d = c.recv(65536)
        if not d: break
        c.sendall(d)
while True:
    c, _ = s.accept(); threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

// Reads slowly until the end, then prints the count.
constexpr const char* kUnixSlowReader = R"(
import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print('ready')
c, _ = s.accept(); n = 0
while True:
    d = c.recv(16384)
    if not d: break
    n += len(d); time.sleep(0.002)
print(n)
)";

// Accepts, then closes without reading.
constexpr const char* kUnixCloser = R"(
import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print('ready')
c, _ = s.accept(); time.sleep(0.3); c.close(); print('closed')
time.sleep(30)
)";

class IPCSocketClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    gIpcLog.clear();
    gDropOnData = nullptr;
    gOnIpcError = nullptr;
    char pattern[] = "/tmp/ipc_socket_class_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    path = directory + "/s";
  }
  void TearDown() override {
    gOnIpcError = nullptr;
    unlink(path.c_str());
    rmdir(directory.c_str());
  }
  RuntimeObject* NewSocket(ObjectDefinition* definition) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    string p(path.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), p.Storage());
    return o;
  }
  std::string directory;
  std::string path;
};

TEST_F(IPCSocketClassTest, ClientExchangesDataAndItsCloseLeavesTheServersFile) {
  PythonPeer echo(kUnixEcho, {path});
  ASSERT_EQ(echo.FirstLine(), "ready");
  RuntimeObject* client = NewSocket(IpcClientDefinition());
  IPCSocketConnect(client);
  ASSERT_TRUE(PollUntil([&] { return IpcLogged("Connected"); }));
  EXPECT_EQ(IPCSocketIsConnected(client, 0), 1);
  EXPECT_EQ(IPCSocketEOF(client), 0);
  string ping("ping");
  IPCSocketWrite(client, ping.Storage());
  ASSERT_TRUE(PollUntil([&] { return IPCSocketBytesAvailable(client, 0) == 4; }));
  EXPECT_TRUE(IpcLogged("DataAvailable"));
  string got = string::Adopt(IPCSocketReadAll(client, nullptr));
  EXPECT_EQ(Text(got), "ping");
  IPCSocketClose(client);
  EXPECT_EQ(echo.ReadLine(kPatienceMilliseconds), "closed");
  EXPECT_TRUE(PathExists(path)) << "the client did not bind the path";
  RuntimeUnlockObject(client);
}

TEST_F(IPCSocketClassTest, ListenerBecomesTheConnectionAndItsCloseRemovesTheFile) {
  RuntimeObject* server = NewSocket(IpcServerDefinition());
  IPCSocketListen(server);
  ASSERT_TRUE(PathExists(path));
  PythonPeer client(kUnixClient, {path});
  EXPECT_EQ(client.ReadLineWhilePolling(kPatienceMilliseconds), "re:hi");
  EXPECT_TRUE(IpcLogged("Connected"));
  IPCSocketClose(server);
  EXPECT_FALSE(PathExists(path)) << "the side that bound the path removes it";
  RuntimeUnlockObject(server);
}

// Connect and Listen on a socket in use close it first, as the TCP classes
// do: the path is free to bind again, one descriptor is open, the socket is
// listed once and holds its object once (a connecting one holds it, Close
// gives it back), and it works in its new use.
TEST_F(IPCSocketClassTest, ConnectOrListenAgainClosesTheSocketInUseFirst) {
  struct Case {
    const char* name;
    bool listen;
    int32_t heldReferences;  // the application's, and a connecting socket's
  };
  const Case cases[] = {{"Connect", false, 2}, {"Listen", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gIpcLog.clear();
    std::unique_ptr<PythonPeer> server;
    if (!c.listen) {
      server.reset(new PythonPeer(kUnixEchoEach, {path}));
      ASSERT_EQ(server->FirstLine(), "ready");
    }
    RuntimeObject* o = NewSocket(c.listen ? IpcServerDefinition() : IpcClientDefinition());
    auto use = [&] { c.listen ? IPCSocketListen(o) : IPCSocketConnect(o); };
    use();
    const int descriptors = OpenDescriptors();
    use();
    use();
    TCPSocketPosix* native = reinterpret_cast<IPCSocketObject*>(o)->imp->mSocket;
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Listings(native), 1);
    EXPECT_EQ(o->refCount, c.heldReferences);
    if (c.listen) {
      PythonPeer client(kUnixClient, {path});
      EXPECT_EQ(client.ReadLineWhilePolling(kPatienceMilliseconds), "re:hi");
    } else {
      string ping("ping");
      IPCSocketWrite(o, ping.Storage());
      ASSERT_TRUE(PollUntil([&] { return IPCSocketBytesAvailable(o, 0) == 4; }));
      EXPECT_EQ(Text(string::Adopt(IPCSocketReadAll(o, nullptr))), "ping");
    }
    for (const std::string& entry : gIpcLog) EXPECT_EQ(entry.find("Error"), std::string::npos) << entry;
    IPCSocketClose(o);
    EXPECT_EQ(Listings(native), 0);
    EXPECT_EQ(o->refCount, 1);
    RuntimeUnlockObject(o);
    server.reset();
    unlink(path.c_str());
  }
}

// The identity of the file at a path: its device, inode and whether it is a
// socket; all zero when there is none.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool socket = false;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && socket == other.socket;
  }
};
FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  FileIdentity identity;
  if (lstat(path.c_str(), &st) != 0) return identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.socket = S_ISSOCK(st.st_mode);
  return identity;
}

std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[64];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
  }
  return text;
}

// A socket that listened on one path and is given another before it listens
// or connects again removes the file it made, by the path it bound, and
// nothing at the new path: a data file there stays as it was, and so does
// another program's socket, which a Connect then reaches. Closing afterwards
// removes nothing more.
TEST_F(IPCSocketClassTest, APathChangedAfterListeningLeavesTheFileAtTheNewPath) {
  struct Case {
    const char* name;
    bool listen;
    bool otherProgram;  // else a data file
  };
  const Case cases[] = {
      {"Listen, a data file", true, false},
      {"Listen, another program's socket", true, true},
      {"Connect, a data file", false, false},
      {"Connect, another program's socket", false, true},
  };
  const std::string other = directory + "/other";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gIpcLog.clear();
    RuntimeObject* o = NewSocket(IpcClientDefinition());
    IPCSocketListen(o);
    ASSERT_TRUE(IdentityOf(path).socket);
    std::unique_ptr<PythonPeer> program;
    if (c.otherProgram) {
      program.reset(new PythonPeer(kUnixEchoEach, {other}));
      ASSERT_EQ(program->FirstLine(), "ready");
    } else {
      FILE* file = fopen(other.c_str(), "wb");
      ASSERT_TRUE(file);
      fputs("kept", file);
      fclose(file);
    }
    const FileIdentity before = IdentityOf(other);
    string otherPath(other.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), otherPath.Storage());
    c.listen ? IPCSocketListen(o) : IPCSocketConnect(o);
    EXPECT_FALSE(PathExists(path)) << "the file the socket made is removed";
    EXPECT_TRUE(IdentityOf(other) == before) << "the file at the new path is the same";
    if (!c.otherProgram) {
      EXPECT_EQ(FileText(other), "kept");
    }
    if (c.listen || !c.otherProgram) {
      EXPECT_TRUE(PollUntil([&] { return !gIpcLog.empty(); }));
      ASSERT_FALSE(gIpcLog.empty());
      EXPECT_EQ(gIpcLog.back().find("Error"), 0u) << gIpcLog.back();
    } else {
      string ping("ping");
      IPCSocketWrite(o, ping.Storage());
      ASSERT_TRUE(PollUntil([&] { return IPCSocketBytesAvailable(o, 0) == 4; }));
      EXPECT_EQ(Text(string::Adopt(IPCSocketReadAll(o, nullptr))), "ping");
    }
    IPCSocketClose(o);
    EXPECT_TRUE(IdentityOf(other) == before) << "closing removes nothing more";
    if (!c.otherProgram) {
      EXPECT_EQ(FileText(other), "kept");
    }
    RuntimeUnlockObject(o);
    program.reset();
    unlink(other.c_str());
  }
}

// The file a listening socket made was removed and another put at its path
// (a data file, another program's socket) before the socket closes: the close
// leaves that file as it is.
TEST_F(IPCSocketClassTest, AFileThatReplacedTheBoundOneStaysWhenTheSocketCloses) {
  for (bool otherProgram : {false, true}) {
    SCOPED_TRACE(otherProgram ? "another program's socket" : "a data file");
    RuntimeObject* o = NewSocket(IpcClientDefinition());
    IPCSocketListen(o);
    ASSERT_TRUE(IdentityOf(path).socket);
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::unique_ptr<PythonPeer> program;
    if (otherProgram) {
      program.reset(new PythonPeer(kUnixEchoEach, {path}));
      ASSERT_EQ(program->FirstLine(), "ready");
    } else {
      FILE* file = fopen(path.c_str(), "wb");
      ASSERT_TRUE(file);
      fputs("kept", file);
      fclose(file);
    }
    const FileIdentity before = IdentityOf(path);
    IPCSocketClose(o);
    EXPECT_TRUE(IdentityOf(path) == before) << "the file now at the bound path stays";
    RuntimeUnlockObject(o);
    program.reset();
    unlink(path.c_str());
  }
}

// A child process listening on the path that echoes its first connection;
// it listens once the constructor returns, and the destructor ends it with
// SIGKILL, which leaves its socket file behind.
class UnixEchoChild {
 public:
  explicit UnixEchoChild(const std::string& socketPath) {
    int ready[2];
    if (pipe(ready) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      int listener = socket(AF_UNIX, SOCK_STREAM, 0);
      struct sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
      if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0)
        _exit(1);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      int connection = accept(listener, nullptr, nullptr);
      char buffer[256];
      ssize_t n;
      while ((n = read(connection, buffer, sizeof buffer)) > 0)
        if (write(connection, buffer, size_t(n)) != n) break;
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    mListening = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
  }
  ~UnixEchoChild() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  UnixEchoChild(const UnixEchoChild&) = delete;
  UnixEchoChild& operator=(const UnixEchoChild&) = delete;
  bool Listening() const { return mListening; }

 private:
  pid_t mPid = -1;
  bool mListening = false;
};

// What a client of the local socket at the path reads after sending the
// text, up to replyLength bytes, while the sockets are polled; empty when it
// cannot connect.
std::string ExchangeThrough(const std::string& socketPath, const std::string& text, size_t replyLength) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  std::string got;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, text.data(), text.size(), 0) == ssize_t(text.size())) {
    PollUntil([&] {
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 1) <= 0) return false;
      char buffer[64];
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      got.append(buffer, size_t(n));
      return got.size() >= replyLength;
    });
  }
  close(fd);
  return got;
}

// What Listen finds at its path. The socket file of a run that was killed
// (its process ended by SIGKILL, so nothing removed the file) is removed and
// the path bound again. A live listener of another process, a data file, a
// folder, a symbolic link to nothing and one to a killed run's socket file
// stay as they are (the file the link names too), the Listen fails with 105,
// and the live listener's one connection still goes to its client.
TEST_F(IPCSocketClassTest, ListenTakesOverOnlyTheSocketFileOfARunThatIsGone) {
  enum Kind { kKilledRun, kLiveListener, kDataFile, kFolder, kDanglingLink, kLinkToKilledRun };
  struct Case {
    const char* name;
    Kind kind;
  };
  const Case cases[] = {{"a killed run's socket", kKilledRun},
                        {"a live listener's socket", kLiveListener},
                        {"a data file", kDataFile},
                        {"a folder", kFolder},
                        {"a link to nothing", kDanglingLink},
                        {"a link to a killed run's socket", kLinkToKilledRun}};
  const std::string linked = directory + "/linked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gIpcLog.clear();
    std::unique_ptr<UnixEchoChild> live;
    switch (c.kind) {
      case kKilledRun: {
        UnixEchoChild killed(path);
        ASSERT_TRUE(killed.Listening());
        break;
      }
      case kLiveListener:
        live.reset(new UnixEchoChild(path));
        ASSERT_TRUE(live->Listening());
        break;
      case kDataFile: {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        fputs("kept", file);
        fclose(file);
        break;
      }
      case kFolder:
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        break;
      case kDanglingLink:
        ASSERT_EQ(symlink((directory + "/nowhere").c_str(), path.c_str()), 0);
        break;
      case kLinkToKilledRun: {
        UnixEchoChild killed(linked);
        ASSERT_TRUE(killed.Listening());
        ASSERT_EQ(symlink(linked.c_str(), path.c_str()), 0);
        break;
      }
    }
    const FileIdentity linkedBefore = IdentityOf(linked);
    ASSERT_TRUE(PathExists(path));
    ASSERT_EQ(IdentityOf(path).socket, c.kind == kKilledRun || c.kind == kLiveListener);
    const FileIdentity before = IdentityOf(path);
    RuntimeObject* server = NewSocket(IpcServerDefinition());
    IPCSocketListen(server);
    if (c.kind == kKilledRun) {
      EXPECT_EQ(IPCSocketLastErrorGetter(server, 0), 0);
      EXPECT_EQ(ExchangeThrough(path, "hi", 5), "re:hi") << "a client is served";
    } else {
      EXPECT_TRUE(PollUntil([&] { return !gIpcLog.empty(); }));
      ASSERT_FALSE(gIpcLog.empty());
      EXPECT_EQ(gIpcLog.front(), "Error 105");
      EXPECT_TRUE(IdentityOf(path) == before) << "what was at the path stays";
      if (c.kind == kLiveListener) {
        EXPECT_EQ(ExchangeThrough(path, "ping", 4), "ping") << "the live listener serves its client";
      }
      if (c.kind == kDataFile) {
        EXPECT_EQ(FileText(path), "kept");
      }
      if (c.kind == kLinkToKilledRun) {
        EXPECT_TRUE(IdentityOf(linked) == linkedBefore && linkedBefore.socket) << "the file linked to stays";
      }
    }
    IPCSocketClose(server);
    if (c.kind != kKilledRun) {
      EXPECT_TRUE(IdentityOf(path) == before) << "closing removes nothing";
    }
    RuntimeUnlockObject(server);
    live.reset();
    if (c.kind == kFolder) rmdir(path.c_str());
    else unlink(path.c_str());
    unlink(linked.c_str());
  }
}

// A socket that listened on a relative path removes the file it made there
// even after the working directory changed, and nothing that the same
// relative path names in the new one (another program's socket), whether it
// is closed or made to listen on another path.
TEST_F(IPCSocketClassTest, ARelativePathRemovesTheFileItMadeAfterTheWorkingDirectoryChanged) {
  struct Case {
    const char* name;
    bool listenAgain;  // else Close
  };
  const Case cases[] = {{"Close", false}, {"Listen on another path", true}};
  char* saved = getcwd(nullptr, 0);
  ASSERT_TRUE(saved);
  const std::string elsewhere = directory + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  PythonPeer program(kUnixEchoEach, {elsewhere + "/s"});
  ASSERT_EQ(program.FirstLine(), "ready");
  const FileIdentity theirs = IdentityOf(elsewhere + "/s");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    RuntimeObject* o = ObjectDefinition::NewInstance(IpcClientDefinition());
    string relative("s");
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), relative.Storage());
    IPCSocketListen(o);
    ASSERT_TRUE(IdentityOf(path).socket);
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
    if (c.listenAgain) {
      string other((directory + "/t").c_str());
      stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), other.Storage());
      IPCSocketListen(o);
      EXPECT_TRUE(PathExists(directory + "/t"));
    }
    IPCSocketClose(o);
    EXPECT_FALSE(PathExists(path)) << "the file the socket made is removed";
    EXPECT_FALSE(PathExists(directory + "/t"));
    EXPECT_TRUE(IdentityOf(elsewhere + "/s") == theirs) << "the other program's socket stays";
    RuntimeUnlockObject(o);
  }
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
  unlink((elsewhere + "/s").c_str());
  rmdir(elsewhere.c_str());
}

TEST_F(IPCSocketClassTest, EmptyPathFiresError106AndMakesNoSocket) {
  for (bool listen : {false, true}) {
    gIpcLog.clear();
    RuntimeObject* o = ObjectDefinition::NewInstance(IpcClientDefinition());
    if (listen) IPCSocketListen(o);
    else IPCSocketConnect(o);
    EXPECT_EQ(gIpcLog, std::vector<std::string>{"Error 106"}) << listen;
    EXPECT_EQ(IPCSocketLastErrorGetter(o, 0), 106);
    EXPECT_EQ(IPCSocketHadError(o), 1);
    EXPECT_EQ(IPCSocketGetHandle(o, 0), -1) << "no descriptor was made";
    RuntimeUnlockObject(o);
  }
}

// An Error handler that connects or listens again where that fails at once
// (no path, nobody at the path) hears each failure after it returns, at a
// later poll: never from inside itself, however long it keeps trying; a good
// start after that connects.
TEST_F(IPCSocketClassTest, AnErrorHandlerWhoseNewStartFailsAtOnceHearsItAfterItReturns) {
  struct Case {
    const char* name;
    bool listen;
    bool emptyPath;
  } cases[] = {{"listen with no path", true, true},
               {"connect with no path", false, true},
               {"connect where nobody listens", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* o = ObjectDefinition::NewInstance(IpcClientDefinition());
    const std::string failing = c.emptyPath ? std::string() : directory + "/nobody";
    string failingPath(failing.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), failingPath.Storage());
    auto start = [&](RuntimeObject* s) { c.listen ? IPCSocketListen(s) : IPCSocketConnect(s); };
    int errors = 0, depth = 0, deepest = 0;
    bool retry = true;
    gOnIpcError = [&](RuntimeObject* s) {
      ++errors;
      deepest = std::max(deepest, ++depth);
      if (retry && errors < 40) start(s);  // a bound, so that a recursion fails the test instead of the stack
      --depth;
    };
    start(o);
    EXPECT_TRUE(PollUntil([&] { return errors >= 5; }, 2000)) << errors << " errors";
    EXPECT_EQ(deepest, 1) << "an error delivered inside the handler that caused it";
    retry = false;
    PollUntil([] { return false; }, 20);
    const int errorsBefore = errors;
    string good(path.c_str());
    stringSetter(o, int32_t(offsetof(IPCSocketObject, path)), good.Storage());
    int peer = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (c.listen) {
      IPCSocketListen(o);
      ASSERT_EQ(0, connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address));
    } else {
      ASSERT_EQ(0, bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address));
      ASSERT_EQ(0, listen(peer, 1));
      IPCSocketConnect(o);
    }
    EXPECT_TRUE(PollUntil([&] { return IPCSocketIsConnected(o, 0) == 1; }));
    EXPECT_EQ(errors, errorsBefore);
    gOnIpcError = nullptr;
    IPCSocketClose(o);
    RuntimeUnlockObject(o);
    close(peer);
    unlink(path.c_str());
  }
}

TEST_F(IPCSocketClassTest, FlushDeliversEverythingAndEndsWhenThePeerGoes) {
  {
    PythonPeer reader(kUnixSlowReader, {path});
    RuntimeObject* client = NewSocket(IpcClientDefinition());
    IPCSocketConnect(client);
    ASSERT_TRUE(PollUntil([&] { return IpcLogged("Connected"); }));
    const size_t size = 1 << 20;
    std::string big(size, 'q');
    string data(big.data(), uint32_t(big.size()), kEncodingASCII);
    IPCSocketWrite(client, data.Storage());
    IPCSocketFlush(client);
    EXPECT_EQ(IPCSocketBytesLeftToSend(client, 0), 0);
    IPCSocketClose(client);
    EXPECT_EQ(reader.ReadLine(kPatienceMilliseconds), std::to_string(size)) << "every byte arrived";
    RuntimeUnlockObject(client);
  }
  unlink(path.c_str());
  gIpcLog.clear();
  PythonPeer closer(kUnixCloser, {path});
  RuntimeObject* client = NewSocket(IpcClientDefinition());
  IPCSocketConnect(client);
  ASSERT_TRUE(PollUntil([&] { return IpcLogged("Connected"); }));
  std::string big(8 << 20, 'r');
  string data(big.data(), uint32_t(big.size()), kEncodingASCII);
  IPCSocketWrite(client, data.Storage());
  IPCSocketFlush(client);  // returns once the peer has gone
  EXPECT_EQ(IPCSocketIsConnected(client, 0), 0);
  EXPECT_TRUE(IpcLogged("Error 102"));
  RuntimeUnlockObject(client);
}

// A connecting socket's listing holds the object, so the handler's drop leaves
// it alive until the connection ends; then the error close frees it inside the
// poll, with nothing touched after.
TEST_F(IPCSocketClassTest, DataHandlerDroppingTheLastReferenceIsSafe) {
  auto echo = std::make_unique<PythonPeer>(kUnixEcho, std::vector<std::string>{path});
  RuntimeObject* client = NewSocket(IpcClientDefinition());
  IPCSocketConnect(client);
  ASSERT_TRUE(PollUntil([&] { return IpcLogged("Connected"); }));
  int32_t before = LiveSocketCount();
  gDropOnData = client;
  string ping("ping");
  IPCSocketWrite(client, ping.Storage());
  ASSERT_TRUE(PollUntil([&] { return gDropOnData == nullptr; }));
  echo.reset();
  ASSERT_TRUE(PollUntil([&] { return LiveSocketCount() == before - 1; }))
      << "the object and its socket are freed when the connection ends";
  EXPECT_TRUE(IpcLogged("Error 102"));
}

}  // namespace ipc_socket_class_test
