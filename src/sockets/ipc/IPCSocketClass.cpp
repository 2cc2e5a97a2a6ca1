/*
 * Binds the language class IPCSocket to a native socket. GetIPCSocketDefinition describes the
 * members, and the initializer gives each object an event manager and a native IPCSocket that
 * reports to it. Method calls go from the object through its imp to the native socket; events come
 * back through the manager, which fires the program's handlers. The Path property is only stored
 * text until Connect or Listen copies it to the native socket. lastErrorCode is shared: the Error
 * event and the LastErrorCode getter write it, a new start zeroes it, and ReadError and WriteError
 * read it.
 */
#include "sockets/ipc/IPCSocketClass.h"

#include <algorithm>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "sockets/core/SocketGetters.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/ipc/IPCSocket.h"

namespace {

// Fire looks up a handler by the hook of the row it is given, so the rows must keep the order of
// the enum below.
EventDescriptor gIPCEvents[] = {
    {kDescriptorConsole, "Connected", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "DataAvailable", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "Error", nullptr, nullptr, nullptr, 0},
};
enum { kIPCConnected, kIPCDataAvailable, kIPCError };

const char kSource[] = "RunIPCSocket";

// The cast holds because header is the first member of IPCSocketObject.
IPCSocketObject* Ipc(RuntimeObject* o) { return reinterpret_cast<IPCSocketObject*>(o); }

// The native socket of a live object; a nil object is reported with the condition given.
IPCSocket* Imp(RuntimeObject* o, int line, const char* condition = "ctl") {
  if (!o) {
    ReportFailedAssertion(kSource, line, condition);
    return nullptr;
  }
  // Can still be null for an object that is not nil, since the finalizer clears imp; callers test
  // the result.
  return Ipc(o)->imp;
}

void Fire(RuntimeObject* o, int event) {
  // An event the program does not handle ends here. Handlers get only the object, so an Error
  // handler has to ask LastErrorCode for the code.
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(o, gIPCEvents[event].hook)))
    handler(o);
}

// Turns native text into the storage returned to the program, marked with the code of the given
// encoding, or as unknown when that is nil.
stringStorage* Handout(string text, RuntimeObject* encoding) {
  text.SetEncoding(encoding ? reinterpret_cast<const TextEncodingObject*>(encoding)->code : kEncodingUnknown);
  return text.ExtractStringStorage();
}

}  // namespace

// The delegate of one object's native socket. It keeps a plain pointer to its owner and takes no
// lock on it, so it must not outlive the object; the finalizer deletes it.
class IPCSocketEventManager : public IPCSocketDelegate {
 public:
  explicit IPCSocketEventManager(RuntimeObject* owner) : mOwningControl(owner) {}
  ~IPCSocketEventManager() override { mOwningControl = nullptr; }

  void Connected(IPCSocket*) override {
    if (Check(__LINE__)) Fire(mOwningControl, kIPCConnected);
  }
  void DataAvailable(IPCSocket*) override {
    if (Check(__LINE__)) Fire(mOwningControl, kIPCDataAvailable);
  }
  void Error(IPCSocket*, int32_t code) override {
    if (!Check(__LINE__)) return;
    // Stored before the event fires, so that the handler already finds the code in LastErrorCode,
    // ReadError and WriteError.
    Ipc(mOwningControl)->lastErrorCode = code;
    Fire(mOwningControl, kIPCError);
  }

  RuntimeObject* mOwningControl;

 private:
  // Guards each event against a missing owner, which is reported at the line of the event method
  // that asked.
  bool Check(int line) {
    if (mOwningControl) return true;
    ReportFailedAssertion(kSource, line, "mOwningControl");
    return false;
  }
};

// Builds the class description from static tables. Path uses the generic string accessors on the
// object's own field, so setting it does not touch a running connection; the other properties are
// read-only and go through getters of this file. ReadError and WriteError share one function,
// because a single stored code serves both directions.
ObjectDefinition* GetIPCSocketDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* encoding = &kTextEncodingClass;
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Path", text, reinterpret_cast<void*>(&stringGetter), "stringGetter",
       reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(IPCSocketObject, path)), 0},
      {kDescriptorConsole, "LastErrorCode", integer, reinterpret_cast<void*>(&IPCSocketLastErrorGetter),
       "IPCSocketLastErrorGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "IsConnected", boolean, reinterpret_cast<void*>(&IPCSocketIsConnected),
       "IPCSocketIsConnected", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "Handle", integer, reinterpret_cast<void*>(&IPCSocketGetHandle), "IPCSocketGetHandle",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "BytesAvailable", integer, reinterpret_cast<void*>(&IPCSocketBytesAvailable),
       "IPCSocketBytesAvailable", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "BytesLeftToSend", integer, reinterpret_cast<void*>(&IPCSocketBytesLeftToSend),
       "IPCSocketBytesLeftToSend", nullptr, nullptr, 0, 0},
  };
  static ParameterRecord readParameters[] = {{"byteCount", integer, 0, 0, 0, 0}, {"encoding", encoding, 0, 0, 0, 0}};
  static ParameterRecord encodingParameter[] = {{"encoding", encoding, 0, 0, 0, 0}};
  static ParameterRecord textParameter[] = {{"Text", text, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(IPCSocketClose), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Poll", nullptr, nullptr, 0, VQ_FUNCTION_REF(IPCSocketPoll), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Connect", nullptr, nullptr, 0, VQ_FUNCTION_REF(IPCSocketConnect), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Listen", nullptr, nullptr, 0, VQ_FUNCTION_REF(IPCSocketListen), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Read", text, readParameters, 2, VQ_FUNCTION_REF(IPCSocketRead), {}, kExtendsNone, kDescriptorConsole, 0},
      {"ReadAll", text, encodingParameter, 1, VQ_FUNCTION_REF(IPCSocketReadAll), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Write", nullptr, textParameter, 1, VQ_FUNCTION_REF(IPCSocketWrite), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Lookahead", text, encodingParameter, 1, VQ_FUNCTION_REF(IPCSocketLookahead), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(IPCSocketEOF), {}, kExtendsNone, kDescriptorConsole, 0},
      {"ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(IPCSocketHadError), {}, kExtendsNone, kDescriptorConsole, 0},
      {"WriteError", boolean, nullptr, 0, VQ_FUNCTION_REF(IPCSocketHadError), {}, kExtendsNone, kDescriptorConsole,
       0},
      {"Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(IPCSocketFlush), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  static ConstantDescriptor constants[] = {
      {0, "OpenDriverError", 1, "100"},   {0, "LostConnection", 1, "102"},   {0, "NameResolutionError", 1, "103"},
      {0, "AddressInUseError", 1, "105"}, {0, "InvalidStateError", 1, "106"}, {0, "InvalidPortError", 1, "107"},
      {0, "OutOfMemoryError", 1, "108"},
  };
  ClassDescription description = {};
  description.className = "IPCSocket";
  // With 4-byte pointers both sizes are 40. Where wider pointers make the struct larger, its real
  // size wins, so the last fields stay inside the instance.
  description.objectSize = std::max(kIPCSocketInstanceSize, int32_t(sizeof(IPCSocketObject)));
  description.flags = kDescriptorConsole;
  description.initializer = VQ_FUNCTION_REF(IPCSocketInitializer);
  description.finalizer = VQ_FUNCTION_REF(IPCSocketFinalizer);
  SetMemberTables(description, properties, methods, gIPCEvents, constants);
  ObjectDefinition::AddInterface(&definition, GetReadableDefinition());
  ObjectDefinition::AddInterface(&definition, GetWriteableDefinition());
  return DefineBuiltinClass(definition, description);
}

extern "C" {

void IPCSocketInitializer(RuntimeObject* object) {
  if (!object) return;
  IPCSocketObject* o = Ipc(object);
  // Made first, because the native socket takes it as its delegate on construction.
  o->manager = new IPCSocketEventManager(object);
  // The object owns the native socket: it is held while its socket is polled,
  // so a handler that lets it go cannot free the socket under the poll.
  o->imp = new IPCSocket(o->manager, object);
  o->path = nullptr;
  o->lastErrorCode = 0;
}

void IPCSocketFinalizer(RuntimeObject* object) {
  if (!object) return;
  IPCSocketObject* o = Ipc(object);
  stringStorage::RemoveReference(o->path);
  // The cleared pointers make a later call find no socket instead of a freed one.
  o->path = nullptr;
  delete o->manager;
  o->manager = nullptr;
  delete o->imp;
  o->imp = nullptr;
}

// A nonzero native code replaces the stored one; a native 0 leaves it. After an Error event with
// 102, the getter still answers 102 once the native code is back to 0.
int32_t IPCSocketLastErrorGetter(RuntimeObject* object, int32_t) {
  IPCSocket* imp = Imp(object, __LINE__);
  if (!imp) return 0;
  // The native code is cleared when the socket closes after an error; the
  // stored code is what the Error event saw.
  if (int32_t code = imp->LastErrorCode()) Ipc(object)->lastErrorCode = code;
  return Ipc(object)->lastErrorCode;
}

int32_t IPCSocketIsConnected(RuntimeObject* object, int32_t) {
  return NativeState(Imp(object, __LINE__), &IPCSocket::IsConnected);
}

int32_t IPCSocketGetHandle(RuntimeObject* object, int32_t) { return NativeHandle(Imp(object, __LINE__, "obj")); }

int32_t IPCSocketBytesAvailable(RuntimeObject* object, int32_t) {
  IPCSocket* imp = Imp(object, __LINE__, "obj");
  return imp ? imp->BytesAvailable() : 0;
}

int32_t IPCSocketBytesLeftToSend(RuntimeObject* object, int32_t) {
  IPCSocket* imp = Imp(object, __LINE__, "obj");
  return imp ? imp->BytesLeftToSend() : 0;
}

// Does not zero lastErrorCode, so an error can still be read after the close; the next Connect or
// Listen resets it.
void IPCSocketClose(RuntimeObject* object) {
  if (IPCSocket* imp = Imp(object, __LINE__)) imp->Close();
}

void IPCSocketPoll(RuntimeObject* object) {
  if (IPCSocket* imp = Imp(object, __LINE__)) imp->Poll();
}

namespace {
// The shared start of Connect and Listen, whose Imp call has already reported a nil object. A
// missing native socket ends it without a report.
void ConnectOrListen(RuntimeObject* object, bool listen) {
  IPCSocket* imp = Ipc(object)->imp;
  if (!imp) return;
  // A handler run during the start may drop the program's last reference; the lock keeps the
  // object and its socket alive until the end.
  RuntimeLockObject(object);
  // Cleared before the attempt, so that a code found afterwards belongs to this start and not to
  // an earlier one.
  Ipc(object)->lastErrorCode = 0;
  string path(Ipc(object)->path);
  if (path.IsEmpty()) {
    // Refused as a start that fails at once: an Error handler that starts
    // again hears it after it returns, not from inside itself.
    if (imp->mSocket) imp->mSocket->RefuseStart(kSocketInvalidStateError);
  } else {
    // The path is handed over at each start, so a changed Path takes effect with the next Connect
    // or Listen.
    imp->SetPath(path);
    if (listen) imp->Listen();
    else imp->Connect();
  }
  RuntimeUnlockObject(object);
}
}  // namespace

void IPCSocketConnect(RuntimeObject* object) {
  if (Imp(object, __LINE__)) ConnectOrListen(object, false);
}

void IPCSocketListen(RuntimeObject* object) {
  if (Imp(object, __LINE__)) ConnectOrListen(object, true);
}

stringStorage* IPCSocketRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding) {
  IPCSocket* imp = Imp(object, __LINE__);
  return imp ? Handout(imp->Read(count), encoding) : nullptr;
}

stringStorage* IPCSocketReadAll(RuntimeObject* object, RuntimeObject* encoding) {
  IPCSocket* imp = Imp(object, __LINE__);
  return imp ? Handout(imp->ReadAll(), encoding) : nullptr;
}

void IPCSocketWrite(RuntimeObject* object, stringStorage* text) {
  IPCSocket* imp = Imp(object, __LINE__);
  // Nil or empty text stops here and queues nothing.
  if (imp && stringStorage::Length(text) > 0) imp->Write(string(text));
}

stringStorage* IPCSocketLookahead(RuntimeObject* object, RuntimeObject* encoding) {
  IPCSocket* imp = Imp(object, __LINE__);
  return imp ? Handout(imp->Lookahead(), encoding) : nullptr;
}

// True only when the connection is gone and nothing is left to read: disconnected with 12 bytes
// waiting gives 0, and 1 once they are taken. An unconnected object without bytes also answers 1.
// The failure branches answer 1 too, so a loop that reads until EOF ends.
int32_t IPCSocketEOF(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 1;
  }
  IPCSocket* imp = Ipc(object)->imp;
  if (!imp) {
    ReportFailedAssertion(kSource, __LINE__, "ctl->mImp");
    return 1;
  }
  return !imp->IsConnected() && imp->BytesAvailable() == 0 ? 1 : 0;
}

// Looks at the stored code alone and does not ask the native socket, unlike the LastErrorCode
// getter.
int32_t IPCSocketHadError(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  return Ipc(object)->lastErrorCode != 0 ? 1 : 0;
}

void IPCSocketFlush(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  IPCSocket* imp = Ipc(object)->imp;
  if (!imp) {
    ReportFailedAssertion(kSource, __LINE__, "ctl->mImp");
    return;
  }
  // Flush turns the loop, where a handler may let the object go; the lock holds it until the
  // native call has returned.
  RuntimeLockObject(object);
  imp->Flush();
  RuntimeUnlockObject(object);
}

}  // extern "C"
