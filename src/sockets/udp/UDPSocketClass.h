// The language's datagram classes: UDPSocket, a SocketCore that owns one
// native UDPSocketPosix, and Datagram, the value object carrying one
// datagram's address, port and data between the application and the socket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"
#include "sockets/core/SocketClasses.h"

struct UDPSocketObject {
  SocketCoreObject core;
  int32_t routerHops;
  uint8_t sendToSelf;
  uint8_t reserved[43];
};

struct DatagramObject {
  RuntimeObject header;
  stringStorage* address;
  stringStorage* data;
  int32_t port;
};

constexpr int32_t kUDPSocketInstanceSize = 88;
constexpr int32_t kDatagramInstanceSize = 36;

#if defined(__i386__)
static_assert(offsetof(UDPSocketObject, routerHops) == 40 && offsetof(UDPSocketObject, sendToSelf) == 44 &&
                  sizeof(UDPSocketObject) == kUDPSocketInstanceSize,
              "UDPSocket adds RouterHops at 40 and SendToSelf at 44; 88 bytes");
static_assert(offsetof(DatagramObject, address) == 24 && offsetof(DatagramObject, data) == 28 &&
                  offsetof(DatagramObject, port) == 32 && sizeof(DatagramObject) == kDatagramInstanceSize,
              "Datagram fields at 24, 28, 32; 36 bytes");
#endif

ObjectDefinition* GetUDPSocketDefinition();
ObjectDefinition* GetDatagramDefinition();
bool IsUDPSocketObject(RuntimeObject* object);

// Connect on a UDPSocket: binds the native socket to Port and applies
// SendToSelf and RouterHops once it is open.
void BindUDPSocketObject(RuntimeObject* object);

extern "C" {
void RuntimeUDPSocketConstructor(RuntimeObject* object);
void RuntimeUDPSocketDestructor(RuntimeObject* object);
void UDPSocketRouterHops(RuntimeObject* object, int32_t parameter, int32_t value);
void UDPSocketSetLoopback(RuntimeObject* object, int32_t parameter, int32_t value);
int32_t PacketsAvailableGetter(RuntimeObject* object, int32_t parameter);
stringStorage* UDPSocketGetBroadcast(RuntimeObject* object, int32_t parameter);
int32_t UDPSocketPacketsLeftToSend(RuntimeObject* object, int32_t parameter);
int32_t SocketJoinMulticastGroup(RuntimeObject* object, stringStorage* group);
void SocketLeaveMulticastGroup(RuntimeObject* object, stringStorage* group);
void UDPSocketWrite(RuntimeObject* object, stringStorage* address, stringStorage* data);
void UDPSocketWriteDatagram(RuntimeObject* object, RuntimeObject* datagram);
RuntimeObject* UDPReadDatagram(RuntimeObject* object, RuntimeObject* encoding);
void RuntimeDatagramFinalizer(RuntimeObject* datagram);
}
