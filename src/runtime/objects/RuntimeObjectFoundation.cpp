// Classes and objects at run time: class records, creation, reference counting,
// the release and destruction order, the pending-free queue, weak references,
// type tests, casts, interface tables and event handlers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/SimpleVector.h"

namespace {

const char kSource[] = "RuntimeObjectFoundation";

RuntimeClass* gClassList = nullptr;
RuntimeObject* gLiveObjects = nullptr;  // newest first
int32_t gLiveObjectCount = 0;
RuntimeObject* gWeakRefs = nullptr;     // most recently registered first
ObjectCallback gObjectFreedHook = nullptr;
SimpleVector<ObjectFreedObserver>* gFreedObservers = nullptr;

// Objects whose last reference went while another object was being freed.
// The queue keeps its storage as it drains: giving it back in steps would ask
// for a new block at each step, and the C library's allocator answers each
// request of a kilobyte or more by first merging every small block freed so
// far, a walk through the heap that grows with the objects just freed.
std::vector<RuntimeObject*>& PendingFrees() {
  static auto* queue = new std::vector<RuntimeObject*>;
  return *queue;
}
bool gFreeing = false;

WeakRefObject* AsWeak(RuntimeObject* o) { return reinterpret_cast<WeakRefObject*>(o); }

// Freed blocks of small objects, kept by size for the next object of that size:
// creating and releasing objects is what compiled code does most. Sanitized
// builds leave every block to the allocator so that stale uses are caught.
struct FreeBlock {
  FreeBlock* next;
};
// Blocks are asked of the C library in the sizes its allocator fills exactly:
// it hands out whole multiples of 16 bytes, one word of each holding the
// size. Rounded to 8 bytes instead, an object of 28 bytes (on i386) would take
// a block of 48, and a large drop of files holds one such object per file.
constexpr size_t kBlockStep = 16, kBlockHeader = sizeof(size_t), kLargestCachedBlock = 256, kBlocksPerSize = 64;
constexpr size_t BlockIndex(size_t size) { return (size + kBlockHeader + kBlockStep - 1) / kBlockStep; }
constexpr size_t BlockBytes(size_t index) { return index * kBlockStep - kBlockHeader; }
FreeBlock* gFreeBlocks[BlockIndex(kLargestCachedBlock) + 1];
uint32_t gFreeBlockCounts[BlockIndex(kLargestCachedBlock) + 1];
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCacheBlocks = false;
#else
constexpr bool kCacheBlocks = true;
#endif

size_t InstanceBytes(const RuntimeClass* cls) {
  return cls->instanceSize > int32_t(sizeof(RuntimeObject)) ? size_t(cls->instanceSize) : sizeof(RuntimeObject);
}

void* AllocateObjectBlock(size_t size) {
  if (size > kLargestCachedBlock) return calloc(1, size);
  size_t index = BlockIndex(size);
  if (kCacheBlocks && gFreeBlocks[index]) {
    FreeBlock* block = gFreeBlocks[index];
    gFreeBlocks[index] = block->next;
    --gFreeBlockCounts[index];
    memset(block, 0, BlockBytes(index));
    return block;
  }
  return calloc(1, BlockBytes(index));
}

void FreeObjectBlock(void* p, size_t size) {
  size_t index = BlockIndex(size);
  if (kCacheBlocks && size <= kLargestCachedBlock && gFreeBlockCounts[index] < kBlocksPerSize) {
    auto* block = static_cast<FreeBlock*>(p);
    block->next = gFreeBlocks[index];
    gFreeBlocks[index] = block;
    ++gFreeBlockCounts[index];
    return;
  }
  free(p);
}

void LinkLiveObject(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, 0, "objToAdd");
    return;
  }
  o->newer = nullptr;
  o->older = gLiveObjects;
  if (gLiveObjects) gLiveObjects->newer = o;
  gLiveObjects = o;
}

void UnlinkLiveObject(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, 0, "objToRemove");
    return;
  }
  if (o->newer) o->newer->older = o->older;
  else if (gLiveObjects == o) gLiveObjects = o->older;
  if (o->older) o->older->newer = o->newer;
  o->newer = o->older = nullptr;
}

// Runs the callbacks of one kind from the object's class up to the root.
template <typename Pick>
void RunUpward(RuntimeObject* o, Pick pick) {
  for (RuntimeClass* c = o->classPtr; c; c = c->super)
    if (ObjectCallback cb = pick(c)) cb(o);
}

// Initializers run from the root class down.
void RunInitializers(RuntimeClass* c, RuntimeObject* o) {
  if (!c) return;
  RunInitializers(c->super, o);
  if (c->initializer) c->initializer(o);
}

void UnlinkWeakRef(RuntimeObject* weak) {
  WeakRefObject* w = AsWeak(weak);
  if (w->previousWeak) AsWeak(w->previousWeak)->nextWeak = w->nextWeak;
  else if (gWeakRefs == weak) gWeakRefs = w->nextWeak;
  if (w->nextWeak) AsWeak(w->nextWeak)->previousWeak = w->previousWeak;
  w->nextWeak = w->previousWeak = nullptr;
}

void FreeObject(RuntimeObject* o) {
  RunUpward(o, [](RuntimeClass* c) { return c->destructor; });
  if (gObjectFreedHook) gObjectFreedHook(o);
  if (gFreedObservers)
    for (uint32_t i = 0; i < gFreedObservers->size(); ++i) gFreedObservers->mItems[i](o);
  // Weak references to the object are cleared; a weak-reference object that is
  // itself freed while registered leaves the list, so the list never holds freed memory.
  for (RuntimeObject* w = gWeakRefs; w;) {
    RuntimeObject* next = AsWeak(w)->nextWeak;
    if (AsWeak(w)->target == o || w == o) {
      AsWeak(w)->target = nullptr;
      UnlinkWeakRef(w);
    }
    w = next;
  }
  if (o->classPtr && o->eventTable && o->eventTable != o->classPtr->eventTable) free(o->eventTable);
  UnlinkLiveObject(o);
  FreeObjectBlock(o, o->classPtr ? InstanceBytes(o->classPtr) : sizeof(RuntimeObject));
  --gLiveObjectCount;
}

void DestroyObject(RuntimeObject* o) {
  o->refCount = 1;
  for (RuntimeClass* c = o->classPtr; c; c = c->super) {
    if (!c->lastRelease) continue;
    c->lastRelease(o);
    if (o->refCount > 1) {  // the callback kept a reference: the object lives on
      --o->refCount;
      return;
    }
  }
  o->refCount = 0;
  if (gFreeing) {
    PendingFrees().push_back(o);
    return;
  }
  gFreeing = true;
  FreeObject(o);
  std::vector<RuntimeObject*>& queue = PendingFrees();
  while (!queue.empty()) {
    RuntimeObject* next = queue.back();
    queue.pop_back();
    FreeObject(next);
  }
  gFreeing = false;
}

}  // namespace

size_t RuntimeClassBlockSize(int32_t methodCount, int32_t interfaceCount, int32_t eventCount, int32_t namedMethodCount,
                             int32_t propertyCount) {
  return sizeof(RuntimeClass) + sizeof(InterfaceEntry) * size_t(interfaceCount) +
         sizeof(MethodEntry) * size_t(methodCount) + sizeof(EventEntry) * size_t(eventCount) +
         sizeof(MethodEntry) * size_t(namedMethodCount) + sizeof(RuntimeProperty) * size_t(propertyCount);
}

extern "C" RuntimeClass* RuntimeNewClass(RuntimeClass* super, int32_t methodCount, int32_t interfaceCount,
                                         int32_t eventCount, int32_t namedMethodCount, int32_t propertyCount) {
  if (methodCount < 0 || interfaceCount < 0 || eventCount < 0 || namedMethodCount < 0 || propertyCount < 0) {
    RaiseNilObjectException();
    return nullptr;
  }
  size_t size = RuntimeClassBlockSize(methodCount, interfaceCount, eventCount, namedMethodCount, propertyCount);
  auto* c = static_cast<RuntimeClass*>(calloc(1, size));
  if (!c) {
    RaiseNilObjectException();
    return nullptr;
  }
  auto* tables = reinterpret_cast<uint8_t*>(c->Interfaces() + interfaceCount);
  c->methods = reinterpret_cast<MethodEntry*>(tables);
  c->eventTable = reinterpret_cast<EventEntry*>(c->methods + methodCount);
  c->namedMethods = reinterpret_cast<MethodEntry*>(c->eventTable + eventCount);
  c->properties = reinterpret_cast<RuntimeProperty*>(c->namedMethods + namedMethodCount);
  c->methodCount = methodCount;
  c->interfaceCount = interfaceCount;
  c->eventCount = eventCount;
  c->namedMethodCount = namedMethodCount;
  c->propertyCount = propertyCount;
  if (super) {
    // A subclass's tables begin with its super's entries at the same indexes. A
    // count below the super's is reported; then only what fits is copied.
    auto copy = [](void* to, const void* from, int32_t mine, int32_t base, size_t entry, const char* condition) {
      if (mine < base) ReportFailedAssertion(kSource, 0, condition);
      int32_t n = mine < base ? mine : base;
      if (n > 0) memcpy(to, from, entry * size_t(n));
    };
    copy(c->methods, super->methods, methodCount, super->methodCount, sizeof(MethodEntry),
         "out->methodCount >= base->methodCount");
    copy(c->Interfaces(), super->Interfaces(), interfaceCount, super->interfaceCount, sizeof(InterfaceEntry),
         "out->interfaceCount >= base->interfaceCount");
    copy(c->eventTable, super->eventTable, eventCount, super->eventCount, sizeof(EventEntry),
         "out->eventCount >= base->eventCount");
    copy(c->properties, super->properties, propertyCount, super->propertyCount, sizeof(RuntimeProperty),
         "out->propertyCount >= base->propertyCount");
    int32_t named = namedMethodCount < super->namedMethodCount ? namedMethodCount : super->namedMethodCount;
    if (named > 0) memcpy(c->namedMethods, super->namedMethods, sizeof(MethodEntry) * size_t(named));
  }
  c->super = super;
  c->next = gClassList;
  gClassList = c;
  return c;
}

extern "C" MethodEntry* RuntimeNewVtable(int32_t n) {
  if (n <= 0) return nullptr;
  auto* table = static_cast<MethodEntry*>(calloc(size_t(n), sizeof(MethodEntry)));
  if (!table) RaiseNilObjectException();
  return table;
}

extern "C" RuntimeClass* RuntimeRegisterClass(RuntimeClass* cls) {
  RuntimeClass* previous = gClassList;
  if (!cls) {
    ReportFailedAssertion(kSource, 0, "it");
    return previous;
  }
  // A class already on the list (RuntimeNewClass pushes its classes) stays where
  // it is: pushing it again would link it to itself.
  for (RuntimeClass* c = gClassList; c; c = c->next)
    if (c == cls) return previous;
  cls->next = gClassList;
  gClassList = cls;
  return previous;
}

extern "C" RuntimeObject* RuntimeNewObject(RuntimeClass* cls) {
  if (!cls) {
    RaiseNilObjectException();
    return nullptr;
  }
  if (cls->isAnInterface) ReportFailedAssertion(kSource, 0, "!parent->isAnInterface");
  auto* o = static_cast<RuntimeObject*>(AllocateObjectBlock(InstanceBytes(cls)));
  if (!o) {
    RaiseNilObjectException();
    return nullptr;
  }
  ++gLiveObjectCount;
  LinkLiveObject(o);
  o->classPtr = cls;
  o->methodTable = cls->methods;
  o->eventTable = cls->eventTable;
  o->refCount = 1;
  RunInitializers(cls, o);
  return o;
}

extern "C" RuntimeObject* CreateInstance(RuntimeClass* cls) { return RuntimeNewObject(cls); }

extern "C" void RuntimeLockObject(RuntimeObject* object) {
  if (object && object->refCount != 0) ++object->refCount;
}

extern "C" void RuntimeUnlockObject(RuntimeObject* object) {
  if (object && object->refCount > 0 && --object->refCount == 0) DestroyObject(object);
}

extern "C" void RuntimeLockUnlockObjects(RuntimeObject* newObject, RuntimeObject* oldObject) {
  if (newObject == oldObject) return;
  RuntimeLockObject(newObject);
  RuntimeUnlockObject(oldObject);
}

extern "C" int32_t RuntimeObjectIsa(RuntimeObject* object, RuntimeClass* cls) {
  if (!object) return 0;
  if (!cls) return 1;
  RuntimeClass* own = object->classPtr;
  if (!own) return 0;
  if (cls->isAnInterface) {
    const InterfaceEntry* entries = own->Interfaces();
    for (int32_t i = 0; i < own->interfaceCount; ++i)
      if (entries[i].interfaceClass == cls) return 1;
    return 0;
  }
  for (RuntimeClass* c = own; c; c = c->super)
    if (c == cls) return 1;
  return 0;
}

extern "C" RuntimeObject* RuntimeCheckCast(RuntimeObject* object, RuntimeClass* cls) {
  if (!object) return nullptr;
  if (!cls) return object;
  bool ok = RuntimeObjectIsa(object, cls) != 0;
  if (!ok && cls->super && object->classPtr) {
    string ole("OLEObject");
    ok = string(object->classPtr->name).Compare(ole) == 0 && string(cls->super->name).Compare(ole) == 0;
  }
  if (!ok) {
    RaiseIllegalCastException();
    return nullptr;
  }
  RuntimeLockObject(object);
  return object;
}

extern "C" MethodEntry* RuntimeLookupInterfaceVtable(RuntimeObject* object, RuntimeClass* interfaceClass) {
  if (!object || !interfaceClass) {
    RaiseNilObjectException();
    return nullptr;
  }
  RuntimeClass* own = object->classPtr;
  if (interfaceClass->isAnInterface && own) {
    InterfaceEntry* entries = own->Interfaces();
    for (int32_t i = 0; i < own->interfaceCount; ++i)
      if (entries[i].interfaceClass == interfaceClass) return entries[i].methods;
  }
  RaiseIllegalCastException();
  return nullptr;
}

extern "C" void RegisterWeakRef(RuntimeObject* weakRef, RuntimeObject* target) {
  if (!weakRef || !target) return;
  WeakRefObject* w = AsWeak(weakRef);
  if (w->target) UnregisterWeakRef(weakRef);  // registered at most once while linked
  w->target = target;
  w->nextWeak = gWeakRefs;
  w->previousWeak = nullptr;
  if (gWeakRefs) AsWeak(gWeakRefs)->previousWeak = weakRef;
  gWeakRefs = weakRef;
}

extern "C" void UnregisterWeakRef(RuntimeObject* weakRef) {
  if (!weakRef || !AsWeak(weakRef)->target) return;
  AsWeak(weakRef)->target = nullptr;
  UnlinkWeakRef(weakRef);
}

extern "C" RuntimeObject* ResolveWeakRef(RuntimeObject* weakRef) {
  if (!weakRef) return nullptr;
  RuntimeObject* target = AsWeak(weakRef)->target;
  RuntimeLockObject(target);
  return target;
}

RuntimeClass* GetObjectClass(RuntimeObject* object) { return object ? object->classPtr : nullptr; }
void SetObjectFreedHook(ObjectCallback hook) { gObjectFreedHook = hook; }
RuntimeClass* GetClassListHead() { return gClassList; }
RuntimeObject* GetLiveObjectListHead() { return gLiveObjects; }
int32_t GetLiveObjectCount() { return gLiveObjectCount; }

void AddObjectFreedObserver(ObjectFreedObserver observer) {
  if (!gFreedObservers) gFreedObservers = new SimpleVector<ObjectFreedObserver>(0);
  gFreedObservers->Append(observer);
}
