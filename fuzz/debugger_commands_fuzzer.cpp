// libFuzzer target of the debugger's command dispatcher: arbitrary lines run
// as commands. Every read and store is confined to an arena at 0x10000000
// (the probe refuses anything outside it), so the addresses the input names
// reach only memory the target owns. "QUIT" (it ends the process) and "SS"
// are left out: a development side may store anywhere, so it can forge a
// string record in the arena and have "SS" release it; that is its power by
// design, not a fault of the reader.
#include <strings.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/support/ByteReader.h"
#include "sockets/debugger/DebuggerInspect.h"
#include "sockets/debugger/DebuggerMemory.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/debugger/DebuggerWire.h"

namespace {

constexpr uintptr_t kArenaAddress = 0x10000000;
constexpr size_t kArenaSize = 64 * 1024;
constexpr int32_t kCodeLength = 4096;

uint8_t* Arena() {
  static uint8_t* arena = [] {
    void* p = mmap(reinterpret_cast<void*>(kArenaAddress), kArenaSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) p = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* a = static_cast<uint8_t*>(p);
    SetDebuggerMemoryWindow(uintptr_t(a), uintptr_t(a) + kArenaSize);
    // Internal reports (an out-of-range breakpoint) go on as OK would.
    SetRuntimeErrorAlertHook([](const RuntimeErrorReport&) { return true; });
    DebuggerState& s = GetDebuggerState();
    s.codeBase = uintptr_t(a);
    s.codeLength = kCodeLength;
    s.breakpointBits = new uint8_t[kCodeLength / 32 + 1]();
    GrowDebuggerLineTable(uint32_t(kCodeLength));  // as debugging sizes it
    return a;
  }();
  return arena;
}

bool Skipped(const string& kind) {
  return strcasecmp(kind.CString(), "QUIT") == 0 || strcasecmp(kind.CString(), "SS") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  uint8_t* arena = Arena();
  memset(arena, 0, kArenaSize);
  ByteReader reader(data, size);
  string kind, payload;
  while (TakeDebuggerLine(reader, kind, payload))
    if (!Skipped(kind)) DispatchDebuggerCommand(kind, payload);
  // Nothing carries over to the next input.
  DebuggerState& s = GetDebuggerState();
  DebuggerReleaseKeptObjects();
  while (s.objectWatch.size()) s.objectWatch.RemoveAt(s.objectWatch.size() - 1);
  while (s.arrayWatch.size()) s.arrayWatch.RemoveAt(s.arrayWatch.size() - 1);
  if (s.lineBreakpoints) memset(s.lineBreakpoints, 0, size_t(s.lineBreakpointCount));
  s.lineBreakpointCount = 0;
  s.stepMode = 0;
  s.breakRequested = 0;
  s.trapExceptions = 0;
  RefreshDebuggerHookLimits();
  return 0;
}
