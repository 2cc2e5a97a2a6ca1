// The desktop-toolbox vocabulary the runtime is written against, on Linux:
// memory pointers and handles, 16-bit rectangles, 1/60-second ticks, the
// double-click interval and the system beep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace VQ {

typedef char* Ptr;
// A handle points at a two-word record {block, size}; *handle is the block.
// Handles never move, so locking is not needed.
typedef Ptr* Handle;

Ptr NewPtr(size_t size);
Ptr NewPtrClear(size_t size);
void DisposePtr(void* p);
// Overlapping ranges are allowed. The source comes first.
void BlockMoveData(const void* source, void* destination, size_t length);

// A handle with a new block of size bytes; nil when either cannot be allocated.
Handle NewHandle(int32_t size);
int32_t GetHandleSize(Handle handle);
// Gives the handle a block of the new size holding the first min(old, new) bytes.
// When the block cannot be allocated the handle keeps its old block and size, so
// callers compare GetHandleSize with the size they asked for.
void SetHandleSize(Handle handle, int32_t size);
void DisposeHandle(Handle handle);
void HUnlock(Handle handle);

// Holds the points with left <= h < right and top <= v < bottom.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct Point {
  int32_t v;
  int32_t h;
};

void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* rect, int16_t dh, int16_t dv);
// A rectangle whose edges cross becomes all zeros; equal edges are kept.
void InsetRect(Rect* rect, int16_t dh, int16_t dv);
// Rectangles that only touch do not intersect. out may be a or b.
bool SectRect(const Rect* a, const Rect* b, Rect* out);
bool EqualRect(const Rect* a, const Rect* b);
bool PtInRect(Point point, const Rect* rect);

// Ticks of 1/60 second from the system's times() clock.
uint32_t TickCount();
// The conversion TickCount uses, for a clock value and the clock's rate per second.
uint32_t TicksFromClock(clock_t clockTicks, long clockTicksPerSecond);

// The double-click interval in ticks, read from GTK's settings.
uint32_t GetDblTime();
// The conversion GetDblTime uses.
uint32_t TicksFromMilliseconds(int32_t milliseconds);

// The duration is ignored.
void SysBeep(int16_t duration);

}  // namespace VQ

// True when a lies within b, each edge of a on or inside b's.
bool InRect(const VQ::Rect* a, const VQ::Rect* b);
// True when a is both narrower and shorter than b.
bool SmallerRect(const VQ::Rect* a, const VQ::Rect* b);
