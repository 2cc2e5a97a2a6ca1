// The 36 operation tables (twelve kinds by one, two and n dimensions), built
// from one template, and the thin per-kind entries they hold: adapters that
// narrow a value to its element, gather variable argument lists, and hand
// work to the structural bodies and the sort engine.
#include <cstdlib>

#include "runtime/arrays/ArrayElementAccess.h"
#include "runtime/arrays/ArrayElementKinds.h"
#include "runtime/arrays/ArrayInsertion.h"
#include "runtime/arrays/ArrayInternal.h"
#include "runtime/arrays/ArraySorting.h"
#include "runtime/text/TextEntryPoints.h"

using namespace array_detail;

namespace {

template <typename Kind>
struct KindOps {
  using E = typename Kind::Element;
  using V = typename Kind::Value;

  static void Redim1(RuntimeArray* a, int32_t upperBound) { RedimArray(a, upperBound); }
  static void RedimN(RuntimeArray* a, ...) {
    va_list args;
    va_start(args, a);
    RedimArrayFromArgs(a, &args);
    va_end(args);
  }
  static void Insert(RuntimeArray* a, int32_t index, V value) {
    E element = E(value);
    InsertArrayElement<RuntimeArray, int32_t(sizeof(E))>(a, index, &element);
  }
  static void Remove(RuntimeArray* a, int32_t index) { RemoveArrayElement(a, index); }
  static int32_t IndexOf(RuntimeArray* a, V value, int32_t start) {
    int32_t first = IndexOfStart(a, start);
    if (first < 0) return -1;
    const E sought = E(value);
    const E* elements = static_cast<const E*>(a->storage);
    Kind::Retain(sought);  // the sought value stays alive while the search runs
    int32_t found = -1;
    for (int32_t i = first, ub = a->upperBounds[0]; i <= ub && found < 0; ++i)
      if (Kind::Equal(elements[i], sought)) found = i;
    Kind::Release(sought);
    return found;
  }
  static void Shuffle(RuntimeArray* a) { ShuffleArray(a); }

  // Sorting runs over the first upper bound; an array of another dimension
  // count is reported first.
  static bool SortableRange(RuntimeArray* a) {
    if (!a || !a->storage || a->upperBounds[0] < 0) return false;
    if (a->dimensions != 1) ReportFailedAssertion(kSource, kSortDimensionsLine, "1 == array->dimensions");
    return true;
  }
  static void Sort(RuntimeArray* a) {
    if (!SortableRange(a)) return;
    ElementSequence<E, typename Kind::After> s{static_cast<E*>(a->storage), {}};
    QuickSortRange(s, 0, a->upperBounds[0]);
  }
  static void SortWith(RuntimeArray* a, ...) {
    if (!SortableRange(a)) return;
    int32_t ub = a->upperBounds[0];
    SimpleVector<RuntimeArray*> further;
    va_list args;
    va_start(args, a);
    bool shaped = CollectFurtherArrays(further, ub, &args);
    va_end(args);
    if (!shaped) return;
    auto* index = static_cast<int32_t*>(malloc(size_t(ub + 1) * sizeof(int32_t)));
    if (!index) {
      RaiseArrayOutOfMemory();
      return;
    }
    for (int32_t i = 0; i <= ub; ++i) index[i] = i;
    IndexSequence<E, typename Kind::After> s{static_cast<const E*>(a->storage), index, {}};
    QuickSortRange(s, 0, ub);
    ApplyPermutation(a->storage, index, ub + 1, int32_t(sizeof(E)));
    PermuteFurtherArrays(further, a->storage, index, ub + 1);
    free(index);
  }

  static void RetainElement(void* e) { Kind::Retain(static_cast<E>(e)); }
  static void ReleaseElement(void* e) { Kind::Release(static_cast<E>(e)); }
  static int32_t ElementSize(RuntimeArray*) { return int32_t(sizeof(E)); }
};

template <typename F>
void* Slot(F f) {
  return reinterpret_cast<void*>(f);
}

enum TableShape { kOneDimension, kTwoDimensions, kAnyDimensions };

// One table of a kind; the shape picks the element slots and whether the
// one-dimensional operations are present.
template <typename Kind, TableShape Shape>
__attribute__((noinline)) RuntimeArrayOps MakeTable() {
  using A = ElementAccess<Kind>;
  using O = KindOps<Kind>;
  constexpr bool one = Shape == kOneDimension;
  constexpr bool sortable = one && Kind::kSortable;
  RuntimeArrayOps t{};
  if (Shape == kOneDimension) {
    t.get = Slot(&A::Get1), t.set = Slot(&A::Set1);
    t.getUnchecked = Slot(&A::GetUnchecked1), t.setUnchecked = Slot(&A::SetUnchecked1);
    t.redim = Slot(&O::Redim1);
  } else if (Shape == kTwoDimensions) {
    t.get = Slot(&A::Get2), t.set = Slot(&A::Set2);
    t.getUnchecked = Slot(&A::GetUnchecked2), t.setUnchecked = Slot(&A::SetUnchecked2);
    t.redim = Slot(&O::RedimN);
  } else {
    t.get = Slot(&A::GetN), t.set = Slot(&A::SetN);
    t.getUnchecked = Slot(&A::GetUncheckedN), t.setUnchecked = Slot(&A::SetUncheckedN);
    t.redim = Slot(&O::RedimN);
  }
  t.insert = one ? Slot(&O::Insert) : nullptr;
  t.remove = one ? Slot(&O::Remove) : nullptr;
  t.sort = sortable ? Slot(&O::Sort) : nullptr;
  t.sortWith = sortable ? Slot(&O::SortWith) : nullptr;
  t.indexOf = one ? Slot(&O::IndexOf) : nullptr;
  t.shuffle = Slot(&O::Shuffle);
  t.ubound = &ArrayUBound;
  if constexpr (Kind::kCounted) {
    t.retainElement = &O::RetainElement;
    t.releaseElement = &O::ReleaseElement;
  }
  t.releaseStorage = &ArrayReleaseStorage;
  t.elementSize = &O::ElementSize;
  return t;
}

// A kind's three tables, made on first use (function addresses are not
// constant expressions) and never changed after.
template <typename Kind>
const RuntimeArrayOps* KindTables() {
  static const RuntimeArrayOps tables[3] = {MakeTable<Kind, kOneDimension>(), MakeTable<Kind, kTwoDimensions>(),
                                            MakeTable<Kind, kAnyDimensions>()};
  return tables;
}

// Indexed by the kind code.
const RuntimeArrayOps* (*const kTablesByKind[kArrayKindCount])() = {
    KindTables<Int32Kind>,  KindTables<SingleKind>, KindTables<DoubleKind>, KindTables<StringKind>,
    KindTables<ObjectKind>, KindTables<UInt8Kind>,  KindTables<Int8Kind>,   KindTables<UInt16Kind>,
    KindTables<Int16Kind>,  KindTables<UInt32Kind>, KindTables<UInt64Kind>, KindTables<Int64Kind>,
};

}  // namespace

const RuntimeArrayOps* ArrayOperationTable(int32_t dimensions, int32_t kind) {
  if (kind < 0 || kind >= kArrayKindCount) {
    ReportFailedAssertion(kSource, kTableLine, "0");
    return nullptr;
  }
  TableShape shape = dimensions == 1 ? kOneDimension : dimensions == 2 ? kTwoDimensions : kAnyDimensions;
  return &kTablesByKind[kind]()[shape];
}

int32_t CompareArrayStrings(stringStorage* a, stringStorage* b) { return RuntimeStringCompare(a, b); }

// The comparison answers the opposite when its operands swap whenever it
// compares the records as they are (nil, or one encoding). Across encodings it
// first converts both to a common one and, when a conversion fails, compares
// what it has converted so far, which can differ by operand order: there both
// directions are asked, as two After tests would.
int32_t OrderArrayStrings(stringStorage* a, stringStorage* b) {
  const int32_t order = RuntimeStringCompare(a, b);
  if (order > 0 || !a || !b || a->encoding == b->encoding) return order;
  return RuntimeStringCompare(b, a) > 0 ? -1 : 0;
}
