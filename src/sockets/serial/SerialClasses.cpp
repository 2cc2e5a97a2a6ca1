// The Serial and SerialPort classes, the list of live Serial objects and
// their poll.
#include "sockets/serial/SerialClasses.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/epoll.h>

#include <algorithm>
#include <cerrno>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/math/ParamArrayValues.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "sockets/serial/SerialLayer.h"
#include "sockets/serial/SerialObjects.h"
#include "sockets/serial/SerialPosix.h"
#include "sockets/core/SocketCore.h"
#include "sockets/core/SocketWatch.h"

namespace {

EventDescriptor gSerialEvents[] = {
    {kDescriptorConsole, "DataAvailable", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "Error", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "LineStateChanged", "changedLines() as Integer", nullptr, nullptr, 0},
};
enum { kSerialDataAvailable, kSerialError, kSerialLineStateChanged };

const char kSource[] = "../Common/runSerial";

// The modem lines by index: line i is the constant 2^i.
constexpr int32_t kLineCount = 6;

SerialObject* gLiveSerials = nullptr;  // newest first
int32_t gSuspendCount = 0;

// The driver handles and the descriptor a port hands out: none (0) here; a nil
// object is reported at the line of the getter asked.
int32_t NoDriverHandle(RuntimeObject* object, int line) {
  if (!object) ReportFailedAssertion(kSource, line, "ctl");
  return 0;
}

// Counts one of the object's handlers as running for as long as it lives.
// One handler may be told inside another (an Error a Write meets inside
// DataAvailable), and on a language thread the inner one may end after the
// outer: the port hears again once none runs, whatever the order they end in.
class Delivery {
 public:
  explicit Delivery(SerialObject* s) : mSerial(s) { ++s->delivering; }
  ~Delivery() { --mSerial->delivering; }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

 private:
  SerialObject* mSerial;
};

void Fire(RuntimeObject* object, int event) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(object, gSerialEvents[event].hook))) {
    Delivery delivery(AsSerial(object));
    handler(object);
  }
}

// Read, ReadAll and Flush running, or a pass that tells nothing (one inside
// a handler of the port): their polls take in bytes and set the flags, and
// what they meet is told at the loop's turn, never from inside the call (a
// DataAvailable handler reading lines would otherwise run again inside its
// own Read and take the lines it was reading).
int32_t gProgramCalls = 0;
class ProgramCall {
 public:
  explicit ProgramCall(bool counts = true) : mCounts(counts) { gProgramCalls += mCounts; }
  ~ProgramCall() { gProgramCalls -= mCounts; }
  ProgramCall(const ProgramCall&) = delete;
  ProgramCall& operator=(const ProgramCall&) = delete;

 private:
  const int32_t mCounts;
};

stringStorage* Handout(string text, RuntimeObject* encoding) {
  text.SetEncoding(encoding ? reinterpret_cast<const TextEncodingObject*>(encoding)->code : kEncodingUnknown);
  return text.ExtractStringStorage();
}

string TakeBytes(MemoryManager* bytes, uint32_t count, bool consume) {
  if (!bytes || count == 0) return string();
  string result;
  result.AllocateBuffer(count);
  bytes->Read(const_cast<char*>(result.CString()), count, consume);
  return result;
}

// One write of the send buffer's first bytes; answers whether any went out.
bool WriteFromSendBuffer(RuntimeObject* object) {
  MemoryManager* buffer = AsSerial(object)->sendBuffer;
  uint32_t length = 0;
  const uint8_t* head = buffer->PeekContiguous(&length);
  int32_t written = SerialWriteBytes(object, head, length);
  if (written <= 0) return false;
  buffer->Consume(uint32_t(written));
  return true;
}

// Fires LineStateChanged with the watched lines whose state differs from the
// one remembered, and remembers the new states.
void CheckWatchedLines(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (s->watchedLines == 0) return;
  int32_t lines = 0;
  SerialReadModemLines(object, &lines);
  int32_t changed[kLineCount];
  int32_t count = 0;
  for (int32_t i = 0; i < kLineCount; ++i) {
    if (!(s->watchedLines & (1u << i))) continue;
    uint8_t state = (lines & SerialModemBitOfLine(1 << i)) != 0 ? 1 : 0;
    uint8_t remembered = 0;
    s->lineMemory->GetEntry(i, remembered);
    if (state == remembered) continue;
    changed[count++] = 1 << i;
    s->lineMemory->AddEntry(i, state);
  }
  if (count == 0) return;
  RuntimeArray* array = CreateArray(1, kArrayInt32, count - 1);
  if (!array) return;
  std::copy(changed, changed + count, static_cast<int32_t*>(array->storage));
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*, RuntimeArray*)>(
          GetEventHandler(object, gSerialEvents[kSerialLineStateChanged].hook))) {
    Delivery delivery(s);
    handler(object, array);
  }
  RuntimeUnlockArray(array);
}

// Passes run by a port's readiness that have not returned yet (a handler of
// theirs may turn the loop, where that port's readiness does not run again).
int32_t gReadinessPasses = 0;

// Whether bytes arriving on the port wake the loop and run a pass of their
// own: its descriptor is watched for reading in the main context.
bool ReadinessAnnouncesBytes(const SerialObject* s) {
  const SerialDeviceState* device = s->device;
  return device && device->systemDescriptor && device->watch && !device->hungUp && gSuspendCount == 0 &&
         device->watch->Descriptor() == s->descriptor && (device->watch->Condition() & EPOLLIN) != 0;
}

// One poll of an open port; the caller keeps the object alive. readDevice
// false leaves the descriptor unasked (its readiness reads it). The bytes move
// whoever polls; the events are told only with deliver, and never while one
// of the object's handlers runs (one delivery at a time per object): the
// flags keep them for a turn after it.
void Tick(RuntimeObject* object, bool readDevice, bool deliver) {
  SerialObject* s = AsSerial(object);
  if (gSuspendCount > 0) return;
  deliver = deliver && !s->delivering;
  const ProgramCall quiet(!deliver);
  // An error owed since the Error handler last ran, told outside it; the
  // handler may open the port or let the object go.
  if (deliver && s->owedError.Deliverable()) FireSerialError(object);
  if (!s->open) return;
  SerialSendBreakIfSet(object);
  if (s->open && s->sendBuffer->Amount() != 0) WriteFromSendBuffer(object);
  if (s->open && readDevice && SerialReadWaiting(object, s->receiveBuffer) > 0) s->dataArrived = 1;
  if (deliver && s->dataArrived) {
    s->dataArrived = 0;
    Fire(object, kSerialDataAvailable);
  }
  if (deliver && s->open) CheckWatchedLines(object);
  UpdateSerialWatch(object);
}

// The poll of the program's own Read, ReadAll or Poll inside a handler; the
// Tick that tells nothing counts as a program call itself.
void PollForProgramCall(RuntimeObject* object) {
  RuntimeLockObject(object);
  Tick(object, true, false);
  RuntimeUnlockObject(object);
}

// A receive buffer the program emptied has nothing left to announce.
void ForgetArrivalWhenEmpty(SerialObject* s) {
  if (!s->receiveBuffer || s->receiveBuffer->Amount() == 0) s->dataArrived = 0;
}

// Bytes a program's call took in wake no descriptor: while a port that can
// hear of them holds some unannounced, the loop does not wait, and its pass
// tells them.
bool AnyArrivalToAnnounce() {
  if (gSuspendCount > 0) return false;
  for (SerialObject* s = gLiveSerials; s; s = s->next)
    if (s->dataArrived && s->open && !s->delivering && s->header.refCount > 0) return true;
  return false;
}

gboolean PrepareArrivals(GSource*, gint* timeout) {
  *timeout = -1;
  return AnyArrivalToAnnounce();
}

gboolean DispatchArrivals(GSource*, GSourceFunc, gpointer) {
  SerialPollAll();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gArrivalFuncs = {PrepareArrivals, nullptr, DispatchArrivals, nullptr, nullptr, nullptr};

// Made once, with the first port opened; a loop turned inside a handler
// tells the other ports' arrivals too.
void WatchArrivalsToAnnounce() {
  static GSource* source = nullptr;
  if (source) return;
  source = g_source_new(&gArrivalFuncs, sizeof(GSource));
  g_source_set_can_recurse(source, TRUE);
  g_source_attach(source, nullptr);
}

// A port's descriptor woke the loop: the serial pass runs. A hang-up (the
// other end of a pseudo-terminal gone) would wake it again at once and for
// ever, so the port is left to the polls from then on.
void SerialReady(void* context, uint32_t readiness) {
  SerialObject* s = static_cast<SerialObject*>(context);
  if ((readiness & (G_IO_HUP | G_IO_ERR)) && s->device) {
    s->device->hungUp = 1;
    UpdateSerialWatch(&s->header);
  }
  struct ReadinessPass {
    ReadinessPass() { ++gReadinessPasses; }
    ~ReadinessPass() { --gReadinessPasses; }
  } pass;
  SerialPollAll();
}

void RegisterSerialPolling() {
  DevicePollHooks hooks = GetDevicePollHooks();
  hooks.serialPollAll = SerialPollAll;
  SetDevicePollHooks(hooks);
}

// The next live object from s on that is not being destroyed.
SerialObject* LiveFrom(SerialObject* s) {
  while (s && s->header.refCount <= 0) s = s->next;
  return s;
}

}  // namespace

void ReportSerialError(RuntimeObject* object, int32_t error) {
  if (!object) return;
  AsSerial(object)->lastErrorCode = MapSerialErrno(error);
  FireSerialError(object);
}

// From inside the object's own Error handler an error waits for a later turn:
// a handler that opens the port again, where that fails at once, would hear it
// from inside itself, deeper with every failure. So does one that the
// program's Read, ReadAll or Flush meets: those calls fire nothing.
void FireSerialError(RuntimeObject* object) {
  if (!object) return;
  SerialObject* s = AsSerial(object);
  if (s->owedError.Hearing() || gProgramCalls > 0) {
    // The polling task keeps the turns coming that tell it.
    if (s->owedError.Owe()) AddPolledDevice();
    return;
  }
  // Told now, an error owed before is told with it.
  DropOwedSerialError(object);
  RuntimeLockObject(object);
  s->owedError.BeginHearing();
  Fire(object, kSerialError);
  s->owedError.EndHearing();
  RuntimeUnlockObject(object);
}

void DropOwedSerialError(RuntimeObject* object) {
  if (AsSerial(object)->owedError.Drop()) RemovePolledDevice();
}


ObjectDefinition* GetSerialDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  RegisterSerialPolling();
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* encoding = &kTextEncodingClass;
  // The accessors' addresses are written into the rows themselves, where they
  // stay constant data.
#define VQ_SHORT_GETTER reinterpret_cast<void*>(&shortGetter)
#define VQ_SHORT_SETTER reinterpret_cast<void*>(&shortSetter)
#define VQ_BOOL_GETTER reinterpret_cast<void*>(&boolGetter)
#define VQ_BOOL_SETTER reinterpret_cast<void*>(&boolSetter)
#define VQ_LINE_GETTER reinterpret_cast<void*>(&LineStateGetter)
#define VQ_LINE_SETTER reinterpret_cast<void*>(&LineStateSetter)
  constexpr uint32_t kReadOnly = kDescriptorConsole | 0x80;
  constexpr uint32_t kHandle = kDescriptorConsole | kDescriptorProtected;
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Baud", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&intSetter), "intSetter", int32_t(offsetof(SerialObject, baud)), 0},
      {kDescriptorConsole, "Bits", integer, VQ_SHORT_GETTER, "shortGetter", VQ_SHORT_SETTER, "shortSetter",
       int32_t(offsetof(SerialObject, bits)), 0},
      {kDescriptorConsole, "Stop", integer, VQ_SHORT_GETTER, "shortGetter", VQ_SHORT_SETTER, "shortSetter",
       int32_t(offsetof(SerialObject, stop)), 0},
      {kDescriptorConsole, "Parity", integer, VQ_SHORT_GETTER, "shortGetter", VQ_SHORT_SETTER, "shortSetter",
       int32_t(offsetof(SerialObject, parity)), 0},
      {kDescriptorConsole | kDescriptorOldName, "Port", integer, VQ_SHORT_GETTER, "shortGetter", VQ_SHORT_SETTER, "shortSetter",
       int32_t(offsetof(SerialObject, port)), 0},
      {kDescriptorConsole, "XON", boolean, VQ_BOOL_GETTER, "boolGetter", VQ_BOOL_SETTER, "boolSetter",
       int32_t(offsetof(SerialObject, xon)), 0},
      {kDescriptorConsole, "DTR", boolean, VQ_BOOL_GETTER, "boolGetter", VQ_BOOL_SETTER, "boolSetter",
       int32_t(offsetof(SerialObject, dtr)), 0},
      {kDescriptorConsole, "CTS", boolean, VQ_BOOL_GETTER, "boolGetter", VQ_BOOL_SETTER, "boolSetter",
       int32_t(offsetof(SerialObject, cts)), 0},
      {kDescriptorConsole, "DataTerminalReady", boolean, VQ_LINE_GETTER, "LineStateGetter", VQ_LINE_SETTER, "LineStateSetter", 1, 0},
      {kDescriptorConsole, "RequestToSend", boolean, VQ_LINE_GETTER, "LineStateGetter", VQ_LINE_SETTER, "LineStateSetter", 2, 0},
      {kReadOnly, "ClearToSend", boolean, VQ_LINE_GETTER, "LineStateGetter", nullptr, nullptr, 4, 0},
      {kReadOnly, "DataSetReady", boolean, VQ_LINE_GETTER, "LineStateGetter", nullptr, nullptr, 32, 0},
      {kReadOnly, "DataCarrierDetect", boolean, VQ_LINE_GETTER, "LineStateGetter", nullptr, nullptr, 8, 0},
      {kReadOnly, "RingIndicator", boolean, VQ_LINE_GETTER, "LineStateGetter", nullptr, nullptr, 16, 0},
      {kHandle, "SerialPort", &kSerialPortClass, reinterpret_cast<void*>(&objGetter), "objGetter",
       reinterpret_cast<void*>(&objSetter), "objSetter", int32_t(offsetof(SerialObject, serialPort)), 0},
      {kHandle, "Win32DriverHandle", integer, reinterpret_cast<void*>(&GetWin32DriverHandle), "GetWin32DriverHandle",
       nullptr, nullptr, 0, 0},
      {kHandle, "MacInDriverRefNum", integer, reinterpret_cast<void*>(&GetMacInputDriverRef), "GetMacInputDriverRef",
       nullptr, nullptr, 0, 0},
      {kHandle, "MacOutDriverRefNum", integer, reinterpret_cast<void*>(&GetMacOutputDriverRef),
       "GetMacOutputDriverRef", nullptr, nullptr, 0, 0},
      {kHandle, "PosixDescriptor", integer, reinterpret_cast<void*>(&GetPosixDescriptor), "GetPosixDescriptor",
       nullptr, nullptr, 0, 0},
      {kHandle, "LastErrorCode", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&intSetter), "intSetter", int32_t(offsetof(SerialObject, lastErrorCode)), 0},
      {kHandle, "BytesAvailable", integer, reinterpret_cast<void*>(&SerialBytesAvailable), "SerialBytesAvailable",
       nullptr, nullptr, 0, 0},
      {kHandle, "BytesLeftToSend", integer, reinterpret_cast<void*>(&SerialBytesLeftToSend), "SerialBytesLeftToSend",
       nullptr, nullptr, 0, 0},
  };
#undef VQ_SHORT_GETTER
#undef VQ_SHORT_SETTER
#undef VQ_BOOL_GETTER
#undef VQ_BOOL_SETTER
#undef VQ_LINE_GETTER
#undef VQ_LINE_SETTER
  static ParameterRecord readParameters[] = {{"byteCount", integer, 0, 0, 0, 0}, {"encoding", encoding, 0, 1, 0, 0}};
  static ParameterRecord encodingParameter[] = {{"encoding", encoding, 0, 1, 0, 0}};
  static ParameterRecord textParameter[] = {{"str", text, 0, 0, 0, 0}};
  static ParameterRecord linesParameter[] = {{"linesToWatch", integer, 0, 0, 0, 1}};
  static const ArrayTypeReference integerArray = {{kArrayTypeKind}, &gBuiltinTypes[kTypeInteger], 1};
  static ParameterRecord linesArrayParameter[] = {{"linesToWatch", &integerArray, 0, 0, 0, 0}};
  constexpr uint32_t kMethod = kDescriptorConsole;
  static MethodDescriptor methods[] = {
      {"Open", boolean, nullptr, 0, VQ_FUNCTION_REF(serialOpen), {}, kExtendsNone, kMethod, 0},
      {"Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialClose), {}, kExtendsNone, kMethod, 0},
      {"Write", nullptr, textParameter, 1, VQ_FUNCTION_REF(serialWrite), {}, kExtendsNone, kMethod, 0},
      {"Read", text, readParameters, 2, VQ_FUNCTION_REF(serialRead), {}, kExtendsNone, kMethod, 0},
      {"ReadAll", text, encodingParameter, 1, VQ_FUNCTION_REF(serialReadAll), {}, kExtendsNone, kMethod, 0},
      {"XmitWait", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialXmitWait), {}, kExtendsNone, kMethod, 0},
      {"Flush", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialFlush), {}, kExtendsNone, kMethod, 0},
      {"Poll", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialTick), {}, kExtendsNone, kMethod, 0},
      {"Reset", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialReset), {}, kExtendsNone, kMethod, 0},
      {"LeaveDTROnClose", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialLeaveDTROnClose), {}, kExtendsNone, kMethod, 0},
      {"LookAhead", text, encodingParameter, 1, VQ_FUNCTION_REF(serialLookahead), {}, kExtendsNone, kMethod, 0},
      {"SetBreak", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialSetBreak), {}, kExtendsNone, kMethod, 0},
      {"ClearBreak", nullptr, nullptr, 0, VQ_FUNCTION_REF(serialClearBreak), {}, kExtendsNone, kMethod, 0},
      {"EOF", boolean, nullptr, 0, VQ_FUNCTION_REF(SerialEof), {}, kExtendsNone, kMethod, 0},
      {"ReadError", boolean, nullptr, 0, VQ_FUNCTION_REF(SerialError), {}, kExtendsNone, kMethod, 0},
      {"WriteError", boolean, nullptr, 0, VQ_FUNCTION_REF(SerialError), {}, kExtendsNone, kMethod, 0},
      {"LineChangeNotification", nullptr, linesParameter, 1, VQ_FUNCTION_REF(SerialWatchLines), {}, kExtendsNone,
       kMethod, 0},
      {"LineChangeNotification", nullptr, linesArrayParameter, 1, VQ_FUNCTION_REF(SerialWatchLines), {},
       kExtendsNone, kMethod, 0},
  };
  static ConstantDescriptor constants[] = {
      {0, "Baud300", 1, "0"},       {0, "Baud600", 1, "1"},         {0, "Baud1200", 1, "2"},
      {0, "Baud1800", 1, "3"},      {0, "Baud2400", 1, "4"},        {0, "Baud3600", 1, "5"},
      {0, "Baud4800", 1, "6"},      {0, "Baud7200", 1, "7"},        {0, "Baud9600", 1, "8"},
      {0, "Baud14400", 1, "9"},     {0, "Baud19200", 1, "10"},      {0, "Baud28800", 1, "11"},
      {0, "Baud38400", 1, "12"},    {0, "Baud57600", 1, "13"},      {0, "Baud115200", 1, "14"},
      {0, "Baud230400", 1, "15"},   {0, "ParityNone", 1, "0"},      {0, "ParityOdd", 1, "1"},
      {0, "ParityEven", 1, "2"},    {0, "StopBits1", 1, "0"},       {0, "StopBits15", 1, "1"},
      {0, "StopBits2", 1, "2"},     {0, "Bits5", 1, "0"},           {0, "Bits6", 1, "1"},
      {0, "Bits7", 1, "2"},         {0, "Bits8", 1, "3"},           {0, "NoError", 1, "0"},
      {0, "AccessDenied", 1, "100"}, {0, "PortNotFound", 1, "101"}, {0, "InvalidOptions", 1, "102"},
      {0, "Break", 1, "103"},       {0, "Framing", 1, "104"},       {0, "LineDTR", 1, "1"},
      {0, "LineRTS", 1, "2"},       {0, "LineCTS", 1, "4"},         {0, "LineDCD", 1, "8"},
      {0, "LineRI", 1, "16"},       {0, "LineDSR", 1, "32"},
  };
  static ObjectDefinition* (*const interfaces[])() = {GetReadableDefinition, GetWriteableDefinition};
  ClassDescription description = {};
  description.className = "Serial";
  description.objectSize = std::max(kSerialInstanceSize, int32_t(sizeof(SerialObject)));
  description.flags = kDescriptorConsole;
  description.initializer = VQ_FUNCTION_REF(RuntimeSerialInitializer);
  description.finalizer = VQ_FUNCTION_REF(RuntimeSerialFinalizer);
  SetMemberTables(description, properties, methods, gSerialEvents, constants, interfaces);
  static FunctionRef debuggerEntries[] = {VQ_FUNCTION_REF(DebuggerSerialCount), VQ_FUNCTION_REF(DebuggerSerialLookup)};
  for (const FunctionRef& entry : debuggerEntries) RegisterEntryName(&entry);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetSerialPortDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  void* const stringGet = reinterpret_cast<void*>(&stringGetter);
  void* const intGet = reinterpret_cast<void*>(&intGetter);
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Name", text, stringGet, "stringGetter", nullptr, nullptr,
       int32_t(offsetof(SerialPortObject, name)), 0},
      {kDescriptorConsole, "InputDriverName", text, stringGet, "stringGetter", nullptr, nullptr,
       int32_t(offsetof(SerialPortObject, inputDriverName)), 0},
      {kDescriptorConsole, "OutputDriverName", text, stringGet, "stringGetter", nullptr, nullptr,
       int32_t(offsetof(SerialPortObject, outputDriverName)), 0},
      {kDescriptorConsole, "RatedSpeed", integer, intGet, "intGetter", nullptr, nullptr,
       int32_t(offsetof(SerialPortObject, ratedSpeed)), 0},
      {kDescriptorConsole, "MaximumSpeed", integer, intGet, "intGetter", nullptr, nullptr,
       int32_t(offsetof(SerialPortObject, maximumSpeed)), 0},
  };
  static const ClassDescription description = {
      {std::max(kSerialPortInstanceSize, int32_t(sizeof(SerialPortObject))), {}, VQ_FUNCTION_REF(SerialPortDestructor),
       properties, CountOf(properties), nullptr, 0},
      "SerialPort", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

RuntimeObject* NewSerialPortObject(const string& path) {
  RuntimeObject* object = ObjectDefinition::NewInstance(GetSerialPortDefinition());
  if (!object) return nullptr;
  SerialPortObject* p = AsSerialPort(object);
  p->name = path.ExtractStringStorage();
  p->inputDriverName = path.ExtractStringStorage();
  p->outputDriverName = path.ExtractStringStorage();
  p->ratedSpeed = 115200;
  p->maximumSpeed = 230400;
  return object;
}

void SerialPollAll() {
  if (gSuspendCount > 0) return;
  // Each object stays locked while its events run, and the next link is read
  // only after: a handler that lets its own port (or the next one) go frees
  // nothing under the walk, and the finalizer unlinks it once it is let go here.
  SerialObject* s = LiveFrom(gLiveSerials);
  if (!s) return;
  RuntimeLockObject(&s->header);
  while (s) {
    // The loop's turns need not ask a port whose bytes wake the loop: the pass
    // of that readiness reads them, and while one runs every pass reads.
    Tick(&s->header, gReadinessPasses > 0 || !ReadinessAnnouncesBytes(s), true);
    SerialObject* next = LiveFrom(s->next);
    if (next) RuntimeLockObject(&next->header);
    RuntimeUnlockObject(&s->header);
    s = next;
  }
}

void SuspendSerialPolling() {
  if (++gSuspendCount != 1) return;
  for (SerialObject* s = gLiveSerials; s; s = s->next) UpdateSerialWatch(&s->header);
}

void ResumeSerialPolling() {
  if (gSuspendCount <= 0 || --gSuspendCount != 0) return;
  for (SerialObject* s = gLiveSerials; s; s = s->next) UpdateSerialWatch(&s->header);
}

bool SerialPollingSuspended() { return gSuspendCount > 0; }

bool AnySerialAlive() { return gLiveSerials != nullptr; }

void CloseAllSerials() {
  SerialObject* s = LiveFrom(gLiveSerials);
  if (!s) return;
  RuntimeLockObject(&s->header);
  while (s) {
    serialClose(&s->header);
    SerialObject* next = LiveFrom(s->next);
    if (next) RuntimeLockObject(&next->header);
    RuntimeUnlockObject(&s->header);
    s = next;
  }
}

void SerialDeviceOpened(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!s->device) return;
  s->device->systemDescriptor = gSerialFunctions.open == &::open ? 1 : 0;
  s->device->watch = new SocketWatch(SerialReady, s);
  WatchArrivalsToAnnounce();
  UpdateSerialWatch(object);
}

void SerialDeviceClosing(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!s->device || !s->device->watch) return;
  delete s->device->watch;
  s->device->watch = nullptr;
  if (s->device->holdsPollingTask) RemovePolledDevice();
  s->device->holdsPollingTask = 0;
}

// Bytes arriving and room to send wake the loop through the descriptor; the
// polling task is kept running only for the work no readiness announces, so
// an idle open port costs an idle loop nothing.
void UpdateSerialWatch(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!s->open || !s->device || !s->device->watch) return;
  SerialDeviceState* device = s->device;
  bool watching = gSuspendCount == 0 && !device->hungUp;
  device->watch->Set(s->descriptor, watching && !device->readStalled, watching && s->sendBuffer->Amount() != 0);
  bool needsPolls = s->watchedLines != 0 || s->breakFlag || device->hungUp || device->readStalled;
  if (needsPolls == (device->holdsPollingTask != 0)) return;
  device->holdsPollingTask = needsPolls ? 1 : 0;
  if (needsPolls) AddPolledDevice();
  else RemovePolledDevice();
}

extern "C" {

void RuntimeSerialInitializer(RuntimeObject* object) {
  if (!object) return;
  SerialObject* s = AsSerial(object);
  s->bits = 3;
  s->stop = 0;
  s->parity = 0;
  s->baud = 13;
  s->dtrLine = 0;
  s->rtsLine = 1;
  s->descriptor = -1;
  s->owedError = OwedError();
  s->delivering = 0;
  s->lineMemory = new IntMap<uint8_t>();
  s->sendBuffer = new MemoryManager();
  s->receiveBuffer = new MemoryManager();
  s->next = gLiveSerials;
  gLiveSerials = s;
}

void RuntimeSerialFinalizer(RuntimeObject* object) {
  if (!object) return;
  SerialObject* s = AsSerial(object);
  serialClose(object);
  for (SerialObject** link = &gLiveSerials; *link; link = &(*link)->next) {
    if (*link == s) {
      *link = s->next;
      break;
    }
  }
  s->next = nullptr;
  RuntimeObject* port = s->serialPort;
  s->serialPort = nullptr;
  RuntimeUnlockObject(port);
  delete s->lineMemory;
  s->lineMemory = nullptr;
  delete s->sendBuffer;
  s->sendBuffer = nullptr;
  delete s->receiveBuffer;
  s->receiveBuffer = nullptr;
}

void serialTick(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  // Inside one of the object's handlers the Poll is a call like Read's.
  if (AsSerial(object)->delivering) {
    PollForProgramCall(object);
    return;
  }
  RuntimeLockObject(object);
  Tick(object, true, true);
  RuntimeUnlockObject(object);
}

void serialClose(RuntimeObject* object) {
  if (!object) return;
  SerialObject* s = AsSerial(object);
  SerialCloseDevice(object);
  if (s->receiveBuffer) s->receiveBuffer->Clear();
  s->dataArrived = 0;
  s->open = 0;
  DropOwedSerialError(object);
}

void serialWrite(RuntimeObject* object, stringStorage* text) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl", "Have no serial control, so cannot write");
    return;
  }
  int32_t length = stringStorage::Length(text);
  if (length <= 0) return;
  SerialObject* s = AsSerial(object);
  RuntimeLockObject(object);
  if (!s->sendBuffer->Append(stringStorage::CString(text), uint32_t(length))) ReportSerialError(object, ENOMEM);
  while (s->open && s->sendBuffer->Amount() != 0 && WriteFromSendBuffer(object)) {
  }
  UpdateSerialWatch(object);
  RuntimeUnlockObject(object);
}

stringStorage* serialRead(RuntimeObject* object, int32_t count, RuntimeObject* encoding) {
  if (!object) return nullptr;
  PollForProgramCall(object);
  MemoryManager* buffer = AsSerial(object)->receiveBuffer;
  if (count <= 0 || !buffer) return Handout(string(), encoding);
  uint32_t n = std::min(uint32_t(count), buffer->Amount());
  string taken = TakeBytes(buffer, n, true);
  ForgetArrivalWhenEmpty(AsSerial(object));
  return Handout(taken, encoding);
}

stringStorage* serialReadAll(RuntimeObject* object, RuntimeObject* encoding) {
  if (!object) return nullptr;
  PollForProgramCall(object);
  SerialObject* s = AsSerial(object);
  if (!s->receiveBuffer) return nullptr;
  string all = TakeBytes(s->receiveBuffer, s->receiveBuffer->Amount(), true);
  s->dataArrived = 0;
  return Handout(all, encoding);
}

stringStorage* serialLookahead(RuntimeObject* object, RuntimeObject* encoding) {
  if (!object || !AsSerial(object)->receiveBuffer) return nullptr;
  MemoryManager* buffer = AsSerial(object)->receiveBuffer;
  return Handout(TakeBytes(buffer, buffer->Amount(), false), encoding);
}

void serialFlush(RuntimeObject* object) {
  if (!object) return;
  RuntimeLockObject(object);
  {
    ProgramCall call;
    SerialObject* s = AsSerial(object);
    Tick(object, true, false);
    if (s->receiveBuffer) s->receiveBuffer->Clear();
    s->dataArrived = 0;
    serialXmitWait(object);
    if (s->sendBuffer) s->sendBuffer->Clear();
    UpdateSerialWatch(object);
  }
  RuntimeUnlockObject(object);
}

int32_t SerialEof(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 1;
  }
  MemoryManager* buffer = AsSerial(object)->receiveBuffer;
  return !buffer || buffer->Amount() == 0 ? 1 : 0;
}

int32_t SerialError(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  return AsSerial(object)->lastErrorCode != 0 ? 1 : 0;
}

int32_t SerialBytesAvailable(RuntimeObject* object, int32_t) {
  MemoryManager* buffer = object ? AsSerial(object)->receiveBuffer : nullptr;
  return buffer ? int32_t(buffer->Amount()) : 0;
}

int32_t SerialBytesLeftToSend(RuntimeObject* object, int32_t) {
  MemoryManager* buffer = object ? AsSerial(object)->sendBuffer : nullptr;
  return buffer ? int32_t(buffer->Amount()) : 0;
}

void LineStateSetter(RuntimeObject* object, int32_t line, int32_t value) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  if (line == 1) AsSerial(object)->dtrLine = value != 0 ? 1 : 0;
  else if (line == 2) AsSerial(object)->rtsLine = value != 0 ? 1 : 0;
}

void SerialWatchLines(RuntimeObject* object, RuntimeArray* lines) {
  if (!object) return;
  SerialObject* s = AsSerial(object);
  s->watchedLines = 0;
  s->lineMemory->Clear();
  uint32_t mask = 0;
  bool ended = false;
  ForEachParamArrayValue<int32_t>(lines, [&](int32_t line) {
    if (ended) return;
    if (line == -1) {
      mask = 0;
      ended = true;
      return;
    }
    mask |= uint32_t(line);
  });
  s->watchedLines = mask;
  for (int32_t i = 0; i < kLineCount; ++i)
    if (mask & (1u << i)) s->lineMemory->AddEntry(i, uint8_t(LineStateGetter(object, 1 << i)));
  UpdateSerialWatch(object);
}

int32_t GetWin32DriverHandle(RuntimeObject* object, int32_t) { return NoDriverHandle(object, __LINE__); }
int32_t GetMacInputDriverRef(RuntimeObject* object, int32_t) { return NoDriverHandle(object, __LINE__); }
int32_t GetMacOutputDriverRef(RuntimeObject* object, int32_t) { return NoDriverHandle(object, __LINE__); }
int32_t GetPosixDescriptor(RuntimeObject* object, int32_t) { return NoDriverHandle(object, __LINE__); }

void SerialPortDestructor(RuntimeObject* object) {
  if (!object) return;
  SerialPortObject* p = AsSerialPort(object);
  stringStorage::RemoveReference(p->name);
  stringStorage::RemoveReference(p->inputDriverName);
  stringStorage::RemoveReference(p->outputDriverName);
  p->name = p->inputDriverName = p->outputDriverName = nullptr;
}

int32_t DebuggerSerialCount() {
  int32_t count = 0;
  for (SerialObject* s = gLiveSerials; s; s = s->next) ++count;
  return count;
}

RuntimeObject* DebuggerSerialLookup(int32_t index) {
  for (SerialObject* s = gLiveSerials; s; s = s->next) {
    if (index-- == 0) {
      RuntimeLockObject(&s->header);
      return &s->header;
    }
  }
  return nullptr;
}

}  // extern "C"
