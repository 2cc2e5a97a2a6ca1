// The interface list over a made-up getifaddrs list, the address classifier
// and the hardware-address parser on tables, and the wake-on-LAN datagram to
// a real listener on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>

#include <cstdarg>
#include <cstring>

#include "SocketTestSupport.h"
#include "sockets/core/NetworkUtilities.h"

namespace network_utilities_test {

using namespace socket_test_support;

// A made-up interface list: loopback first, then eth0 (IPv6 and IPv4), wlan0.
struct FakeInterface {
  const char* name;
  // AF_INET6 makes FakeGetifaddrs ignore the text fields below, which is why the IPv6 row can
  // leave them null.
  int family;
  const char* address;
  const char* mask;
  // Null, as for lo, leaves the entry without IFF_BROADCAST and with a null ifa_broadaddr.
  const char* broadcast;
};
const FakeInterface kInterfaces[] = {
    {"lo", AF_INET, "127.0.0.1", "255.0.0.0", nullptr},
    {"eth0", AF_INET6, nullptr, nullptr, nullptr},
    {"eth0", AF_INET, "192.0.2.10", "255.255.255.0", "192.0.2.255"},
    {"wlan0", AF_INET, "198.51.100.7", "255.255.0.0", "198.51.255.255"},
};
// Counts calls of FakeFreeifaddrs. The fake list is static, so the count is the only trace that a
// caller gave it back.
int gFreed = 0;

// A list node together with the storage its address pointers refer to, so that both live equally
// long.
struct FakeEntry {
  struct ifaddrs entry;
  struct sockaddr_storage address, mask, broadcast;
};

// The text must be a valid dotted address: it may not be null, and inet_pton's result is not
// checked.
void SetInet(struct sockaddr_storage* s, const char* text) {
  memset(s, 0, sizeof *s);
  auto* in = reinterpret_cast<struct sockaddr_in*>(s);
  in->sin_family = AF_INET;
  inet_pton(AF_INET, text, &in->sin_addr);
}

// The entries are static because the list must outlive the call. Each call rebuilds the same four,
// overwriting any list handed out earlier. The size 4 has to follow the row count of kInterfaces.
int FakeGetifaddrs(struct ifaddrs** list) {
  static FakeEntry entries[4];
  memset(entries, 0, sizeof entries);
  for (int i = 0; i < 4; ++i) {
    const FakeInterface& f = kInterfaces[i];
    FakeEntry& e = entries[i];
    e.entry.ifa_name = const_cast<char*>(f.name);
    e.entry.ifa_next = i < 3 ? &entries[i + 1].entry : nullptr;
    // Only the family is set here: the address bytes stay zero and the netmask pointer stays null.
    if (f.family == AF_INET6) {
      e.address.ss_family = AF_INET6;
    } else {
      SetInet(&e.address, f.address);
      SetInet(&e.mask, f.mask);
      if (f.broadcast) {
        SetInet(&e.broadcast, f.broadcast);
        e.entry.ifa_flags = IFF_BROADCAST;
        e.entry.ifa_broadaddr = reinterpret_cast<struct sockaddr*>(&e.broadcast);
      }
      e.entry.ifa_netmask = reinterpret_cast<struct sockaddr*>(&e.mask);
    }
    e.entry.ifa_addr = reinterpret_cast<struct sockaddr*>(&e.address);
  }
  *list = &entries[0].entry;
  return 0;
}
void FakeFreeifaddrs(struct ifaddrs*) { ++gFreed; }

// The hardware-address request answers a fixed address for wlan0 only.
int FakeIoctl(int fd, unsigned long request, ...) {
  // ioctl is variadic, so its replacement must be too. The third argument is read as a pointer
  // whatever the request, so a call without one would be undefined.
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  // Three records, not four, because eth0 is named once here though the list holds it per family.
  // The caller's buffer must have room for three; ifc_len then gives the bytes filled in.
  if (request == SIOCGIFCONF) {
    auto* config = static_cast<struct ifconf*>(argument);
    const char* names[] = {"lo", "eth0", "wlan0"};
    for (int i = 0; i < 3; ++i) {
      memset(&config->ifc_req[i], 0, sizeof(struct ifreq));
      strcpy(config->ifc_req[i].ifr_name, names[i]);
      config->ifc_req[i].ifr_addr.sa_family = AF_INET;
    }
    config->ifc_len = 3 * sizeof(struct ifreq);
    return 0;
  }
  if (request == SIOCGIFHWADDR) {
    auto* r = static_cast<struct ifreq*>(argument);
    // The failure for eth0 is what makes the test below expect an empty hardware address for index
    // 0.
    if (strcmp(r->ifr_name, "wlan0") != 0) return -1;
    const unsigned char mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    memcpy(r->ifr_hwaddr.sa_data, mac, 6);
    return 0;
  }
  return ioctl(fd, request, argument);
}

std::string Dotted(uint32_t networkOrder) {
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &networkOrder, text, sizeof text);
  return text;
}

TEST(NetworkInterfaces, MadeUpListSkipsLoopbackAndAnswersEachInterface) {
  TableGuard guard;
  gSocketFunctions.getifaddrs = FakeGetifaddrs;
  gSocketFunctions.freeifaddrs = FakeFreeifaddrs;
  gSocketFunctions.ioctl = FakeIoctl;
  gFreed = 0;
  // Of the four entries, lo is skipped and eth0's IPv6 entry is not AF_INET, which leaves eth0 and
  // wlan0.
  EXPECT_EQ(FindNetworkInterface(0, nullptr, AF_INET, nullptr, true, nullptr), 2);
  EXPECT_EQ(gFreed, 1);
  struct Case {
    int32_t index;
    const char* address;
    const char* mask;
    const char* broadcast;
    const char* mac;
  };
  // Index -1 answers like index 0, and index 2, one past the last, gives zero addresses and empty
  // text.
  const Case cases[] = {
      {-1, "192.0.2.10", "255.255.255.0", "192.0.2.255", ""},
      {0, "192.0.2.10", "255.255.255.0", "192.0.2.255", ""},
      {1, "198.51.100.7", "255.255.0.0", "198.51.255.255", "00:1A:2B:3C:4D:FE"},
      {2, "0.0.0.0", "0.0.0.0", "0.0.0.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Dotted(GetInterfaceAddress(c.index)), c.address);
    EXPECT_EQ(Dotted(GetInterfaceSubnetMask(c.index)), c.mask);
    EXPECT_EQ(Dotted(GetInterfaceBroadcastAddress(c.index)), c.broadcast);
    EXPECT_EQ(Text(GetInterfaceMACAddressPosix(c.index)), c.mac);
  }
  NetworkInterfaceEntry entry;
  bool found = false;
  // Index 0 alone would be eth0, so finding wlan0 shows that the name decides and that its case
  // does not matter.
  FindNetworkInterface(0, &entry, AF_INET, "WLAN0", true, &found);
  EXPECT_TRUE(found);
  EXPECT_STREQ(entry.name, "wlan0");
}

TEST(NetworkInterfaces, MissingOptionalCallsGiveNoInterfaces) {
  TableGuard guard;
  gSocketFunctions.getifaddrs = nullptr;
  // -1 tells a missing call apart from a list with no interfaces.
  EXPECT_EQ(FindNetworkInterface(0, nullptr, AF_INET, nullptr, true, nullptr), -1);
  EXPECT_EQ(GetInterfaceAddress(0), 0u);
  EXPECT_EQ(Text(GetInterfaceMACAddressPosix(0)), "");
}

TEST(AddressText, ClassifiesNumericAddressesAndNames) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {{"127.0.0.1", true},        {"1.2.3", false},       {"1.2.3.x", false},
               {"::1", true},              {"fe80::1:2", true},    {"1:2:3:4:5:6:7:8", true},
               {"1:2:3", false},           {"example.org", false}, {"a::b::c", false},
               {"", false}};
  for (const auto& c : cases) {
    // Both flags start at the wrong answer, so a classifier that leaves either one unwritten
    // fails.
    bool isName = !c.numeric, isNumeric = c.numeric;
    ClassifyAddressText(string(c.text), &isName, &isNumeric);
    EXPECT_EQ(isNumeric, c.numeric) << c.text;
    EXPECT_EQ(isName, !c.numeric) << c.text;
  }
}

TEST(AddressText, HardwareAddressesParseToTheSameBytesOrNotAtAll) {
  const uint8_t expected[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // Groups may be split by dashes, colons, dots or nothing, and a split group may drop its leading
  // zero.
  for (const char* text : {"0-1a-2b-3c-4d-5e", "001A2B3C4D5E", "00:1a:2b:3c:4d:5e", "0.1A.2B.3C.4D.5E"}) {
    uint8_t bytes[6] = {};
    EXPECT_TRUE(ParseMACAddress(string(text), bytes)) << text;
    EXPECT_EQ(memcmp(bytes, expected, 6), 0) << text;
  }
  // In turn: eleven digits, thirteen digits, five groups, letters that are not hexadecimal, and
  // nothing.
  for (const char* text : {"001A2B3C4D5", "001A2B3C4D5E6", "00:1a:2b:3c:4d", "001A2B3C4DZZ", ""}) {
    uint8_t bytes[6];
    EXPECT_FALSE(ParseMACAddress(string(text), bytes)) << text;
  }
}

TEST(WakeOnLAN, DatagramOfSixFFsAndSixteenAddressesReachesPortNine) {
  // The script prints ready only after bind, so the datagram cannot leave before the port is open.
  // Ports this low often need privileges, hence the skip on refusal.
  PythonPeer listener(R"(
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
try:
    s.bind(('127.0.0.1', 9))
except OSError:
    print('refused'); raise SystemExit
print('ready'); d = s.recv(4096); print(len(d), d.hex())
)");
  if (listener.FirstLine() == "refused") GTEST_SKIP() << "port 9 cannot be bound here";
  ASSERT_EQ(listener.FirstLine(), "ready");
  EXPECT_TRUE(SendWakeOnLANPacket(string("127.0.0.1"), string("00-1a-2b-3c-4d-5e")));
  // 6 bytes of ff and 16 times the 6 address bytes make 6 + 96 = 102.
  std::string expected = "102 ffffffffffff";
  for (int i = 0; i < 16; ++i) expected += "001a2b3c4d5e";
  EXPECT_EQ(listener.ReadLine(kPatienceMilliseconds), expected);
}

TEST(WakeOnLAN, ElevenDigitsSendNothing) {
  TableGuard guard;
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer. The separate reset covers repeated runs in one process.
  static int sockets = 0;
  sockets = 0;
  // Counts the attempt, then fails with -1, so no real socket opens even if the call is reached.
  gSocketFunctions.socket = [](int, int, int) { return ++sockets, -1; };
  EXPECT_FALSE(SendWakeOnLANPacket(string("127.0.0.1"), string("001A2B3C4D5")));
  // Zero shows that the address is refused before a socket is asked for.
  EXPECT_EQ(sockets, 0);
}

}  // namespace network_utilities_test
