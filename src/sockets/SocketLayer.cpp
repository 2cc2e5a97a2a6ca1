// The socket-function table, bound once at start-up.
#include "sockets/SocketLayer.h"

#include <unistd.h>

// All pointers are null until InitSocketLayer has run.
SocketFunctions gSocketFunctions = {};

namespace {
bool gInitialized = false;
}

int InitSocketLayer() {
  if (!gInitialized) {
    // Positional: the order must follow the fields of SocketFunctions. bind and connect share a
    // signature, so swapping them would still compile.
    gSocketFunctions = SocketFunctions{::socket, ::bind,   ::listen,     ::accept,     ::connect, ::send,    ::recv,
                                       ::sendto, ::recvfrom, ::close, ::setsockopt, ::getsockopt, ::shutdown};
    gInitialized = true;
  }
  return 0;
}

bool IsSocketLayerInitialized() { return gInitialized; }

int ShutdownSocketLayer() { return 0; }
