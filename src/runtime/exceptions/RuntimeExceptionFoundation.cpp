// Raising and dispatching exceptions: the stack walk, the marker scan, the
// recorded exception classes and the hooks.
#include <pthread.h>

#include <vector>

#include "runtime/image/ImageLoader.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/exceptions/RuntimeThreadStack.h"


namespace {

// Finds the handler for a raised exception by walking the saved frame pointers and scanning the
// code after each return address for a marker. Only the loaded image's code and the registered
// regions are scanned. When a handler is found, the frame's return address is changed to point
// into it, so control arrives there through ordinary returns and not by a jump. The raisers depend
// on this: the code after a raise still runs and releases its references.
const char kSource[] = "../Common/Object Model/RuntimeExceptionFoundation";

ExceptionHook gRaisedHook = nullptr;
// Null until set; an exception without a handler then ends in a failed assertion.
ExceptionHook gUnhandledHook = nullptr;

RuntimeClass* gNilObjectExceptionClass = nullptr;
RuntimeClass* gIllegalCastExceptionClass = nullptr;
RuntimeClass* gOutOfBoundsExceptionClass = nullptr;
RuntimeClass* gFunctionNotFoundExceptionClass = nullptr;
RuntimeClass* gRuntimeExceptionClass = nullptr;

struct Region {
  const uint8_t* start;
  const uint8_t* end;
};
// Created on first use and never destroyed, so regions can be added during static initialization
// and looked up during exit.
std::vector<Region>& ScannableRegions() {
  static auto* regions = new std::vector<Region>;
  return *regions;
}

// The line number is used only in the assertion report, so callers that do not report nil pass 0.
// The slot is written even when the class is nil.
void Record(RuntimeClass** slot, RuntimeClass* cls, int line, bool reportNil) {
  if (!cls && reportNil) ReportFailedAssertion(kSource, line, "exc");
  *slot = cls;
}

}  // namespace

void SetExceptionRaisedHook(ExceptionHook hook) { gRaisedHook = hook; }
void SetUnhandledExceptionHook(ExceptionHook hook) { gUnhandledHook = hook; }
ExceptionHook GetUnhandledExceptionHook() { return gUnhandledHook; }
ExceptionHook GetExceptionRaisedHook() { return gRaisedHook; }

void SetNilObjectExceptionClass(RuntimeClass* cls) { Record(&gNilObjectExceptionClass, cls, 121, true); }
void SetIllegalCastExceptionClass(RuntimeClass* cls) { Record(&gIllegalCastExceptionClass, cls, 147, true); }
void SetOutOfBoundsExceptionClass(RuntimeClass* cls) { Record(&gOutOfBoundsExceptionClass, cls, 162, true); }
void SetFunctionNotFoundExceptionClass(RuntimeClass* cls) { Record(&gFunctionNotFoundExceptionClass, cls, 0, false); }
void SetRuntimeExceptionClass(RuntimeClass* cls) { Record(&gRuntimeExceptionClass, cls, 0, false); }
RuntimeClass* GetFunctionNotFoundExceptionClass() { return gFunctionNotFoundExceptionClass; }

void AddScannableRegion(const void* start, const void* end) {
  ScannableRegions().push_back({static_cast<const uint8_t*>(start), static_cast<const uint8_t*>(end)});
}

// Returns the end of the code holding the address, which bounds the marker scan, or null for code
// that must not be scanned. Ranges include their start and exclude their end.
const uint8_t* ScannableRegionEnd(uintptr_t address) {
  uintptr_t code = ImageCodeBase();
  if (code && address >= code && address < code + ImageCodeSize())
    return reinterpret_cast<const uint8_t*>(code + ImageCodeSize());
  for (const Region& r : ScannableRegions())
    if (address >= uintptr_t(r.start) && address < uintptr_t(r.end)) return r.end;
  return nullptr;
}

// Scans forward from a return address for the handler of the region around it. A region that
// starts further on has its own handler, which must be passed over: for start, handler, end,
// handler, the nesting goes 1, 1, 0 and the second handler is returned.
const uint8_t* FindHandlerMarker(const uint8_t* p, const uint8_t* end) {
  if (!p) {
    ReportFailedAssertion(kSource, 358, "ptr");
    return nullptr;
  }
  int nesting = 0;
  while (p < end) {
    uint8_t b = p[0];
    // A leave or pop ebp followed by ret is the function's epilogue, so this function has no
    // handler for the address.
    if ((b == 0xC9 || b == 0x5D) && p + 1 < end && p[1] == 0xC3) return nullptr;
    if ((b == 0xE9 || b == 0xEB) && end - p >= 9) {
      // The marker's kind is stored little-endian in bytes 5 to 8, after the jump that lets normal
      // execution pass over it.
      uint32_t kind = uint32_t(p[5]) | uint32_t(p[6]) << 8 | uint32_t(p[7]) << 16 | uint32_t(p[8]) << 24;
      if (kind == kMarkerRegionStart) {
        ++nesting;
      } else if (kind == kMarkerRegionEnd) {
        if (nesting > 0) --nesting;
      } else if (kind == kMarkerHandler) {
        // The dispatcher reads bytes 11 and 12 and resumes at byte 13, so a handler marker needs
        // 13 bytes before the end.
        if (nesting == 0) return end - p >= 13 ? p : nullptr;
      } else {
        // Skipping the whole jump keeps its operand bytes from being taken for an opcode.
        p += b == 0xE9 ? 5 : 2;  // an ordinary jump and its operand
        continue;
      }
    }
    ++p;
  }
  return nullptr;
}

// Calls back for each frame that has a saved link, so the outermost frame, whose link is null, is
// not reported.
void WalkStackFrames(FrameLink* start, uintptr_t limit, FrameCallback callback, void* data) {
  if (!start || uintptr_t(start) > limit) return;
  for (FrameLink* f = start; f && f->savedFrame;) {
    callback(f, data);
    FrameLink* next = f->savedFrame;
    // Links must strictly climb, which guarantees that the loop ends, and a whole FrameLink must
    // fit below the limit before it is read.
    if (next <= f || uintptr_t(next) > limit - sizeof(FrameLink)) break;
    f = next;
  }
}

// The dispatcher's own frame is the first it examines: when the function that
// called it returns into compiled code, that frame is the one patched. Every
// link must climb the running thread's stack; anything else ends the walk.
extern "C" __attribute__((noinline)) void DispatchException(RuntimeObject* exception) {
  uintptr_t limit = CurrentStackBase();
  auto* f = static_cast<FrameLink*>(__builtin_frame_address(0));
  while (f) {
    FrameLink* link = f->savedFrame;
    if (!link || link < f || uintptr_t(link) > limit - sizeof(FrameLink)) break;
    auto ret = reinterpret_cast<uintptr_t>(f->returnAddress);
    if (const uint8_t* end = ret ? ScannableRegionEnd(ret) : nullptr) {
      if (const uint8_t* m = FindHandlerMarker(reinterpret_cast<const uint8_t*>(ret), end)) {
        // The offset is signed and relative to the frame pointer of the function that holds the
        // handler: bytes F0 FF give −16. Zero means there is no variable to receive the exception.
        int16_t catchOffset = int16_t(m[11] | m[12] << 8);
        if (catchOffset != 0) {
          *reinterpret_cast<RuntimeObject**>(reinterpret_cast<uint8_t*>(link) + catchOffset) = exception;
          // The catch variable needs its own reference because the raiser releases its one after
          // the dispatch.
          RuntimeLockObject(exception);
        }
        // Takes effect when the function owning this frame returns; until then the calls below it
        // finish normally.
        f->returnAddress = const_cast<uint8_t*>(m + 13);
        return;
      }
    }
    f = link;
  }
  if (gUnhandledHook) {
    gUnhandledHook(exception);
    return;
  }
  ReportFailedAssertion(kSource, 796, "0");
}

void RaiseExceptionOfClass(RuntimeClass* cls) {
  if (!cls) {
    ReportFailedAssertion(kSource, 707, "exclass");
    return;
  }
  RuntimeObject* e = RuntimeNewObject(cls);
  RuntimeRaiseException(e);
  // Releases the reference from RuntimeNewObject; a catch variable holds another.
  RuntimeUnlockObject(e);
}

// The fast raisers use the recorded classes; a definition getter records its
// class on first use, so the first raise may have to ask for it.
extern "C" void RaiseNilObjectException() {
  if (!gNilObjectExceptionClass) GetNilObjectExceptionDefinition();
  RaiseExceptionOfClass(gNilObjectExceptionClass);
}
extern "C" void RaiseOutOfBoundsException() {
  if (!gOutOfBoundsExceptionClass) GetOutOfBoundsExceptionDefinition();
  RaiseExceptionOfClass(gOutOfBoundsExceptionClass);
}
void RaiseIllegalCastException() {
  // Called for its side effect of filling the global that the next line reads.
  if (!gIllegalCastExceptionClass) GetIllegalCastExceptionDefinition();
  RaiseExceptionOfClass(gIllegalCastExceptionClass);
}
