// The language class IPCSocket: a local socket whose native IPCSocket reports
// to an event manager that fires the object's events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

class IPCSocket;
class IPCSocketEventManager;

// The instance layout. Generic accessors reach path by its offset, and the runtime allocates the
// object by size, so fields cannot move freely.
struct IPCSocketObject {
  // Must stay first: a RuntimeObject pointer is cast directly to this struct.
  RuntimeObject header;
  // Owned; created before imp, which uses it as its delegate.
  IPCSocketEventManager* manager;
  IPCSocket* imp;
  // Holds a reference, released by the finalizer; nil until the program sets Path.
  stringStorage* path;
  // Outlasts the native code, which is cleared when the socket closes after an error.
  int32_t lastErrorCode;
};

constexpr int32_t kIPCSocketInstanceSize = 40;

#if defined(__i386__)
// The 24-byte header is followed by three 4-byte pointers and a 4-byte integer: 24 + 12 + 4 = 40.
static_assert(offsetof(IPCSocketObject, manager) == 24 && offsetof(IPCSocketObject, imp) == 28 &&
                  offsetof(IPCSocketObject, path) == 32 && offsetof(IPCSocketObject, lastErrorCode) == 36 &&
                  sizeof(IPCSocketObject) == kIPCSocketInstanceSize,
              "IPCSocket fields at 24, 28, 32, 36; 40 bytes");
#endif

ObjectDefinition* GetIPCSocketDefinition();

extern "C" {
void IPCSocketInitializer(RuntimeObject* object);
void IPCSocketFinalizer(RuntimeObject* object);
// The getters share the accessor signature with a second parameter, which these ignore.
int32_t IPCSocketLastErrorGetter(RuntimeObject* object, int32_t parameter);
int32_t IPCSocketIsConnected(RuntimeObject* object, int32_t parameter);
int32_t IPCSocketGetHandle(RuntimeObject* object, int32_t parameter);
int32_t IPCSocketBytesAvailable(RuntimeObject* object, int32_t parameter);
int32_t IPCSocketBytesLeftToSend(RuntimeObject* object, int32_t parameter);
void IPCSocketClose(RuntimeObject* object);
void IPCSocketPoll(RuntimeObject* object);
void IPCSocketConnect(RuntimeObject* object);
void IPCSocketListen(RuntimeObject* object);
stringStorage* IPCSocketRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding);
stringStorage* IPCSocketReadAll(RuntimeObject* object, RuntimeObject* encoding);
void IPCSocketWrite(RuntimeObject* object, stringStorage* text);
stringStorage* IPCSocketLookahead(RuntimeObject* object, RuntimeObject* encoding);
int32_t IPCSocketEOF(RuntimeObject* object);
int32_t IPCSocketHadError(RuntimeObject* object);
void IPCSocketFlush(RuntimeObject* object);
}
