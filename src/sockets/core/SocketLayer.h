// The socket layer's binding to the C library: one record of function pointers
// through which every socket, the interface list and the name lookups reach the
// system, bound once. Tests replace entries to watch or refuse calls.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>

struct SocketFunctionTable {
  in_addr_t (*inet_addr)(const char*);
  struct hostent* (*gethostbyname)(const char*);
  int (*socket)(int, int, int);
  int (*connect)(int, const struct sockaddr*, socklen_t);
  uint16_t (*htons)(uint16_t);
  uint16_t (*ntohs)(uint16_t);  // optional
  uint32_t (*htonl)(uint32_t);
  uint32_t (*ntohl)(uint32_t);  // optional
  int (*bind)(int, const struct sockaddr*, socklen_t);
  int (*listen)(int, int);
  int (*getpeername)(int, struct sockaddr*, socklen_t*);
  char* (*inet_ntoa)(struct in_addr);
  int (*select)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
  int (*close)(int);
  int (*fcntl)(int, int, ...);
  ssize_t (*send)(int, const void*, size_t, int);
  ssize_t (*recv)(int, void*, size_t, int);
  int (*accept)(int, struct sockaddr*, socklen_t*);
  ssize_t (*recvfrom)(int, void*, size_t, int, struct sockaddr*, socklen_t*);
  ssize_t (*sendto)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
  int (*getsockname)(int, struct sockaddr*, socklen_t*);
  int (*getsockopt)(int, int, int, void*, socklen_t*);
  int (*setsockopt)(int, int, int, const void*, socklen_t);
  int (*ioctl)(int, unsigned long, ...);
  int (*unlink)(const char*);                                    // optional
  int (*getifaddrs)(struct ifaddrs**);                           // optional
  void (*freeifaddrs)(struct ifaddrs*);                          // optional
  int (*getaddrinfo)(const char*, const char*, const struct addrinfo*, struct addrinfo**);  // optional
  void (*freeaddrinfo)(struct addrinfo*);                        // optional
  const char* (*inet_ntop)(int, const void*, char*, socklen_t);  // optional
  // Readiness of one descriptor: select's descriptor sets cannot hold numbers
  // above 1023, and a busy application holds more.
  int (*poll)(struct pollfd*, nfds_t, int);
  // A connection taken with its flags set in the same call (non-blocking,
  // close-on-exec), where accept needs three fcntl calls more.
  int (*accept4)(int, struct sockaddr*, socklen_t*, int);  // optional
};

// The bound table; every call of the layer goes through it.
extern SocketFunctionTable gSocketFunctions;

// The table, bound first if nothing has bound it yet (callers outside a socket:
// the interface list, lookups, wake-on-LAN).
const SocketFunctionTable& BoundSocketFunctions();

// The calling thread's errno.
int GetErrno();

// Fills the table the first time; answers whether every required entry is present.
bool BindSocketFunctions();
// 0 when the layer is ready (binding it the first time), else 100 (a required call is missing).
int InitSocketLayer();
bool IsSocketLayerInitialized();
// Nothing to undo on this platform; 0.
int ShutdownSocketLayer();

// The socket error codes the application reads.
enum : int32_t {
  kSocketNoError = 0,
  kSocketOpenDriverError = 100,
  kSocketLostConnection = 102,
  kSocketNameResolutionError = 103,
  kSocketAddressInUseError = 105,
  kSocketInvalidStateError = 106,
  kSocketInvalidPortError = 107,
  kSocketOutOfMemoryError = 108,
};

// A port a socket may connect to, listen on, bind or send to: 0 to 65535 (0
// has the system choose where a socket binds). Others would reach the system
// cut to 16 bits, another port; they are refused with 107.
inline bool IsPortInRange(int32_t port) { return port >= 0 && port <= 65535; }
