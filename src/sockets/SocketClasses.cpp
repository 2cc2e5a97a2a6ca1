/*
 * Builds the definition of each socket class on first request and hands out the same static object
 * afterwards, a non-empty className being what ends later calls early; the declared object size is
 * a bare RuntimeObject's, with no room for further fields.
 */
#include "sockets/SocketClasses.h"

#include "runtime/objects/ClassDescription.h"

ObjectDefinition* GetSocketCoreDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = "SocketCore";
  description.objectSize = int32_t(sizeof(RuntimeObject));
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetServerSocketDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = "ServerSocket";
  description.objectSize = int32_t(sizeof(RuntimeObject));
  return DefineBuiltinClass(definition, description);
}

extern "C" {
void socketClose(RuntimeObject*) {}
void ServerSocketClose(RuntimeObject*) {}
}
