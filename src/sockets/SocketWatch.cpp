// Device descriptors in the GLib main context.
#include "sockets/SocketWatch.h"

#include <glib.h>

#include "sockets/SocketCore.h"
#include "sockets/SocketLayer.h"

namespace {

uint32_t gWakeCount = 0;

// The source with the watch that owns it, so that dispatching reaches its function.
struct WatchSource {
  GSource base;
  SocketWatch* watch;
};

// A ready descriptor runs the watch's function (or the socket pass) at once:
// GLib dispatches the source when one of its descriptors reports what it was
// added for. A handler that turns the loop from inside is safe: GLib does not
// dispatch a source again while its dispatch runs, and the pass allows nesting.
gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
  ++gWakeCount;
  reinterpret_cast<WatchSource*>(source)->watch->Ready();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gFuncs = {nullptr, nullptr, Dispatch, nullptr, nullptr, nullptr};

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

gboolean CheckPending(GSource*) { return AnyDeliverableEvents(); }

// Pending events may belong to any socket: a pass delivers them all.
gboolean DispatchPending(GSource*, GSourceFunc, gpointer) {
  ++gWakeCount;
  PollSockets(false);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gPendingFuncs = {PreparePending, CheckPending, DispatchPending, nullptr, nullptr, nullptr};

}  // namespace

SocketWatch::SocketWatch(WatchReadyFunction ready, void* context)
    : mSource(g_source_new(&gFuncs, sizeof(WatchSource))), mReady(ready), mContext(context) {
  reinterpret_cast<WatchSource*>(mSource)->watch = this;
  g_source_attach(mSource, nullptr);
}

void SocketWatch::Ready() {
  if (!mReady) {
    PollSockets(false);
    return;
  }
  mReady(mContext, mTag ? uint32_t(g_source_query_unix_fd(mSource, mTag)) : 0);
}

SocketWatch::~SocketWatch() {
  g_source_destroy(mSource);
  g_source_unref(mSource);
}

void SocketWatch::Set(int32_t descriptor, bool read, bool write) {
  uint32_t condition = (read ? G_IO_IN : 0) | (write ? G_IO_OUT : 0);
  if (descriptor < 0 || condition == 0) {
    if (mTag) g_source_remove_unix_fd(mSource, mTag);
    mTag = nullptr;
    mDescriptor = -1;
    mCondition = 0;
    return;
  }
  if (mTag && descriptor == mDescriptor) {
    if (condition != mCondition) g_source_modify_unix_fd(mSource, mTag, GIOCondition(condition));
  } else {
    if (mTag) g_source_remove_unix_fd(mSource, mTag);
    mTag = g_source_add_unix_fd(mSource, descriptor, GIOCondition(condition));
  }
  mDescriptor = descriptor;
  mCondition = condition;
}

uint32_t SocketWatchWakeCount() { return gWakeCount; }

void WatchPendingSocketEvents() {
  static GSource* source = nullptr;
  if (source) return;
  source = g_source_new(&gPendingFuncs, sizeof(GSource));
  g_source_attach(source, nullptr);
}
