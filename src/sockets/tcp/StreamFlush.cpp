// Flush: a wait through the loop for the socket's queue to empty.
#include "sockets/tcp/StreamFlush.h"

#include <glib-unix.h>

#include "runtime/loop/WaitUntil.h"
#include "sockets/tcp/TCPSocketPosix.h"

namespace {

// The turn's socket pass does the sending; this only ends the loop's wait
// when the descriptor takes bytes again (or breaks). The socket's own watch
// cannot be relied on for it: it is held while a handler its readiness ran
// turns the loop, and Flush is often called from such a handler.
gboolean WakeForSend(gint, GIOCondition, gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

void FlushStream(TCPSocketPosix* socket) {
  const int32_t descriptor = socket->Handle();
  const uint32_t resets = socket->mFullResets;
  auto sending = [socket, descriptor, resets] {
    return descriptor >= 0 && socket->mFullResets == resets && socket->Handle() == descriptor &&
           socket->mConnected && socket->mLastError == 0 && socket->BytesLeftToSend() != 0;
  };
  if (sending()) {
    const guint wake = g_unix_fd_add(descriptor, G_IO_OUT, WakeForSend, nullptr);
    const WaitEnd end = WaitUntil([&sending] { return !sending(); });
    g_source_remove(wake);
    if (end != WaitEnd::kDone) return;
  }
  // A handler that started the socket again meanwhile queued for the new connection.
  if (socket->mFullResets == resets) socket->ClearSendBuffer();
}
