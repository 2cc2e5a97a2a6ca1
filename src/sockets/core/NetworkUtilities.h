// The machine's network as the sockets and the language's Network and System
// classes ask about it: the IPv4 interfaces (loopback left out) with their
// addresses, masks, broadcast and hardware addresses; name and address
// lookups; the socket-address helpers; the wake-on-LAN packet. Every optional
// C-library call is taken from the socket-function table and tested first.
#pragma once

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// One interface entry, copied out of the system's list with its addresses.
struct NetworkInterfaceEntry {
  char name[IFNAMSIZ];
  uint32_t flags;
  struct sockaddr_storage address;
  struct sockaddr_storage netmask;
  struct sockaddr_storage broadcast;
};

// Walks the system's interface list counting the entries of the family (the
// loopback ones not counted when skipLoopback is set); with an entry output,
// copies the entry named name (case-blind) or, for a nil name, the one at
// index (-1 means 0). Answers the count walked, -1 when the list is unavailable.
int32_t FindNetworkInterface(int32_t index, NetworkInterfaceEntry* entry, int family, const char* name,
                             bool skipLoopback, bool* found);
bool IsLoopbackInterface(const struct sockaddr* address);

// The dotted text of an IPv4 address in network byte order ("10.0.0.1", as
// inet_ntop writes it) into text, which holds 16 bytes.
void WriteDottedQuad(uint32_t networkOrder, char* text);

// The IPv4 port the descriptor is bound to; -1 without a descriptor (negative)
// or when the system does not tell.
int32_t BoundLocalPort(int32_t descriptor);

// IPv4 values in network byte order, 0 when the interface has none.
uint32_t GetInterfaceAddress(int32_t index);
uint32_t GetInterfaceSubnetMask(int32_t index);
uint32_t GetInterfaceBroadcastAddress(int32_t index);
uint32_t UnsupportedInterfaceAddress(int32_t index);
// Six upper-case hexadecimal pairs joined by ":"; empty when there is no such interface.
string GetInterfaceMACAddressPosix(int32_t index);

bool NetworkSafeToConnectCheck(const string& host);
string LookupDNSName(const string& text);
string LookupIPAddressText(const string& name);
void ClassifyAddressText(const string& text, bool* isName, bool* isNumeric);
string ConvertAddressText(const string& text, int32_t port, bool preferIPv6);

// The six bytes of a hardware address written as 12 hexadecimal digits, or as
// groups separated by "-", ":" or "." (a group of one digit gets a leading 0).
bool ParseMACAddress(const string& text, uint8_t bytes[6]);
// One UDP datagram to port 9: six bytes 0xFF, then the hardware address 16 times.
// An empty address is the broadcast address; an address that does not resolve
// or a hardware address that does not parse sends nothing. Answers whether it was sent.
bool SendWakeOnLANPacket(const string& address, const string& macText);
constexpr int32_t kWakeOnLANPacketSize = 102;
constexpr int32_t kWakeOnLANPort = 9;

// Socket-address helpers; a nil address is reported.
bool SetSockAddrHost(const char* text, struct sockaddr* address);
bool SetSockAddr(struct sockaddr* address, const char* text, uint16_t networkPort);
int ConnectSockAddr(int descriptor, const struct sockaddr* address);
int BindSockAddr(const struct sockaddr* address, int descriptor);
int GetPeerSockAddr(int descriptor, struct sockaddr* address);
string SockAddrText(const struct sockaddr* address);
