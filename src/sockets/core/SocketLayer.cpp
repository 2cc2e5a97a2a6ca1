// The socket-function table, bound once from the C library.
#include "sockets/core/SocketLayer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "sockets/core/SocketCore.h"

// Fills one table with the C library's socket calls and starts the socket layer on first use.
// InitSocketLayer, which each SocketCore constructor and BoundSocketFunctions call, binds the
// table, marks the layer ready and then registers the polling hook. Two static flags remember the
// binding's outcome and a third the start-up, so repeated calls are cheap.
SocketFunctionTable gSocketFunctions = {};

namespace {

bool gBound = false;
bool gBindingSucceeded = false;
bool gSocketLayerReady = false;

// The byte-order helpers are macros or inline functions in the C library's
// headers; the table needs addresses.
uint16_t HostToNetworkShort(uint16_t v) { return htons(v); }
uint16_t NetworkToHostShort(uint16_t v) { return ntohs(v); }
uint32_t HostToNetworkLong(uint32_t v) { return htonl(v); }
uint32_t NetworkToHostLong(uint32_t v) { return ntohl(v); }
// Variadic arguments cannot be forwarded as they are, so the third is taken out as one pointer and
// passed on.
int Ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return ioctl(fd, request, argument);
}
int Fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  long argument = va_arg(arguments, long);
  va_end(arguments);
  return fcntl(fd, command, argument);
}

// Entries left out of this list, such as accept4 and getaddrinfo, may be null without failing the
// start-up.
bool RequiredEntriesPresent(const SocketFunctionTable& t) {
  const void* required[] = {
      reinterpret_cast<const void*>(t.inet_addr),   reinterpret_cast<const void*>(t.gethostbyname),
      reinterpret_cast<const void*>(t.socket),      reinterpret_cast<const void*>(t.connect),
      reinterpret_cast<const void*>(t.htons),       reinterpret_cast<const void*>(t.htonl),
      reinterpret_cast<const void*>(t.bind),        reinterpret_cast<const void*>(t.listen),
      reinterpret_cast<const void*>(t.getpeername), reinterpret_cast<const void*>(t.inet_ntoa),
      reinterpret_cast<const void*>(t.select),      reinterpret_cast<const void*>(t.close),
      reinterpret_cast<const void*>(t.fcntl),       reinterpret_cast<const void*>(t.send),
      reinterpret_cast<const void*>(t.recv),        reinterpret_cast<const void*>(t.accept),
      reinterpret_cast<const void*>(t.recvfrom),    reinterpret_cast<const void*>(t.sendto),
      reinterpret_cast<const void*>(t.getsockname), reinterpret_cast<const void*>(t.getsockopt),
      reinterpret_cast<const void*>(t.setsockopt),  reinterpret_cast<const void*>(t.ioctl),
      reinterpret_cast<const void*>(t.poll)};
  for (const void* entry : required)
    if (!entry) return false;
  return true;
}

}  // namespace

// Read it right after the failing call, since a later library call may overwrite errno.
int GetErrno() { return errno; }

const SocketFunctionTable& BoundSocketFunctions() {
  InitSocketLayer();
  return gSocketFunctions;
}

bool BindSocketFunctions() {
  if (gBound) return gBindingSucceeded;
  // Set before the outcome is known, so a failed binding is remembered and not tried again.
  gBound = true;
  // Values go in by position and must follow the field order: htons and ntohs share a signature,
  // so a swap would still compile. The poll entry must be the system's own function, because
  // PollListedDescriptors compares its address before trusting the epoll set.
  gSocketFunctions = SocketFunctionTable{
      ::inet_addr,  ::gethostbyname, ::socket,     ::connect,     HostToNetworkShort, NetworkToHostShort,
      HostToNetworkLong, NetworkToHostLong, ::bind, ::listen,     ::getpeername,      ::inet_ntoa,
      ::select,     ::close,         Fcntl,        ::send,        ::recv,             ::accept,
      ::recvfrom,   ::sendto,        ::getsockname, ::getsockopt, ::setsockopt,       Ioctl,
      ::unlink,     ::getifaddrs,    ::freeifaddrs, ::getaddrinfo, ::freeaddrinfo,    ::inet_ntop,
      ::poll,       ::accept4};
  gBindingSucceeded = RequiredEntriesPresent(gSocketFunctions);
  return gBindingSucceeded;
}

int InitSocketLayer() {
  if (gSocketLayerReady) return 0;
  if (!BindSocketFunctions()) return kSocketOpenDriverError;
  // Set before registering, so a nested call returns 0 at once and PollSockets no longer turns
  // passes away.
  gSocketLayerReady = true;
  RegisterSocketPolling();
  return 0;
}

bool IsSocketLayerInitialized() { return gSocketLayerReady; }

int ShutdownSocketLayer() { return 0; }
