// The datagram socket over a BSD socket bound to one port. The descriptor
// never blocks: each poll receives at most one datagram when one is waiting
// and sends at most one queued datagram; a datagram the kernel cannot take
// yet stays queued for a later poll.
#pragma once

#include "sockets/udp/UDPSocket.h"

class UDPSocketPosix : public UDPSocket {
 public:
  explicit UDPSocketPosix(RuntimeObject* owner);
  ~UDPSocketPosix() override;

  void Poll() override;
  bool HasDataWaiting() override;
  bool HasDeliverableEvents() override;
  int32_t LocalPort() override;
  int32_t Handle() override { return mDescriptor; }
  void Close(bool fromDestructor) override;
  void Reset(bool full) override;
  int32_t WatchedDescriptor(bool* read, bool* write) override;

  void Bind(int32_t port) override;
  // Reports 106 when the socket is not open; otherwise sends at once, queueing
  // a copy when the kernel cannot take it now or others wait ahead of it.
  void SendDatagram(const DatagramRecord& record) override;
  bool JoinMulticastGroup(const char* group) override;
  void LeaveMulticastGroup(const char* group) override;
  void SetLoopback(bool flag) override;
  void SetRouterHops(int32_t hops) override;
  string BroadcastAddress() override;

  // Maps an errno value (the datagram table) and delivers the error event.
  void SetError(int32_t code);

  int32_t mDescriptor = -1;

 private:
  enum SendResult { kSendDone, kSendLater, kSendUnresolved, kSendFailed };
  // Answers whether a datagram was received.
  bool ReceiveDatagram();
  void SendOneDatagram();
  // One sendto, no event; *error is the errno of a failed one.
  SendResult SendRecord(const DatagramRecord& record, int32_t* error);
  // The event of a send that did not wait: SendComplete or an error.
  void FinishSend(SendResult result, int32_t error);
  bool ChangeMembership(const char* group, int option);
  // Delivers an error event with a code stored as it is.
  void ReportError(int32_t code, int32_t ownerCode);
  // The IPv4 address of the owner's network interface; 0 (any) when it names none.
  uint32_t InterfaceAddress();
  int32_t InterfaceIndex();

  // The last poll received a datagram, so another may be waiting behind it.
  bool mMayHaveMore = false;
};

UDPSocketPosix* NewUDPSocketPosix(RuntimeObject* owner);

// The socket code of an errno value for a datagram socket; others unchanged.
int32_t MapDatagramErrno(int32_t error);
