// The definitions of UDPSocket and Datagram and their entry points. The
// events (DataAvailable, Error, SendComplete) are SocketCore's; the native
// socket fires them through the socket class hooks.
#include "sockets/udp/UDPSocketClass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/variants/Variant.h"
#include "sockets/udp/UDPSocketPosix.h"

namespace {

// Gives the language its UDPSocket and Datagram classes: static tables describe their members, and
// the entry points find the native socket behind an object and pass the work on. Outgoing data
// from both forms of Write meets in WriteTo, which lends a temporary DatagramRecord to the native
// SendDatagram; incoming data leaves the native queue in UDPReadDatagram and becomes a new
// Datagram object. RouterHops and SendToSelf are kept in the object as well as in the native
// socket, because binding resets a connected native socket and then applies the object's values
// again. Calls that send, bind or change multicast groups hold a lock on the object meanwhile.
const char kSource[] = "RuntimeSocketAccessors";

UDPSocketObject* Udp(RuntimeObject* o) { return reinterpret_cast<UDPSocketObject*>(o); }
DatagramObject* Gram(RuntimeObject* o) { return reinterpret_cast<DatagramObject*>(o); }

// Answers null for a null object, for one whose socket field the destructor has cleared, and for a
// socket of another class, so callers need only this one test.
UDPSocketPosix* Native(RuntimeObject* o) {
  SocketCore* socket = o ? Udp(o)->core.socket : nullptr;
  // This test has to come before typeid, which throws std::bad_typeid when given a dereferenced
  // null pointer.
  if (!socket) return nullptr;
  // The socket every UDPSocket is made with, known without searching the class
  // tree: each datagram read and written asks.
  if (typeid(*socket) == typeid(UDPSocketPosix)) return static_cast<UDPSocketPosix*>(socket);
  // A class derived from UDPSocketPosix fails the exact match above and is still found here.
  return dynamic_cast<UDPSocketPosix*>(socket);
}

// The length is passed explicitly, so zero bytes inside the text are copied too; a caller that
// goes on through c_str() still sees the text only up to its first zero.
std::string Bytes(stringStorage* text) {
  string s(text);
  return std::string(s.CString() ? s.CString() : "", size_t(s.Length()));
}

// Val of the text, truncated to an integer; past an Integer's range, the
// nearest end of it, so that a port written too large stays out of range.
int32_t TruncatedVal(const std::string& text) {
  double value = StringVal(string(text.data(), uint32_t(text.size()), kEncodingASCII).Storage());
  // Converting a double outside the range of int32_t is undefined in C++, so both ends are settled
  // before the cast. 2147483647.9 passes this test and truncates to 2147483647.
  if (value >= 2147483648.0) return INT32_MAX;
  // Written as a negation so that a NaN, for which every ordered comparison is false, also ends
  // here. The bound is one below INT32_MIN because -2147483648.5 still truncates to a valid
  // -2147483648.
  if (!(value > -2147483649.0)) return INT32_MIN;
  return int32_t(std::trunc(value));
}

// Port 0 takes the port from an address of exactly two fields ("host:port"),
// else the socket's own Port; the datagram then goes out at once or is queued.
// The texts are read in place (held meanwhile: an event of the send may drop
// the caller's references); only a "host:port" address is copied, for its host.
void WriteTo(RuntimeObject* object, stringStorage* address, int32_t port, stringStorage* data) {
  UDPSocketPosix* native = Native(object);
  if (!native) return;
  string heldAddress(address), heldData(data);
  const char* host = heldAddress.CString();
  // Declared outside the block below because host may point into it until SendDatagram has
  // returned.
  std::string hostField;
  if (port == 0) {
    size_t length = size_t(heldAddress.Length());
    const char* colon = static_cast<const char*>(memchr(host, ':', length));
    const char* end = host + length;
    // "host:7000" has no second colon, so it splits into "host" and 7000. "a:b:7000" has one, so
    // the whole text stays the host and the socket's own port is used.
    if (colon && !memchr(colon + 1, ':', size_t(end - colon - 1))) {
      port = TruncatedVal(std::string(colon + 1, end));
      hostField.assign(host, colon);
      host = hostField.c_str();
    } else {
      port = Udp(object)->core.port;
    }
  }
  // This record owns nothing: it points into the held strings or hostField, and must never go to
  // FreeDatagramRecord. The casts only fit the struct's non-const fields.
  DatagramRecord record = {const_cast<char*>(host), port, const_cast<char*>(heldData.CString()), heldData.Length()};
  // An event handler may drop the last other reference to the object, whose destructor deletes the
  // native socket; the lock keeps both alive until the send returns.
  RuntimeLockObject(object);
  native->SendDatagram(record);
  RuntimeUnlockObject(object);
}

// Takes the length from the caller instead of looking for a zero, so binary data keeps its zero
// bytes. The storage is handed to the caller, here a Datagram field that RuntimeDatagramFinalizer
// releases.
stringStorage* Handout(const char* bytes, int32_t length, int32_t encoding) {
  string text(bytes, uint32_t(length), kEncodingASCII);
  text.SetEncoding(encoding);
  return text.ExtractStringStorage();
}

}  // namespace

bool IsUDPSocketObject(RuntimeObject* object) { return ObjectIsA(object, GetUDPSocketDefinition()); }

ObjectDefinition* GetUDPSocketDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The tables are static because the static description keeps pointers to them after this call.
  // RouterHops and SendToSelf are read straight from the object at the given offset but written
  // through functions that also tell the native socket; the other three have no setter.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "RouterHops", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&UDPSocketRouterHops), "UDPSocketRouterHops",
       int32_t(offsetof(UDPSocketObject, routerHops)), 0},
      {kDescriptorConsole, "SendToSelf", boolean, reinterpret_cast<void*>(&boolGetter), "boolGetter",
       reinterpret_cast<void*>(&UDPSocketSetLoopback), "UDPSocketSetLoopback",
       int32_t(offsetof(UDPSocketObject, sendToSelf)), 0},
      {kDescriptorConsole, "PacketsAvailable", integer, reinterpret_cast<void*>(&PacketsAvailableGetter),
       "PacketsAvailableGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "BroadcastAddress", text, reinterpret_cast<void*>(&UDPSocketGetBroadcast),
       "UDPSocketGetBroadcast", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "PacketsLeftToSend", integer, reinterpret_cast<void*>(&UDPSocketPacketsLeftToSend),
       "UDPSocketPacketsLeftToSend", nullptr, nullptr, 0, 0},
  };
  static ParameterRecord groupParameter[] = {{"Group", text, 0, 0, 0, 0}};
  static ParameterRecord writeParameters[] = {{"Address", text, 0, 0, 0, 0}, {"Data", text, 0, 0, 0, 0}};
  // Asking for the Datagram definition here creates it while UDPSocket is still being described;
  // that works because Datagram's own tables do not refer back to UDPSocket.
  static ParameterRecord datagramParameter[] = {{"data", GetDatagramDefinition(), 0, 0, 0, 0}};
  static ParameterRecord encodingParameter[] = {{"encoding", GetTextEncodingDefinition(), 0, 1, 0, 0}};
  static MethodDescriptor methods[] = {
      {"JoinMulticastGroup", boolean, groupParameter, 1, VQ_FUNCTION_REF(SocketJoinMulticastGroup), {},
       kExtendsNone, kDescriptorConsole, 0},
      {"LeaveMulticastGroup", nullptr, groupParameter, 1, VQ_FUNCTION_REF(SocketLeaveMulticastGroup), {},
       kExtendsNone, kDescriptorConsole, 0},
      {"Write", nullptr, writeParameters, 2, VQ_FUNCTION_REF(UDPSocketWrite), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"Write", nullptr, datagramParameter, 1, VQ_FUNCTION_REF(UDPSocketWriteDatagram), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Read", GetDatagramDefinition(), encodingParameter, 1, VQ_FUNCTION_REF(UDPReadDatagram), {}, kExtendsNone,
       kDescriptorConsole, 0},
  };
  // The larger of the two sizes is taken, so an instance can never be smaller than the struct its
  // entry points cast it to.
  static const ClassDescription description = {
      {std::max(kUDPSocketInstanceSize, int32_t(sizeof(UDPSocketObject))), VQ_FUNCTION_REF(RuntimeUDPSocketConstructor),
       VQ_FUNCTION_REF(RuntimeUDPSocketDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "UDPSocket", GetSocketCoreDefinition, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetDatagramDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // All three properties are plain fields, read and written by the generic accessors, so nothing
  // checks a port or address before WriteTo uses it.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Address", text, reinterpret_cast<void*>(&stringGetter), "stringGetter",
       reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(DatagramObject, address)), 0},
      {kDescriptorConsole, "Data", text, reinterpret_cast<void*>(&stringGetter), "stringGetter",
       reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(DatagramObject, data)), 0},
      {kDescriptorConsole, "Port", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&intSetter), "intSetter", int32_t(offsetof(DatagramObject, port)), 0},
  };
  static const ClassDescription description = {
      {std::max(kDatagramInstanceSize, int32_t(sizeof(DatagramObject))), {}, VQ_FUNCTION_REF(RuntimeDatagramFinalizer),
       properties, CountOf(properties), nullptr, 0},
      "Datagram", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

void BindUDPSocketObject(RuntimeObject* object) {
  UDPSocketPosix* native = Native(object);
  if (!native) return;
  RuntimeLockObject(object);
  // Cleared before the close and the bind, so that an error recorded by this attempt is not wiped
  // afterwards.
  Udp(object)->core.lastErrorCode = 0;
  // Binding a connected socket starts it afresh: UDPSocket::Reset(true) frees the datagrams queued
  // in both directions, so unread ones do not survive a second bind.
  if (native->mConnected) {
    native->Close(false);
    native->Reset(true);
  }
  native->Bind(Udp(object)->core.port);
  // UDPSocket::Reset puts the native hops to 0 and loopback to 1, so the object's values are
  // applied again after it. With routerHops at 4, the native socket goes from 4 to 0 in the reset
  // and back to 4 here.
  if (native->mConnected) {
    native->SetLoopback(Udp(object)->sendToSelf != 0);
    native->SetRouterHops(Udp(object)->routerHops);
  }
  RuntimeUnlockObject(object);
}

extern "C" {

// The native socket gets the object as its owner, to which it fires events. The defaults set here
// reach it at the next successful bind.
void RuntimeUDPSocketConstructor(RuntimeObject* object) {
  if (!object) return;
  Udp(object)->core.socket = NewUDPSocketPosix(object);
  Udp(object)->routerHops = 1;
  Udp(object)->sendToSelf = 1;
}

void RuntimeUDPSocketDestructor(RuntimeObject* object) {
  if (!object) return;
  SocketCore* native = Udp(object)->core.socket;
  // Cleared before the delete, so that an entry point reached while the native socket closes gets
  // null from Native and does nothing.
  Udp(object)->core.socket = nullptr;
  delete native;
  ReleaseNetworkInterface(&Udp(object)->core.networkInterface);
}

void UDPSocketRouterHops(RuntimeObject* object, int32_t, int32_t value) {
  if (!object) return;
  // Stored even without a native socket, so the getter shows the value and a later bind can apply
  // it.
  Udp(object)->routerHops = value;
  if (UDPSocketPosix* native = Native(object)) native->SetRouterHops(value);
}

void UDPSocketSetLoopback(RuntimeObject* object, int32_t, int32_t value) {
  if (!object) return;
  Udp(object)->sendToSelf = value ? 1 : 0;
  if (UDPSocketPosix* native = Native(object)) native->SetLoopback(value != 0);
}

int32_t PacketsAvailableGetter(RuntimeObject* object, int32_t) {
  UDPSocketPosix* native = Native(object);
  return native ? native->PacketsAvailable() : 0;
}

stringStorage* UDPSocketGetBroadcast(RuntimeObject* object, int32_t) {
  UDPSocketPosix* native = Native(object);
  if (!native) return nullptr;
  string address = native->BroadcastAddress();
  address.SetEncoding(kEncodingASCII);
  return address.ExtractStringStorage();
}

// A null object is reported as a failed assertion here, whereas PacketsAvailableGetter quietly
// answers 0.
int32_t UDPSocketPacketsLeftToSend(RuntimeObject* object, int32_t) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  UDPSocketPosix* native = Native(object);
  return native ? native->PacketsLeftToSend() : 0;
}

int32_t SocketJoinMulticastGroup(RuntimeObject* object, stringStorage* group) {
  UDPSocketPosix* native = Native(object);
  if (!native) return 0;
  RuntimeLockObject(object);
  // The temporary made by Bytes lives until the end of this statement, so the pointer stays valid
  // throughout the call but not beyond it.
  bool joined = native->JoinMulticastGroup(Bytes(group).c_str());
  RuntimeUnlockObject(object);
  return joined ? 1 : 0;
}

void SocketLeaveMulticastGroup(RuntimeObject* object, stringStorage* group) {
  UDPSocketPosix* native = Native(object);
  if (!native) return;
  RuntimeLockObject(object);
  native->LeaveMulticastGroup(Bytes(group).c_str());
  RuntimeUnlockObject(object);
}

void UDPSocketWrite(RuntimeObject* object, stringStorage* address, stringStorage* data) {
  // Port 0 makes WriteTo look for the port in the address, then fall back to the socket's own.
  WriteTo(object, address, 0, data);
}

void UDPSocketWriteDatagram(RuntimeObject* object, RuntimeObject* datagram) {
  if (!object || !datagram) return;
  // With a port other than 0 the address is used whole and never split; with port 0 it is treated
  // as in UDPSocketWrite.
  WriteTo(object, Gram(datagram)->address, Gram(datagram)->port, Gram(datagram)->data);
}

RuntimeObject* UDPReadDatagram(RuntimeObject* object, RuntimeObject* encoding) {
  UDPSocketPosix* native = Native(object);
  if (!native) return nullptr;
  // The record now belongs to this function and is freed below whether or not a Datagram could be
  // made.
  DatagramRecord* record = native->ReadDatagram();
  if (!record) return nullptr;
  RuntimeObject* datagram = ObjectDefinition::NewInstance(GetDatagramDefinition());
  if (datagram) {
    int32_t code = encoding ? reinterpret_cast<const TextEncodingObject*>(encoding)->code : kEncodingUnknown;
    Gram(datagram)->data = Handout(record->data, record->length, code);
    // The address is measured by its ending zero because its buffer is padded to at least 16
    // bytes; the data goes by its stored length, as it may contain zeros.
    Gram(datagram)->address = Handout(record->address, int32_t(strlen(record->address)), code);
    Gram(datagram)->port = record->port;
  }
  FreeDatagramRecord(record);
  return datagram;
}

void RuntimeDatagramFinalizer(RuntimeObject* datagram) {
  if (!datagram) {
    ReportFailedAssertion(kSource, __LINE__, "d");
    return;
  }
  stringStorage::RemoveReference(Gram(datagram)->address);
  stringStorage::RemoveReference(Gram(datagram)->data);
  // Cleared so that the object keeps no pointers to texts it has given up.
  Gram(datagram)->address = Gram(datagram)->data = nullptr;
}

}  // extern "C"
