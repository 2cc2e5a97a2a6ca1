// Raising and dispatching language exceptions.
//
// The raiser records the names of the methods on the stack, then walks the chain
// of saved frame pointers and, from each return address, scans the compiled code
// for the compiler's handler marker. The first marker found gets the exception in
// its catch variable, and that frame returns into the handler. Nothing is
// registered on entry to a method; code that does not raise pays nothing.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// Handler marker kinds (the 32-bit word at marker + 5).
enum : uint32_t {
  kMarkerHandler = 0x411,
  kMarkerRegionStart = 0x412,
  kMarkerRegionEnd = 0x413,
};

typedef void (*ExceptionHook)(RuntimeObject* exception);

extern "C" {
void RuntimeRaiseException(RuntimeObject* exception);
void RuntimeReraiseException(RuntimeObject* exception);
void RaiseNilObjectException();
void RaiseOutOfBoundsException();
void RuntimeRaiseFunctionNotFoundException(stringStorage* function, stringStorage* library);
}

void RaiseIllegalCastException();
void RaiseExceptionOfClass(RuntimeClass* cls);

void SetExceptionRaisedHook(ExceptionHook hook);
void SetUnhandledExceptionHook(ExceptionHook hook);
ExceptionHook GetUnhandledExceptionHook();

void SetNilObjectExceptionClass(RuntimeClass* cls);
void SetIllegalCastExceptionClass(RuntimeClass* cls);
void SetOutOfBoundsExceptionClass(RuntimeClass* cls);
void SetFunctionNotFoundExceptionClass(RuntimeClass* cls);
void SetRuntimeExceptionClass(RuntimeClass* cls);
RuntimeClass* GetFunctionNotFoundExceptionClass();

// The first handler marker at or after p, or nil when the function's epilogue
// comes first. The scan never reads at or beyond end.
const uint8_t* FindHandlerMarker(const uint8_t* p, const uint8_t* end);

// Where a return address may be scanned for markers: the image's code and the
// host's own routines written in the compiled code's style. Answers the end of
// the region holding the address, or nil when it lies in none.
const uint8_t* ScannableRegionEnd(uintptr_t address);
void AddScannableRegion(const void* start, const void* end);

// A frame link: the saved frame pointer and the return address above it.
struct FrameLink {
  FrameLink* savedFrame;
  void* returnAddress;
};

typedef void (*FrameCallback)(FrameLink* frame, void* data);
// Calls back for each frame from start up the chain while links stay inside
// (start, limit]; nothing when start is nil or above limit.
void WalkStackFrames(FrameLink* start, uintptr_t limit, FrameCallback callback, void* data);

ExceptionHook GetExceptionRaisedHook();
