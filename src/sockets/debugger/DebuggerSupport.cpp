// The debugging hooks, the connection to the development side and the break loop.
#include "sockets/debugger/DebuggerSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/globals/TimeFunctions.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/Pollables.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/RuntimeDebug.h"
#include "runtime/threads/RuntimeThread.h"
#include "sockets/debugger/DebuggerInspect.h"
#include "sockets/debugger/DebuggerWire.h"
#include "sockets/serial/SerialClasses.h"
#include "sockets/core/SocketCore.h"

namespace {

const char kSupportSource[] = "../Common/DebuggerSupport";
constexpr uint32_t kConnectTicks = 300;
// The longest a waiting turn sleeps when the connection has nothing: the due
// background tasks still run about ten times a second.
constexpr int32_t kIdleWaitMilliseconds = 100;

DebuggerState gState;

class DebuggerDelegate : public DebuggerConnectionDelegate {
 public:
  void HandleMessage(const string& kind, const string& payload) override {
    gState.resume = DispatchDebuggerCommand(kind, payload);
  }
  void Connected() override { gState.connected = 1; }
  void Disconnected() override {
    gState.connected = 0;
    DebuggerQuit();
  }
};
DebuggerDelegate gDelegate;

// A break asked for while the program idles in the main loop stops here.
class DebuggerPoller : public Pollable {
 public:
  void Poll() override {
    if (gState.breakRequested) RuntimeDebuggerBreak();
  }
};
DebuggerPoller gPoller;

// Entering answers whether this caller now holds the guard.
bool EnterGuard() {
  if (gState.guard) return false;
  gState.guard = 1;
  return true;
}

// The frame reference of a stop: the compiled method's frame pointer, saved in
// the hook's own frame (the stack grows down: a deeper call is smaller). The
// stack crawl starts at the hook's own frame, whose link leads into the
// stopped method, so the method itself is the first frame it reports; the
// thread layer hears of it only when the hook stops, which keeps the hooks
// that pass cheap.
uintptr_t gHookFrame = 0;
void RecordFrame(void* hookFrame) {
  gHookFrame = uintptr_t(hookFrame);
  gState.currentFrame = *static_cast<intptr_t*>(hookFrame);
}

bool SteppingStops() {
  switch (gState.stepMode) {
    case 1:
      return true;
    case 2:
      return gState.currentFrame >= gState.stepFrame;
    case 3:
      return gState.currentFrame > gState.stepFrame;
    default:
      return false;
  }
}

string LineField(int32_t line) { return HexFromBytes(&line, 4); }

string AddressText(uintptr_t address) {
  char text[24];
  snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(address));
  return string(text);
}

void ObjectFreedNotice(RuntimeObject* object) {
  SimpleVector<uintptr_t>& watch = gState.objectWatch;
  for (uint32_t i = 0; i < watch.size(); i++) {
    if (watch[i] != uintptr_t(object)) continue;
    watch.RemoveAt(i);
    SendToDebugger("ODN", AddressText(uintptr_t(object)));
    return;
  }
}

void ArrayFreedNotice(void* record) {
  SimpleVector<uintptr_t>& watch = gState.arrayWatch;
  for (uint32_t i = 0; i < watch.size(); i++)
    if (watch[i] == uintptr_t(record)) SendToDebugger("ADN", AddressText(uintptr_t(record)));
}

void DebuggerBreakLoop();

__attribute__((noinline)) void ExceptionTrap(RuntimeObject* exception) {
  if (!gState.trapExceptions) return;
  string name;
  if (exception && exception->classPtr) name = string(exception->classPtr->name);
  if (name.Compare(string("EndException")) == 0 || name.Compare(string("ThreadEndException")) == 0) return;
  if (!EnterGuard()) return;
  RecordFrame(__builtin_frame_address(0));
  SendToDebugger("TRAP", name);
  DebuggerBreakLoop();
  gState.guard = 0;
}

void ConnectToDebugger() {
  gState.connection = NewDebuggerConnection(gState.host.IsEmpty() ? string("127.0.0.1") : gState.host);
  gState.connection->AddDelegate(&gDelegate);
  gState.connection->Connect();
  const uint32_t start = RuntimeTicks();
  while (!gState.connected) {
    if (RuntimeTicks() - start > kConnectTicks) {
      DisplayRuntimeErrorAlert(131, kErrorCannotConnectToDebugger, "DebuggerSupport", 0,
                               "Could not locate the target IDE for debugging.",
                               "Since we could not locate the target IDE to start a debug session, this "
                               "application will now exit.");
      exit(1);
    }
    DebuggerIdle();
    if (!gState.connected) DebuggerWait();
  }
}

void StartDebugging() {
  ConnectToDebugger();
  SetObjectFreedHook(ObjectFreedNotice);
  SetExceptionRaisedHook(ExceptionTrap);
  SetArrayFreedHook(ArrayFreedNotice);
  RegisterPollable(&gPoller);
  gState.dataBase = ImageDataBase();
  gState.codeBase = ImageCodeBase();
  gState.codeLength = int32_t(ImageCodeSize());
  // Allocated once, never resized: one bit for every 4 bytes of code.
  delete[] gState.breakpointBits;
  gState.breakpointBits = new uint8_t[size_t(gState.codeLength + 31) / 32 + 1]();
  // The line table is sized for the most lines the code can hold (a line
  // hook's call takes more than a byte), so every line of the image has a byte
  // the fast path can test and "BRLA" never has to move it; calloc leaves the
  // pages of lines never set untouched.
  GrowDebuggerLineTable(uint32_t(gState.codeLength));
  RefreshDebuggerHookLimits();
}

void DebuggerBreakLoop() {
  SetCurrentThreadStackTop(gHookFrame);
  gState.breakRequested = 0;
  SuspendThreadYielding();
  DisableTimerPolling();
  SuspendSerialPolling();
  SuspendSocketEvents();
  gState.resume = 0;
  if (!gState.connection) {
    ReportFailedAssertion(kSupportSource, 412, "sDebugClientSocket");
  } else {
    while (gState.resume == 0) {
      DebuggerIdle();
      if (gState.resume == 0) DebuggerWait();
    }
  }
  ResumeThreadYielding();
  EnableTimerPolling();
  ResumeSerialPolling();
  ResumeSocketEvents();
  DebuggerReleaseKeptObjects();
}

void (*gShowFrontWindow)() = nullptr;
int32_t (*gRuntimeExit)() = nullptr;

}  // namespace

DebuggerState& GetDebuggerState() { return gState; }

void RefreshDebuggerHookLimits() {
  const bool running = gState.stepMode == 0;
  gState.lineFastLimit = running && gState.connection && gState.lineBreakpoints ? gState.lineTableSize : 0;
  gState.codeFastLimit = running && gState.breakpointBits ? uint32_t(gState.codeLength) : 0;
}

void GrowDebuggerLineTable(uint32_t size) {
  if (size <= gState.lineTableSize) return;
  uint8_t* table = static_cast<uint8_t*>(calloc(size, 1));
  if (!table) return;  // the old table stays; lines past it take the slow way
  if (gState.lineBreakpoints) memcpy(table, gState.lineBreakpoints, size_t(gState.lineBreakpointCount));
  free(gState.lineBreakpoints);
  gState.lineBreakpoints = table;
  gState.lineTableSize = size;
  RefreshDebuggerHookLimits();
}

void SendToDebugger(const char* kind, const string& payload) {
  if (gState.connection) gState.connection->Send(string(kind), payload);
}

void DebuggerIdle() {
  PollAllPollables();
  PollSockets(true);
  RunBackgroundTasks(false);
  CollectReleasedDebuggerConnections();
}

void DebuggerWait() { WaitForSocketReadiness(true, kIdleWaitMilliseconds); }

void DebuggerRequestBreak() {
  gState.stepMode = 1;
  gState.stepFrame = 0;
  gState.breakRequested = 1;
  RefreshDebuggerHookLimits();
}

void DebuggerQuit() {
  if (gState.connection) {
    gState.connection->Close();
    gState.connection.Release();
    RefreshDebuggerHookLimits();
  }
  exit(1);
}

void SetDebuggerShowFrontWindowHook(void (*hook)()) { gShowFrontWindow = hook; }
void SetDebuggerRuntimeExitHook(int32_t (*hook)()) { gRuntimeExit = hook; }

void DebuggerShowFrontWindow() {
  if (gShowFrontWindow) gShowFrontWindow();
}

void DebugRuntimeInit() { gRuntimeGlobals.inDebugMode = 1; }

void RemoteDebuggerStartup(stringStorage* host) { gState.host = string(host); }

namespace {

// A line hook that may stop. The hook frame is the hook's own, whose link
// leads into the compiled method.
__attribute__((noinline)) void LineHookMayStop(int32_t line, void* hookFrame) {
  if (!EnterGuard()) return;
  RecordFrame(hookFrame);
  if (gState.connection) {
    bool stop = SteppingStops();
    if (!stop && gState.lineBreakpoints && line >= 0 && line < gState.lineBreakpointCount)
      stop = gState.lineBreakpoints[line] != 0;
    if (stop) {
      gState.stepMode = 0;
      RefreshDebuggerHookLimits();
      SendToDebugger("BREAK", LineField(line));
      DebuggerBreakLoop();
    }
  } else {
    StartDebugging();
    SendToDebugger("BREAK", LineField(line));
    DebuggerBreakLoop();
  }
  gState.guard = 0;
}

__attribute__((noinline)) void AddressHookMayStop(uintptr_t offset, void* hookFrame) {
  const bool breakpoint = offset < uintptr_t(uint32_t(gState.codeLength)) &&
                          ((gState.breakpointBits[offset >> 5] >> ((offset >> 2) & 7)) & 1);
  // A call site outside the code while nothing steps.
  if (!breakpoint && gState.stepMode == 0) return;
  if (!EnterGuard()) return;
  RecordFrame(hookFrame);
  if ((breakpoint || SteppingStops()) && gState.connection) {
    gState.stepMode = 0;
    RefreshDebuggerHookLimits();
    SendToDebugger("BREAK", string());
    DebuggerBreakLoop();
  }
  gState.guard = 0;
}

}  // namespace

// The hooks run between every two statements of code compiled for debugging,
// so the common case comes first and touches as little as it can: one bound
// and one byte or bit. The bound folds in the rest (debugging started and
// nothing stepping, a break asked for steps too): it is 0 otherwise, and a
// line or offset past it goes the slow way, which decides afresh. Only a hook
// that may stop goes on to take the guard and record its frame; one that
// finds the guard held has nothing to do either, so the fast path needs no
// test of it. The hook's frame must outlive the call that uses it, so that
// call is never made a jump.
__attribute__((noinline)) void RuntimeDebuggerEntry(int32_t line) {
  if (__builtin_expect(uint32_t(line) < gState.lineFastLimit, 1) && !gState.lineBreakpoints[line]) return;
  LineHookMayStop(line, __builtin_frame_address(0));
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void DebuggerHook() {
  // The call site: the hook is reached by a 5-byte call.
  const uintptr_t offset = uintptr_t(__builtin_return_address(0)) - 5 - gState.codeBase;
  if (__builtin_expect(offset < gState.codeFastLimit, 1) &&
      !((gState.breakpointBits[offset >> 5] >> ((offset >> 2) & 7)) & 1))
    return;
  AddressHookMayStop(offset, __builtin_frame_address(0));
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void RuntimeDebuggerBreak() {
  if (!gRuntimeGlobals.inDebugMode) return;
  if (!EnterGuard()) return;
  RecordFrame(__builtin_frame_address(0));
  if (!gState.connection) StartDebugging();
  SendToDebugger("BREAK", string());
  DebuggerBreakLoop();
  gState.guard = 0;
}

int32_t RuntimeDebuggerShutdown() {
  if (gState.connection) {
    // The program ends by its own choice: closing is no lost development side.
    gState.connection->RemoveDelegate(&gDelegate);
    gState.connection->Close();
    gState.connection.Release();
    RefreshDebuggerHookLimits();
  }
  return gRuntimeExit ? gRuntimeExit() : 0;
}

void debugDumpObjects(stringStorage* path) {
  const string where = string(path).GetUTF8String();
  FILE* file = fopen(where.CString(), "w");
  if (!file) {
    DisplayRuntimeErrorAlert(131, kErrorUnableToWriteToHandle, "DebuggerSupport", 0, "DebugDumpObjects",
                             where.CString());
    return;
  }
  RuntimeObject* runtime = RuntimeDebugInstance();
  const int32_t count = RuntimeDebugObjectCount(runtime, 0);
  fprintf(file, "%d used in heap1\n%d objects\n", RuntimeDebugMemoryUsed(runtime, 0), count);
  for (int32_t n = 0; n < count; n++) {
    const string name = string::Adopt(RuntimeDebugObjectClass(runtime, n));
    fwrite(name.CString(), 1, size_t(name.Length()), file);
    fputc('\n', file);
  }
  RuntimeUnlockObject(runtime);
  // A write that failed on the way (a full disk) shows only here.
  const bool written = !ferror(file);
  if (fclose(file) != 0 || !written)
    DisplayRuntimeErrorAlert(131, kErrorUnableToWriteToHandle, "DebuggerSupport", 0, "DebugDumpObjects",
                             where.CString());
}
