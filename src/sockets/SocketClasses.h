// The socket classes as the windows see them: the definitions by which a window
// recognises the sockets placed on it, and closing them when the window closes.
// Until the socket classes themselves are built, the classes have no members
// and closing has nothing to close.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetSocketCoreDefinition();
ObjectDefinition* GetServerSocketDefinition();

extern "C" {
// Closes the native socket of a SocketCore-derived object.
void socketClose(RuntimeObject* socket);
// Closes a ServerSocket object.
void ServerSocketClose(RuntimeObject* socket);
}
