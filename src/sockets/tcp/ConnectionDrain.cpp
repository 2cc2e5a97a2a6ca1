// Connections left with bytes to send, sent to the end after their socket moved on.
#include "sockets/tcp/ConnectionDrain.h"

#include <sys/socket.h>

#include <deque>

#include "sockets/core/SocketLayer.h"
#include "sockets/tcp/TCPSocketPosix.h"

namespace {

std::deque<ConnectionDrain*>& Drains() {
  static std::deque<ConnectionDrain*> drains;
  return drains;
}

}  // namespace

void ConnectionDrain::Start(int32_t descriptor, SendQueue* queue) {
  if (Drains().size() >= kMostDrains) Drains().front()->Finish();
  ConnectionDrain* drain = new ConnectionDrain(descriptor, queue);
  Drains().push_back(drain);
  drain->Register();
  if (!drain->Send()) drain->Finish();
  else drain->UpdateWatch();
}

uint32_t ConnectionDrain::Count() { return uint32_t(Drains().size()); }

ConnectionDrain::ConnectionDrain(int32_t descriptor, SendQueue* queue)
    : SocketCore(nullptr), mDescriptor(descriptor), mQueue(queue) {
  mConnected = 1;
}

ConnectionDrain::~ConnectionDrain() { delete mQueue; }

void ConnectionDrain::Poll() {
  if (!Send()) Finish();
  else UpdateWatch();
}

// Only writing: what the peer sends (its end included) is no longer anyone's,
// and reading it must not end the connection before the bytes are out.
int32_t ConnectionDrain::WatchedDescriptor(bool* read, bool* write) {
  *read = false;
  *write = mQueue->Amount() != 0;
  return mDescriptor;
}

bool ConnectionDrain::Send() {
  for (;;) {
    uint32_t amount = 0;
    const uint8_t* bytes = mQueue->PeekContiguous(&amount);
    if (amount == 0) return false;
    ssize_t sent = gSocketFunctions.send(mDescriptor, bytes, amount, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) return IsWouldBlockErrno();
    mQueue->Consume(uint32_t(sent));
  }
}

// What the peer sent meanwhile is read and dropped before the close, as far
// as it is there: a close with unread bytes would reset the connection and
// could take the end of the reply from a peer that has not read it yet.
void ConnectionDrain::Finish() {
  std::deque<ConnectionDrain*>& drains = Drains();
  for (auto it = drains.begin(); it != drains.end(); ++it)
    if (*it == this) {
      drains.erase(it);
      break;
    }
  const SocketFunctionTable& f = gSocketFunctions;
  shutdown(mDescriptor, SHUT_WR);
  char discard[4096];
  for (int reads = 0; reads < 256 && f.recv(mDescriptor, discard, sizeof discard, MSG_DONTWAIT) > 0; ++reads) {
  }
  Close(false);
  f.close(mDescriptor);
  delete this;
}
