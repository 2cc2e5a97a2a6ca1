// What the array files share among themselves: the source name and lines of
// their consistency reports, the structural bodies behind the table slots,
// and the small helpers that read a record through its table.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/support/SimpleVector.h"

namespace array_detail {
constexpr const char* kSource = "../Common/RuntimeArrayFoundation";
constexpr int kCreateLine = 150;
constexpr int kTableLine = 190;
constexpr int kUBoundLine = 260;
constexpr int kGetLine = 275;
constexpr int kFreeLine = 300;
constexpr int kSortDimensionsLine = 729;
constexpr int kSortWidthLine = 783;
constexpr int kInsertDimensionsLine = 940;
constexpr int kInsertWidthLine = 953;
constexpr int kInsertRoomLine = 970;
constexpr int kRemoveDimensionsLine = 1049;
constexpr int kRemoveWidthLine = 1060;
constexpr int kRedimWidthLine = 1166;
constexpr int kRedimNilLine = 1256;
constexpr int kRedimDimensionsLine = 1257;
constexpr int kStoreLine = 1319;
}  // namespace array_detail

// Any array-like record seen through its common first words.
inline RuntimeArray* AsArray(void* record) { return static_cast<RuntimeArray*>(record); }

// Raised when a block cannot be had; the record is left as it was.
void RaiseArrayOutOfMemory();
// A new record whose elements cannot be had is made empty in every dimension,
// so that its bounds describe what it holds, and OutOfMemoryException is raised.
void EmptyBoundsAfterFailedAllocation(int32_t dimensions, int32_t* upperBounds);

// The element width the table reports, or 0 (reported at line) without the slot.
int32_t ArrayElementWidth(RuntimeArray* array, int line);

// The structural bodies, one for the plain record and one for structure arrays
// (whose fields lie one word further). Values arrive as the address of the
// element's bytes; counted kinds are retained and released through the table.
void RedimArray(RuntimeArray* array, int32_t upperBound);
template <typename Record>
void RedimArrayDimensions(Record* array, const SimpleVector<int32_t>& bounds);
template <typename Record>
void RemoveArrayElement(Record* array, int32_t index);
template <typename Record>
void ShuffleArray(Record* array);
// -1 for a nil array, one without storage or an empty one; otherwise checks
// start (a start of -1 searches from 0) and answers the first index to search,
// or -2 after raising OutOfBoundsException.
int32_t IndexOfStart(RuntimeArray* array, int32_t start);

// Position of a multi-index under the bounds, first index fastest, and whether
// every index is within its bound.
int64_t LinearPosition(const SimpleVector<int32_t>& index, const int32_t* upperBounds, int32_t dimensions);
bool IndexWithinBounds(const SimpleVector<int32_t>& index, const int32_t* upperBounds, int32_t dimensions);

// The redim of several dimensions from a variable list of one bound per dimension.
template <typename Record>
void RedimArrayFromArgs(Record* array, va_list* args);

// A zeroed record whose bounds start at boundsOffset, with refCount 1 and one
// bound per dimension read from args; nil after reporting "out".
void* NewArrayRecord(size_t boundsOffset, int32_t dimensions, va_list* args);

// The draw in [0, 1) that Shuffle uses: the language's shared generator.
double ArrayShuffleFraction();
