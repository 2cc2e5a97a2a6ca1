// Array cast wrappers: an object array presented as an array of one class.
// Every slot forwards to the wrapped array's own; stores first test that the
// object is an instance of the class. A slot the wrapped array lacks does nothing.
#include <cstdarg>
#include <cstdlib>

#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/RuntimeObject.h"

using namespace array_detail;

namespace {

RuntimeArrayCastWrapper* AsWrapper(RuntimeArray* a) { return reinterpret_cast<RuntimeArrayCastWrapper*>(a); }

// The wrapped array's slot at the same place as `slot` in the wrapper's table, typed as F.
template <typename F>
F Target(RuntimeArrayCastWrapper* w, void* RuntimeArrayOps::*slot) {
  const RuntimeArrayOps* ops = w->target->ops;
  return ops ? reinterpret_cast<F>(ops->*slot) : nullptr;
}

bool Admits(RuntimeArrayCastWrapper* w, RuntimeObject* value) {
  if (!value || RuntimeObjectIsa(value, w->elementClass)) return true;
  RaiseIllegalCastException();
  return false;
}

using GetFn = RuntimeObject* (*)(RuntimeArray*, int32_t);
using SetFn = void (*)(RuntimeArray*, RuntimeObject*, int32_t);
using ArrayFn = void (*)(RuntimeArray*);
using IndexFn = void (*)(RuntimeArray*, int32_t);

template <void* RuntimeArrayOps::*kSlot>
RuntimeObject* Get(RuntimeArrayCastWrapper* w, int32_t i) {
  GetFn f = Target<GetFn>(w, kSlot);
  return f ? f(w->target, i) : nullptr;
}

template <void* RuntimeArrayOps::*kSlot>
void Set(RuntimeArrayCastWrapper* w, RuntimeObject* value, int32_t i) {
  SetFn f = Target<SetFn>(w, kSlot);
  if (f && Admits(w, value)) f(w->target, value, i);
}

template <void* RuntimeArrayOps::*kSlot>
void ForwardIndex(RuntimeArrayCastWrapper* w, int32_t i) {
  if (IndexFn f = Target<IndexFn>(w, kSlot)) f(w->target, i);
}

template <void* RuntimeArrayOps::*kSlot>
void ForwardArray(RuntimeArrayCastWrapper* w) {
  if (ArrayFn f = Target<ArrayFn>(w, kSlot)) f(w->target);
}

void Insert(RuntimeArrayCastWrapper* w, int32_t index, RuntimeObject* value) {
  auto f = Target<void (*)(RuntimeArray*, int32_t, RuntimeObject*)>(w, &RuntimeArrayOps::insert);
  if (f && Admits(w, value)) f(w->target, index, value);
}

int32_t IndexOf(RuntimeArrayCastWrapper* w, RuntimeObject* value, int32_t start) {
  auto f = Target<int32_t (*)(RuntimeArray*, RuntimeObject*, int32_t)>(w, &RuntimeArrayOps::indexOf);
  return f ? f(w->target, value, start) : -1;
}

// Object arrays have no sortWith; for any other wrapped array the further
// arrays are handed on, up to eight of them. The work is kept out of the entry
// itself, whose frame must stay as compiled code made it.
__attribute__((noinline)) void ForwardSortWith(RuntimeArrayCastWrapper* w, va_list* args) {
  using SortWithFn = void (*)(RuntimeArray*, ...);
  auto f = Target<SortWithFn>(w, &RuntimeArrayOps::sortWith);
  if (!f) return;
  RuntimeArray* further[9] = {};
  int count = 0;
  while (RuntimeArray* a = va_arg(*args, RuntimeArray*)) {
    if (count == 8) {
      ReportFailedAssertion(kSource, kSortWidthLine, "0");
      break;
    }
    further[count++] = a;
  }
  f(w->target, further[0], further[1], further[2], further[3], further[4], further[5], further[6], further[7],
    further[8]);
}

void SortWith(RuntimeArrayCastWrapper* w, ...) {
  va_list args;
  va_start(args, w);
  ForwardSortWith(w, &args);
  va_end(args);
}

int32_t UBound(RuntimeArray* a, int32_t dimension) {
  RuntimeArray* target = AsWrapper(a)->target;
  return target->ops && target->ops->ubound ? target->ops->ubound(target, dimension) : -1;
}

int32_t ElementSize(RuntimeArray* a) {
  RuntimeArray* target = AsWrapper(a)->target;
  return target->ops && target->ops->elementSize ? target->ops->elementSize(target) : 0;
}

void ReleaseTarget(RuntimeArray* a) {
  RuntimeArrayCastWrapper* w = AsWrapper(a);
  RuntimeArray* target = w->target;
  w->target = nullptr;
  w->storage = nullptr;
  RuntimeUnlockArray(target);
}

__attribute__((noinline)) RuntimeArrayOps MakeTable() {
  RuntimeArrayOps t{};
  t.get = reinterpret_cast<void*>(&Get<&RuntimeArrayOps::get>);
  t.getUnchecked = reinterpret_cast<void*>(&Get<&RuntimeArrayOps::getUnchecked>);
  t.set = reinterpret_cast<void*>(&Set<&RuntimeArrayOps::set>);
  t.setUnchecked = reinterpret_cast<void*>(&Set<&RuntimeArrayOps::setUnchecked>);
  t.redim = reinterpret_cast<void*>(&ForwardIndex<&RuntimeArrayOps::redim>);
  t.insert = reinterpret_cast<void*>(&Insert);
  t.remove = reinterpret_cast<void*>(&ForwardIndex<&RuntimeArrayOps::remove>);
  t.sort = reinterpret_cast<void*>(&ForwardArray<&RuntimeArrayOps::sort>);
  t.sortWith = reinterpret_cast<void*>(&SortWith);
  t.indexOf = reinterpret_cast<void*>(&IndexOf);
  t.shuffle = reinterpret_cast<void*>(&ForwardArray<&RuntimeArrayOps::shuffle>);
  t.ubound = &UBound;
  t.releaseStorage = &ReleaseTarget;
  t.elementSize = &ElementSize;
  return t;
}

}  // namespace

const RuntimeArrayOps* CastWrapperTable() {
  static const RuntimeArrayOps table = MakeTable();
  return &table;
}

namespace {

// A new wrapper taking over the caller's reference to the array; kept out of
// the entry itself, whose frame must stay as compiled code made it.
__attribute__((noinline)) RuntimeArray* Wrap(RuntimeArray* array, RuntimeClass* elementClass) {
  auto* w = static_cast<RuntimeArrayCastWrapper*>(calloc(1, sizeof(RuntimeArrayCastWrapper)));
  if (!w) {
    RuntimeUnlockArray(array);
    RaiseArrayOutOfMemory();
    return nullptr;
  }
  w->refCount = 1;
  w->ops = CastWrapperTable();
  w->storage = array->storage;
  w->target = array;
  w->elementClass = elementClass;
  return AsArray(w);
}

}  // namespace

extern "C" RuntimeArray* RuntimeCreateArrayCastWrapper(RuntimeArray* array, RuntimeClass* elementClass) {
  if (!array) return nullptr;
  RuntimeLockArray(array);
  if (!elementClass || array->ops == CastWrapperTable()) return array;
  return Wrap(array, elementClass);
}
