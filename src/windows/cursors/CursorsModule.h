// The _Cursors module behind System.Cursors: sixteen standard cursors, each
// made on first use and kept for the rest of the run, and Show and Hide.
#pragma once

#include <cstdint>

#include "windows/cursors/NativeCursor.h"

class ObjectDefinition;

// The standard cursor kinds: 0 HandOpen, 1 HandClosed, 2 ArrowEastWest,
// 3 ArrowNorthSouth, 4 ArrowNortheastSouthwest, 5 ArrowNorthwestSoutheast,
// 6 ArrowAllDirections, 7 IBeam, 8 StandardPointer, 9 Wait, 10 SplitterEastWest,
// 11 SplitterNorthSouth, 12 FingerPointer, 16 MagnifyLarger, 17 MagnifySmaller,
// 18 InvisibleCursor.
// A new native cursor of the kind; nil for kinds 13 to 15; the default arrow
// for any other kind.
NativeCursor* NewStandardNativeCursor(int32_t kind);

ObjectDefinition* GetCursorsDefinition();

extern "C" {
// The one shared _Cursors instance, counted on every return.
RuntimeObject* GetCursorsClass() noexcept;

// The module's property getters: the kept MouseCursor object, counted.
RuntimeObject* GetHandOpenCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetHandClosedCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetFingerPointerCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetEastWestCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetNorthSouthCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetNorthEastSouthWestCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetNorthWestSouthEastCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetAllDirectionsCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetSplitterEastWestCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetSplitterNorthSouthCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetStandardPointerCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetTheIBeamCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetWaitCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetMagLargeCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetMagSmallCursor(RuntimeObject* cursors, int32_t parameter) noexcept;
RuntimeObject* GetInvisibleCursor(RuntimeObject* cursors, int32_t parameter) noexcept;

// Nothing on this platform.
void ShowMouseCursor(RuntimeObject* cursors) noexcept;
void HideMouseCursor(RuntimeObject* cursors) noexcept;
}
