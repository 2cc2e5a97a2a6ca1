// Ports on every road by which the program gives one to a socket: a
// TCPSocket's Connect and Listen, a ServerSocket's Listen, a UDPSocket's bind
// and the destinations of its datagrams, written as a Datagram's Port or in
// "host:port". A port of 0 to 65535 reaches the system as it is; any other is
// refused with 107 before the system sees it, never cut to another port.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "SocketTestSupport.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/udp/UDPSocketClass.h"

namespace socket_port_range_test {

using namespace socket_test_support;

// The IPv4 ports the sockets handed to connect, bind and sendto.
std::vector<int> gPortsUsed;

void NotePort(const struct sockaddr* address) {
  if (address && address->sa_family == AF_INET)
    gPortsUsed.push_back(ntohs(reinterpret_cast<const struct sockaddr_in*>(address)->sin_port));
}
int NotingConnect(int fd, const struct sockaddr* address, socklen_t length) {
  NotePort(address);
  return connect(fd, address, length);
}
int NotingBind(int fd, const struct sockaddr* address, socklen_t length) {
  NotePort(address);
  return bind(fd, address, length);
}
ssize_t NotingSendTo(int fd, const void* data, size_t size, int flags, const struct sockaddr* address,
                     socklen_t length) {
  NotePort(address);
  return sendto(fd, data, size, flags, address, length);
}

RuntimeObject* OnAddSocket(RuntimeObject*) { return ObjectDefinition::NewInstance(GetTCPSocketDefinition()); }

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SocketPortRangeTestServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&OnAddSocket));
    return definition;
  }();
  return d;
}

void SetText(RuntimeObject* o, int32_t offset, const std::string& text) {
  string s(text.data(), uint32_t(text.size()), kEncodingASCII);
  stringSetter(o, offset, s.Storage());
}

// The socket's LastErrorCode; the socket is then closed and let go.
int32_t ErrorAndLetGo(RuntimeObject* o) {
  const int32_t code = socketLastErrorCode(o, 0);
  socketClose(o);
  RuntimeUnlockObject(o);
  return code;
}

// A UDPSocket bound to a port the system chooses (that port not noted), its
// Port then set to the one given (where a datagram to an address without a
// port goes), writes as told; its LastErrorCode.
int32_t WrittenFromBound(int32_t ownPort, const std::function<void(RuntimeObject*)>& write) {
  RuntimeObject* o = ObjectDefinition::NewInstance(GetUDPSocketDefinition());
  SocketConnect(o);
  SocketPortSetter(o, 0, ownPort);
  gPortsUsed.clear();
  write(o);
  return ErrorAndLetGo(o);
}

// Each road gives the port to a new object and answers its error code.
struct Road {
  const char* name;
  std::function<int32_t(int32_t port)> use;
};

const Road kRoads[] = {
    {"TCPSocket Connect",
     [](int32_t port) {
       RuntimeObject* o = ObjectDefinition::NewInstance(GetTCPSocketDefinition());
       SetText(o, int32_t(offsetof(TCPSocketObject, address)), "127.0.0.1");
       SocketPortSetter(o, 0, port);
       SocketConnect(o);
       return ErrorAndLetGo(o);
     }},
    {"TCPSocket Listen",
     [](int32_t port) {
       RuntimeObject* o = ObjectDefinition::NewInstance(GetTCPSocketDefinition());
       SocketPortSetter(o, 0, port);
       SocketListen(o);
       return ErrorAndLetGo(o);
     }},
    {"ServerSocket Listen",
     [](int32_t port) {
       RuntimeObject* o = ObjectDefinition::NewInstance(ServerDefinition());
       ServerSocketPortSetter(o, 0, port);
       ServerSocketListen(o);
       const int32_t code = reinterpret_cast<ServerSocketObject*>(o)->socket->mLastError;
       ServerSocketClose(o);
       RuntimeUnlockObject(o);
       return code;
     }},
    {"UDPSocket bind",
     [](int32_t port) {
       RuntimeObject* o = ObjectDefinition::NewInstance(GetUDPSocketDefinition());
       SocketPortSetter(o, 0, port);
       SocketConnect(o);
       return ErrorAndLetGo(o);
     }},
    {"UDPSocket Write of a Datagram",
     [](int32_t port) {
       return WrittenFromBound(0, [port](RuntimeObject* o) {
         RuntimeObject* datagram = ObjectDefinition::NewInstance(GetDatagramDefinition());
         SetText(datagram, int32_t(offsetof(DatagramObject, address)), "127.0.0.1");
         SetText(datagram, int32_t(offsetof(DatagramObject, data)), "x");
         intSetter(datagram, int32_t(offsetof(DatagramObject, port)), port);
         UDPSocketWriteDatagram(o, datagram);
         RuntimeUnlockObject(datagram);
       });
     }},
    {"UDPSocket Write to host:port",
     [](int32_t port) {
       return WrittenFromBound(0, [port](RuntimeObject* o) {
         string address(("127.0.0.1:" + std::to_string(port)).c_str()), data("x");
         UDPSocketWrite(o, address.Storage(), data.Storage());
       });
     }},
    {"UDPSocket Write to its own Port",
     [](int32_t port) {
       return WrittenFromBound(port, [](RuntimeObject* o) {
         string address("127.0.0.1"), data("x");
         UDPSocketWrite(o, address.Storage(), data.Storage());
       });
     }},
};

TEST(SocketPortRange, PortsReachTheSystemAsGivenOrAreRefusedWith107) {
  InitSocketLayer();
  InstallSocketClassHooks();
  TableGuard guard;
  gSocketFunctions.connect = NotingConnect;
  gSocketFunctions.bind = NotingBind;
  gSocketFunctions.sendto = NotingSendTo;
  // A live listener: a port past 65535 by it would have reached it.
  int live = 0;
  int listener = BoundLoopbackSocket(SOCK_STREAM, &live);
  ASSERT_EQ(listen(listener, 8), 0);
  struct Case {
    int64_t port;
    bool inRange;
  };
  const Case ports[] = {{-1, false},          {0, true},
                        {1, true},            {65535, true},
                        {65536, false},       {65536 + live, false},
                        {INT_MAX, false},     {INT_MIN, false},
                        {-65536 + live, false}};
  for (const Road& road : kRoads) {
    for (const Case& c : ports) {
      const int32_t port = int32_t(c.port);
      SCOPED_TRACE(std::string(road.name) + ", port " + std::to_string(port));
      gPortsUsed.clear();
      const int32_t code = road.use(port);
      if (c.inRange) {
        EXPECT_EQ(gPortsUsed, std::vector<int>{port}) << "the port reaches the system as it is";
      } else {
        EXPECT_EQ(code, 107);
        EXPECT_TRUE(gPortsUsed.empty()) << "nothing reaches the system, first port " << gPortsUsed.front();
      }
    }
  }
  close(listener);
  PollSockets(false);
}

// A port written in "host:port" past what an Integer holds is out of range
// too, whatever it comes to in 32 or 16 bits (0, or the live listener's port).
TEST(SocketPortRange, PortTextsPastAnIntegerAreRefusedWith107) {
  InitSocketLayer();
  InstallSocketClassHooks();
  TableGuard guard;
  gSocketFunctions.sendto = NotingSendTo;
  int live = 0;
  int listener = BoundLoopbackSocket(SOCK_DGRAM, &live);
  const int64_t texts[] = {int64_t(1) << 32, (int64_t(1) << 32) + live, (int64_t(1) << 48) + live, 99999999999,
                           -(int64_t(1) << 32), -(int64_t(1) << 32) + live};
  for (int64_t port : texts) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    SCOPED_TRACE(address);
    const int32_t code = WrittenFromBound(0, [&](RuntimeObject* o) {
      string to(address.c_str()), data("x");
      UDPSocketWrite(o, to.Storage(), data.Storage());
    });
    EXPECT_EQ(code, 107);
    EXPECT_TRUE(gPortsUsed.empty()) << "nothing reaches the system, first port " << gPortsUsed.front();
  }
  close(listener);
  PollSockets(false);
}

}  // namespace socket_port_range_test
