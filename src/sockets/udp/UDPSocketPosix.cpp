// Datagram sockets over the C library's BSD sockets.
#include "sockets/udp/UDPSocketPosix.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sockets/core/NetworkUtilities.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/tcp/TCPSocketPosix.h"

namespace {

bool IsBroadcastText(const char* text) { return strcmp(text, "255.255.255.255") == 0; }

// A dotted address, the broadcast address written out, or a host name that
// resolves; anything else is not sent anywhere.
bool DestinationAddress(const char* text, in_addr_t* address) {
  if (!text || !*text) return false;
  if (IsBroadcastText(text)) {
    *address = INADDR_BROADCAST;
    return true;
  }
  return ResolveIPv4Address(text, address);
}

}  // namespace

int32_t MapDatagramErrno(int32_t error) {
  switch (error) {
    case EPERM:
    case EACCES:
    case EADDRNOTAVAIL:
      return kSocketInvalidPortError;
    case ENOMEM:
    case ENFILE:
    case ENOBUFS:
      return kSocketOutOfMemoryError;
    case EPIPE:
    case ECONNABORTED:
      return kSocketLostConnection;
    case EADDRINUSE:
      return kSocketAddressInUseError;
    case ENETUNREACH:
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNREFUSED:
      return kSocketNameResolutionError;
    default:
      return error;
  }
}

UDPSocketPosix* NewUDPSocketPosix(RuntimeObject* owner) { return new UDPSocketPosix(owner); }

UDPSocketPosix::UDPSocketPosix(RuntimeObject* owner) : UDPSocket(owner) { mDescriptor = -1; }

UDPSocketPosix::~UDPSocketPosix() { UDPSocketPosix::Close(true); }

void UDPSocketPosix::Reset(bool full) {
  mDescriptor = -1;
  mMayHaveMore = false;
  UDPSocket::Reset(full);
}

void UDPSocketPosix::Close(bool fromDestructor) {
  if (mDescriptor >= 0) {
    gSocketFunctions.close(mDescriptor);
    mDescriptor = -1;
  }
  UDPSocket::Close(fromDestructor);
}

int32_t UDPSocketPosix::InterfaceIndex() {
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  int32_t index = 0;
  if (mOwner && hooks.networkInterface && hooks.networkInterface(mOwner, &index)) return index;
  return -1;
}

uint32_t UDPSocketPosix::InterfaceAddress() {
  int32_t index = InterfaceIndex();
  return index < 0 ? 0 : GetInterfaceAddress(index);
}

void UDPSocketPosix::Bind(int32_t port) {
  const SocketFunctionTable& f = gSocketFunctions;
  // A socket left bound after an error still holds its descriptor; a new bind
  // must not leak it.
  if (mDescriptor >= 0) Close(false);
  Reset(true);
  UDPSocket::Bind(port);
  if (InitSocketLayer() != 0) {
    SetError(kSocketOpenDriverError);
    return;
  }
  if (!IsPortInRange(port)) {
    ReportError(kSocketInvalidPortError, kSocketInvalidPortError);
    return;
  }
  // Non-blocking: a full send buffer must never hold up the main loop.
  int descriptor = f.socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) {
    SetError(kSocketOpenDriverError);
    return;
  }
  mDescriptor = descriptor;
  struct sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = (f.htons)(uint16_t(port));
  local.sin_addr.s_addr = InterfaceAddress();
  if (f.bind(mDescriptor, reinterpret_cast<struct sockaddr*>(&local), sizeof local) < 0) {
    SetError(GetErrno());
    return;
  }
  int one = 1;
  if (f.setsockopt(mDescriptor, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) < 0) {
    SetError(GetErrno());
    return;
  }
  mConnected = 1;
  UpdateWatch();
}

// The owner is held for the whole poll: a handler may drop the application's
// last reference, and the owner's destruction destroys this socket.
void UDPSocketPosix::Poll() {
  // A bind that failed before it made a descriptor may still owe its error.
  if (mDescriptor < 0 && !mOwedError.Owed()) return;
  RuntimeObject* owner = mOwner;
  if (owner) RuntimeLockObject(owner);
  // The pass's one poll may already say that nothing is waiting.
  short revents = 0;
  bool mayReceive =
      mDescriptor >= 0 && (!TakePassReadiness(mDescriptor, POLLIN, &revents) || (revents & (POLLIN | POLLERR)));
  bool received = mayReceive && mConnected && !IncomingFull() && ReceiveDatagram();
  mMayHaveMore = received;
  bool sending = mDescriptor >= 0 && mConnected && HasDataToSend();
  if (sending) SendOneDatagram();
  // Events held back while events were suspended, or while the DataAvailable
  // handler ran, come out with the next poll.
  if (received || sending || mEvents != 0 || mDataOwed != 0 || mOwedError.Owed()) HandleEvents();
  UpdateWatch();
  if (owner) RuntimeUnlockObject(owner);
}

namespace {

// The largest datagram IPv4 carries, and a zero after it.
constexpr size_t kLargestDatagram = 65536;

// One receive area for all datagram sockets: it holds a datagram only between
// the recvfrom and the copy into its record.
char* DatagramScratch() {
  static char* scratch = static_cast<char*>(malloc(kLargestDatagram));
  return scratch;
}

}  // namespace

// One non-blocking recvfrom both asks whether a datagram is waiting and takes
// it: an empty datagram is received as one of size 0, not mistaken for none.
bool UDPSocketPosix::ReceiveDatagram() {
  const SocketFunctionTable& f = gSocketFunctions;
  char* scratch = DatagramScratch();
  if (!scratch) {
    SetError(ENOMEM);
    return false;
  }
  struct sockaddr_in source = {};
  socklen_t length = sizeof source;
  ssize_t received =
      f.recvfrom(mDescriptor, scratch, kLargestDatagram, 0, reinterpret_cast<struct sockaddr*>(&source), &length);
  if (received < 0) {
    int error = GetErrno();
    if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) SetError(error);
    return false;
  }
  DatagramRecord* record = NewDatagramRecord(nullptr, ntohs(source.sin_port), scratch, int32_t(received));
  if (!record) {
    SetError(ENOMEM);
    return false;
  }
  // Not inet_ntop: it formats through printf, the largest cost of a datagram.
  WriteDottedQuad(source.sin_addr.s_addr, record->address);
  AppendIncoming(record);
  return true;
}

void UDPSocketPosix::SendDatagram(const DatagramRecord& record) {
  if (!mConnected) {
    SetError(kSocketInvalidStateError);
    return;
  }
  if (!IsPortInRange(record.port)) {
    ReportError(kSocketInvalidPortError, kSocketInvalidPortError);
    return;
  }
  // With nothing queued ahead of it the datagram goes out from the caller's
  // record; only one the kernel cannot take now is copied into the queue.
  if (mOutgoing.empty() && mDescriptor >= 0) {
    int32_t error = 0;
    SendResult result = SendRecord(record, &error);
    if (result != kSendLater) {
      FinishSend(result, error);
      return;
    }
    UDPSocket::SendDatagram(record);
  } else {
    UDPSocket::SendDatagram(record);
    SendOneDatagram();
  }
  UpdateWatch();
}

void UDPSocketPosix::SendOneDatagram() {
  if (mDescriptor < 0 || mOutgoing.empty() || !mConnected) return;
  DatagramRecord* record = mOutgoing.front();
  int32_t error = 0;
  SendResult result = SendRecord(*record, &error);
  if (result == kSendLater) return;
  // Off the queue before any event: an Error handler may purge or write.
  mOutgoing.pop_front();
  FreeDatagramRecord(record);
  FinishSend(result, error);
}

UDPSocketPosix::SendResult UDPSocketPosix::SendRecord(const DatagramRecord& record, int32_t* error) {
  const SocketFunctionTable& f = gSocketFunctions;
  in_addr_t address;
  if (!DestinationAddress(record.address, &address)) return kSendUnresolved;
  struct sockaddr_in destination = {};
  destination.sin_family = AF_INET;
  destination.sin_port = (f.htons)(uint16_t(record.port));
  destination.sin_addr.s_addr = address;
  ssize_t sent = f.sendto(mDescriptor, record.data, size_t(record.length), 0,
                          reinterpret_cast<struct sockaddr*>(&destination), sizeof destination);
  if (sent >= 0) return kSendDone;
  *error = GetErrno();
  // The kernel cannot take it now: it stays first in the queue for a later poll.
  if (*error == EAGAIN || *error == EWOULDBLOCK || *error == EINTR) return kSendLater;
  return kSendFailed;
}

void UDPSocketPosix::FinishSend(SendResult result, int32_t error) {
  if (result == kSendDone) mEvents |= kSocketEventSendComplete;
  else if (result == kSendUnresolved) ReportError(kSocketNameResolutionError, kSocketNameResolutionError);
  else if (result == kSendFailed) SetError(error);
}

bool UDPSocketPosix::ChangeMembership(const char* group, int option) {
  if (mDescriptor < 0 || !mConnected) {
    SetError(kSocketInvalidStateError);
    return false;
  }
  struct ip_mreq request = {};
  request.imr_multiaddr.s_addr = gSocketFunctions.inet_addr(group ? group : "");
  request.imr_interface.s_addr = InterfaceAddress();
  if (gSocketFunctions.setsockopt(mDescriptor, IPPROTO_IP, option, &request, sizeof request) < 0) {
    SetError(GetErrno());
    return false;
  }
  return true;
}

bool UDPSocketPosix::JoinMulticastGroup(const char* group) { return ChangeMembership(group, IP_ADD_MEMBERSHIP); }

void UDPSocketPosix::LeaveMulticastGroup(const char* group) { ChangeMembership(group, IP_DROP_MEMBERSHIP); }

void UDPSocketPosix::SetLoopback(bool flag) {
  if (LocalPort() == -1) return;
  if (mDescriptor < 0 || !mConnected) {
    SetError(kSocketInvalidStateError);
    return;
  }
  UDPSocket::SetLoopback(flag);
  int value = mLoopback & 0xFF;
  if (gSocketFunctions.setsockopt(mDescriptor, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) < 0 &&
      GetErrno() != ENOPROTOOPT)
    SetError(GetErrno());
}

void UDPSocketPosix::SetRouterHops(int32_t hops) {
  if (LocalPort() == -1) return;
  if (mDescriptor < 0 || !mConnected) {
    SetError(kSocketInvalidStateError);
    return;
  }
  UDPSocket::SetRouterHops(hops);
  int value = hops;
  gSocketFunctions.setsockopt(mDescriptor, IPPROTO_IP, IP_TTL, &value, sizeof value);
  if (gSocketFunctions.setsockopt(mDescriptor, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof value) < 0 &&
      GetErrno() != ENOPROTOOPT)
    SetError(GetErrno());
}

string UDPSocketPosix::BroadcastAddress() {
  int32_t index = InterfaceIndex();
  uint32_t address = GetInterfaceBroadcastAddress(index < 0 ? 0 : index);
  char text[16];
  WriteDottedQuad(address, text);
  return string(text);
}

int32_t UDPSocketPosix::LocalPort() { return BoundLocalPort(mDescriptor); }

// An error owed while the Error handler runs is told once it returns, not
// before; so are datagrams that come while the DataAvailable handler runs: a
// turn inside it waits, instead of coming back at once for events it may not
// tell, and the first turn after it does not.
bool UDPSocketPosix::HasDeliverableEvents() {
  const bool errorDeliverable = mOwedError.Deliverable();
  const bool others = DataDeliverable() || (mEvents & kSocketEventSendComplete);
  return (mDescriptor >= 0 ? others || errorDeliverable : errorDeliverable) && !SocketEventsSuspended();
}

// No system call: a poll that received a datagram may have left more behind,
// and the main context's watch reports any that arrive later.
bool UDPSocketPosix::HasDataWaiting() {
  if (DataDeliverable()) return true;
  return mDescriptor >= 0 && mConnected && !IncomingFull() && mMayHaveMore;
}

int32_t UDPSocketPosix::WatchedDescriptor(bool* read, bool* write) {
  *read = *write = false;
  if (mDescriptor < 0 || !mConnected) return -1;
  *read = !IncomingFull();
  *write = HasDataToSend();
  return mDescriptor;
}

void UDPSocketPosix::ReportError(int32_t code, int32_t ownerCode) {
  if (code == 0) return;
  mLastError = code;
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  if (mOwner && hooks.setLastErrorCode) hooks.setLastErrorCode(mOwner, ownerCode);
  mOwedError.Owe();
  HandleEvents();
}

void UDPSocketPosix::SetError(int32_t code) { ReportError(MapDatagramErrno(code), code); }
