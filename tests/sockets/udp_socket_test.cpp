// The datagram socket and the UDPSocket and Datagram classes against
// datagram peers on 127.0.0.1: one datagram per poll, empty datagrams, the
// "host:port" split, the socket options on the descriptor, a full send buffer
// keeping the datagram, the bound on unread datagrams, the error codes, and
// the DataAvailable handler that polls or turns the loop while datagrams come.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "../support/PollTimeouts.h"
#include "SocketTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/variants/Variant.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/udp/UDPSocketClass.h"
#include "sockets/udp/UDPSocketPosix.h"

namespace udp_socket_test {

using namespace socket_test_support;

std::vector<std::string> gUdpLog;
bool gUdpDropInHandler = false;
std::function<void(RuntimeObject*)> gOnUdpData;

void OnUdpData(RuntimeObject* o) {
  gUdpLog.push_back("DataAvailable");
  if (gUdpDropInHandler) {
    gUdpDropInHandler = false;
    RuntimeUnlockObject(o);
  }
  if (gOnUdpData) gOnUdpData(o);
}
std::function<void(RuntimeObject*)> gOnUdpError;
void OnUdpError(RuntimeObject* o) {
  gUdpLog.push_back("Error " + std::to_string(socketLastErrorCode(o, 0)));
  if (gOnUdpError) gOnUdpError(o);
}
void OnUdpSendComplete(RuntimeObject*, int32_t) { gUdpLog.push_back("SendComplete"); }

ObjectDefinition* UdpTestDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("UDPSocketTestSocket", GetUDPSocketDefinition());
    definition->objectSize = GetUDPSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnUdpData));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&OnUdpError));
    test_definitions::AddHandler(definition, "SendComplete", reinterpret_cast<void*>(&OnUdpSendComplete));
    return definition;
  }();
  return d;
}

int Count(const std::string& entry) {
  int n = 0;
  for (const std::string& e : gUdpLog) n += e == entry;
  return n;
}

std::string TextOf(stringStorage* s) {
  string held(s);
  return held.IsEmpty() ? std::string() : Text(held);
}

int FreeUdpPort() { return FreePort(SOCK_DGRAM); }

UDPSocketPosix* NativeOf(RuntimeObject* o) { return dynamic_cast<UDPSocketPosix*>(reinterpret_cast<SocketCoreObject*>(o)->socket); }

void Write(RuntimeObject* o, const std::string& address, const std::string& data) {
  string a(address.data(), uint32_t(address.size()), kEncodingASCII);
  string d(data.data(), uint32_t(data.size()), kEncodingASCII);
  UDPSocketWrite(o, a.Storage(), d.Storage());
}

void WriteDatagram(RuntimeObject* o, const std::string& address, int32_t port, const std::string& data) {
  RuntimeObject* datagram = ObjectDefinition::NewInstance(GetDatagramDefinition());
  string a(address.data(), uint32_t(address.size()), kEncodingASCII);
  string d(data.data(), uint32_t(data.size()), kEncodingASCII);
  stringSetter(datagram, int32_t(offsetof(DatagramObject, address)), a.Storage());
  stringSetter(datagram, int32_t(offsetof(DatagramObject, data)), d.Storage());
  intSetter(datagram, int32_t(offsetof(DatagramObject, port)), port);
  UDPSocketWriteDatagram(o, datagram);
  RuntimeUnlockObject(datagram);
}

struct Received {
  std::string data, address;
  int32_t port;
};

// Reads one datagram through the language entry point; nullopt-like empty address when none.
bool ReadOne(RuntimeObject* o, Received* out) {
  RuntimeObject* datagram = UDPReadDatagram(o, nullptr);
  if (!datagram) return false;
  auto* d = reinterpret_cast<DatagramObject*>(datagram);
  out->data = TextOf(d->data);
  out->address = TextOf(d->address);
  out->port = d->port;
  RuntimeUnlockObject(datagram);
  return true;
}

// Sends the datagrams given on the command line (after the target port) from
// one socket, prints its port, then prints each datagram it receives.
constexpr const char* kDatagramPeer = R"(
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0))
target = int(sys.argv[1])
for d in sys.argv[2:]:
    s.sendto(d.encode() if d != '-' else b'', ('127.0.0.1', target))
print(s.getsockname()[1])
while True:
    d, a = s.recvfrom(65536); print(d.decode() + ' ' + str(a[1]))
)";

class UDPSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSocketLayer();
    InstallSocketClassHooks();
    gUdpLog.clear();
    gUdpDropInHandler = false;
    gOnUdpError = nullptr;
    gOnUdpData = nullptr;
  }
  void TearDown() override {
    gOnUdpError = nullptr;
    gOnUdpData = nullptr;
  }
  // A socket bound to a port of its own.
  RuntimeObject* Bound(int port = 0) {
    RuntimeObject* o = ObjectDefinition::NewInstance(UdpTestDefinition());
    SocketPortSetter(o, 0, port);
    SocketConnect(o);
    return o;
  }
};

TEST_F(UDPSocketTest, DefinitionsLayoutsAndNilObjects) {
  EXPECT_STREQ(GetUDPSocketDefinition()->className.CString(), "UDPSocket");
  EXPECT_EQ(GetUDPSocketDefinition()->super, GetSocketCoreDefinition());
  EXPECT_STREQ(GetDatagramDefinition()->className.CString(), "Datagram");
  EXPECT_EQ(GetDatagramDefinition()->super, nullptr);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(GetUDPSocketDefinition()->objectSize, 88);
    EXPECT_EQ(GetDatagramDefinition()->objectSize, 36);
  }
  RuntimeObject* o = ObjectDefinition::NewInstance(UdpTestDefinition());
  EXPECT_EQ(intGetter(o, int32_t(offsetof(UDPSocketObject, routerHops))), 1);
  EXPECT_EQ(boolGetter(o, int32_t(offsetof(UDPSocketObject, sendToSelf))), 1);
  EXPECT_FALSE(ObjectIsA(o, GetTCPSocketDefinition()));
  EXPECT_EQ(UDPReadDatagram(o, nullptr), nullptr) << "nothing waiting";
  EXPECT_EQ(SocketIsConnected(o, 0), 0);
  EXPECT_EQ(PacketsAvailableGetter(nullptr, 0), 0);
  EXPECT_EQ(UDPReadDatagram(nullptr, nullptr), nullptr);
  EXPECT_EQ(SocketJoinMulticastGroup(nullptr, nullptr), 0);

  Write(o, "127.0.0.1:9", "x");
  EXPECT_EQ(gUdpLog, std::vector<std::string>{"Error 106"}) << "a socket that is not bound sends nothing";
  EXPECT_EQ(UDPSocketPacketsLeftToSend(o, 0), 0);
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, DatagramsArriveOnePerPollEmptyOnesIncluded) {
  RuntimeObject* o = Bound();
  ASSERT_EQ(SocketIsConnected(o, 0), 1);
  int port = SocketPortGetter(o, 0);
  ASSERT_GT(port, 0);
  PythonPeer peer(kDatagramPeer, {std::to_string(port), "one", "-", "three"});
  ASSERT_GT(peer.Port(), 0);
  struct pollfd ready = {SocketGetHandle(o, 0), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);

  socketPoll(o);
  EXPECT_EQ(PacketsAvailableGetter(o, 0), 1) << "one datagram per poll";
  EXPECT_EQ(Count("DataAvailable"), 1);
  ASSERT_TRUE(PollUntil([&] { return PacketsAvailableGetter(o, 0) == 3; }));
  EXPECT_EQ(Count("DataAvailable"), 3);

  std::vector<std::string> data;
  Received r;
  while (ReadOne(o, &r)) {
    data.push_back(r.data);
    EXPECT_EQ(r.address, "127.0.0.1");
    EXPECT_EQ(r.port, peer.Port());
  }
  EXPECT_EQ(data, (std::vector<std::string>{"one", "", "three"})) << "the empty one does not hold up the next";
  EXPECT_EQ(PacketsAvailableGetter(o, 0), 0);
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, SendersAddressIsWrittenInDottedForm) {
  RuntimeObject* o = Bound();
  int port = SocketPortGetter(o, 0);
  // Every 127.x.y.z address is this machine's.
  const char* senders[] = {"127.0.0.1", "127.10.200.5", "127.255.0.99", "127.1.22.255"};
  for (const char* sender : senders) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in from = {};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, sender, &from.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << sender;
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    sendto(fd, sender, strlen(sender), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
  }
  Received r;
  for (const char* sender : senders) {
    ASSERT_TRUE(PollUntil([&] { return PacketsAvailableGetter(o, 0) > 0; }));
    ASSERT_TRUE(ReadOne(o, &r));
    EXPECT_EQ(r.address, r.data);
    EXPECT_EQ(r.data, sender);
  }
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, WriteSplitsHostAndPortOrUsesTheSocketsPort) {
  int own = FreeUdpPort();
  RuntimeObject* o = Bound(own);
  ASSERT_EQ(SocketPortGetter(o, 0), own);
  PythonPeer peer(kDatagramPeer, {"0"});
  Write(o, "127.0.0.1:" + std::to_string(peer.Port()), "to-peer");
  EXPECT_EQ(peer.ReadLineWhilePolling(kPatienceMilliseconds), "to-peer " + std::to_string(own));
  EXPECT_EQ(Count("SendComplete"), 1);

  Write(o, "127.0.0.1", "to-self");
  Received r;
  ASSERT_TRUE(PollUntil([&] { return PacketsAvailableGetter(o, 0) == 1; }));
  ASSERT_TRUE(ReadOne(o, &r));
  EXPECT_EQ(r.data, "to-self") << "without a port part the datagram goes to the socket's own Port";
  EXPECT_EQ(r.port, own);

  WriteDatagram(o, "127.0.0.1", peer.Port(), "by-datagram");
  EXPECT_EQ(peer.ReadLineWhilePolling(kPatienceMilliseconds), "by-datagram " + std::to_string(own));
  RuntimeUnlockObject(o);
}

// The destinations the socket handed to sendto, and the names it looked up.
std::vector<std::string> gSendTo;
int gSendAgainCount = 0;
std::vector<std::string> gLookups;

ssize_t RecordingSendTo(int fd, const void* data, size_t length, int flags, const struct sockaddr* a, socklen_t l) {
  if (gSendAgainCount > 0) {
    --gSendAgainCount;
    errno = EAGAIN;
    return -1;
  }
  auto* in = reinterpret_cast<const struct sockaddr_in*>(a);
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  gSendTo.push_back(std::string(text) + ":" + std::to_string(ntohs(in->sin_port)) + " " +
                    std::string(static_cast<const char*>(data), length));
  return sendto(fd, data, length, flags, a, l);
}

struct hostent* NoLookup(const char* name) {
  gLookups.push_back(name);
  return nullptr;
}

TEST_F(UDPSocketTest, DestinationsOfAddressesPortsAndNames) {
  TableGuard guard;
  gSocketFunctions.sendto = RecordingSendTo;
  gSocketFunctions.gethostbyname = NoLookup;
  gSendTo.clear();
  gLookups.clear();
  int own = FreeUdpPort();
  RuntimeObject* o = Bound(own);
  // Nothing listens at these ports on 127.0.0.1; the datagrams are dropped there.
  struct Case {
    const char* address;
    int32_t port;
    std::string sentTo;  // empty: nothing sent, error 103
  } cases[] = {
      {"127.0.0.1:9000", 0, "127.0.0.1:9000"},
      {"127.0.0.1", 0, "127.0.0.1:" + std::to_string(own)},
      {"127.0.0.1:9000", 7, ""},       // not split: a name that does not resolve
      {"::1", 0, ""},                  // more than two fields: the socket's port, no IPv4 address
      {"peer.invalid:9001", 0, ""},    // a name that does not resolve
      // Forms other than four plain decimal numbers read as the C library reads them.
      {"0177.0.0.1:9000", 0, "127.0.0.1:9000"},  // octal
      {"0x7f.0.0.1:9000", 0, "127.0.0.1:9000"},
      {"127.1:9000", 0, "127.0.0.1:9000"},
      {"127.0.0.010:9000", 0, "127.0.0.8:9000"},
      {"127.0.0.256:9000", 0, ""},  // not an address: looked up as a name
      {"127.0.0.1:abc", 0, "127.0.0.1:0"},
  };
  for (const Case& c : cases) {
    socketPoll(o);  // the last case's SendComplete
    gSendTo.clear();
    gUdpLog.clear();
    WriteDatagram(o, c.address, c.port, "x");
    if (c.sentTo.empty()) {
      EXPECT_TRUE(gSendTo.empty()) << c.address;
      EXPECT_EQ(gUdpLog, std::vector<std::string>{"Error 103"}) << c.address;
      BindUDPSocketObject(o);  // an error leaves the socket closed for sending
    } else {
      EXPECT_EQ(gSendTo, std::vector<std::string>{c.sentTo + " x"}) << c.address;
    }
  }
  EXPECT_EQ(gLookups, (std::vector<std::string>{"127.0.0.1:9000", "::1", "peer.invalid", "127.0.0.256"}));
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, AFullSendBufferKeepsTheDatagramForALaterPoll) {
  TableGuard guard;
  gSocketFunctions.sendto = RecordingSendTo;
  gSendTo.clear();
  RuntimeObject* o = Bound();
  PythonPeer peer(kDatagramPeer, {"0"});
  gSendAgainCount = 1;
  {
    // The caller's strings are gone before the datagram leaves.
    Write(o, "127.0.0.1:" + std::to_string(peer.Port()), "kept");
  }
  EXPECT_TRUE(gSendTo.empty());
  EXPECT_EQ(UDPSocketPacketsLeftToSend(o, 0), 1);
  EXPECT_EQ(Count("SendComplete"), 0);
  socketPoll(o);
  EXPECT_EQ(UDPSocketPacketsLeftToSend(o, 0), 0);
  EXPECT_EQ(gSendTo, std::vector<std::string>{"127.0.0.1:" + std::to_string(peer.Port()) + " kept"});
  EXPECT_EQ(Count("SendComplete"), 1);
  EXPECT_EQ(peer.ReadLineWhilePolling(kPatienceMilliseconds).substr(0, 5), "kept ");
  RuntimeUnlockObject(o);
}

// The options set on descriptors: "level/option=value" (membership: the group).
std::vector<std::string> gOptions;
int gMembershipErrno = 0;

int RecordingSetSockOpt(int fd, int level, int option, const void* value, socklen_t length) {
  if (level == IPPROTO_IP && (option == IP_ADD_MEMBERSHIP || option == IP_DROP_MEMBERSHIP)) {
    auto* request = static_cast<const struct ip_mreq*>(value);
    gOptions.push_back(std::string(option == IP_ADD_MEMBERSHIP ? "join " : "leave ") + inet_ntoa(request->imr_multiaddr));
    // Whether this machine routes multicast does not matter here.
    if (gMembershipErrno) {
      errno = gMembershipErrno;
      return -1;
    }
    return 0;
  }
  if (level == IPPROTO_IP) {
    const char* name = option == IP_TTL ? "ttl" : option == IP_MULTICAST_TTL ? "multicast-ttl"
                                        : option == IP_MULTICAST_LOOP ? "loop" : "other";
    gOptions.push_back(std::string(name) + "=" + std::to_string(*static_cast<const int*>(value)));
  }
  return setsockopt(fd, level, option, value, length);
}

int IpOption(RuntimeObject* o, int option) {
  int value = -1;
  socklen_t length = sizeof value;
  getsockopt(SocketGetHandle(o, 0), IPPROTO_IP, option, &value, &length);
  return value & (option == IP_MULTICAST_LOOP ? 0xFF : -1);
}

TEST_F(UDPSocketTest, OptionsReachTheDescriptorAndMembershipIsReported) {
  TableGuard guard;
  gSocketFunctions.setsockopt = RecordingSetSockOpt;
  gOptions.clear();
  gMembershipErrno = 0;
  RuntimeObject* o = ObjectDefinition::NewInstance(UdpTestDefinition());
  UDPSocketRouterHops(o, 0, 4);
  UDPSocketSetLoopback(o, 0, 0);
  EXPECT_TRUE(gOptions.empty()) << "nothing is applied to a socket that is not bound";
  EXPECT_TRUE(gUdpLog.empty());
  EXPECT_EQ(SocketJoinMulticastGroup(o, string("239.1.2.3").Storage()), 0);
  EXPECT_EQ(gUdpLog, std::vector<std::string>{"Error 106"});
  gUdpLog.clear();

  SocketConnect(o);
  EXPECT_EQ(gOptions, (std::vector<std::string>{"loop=0", "ttl=4", "multicast-ttl=4"})) << "applied by Connect";
  EXPECT_EQ(IpOption(o, IP_TTL), 4);
  EXPECT_EQ(IpOption(o, IP_MULTICAST_TTL), 4);
  EXPECT_EQ(IpOption(o, IP_MULTICAST_LOOP), 0);
  UDPSocketRouterHops(o, 0, 9);
  UDPSocketSetLoopback(o, 0, 1);
  EXPECT_EQ(IpOption(o, IP_TTL), 9);
  EXPECT_EQ(IpOption(o, IP_MULTICAST_TTL), 9);
  EXPECT_EQ(IpOption(o, IP_MULTICAST_LOOP), 1);

  gOptions.clear();
  EXPECT_EQ(SocketJoinMulticastGroup(o, string("239.1.2.3").Storage()), 1);
  SocketLeaveMulticastGroup(o, string("239.1.2.3").Storage());
  EXPECT_EQ(gOptions, (std::vector<std::string>{"join 239.1.2.3", "leave 239.1.2.3"}));
  EXPECT_TRUE(gUdpLog.empty());

  gMembershipErrno = EADDRNOTAVAIL;
  EXPECT_EQ(SocketJoinMulticastGroup(o, string("239.1.2.3").Storage()), 0);
  EXPECT_EQ(gUdpLog, std::vector<std::string>{"Error 107"});
  EXPECT_EQ(SocketIsConnected(o, 0), 0) << "a delivered error leaves the socket closed for sending";
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, ErrnoValuesMapByTheDatagramTable) {
  const struct {
    int error;
    int32_t code;
  } cases[] = {
      {EPERM, 107},      {EACCES, 107},    {EADDRNOTAVAIL, 107}, {ENOMEM, 108},       {ENFILE, 108},
      {ENOBUFS, 108},    {EPIPE, 102},     {ECONNABORTED, 102},  {EADDRINUSE, 105},   {ENETUNREACH, 103},
      {ENOTCONN, 103},   {ETIMEDOUT, 103}, {ECONNREFUSED, 103},  {ECONNRESET, ECONNRESET}, {ENOENT, ENOENT},
      {100, 100},        {106, 106},
  };
  for (const auto& c : cases) EXPECT_EQ(MapDatagramErrno(c.error), c.code) << c.error;

  // A port taken by another socket: 105 through the Error event.
  RuntimeObject* first = Bound();
  RuntimeObject* second = Bound(SocketPortGetter(first, 0));
  EXPECT_EQ(gUdpLog, std::vector<std::string>{"Error 105"});
  EXPECT_EQ(SocketIsConnected(second, 0), 0);
  RuntimeUnlockObject(second);
  RuntimeUnlockObject(first);
}

int NoDescriptor(int, int, int) {
  errno = EMFILE;
  return -1;
}

// An Error handler that binds again where that fails at once (the port in use,
// no descriptor to be had) hears each failure after it returns, at a later
// poll: never from inside itself nor again in the same delivery, however long
// it keeps trying; once the cause is gone, the next bind holds.
TEST_F(UDPSocketTest, AnErrorHandlerWhoseBindFailsAtOnceHearsItAfterItReturns) {
  const SocketFunctionTable saved = gSocketFunctions;
  for (bool portInUse : {true, false}) {
    SCOPED_TRACE(portInUse ? "the port in use" : "no descriptor");
    int blocker = -1;
    int port = 0;
    if (portInUse) blocker = BoundLoopbackSocket(SOCK_DGRAM, &port);
    else gSocketFunctions.socket = &NoDescriptor;
    RuntimeObject* o = ObjectDefinition::NewInstance(UdpTestDefinition());
    SocketPortSetter(o, 0, portInUse ? port : 0);
    int errors = 0, depth = 0, deepest = 0;
    gOnUdpError = [&](RuntimeObject* s) {
      ++errors;
      deepest = std::max(deepest, ++depth);
      if (errors < 40) SocketConnect(s);  // a bound, so that a recursion fails the test instead of the stack
      --depth;
    };
    SocketConnect(o);
    EXPECT_LE(errors, 1) << "errors told again within the call that raised them";
    EXPECT_TRUE(PollUntil([&] { return errors >= 5; }, 2000)) << errors << " errors";
    EXPECT_EQ(deepest, 1) << "an error delivered inside the handler that caused it";
    if (blocker >= 0) close(blocker);
    gSocketFunctions = saved;
    EXPECT_TRUE(PollUntil([&] { return SocketIsConnected(o, 0) == 1; }));
    const int errorsAfter = errors;
    PollUntil([] { return false; }, 20);
    EXPECT_EQ(errors, errorsAfter);
    if (portInUse) {
      EXPECT_EQ(SocketPortGetter(o, 0), port);
    }
    gOnUdpError = nullptr;
    RuntimeUnlockObject(o);
  }
  gSocketFunctions = saved;
}

// A receive that fails: the network is unreachable.
ssize_t UnreachableReceive(int, void*, size_t, int, struct sockaddr*, socklen_t*) {
  errno = ENETUNREACH;
  return -1;
}

// A poll that fails while socket events are held back (the program stands in
// the debugger, whose idle loop still polls every socket): the error waits
// and is told once events resume, as a stream socket's does, instead of the
// socket being closed without a word.
TEST_F(UDPSocketTest, AnErrorRaisedWhileEventsAreHeldBackIsToldOnceTheyResume) {
  const SocketFunctionTable saved = gSocketFunctions;
  RuntimeObject* o = ObjectDefinition::NewInstance(UdpTestDefinition());
  SocketPortSetter(o, 0, 0);
  SocketConnect(o);
  ASSERT_EQ(SocketIsConnected(o, 0), 1);
  int errors = 0;
  gOnUdpError = [&](RuntimeObject*) { ++errors; };
  SuspendSocketEvents();
  gSocketFunctions.recvfrom = &UnreachableReceive;
  socketPoll(o);
  gSocketFunctions = saved;
  for (int pass = 0; pass < 3; ++pass) PollSocketsOnce(false);
  EXPECT_EQ(errors, 0) << "an error told while events are held back";
  ResumeSocketEvents();
  EXPECT_TRUE(PollUntil([&] { return errors == 1; }, 2000)) << errors << " errors";
  for (int pass = 0; pass < 3; ++pass) PollSocketsOnce(false);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(reinterpret_cast<SocketCoreObject*>(o)->lastErrorCode, kSocketNameResolutionError);
  gOnUdpError = nullptr;
  socketClose(o);
  RuntimeUnlockObject(o);
}

// A descriptor that always has a 100-byte datagram waiting.
int gReceives = 0;
ssize_t HundredBytes(int, void* buffer, size_t length, int, struct sockaddr* a, socklen_t* l) {
  ++gReceives;
  size_t size = length < 100 ? length : 100;
  memset(buffer, 'u', size);
  memset(a, 0, *l);
  reinterpret_cast<struct sockaddr_in*>(a)->sin_family = AF_INET;
  return ssize_t(size);
}

TEST_F(UDPSocketTest, UnreadDatagramsAreBoundedAndReadingResumesWhenTaken) {
  RuntimeObject* o = Bound();
  {
    TableGuard guard;
    gSocketFunctions.recvfrom = HundredBytes;
    gReceives = 0;
    const int polls = int(UDPSocket::kIncomingCountBound) + 500;
    for (int i = 0; i < polls; ++i) socketPoll(o);
    EXPECT_EQ(PacketsAvailableGetter(o, 0), int32_t(UDPSocket::kIncomingCountBound));
    EXPECT_EQ(gReceives, int(UDPSocket::kIncomingCountBound)) << "a full queue stops the reads";
    Received r;
    ASSERT_TRUE(ReadOne(o, &r));
    socketPoll(o);
    EXPECT_EQ(gReceives, int(UDPSocket::kIncomingCountBound) + 1);
  }
  SocketPurge(o);
  EXPECT_EQ(PacketsAvailableGetter(o, 0), 0);

  // 100,000 real datagrams never read: the queue stays within its bound.
  PythonPeer flood(R"(
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(100000): s.sendto(b'f' * 100, ('127.0.0.1', int(sys.argv[1])))
print('done')
)",
                   {std::to_string(SocketPortGetter(o, 0))});
  ASSERT_EQ(flood.FirstLine(), "done");
  for (int i = 0; i < 2 * int(UDPSocket::kIncomingCountBound) && PollSocketsOnce(false); ++i) {
  }
  EXPECT_GT(PacketsAvailableGetter(o, 0), 0);
  EXPECT_LE(PacketsAvailableGetter(o, 0), int32_t(UDPSocket::kIncomingCountBound));
  EXPECT_LE(NativeOf(o)->mIncomingBytes, UDPSocket::kIncomingByteBound);
  RuntimeUnlockObject(o);
}

TEST_F(UDPSocketTest, HandlerDroppingTheLastReferenceFreesTheObjectAfterThePoll) {
  int own = FreeUdpPort();
  RuntimeObject* o = Bound(own);
  int32_t live = LiveSocketCount();
  Write(o, "127.0.0.1", "self");
  gUdpDropInHandler = true;
  ASSERT_TRUE(PollUntil([&] { return Count("DataAvailable") == 1; }));
  EXPECT_EQ(LiveSocketCount(), live - 1) << "freed once the poll let go of it, not during its handler";
}

// A thread that sends count datagrams numbered from 00000 to the port given,
// keeping at most window of them unanswered: the next goes out as an answer
// comes back, so that none is lost and datagrams keep coming while the
// handler runs.
class WindowedSender {
 public:
  WindowedSender(int target, int count, int window) : mFd(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    bind(mFd, reinterpret_cast<sockaddr*>(&local), length);
    getsockname(mFd, reinterpret_cast<sockaddr*>(&local), &length);
    mPort = ntohs(local.sin_port);
    mThread = std::thread([=] { Run(target, count, window); });
  }
  ~WindowedSender() {
    mStop = true;
    mThread.join();
    close(mFd);
  }
  WindowedSender(const WindowedSender&) = delete;
  WindowedSender& operator=(const WindowedSender&) = delete;

  int Port() const { return mPort; }
  int Answered() const { return mAnswered; }

 private:
  void Run(int target, int count, int window) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(target));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sent = 0;
    while (!mStop && mAnswered < count) {
      for (; sent < count && sent - mAnswered < window; ++sent) {
        char data[8];
        std::snprintf(data, sizeof data, "%05d", sent);
        sendto(mFd, data, 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      struct pollfd answer = {mFd, POLLIN, 0};
      char sink[64];
      if (poll(&answer, 1, 20) > 0 && recv(mFd, sink, sizeof sink, 0) >= 0) ++mAnswered;
    }
  }

  int mFd;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mAnswered{0};
  std::thread mThread;
};

// A DataAvailable handler that polls the socket or turns the loop after each
// datagram it reads, while a peer keeps sending: the datagrams that come
// meanwhile are told after it returns, never inside it, one event each, so
// that a handler reading one datagram per event gets them all as well as one
// reading all it finds; every datagram is read once, in order. The loop that
// drives it turns as a program's does.
TEST_F(UDPSocketTest, ADataHandlerThatPollsOrTurnsTheLoopIsNeverEnteredAgainAndGetsEveryDatagram) {
  struct HandlerCase {
    const char* name;
    bool readsAll;
    void (*after)(RuntimeObject*);
  };
  const HandlerCase cases[] = {
      {"reads all it finds, polling after each", true, [](RuntimeObject* o) { socketPoll(o); }},
      {"reads one per event, polling after it", false, [](RuntimeObject* o) { socketPoll(o); }},
      {"reads one per event, turning the loop after it", false, [](RuntimeObject*) { DoOneEvent(false); }},
  };
  constexpr int kCount = 400;
  for (const HandlerCase& row : cases) {
    SCOPED_TRACE(row.name);
    RuntimeObject* o = Bound();
    WindowedSender peer(SocketPortGetter(o, 0), kCount, 8);
    const std::string answerTo = "127.0.0.1:" + std::to_string(peer.Port());
    std::vector<std::string> got;
    int deliveries = 0, depth = 0, nested = 0, toldEmpty = 0;
    gOnUdpData = [&](RuntimeObject* s) {
      ++deliveries;
      if (depth++ > 0) ++nested;
      if (PacketsAvailableGetter(s, 0) == 0) ++toldEmpty;
      Received r;
      while (ReadOne(s, &r)) {
        got.push_back(r.data);
        Write(s, answerTo, "k");
        row.after(s);
        if (!row.readsAll) break;
      }
      --depth;
    };
    // Between deliveries each datagram queued has its DataAvailable owed (a
    // handler reading all it finds leaves none queued), so a turn that starts
    // with one queued tells it: it need not wait, and a few turns in a row
    // that tell nothing have stranded it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int stalled = 0;
    while (got.size() < size_t(kCount) && stalled < 20 && std::chrono::steady_clock::now() < end) {
      const bool owed = PacketsAvailableGetter(o, 0) > 0;
      const int before = deliveries;
      DoOneEvent(!owed);
      stalled = owed && deliveries == before ? stalled + 1 : 0;
    }
    ASSERT_LT(stalled, 20) << "turns passed over a queued datagram, its DataAvailable stranded, after "
                           << got.size() << " read";
    ASSERT_EQ(got.size(), size_t(kCount));
    int wrong = 0;
    for (int n = 0; n < kCount; ++n) {
      char want[8];
      std::snprintf(want, sizeof want, "%05d", n);
      if (got[size_t(n)] != want && wrong++ == 0) ADD_FAILURE() << "datagram " << n << " reads " << got[size_t(n)];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(nested, 0) << "DataAvailable delivered inside its own handler";
    EXPECT_EQ(toldEmpty, 0) << "DataAvailable told with no datagram queued";
    EXPECT_TRUE(PollUntil([&] { return peer.Answered() == kCount; }, 5000)) << peer.Answered() << " answers";
    for (int turn = 0; turn < 5; ++turn) DoOneEvent(false);
    if (row.readsAll) EXPECT_LE(deliveries, kCount);
    else EXPECT_EQ(deliveries, kCount) << "one event per datagram";
    gOnUdpData = nullptr;
    socketClose(o);
    RuntimeUnlockObject(o);
  }
}

// A plain socket sending to the given port on 127.0.0.1.
struct LoopbackSender {
  explicit LoopbackSender(int port) : fd(socket(AF_INET, SOCK_DGRAM, 0)) {
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~LoopbackSender() { close(fd); }
  void Send(const std::string& data) {
    ASSERT_EQ(sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              ssize_t(data.size()));
  }
  int fd;
  sockaddr_in to = {};
};

// Datagrams taken in while the DataAvailable handler runs wait for it to
// return: a turn the handler makes meanwhile waits for an event as any other
// does, instead of coming back at once for the events it may not tell; once it
// has returned, each turn tells one of them without waiting, until none is owed.
TEST_F(UDPSocketTest, ATurnInsideTheDataHandlerWaitsAndTheTurnsAfterItTellWhatCameMeanwhile) {
  RuntimeObject* o = Bound();
  LoopbackSender sender(SocketPortGetter(o, 0));
  int deliveries = 0, depth = 0, nested = 0;
  std::vector<int> inside;
  gOnUdpData = [&](RuntimeObject* s) {
    if (depth++ > 0) ++nested;
    if (++deliveries == 1) {
      for (const char* d : {"b", "c", "d"}) sender.Send(d);
      EXPECT_TRUE(PollUntil([&] { return PacketsAvailableGetter(s, 0) == 4; }));
      inside = poll_timeouts::PollTimeoutsOfATurnThatMayWait([] { DoOneEvent(true); }, 20);
    }
    --depth;
  };
  sender.Send("a");
  ASSERT_TRUE(PollUntil([&] { return deliveries >= 1; }));
  EXPECT_EQ(deliveries, 1);
  EXPECT_FALSE(poll_timeouts::WaitingPolls(inside).empty()) << "the turn inside the handler came back at once";
  std::vector<int> after;
  for (int turn = 0; turn < 10 && deliveries < 4; ++turn) {
    std::vector<int> timeouts = poll_timeouts::PollTimeoutsDuring([] { DoOneEvent(true); });
    after.insert(after.end(), timeouts.begin(), timeouts.end());
  }
  EXPECT_EQ(deliveries, 4) << "the datagrams that came inside the handler are told after it";
  EXPECT_TRUE(poll_timeouts::WaitingPolls(after).empty()) << "a turn waited while a DataAvailable was owed";
  for (int turn = 0; turn < 5; ++turn) DoOneEvent(false);
  EXPECT_EQ(deliveries, 4);
  EXPECT_EQ(nested, 0) << "DataAvailable delivered inside its own handler";
  EXPECT_EQ(PacketsAvailableGetter(o, 0), 4);
  socketClose(o);
  RuntimeUnlockObject(o);
}

// A DataAvailable handler that, with datagrams owed, closes the socket, binds
// it again, purges what it holds or lets go of the last reference to it: a
// closed socket tells nothing more, a socket bound again tells what comes to
// its new binding after the handler returns, a purged one tells only what
// comes after the purge, and one let go of is freed once the delivery is over,
// never touched after.
TEST_F(UDPSocketTest, AHandlerThatClosesRebindsPurgesOrLetsGoWithDatagramsOwed) {
  enum Action { kClose, kRebind, kPurge, kLetGo };
  const std::pair<Action, const char*> cases[] = {{kClose, "closes"},
                                                  {kRebind, "binds again"},
                                                  {kPurge, "purges"},
                                                  {kLetGo, "lets go of the last reference"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.second);
    RuntimeObject* o = Bound();
    LoopbackSender sender(SocketPortGetter(o, 0));
    const int32_t live = LiveSocketCount();
    int deliveries = 0, depth = 0, nested = 0;
    gOnUdpData = [&](RuntimeObject* s) {
      if (depth++ > 0) ++nested;
      if (++deliveries == 1) {
        for (const char* d : {"b", "c"}) sender.Send(d);
        EXPECT_TRUE(PollUntil([&] { return PacketsAvailableGetter(s, 0) == 3; }));
        if (row.first == kClose) {
          socketClose(s);
        } else if (row.first == kRebind) {
          SocketConnect(s);
          LoopbackSender again(SocketPortGetter(s, 0));
          again.Send("e");
          EXPECT_TRUE(PollUntil([&] { return PacketsAvailableGetter(s, 0) == 1; }));
        } else if (row.first == kPurge) {
          SocketPurge(s);
          sender.Send("e");
          EXPECT_TRUE(PollUntil([&] { return PacketsAvailableGetter(s, 0) == 1; }));
        } else {
          RuntimeUnlockObject(s);
        }
      }
      --depth;
    };
    sender.Send("a");
    ASSERT_TRUE(PollUntil([&] { return deliveries >= 1; }));
    for (int turn = 0; turn < 5; ++turn) PollSocketsOnce(false);
    EXPECT_EQ(nested, 0) << "DataAvailable delivered inside its own handler";
    gOnUdpData = nullptr;
    if (row.first == kLetGo) {
      EXPECT_EQ(deliveries, 1);
      EXPECT_EQ(LiveSocketCount(), live - 1);
      continue;
    }
    if (row.first == kClose) {
      EXPECT_EQ(deliveries, 1) << "a closed socket told of datagrams";
    } else {
      EXPECT_EQ(deliveries, 2) << "the datagram that came after, once";
      Received r;
      ASSERT_TRUE(ReadOne(o, &r));
      EXPECT_EQ(r.data, "e");
    }
    socketClose(o);
    RuntimeUnlockObject(o);
  }
}

}  // namespace udp_socket_test
