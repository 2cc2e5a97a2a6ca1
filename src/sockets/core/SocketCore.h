// The native base of every socket and the process-wide machinery around it:
// the count of live sockets, the poll list of the sockets that listen, connect
// or are connected, the pass that polls them, the background task that keeps
// them serviced while the loop waits inside GTK, the counter that holds back
// the application's socket events, and the hooks through which the language
// classes receive their sockets' events.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/SimpleVector.h"
#include "sockets/core/OwedError.h"

class SocketWatch;

class SocketCore {
 public:
  explicit SocketCore(RuntimeObject* owner);
  virtual ~SocketCore();
  SocketCore(const SocketCore&) = delete;
  SocketCore& operator=(const SocketCore&) = delete;

  // Lists the socket for polling (locking an owner of the TCPSocket class) and stores the port.
  virtual void Listen(int32_t port);
  virtual void Poll() {}
  // Delivers the pending events; a plain socket has none.
  virtual void HandleEvents() {}
  virtual bool HasDataToSend() { return false; }
  virtual bool HasDataWaiting() { return false; }
  // An event is pending that this socket's next Poll would deliver.
  virtual bool HasDeliverableEvents() { return false; }
  virtual void ClearReceiveBuffer() {}
  virtual void ClearSendBuffer() {}
  virtual int32_t LocalPort() { return -1; }
  virtual int32_t Handle() { return 0; }
  // Leaves the poll list and drops an owed error; unless called from the
  // destructor, gives the owner back.
  virtual void Close(bool fromDestructor);
  // Clears the state (an owed error too); a partial reset keeps an unannounced data event.
  virtual void Reset(bool full);

  // What the main context should wake the loop for: the descriptor (-1 for
  // none) and whether reading or writing can make progress now.
  virtual int32_t WatchedDescriptor(bool* read, bool* write);
  // Brings the main-context registration in line with WatchedDescriptor.
  void UpdateWatch();

  // A pass asks the kernel about every listed descriptor with one poll and
  // leaves each socket its answer; or, when the main context's epoll set has
  // nothing ready as the pass begins, the set answers "nothing" for every
  // socket whose watch holds its descriptor for these events, until a watch
  // changes. Answers it (once) when it was for this descriptor and covers
  // these events; otherwise, for a socket polled outside a pass, after a
  // nested pass, or one whose descriptor or interest changed since, answers
  // false and the socket polls its descriptor itself.
  bool TakePassReadiness(int32_t descriptor, short events, short* revents);
  // The same, taken only when the answer is that nothing is ready.
  bool TakePassNothingReady(int32_t descriptor, short events);
  // The pass's poll found nothing for this socket and it holds nothing its
  // Poll could act on, so a Poll now would change nothing: the pass leaves it
  // out (taking the readiness as a Poll would). Most connections of a busy
  // server are quiet in any one pass. A socket that cannot tell answers false.
  virtual bool QuietThisPass() { return false; }
  void SetPassReadiness(uint32_t pass, int32_t descriptor, short events, short revents);
  // Appends the socket to the poll list unless it is listed already.
  void Register();

  RuntimeObject* mOwner;
  uint32_t mBytesSent = 0;
  int32_t mPort = 0;
  uint8_t mConnectedPending = 0;
  uint8_t mDataPending = 0;
  uint8_t mSendCompletePending = 0;
  uint8_t mRefillPending = 0;
  uint8_t mProgressPending = 0;
  int32_t mLastError = 0;
  uint32_t mEvents = 0;
  uint8_t mConnected = 0;
  uint8_t mOwnerLocked = 0;
  // The error waiting to be told, and whether the Error handler is running.
  OwedError mOwedError;
  // In the poll list (once at most).
  uint8_t mListed = 0;
  // The number of the last poll pass that reached this socket.
  uint32_t mPassStamp = 0;
  // What the pass's poll found: for which pass, descriptor and events.
  uint32_t mReadinessPass = 0;
  int32_t mReadinessDescriptor = -1;
  short mReadinessEvents = 0;
  short mReadinessRevents = 0;
  // The pass whose quiet epoll set this socket took its answer from.
  uint32_t mQuietSetTaken = 0;
  // The descriptor and events (poll bits) the watch holds in the main
  // context's epoll set, kept here so that a pass reads them with the rest of
  // the socket; -1 when the watch holds nothing.
  int32_t mWatchedDescriptor = -1;
  short mWatchedEvents = 0;

 private:
  SocketWatch* mWatch = nullptr;
};

// The bits of mEvents: every event fired since the last reset.
enum : uint32_t {
  kSocketEventConnected = 0x1,
  kSocketEventError = 0x2,
  kSocketEventDataAvailable = 0x4,
  kSocketEventSendComplete = 0x8,
  kSocketEventPoolRefill = 0x10,
  kSocketEventSendProgress = 0x20,
};

// How the socket layer reaches the language objects that own sockets; the
// language classes register it. Without it owners are opaque: their sockets'
// events wait, and an owner counts as of no particular class.
struct SocketOwnerHooks {
  int32_t (*isTCPSocket)(RuntimeObject* owner);
  int32_t (*isServerSocket)(RuntimeObject* owner);
  void (*fireConnected)(RuntimeObject* owner);
  void (*fireDataAvailable)(RuntimeObject* owner);
  void (*fireSendComplete)(RuntimeObject* owner, int32_t userAborted);
  int32_t (*fireSendProgress)(RuntimeObject* owner, int32_t bytesSent, int32_t bytesLeft);  // true: abort
  void (*fireError)(RuntimeObject* owner);
  void (*fireServerSocketError)(RuntimeObject* server, int32_t code);
  // A new language TCPSocket for a ServerSocket's pool, with one reference; nil when none.
  RuntimeObject* (*fireAddSocket)(RuntimeObject* server);
  int32_t (*minimumSocketsAvailable)(RuntimeObject* server);
  int32_t (*maximumSocketsConnected)(RuntimeObject* server);
  void (*setLastErrorCode)(RuntimeObject* owner, int32_t code);
  // The owner's NetworkInterface as an interface index; false when it holds none.
  int32_t (*networkInterface)(RuntimeObject* owner, int32_t* index);
  // The native socket of a language socket object.
  SocketCore* (*nativeSocket)(RuntimeObject* owner);
};
void SetSocketOwnerHooks(const SocketOwnerHooks& hooks);
const SocketOwnerHooks& GetSocketOwnerHooks();

// The poll list, last registered at the end.
SimpleVector<SocketCore*>& SocketPollList();

void AddLiveSocket();
void RemoveLiveSocket();
int32_t LiveSocketCount();
// An open serial port keeps the polling task running as a live socket does.
void AddPolledDevice();
void RemovePolledDevice();
// The polling task's period in ticks; 0 before the first socket made it.
int32_t PollingTaskPeriod();

void SuspendSocketEvents();
void ResumeSocketEvents();
bool SocketEventsSuspended();

// One pass over the poll list, from the last entry down; with skipOwned only
// the sockets without an owner (the debugger's connection) are polled. Answers
// whether a socket has data to send or waiting to be read.
bool PollSocketsOnce(bool skipOwned);
// False at once while the layer is not ready, else PollSocketsOnce.
bool PollSockets(bool skipOwned);
bool SocketsHadWork();
// Waits until a socket that such a pass reaches is ready, or the time is up
// (all of it when there is none): a loop that polls the sockets in turns
// sleeps here without missing the moment one of them has work.
void WaitForSocketReadiness(bool skipOwned, int32_t milliseconds);

// Hands PollSockets to the main loop's turn; the layer's start-up calls it.
void RegisterSocketPolling();
