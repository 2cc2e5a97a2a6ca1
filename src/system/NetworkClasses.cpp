// Network and NetworkInterface over the network utilities of the sockets library.
#include "system/NetworkClasses.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/variants/Variant.h"
#include "sockets/core/NetworkUtilities.h"
#include "sockets/core/SocketClasses.h"

namespace {

// Passed with __LINE__ to each failed assertion, to tell where it was reported.
constexpr const char* kSource = "NetworkClasses.cpp";
// Any public name does: the answer on this platform does not depend on it.
constexpr const char* kConnectivityProbeHost = "www.example.com";

// The cast checks nothing, so callers first rule out nil or test the class.
NetworkInterfaceObject* AsInterface(RuntimeObject* object) { return reinterpret_cast<NetworkInterfaceObject*>(object); }

// The interface's index, or nothing for a nil object (an internal failure).
bool InterfaceIndex(RuntimeObject* object, int32_t& index) {
  // On failure index is left unset, so a caller must return at once and not use it.
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "networkInterfaceObject");
    return false;
  }
  index = AsInterface(object)->index;
  return true;
}

// Shared by the address and the subnet mask, which differ only in the function that reads them.
// That function must answer in network byte order, as DottedIPv4Text expects. The index is passed
// on as stored, so -1 reaches it unchanged; a nil object gives a nil string.
stringStorage* DottedOf(RuntimeObject* object, uint32_t (*read)(int32_t)) {
  int32_t index;
  if (!InterfaceIndex(object, index)) return nullptr;
  return DottedIPv4Text(read(index)).ExtractStringStorage();
}

// A socket's NetworkInterface as the index it designates; -1 designates the
// same interface as 0, and the sockets take a negative index for none.
int32_t InterfaceIndexOf(RuntimeObject* object, int32_t* index) {
  // An object of another class is refused with 0 and *index keeps its old value, so the result
  // must be tested before the index is used.
  if (!ObjectIsA(object, GetNetworkInterfaceDefinition())) return 0;
  *index = std::max(AsInterface(object)->index, 0);
  return 1;
}

}  // namespace

string DottedIPv4Text(uint32_t networkOrder) {
  uint32_t host = ntohl(networkOrder);
  char text[16];
  int n = snprintf(text, sizeof(text), "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
  return string(text, uint32_t(n), kEncodingASCII);
}

ObjectDefinition* GetNetworkDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // The parameter and method tables are static because the descriptors point into them, and those
  // pointers must outlive this call.
  static ParameterRecord dnsParameter[] = {{"DNSAddress", text, 0, 0, 0, 0}};
  static ParameterRecord ipParameter[] = {{"IPAddress", text, 0, 0, 0, 0}};
  static ParameterRecord wakeParameters[] = {{"Address", text, 0, 0, 0, 0}, {"MACAddress", text, 0, 0, 0, 0}};
  // The number after each parameter table must match its length: 1 for the two lookups, 2 for
  // WakeOnLAN. WakeOnLAN has no result type, in keeping with its void function.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("IsConnected", boolean, nullptr, 0, VQ_FUNCTION_REF(NetworkSafeToConnect)),
      VQ_CONSOLE_METHOD("LookupIPAddress", text, dnsParameter, 1, VQ_FUNCTION_REF(NetworkLookupIPAddress)),
      VQ_CONSOLE_METHOD("LookupDNSAddress", text, ipParameter, 1, VQ_FUNCTION_REF(NetworkLookupDNSAddress)),
      VQ_CONSOLE_METHOD("WakeOnLAN", nullptr, wakeParameters, 2, VQ_FUNCTION_REF(NetworkWakeOnLAN)),
  };
  // The size is that of a bare RuntimeObject: a Network holds no state, which is why its methods
  // ignore the object they are called on.
  static const ClassDescription description = {
      {int32_t(sizeof(RuntimeObject)), {}, {}, nullptr, 0, methods, CountOf(methods)},
      "Network", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

ObjectDefinition* GetNetworkInterfaceDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Only getters are supplied here, and each works from the index kept in the object.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "MACAddress", text, reinterpret_cast<void*>(&SystemGetMACAddress), "SystemGetMACAddress",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "IPAddress", text, reinterpret_cast<void*>(&SystemGetIPAddress), "SystemGetIPAddress",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "SubnetMask", text, reinterpret_cast<void*>(&SystemGetSubnetMask), "SystemGetSubnetMask",
       nullptr, nullptr, 0, 0},
  };
  // The constructor is hidden: objects come from System.GetNetworkInterface.
  static MethodDescriptor methods[] = {
      {"Constructor", nullptr, nullptr, 0, VQ_FUNCTION_REF(NetworkInterfaceCtor), {}, kExtendsNone, 0, 0},
  };
  ClassDescription description = {};
  // Gives the sockets a way to read an interface's index without knowing the object's layout.
  // GetNetworkInterfaceObject obtains the definition through this function, so the reader is set
  // before it creates an object.
  SetNetworkInterfaceIndexReader(InterfaceIndexOf);
  description.className = "NetworkInterface";
  // The full structure's size is needed here: with the bare header's size, storing the index would
  // write past the end of the object.
  description.objectSize = int32_t(sizeof(NetworkInterfaceObject));
  description.flags = kDescriptorConsole;
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}

extern "C" {

RuntimeObject* SystemGetNetwork(RuntimeObject*, int32_t) { return ObjectDefinition::NewInstance(GetNetworkDefinition()); }

int32_t SystemGetNetworkInterfaceCount(RuntimeObject*, int32_t) {
  // A negative answer is turned into 0, so callers can treat the result as a plain count.
  return std::max(FindNetworkInterface(0, nullptr, AF_INET, nullptr, true, nullptr), 0);
}

RuntimeObject* GetNetworkInterfaceObject(RuntimeObject* system, int32_t index) {
  int32_t count = SystemGetNetworkInterfaceCount(system, 0);
  // Besides the real interfaces, -1 is accepted: with a count of 2 the valid indexes are -1, 0 and
  // 1, and with a count of 0 only -1 is left.
  if (index < -1 || index > count - 1) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  RuntimeObject* object = ObjectDefinition::NewInstance(GetNetworkInterfaceDefinition());
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ret");
    return nullptr;
  }
  // Only the index is stored, not the interface's data, so each property read looks the interface
  // up again and can give a different answer if the interfaces have changed.
  AsInterface(object)->index = index;
  return object;
}

int32_t NetworkSafeToConnect(RuntimeObject*) { return NetworkSafeToConnectCheck(string(kConnectivityProbeHost)) ? 1 : 0; }

stringStorage* NetworkLookupIPAddress(RuntimeObject*, stringStorage* name) {
  string held(name);
  // The storage is handed over to the caller, so the local string's end does not release it.
  return LookupIPAddressText(held).ExtractStringStorage();
}

stringStorage* NetworkLookupDNSAddress(RuntimeObject*, stringStorage* address) {
  string held(address);
  return LookupDNSName(held).ExtractStringStorage();
}

// Nothing is returned, so the calling program is not told here whether the packet went out.
void NetworkWakeOnLAN(RuntimeObject*, stringStorage* address, stringStorage* macAddress) {
  string heldAddress(address), heldMAC(macAddress);
  SendWakeOnLANPacket(heldAddress, heldMAC);
}

// The MAC address already comes as text, so this does not go through DottedOf, but it treats a nil
// object in the same way.
stringStorage* SystemGetMACAddress(RuntimeObject* object, int32_t) {
  int32_t index;
  if (!InterfaceIndex(object, index)) return nullptr;
  return GetInterfaceMACAddressPosix(index).ExtractStringStorage();
}

stringStorage* SystemGetIPAddress(RuntimeObject* object, int32_t) { return DottedOf(object, GetInterfaceAddress); }

stringStorage* SystemGetSubnetMask(RuntimeObject* object, int32_t) { return DottedOf(object, GetInterfaceSubnetMask); }

// Empty because GetNetworkInterfaceObject sets the index itself once the instance exists; the
// method table still needs a function to refer to.
void NetworkInterfaceCtor(RuntimeObject*) {}

}  // extern "C"
