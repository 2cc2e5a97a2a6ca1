// Tests that need a network of their own; run_in_network_namespace.sh runs
// them in a private network namespace (elsewhere they are skipped): with only
// loopback and a private hosts file, then with a veth interface added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "SocketTestSupport.h"
#include "sockets/core/NetworkUtilities.h"
#include "sockets/udp/UDPSocketPosix.h"

namespace network_namespace_test {

using namespace socket_test_support;

// Reads the environment on each call. An unset variable becomes an empty string, which equals
// neither "loopback" nor "veth", so every test here is skipped.
std::string Phase() {
  const char* phase = getenv("VQ_SOCKETS_NETNS");
  return phase ? phase : "";
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so a helper function
// would end only itself and the test would run on. The name must be a string literal, because it
// is joined to the literals around it in the message.
#define REQUIRE_PHASE(name) \
  if (Phase() != name) GTEST_SKIP() << "runs in a private network namespace (" name ")"

int gConnects = 0;
std::vector<std::string> gSentTo;

TEST(NetworkNamespace, NameThatDoesNotResolveGivesError103WithoutAConnect) {
  REQUIRE_PHASE("loopback");
  TableGuard guard;
  gConnects = 0;
  // The lambda captures nothing so that it can be stored as a plain function pointer, which is why
  // the counter is a global. It counts first and then makes the real call.
  gSocketFunctions.connect = [](int fd, const struct sockaddr* a, socklen_t l) { return ++gConnects, connect(fd, a, l); };
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  socket->Connect("no-such-host.invalid", 80);
  EXPECT_EQ(delegate.Joined(), "E103");
  EXPECT_EQ(gConnects, 0);
}

TEST(NetworkNamespace, LookupOfANameWithIPv6AndIPv4EntriesAnswersIPv4) {
  REQUIRE_PHASE("loopback");
  EXPECT_EQ(Text(LookupIPAddressText(string("dual.test"))), "127.0.0.1");
  EXPECT_EQ(Text(LookupIPAddressText(string("no-such-host.invalid"))), "");
}

TEST(NetworkNamespace, OnlyLoopbackMeansNoInterfaces) {
  REQUIRE_PHASE("loopback");
  // The same call is expected to give 1 in the veth phase, so loopback must not be counted as an
  // interface.
  EXPECT_EQ(FindNetworkInterface(0, nullptr, AF_INET, nullptr, true, nullptr), 0);
  EXPECT_EQ(GetInterfaceAddress(0), 0u);
  EXPECT_EQ(GetInterfaceAddress(-1), 0u);
  EXPECT_EQ(Text(GetInterfaceMACAddressPosix(0)), "");
}

TEST(NetworkNamespace, VethInterfaceIsListedWithAddressMaskAndHardwareAddress) {
  REQUIRE_PHASE("veth");
  EXPECT_EQ(FindNetworkInterface(0, nullptr, AF_INET, nullptr, true, nullptr), 1);
  struct in_addr a;
  // The address is asked for with -1 and the mask with 0; with a single interface listed, both
  // must be answered from it.
  a.s_addr = GetInterfaceAddress(-1);
  EXPECT_STREQ(inet_ntoa(a), "192.0.2.1");
  a.s_addr = GetInterfaceSubnetMask(0);
  EXPECT_STREQ(inet_ntoa(a), "255.255.255.0");
  std::string mac = getenv("VQ_VETH_MAC") ? getenv("VQ_VETH_MAC") : "";
  // The expected text is upper case whatever case the variable uses. The unsigned char parameter
  // matters because toupper is undefined for negative values.
  std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) { return char(toupper(c)); });
  // Six pairs of hex digits and five colons make 17 characters; an unset variable gives 0 and
  // stops the test here.
  ASSERT_EQ(mac.size(), 17u);
  EXPECT_EQ(Text(GetInterfaceMACAddressPosix(0)), mac);
}

// Sends nothing and returns the full count, so the caller sees a complete send. The destination is
// read as IPv4, and inet_ntoa's static buffer is copied at once.
ssize_t RecordingSendto(int, const void*, size_t count, int, const struct sockaddr* to, socklen_t) {
  const auto* in = reinterpret_cast<const struct sockaddr_in*>(to);
  gSentTo.push_back(std::string(inet_ntoa(in->sin_addr)) + ":" + std::to_string(ntohs(in->sin_port)));
  return ssize_t(count);
}

TEST(NetworkNamespace, WakeOnLANAddressesTheBroadcastOrNothing) {
  REQUIRE_PHASE("loopback");
  TableGuard guard;
  gSocketFunctions.sendto = RecordingSendto;
  gSentTo.clear();
  EXPECT_TRUE(SendWakeOnLANPacket(string(), string("00:1a:2b:3c:4d:5e")));
  EXPECT_EQ(gSentTo, std::vector<std::string>{"255.255.255.255:9"});
  gSentTo.clear();
  EXPECT_FALSE(SendWakeOnLANPacket(string("no-such-host.invalid"), string("00:1a:2b:3c:4d:5e")));
  // The address is valid here, so the failure must come from the hardware address, which has 11
  // hex digits instead of 12.
  EXPECT_FALSE(SendWakeOnLANPacket(string("192.0.2.7"), string("001A2B3C4D5")));
  EXPECT_TRUE(gSentTo.empty());
}

int gDatagramsSent = 0;

// Unlike RecordingSendto, this passes the datagram on, so it really arrives at the receiver.
ssize_t CountingSendTo(int fd, const void* d, size_t n, int flags, const struct sockaddr* a, socklen_t l) {
  ++gDatagramsSent;
  return sendto(fd, d, n, flags, a, l);
}

// Sends one datagram of "x" to the address and port from a bound socket; answers its error code.
int32_t SendOneDatagram(UDPSocketPosix* socket, const char* address, int32_t port) {
  DatagramRecord record = {const_cast<char*>(address), port, const_cast<char*>("x"), 1};
  socket->SendDatagram(record);
  return socket->mLastError;
}

TEST(NetworkNamespace, DatagramToANameThatDoesNotResolveGives103WithoutASend) {
  REQUIRE_PHASE("loopback");
  TableGuard guard;
  gSocketFunctions.sendto = CountingSendTo;
  gDatagramsSent = 0;
  std::unique_ptr<UDPSocketPosix> receiver(NewUDPSocketPosix(nullptr));
  receiver->Bind(0);
  std::unique_ptr<UDPSocketPosix> sender(NewUDPSocketPosix(nullptr));
  sender->Bind(0);
  EXPECT_EQ(SendOneDatagram(sender.get(), "dual.test", receiver->LocalPort()), 0) << "a name of the hosts file";
  EXPECT_EQ(gDatagramsSent, 1);
  EXPECT_TRUE(PollUntil([&] { return receiver->PacketsAvailable() == 1; }));
  for (const char* address : {"no-such-host.invalid", "10.0.0.5:9000", "::1"}) {
    sender->Bind(0);
    EXPECT_EQ(SendOneDatagram(sender.get(), address, 9), 103) << address;
  }
  // The 1 is the earlier send to dual.test; the three failing addresses must add nothing.
  EXPECT_EQ(gDatagramsSent, 1) << "nothing went to the broadcast address instead";
}

TEST(NetworkNamespace, MulticastGroupJoinedOnLoopbackHearsItsOwnDatagram) {
  REQUIRE_PHASE("loopback");
  std::unique_ptr<UDPSocketPosix> socket(NewUDPSocketPosix(nullptr));
  socket->Bind(0);
  ASSERT_TRUE(socket->JoinMulticastGroup("239.1.2.3"));
  socket->SetLoopback(true);
  // The socket sends to the group at its own port, so the packet it then holds is its own datagram
  // coming back.
  EXPECT_EQ(SendOneDatagram(socket.get(), "239.1.2.3", socket->LocalPort()), 0);
  EXPECT_TRUE(PollUntil([&] { return socket->PacketsAvailable() == 1; }));
  socket->LeaveMulticastGroup("239.1.2.3");
  EXPECT_EQ(socket->mLastError, 0);
}

TEST(NetworkNamespace, BroadcastDatagramLeavesThroughTheInterface) {
  REQUIRE_PHASE("veth");
  std::unique_ptr<UDPSocketPosix> socket(NewUDPSocketPosix(nullptr));
  socket->Bind(0);
  std::string broadcast = Text(socket->BroadcastAddress());
  EXPECT_EQ(broadcast, "192.0.2.255");
  // Without the socket's broadcast permission the kernel refuses this (EACCES, 107).
  EXPECT_EQ(SendOneDatagram(socket.get(), broadcast.c_str(), 9), 0);
  EXPECT_EQ(socket->PacketsLeftToSend(), 0);
}

}  // namespace network_namespace_test
