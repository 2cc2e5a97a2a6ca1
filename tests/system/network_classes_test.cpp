// Network and NetworkInterface: the dotted texts, and (in a private network
// namespace, tests/sockets/run_in_network_namespace.sh) the interfaces as the
// System object lists them, with only loopback and then with one veth end.
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/udp/UDPSocketClass.h"
#include "support/RaiseCapture.h"
#include "system/NetworkClasses.h"
#include "system/SystemClass.h"

namespace network_classes_test {

// Takes over the caller's reference: the bytes are copied by their stored length, and then the
// reference is given up, so a getter's result can be passed straight in. The storage must not be
// used after the call.
std::string Text(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return out;
}

// An unset variable reads as the empty string, which matches neither "loopback" nor "veth", so the
// namespace tests skip themselves in an ordinary run.
std::string Phase() {
  const char* phase = getenv("VQ_SOCKETS_NETNS");
  return phase ? phase : "";
}

TEST(NetworkClasses, DottedTextHasNoLeadingZeros) {
  const struct {
    const char* address;
    const char* text;
  } cases[] = {{"10.0.0.1", "10.0.0.1"}, {"255.255.255.0", "255.255.255.0"}, {"0.0.0.0", "0.0.0.0"},
               {"192.0.2.100", "192.0.2.100"}};
  for (const auto& c : cases) {
    // inet_addr gives the address in network byte order, so that is the order DottedIPv4Text is
    // handed.
    string text = DottedIPv4Text(inet_addr(c.address));
    EXPECT_EQ(std::string(text.CString(), size_t(text.Length())), c.text);
    EXPECT_EQ(text.Encoding(), uint32_t(kEncodingASCII));
  }
}

TEST(NetworkNamespaceSystem, OnlyLoopbackMeansNoInterfaceAndOnlyIndexMinusOne) {
  // The skip returns from the test at once, so it has to come before an object is taken that would
  // need unlocking.
  if (Phase() != "loopback") GTEST_SKIP() << "runs in a private network namespace (loopback)";
  RuntimeObject* system = getSystemObject();
  EXPECT_EQ(SystemGetNetworkInterfaceCount(system, 0), 0);
  // The capture has to exist before the failing call, since the exception is read back from it
  // afterwards.
  RaiseCapture capture;
  EXPECT_EQ(GetNetworkInterfaceObject(system, 0), nullptr);
  EXPECT_EQ(capture.classNames(), std::vector<std::string>{"OutOfBoundsException"});
  RuntimeObject* any = GetNetworkInterfaceObject(system, -1);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(Text(SystemGetIPAddress(any, 0)), "0.0.0.0");
  EXPECT_EQ(Text(SystemGetMACAddress(any, 0)), "");
  // The lookup hands its caller a reference, so each object obtained is unlocked once.
  RuntimeUnlockObject(any);
  RuntimeUnlockObject(system);
}

TEST(NetworkNamespaceSystem, VethInterfaceGivesItsAddressMaskAndHardwareAddress) {
  if (Phase() != "veth") GTEST_SKIP() << "runs in a private network namespace (veth)";
  RuntimeObject* system = getSystemObject();
  ASSERT_EQ(SystemGetNetworkInterfaceCount(system, 0), 1);
  {
    // With one interface the valid indexes are -1 and 0, so -2 and 1 are the nearest ones outside
    // on either side. Each call adds one exception to the same capture, which ends with this
    // block.
    RaiseCapture capture;
    EXPECT_EQ(GetNetworkInterfaceObject(system, -2), nullptr);
    EXPECT_EQ(GetNetworkInterfaceObject(system, 1), nullptr);
    EXPECT_EQ(capture.classNames(), (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException"}));
  }
  // A std::string cannot be built from a null pointer, so an unset variable becomes the empty text
  // and the comparison below fails instead of crashing.
  std::string mac = getenv("VQ_VETH_MAC") ? getenv("VQ_VETH_MAC") : "";
  // The getter's text is expected in upper case. The cast keeps a negative char from reaching
  // toupper, which accepts only unsigned char values and EOF.
  for (char& c : mac) c = char(toupper(static_cast<unsigned char>(c)));
  // Once a real interface exists, -1 describes the same one as index 0, unlike the loopback case,
  // where it gives 0.0.0.0.
  for (int32_t index : {-1, 0}) {
    RuntimeObject* item = GetNetworkInterfaceObject(system, index);
    ASSERT_NE(item, nullptr) << index;
    EXPECT_EQ(Text(SystemGetIPAddress(item, 0)), "192.0.2.1");
    EXPECT_EQ(Text(SystemGetSubnetMask(item, 0)), "255.255.255.0");
    EXPECT_EQ(Text(SystemGetMACAddress(item, 0)), mac);
    RuntimeUnlockObject(item);
  }
  RuntimeObject* network = SystemGetNetwork(system, 0);
  EXPECT_EQ(NetworkSafeToConnect(network), 0);
  RuntimeUnlockObject(network);
  RuntimeUnlockObject(system);
}

// A socket holds its NetworkInterface from the property's setter until it is
// finalized, whatever the socket class.
TEST(NetworkClasses, ASocketReleasesItsNetworkInterfaceWhenItGoes) {
  RuntimeObject* system = getSystemObject();
  RuntimeObject* item = GetNetworkInterfaceObject(system, -1);
  ASSERT_NE(item, nullptr);
  const struct {
    const char* name;
    ObjectDefinition* (*definition)();
    // Byte offset of the field that objSetter writes. ServerSocket has a record of its own, so its
    // offset must be taken from ServerSocketObject.
    int32_t field;
  } classes[] = {{"TCPSocket", GetTCPSocketDefinition, int32_t(offsetof(SocketCoreObject, networkInterface))},
                 {"UDPSocket", GetUDPSocketDefinition, int32_t(offsetof(SocketCoreObject, networkInterface))},
                 {"ServerSocket", GetServerSocketDefinition, int32_t(offsetof(ServerSocketObject, networkInterface))}};
  for (const auto& c : classes) {
    // Counts are compared with a fresh starting value, because the test holds a reference of its
    // own. Starting from 1, the setter makes it 2 and the socket's end brings it back to 1.
    int32_t references = item->refCount;
    RuntimeObject* socket = ObjectDefinition::NewInstance(c.definition());
    ASSERT_NE(socket, nullptr) << c.name;
    objSetter(socket, c.field, item);
    EXPECT_EQ(item->refCount, references + 1) << c.name;
    // This drops the only reference the test has to the socket, so the socket is finalized here
    // and must let go of the interface.
    RuntimeUnlockObject(socket);
    EXPECT_EQ(item->refCount, references) << c.name;
  }
  RuntimeUnlockObject(item);
  RuntimeUnlockObject(system);
}

// The address a listening TCPSocket is bound to, with its NetworkInterface
// property holding the given object (nil: none).
std::string ListeningAddress(RuntimeObject* networkInterface) {
  RuntimeObject* socket = ObjectDefinition::NewInstance(GetTCPSocketDefinition());
  // The interface has to be set before SocketListen, which is where the socket is bound.
  objSetter(socket, int32_t(offsetof(SocketCoreObject, networkInterface)), networkInterface);
  // Port 0 lets the system pick a free port, so the test cannot collide with a port already in
  // use.
  SocketPortSetter(socket, 0, 0);
  SocketListen(socket);
  // This text stays if there is no descriptor or getsockname fails, so a failed listen shows up as
  // a readable mismatch in the caller's assertion.
  std::string bound = "not listening";
  struct sockaddr_in address = {};
  socklen_t length = sizeof address;
  int descriptor = SocketGetHandle(socket, 0);
  // The address is read while the socket is still open, as the descriptor is of no use after
  // socketClose. inet_ntoa returns a static buffer, which the assignment copies at once.
  if (descriptor >= 0 && getsockname(descriptor, reinterpret_cast<struct sockaddr*>(&address), &length) == 0)
    bound = inet_ntoa(address.sin_addr);
  socketClose(socket);
  RuntimeUnlockObject(socket);
  return bound;
}

TEST(NetworkNamespaceSystem, ASocketsNetworkInterfaceIsTheInterfaceItBindsTo) {
  if (Phase() != "veth") GTEST_SKIP() << "runs in a private network namespace (veth)";
  RuntimeObject* system = getSystemObject();
  // Without an interface the socket binds to the wildcard address, even though a real interface is
  // present.
  EXPECT_EQ(ListeningAddress(nullptr), "0.0.0.0");
  for (int32_t index : {-1, 0}) {
    RuntimeObject* item = GetNetworkInterfaceObject(system, index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ListeningAddress(item), "192.0.2.1") << index;
    RuntimeUnlockObject(item);
  }
  RuntimeUnlockObject(system);
}

}  // namespace network_classes_test
