// Device descriptors in the GLib main context, through one epoll descriptor.
#include "sockets/core/SocketWatch.h"

#include <glib.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "sockets/core/SocketCore.h"
#include "sockets/core/SocketLayer.h"

namespace {

uint32_t gWakeCount = 0;
uint32_t gSetChanges = 0;
uint32_t gHeldWatches = 0;

// Every watched descriptor is in one epoll set, and the main context watches
// only that set's descriptor. A GLib source per device made each connection
// of a busy server add, change and remove poll records, each of which wakes
// the context and walks its list; a change here is one epoll_ctl. The set is
// level-triggered, as GLib's poll is: a descriptor still ready after its
// function ran wakes the loop again.
struct WatchSet {
  int epoll = -1;
  GSource* source = nullptr;
  // The watch each descriptor is registered for: a watch whose descriptor was
  // closed and whose number came back for another device must not remove the
  // new registration, and a readiness is handed only to the watch it is for.
  std::unordered_map<int32_t, SocketWatch*> owners;
};

WatchSet& Watches();

constexpr int kReadyPerDispatch = 64;

uint32_t ReadinessOf(uint32_t events) {
  return (events & EPOLLIN ? G_IO_IN : 0) | (events & EPOLLOUT ? G_IO_OUT : 0) | (events & EPOLLPRI ? G_IO_PRI : 0) |
         (events & EPOLLERR ? G_IO_ERR : 0) | (events & EPOLLHUP ? G_IO_HUP : 0);
}

// The watches whose function runs, innermost last. A function that turns the
// loop lets the other devices wake it (the source may recurse), but not its
// own: it is not run again from inside itself, and is held once the loop
// turns. A watch destroyed by its function leaves nil in its place.
std::vector<SocketWatch*>& Running() {
  static std::vector<SocketWatch*> running;
  return running;
}

bool IsRunning(SocketWatch* watch) {
  for (SocketWatch* w : Running())
    if (w == watch) return true;
  return false;
}

// Counts the batches taken from the set; a batch that sees the count move
// knows a function of it turned the loop and a batch inside took readiness.
uint32_t gBatches = 0;

// Whether the descriptor is still ready for what it is watched for (its
// readiness updated): a batch taken inside may have answered it already.
bool StillReady(int32_t descriptor, uint32_t condition, uint32_t* events) {
  struct pollfd now = {descriptor, short((condition & EPOLLIN ? POLLIN : 0) | (condition & EPOLLOUT ? POLLOUT : 0)), 0};
  if (poll(&now, 1, 0) <= 0) return false;
  *events = (now.revents & POLLIN ? EPOLLIN : 0) | (now.revents & POLLOUT ? EPOLLOUT : 0) |
            (now.revents & POLLERR ? EPOLLERR : 0) | (now.revents & POLLHUP ? EPOLLHUP : 0);
  return *events != 0;
}

// A function may close any device, its own or others of this batch, and open
// new ones on the same numbers: each entry is looked up again before it runs.
gboolean DispatchReady(GSource*, GSourceFunc, gpointer) {
  WatchSet& set = Watches();
  // Inside a function that turns the loop: its watch is held from now until
  // it returns. Held only then, a function that returns at once (nearly all
  // do) costs no change of the set.
  for (SocketWatch* running : Running())
    if (running) running->Hold();
  struct epoll_event ready[kReadyPerDispatch];
  int n = epoll_wait(set.epoll, ready, kReadyPerDispatch, 0);
  uint32_t batch = ++gBatches;
  for (int i = 0; i < n; ++i) {
    auto found = set.owners.find(ready[i].data.fd);
    if (found == set.owners.end() || IsRunning(found->second)) continue;
    SocketWatch* watch = found->second;
    uint32_t events = ready[i].events;
    if (gBatches != batch && !StillReady(ready[i].data.fd, watch->Condition(), &events)) continue;
    ++gWakeCount;
    size_t depth = Running().size();
    Running().push_back(watch);
    watch->Ready(ReadinessOf(events));
    if (SocketWatch* survivor = Running()[depth]) survivor->Release();
    Running().resize(depth);
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gFuncs = {nullptr, nullptr, DispatchReady, nullptr, nullptr, nullptr};

WatchSet& Watches() {
  static WatchSet set;
  if (set.epoll < 0) {
    set.epoll = epoll_create1(EPOLL_CLOEXEC);
    set.source = g_source_new(&gFuncs, sizeof(GSource));
    if (set.epoll >= 0) g_source_add_unix_fd(set.source, set.epoll, G_IO_IN);
    g_source_set_can_recurse(set.source, TRUE);
    g_source_attach(set.source, nullptr);
  }
  return set;
}

bool AnyDeliverableEvents() {
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i]->HasDeliverableEvents()) return true;
  return false;
}

gboolean PreparePending(GSource*, gint* timeout) {
  *timeout = -1;
  return AnyDeliverableEvents();
}

// Pending events may belong to any socket: a pass delivers them all.
gboolean DispatchPending(GSource*, GSourceFunc, gpointer) {
  ++gWakeCount;
  PollSockets(false);
  return G_SOURCE_CONTINUE;
}

// No check: between a source's prepare and its check only the wait and the
// other sources' prepare and check run, none of which touches a socket, so a
// check would find what prepare found, with one more pass over every socket
// at each wake of the loop.
GSourceFuncs gPendingFuncs = {PreparePending, nullptr, DispatchPending, nullptr, nullptr, nullptr};

}  // namespace

SocketWatch::SocketWatch(WatchReadyFunction ready, void* context) : mReady(ready), mContext(context) {}

SocketWatch::~SocketWatch() {
  if (mHeld) --gHeldWatches;
  for (SocketWatch*& running : Running())
    if (running == this) running = nullptr;
  Forget();
}

// Held, the descriptor leaves the kernel's set (where a hang-up or an error
// would still wake the loop whatever it is watched for) and stays in owners.
void SocketWatch::Hold() {
  if (mHeld) return;
  if (RegisteredHere()) {
    ++gSetChanges;
    epoll_ctl(Watches().epoll, EPOLL_CTL_DEL, mDescriptor, nullptr);
  }
  mHeld = true;
  ++gHeldWatches;
}

void SocketWatch::Release() {
  if (!mHeld) return;
  mHeld = false;
  --gHeldWatches;
  if (RegisteredHere()) Enter(Watches().epoll);
}

// A device closed meanwhile may have given the number to another watch.
bool SocketWatch::RegisteredHere() const {
  if (mDescriptor < 0) return false;
  WatchSet& set = Watches();
  auto owner = set.owners.find(mDescriptor);
  return owner != set.owners.end() && owner->second == this;
}

void SocketWatch::Enter(int epoll) {
  struct epoll_event added = {};
  added.events = mCondition;
  added.data.fd = mDescriptor;
  ++gSetChanges;
  // Still registered: the number belonged to a device whose watch has not
  // forgotten it yet, or the descriptor was duplicated before it was closed.
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, mDescriptor, &added) < 0 && errno == EEXIST)
    epoll_ctl(epoll, EPOLL_CTL_MOD, mDescriptor, &added);
}

void SocketWatch::Ready(uint32_t readiness) {
  if (!mReady) {
    PollSockets(false);
    return;
  }
  mReady(mContext, readiness);
}

void SocketWatch::Forget() {
  if (mDescriptor < 0) return;
  WatchSet& set = Watches();
  auto found = set.owners.find(mDescriptor);
  if (found != set.owners.end() && found->second == this) {
    set.owners.erase(found);
    ++gSetChanges;
    // Fails harmlessly when the descriptor was closed first: closing took it out.
    epoll_ctl(set.epoll, EPOLL_CTL_DEL, mDescriptor, nullptr);
  }
  mDescriptor = -1;
  mCondition = 0;
}

void SocketWatch::Set(int32_t descriptor, bool read, bool write) {
  uint32_t condition = (read ? EPOLLIN : 0) | (write ? EPOLLOUT : 0);
  if (descriptor < 0 || condition == 0) {
    Forget();
    return;
  }
  WatchSet& set = Watches();
  if (set.epoll < 0) return;
  auto owner = set.owners.find(descriptor);
  if (descriptor == mDescriptor && owner != set.owners.end() && owner->second == this) {
    if (condition == mCondition) return;
    mCondition = condition;
    if (mHeld) return;
    struct epoll_event change = {};
    change.events = condition;
    change.data.fd = descriptor;
    ++gSetChanges;
    epoll_ctl(set.epoll, EPOLL_CTL_MOD, descriptor, &change);
    return;
  }
  Forget();
  mDescriptor = descriptor;
  mCondition = condition;
  set.owners[descriptor] = this;
  if (!mHeld) Enter(set.epoll);
}

uint32_t SocketWatchWakeCount() { return gWakeCount; }

uint32_t WatchSetChangeCount() { return gSetChanges; }

bool NoWatchedDescriptorReady() {
  WatchSet& set = Watches();
  // A held watch's descriptor is out of the set, which cannot tell about it.
  if (set.epoll < 0 || gHeldWatches != 0) return false;
  struct epoll_event ready;
  return epoll_wait(set.epoll, &ready, 1, 0) == 0;
}

void WatchPendingSocketEvents() {
  static GSource* source = nullptr;
  if (source) return;
  source = g_source_new(&gPendingFuncs, sizeof(GSource));
  g_source_attach(source, nullptr);
}
