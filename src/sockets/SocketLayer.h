// The table that binds the socket layer to the BSD socket calls.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

struct SocketFunctions {
  int (*socket)(int, int, int);
  int (*bind)(int, const struct sockaddr*, socklen_t);
  int (*listen)(int, int);
  int (*accept)(int, struct sockaddr*, socklen_t*);
  int (*connect)(int, const struct sockaddr*, socklen_t);
  ssize_t (*send)(int, const void*, size_t, int);
  ssize_t (*recv)(int, void*, size_t, int);
  ssize_t (*sendto)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
  ssize_t (*recvfrom)(int, void*, size_t, int, struct sockaddr*, socklen_t*);
  int (*close)(int);
  int (*setsockopt)(int, int, int, const void*, socklen_t);
  int (*getsockopt)(int, int, int, void*, socklen_t*);
  int (*shutdown)(int, int);
};

extern SocketFunctions gSocketFunctions;

// Binds the table once; 0, or 100 when binding fails.
int InitSocketLayer();
bool IsSocketLayerInitialized();
// Nothing to undo on this platform; 0.
int ShutdownSocketLayer();
