// A connection the program left with bytes still queued, because it made its
// socket connect or listen again: the connection keeps its descriptor and its
// queue here, polled with the sockets, until every byte is sent or the peer is
// gone, and then closes. The socket starts afresh at once with a queue of its
// own, so what was written for one connection never goes to another, nor is
// cut when the next begins.
#pragma once

#include <cstdint>

#include "sockets/core/SendQueue.h"
#include "sockets/core/SocketCore.h"

class ConnectionDrain final : public SocketCore {
 public:
  // Takes the connected descriptor and the queue (made with new) and sends
  // what it can at once.
  static void Start(int32_t descriptor, SendQueue* queue);
  // The drains still sending; for tests.
  static uint32_t Count();

  void Poll() override;
  bool HasDataToSend() override { return mQueue->Amount() != 0; }
  int32_t Handle() override { return mDescriptor; }
  int32_t WatchedDescriptor(bool* read, bool* write) override;

  // At most this many connections drain at once: a program that leaves
  // connection after connection to peers that read nothing gives up the
  // oldest instead of holding descriptors without bound.
  static constexpr uint32_t kMostDrains = 256;

 private:
  ConnectionDrain(int32_t descriptor, SendQueue* queue);
  ~ConnectionDrain() override;
  // Sends what the descriptor takes now; false once nothing is left to do.
  bool Send();
  // Closes the connection and frees the drain.
  void Finish();

  int32_t mDescriptor;
  SendQueue* mQueue;
};
