// The MouseCursor class, the global functions ArrowCursor, WatchCursor and
// IBeamCursor, and the cursors that cursor resources become.
#pragma once

#include <cstdint>

#include "windows/cursors/NativeCursor.h"

class ObjectDefinition;

ObjectDefinition* GetMouseCursorDefinition();

// A new MouseCursor object (one reference, the caller's) that owns the native
// cursor; nil native gives an object without one, as New makes.
RuntimeObject* NewMouseCursorObject(NativeCursor* native);

// Registers the maker of the MouseCursor objects that 'CURS' resources become.
void InstallCursorResourceHook();

extern "C" {
// The finalizer: deletes the object's native cursor when it has one.
void mouseCursorDestructor(RuntimeObject* cursor) noexcept;
// Each a new object on every call: no GDK cursor (the default arrow), the
// watch, the I-beam.
RuntimeObject* getArrowCursor() noexcept;
RuntimeObject* getWatchCursor() noexcept;
RuntimeObject* getIBeamCursor() noexcept;
}
