// The language's Network and NetworkInterface classes: objects made per
// request that hold nothing but an interface index; every read asks the
// network utilities afresh.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

struct NetworkInterfaceObject {
  RuntimeObject header;
  int32_t index;  // -1 names the same interface as 0
};

ObjectDefinition* GetNetworkDefinition();
ObjectDefinition* GetNetworkInterfaceDefinition();

// An IPv4 address given in network byte order as four decimal octets joined by ".".
string DottedIPv4Text(uint32_t networkOrder);

extern "C" {
RuntimeObject* SystemGetNetwork(RuntimeObject* system, int32_t parameter);
int32_t SystemGetNetworkInterfaceCount(RuntimeObject* system, int32_t parameter);
RuntimeObject* GetNetworkInterfaceObject(RuntimeObject* system, int32_t index);
int32_t NetworkSafeToConnect(RuntimeObject* network);
stringStorage* NetworkLookupIPAddress(RuntimeObject* network, stringStorage* name);
stringStorage* NetworkLookupDNSAddress(RuntimeObject* network, stringStorage* address);
void NetworkWakeOnLAN(RuntimeObject* network, stringStorage* address, stringStorage* macAddress);
stringStorage* SystemGetMACAddress(RuntimeObject* networkInterface, int32_t parameter);
stringStorage* SystemGetIPAddress(RuntimeObject* networkInterface, int32_t parameter);
stringStorage* SystemGetSubnetMask(RuntimeObject* networkInterface, int32_t parameter);
void NetworkInterfaceCtor(RuntimeObject* networkInterface);
}
