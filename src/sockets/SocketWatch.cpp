// Socket descriptors in the GLib main context.
#include "sockets/SocketWatch.h"

#include <glib.h>

#include "sockets/SocketCore.h"
#include "sockets/SocketLayer.h"

namespace {

uint32_t gWakeCount = 0;

// The watch's source: GLib hands Dispatch the source, which leads to its socket.
struct WatchSource {
  GSource source;
  SocketCore* socket;
};

// A ready descriptor polls its socket at once. Only that socket: a pass over
// every socket for each ready one would poll the whole list as many times as
// descriptors came ready in one turn (and the turn's own pass follows anyway).
// The poll holds the socket's owner, so the socket outlives its own poll; a
// handler that turns the loop from inside is safe: GLib does not dispatch a
// source again while its dispatch runs.
gboolean DispatchWatch(GSource* source, GSourceFunc, gpointer) {
  ++gWakeCount;
  if (!IsSocketLayerInitialized()) return G_SOURCE_CONTINUE;
  reinterpret_cast<WatchSource*>(source)->socket->Poll();
  return G_SOURCE_CONTINUE;
}

// Pending events may belong to any socket: a pass delivers them all.
gboolean Dispatch(GSource*, GSourceFunc, gpointer) {
  ++gWakeCount;
  PollSockets(false);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gFuncs = {nullptr, nullptr, DispatchWatch, nullptr, nullptr, nullptr};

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

GSourceFuncs gPendingFuncs = {PreparePending, CheckPending, Dispatch, nullptr, nullptr, nullptr};

}  // namespace

SocketWatch::SocketWatch(SocketCore* socket) : mSource(g_source_new(&gFuncs, sizeof(WatchSource))) {
  reinterpret_cast<WatchSource*>(mSource)->socket = socket;
  g_source_attach(mSource, nullptr);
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
