// Array records: creation, reference counting, freeing, and the one-dimensional
// operation tables of the reference kinds (strings and objects), whose elements
// each hold one reference.
#include "runtime/arrays/RuntimeArray.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/RuntimeStringFoundation.h"

namespace {

// Builds an array as one zeroed record with its bounds at the end, a separate block for the
// elements and a pointer to a table of operations. CreateArray picks the table and sizes the
// block; later reads, writes and resizes go through the table's slots to PointerKind, so a caller
// need not know the element kind. Resize updates storage and bufferLength, and its callers then
// set upperBounds and growth. The last RuntimeUnlockArray leads to FreeArray, which gives up the
// elements before the record.
const char kSource[] = "../Common/RuntimeArrayFoundation";

void** Slots(RuntimeArray* a) { return static_cast<void**>(a->storage); }
// An upper bound of 4 means 5 elements and -1 means none; spare slots in the block are not
// counted.
int32_t Count(const RuntimeArray* a) { return a->upperBounds[0] + 1; }

// Sets the storage to hold count elements, keeping what fits and zeroing the rest.
bool Resize(RuntimeArray* a, int32_t capacity) {
  size_t bytes = size_t(capacity) * sizeof(void*);
  // Zero capacity is freed explicitly because realloc with a size of 0 does not behave the same
  // everywhere.
  void* block = capacity > 0 ? realloc(a->storage, bytes) : (free(a->storage), nullptr);
  // A failed realloc leaves the old block valid, and the record still describes it because nothing
  // has been stored yet.
  if (capacity > 0 && !block) return false;
  // Measured from the block, not the bounds, so spare slots left by an earlier insert count as
  // old.
  int32_t old = a->bufferLength / int32_t(sizeof(void*));
  if (capacity > old) memset(static_cast<void**>(block) + old, 0, size_t(capacity - old) * sizeof(void*));
  a->storage = block;
  a->bufferLength = int32_t(bytes);
  return true;
}

// Retain and Release are template arguments, so each kind gets plain static functions whose
// addresses fit the table's slots.
template <void (*Retain)(void*), void (*Release)(void*)>
struct PointerKind {
  static void* Get(RuntimeArray* a, int32_t i) {
    if (i < 0 || i >= Count(a)) {
      RaiseOutOfBoundsException();
      return nullptr;
    }
    return GetUnchecked(a, i);
  }
  static void* GetUnchecked(RuntimeArray* a, int32_t i) {
    void* v = Slots(a)[i];
    // The caller receives its own reference and has to release it.
    Retain(v);
    return v;
  }
  static void Set(RuntimeArray* a, void* value, int32_t i) {
    if (i < 0 || i >= Count(a)) {
      RaiseOutOfBoundsException();
      return;
    }
    SetUnchecked(a, value, i);
  }
  static void SetUnchecked(RuntimeArray* a, void* value, int32_t i) {
    Retain(value);  // before the release: storing a value over itself is safe
    Release(Slots(a)[i]);
    Slots(a)[i] = value;
  }
  // Elements beyond the new bound are released before the block shrinks, while their slots can
  // still be read. The block ends up exactly as large as the new count, so spare room from inserts
  // is given back.
  static void Redim(RuntimeArray* a, int32_t upperBound) {
    if (upperBound < -1) upperBound = -1;
    for (int32_t i = upperBound + 1; i < Count(a); ++i) {
      Release(Slots(a)[i]);
      Slots(a)[i] = nullptr;
    }
    // A block that cannot grow leaves the array as it was.
    if (!Resize(a, upperBound + 1) && upperBound + 1 > Count(a)) return;
    // Also reached when a shrinking realloc fails: the elements past the bound are already
    // released, so the bound must drop regardless.
    a->upperBounds[0] = upperBound;
    a->growth = 16;
  }
  static void Insert(RuntimeArray* a, int32_t index, void* value) {
    int32_t count = Count(a);
    if (index < 0 || index > count) {
      RaiseOutOfBoundsException();
      return;
    }
    // Starting empty with growth 16, the first insert makes room for 16 elements and doubles
    // growth to 32; the insert at count 16 then makes room for 48. Doubling stops once growth
    // reaches 131072. If no block can be had, the value is neither stored nor retained.
    if (size_t(count + 1) * sizeof(void*) > size_t(a->bufferLength)) {
      if (!Resize(a, count + a->growth)) return;
      if (a->growth <= 0x1FFFF) a->growth *= 2;
    }
    memmove(Slots(a) + index + 1, Slots(a) + index, size_t(count - index) * sizeof(void*));
    Retain(value);
    Slots(a)[index] = value;
    a->upperBounds[0] = count;
  }
  static void Remove(RuntimeArray* a, int32_t index) {
    int32_t count = Count(a);
    if (index < 0 || index >= count) {
      RaiseOutOfBoundsException();
      return;
    }
    Release(Slots(a)[index]);
    // The tail has to move down before Resize cuts off the last slot, or the final element would
    // be lost.
    memmove(Slots(a) + index, Slots(a) + index + 1, size_t(count - index - 1) * sizeof(void*));
    Resize(a, count - 1);
    a->upperBounds[0] = count - 2;
    a->growth = 16;
  }
};

void RetainString(void* s) { RuntimeLockString(static_cast<stringStorage*>(s)); }
void ReleaseString(void* s) { RuntimeUnlockString(static_cast<stringStorage*>(s)); }
void RetainObject(void* o) { RuntimeLockObject(static_cast<RuntimeObject*>(o)); }
void ReleaseObject(void* o) { RuntimeUnlockObject(static_cast<RuntimeObject*>(o)); }

int32_t ArrayUBound(RuntimeArray* a, int32_t dimension) {
  if (dimension == -1) return a->dimensions;
  if (dimension >= 1 && dimension <= a->dimensions) return a->upperBounds[dimension - 1];
  RaiseOutOfBoundsException();
  return -1;
}

int64_t ElementCount(const RuntimeArray* a) {
  int64_t n = 1;
  // Widened before adding 1, so the largest 32-bit bound does not overflow.
  for (int32_t d = 0; d < a->dimensions; ++d) n *= int64_t(a->upperBounds[d]) + 1;
  return n;
}

// Releases one reference per counted element if the table has a release function, then frees the
// block. Clearing storage makes a second call return early.
void ArrayReleaseStorage(RuntimeArray* a) {
  if (!a) {
    ReportFailedAssertion(kSource, 0, "array");
    return;
  }
  if (!a->storage) return;
  if (a->ops && a->ops->releaseElement)
    for (int64_t i = 0; i < ElementCount(a); ++i) a->ops->releaseElement(Slots(a)[i]);
  free(a->storage);
  a->storage = nullptr;
}

int32_t PointerElementSize(RuntimeArray*) { return int32_t(sizeof(void*)); }

// The initializers are positional and must follow the slot order of RuntimeArrayOps; the four
// nulls are sort, sortWith, indexOf and shuffle.
template <typename Kind>
constexpr RuntimeArrayOps OneDimensionalTable(void (*retain)(void*), void (*release)(void*)) {
  return RuntimeArrayOps{reinterpret_cast<void*>(&Kind::Get),    reinterpret_cast<void*>(&Kind::Set),
                         reinterpret_cast<void*>(&Kind::GetUnchecked), reinterpret_cast<void*>(&Kind::SetUnchecked),
                         reinterpret_cast<void*>(&Kind::Redim),  reinterpret_cast<void*>(&Kind::Insert),
                         reinterpret_cast<void*>(&Kind::Remove), nullptr, nullptr, nullptr, nullptr,
                         &ArrayUBound, retain, release, &ArrayReleaseStorage, &PointerElementSize};
}

using StringKind = PointerKind<RetainString, ReleaseString>;
using ObjectKind = PointerKind<RetainObject, ReleaseObject>;
const RuntimeArrayOps kStringTable = OneDimensionalTable<StringKind>(RetainString, ReleaseString);
const RuntimeArrayOps kObjectTable = OneDimensionalTable<ObjectKind>(RetainObject, ReleaseObject);

}  // namespace

const RuntimeArrayOps* ArrayOperationTable(int32_t dimensions, int32_t kind) {
  if (kind < 0 || kind > kArrayInt64) {
    ReportFailedAssertion(kSource, 0, "0");
    return nullptr;
  }
  if (dimensions != 1) return nullptr;
  if (kind == kArrayString) return &kStringTable;
  if (kind == kArrayObject) return &kObjectTable;
  return nullptr;
}

int32_t ElementSizeOfKind(int32_t kind) {
  // Indexed by ArrayElementKind, so the order must match that enum: kind 7, kArrayUInt16, gives 2
  // bytes.
  static const int32_t kSizes[] = {4, 4, 8, int32_t(sizeof(void*)), int32_t(sizeof(void*)), 1, 1, 2, 2, 4, 8, 8};
  if (kind < 0 || kind > kArrayInt64) {
    ReportFailedAssertion(kSource, 0, "0");
    return 0;
  }
  return kSizes[kind];
}

extern "C" RuntimeArray* CreateArray(int32_t dimensions, int32_t kind, ...) {
  int32_t n = dimensions > 0 ? dimensions : 0;
  // Reserves one bound per dimension but at least one, since the struct itself declares one.
  size_t size = offsetof(RuntimeArray, upperBounds) + sizeof(int32_t) * size_t(n > 0 ? n : 1);
  auto* a = static_cast<RuntimeArray*>(calloc(1, size));
  if (!a) {
    ReportFailedAssertion(kSource, 0, "out");
    return nullptr;
  }
  a->refCount = 1;
  a->dimensions = dimensions;
  a->growth = 16;
  a->ops = ArrayOperationTable(dimensions, kind);
  va_list args;
  va_start(args, kind);
  int64_t elements = 1;
  for (int32_t d = 0; d < n; ++d) {
    a->upperBounds[d] = va_arg(args, int32_t);
    // Bounds 2 and 3 give 3 x 4 = 12 elements, or 48 bytes for Int32; a bound of -1 brings the
    // product to 0 and no storage is allocated.
    elements *= int64_t(a->upperBounds[d]) + 1;
  }
  va_end(args);
  int64_t bytes = elements * ElementSizeOfKind(kind);
  a->bufferLength = bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
  if (bytes > 0 && bytes <= INT32_MAX) a->storage = calloc(1, size_t(bytes));
  return a;
}

extern "C" int32_t RuntimeUBound(RuntimeArray* array) {
  if (!array) {
    RaiseNilObjectException();
    return 0;
  }
  if (!array->ops || !array->ops->ubound) {
    ReportFailedAssertion(kSource, 0, "fp");
    return 0;
  }
  return array->ops->ubound(array, 1);
}

// Passing -1 as the dimension returns the number of dimensions. A null array gives -1 here,
// whereas RuntimeUBound gives 0.
extern "C" int32_t RuntimeUBound2Param(RuntimeArray* array, int32_t dimension) {
  if (!array) {
    RaiseNilObjectException();
    return -1;
  }
  if (!array->ops || !array->ops->ubound) {
    ReportFailedAssertion(kSource, 0, "fp");
    return -1;
  }
  return array->ops->ubound(array, dimension);
}

extern "C" RuntimeArray* RuntimeLockArray(RuntimeArray* array) {
  if (array) ++array->refCount;
  return array;
}

extern "C" void RuntimeUnlockArray(RuntimeArray* array) {
  if (array && --array->refCount == 0) FreeArray(array);
}

extern "C" void RuntimeLockUnlockArrays(RuntimeArray* newArray, RuntimeArray* oldArray) {
  if (newArray == oldArray) return;
  // The new array is locked first because freeing the old one could otherwise drop the last
  // reference to it.
  RuntimeLockArray(newArray);
  RuntimeUnlockArray(oldArray);
}

void FreeArray(RuntimeArray* array) {
  if (!array) {
    ReportFailedAssertion(kSource, 0, "array");
    return;
  }
  // An array without a table has no element release function, so its block is freed directly. The
  // record goes last because releasing the storage still reads its bounds and table.
  if (array->ops && array->ops->releaseStorage) array->ops->releaseStorage(array);
  else free(array->storage);
  free(array);
}

void* ArrayGetPointer(RuntimeArray* array, int32_t index) {
  // The slot is untyped, so this cast must match the signature of the function stored there; the
  // array must have a table with that slot filled.
  return reinterpret_cast<void* (*)(RuntimeArray*, int32_t)>(array->ops->get)(array, index);
}

void ArrayInsertPointer(RuntimeArray* array, int32_t index, void* value) {
  reinterpret_cast<void (*)(RuntimeArray*, int32_t, void*)>(array->ops->insert)(array, index, value);
}

void ArrayRedim(RuntimeArray* array, int32_t upperBound) {
  reinterpret_cast<void (*)(RuntimeArray*, int32_t)>(array->ops->redim)(array, upperBound);
}
