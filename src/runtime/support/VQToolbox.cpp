// Memory handles, rectangles, ticks, the double-click interval and the beep.
#include "runtime/support/VQToolbox.h"

#include <gtk/gtk.h>
#include <sys/times.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace VQ {

namespace {

// A Handle is the address of this record's block field. The record and the block are separate
// allocations, so a resize can replace the block while the handle value held by callers stays
// valid.
struct HandleRecord {
  Ptr block;  // first, so that *handle is the block
  int32_t size;
};

// The cast holds only while block is the first member, and only for handles made by NewHandle.
HandleRecord* RecordOf(Handle handle) { return reinterpret_cast<HandleRecord*>(handle); }

// A zero-size block is still a distinct allocation, so that a handle's block is never nil.
Ptr AllocateBlock(int32_t size) { return static_cast<Ptr>(malloc(size_t(size > 0 ? size : 1))); }

// GTK's own default when no settings can be read.
constexpr int32_t kDefaultDoubleClickMilliseconds = 250;

}  // namespace

// ---------------------------------------------------------------------------
// Memory

Ptr NewPtr(size_t size) { return static_cast<Ptr>(malloc(size)); }
Ptr NewPtrClear(size_t size) { return static_cast<Ptr>(calloc(1, size)); }
void DisposePtr(void* p) { free(p); }
void BlockMoveData(const void* source, void* destination, size_t length) {
  memmove(destination, source, length);
}

Handle NewHandle(int32_t size) {
  if (size < 0) return nullptr;
  auto* record = static_cast<HandleRecord*>(malloc(sizeof(HandleRecord)));
  if (!record) return nullptr;
  record->block = AllocateBlock(size);
  // The record is released here, so a failed call leaves nothing allocated behind.
  if (!record->block) {
    free(record);
    return nullptr;
  }
  // Keeps the size asked for, not the allocated one: a handle of size 0 owns one byte but reports
  // 0.
  record->size = size;
  return &record->block;
}

int32_t GetHandleSize(Handle handle) { return handle ? RecordOf(handle)->size : 0; }

void SetHandleSize(Handle handle, int32_t size) {
  if (!handle || size < 0) return;
  HandleRecord* record = RecordOf(handle);
  if (record->size == size) return;
  // The new block is obtained before the old one is freed, which is what leaves the handle intact
  // on failure. After a success, pointers copied earlier from *handle are stale and must be read
  // again.
  Ptr block = AllocateBlock(size);
  if (!block) return;
  // When the block grows, the bytes past the old size are left uninitialized.
  memcpy(block, record->block, size_t(std::min(record->size, size)));
  free(record->block);
  record->block = block;
  record->size = size;
}

void DisposeHandle(Handle handle) {
  if (!handle) return;
  // The block goes first, since its address is stored in the record.
  free(RecordOf(handle)->block);
  free(RecordOf(handle));
}

void HUnlock(Handle) {}

// ---------------------------------------------------------------------------
// Rectangles

void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *rect = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* rect, int16_t dh, int16_t dv) {
  rect->left = int16_t(rect->left + dh);
  rect->right = int16_t(rect->right + dh);
  rect->top = int16_t(rect->top + dv);
  rect->bottom = int16_t(rect->bottom + dv);
}

void InsetRect(Rect* rect, int16_t dh, int16_t dv) {
  // Negative distances grow the rectangle. With left 0 and right 10, a dh of 5 gives 5 and 5,
  // which is kept; 6 gives 6 and 4, which clears all four edges.
  Rect r{int16_t(rect->top + dv), int16_t(rect->left + dh), int16_t(rect->bottom - dv),
         int16_t(rect->right - dh)};
  *rect = (r.right < r.left || r.bottom < r.top) ? Rect{} : r;
}

bool SectRect(const Rect* a, const Rect* b, Rect* out) {
  // The comparisons are strict because right and bottom lie outside a rectangle: spans 0 to 10 and
  // 10 to 20 share no point.
  if (!(a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom)) {
    *out = Rect{};
    return false;
  }
  *out = Rect{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
              std::min(a->right, b->right)};
  return true;
}

// Compares edges, not areas, so two empty rectangles at different places are unequal.
bool EqualRect(const Rect* a, const Rect* b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

bool PtInRect(Point point, const Rect* rect) {
  return rect->left <= point.h && point.h < rect->right && rect->top <= point.v &&
         point.v < rect->bottom;
}

// ---------------------------------------------------------------------------
// Time and feedback

uint32_t TicksFromClock(clock_t clockTicks, long clockTicksPerSecond) {
  // At 100 clock ticks per second the factor is 0.6, so 101 clock ticks give 60.6, cut to 60.
  double factor = 60.0 / double(clockTicksPerSecond);
  // Going through 64 bits keeps the low 32 bits of a large count, so ticks wrap around; converting
  // an out-of-range double straight to uint32_t would be undefined.
  return uint32_t(uint64_t(int64_t(double(clockTicks) * factor)));
}

uint32_t TickCount() {
  // The rate is fixed while the system runs, so it is asked for once.
  static const long clockTicksPerSecond = sysconf(_SC_CLK_TCK);
  return TicksFromClock(times(nullptr), clockTicksPerSecond);
}

uint32_t TicksFromMilliseconds(int32_t milliseconds) {
  // 60 ticks per 1000 milliseconds, fraction dropped: 250 gives 15, and so does 260.
  return uint32_t(int32_t(double(milliseconds) * 0.06));
}

// GTK's settings exist only once a display is open; until then the default is
// answered without being cached, so that the user's setting is read later.
uint32_t GetDblTime() {
  static uint32_t cached = 0;
  static bool haveCached = false;
  if (haveCached) return cached;
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return TicksFromMilliseconds(kDefaultDoubleClickMilliseconds);
  gint milliseconds = kDefaultDoubleClickMilliseconds;
  g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
  // From here on the value is fixed for the run; a later change of the desktop setting is not
  // seen.
  cached = TicksFromMilliseconds(milliseconds);
  haveCached = true;
  return cached;
}

void SysBeep(int16_t) {
  // Without an open display the call does nothing.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

}  // namespace VQ

bool InRect(const VQ::Rect* a, const VQ::Rect* b) {
  return a->top >= b->top && a->left >= b->left && a->bottom <= b->bottom && a->right <= b->right;
}

bool SmallerRect(const VQ::Rect* a, const VQ::Rect* b) {
  // Widths are taken in 32 bits because edges from -32768 to 32767 span 65535, more than int16_t
  // holds. Equal widths or heights give false.
  return int32_t(a->right) - a->left < int32_t(b->right) - b->left &&
         int32_t(a->bottom) - a->top < int32_t(b->bottom) - b->top;
}
