// The language's stream socket classes: SocketCore (the abstract base),
// TCPSocket, its empty subclass Socket, and ServerSocket. Each object owns one
// native TCPSocketPosix and is its owner; the native socket's events reach the
// application through the object's event table, from inside the polls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

class SocketCore;
class TCPSocketPosix;

// The fields compiled code and the generic accessors read, at fixed offsets.
// The native socket is a stream socket or, in a UDPSocket, a datagram socket.
struct SocketCoreObject {
  RuntimeObject header;
  SocketCore* socket;
  int32_t port;
  int32_t lastErrorCode;
  RuntimeObject* networkInterface;
};

struct TCPSocketObject {
  SocketCoreObject core;
  stringStorage* address;
};

// Not a SocketCore, but its first four fields sit where SocketCore's do, so
// the native socket treats both alike.
struct ServerSocketObject {
  RuntimeObject header;
  TCPSocketPosix* socket;
  int32_t port;
  int32_t errorCode;
  RuntimeObject* networkInterface;
  int32_t unused;
  int32_t minimumSocketsAvailable;
  int32_t maximumSocketsConnected;
};

constexpr int32_t kSocketCoreInstanceSize = 40;
constexpr int32_t kTCPSocketInstanceSize = 44;
constexpr int32_t kServerSocketInstanceSize = 52;

#if defined(__i386__)
static_assert(offsetof(SocketCoreObject, socket) == 24 && offsetof(SocketCoreObject, port) == 28 &&
                  offsetof(SocketCoreObject, lastErrorCode) == 32 && offsetof(SocketCoreObject, networkInterface) == 36 &&
                  sizeof(SocketCoreObject) == kSocketCoreInstanceSize,
              "SocketCore fields at 24, 28, 32, 36; 40 bytes");
static_assert(offsetof(TCPSocketObject, address) == 40 && sizeof(TCPSocketObject) == kTCPSocketInstanceSize,
              "TCPSocket adds Address at 40; 44 bytes");
static_assert(offsetof(ServerSocketObject, socket) == 24 && offsetof(ServerSocketObject, port) == 28 &&
                  offsetof(ServerSocketObject, errorCode) == 32 &&
                  offsetof(ServerSocketObject, networkInterface) == 36 &&
                  offsetof(ServerSocketObject, minimumSocketsAvailable) == 44 &&
                  offsetof(ServerSocketObject, maximumSocketsConnected) == 48 &&
                  sizeof(ServerSocketObject) == kServerSocketInstanceSize,
              "ServerSocket fields as SocketCore's, limits at 44 and 48; 52 bytes");
#endif

ObjectDefinition* GetSocketCoreDefinition();
ObjectDefinition* GetTCPSocketDefinition();
ObjectDefinition* GetSocketDefinition();
ObjectDefinition* GetServerSocketDefinition();

// Registers the hooks through which the native sockets reach these classes
// (the definition getters call it; calling it again changes nothing).
void InstallSocketClassHooks();

// The interface index a language NetworkInterface object designates; false
// when the object is not one. Its class lives in a library above this one,
// which hands the reader here; without one no socket binds to an interface.
using NetworkInterfaceIndexReader = int32_t (*)(RuntimeObject* networkInterface, int32_t* index);
void SetNetworkInterfaceIndexReader(NetworkInterfaceIndexReader reader);
// Drops a socket's reference to its NetworkInterface (the property's setter
// took one) as the socket is finalized.
void ReleaseNetworkInterface(RuntimeObject** field);

// Event firing: each does nothing for a nil object or a missing handler.
void FireSocketConnected(RuntimeObject* object);
void FireSocketDataAvailable(RuntimeObject* object);
void FireSocketSendComplete(RuntimeObject* object, int32_t userAborted);
int32_t FireSocketSendProgress(RuntimeObject* object, int32_t bytesSent, int32_t bytesLeft);
// Copies the native error into LastErrorCode first.
void FireSocketError(RuntimeObject* object);
void FireServerSocketError(RuntimeObject* server, int32_t code);
// The handler's new TCPSocket (its one reference handed over); without a
// handler or for a nil answer, NilObjectException is raised and nil answered.
RuntimeObject* FireServerSocketAddSocket(RuntimeObject* server);

extern "C" {
// SocketCore
int32_t SocketPortGetter(RuntimeObject* object, int32_t parameter);
void SocketPortSetter(RuntimeObject* object, int32_t parameter, int32_t value);
stringStorage* socketLocalAddressGetter(RuntimeObject* object, int32_t parameter);
int32_t socketLastErrorCode(RuntimeObject* object, int32_t parameter);
int32_t SocketIsConnected(RuntimeObject* object, int32_t parameter);
int32_t SocketGetHandle(RuntimeObject* object, int32_t parameter);
void socketClose(RuntimeObject* object);
void socketPoll(RuntimeObject* object);
void SocketPurge(RuntimeObject* object);
void SocketConnect(RuntimeObject* object);

// TCPSocket
void RuntimeSocketConstructor(RuntimeObject* object);
void RuntimeSocketDestructor(RuntimeObject* object);
stringStorage* socketRemoteAddressGetter(RuntimeObject* object, int32_t parameter);
int32_t SocketBytesAvailable(RuntimeObject* object, int32_t parameter);
int32_t TCPSocketBytesLeftToSend(RuntimeObject* object, int32_t parameter);
void SocketListen(RuntimeObject* object);
stringStorage* socketRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding);
stringStorage* SocketReadAll(RuntimeObject* object, RuntimeObject* encoding);
void SocketWrite(RuntimeObject* object, stringStorage* text);
void SocketDisconnect(RuntimeObject* object);
stringStorage* socketLookahead(RuntimeObject* object, RuntimeObject* encoding);
int32_t TCPSocketEof(RuntimeObject* object);
void TCPSocketFlush(RuntimeObject* object);

// ServerSocket
void RuntimeServerSocketConstructor(RuntimeObject* server);
void RuntimeServerSocketDestructor(RuntimeObject* server);
int32_t ServerSocketPortGetter(RuntimeObject* server, int32_t parameter);
void ServerSocketPortSetter(RuntimeObject* server, int32_t parameter, int32_t value);
void ServerSocketSetMinSockets(RuntimeObject* server, int32_t parameter, int32_t value);
void ServerSocketSetMaxSockets(RuntimeObject* server, int32_t parameter, int32_t value);
int32_t serverSocketIsListening(RuntimeObject* server, int32_t parameter);
int32_t ServerSocketGetHandle(RuntimeObject* server, int32_t parameter);
void ServerSocketListen(RuntimeObject* server);
void ServerSocketClose(RuntimeObject* server);
struct RuntimeArray* ServerSocketGetActiveSockets(RuntimeObject* server);

// Plug-ins and the debugger
void socketDirectConnect(RuntimeObject* object, stringStorage* address, int32_t port);
void pluginSocketListen(RuntimeObject* object);
stringStorage* pluginSocketRead(RuntimeObject* object, int32_t count);
stringStorage* pluginSocketReadAll(RuntimeObject* object);
stringStorage* pluginSocketLookahead(RuntimeObject* object);
int32_t socketGetEvents(RuntimeObject* object);
int32_t DebuggerSocketCount();
RuntimeObject* DebuggerSocketLookup(int32_t ignored, int32_t index);
}
