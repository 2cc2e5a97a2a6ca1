// The platform-neutral half of a datagram socket: the queue of received
// datagrams the application takes, the queue of datagrams waiting to go out,
// the multicast settings last applied, and the delivery of the pending events
// to the owning language object, one DataAvailable per datagram.
#pragma once

#include <cstdint>
#include <deque>

#include "runtime/strings/StringStorage.h"
#include "sockets/core/SocketCore.h"

// One queued datagram. A record made by NewDatagramRecord owns its address
// buffer (at least 16 bytes) and its data (length + 1 bytes ending in a zero),
// both in the record's own block.
struct DatagramRecord {
  char* address;
  int32_t port;
  char* data;
  int32_t length;
};

// A record holding copies of the address text and the bytes; nil when memory runs out.
DatagramRecord* NewDatagramRecord(const char* address, int32_t port, const char* data, int32_t length);
void FreeDatagramRecord(DatagramRecord* record);

class UDPSocket : public SocketCore {
 public:
  explicit UDPSocket(RuntimeObject* owner);
  ~UDPSocket() override;

  void HandleEvents() override;
  bool HasDataToSend() override { return !mOutgoing.empty(); }
  void ClearReceiveBuffer() override;
  void ClearSendBuffer() override;
  void Close(bool fromDestructor) override;
  void Reset(bool full) override;

  // Lists the socket for polling and stores the port.
  virtual void Bind(int32_t port);
  // Queues a copy of the record; the caller keeps its own.
  virtual void SendDatagram(const DatagramRecord& record);
  // The oldest received datagram, handed to the caller (FreeDatagramRecord); nil when none.
  virtual DatagramRecord* ReadDatagram();
  virtual bool JoinMulticastGroup(const char*) { return false; }
  virtual void LeaveMulticastGroup(const char*) {}
  virtual void SetLoopback(bool flag) { mLoopback = flag ? 1 : 0; }
  virtual void SetRouterHops(int32_t hops) { mRouterHops = hops; }
  virtual string BroadcastAddress() { return string(""); }
  int32_t PacketsAvailable() const { return int32_t(mIncoming.size()); }
  int32_t PacketsLeftToSend() const { return int32_t(mOutgoing.size()); }

  int32_t mRouterHops = 0;
  int32_t mLoopback = 1;
  std::deque<DatagramRecord*> mIncoming;
  std::deque<DatagramRecord*> mOutgoing;
  // The data bytes held in mIncoming.
  uint32_t mIncomingBytes = 0;
  // The DataAvailable events owed, one for each datagram received and not yet
  // told; never more than the datagrams queued, as a handler may take more
  // than the one it was told of.
  uint32_t mDataOwed = 0;
  // The DataAvailable handler of the owner runs: datagrams that come
  // meanwhile (through its own Poll, or a loop it turns) are told one after
  // another once it has returned, never inside it.
  uint8_t mHearingData = 0;
  // A DataAvailable is owed that may be told now.
  bool DataDeliverable() const { return mDataOwed > 0 && !mHearingData; }

  // Past either bound the socket stops reading until the application takes
  // datagrams: a sender that never stops is dropped by the kernel, as UDP may,
  // instead of filling the address space.
  static constexpr uint32_t kIncomingCountBound = 4096;
  static constexpr uint32_t kIncomingByteBound = 4 * 1024 * 1024;
  bool IncomingFull() const {
    return mIncoming.size() >= kIncomingCountBound || mIncomingBytes >= kIncomingByteBound;
  }

 protected:
  // Queues a received datagram and owes its DataAvailable.
  void AppendIncoming(DatagramRecord* record);

 private:
  static void FreeAll(std::deque<DatagramRecord*>& queue);
};
