// Datagram queues and the delivery of a datagram socket's events.
#include "sockets/udp/UDPSocket.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAddressBufferSize = 16;

}  // namespace

// One block per record: the header, the address buffer, then the data and
// its zero. A queue holds thousands of records; one allocation each, not three.
DatagramRecord* NewDatagramRecord(const char* address, int32_t port, const char* data, int32_t length) {
  if (length < 0) length = 0;
  // A host name may be longer than a dotted address; the buffer is never smaller than 16 bytes.
  size_t addressLength = address ? strlen(address) : 0;
  size_t addressSize = addressLength + 1 > kAddressBufferSize ? addressLength + 1 : kAddressBufferSize;
  auto* block = static_cast<char*>(malloc(sizeof(DatagramRecord) + addressSize + size_t(length) + 1));
  if (!block) return nullptr;
  auto* record = reinterpret_cast<DatagramRecord*>(block);
  record->address = block + sizeof(DatagramRecord);
  record->data = record->address + addressSize;
  memset(record->address, 0, addressSize);
  if (addressLength) memcpy(record->address, address, addressLength);
  if (length && data) memcpy(record->data, data, size_t(length));
  record->data[length] = 0;
  record->port = port;
  record->length = length;
  return record;
}

void FreeDatagramRecord(DatagramRecord* record) { free(record); }

UDPSocket::UDPSocket(RuntimeObject* owner) : SocketCore(owner) { UDPSocket::Reset(true); }

UDPSocket::~UDPSocket() {
  UDPSocket::Close(true);
  FreeAll(mIncoming);
  FreeAll(mOutgoing);
}

void UDPSocket::FreeAll(std::deque<DatagramRecord*>& queue) {
  for (DatagramRecord* record : queue) FreeDatagramRecord(record);
  queue.clear();
}

void UDPSocket::Bind(int32_t port) { SocketCore::Listen(port); }

void UDPSocket::SendDatagram(const DatagramRecord& record) {
  if (DatagramRecord* copy = NewDatagramRecord(record.address, record.port, record.data, record.length))
    mOutgoing.push_back(copy);
}

DatagramRecord* UDPSocket::ReadDatagram() {
  if (mIncoming.empty()) return nullptr;
  bool wasFull = IncomingFull();
  DatagramRecord* record = mIncoming.front();
  mIncoming.pop_front();
  mIncomingBytes -= uint32_t(record->length);
  if (mDataOwed > mIncoming.size()) mDataOwed = uint32_t(mIncoming.size());
  // Only a queue that was full stopped watching for more.
  if (wasFull) UpdateWatch();
  return record;
}

void UDPSocket::AppendIncoming(DatagramRecord* record) {
  mIncoming.push_back(record);
  mIncomingBytes += uint32_t(record->length);
  mDataOwed += 1;
}

void UDPSocket::ClearReceiveBuffer() {
  FreeAll(mIncoming);
  mIncomingBytes = 0;
  mDataOwed = 0;
  UpdateWatch();
}

void UDPSocket::ClearSendBuffer() {
  FreeAll(mOutgoing);
  UpdateWatch();
}

// A closed socket tells nothing more; its datagrams stay to be read.
void UDPSocket::Close(bool fromDestructor) {
  mDataOwed = 0;
  SocketCore::Close(fromDestructor);
}

void UDPSocket::Reset(bool full) {
  SocketCore::Reset(full);
  mRouterHops = 0;
  mLoopback = 1;
  if (full) {
    FreeAll(mIncoming);
    mIncomingBytes = 0;
    mDataOwed = 0;
  }
  FreeAll(mOutgoing);
}

// Delivers the pending events, data first, then an error, then a finished
// send; at most one DataAvailable per call, so that the datagrams owed go out
// one per poll, the loop turning between them (it does not wait while one is
// owed). Each handler may close the socket, so the state is read again after
// each. While events are suspended they stay pending, an error too: the poll
// tells them once events resume.
void UDPSocket::HandleEvents() {
  RuntimeObject* owner = mOwner;
  if (owner) RuntimeLockObject(owner);
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  // An Error handler that binds again, where that fails at once, hears that
  // error after it returns, at a later poll: from inside itself, or again in
  // this delivery, it would bind and fail for as long as the failures last.
  bool errorTold = false;
  bool dataTold = false;
  while (!SocketEventsSuspended()) {
    if (DataDeliverable() && !dataTold) {
      mDataOwed -= 1;
      dataTold = true;
      // The owner, locked here, keeps this socket alive through the handler,
      // whatever it closes, binds or lets go of.
      mHearingData = owner ? 1 : 0;
      if (owner && hooks.fireDataAvailable) hooks.fireDataAvailable(owner);
      mHearingData = 0;
    } else if (mOwedError.Deliverable() && !errorTold) {
      mConnected = 0;
      errorTold = true;
      mOwedError.BeginHearing();
      if (owner && hooks.fireError) hooks.fireError(owner);
      mOwedError.EndHearing();
    } else if (mEvents & kSocketEventSendComplete) {
      mEvents &= ~kSocketEventSendComplete;
      if (owner && hooks.fireSendComplete) hooks.fireSendComplete(owner, 0);
    } else {
      break;
    }
  }
  // A handler may have dropped the owner's last reference other than this
  // lock; the unlock then destroys the owner, and with it this socket.
  if (owner) RuntimeUnlockObject(owner);
}
