// The definitions of SocketCore, TCPSocket, Socket and ServerSocket, the event
// firing that turns native socket events into language events, and the hooks
// that let the socket layer reach these objects.
#include "sockets/core/SocketClasses.h"

#include <algorithm>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/console/StandardStreams.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/variants/Variant.h"
#include "sockets/core/NetworkUtilities.h"
#include "sockets/core/SocketCore.h"
#include "sockets/core/SocketGetters.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/tcp/StreamFlush.h"
#include "sockets/tcp/TCPSocketPosix.h"
#include "sockets/udp/UDPSocketClass.h"

namespace {

// SocketCore's events, numbered first; TCPSocket's and ServerSocket's follow.
EventDescriptor gCoreEvents[] = {
    {kDescriptorConsole, "DataAvailable", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "Error", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "SendComplete", "userAborted As Boolean", nullptr, nullptr, 0},
};
// Indexes into gCoreEvents, so the order here must stay that of the table; the same holds for the
// two tables below.
enum { kCoreDataAvailable, kCoreError, kCoreSendComplete };

EventDescriptor gTCPEvents[] = {
    {kDescriptorConsole, "Connected", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "SendProgress", "bytesSent As Integer, bytesLeft As Integer", "Boolean", nullptr, 0},
};
enum { kTCPConnected, kTCPSendProgress };

// This Error carries its code as an argument, while SocketCore's has none and leaves the handler
// to read LastErrorCode. FireServerSocketError and FireSocketError differ accordingly.
EventDescriptor gServerEvents[] = {
    {kDescriptorConsole, "AddSocket", nullptr, "TCPSocket", nullptr, 0},
    {kDescriptorConsole, "Error", "ErrorCode As Integer", nullptr, nullptr, 0},
};
enum { kServerAddSocket, kServerError };

// These three casts check nothing. A caller that touches fields beyond the native socket must know
// the class first, since a ServerSocket is laid out differently from a TCPSocket.
SocketCoreObject* Core(RuntimeObject* o) { return reinterpret_cast<SocketCoreObject*>(o); }
TCPSocketObject* Tcp(RuntimeObject* o) { return reinterpret_cast<TCPSocketObject*>(o); }
ServerSocketObject* Server(RuntimeObject* o) { return reinterpret_cast<ServerSocketObject*>(o); }

// Every layout keeps the native socket at the same offset.
SocketCore* CoreNative(RuntimeObject* o) { return o ? Core(o)->socket : nullptr; }
// The native stream socket; nil for an object whose socket is a datagram one.
TCPSocketPosix* Native(RuntimeObject* o) { return dynamic_cast<TCPSocketPosix*>(CoreNative(o)); }

bool IsTCPSocketObject(RuntimeObject* o) { return ObjectIsA(o, GetTCPSocketDefinition()); }
bool IsServerSocketObject(RuntimeObject* o) { return ObjectIsA(o, GetServerSocketDefinition()); }

const char kSource[] = "RuntimeSocketAccessors";

// Nil for a nil object or an event without a handler, so the Fire functions need one test for
// both. The cast is unchecked: the Handler type has to agree with the parameters and result given
// in the event's table entry.
template <typename Handler>
Handler HandlerOf(RuntimeObject* o, const EventDescriptor& event) {
  return o ? reinterpret_cast<Handler>(GetEventHandler(o, event.hook)) : nullptr;
}

// Shared by the three reading calls. Text read without an encoding is marked kEncodingUnknown; the
// plug-in calls, which pass nil, get theirs that way.
stringStorage* Handout(string text, RuntimeObject* encoding) {
  text.SetEncoding(encoding ? reinterpret_cast<const TextEncodingObject*>(encoding)->code : kEncodingUnknown);
  return text.ExtractStringStorage();
}

// The native socket's pending events before a fresh start, then the fresh
// start: what a handler wrote before it (a "Goodbye" from DataAvailable) is
// sent first, whole, even to a peer that has sent its end. Not from the
// socket's own Error delivery, nor once its connection has ended: a poll
// would meet the same end of the connection and deliver its error again,
// without end.
void PollPendingAndReset(TCPSocketPosix* native) {
  if (native->mEvents != 0 && !native->ConnectionEnded()) native->PollBeforeRestart();
  // This follows the poll, so that what handlers wrote during it is kept too, and precedes Close,
  // which ends the connection those bytes belong to.
  native->LeaveUnsentToDrain();
  native->Close(false);
  native->Reset(true);
}

int32_t HookIsTCPSocket(RuntimeObject* o) { return IsTCPSocketObject(o) ? 1 : 0; }
int32_t HookIsServerSocket(RuntimeObject* o) { return IsServerSocketObject(o) ? 1 : 0; }
// This and HookMaximum read the fields unchecked, so the socket layer must pass a ServerSocket
// that is not nil.
int32_t HookMinimum(RuntimeObject* s) { return Server(s)->minimumSocketsAvailable; }
int32_t HookMaximum(RuntimeObject* s) { return Server(s)->maximumSocketsConnected; }
void HookSetLastErrorCode(RuntimeObject* o, int32_t code) {
  // Other owners are passed over: a ServerSocket is not a SocketCore, and the write would land in
  // whatever its layout keeps at that place.
  if (IsTCPSocketObject(o) || IsUDPSocketObject(o)) Core(o)->lastErrorCode = code;
}
// Nil until SetNetworkInterfaceIndexReader is called. Until then HookNetworkInterface answers 0
// even for a socket whose NetworkInterface is set.
NetworkInterfaceIndexReader gInterfaceIndexReader = nullptr;

// The socket's NetworkInterface property as an interface index.
int32_t HookNetworkInterface(RuntimeObject* o, int32_t* index) {
  RuntimeObject* networkInterface = nullptr;
  // The property lies in a different field in each of the two layouts, so the class decides which
  // one is read. An object of any other class counts as having none.
  if (IsTCPSocketObject(o) || IsUDPSocketObject(o)) networkInterface = Core(o)->networkInterface;
  else if (IsServerSocketObject(o)) networkInterface = Server(o)->networkInterface;
  // The index means something only when the answer is 1; the property must be set, a reader
  // installed, and the reader must succeed.
  return networkInterface && gInterfaceIndexReader && gInterfaceIndexReader(networkInterface, index) ? 1 : 0;
}
// Other classes (the local sockets) own their native sockets in fields of their own.
SocketCore* HookNativeSocket(RuntimeObject* o) {
  // The class is tested before CoreNative, because that reads the native socket at an offset which
  // holds just for these classes.
  return IsTCPSocketObject(o) || IsServerSocketObject(o) || IsUDPSocketObject(o) ? CoreNative(o) : nullptr;
}
RuntimeObject* HookAddSocket(RuntimeObject* server) { return FireServerSocketAddSocket(server); }

string DottedAddress(uint32_t networkOrder) {
  char text[16];
  WriteDottedQuad(networkOrder, text);
  return string(text);
}

}  // namespace

void SetNetworkInterfaceIndexReader(NetworkInterfaceIndexReader reader) { gInterfaceIndexReader = reader; }

void ReleaseNetworkInterface(RuntimeObject** field) {
  // The field is emptied before the reference is given up, so that code run by the release finds
  // nil there and not an object that may be going away.
  RuntimeObject* networkInterface = *field;
  *field = nullptr;
  RuntimeUnlockObject(networkInterface);
}

// Both root classes call this while they are being defined, since ServerSocket does not descend
// from SocketCore and either may be needed first. A second call installs the same functions again
// and changes nothing.
void InstallSocketClassHooks() {
  // Starts with every hook nil, so one that is not set below can be told from one that is;
  // socketLocalAddressGetter makes that test before its call.
  SocketOwnerHooks hooks = {};
  hooks.isTCPSocket = HookIsTCPSocket;
  hooks.isServerSocket = HookIsServerSocket;
  hooks.fireConnected = FireSocketConnected;
  hooks.fireDataAvailable = FireSocketDataAvailable;
  hooks.fireSendComplete = FireSocketSendComplete;
  hooks.fireSendProgress = FireSocketSendProgress;
  hooks.fireError = FireSocketError;
  hooks.fireServerSocketError = FireServerSocketError;
  hooks.fireAddSocket = HookAddSocket;
  hooks.minimumSocketsAvailable = HookMinimum;
  hooks.maximumSocketsConnected = HookMaximum;
  hooks.setLastErrorCode = HookSetLastErrorCode;
  hooks.networkInterface = HookNetworkInterface;
  hooks.nativeSocket = HookNativeSocket;
  SetSocketOwnerHooks(hooks);
  // The getter itself is passed, not its result. Calling it here would start on TCPSocket, whose
  // superclass getter is GetSocketCoreDefinition, the function that may be running this one.
  SetStandardStreamSocketClass(GetTCPSocketDefinition);
}

ObjectDefinition* GetSocketCoreDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  InstallSocketClassHooks();
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The number near the end of each entry is the offset of a field for the generic accessors, such
  // as objGetter. Entries with a function of their own give 0, and those functions ignore the
  // argument.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Port", integer, reinterpret_cast<void*>(&SocketPortGetter), "SocketPortGetter",
       reinterpret_cast<void*>(&SocketPortSetter), "SocketPortSetter", 0, 0},
      {kDescriptorConsole, "LocalAddress", text, reinterpret_cast<void*>(&socketLocalAddressGetter),
       "socketLocalAddressGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "LastErrorCode", integer, reinterpret_cast<void*>(&socketLastErrorCode),
       "socketLastErrorCode", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "IsConnected", boolean, reinterpret_cast<void*>(&SocketIsConnected), "SocketIsConnected",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "NetworkInterface", &kNetworkInterfaceClass, reinterpret_cast<void*>(&objGetter),
       "objGetter", reinterpret_cast<void*>(&objSetter), "objSetter",
       int32_t(offsetof(SocketCoreObject, networkInterface)), 0},
      {kDescriptorConsole, "Handle", integer, reinterpret_cast<void*>(&SocketGetHandle), "SocketGetHandle", nullptr,
       nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(socketClose), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Poll", nullptr, nullptr, 0, VQ_FUNCTION_REF(socketPoll), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Purge", nullptr, nullptr, 0, VQ_FUNCTION_REF(SocketPurge), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Connect", nullptr, nullptr, 0, VQ_FUNCTION_REF(SocketConnect), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  // These are the codes a program compares LastErrorCode with. 102, LostConnection, is also what
  // SocketDisconnect reports, so the number there and the one here must agree.
  static ConstantDescriptor constants[] = {
      {0, "NoError", 1, "0"},           {0, "OpenDriverError", 1, "100"},   {0, "LostConnection", 1, "102"},
      {0, "NameResolutionError", 1, "103"}, {0, "AddressInUseError", 1, "105"}, {0, "InvalidStateError", 1, "106"},
      {0, "InvalidPortError", 1, "107"},  {0, "OutOfMemoryError", 1, "108"},
  };
  // No initializer is named at this level. TCPSocket's constructor makes its native socket, and
  // the functions shared through SocketCore therefore test for a nil one.
  ClassDescription description = {};
  description.className = "SocketCore";
  // The larger of the two sizes is taken, so that the fields of the C++ struct fit even when it is
  // bigger than the constant.
  description.objectSize = std::max(kSocketCoreInstanceSize, int32_t(sizeof(SocketCoreObject)));
  description.flags = kDescriptorConsole;
  SetMemberTables(description, properties, methods, gCoreEvents, constants);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetTCPSocketDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Not looked up by name: the standard streams may build this class before TextEncoding is registered.
  const TypeReference* encoding = GetTextEncodingDefinition();
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Address", text, reinterpret_cast<void*>(&stringGetter), "stringGetter",
       reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(TCPSocketObject, address)), 0},
      {kDescriptorConsole, "RemoteAddress", text, reinterpret_cast<void*>(&socketRemoteAddressGetter),
       "socketRemoteAddressGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "BytesAvailable", integer, reinterpret_cast<void*>(&SocketBytesAvailable),
       "SocketBytesAvailable", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "BytesLeftToSend", integer, reinterpret_cast<void*>(&TCPSocketBytesLeftToSend),
       "TCPSocketBytesLeftToSend", nullptr, nullptr, 0, 0},
  };
  static ParameterRecord readParameters[] = {{"byteCount", integer, 0, 0, 0, 0}, {"encoding", encoding, 0, 0, 0, 0}};
  static ParameterRecord encodingParameter[] = {{"encoding", encoding, 0, 0, 0, 0}};
  static ParameterRecord textParameter[] = {{"Text", text, 0, 0, 0, 0}};
  // ReadError and WriteError share socketLastErrorCode, so they give the same answer and do not
  // tell whether the error was met while reading or while writing.
  static MethodDescriptor methods[] = {
      {"Listen", nullptr, nullptr, 0, VQ_FUNCTION_REF(SocketListen), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Read", text, readParameters, 2, VQ_FUNCTION_REF(socketRead), {}, kExtendsNone, kDescriptorConsole, 0},
      {"ReadAll", text, encodingParameter, 1, VQ_FUNCTION_REF(SocketReadAll), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"Write", nullptr, textParameter, 1, VQ_FUNCTION_REF(SocketWrite), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Disconnect", nullptr, nullptr, 0, VQ_FUNCTION_REF(SocketDisconnect), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Lookahead", text, encodingParameter, 1, VQ_FUNCTION_REF(socketLookahead), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(TCPSocketEof), {}, kExtendsNone, kDescriptorConsole, 0},
      {"ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(socketLastErrorCode), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"WriteError", boolean, nullptr, 0, VQ_FUNCTION_REF(socketLastErrorCode), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(TCPSocketFlush), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  ClassDescription description = {};
  description.className = "TCPSocket";
  description.superGetter = GetSocketCoreDefinition;
  // Must cover the fields inherited from SocketCore as well as the address, which the Address
  // property reaches by its offset in TCPSocketObject.
  description.objectSize = std::max(kTCPSocketInstanceSize, int32_t(sizeof(TCPSocketObject)));
  description.flags = kDescriptorConsole;
  description.initializer = VQ_FUNCTION_REF(RuntimeSocketConstructor);
  description.finalizer = VQ_FUNCTION_REF(RuntimeSocketDestructor);
  SetMemberTables(description, properties, methods, gTCPEvents);
  ObjectDefinition::AddInterface(&definition, GetReadableDefinition());
  ObjectDefinition::AddInterface(&definition, GetWriteableDefinition());
  return DefineBuiltinClass(definition, description);
}

// Adds no members and no fields to TCPSocket. It takes over the object size, so code that casts to
// TCPSocketObject works on a Socket too.
ObjectDefinition* GetSocketDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  ClassDescription description = {};
  description.className = "Socket";
  description.superGetter = GetTCPSocketDefinition;
  description.objectSize = GetTCPSocketDefinition()->objectSize;
  description.flags = kDescriptorConsole;
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetServerSocketDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  InstallSocketClassHooks();
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Minimum and maximum are read straight from their fields by offset, but set through functions
  // of their own: a new maximum also has to reach the pool of a server that has one.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Port", integer, reinterpret_cast<void*>(&ServerSocketPortGetter), "ServerSocketPortGetter",
       reinterpret_cast<void*>(&ServerSocketPortSetter), "ServerSocketPortSetter", 0, 0},
      {kDescriptorConsole, "MinimumSocketsAvailable", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&ServerSocketSetMinSockets), "ServerSocketSetMinSockets",
       int32_t(offsetof(ServerSocketObject, minimumSocketsAvailable)), 0},
      {kDescriptorConsole, "MaximumSocketsConnected", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&ServerSocketSetMaxSockets), "ServerSocketSetMaxSockets",
       int32_t(offsetof(ServerSocketObject, maximumSocketsConnected)), 0},
      {kDescriptorConsole, "LocalAddress", text, reinterpret_cast<void*>(&socketLocalAddressGetter),
       "socketLocalAddressGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "IsListening", boolean, reinterpret_cast<void*>(&serverSocketIsListening),
       "serverSocketIsListening", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "NetworkInterface", &kNetworkInterfaceClass, reinterpret_cast<void*>(&objGetter),
       "objGetter", reinterpret_cast<void*>(&objSetter), "objSetter",
       int32_t(offsetof(ServerSocketObject, networkInterface)), 0},
      {kDescriptorConsole, "Handle", integer, reinterpret_cast<void*>(&ServerSocketGetHandle), "ServerSocketGetHandle",
       nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Listen", nullptr, nullptr, 0, VQ_FUNCTION_REF(ServerSocketListen), {}, kExtendsNone, kDescriptorConsole, 0},
      {"StopListening", nullptr, nullptr, 0, VQ_FUNCTION_REF(ServerSocketClose), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"ActiveConnections", ClassTypeNamed("TCPSocket()"), nullptr, 0, VQ_FUNCTION_REF(ServerSocketGetActiveSockets),
       {}, kExtendsNone, kDescriptorConsole, 0},
  };
  ClassDescription description = {};
  description.className = "ServerSocket";
  // ServerSocket names no superclass, so its Port, NetworkInterface and Handle are its own entries
  // above and not inherited ones.
  description.objectSize = std::max(kServerSocketInstanceSize, int32_t(sizeof(ServerSocketObject)));
  description.flags = kDescriptorConsole;
  description.initializer = VQ_FUNCTION_REF(RuntimeServerSocketConstructor);
  description.finalizer = VQ_FUNCTION_REF(RuntimeServerSocketDestructor);
  SetMemberTables(description, properties, methods, gServerEvents);
  return DefineBuiltinClass(definition, description);
}

void FireSocketConnected(RuntimeObject* object) {
  if (auto handler = HandlerOf<void (*)(RuntimeObject*)>(object, gTCPEvents[kTCPConnected])) handler(object);
}

void FireSocketDataAvailable(RuntimeObject* object) {
  if (auto handler = HandlerOf<void (*)(RuntimeObject*)>(object, gCoreEvents[kCoreDataAvailable])) handler(object);
}

void FireSocketSendComplete(RuntimeObject* object, int32_t userAborted) {
  // Whatever nonzero value the socket layer passes, the handler gets 1, the one form of true that
  // the Boolean parameter is given.
  if (auto handler = HandlerOf<void (*)(RuntimeObject*, int32_t)>(object, gCoreEvents[kCoreSendComplete]))
    handler(object, userAborted ? 1 : 0);
}

// An object without a handler answers 0, just as a handler that returns false does, and any
// nonzero result is brought to 1.
int32_t FireSocketSendProgress(RuntimeObject* object, int32_t bytesSent, int32_t bytesLeft) {
  auto handler = HandlerOf<int32_t (*)(RuntimeObject*, int32_t, int32_t)>(object, gTCPEvents[kTCPSendProgress]);
  return handler && handler(object, bytesSent, bytesLeft) != 0 ? 1 : 0;
}

void FireSocketError(RuntimeObject* object) {
  if (!object) return;
  // Copied before the handler runs, since the event has no argument and the handler learns the
  // code from LastErrorCode. Without a native socket the earlier code stays.
  if (SocketCore* native = CoreNative(object)) Core(object)->lastErrorCode = native->mLastError;
  if (auto handler = HandlerOf<void (*)(RuntimeObject*)>(object, gCoreEvents[kCoreError])) handler(object);
}

// The code goes to the handler alone. It is not recorded in the object, and ServerSocket has no
// LastErrorCode property to show it.
void FireServerSocketError(RuntimeObject* server, int32_t code) {
  if (auto handler = HandlerOf<void (*)(RuntimeObject*, int32_t)>(server, gServerEvents[kServerError]))
    handler(server, code);
}

RuntimeObject* FireServerSocketAddSocket(RuntimeObject* server) {
  if (!server) return nullptr;
  // The handler is program code and may drop the last other reference to the server; this one
  // keeps the object alive until the handler has returned.
  RuntimeLockObject(server);
  RuntimeObject* made = nullptr;
  if (auto handler = HandlerOf<RuntimeObject* (*)(RuntimeObject*)>(server, gServerEvents[kServerAddSocket]))
    made = handler(server);
  RuntimeUnlockObject(server);
  // A missing handler and one that returns nil are treated alike: the server cannot go on without
  // a socket to give the connection. The exception is raised after the unlock, so the reference is
  // not left behind.
  if (!made) RaiseNilObjectException();
  return made;
}

extern "C" {

// --- SocketCore -----------------------------------------------------------

int32_t SocketPortGetter(RuntimeObject* object, int32_t) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  SocketCore* native = CoreNative(object);
  if (!native) {
    ReportFailedAssertion(kSource, __LINE__, "ctl->socket");
    return 0;
  }
  int32_t local = native->LocalPort();
  // LocalPort answers -1 when there is no local port to tell, and then the Port property is given
  // back. With Port 8080 and -1 the result is 8080; with Port 0 and a local port of 50123 it is
  // 50123.
  return local != -1 ? local : Core(object)->port;
}

void SocketPortSetter(RuntimeObject* object, int32_t, int32_t value) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  // Just stored. A TCP socket that is already open is not touched; SocketConnect and SocketListen
  // pass the value on at the next start.
  Core(object)->port = value;
}

stringStorage* socketLocalAddressGetter(RuntimeObject* object, int32_t) {
  int32_t index = 0;
  // Asked through the hook and not read from the field, because ServerSocket uses this getter as
  // well and keeps its NetworkInterface elsewhere.
  const SocketOwnerHooks& hooks = GetSocketOwnerHooks();
  // Index 0 stands for no chosen interface. It is set back here in case the reader wrote something
  // before it failed.
  if (object && hooks.networkInterface && !hooks.networkInterface(object, &index)) index = 0;
  return DottedAddress(GetInterfaceAddress(index)).ExtractStringStorage();
}

// Read from the object and not from the native socket. FireSocketError and the setLastErrorCode
// hook write it, and a new Connect or Listen on a TCP socket puts it back to 0.
int32_t socketLastErrorCode(RuntimeObject* object, int32_t) { return object ? Core(object)->lastErrorCode : 0; }

int32_t SocketIsConnected(RuntimeObject* object, int32_t) {
  return NativeState(CoreNative(object), &SocketCore::mConnected);
}

int32_t SocketGetHandle(RuntimeObject* object, int32_t) { return NativeHandle(CoreNative(object)); }

// Leaves LastErrorCode as it is. SocketDisconnect builds on this and adds the error that tells the
// program.
void socketClose(RuntimeObject* object) {
  if (SocketCore* native = CoreNative(object)) {
    native->Close(false);
    native->Reset(true);
  }
}

void socketPoll(RuntimeObject* object) {
  if (SocketCore* native = CoreNative(object)) native->Poll();
}

void SocketPurge(RuntimeObject* object) {
  if (SocketCore* native = CoreNative(object)) native->ClearReceiveBuffer();
}

void SocketConnect(RuntimeObject* object) {
  // Connect is declared on SocketCore, so UDP sockets arrive here as well, and for them it means
  // binding. The test has to come before Native, which is nil for a datagram socket.
  if (IsUDPSocketObject(object)) {
    BindUDPSocketObject(object);
    return;
  }
  TCPSocketPosix* native = Native(object);
  // A ServerSocket has a native stream socket too and would pass the first test, but it has no
  // address field to read below.
  if (!native || !IsTCPSocketObject(object)) return;
  // Handlers run during the poll may let go of the object, and its destructor deletes the native
  // socket. The lock keeps both in place to the end.
  RuntimeLockObject(object);
  PollPendingAndReset(native);
  string address(Tcp(object)->address);
  // The address keeps its bytes and is marked ASCII. An empty one goes on as an empty string, so
  // Connect is still called and decides what comes of it.
  string host = address.IsEmpty() ? string("") : string(address.CString(), uint32_t(address.Length()), kEncodingASCII);
  // The loopback address is put in directly, so this name needs no lookup and leads to IPv4.
  if (host.CompareWithCase("localhost") == 0) host = string("127.0.0.1");
  // Cleared after the poll, which may have delivered an error of the old connection, and before
  // Connect, so that an error met at once is not wiped out.
  Core(object)->lastErrorCode = 0;
  native->Connect(host, Core(object)->port);
  RuntimeUnlockObject(object);
}

// --- TCPSocket ------------------------------------------------------------

void RuntimeSocketConstructor(RuntimeObject* object) {
  // The object is handed over as the socket's owner, which is how events find their way back to
  // its handlers.
  if (object) Core(object)->socket = NewTCPSocketPosix(object, nullptr);
}

void RuntimeSocketDestructor(RuntimeObject* object) {
  if (!object) return;
  stringStorage::RemoveReference(Tcp(object)->address);
  Tcp(object)->address = nullptr;
  SocketCore* native = Core(object)->socket;
  // Emptied before the delete, so that whatever asks for the native socket while it is being torn
  // down finds nil. The accessors above and below all allow for that.
  Core(object)->socket = nullptr;
  delete native;
  ReleaseNetworkInterface(&Core(object)->networkInterface);
}

stringStorage* socketRemoteAddressGetter(RuntimeObject* object, int32_t) {
  TCPSocketPosix* native = Native(object);
  // An object without a stream socket gives a nil string record, which is not an error; the
  // reading calls below answer in the same way.
  if (!native) return nullptr;
  string remote = native->RemoteAddress();
  remote.SetEncoding(kEncodingASCII);
  return remote.ExtractStringStorage();
}

int32_t SocketBytesAvailable(RuntimeObject* object, int32_t) {
  TCPSocketPosix* native = Native(object);
  return native ? native->BytesAvailable() : 0;
}

// A nil object is reported as a failed assertion, but an object without a stream socket quietly
// has 0 bytes left.
int32_t TCPSocketBytesLeftToSend(RuntimeObject* object, int32_t) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  TCPSocketPosix* native = Native(object);
  return native ? native->BytesLeftToSend() : 0;
}

void SocketListen(RuntimeObject* object) {
  TCPSocketPosix* native = Native(object);
  if (!native) return;
  RuntimeLockObject(object);
  // The same order as in SocketConnect: old events and unsent bytes first, then the error code
  // cleared, then the start, whose own error must survive.
  PollPendingAndReset(native);
  Core(object)->lastErrorCode = 0;
  native->Listen(Core(object)->port);
  RuntimeUnlockObject(object);
}

stringStorage* socketRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding) {
  TCPSocketPosix* native = Native(object);
  return native ? Handout(native->Read(count), encoding) : nullptr;
}

stringStorage* SocketReadAll(RuntimeObject* object, RuntimeObject* encoding) {
  TCPSocketPosix* native = Native(object);
  return native ? Handout(native->ReadAll(), encoding) : nullptr;
}

void SocketWrite(RuntimeObject* object, stringStorage* text) {
  TCPSocketPosix* native = Native(object);
  // The class is checked besides the socket, so that a write aimed at a ServerSocket, which has a
  // stream socket of its own, does nothing.
  if (native && IsTCPSocketObject(object)) native->Write(string(text));
}

void SocketDisconnect(RuntimeObject* object) {
  TCPSocketPosix* native = Native(object);
  // A socket that is not connected is left alone, so a second Disconnect in a row does not tell
  // the program of a lost connection again.
  if (!native || !native->mConnected) return;
  // The Error handler below may release the object. The lock keeps it, and with it the native
  // pointer, valid until the function is done.
  RuntimeLockObject(object);
  socketClose(object);
  // Set after socketClose, so that its reset cannot undo it, and before FireSocketError, which
  // copies it to LastErrorCode. The handler runs inside this call and reads 102.
  native->mLastError = 102;
  FireSocketError(object);
  RuntimeUnlockObject(object);
}

stringStorage* socketLookahead(RuntimeObject* object, RuntimeObject* encoding) {
  TCPSocketPosix* native = Native(object);
  return native ? Handout(native->Lookahead(), encoding) : nullptr;
}

int32_t TCPSocketEof(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    // A nil object, like one without a socket below, counts as being at its end, so that a loop
    // that reads until EOF stops.
    return 1;
  }
  TCPSocketPosix* native = Native(object);
  if (!native) {
    ReportFailedAssertion(kSource, __LINE__, "ctl->socket");
    return 1;
  }
  // Both conditions are needed. If the peer has gone but 10 bytes are unread, the answer is 0
  // until they are read; an open connection with nothing to read is not at its end either.
  return !native->mConnected && native->BytesAvailable() == 0 ? 1 : 0;
}

// Waits, turning the loop, until everything is sent, an error is set, or the
// connection is gone (FlushStream).
void TCPSocketFlush(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  TCPSocketPosix* native = Native(object);
  if (!native) {
    ReportFailedAssertion(kSource, __LINE__, "ctl->socket");
    return;
  }
  // Turning the loop lets handlers run, and one of them may drop the object while FlushStream
  // still works with its native socket.
  RuntimeLockObject(object);
  FlushStream(native);
  RuntimeUnlockObject(object);
}

// --- ServerSocket ---------------------------------------------------------

void RuntimeServerSocketConstructor(RuntimeObject* server) {
  if (!server) return;
  ServerSocketObject* s = Server(server);
  // A value of 0 or below, as in a fresh object with nothing set, becomes 1; a larger one already
  // in the field is kept. The server thus starts with room for one connection and one waiting
  // socket.
  if (s->maximumSocketsConnected <= 0) s->maximumSocketsConnected = 1;
  if (s->minimumSocketsAvailable <= 0) s->minimumSocketsAvailable = 1;
  s->socket = NewTCPSocketPosix(server, nullptr);
}

void RuntimeServerSocketDestructor(RuntimeObject* server) {
  if (!server) return;
  // Works by its lifetime: it lasts until the function returns and so spans the close and the
  // delete. The one inside ServerSocketClose begins and ends within it.
  ListenerChange change;
  // Must run while the field is still set, since ServerSocketClose finds the native socket through
  // it.
  ServerSocketClose(server);
  TCPSocketPosix* native = Server(server)->socket;
  Server(server)->socket = nullptr;
  delete native;
  ReleaseNetworkInterface(&Server(server)->networkInterface);
}

int32_t ServerSocketPortGetter(RuntimeObject* server, int32_t) {
  if (!server) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  TCPSocketPosix* native = Native(server);
  if (!native) {
    ReportFailedAssertion(kSource, __LINE__, "sock");
    return 0;
  }
  // While listening, the real port is told, which matters when Port is 0 and the system has picked
  // one. Otherwise the program sees the value it set.
  return native->mIsListening ? native->LocalPort() : Server(server)->port;
}

void ServerSocketPortSetter(RuntimeObject* server, int32_t, int32_t value) {
  if (!server) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  // A server that is listening keeps its port; the new value is used by the next
  // ServerSocketListen.
  Server(server)->port = value;
}

void ServerSocketSetMinSockets(RuntimeObject* server, int32_t, int32_t value) {
  // Nothing is signalled here, unlike for the maximum. The socket layer reads the value through
  // HookMinimum when it asks for it.
  if (server) Server(server)->minimumSocketsAvailable = value;
}

void ServerSocketSetMaxSockets(RuntimeObject* server, int32_t, int32_t value) {
  if (!server) return;
  Server(server)->maximumSocketsConnected = value;
  TCPSocketPosix* native = Native(server);
  // The refill is just marked as a pending event, so no AddSocket handler runs from inside a
  // property setter. Without a pool there is nothing to mark, and the stored value is read later
  // through HookMaximum.
  if (native && native->mPool) native->mEvents |= kSocketEventPoolRefill;
}

int32_t serverSocketIsListening(RuntimeObject* server, int32_t) {
  return NativeState(Native(server), &TCPSocketPosix::mIsListening);
}

int32_t ServerSocketGetHandle(RuntimeObject* server, int32_t) { return NativeHandle(Native(server)); }

void ServerSocketListen(RuntimeObject* server) {
  TCPSocketPosix* native = Native(server);
  if (!native) return;
  // Covers the close of the old listener and the start of the new one as a single change.
  ListenerChange change;
  // Listening again restarts the server with the present Port, and an earlier error is cleared
  // away by the same reset. A socket with neither goes straight to Listen.
  if (native->mLastError != 0 || native->mIsListening) {
    native->Close(false);
    native->Reset(true);
  }
  native->Listen(Server(server)->port);
}

void ServerSocketClose(RuntimeObject* server) {
  if (TCPSocketPosix* native = Native(server)) {
    // Declared before the close so that it is in force during both steps. ServerSocketListen and
    // the destructor hold one in the same way.
    ListenerChange change;
    native->Close(false);
    native->Reset(true);
  }
}

RuntimeArray* ServerSocketGetActiveSockets(RuntimeObject* server) {
  TCPSocketPosix* native = Native(server);
  // The pool holds the connected sockets, so without one there is no list to give, and the result
  // is a nil array, not an empty one.
  if (!native || !native->mPool) {
    ReportFailedAssertion(kSource, __LINE__, "server");
    return nullptr;
  }
  const SimpleVector<RuntimeObject*>& active = native->mPool->mActive;
  int32_t count = int32_t(active.size());
  // The last argument is the upper bound, not the count: three sockets give 2, and none gives -1,
  // an array without elements.
  RuntimeArray* array = CreateArray(1, kArrayObject, count - 1);
  if (!array) return nullptr;
  RuntimeObject** slots = static_cast<RuntimeObject**>(array->storage);
  for (int32_t i = 0; slots && i < count; ++i) {
    // Each slot owns a reference of its own, so the sockets in the array stay valid after the pool
    // lets them go.
    RuntimeLockObject(active[uint32_t(i)]);
    slots[i] = active[uint32_t(i)];
  }
  return array;
}

// --- Plug-ins and the debugger --------------------------------------------

void socketDirectConnect(RuntimeObject* object, stringStorage* address, int32_t port) {
  if (!IsTCPSocketObject(object)) return;
  // Address and Port are set as the program itself would set them, and they keep these values
  // after the call. The setter takes care of the string record the field held before.
  stringSetter(object, int32_t(offsetof(TCPSocketObject, address)), address);
  Core(object)->port = port;
  SocketConnect(object);
}

void pluginSocketListen(RuntimeObject* object) {
  // SocketListen asks just for a native stream socket, which a ServerSocket also has, so the class
  // is checked before going there.
  if (IsTCPSocketObject(object)) SocketListen(object);
}

stringStorage* pluginSocketRead(RuntimeObject* object, int32_t count) { return socketRead(object, count, nullptr); }
stringStorage* pluginSocketReadAll(RuntimeObject* object) { return SocketReadAll(object, nullptr); }
stringStorage* pluginSocketLookahead(RuntimeObject* object) { return socketLookahead(object, nullptr); }

int32_t socketGetEvents(RuntimeObject* object) {
  SocketCore* native = CoreNative(object);
  if (!native) return 0;
  int32_t events = int32_t(native->mEvents);
  // Reading takes the events away: a second call answers 0, and the poll no longer finds what was
  // handed out here. The caller has to deal with them itself.
  native->mEvents = 0;
  return events;
}

// Counts the sockets in the poll list that belong to an object. DebuggerSocketLookup skips the
// same entries, so the indexes from 0 to count - 1 are valid while the list stays unchanged.
int32_t DebuggerSocketCount() {
  int32_t count = 0;
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i]->mOwner) ++count;
  return count;
}

RuntimeObject* DebuggerSocketLookup(int32_t, int32_t index) {
  SimpleVector<SocketCore*>& list = SocketPollList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    RuntimeObject* owner = list[i]->mOwner;
    // The index goes down only at entries with an owner. For the owners A, nil, B and index 1, A
    // lowers it to 0, nil is skipped, and B is the answer. An index below 0 or too large ends in
    // nil.
    if (owner && index-- == 0) {
      // The object is handed out with a reference of its own, which the caller must release.
      RuntimeLockObject(owner);
      return owner;
    }
  }
  return nullptr;
}

}  // extern "C"
