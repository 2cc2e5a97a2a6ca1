// The socket base class, the poll list and its pass, the live count and the
// polling task.
#include "sockets/core/SocketCore.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <vector>

#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Pollables.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/core/SocketWatch.h"

namespace {

constexpr int32_t kPollingPeriod = 100;
constexpr int32_t kIdlePeriod = 0x7FFFFFFF;

// Passes over every socket (owned ones included) so far.
uint32_t gFullPasses = 0;

// Keeps the sockets, pollables and serial ports serviced while the loop waits
// inside GTK (a modal dialog, a menu being tracked): the same polls as a turn
// of the loop. A full socket pass since the task's last run (a turn of the
// loop, or pending socket events in a nested loop) makes the task's own pass
// redundant, so it skips that one only: nothing else polls the pollables and
// the serial ports inside a nested loop.
class PollingTask : public BackgroundTask {
 public:
  PollingTask() : BackgroundTask(kPollingPeriod) {}
  void Run() override {
    const bool socketsPolled = gFullPasses != mPassesSeen;
    PollAllPollables();
    if (!socketsPolled) PollSockets(false);
    if (GetDevicePollHooks().serialPollAll) GetDevicePollHooks().serialPollAll();
    mPassesSeen = gFullPasses;
  }

 private:
  uint32_t mPassesSeen = 0;
};

int32_t gLiveSocketCount = 0;
int32_t gPolledDeviceCount = 0;
PollingTask* gPollingTask = nullptr;
int32_t gSocketEventSuspendCount = 0;
bool gSocketsHadWork = false;
// The pass whose one poll the sockets' readiness came from; 0 outside a pass.
uint32_t gReadinessPass = 0;
// The pass that began with nothing ready in the epoll set, and the set's
// change count then: its watches answer for their sockets while it holds.
uint32_t gQuietSetPass = 0;
uint32_t gQuietSetChanges = 0;
SocketOwnerHooks gOwnerHooks = {};

// A socket's ready descriptor polls that socket at once. Only that socket: a
// pass over every socket for each ready one would poll the whole list as many
// times as descriptors came ready in one turn (and the turn's own pass follows
// anyway). The poll holds the socket's owner, so the socket outlives its own
// poll.
void PollReadySocket(void* socket, uint32_t) {
  if (!IsSocketLayerInitialized()) return;
  static_cast<SocketCore*>(socket)->Poll();
}

}  // namespace

SimpleVector<SocketCore*>& SocketPollList() {
  static SimpleVector<SocketCore*> list;
  return list;
}

void SetSocketOwnerHooks(const SocketOwnerHooks& hooks) { gOwnerHooks = hooks; }
const SocketOwnerHooks& GetSocketOwnerHooks() { return gOwnerHooks; }

SocketCore::SocketCore(RuntimeObject* owner) : mOwner(owner) {
  InitSocketLayer();
  SocketCore::Reset(true);
  AddLiveSocket();
}

SocketCore::~SocketCore() {
  SocketCore::Close(true);
  delete mWatch;
  RemoveLiveSocket();
}

void SocketCore::Register() {
  if (mListed) return;
  SocketPollList().Append(this);
  mListed = 1;
}

void SocketCore::Listen(int32_t port) {
  if (mOwner && gOwnerHooks.isTCPSocket && gOwnerHooks.isTCPSocket(mOwner)) {
    RuntimeLockObject(mOwner);
    mOwnerLocked = 1;
  }
  Register();
  mPort = port;
}

void SocketCore::Close(bool fromDestructor) {
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = list.size(); mListed && i-- > 0;) {
    if (list[i] == this) {
      list.RemoveAt(i);
      break;
    }
  }
  mListed = 0;
  mOwedError.Drop();
  if (mWatch) mWatch->Set(-1, false, false);
  mWatchedDescriptor = -1;
  mWatchedEvents = 0;
  // The destructor never touches the owner: the owner is what is being destroyed.
  if (!fromDestructor && mOwnerLocked) {
    mOwnerLocked = 0;
    RuntimeUnlockObject(mOwner);
  }
}

void SocketCore::Reset(bool full) {
  mConnected = 0;
  mOwnerLocked = 0;
  mConnectedPending = 0;
  mSendCompletePending = 0;
  mOwedError.Drop();
  mRefillPending = 0;
  mProgressPending = 0;
  mLastError = 0;
  mEvents = 0;
  mPort = 0;
  mBytesSent = 0;
  if (full) mDataPending = 0;
}

int32_t SocketCore::WatchedDescriptor(bool* read, bool* write) {
  *read = *write = false;
  return -1;
}

void SocketCore::UpdateWatch() {
  bool read = false, write = false;
  int32_t descriptor = WatchedDescriptor(&read, &write);
  if (descriptor < 0 && !mWatch) return;
  if (!mWatch) mWatch = new SocketWatch(PollReadySocket, this);
  mWatch->Set(descriptor, read, write);
  uint32_t condition = mWatch->Condition();
  mWatchedDescriptor = condition ? mWatch->Descriptor() : -1;
  mWatchedEvents = short((condition & EPOLLIN ? POLLIN : 0) | (condition & EPOLLOUT ? POLLOUT : 0));
}

namespace {

void KeepPolling() {
  if (!gPollingTask) gPollingTask = new PollingTask;
  // A device that comes after the last one went must be serviced as promptly as the first.
  else if (gPollingTask->Period() != kPollingPeriod) gPollingTask->SetPeriod(kPollingPeriod);
}

void IdleWhenNothingIsPolled() {
  if (gPollingTask && gLiveSocketCount <= 0 && gPolledDeviceCount <= 0) gPollingTask->SetPeriod(kIdlePeriod);
}

}  // namespace


bool SocketCore::TakePassReadiness(int32_t descriptor, short events, short* revents) {
  if (gReadinessPass == 0) return false;
  if (gQuietSetPass == gReadinessPass) {
    if (!TakePassNothingReady(descriptor, events)) return false;
    *revents = 0;
    return true;
  }
  if (mReadinessPass != gReadinessPass || mReadinessDescriptor != descriptor || (events & ~mReadinessEvents) != 0)
    return false;
  mReadinessPass = 0;
  *revents = short(mReadinessRevents & (events | POLLERR | POLLHUP | POLLNVAL));
  return true;
}

bool SocketCore::TakePassNothingReady(int32_t descriptor, short events) {
  if (gReadinessPass == 0) return false;
  if (gQuietSetPass == gReadinessPass) {
    // A watch set or changed since the set was asked is not in its answer.
    if (mQuietSetTaken == gReadinessPass || gQuietSetChanges != WatchSetChangeCount() ||
        mWatchedDescriptor != descriptor || (events & ~mWatchedEvents) != 0)
      return false;
    mQuietSetTaken = gReadinessPass;
    return true;
  }
  if (mReadinessPass != gReadinessPass || mReadinessDescriptor != descriptor || (events & ~mReadinessEvents) != 0 ||
      mReadinessRevents != 0)
    return false;
  mReadinessPass = 0;
  return true;
}

void SocketCore::SetPassReadiness(uint32_t pass, int32_t descriptor, short events, short revents) {
  mReadinessPass = pass;
  mReadinessDescriptor = descriptor;
  mReadinessEvents = events;
  mReadinessRevents = revents;
}

void AddLiveSocket() {
  ++gLiveSocketCount;
  KeepPolling();
}

void RemoveLiveSocket() {
  --gLiveSocketCount;
  IdleWhenNothingIsPolled();
}

void AddPolledDevice() {
  ++gPolledDeviceCount;
  KeepPolling();
}

void RemovePolledDevice() {
  --gPolledDeviceCount;
  IdleWhenNothingIsPolled();
}

int32_t LiveSocketCount() { return gLiveSocketCount; }
int32_t PollingTaskPeriod() { return gPollingTask ? gPollingTask->Period() : 0; }

void SuspendSocketEvents() { ++gSocketEventSuspendCount; }
void ResumeSocketEvents() { --gSocketEventSuspendCount; }
bool SocketEventsSuspended() { return gSocketEventSuspendCount > 0; }

namespace {

// The descriptors of the sockets a pass reaches, with what each waits for,
// and the sockets in the same order.
void CollectWatchedDescriptors(bool skipOwned, std::vector<struct pollfd>& ready, std::vector<SocketCore*>& sockets) {
  ready.clear();
  sockets.clear();
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    SocketCore* socket = list[i];
    if (skipOwned && socket->mOwner) continue;
    bool read = false, write = false;
    int32_t descriptor = socket->WatchedDescriptor(&read, &write);
    if (descriptor < 0) continue;
    ready.push_back({descriptor, short((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0});
    sockets.push_back(socket);
  }
}

// One poll for every descriptor the pass will reach, instead of one per
// socket: each socket takes its answer when its turn comes. The buffers are
// kept from pass to pass. A lone descriptor is left to its socket: the
// socket's own poll or receive tells as much, and a datagram socket's receive
// takes what is waiting in the same call.
//
// First the epoll set is asked (one system call for any number of watches).
// When it has nothing ready, a poll would answer nothing for any descriptor
// it watches for what its socket wants: an idle loop holding many
// connections then neither lists nor polls them, and each socket takes the
// set's answer at its turn, or polls its descriptor itself when its watch
// does not cover it or changed meanwhile. A poll function other than the
// system's is always asked.
void PollListedDescriptors(uint32_t pass, bool skipOwned) {
  static std::vector<struct pollfd> ready;
  static std::vector<SocketCore*> sockets;
  if (SocketPollList().size() < 2) return;
  if (gSocketFunctions.poll == &::poll && NoWatchedDescriptorReady()) {
    gQuietSetPass = pass;
    gQuietSetChanges = WatchSetChangeCount();
    gReadinessPass = pass;
    return;
  }
  CollectWatchedDescriptors(skipOwned, ready, sockets);
  if (ready.size() < 2 || gSocketFunctions.poll(ready.data(), nfds_t(ready.size()), 0) < 0) return;
  for (size_t i = 0; i < ready.size(); ++i)
    sockets[i]->SetPassReadiness(pass, ready[i].fd, ready[i].events, ready[i].revents);
  gReadinessPass = pass;
}

}  // namespace

bool PollSocketsOnce(bool skipOwned) {
  static uint32_t passNumber = 0;
  uint32_t pass = ++passNumber;
  if (!skipOwned) ++gFullPasses;
  bool hadWork = false;
  SimpleVector<SocketCore*>& list = SocketPollList();
  gReadinessPass = 0;
  PollListedDescriptors(pass, skipOwned);
  // Downward, reading the length again after every poll: a poll runs
  // application code, which may open, close or poll sockets. Closing a socket
  // below the current one moves the ones above down; the pass stamp keeps
  // those from being polled twice.
  for (uint32_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) {
      i = list.size();
      continue;
    }
    SocketCore* socket = list[i];
    if (socket->mPassStamp == pass) continue;
    socket->mPassStamp = pass;
    if (skipOwned && socket->mOwner) continue;
    if (!socket->QuietThisPass()) socket->Poll();
    if (i < list.size()) {
      SocketCore* now = list[i];
      if (now->HasDataToSend() || now->HasDataWaiting()) hadWork = true;
    }
  }
  // A nested pass (a handler that polls) ended the readiness of this one; the
  // sockets after it polled their own descriptors.
  gReadinessPass = 0;
  gSocketsHadWork = hadWork;
  return hadWork;
}

bool PollSockets(bool skipOwned) {
  if (!IsSocketLayerInitialized()) return false;
  return PollSocketsOnce(skipOwned);
}

bool SocketsHadWork() { return gSocketsHadWork; }

void WaitForSocketReadiness(bool skipOwned, int32_t milliseconds) {
  static std::vector<struct pollfd> ready;
  static std::vector<SocketCore*> sockets;
  if (IsSocketLayerInitialized()) CollectWatchedDescriptors(skipOwned, ready, sockets);
  else ready.clear();
  if (ready.empty()) {
    usleep(useconds_t(milliseconds) * 1000);
    return;
  }
  gSocketFunctions.poll(ready.data(), nfds_t(ready.size()), milliseconds);
}

void RegisterSocketPolling() {
  DevicePollHooks hooks = GetDevicePollHooks();
  hooks.pollSockets = [](int32_t which) { PollSockets(which != 0); };
  SetDevicePollHooks(hooks);
  WatchPendingSocketEvents();
}
