// Interface list, lookups, socket addresses and wake-on-LAN.
#include "sockets/core/NetworkUtilities.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/UStr.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/tcp/TCPSocketPosix.h"

namespace {

constexpr const char* kSource = "NetworkUtilities";
// Bounds the list SIOCGIFCONF can return: 25 entries where an ifreq takes 40 bytes.
constexpr int kInterfaceConfigBytes = 1024;

// A sockaddr does not carry its own length here, so the family decides how many bytes may be read
// from the source. A null source leaves the target zeroed, which IPv4Of later turns into 0.
void CopyAddress(struct sockaddr_storage* to, const struct sockaddr* from) {
  memset(to, 0, sizeof *to);
  if (!from) return;
  size_t size = from->sa_family == AF_INET    ? sizeof(struct sockaddr_in)
                : from->sa_family == AF_INET6 ? sizeof(struct sockaddr_in6)
                                              : sizeof(struct sockaddr);
  memcpy(to, from, size);
}

// A zeroed slot has family AF_UNSPEC, so a missing netmask or broadcast address answers 0 through
// this test.
uint32_t IPv4Of(const struct sockaddr_storage& address) {
  if (address.ss_family != AF_INET) return 0;
  return reinterpret_cast<const struct sockaddr_in&>(address).sin_addr.s_addr;
}

// The entry of interface index (loopback left out); false when there is none.
bool FindIPv4Interface(int32_t index, NetworkInterfaceEntry* entry) {
  bool found = false;
  // The returned count alone cannot tell a hit from an index past the end, since both give 0 or
  // more; found settles it.
  return FindNetworkInterface(index, entry, AF_INET, nullptr, true, &found) != -1 && found;
}

// The text of an address entry: inet_ntop when the table has it, inet_ntoa for IPv4 otherwise.
bool AddressText(const struct addrinfo* info, string* text) {
  const SocketFunctionTable& f = BoundSocketFunctions();
  char buffer[INET6_ADDRSTRLEN] = "";
  if (info->ai_family == AF_INET) {
    const auto* inet = reinterpret_cast<const struct sockaddr_in*>(info->ai_addr);
    if (f.inet_ntop) f.inet_ntop(AF_INET, &inet->sin_addr, buffer, sizeof buffer);
    else snprintf(buffer, sizeof buffer, "%s", f.inet_ntoa(inet->sin_addr));
  } else if (info->ai_family == AF_INET6 && f.inet_ntop) {
    const auto* inet6 = reinterpret_cast<const struct sockaddr_in6*>(info->ai_addr);
    f.inet_ntop(AF_INET6, &inet6->sin6_addr, buffer, sizeof buffer);
  } else {
    // The text is left untouched, so the lookup loops that ignore this result keep the answer of
    // an earlier entry.
    return false;
  }
  *text = string(buffer);
  return true;
}

// Takes the value in network byte order, the form s_addr holds.
string DottedText(in_addr_t value) {
  struct in_addr address;
  address.s_addr = value;
  return string(BoundSocketFunctions().inet_ntoa(address));
}

// The dotted text of a name's first IPv4 address; empty when it has none.
string FirstHostAddressText(const char* name) {
  in_addr_t value;
  return ResolveIPv4Address(name, &value) ? DottedText(value) : string();
}

// Both are required together: a result list could not be released without freeaddrinfo.
bool HasGetAddrInfo() { return BoundSocketFunctions().getaddrinfo && BoundSocketFunctions().freeaddrinfo; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character IsHexDigit accepts. Setting bit 0x20 folds capitals to lower case: 'B'
// becomes 'b', giving 1 + 10 = 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The number of pieces text splits into at a separator string, empty pieces included.
int32_t CountPieces(const char* text, const char* separator) {
  int32_t count = 1;
  size_t length = strlen(separator);
  // The search resumes after the whole separator, so matches do not overlap: "::1" splits into two
  // pieces at "::" and three at ":".
  for (const char* p = strstr(text, separator); p; p = strstr(p + length, separator)) ++count;
  return count;
}

bool ReadsAsNumber(const char* begin, const char* end) {
  // An empty piece must be refused here: strtod would stop at its terminator at once and the test
  // below would accept it.
  if (begin == end) return false;
  std::string piece(begin, end);
  char* stop = nullptr;
  strtod(piece.c_str(), &stop);
  return stop && *stop == 0;
}

}  // namespace

bool IsLoopbackInterface(const struct sockaddr* address) {
  return address && address->sa_family == AF_INET &&
         reinterpret_cast<const struct sockaddr_in*>(address)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

// One loop serves counting and lookup. Without an entry output nothing is selected and the total
// comes back; on a hit the loop stops and the count is the number of entries before it. With lo,
// eth0 and wlan0 holding one address each, loopback skipped and index 1, eth0 raises the count to
// 1 and wlan0 is copied.
int32_t FindNetworkInterface(int32_t index, NetworkInterfaceEntry* entry, int family, const char* name,
                             bool skipLoopback, bool* found) {
  // Cleared before the early returns, so a caller reads false also when the list is unavailable.
  if (found) *found = false;
  const SocketFunctionTable& f = BoundSocketFunctions();
  if (!f.getifaddrs || !f.freeifaddrs) return -1;
  struct ifaddrs* list = nullptr;
  if (f.getifaddrs(&list) != 0 || !list) return -1;
  int32_t wanted = index == -1 ? 0 : index;
  int32_t count = 0;
  for (struct ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr. One with several addresses is listed
    // once for each, so the index counts addresses rather than devices.
    if (!i->ifa_addr || i->ifa_addr->sa_family != family) continue;
    bool loopback = skipLoopback && IsLoopbackInterface(i->ifa_addr);
    bool selected = entry && (name ? i->ifa_name && ustrcasecmpASCII(i->ifa_name, name) == 0 : count == wanted);
    if (selected && !loopback) {
      // The entry is copied with its addresses: the list it points into is freed below.
      memset(entry, 0, sizeof *entry);
      snprintf(entry->name, sizeof entry->name, "%s", i->ifa_name ? i->ifa_name : "");
      entry->flags = i->ifa_flags;
      CopyAddress(&entry->address, i->ifa_addr);
      CopyAddress(&entry->netmask, i->ifa_netmask);
      // The broadcast pointer shares its storage with the peer address of a point-to-point link,
      // so it is meaningful only with IFF_BROADCAST set.
      CopyAddress(&entry->broadcast, (i->ifa_flags & IFF_BROADCAST) ? i->ifa_broadaddr : nullptr);
      if (found) *found = true;
      break;
    }
    // A skipped loopback entry does not raise the count even when it stands at the wanted index,
    // so the next entry takes that index.
    if (!selected && !loopback) ++count;
  }
  f.freeifaddrs(list);
  return count;
}

uint32_t GetInterfaceAddress(int32_t index) {
  NetworkInterfaceEntry entry;
  return FindIPv4Interface(index, &entry) ? IPv4Of(entry.address) : 0;
}

uint32_t GetInterfaceSubnetMask(int32_t index) {
  NetworkInterfaceEntry entry;
  return FindIPv4Interface(index, &entry) ? IPv4Of(entry.netmask) : 0;
}

uint32_t GetInterfaceBroadcastAddress(int32_t index) {
  NetworkInterfaceEntry entry;
  return FindIPv4Interface(index, &entry) ? IPv4Of(entry.broadcast) : 0;
}

uint32_t UnsupportedInterfaceAddress(int32_t) { return 0; }

// Works in two steps: the index is turned into an interface name through the address list, then
// the kernel is asked for the hardware address by that name. A failure at either step gives empty
// text.
string GetInterfaceMACAddressPosix(int32_t index) {
  NetworkInterfaceEntry entry;
  if (!FindIPv4Interface(index, &entry)) return string();
  const SocketFunctionTable& f = BoundSocketFunctions();
  // Nothing is sent on this socket; the interface ioctls merely need a descriptor to work on.
  int descriptor = f.socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return string();
  string text;
  char buffer[kInterfaceConfigBytes];
  struct ifconf config = {};
  config.ifc_len = sizeof buffer;
  config.ifc_buf = buffer;
  if (f.ioctl(descriptor, SIOCGIFCONF, &config) == 0) {
    // The kernel has replaced ifc_len with the number of bytes it filled in.
    int32_t entries = config.ifc_len / int32_t(sizeof(struct ifreq));
    for (int32_t i = 0; i < entries; ++i) {
      // Work on a copy: SIOCGIFHWADDR reads the name from the request and overwrites the address
      // beside it, which is why the family is tested first.
      struct ifreq request = config.ifc_req[i];
      if (request.ifr_addr.sa_family != AF_INET || ustrcasecmpASCII(request.ifr_name, entry.name) != 0) continue;
      if (f.ioctl(descriptor, SIOCGIFHWADDR, &request) == 0) {
        const auto* hardware = reinterpret_cast<const uint8_t*>(request.ifr_hwaddr.sa_data);
        // Six pairs, five colons and the terminator: 12 + 5 + 1 = 18.
        char formatted[18];
        snprintf(formatted, sizeof formatted, "%02X:%02X:%02X:%02X:%02X:%02X", hardware[0], hardware[1],
                 hardware[2], hardware[3], hardware[4], hardware[5]);
        text = string(formatted);
      }
      break;
    }
  }
  f.close(descriptor);
  return text;
}

bool NetworkSafeToConnectCheck(const string&) { return false; }

string LookupDNSName(const string& text) {
  const SocketFunctionTable& f = BoundSocketFunctions();
  if (!HasGetAddrInfo()) {
    in_addr_t value = f.inet_addr(text.CString());
    return value == INADDR_NONE ? text : DottedText(value);
  }
  struct addrinfo hints = {};
  hints.ai_flags = AI_PASSIVE | AI_CANONNAME;
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* results = nullptr;
  if (f.getaddrinfo(text.CString(), nullptr, &hints, &results) != 0) return string();
  // A successful lookup that carries no canonical name answers the text as given; a failed one has
  // already answered empty.
  string answer = text;
  for (struct addrinfo* i = results; i; i = i->ai_next) {
    if (i->ai_canonname) {
      answer = string(i->ai_canonname);
      break;
    }
  }
  f.freeaddrinfo(results);
  return answer;
}

string LookupIPAddressText(const string& name) {
  const SocketFunctionTable& f = BoundSocketFunctions();
  if (!HasGetAddrInfo()) {
    string text = FirstHostAddressText(name.CString());
    // On this path a name that does not resolve is returned unchanged, so the answer is not proof
    // of an address.
    return text.IsEmpty() ? name : text;
  }
  struct addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* results = nullptr;
  if (f.getaddrinfo(name.CString(), nullptr, &hints, &results) != 0) return string();
  // The first IPv4 address wins, else the last IPv6 one.
  string answer = name;
  // Each convertible entry overwrites the answer until an IPv4 one ends the loop: two IPv6 entries
  // followed by an IPv4 one give the IPv4 text.
  for (struct addrinfo* i = results; i; i = i->ai_next) {
    AddressText(i, &answer);
    if (i->ai_family == AF_INET) break;
  }
  f.freeaddrinfo(results);
  return answer;
}

// Judges the form of the text without any lookup. Four dot-separated numbers count as numeric, and
// otherwise the colons decide; everything else is a name. Either output may be null.
void ClassifyAddressText(const string& text, bool* isName, bool* isNumeric) {
  const char* t = text.CString();
  bool numeric = false;
  if (CountPieces(t, ".") == 4) {
    numeric = true;
    const char* begin = t;
    for (int piece = 0; piece < 4 && numeric; ++piece) {
      const char* end = strchr(begin, '.');
      if (!end) end = begin + strlen(begin);
      numeric = ReadsAsNumber(begin, end);
      // After the fourth piece this points beyond the terminator, but the loop ends there and
      // never reads it.
      begin = end + 1;
    }
  }
  if (!numeric) {
    int32_t fields = CountPieces(t, ":");
    // Either eight fields, or fewer with exactly one "::" standing for the zeros left out. "::1"
    // has three fields and two pieces at "::", so it is numeric; "localhost" has one of each and
    // is a name.
    numeric = fields == 8 || (fields <= 7 && CountPieces(t, "::") == 2);
  }
  if (isName) *isName = !numeric;
  if (isNumeric) *isNumeric = numeric;
}

// The form of the text picks the direction: numeric text is answered with a canonical name, a name
// with the text of an address. Without getaddrinfo both go through the IPv4 lookup.
string ConvertAddressText(const string& text, int32_t port, bool preferIPv6) {
  const SocketFunctionTable& f = BoundSocketFunctions();
  bool isName = false, isNumeric = false;
  ClassifyAddressText(text, &isName, &isNumeric);
  if (!HasGetAddrInfo()) return FirstHostAddressText(text.CString());
  // Holds any 32-bit number: "-2147483648" needs 12 bytes with its terminator.
  char service[16];
  snprintf(service, sizeof service, "%d", int(port));
  struct addrinfo hints = {};
  // Canonical names are requested for numeric text alone, the one case in which the loop below
  // reads them.
  if (isNumeric) hints.ai_flags = AI_PASSIVE | AI_CANONNAME;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* results = nullptr;
  if (f.getaddrinfo(text.CString(), service, &hints, &results) != 0) return string();
  string answer;
  int preferred = preferIPv6 ? AF_INET6 : AF_INET;
  for (struct addrinfo* i = results; i; i = i->ai_next) {
    if (isNumeric) {
      if (i->ai_canonname) {
        answer = string(i->ai_canonname);
        break;
      }
      continue;
    }
    // An entry of the other family is kept as a fallback: with IPv6 preferred and nothing but IPv4
    // entries, the last of them is the answer.
    AddressText(i, &answer);
    if (i->ai_family == preferred) break;
  }
  f.freeaddrinfo(results);
  return answer;
}

// All separators become dots, the groups are padded and joined, and the resulting digits are
// converted. The output bytes are written after every check has passed, so a refused text leaves
// them unchanged.
bool ParseMACAddress(const string& text, uint8_t bytes[6]) {
  std::string normal(text.CString());
  for (char& c : normal)
    if (c == '-' || c == ':') c = '.';
  if (normal.find('.') != std::string::npos) {
    // Each group is the last two characters of "00" and the group.
    std::string joined;
    size_t start = 0;
    while (true) {
      size_t end = normal.find('.', start);
      // "0:1A:2b:3:4:5" gives the padded groups "000", "001A", "002b", "003", "004" and "005",
      // whose last two characters join to "001A2b030405".
      std::string group = "00" + normal.substr(start, end == std::string::npos ? std::string::npos : end - start);
      joined += group.substr(group.size() - 2);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    normal = joined;
  }
  // Twelve hexadecimal digits exactly: anything else would send to a wrong machine.
  if (normal.size() != 12) return false;
  for (char c : normal)
    if (!IsHexDigit(c)) return false;
  // Two digits make a byte, the high one first: "1A" is 1 * 16 + 10 = 26.
  for (int i = 0; i < 6; ++i) bytes[i] = uint8_t(HexValue(normal[2 * i]) * 16 + HexValue(normal[2 * i + 1]));
  return true;
}

bool SendWakeOnLANPacket(const string& address, const string& macText) {
  uint8_t hardware[6];
  if (!ParseMACAddress(macText, hardware)) return false;
  // All bits are set, so the value is the same in host and network byte order and needs no
  // conversion.
  in_addr_t target = INADDR_BROADCAST;
  if (!address.IsEmpty() && !ResolveIPv4Address(address.CString(), &target)) return false;
  uint8_t packet[kWakeOnLANPacketSize];
  memset(packet, 0xFF, 6);
  // The copies start at offsets 6, 12 and so on up to 96; the last ends at 102, exactly the packet
  // size.
  for (int i = 0; i < 16; ++i) memcpy(packet + 6 + 6 * i, hardware, 6);

  const SocketFunctionTable& f = BoundSocketFunctions();
  int descriptor = f.socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return false;
  int one = 1;
  // The system refuses datagrams to a broadcast address without this option. Its result is not
  // tested here; a refusal shows in sendto.
  f.setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Address and port stay zero, so the system chooses both the interface and a free local port.
  struct sockaddr_in local = {};
  local.sin_family = AF_INET;
  bool sent = false;
  if (f.bind(descriptor, reinterpret_cast<struct sockaddr*>(&local), sizeof local) == 0) {
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    // The parentheses keep htons from being expanded where the system headers define it as a
    // macro.
    to.sin_port = (f.htons)(kWakeOnLANPort);
    to.sin_addr.s_addr = target;
    // True means the whole packet was handed to the system; UDP gives no sign that a machine
    // received it.
    sent = f.sendto(descriptor, packet, sizeof packet, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to) ==
           ssize_t(sizeof packet);
  }
  f.close(descriptor);
  return sent;
}

// The caller sets sa_family beforehand, as it decides which address structure the memory is
// treated as.
bool SetSockAddrHost(const char* text, struct sockaddr* address) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return false;
  }
  if (address->sa_family == AF_UNIX) {
    auto* local = reinterpret_cast<struct sockaddr_un*>(address);
    // Cut to fit and always terminated, which the strlen in AddressLength relies on.
    snprintf(local->sun_path, sizeof local->sun_path, "%s", text ? text : "");
    return false;
  }
  if (address->sa_family != AF_INET) return false;
  auto* inet = reinterpret_cast<struct sockaddr_in*>(address);
  if (!text) {
    // A null host stands for every local interface; the value is zero, so byte order does not
    // matter.
    inet->sin_addr.s_addr = INADDR_ANY;
    return true;
  }
  // Resolved into a local first, so a failed lookup leaves the caller's address as it was.
  in_addr_t value;
  if (!ResolveIPv4Address(text, &value)) return false;
  inet->sin_addr.s_addr = value;
  return true;
}

bool SetSockAddr(struct sockaddr* address, const char* text, uint16_t networkPort) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return false;
  }
  if (address->sa_family != AF_INET) return false;
  // Stored without conversion, as the caller passes network byte order. It is set before the host,
  // so the new port remains even when the host does not resolve.
  reinterpret_cast<struct sockaddr_in*>(address)->sin_port = networkPort;
  return SetSockAddrHost(text, address);
}

namespace {
// The length connect and getpeername use for an address; 0 for another family.
socklen_t AddressLength(const struct sockaddr* address) {
  // The path counts without its terminator: "/tmp/s" gives 2 + 6 = 8 with a two-byte family field.
  if (address->sa_family == AF_UNIX)
    return socklen_t(sizeof(sa_family_t) + strlen(reinterpret_cast<const struct sockaddr_un*>(address)->sun_path));
  if (address->sa_family == AF_INET) return sizeof(struct sockaddr_in);
  return 0;
}
}  // namespace

int ConnectSockAddr(int descriptor, const struct sockaddr* address) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return -1;
  }
  socklen_t length = AddressLength(address);
  // A zero length marks an unsupported family, which is refused without calling the system.
  return length ? BoundSocketFunctions().connect(descriptor, address, length) : -1;
}

int BindSockAddr(const struct sockaddr* address, int descriptor) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return -1;
  }
  // Narrower than ConnectSockAddr: a Unix-domain address is refused here.
  return address->sa_family == AF_INET ? BoundSocketFunctions().bind(descriptor, address, sizeof(struct sockaddr_in)) : -1;
}

int GetPeerSockAddr(int descriptor, struct sockaddr* address) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return -1;
  }
  // Without a descriptor the address is left unchanged, so a 0 answer alone does not mean a peer
  // was read.
  if (descriptor == -1) return 0;
  // The family already in the address tells how much room it has. The caller must set it, and for
  // AF_UNIX must provide a whole sockaddr_un.
  socklen_t length = AddressLength(address);
  if (!length) return -1;
  // A Unix-domain address's length counts its path; the peer's may be longer.
  if (address->sa_family == AF_UNIX) length = sizeof(struct sockaddr_un);
  return BoundSocketFunctions().getpeername(descriptor, address, &length);
}

string SockAddrText(const struct sockaddr* address) {
  if (!address) {
    ReportFailedAssertion(kSource, __LINE__, "sa");
    return string();
  }
  if (address->sa_family != AF_INET || !BoundSocketFunctions().inet_ntop) return string();
  // Starts empty, so a failed conversion yields empty text rather than stray bytes.
  char buffer[INET_ADDRSTRLEN] = "";
  BoundSocketFunctions().inet_ntop(AF_INET, &reinterpret_cast<const struct sockaddr_in*>(address)->sin_addr, buffer,
                             sizeof buffer);
  return string(buffer);
}

void WriteDottedQuad(uint32_t networkOrder, char* text) {
  uint8_t bytes[4];
  // Network order keeps the first part at the lowest address, so copying the bytes gives the parts
  // in written order whatever the host's byte order.
  memcpy(bytes, &networkOrder, sizeof bytes);
  for (int part = 0; part < 4; ++part) {
    uint32_t value = bytes[part];
    if (part > 0) *text++ = '.';
    if (value >= 100) *text++ = char('0' + value / 100);
    if (value >= 10) *text++ = char('0' + value / 10 % 10);
    *text++ = char('0' + value % 10);
  }
  *text = 0;
}

int32_t BoundLocalPort(int32_t descriptor) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof address;
  // The sign is tested first, so a negative descriptor never reaches getsockname.
  if (descriptor < 0 ||
      gSocketFunctions.getsockname(descriptor, reinterpret_cast<struct sockaddr*>(&address), &length) < 0)
    return -1;
  return ntohs(address.sin_port);
}
