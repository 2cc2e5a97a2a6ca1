// Objects and classes at run time: the object header and the class record that
// compiled code reads by byte offset, and the services that create classes and
// objects, count references, destroy, test types, cast and find event handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct RuntimeClass;
struct RuntimeObject;

typedef void (*ObjectCallback)(RuntimeObject* object);

// The header of every language object; the instance fields follow it.
struct RuntimeObject {
  void* methodTable;        // the class's method table, copied at creation
  RuntimeClass* classPtr;
  struct EventEntry* eventTable;  // the class's table, or a private copy for this object
  int32_t refCount;         // 1 at creation; 0 while the object is being freed
  RuntimeObject* newer;     // neighbours in the live-object list
  RuntimeObject* older;
};

struct MethodEntry {
  void* code;
  stringStorage* signature;
};

struct EventEntry {
  void* vector;  // the handler's code, or 0
  stringStorage* name;
};

struct RuntimeProperty {
  stringStorage* name;  // name "%" type code "%"
  int32_t parameter;    // the field's byte offset for plain fields
  void* getter;
  void* setter;         // 0: read-only
};

struct InterfaceEntry {
  RuntimeClass* interfaceClass;
  int32_t methodCount;
  MethodEntry* methods;
};

// One zero-filled block: this header, the interface entries, then the method,
// event, named-method and property tables.
struct RuntimeClass {
  RuntimeClass* super;
  stringStorage* name;  // the class holds one reference
  RuntimeClass* next;   // the next older class in the class list
  int32_t instanceSize; // header included
  int32_t isAnInterface;
  ObjectCallback initializer;
  ObjectCallback lastRelease;
  ObjectCallback destructor;
  int32_t methodCount;
  MethodEntry* methods;
  int32_t eventCount;
  EventEntry* eventTable;
  int32_t namedMethodCount;
  MethodEntry* namedMethods;
  int32_t propertyCount;
  RuntimeProperty* properties;
  int32_t interfaceCount;

  InterfaceEntry* Interfaces() { return reinterpret_cast<InterfaceEntry*>(this + 1); }
  const InterfaceEntry* Interfaces() const { return reinterpret_cast<const InterfaceEntry*>(this + 1); }
};

// A weak-reference object: its first three instance words.
struct WeakRefObject {
  RuntimeObject header;
  RuntimeObject* nextWeak;
  RuntimeObject* previousWeak;
  RuntimeObject* target;
};

#if defined(__i386__)
static_assert(sizeof(RuntimeObject) == 24, "object header is 24 bytes");
static_assert(offsetof(RuntimeObject, refCount) == 12, "reference count at 12");
static_assert(sizeof(RuntimeClass) == 68, "class record header is 68 bytes");
static_assert(offsetof(RuntimeClass, methodCount) == 32, "method count at 32");
static_assert(offsetof(RuntimeClass, eventTable) == 44, "event table at 44");
static_assert(offsetof(RuntimeClass, properties) == 60, "property table at 60");
static_assert(sizeof(InterfaceEntry) == 12 && sizeof(MethodEntry) == 8 && sizeof(RuntimeProperty) == 16,
              "table entry sizes");
static_assert(offsetof(WeakRefObject, target) == 32, "weak reference target at 32");
#endif

// The plug-in interface calls the same records by other names.
typedef RuntimeObject VORNobjectStruct;
typedef RuntimeClass VORNclassRefStruct;

extern "C" {
RuntimeClass* RuntimeNewClass(RuntimeClass* super, int32_t methodCount, int32_t interfaceCount, int32_t eventCount,
                              int32_t namedMethodCount, int32_t propertyCount);
MethodEntry* RuntimeNewVtable(int32_t n);
RuntimeClass* RuntimeRegisterClass(RuntimeClass* cls);
RuntimeObject* RuntimeNewObject(RuntimeClass* cls);
RuntimeObject* CreateInstance(RuntimeClass* cls);
void RuntimeLockObject(RuntimeObject* object);
void RuntimeUnlockObject(RuntimeObject* object);
void RuntimeLockUnlockObjects(RuntimeObject* newObject, RuntimeObject* oldObject);
int32_t RuntimeObjectIsa(RuntimeObject* object, RuntimeClass* cls);  // 0 or 1
RuntimeObject* RuntimeCheckCast(RuntimeObject* object, RuntimeClass* cls);
MethodEntry* RuntimeLookupInterfaceVtable(RuntimeObject* object, RuntimeClass* interfaceClass);
void RegisterWeakRef(RuntimeObject* weakRef, RuntimeObject* target);
void UnregisterWeakRef(RuntimeObject* weakRef);
RuntimeObject* ResolveWeakRef(RuntimeObject* weakRef);
}

// The handler of the event at this index of the object's event table, or 0. An
// index at or beyond the class's event count has none. Inline: every firing of
// an event looks its handler up again.
inline void* GetEventHandlerAt(RuntimeObject* object, int32_t eventIndex) {
  if (!object || !object->eventTable || !object->classPtr) return nullptr;
  if (eventIndex < 0 || eventIndex >= object->classPtr->eventCount) return nullptr;
  return object->eventTable[eventIndex].vector;
}
RuntimeClass* GetObjectClass(RuntimeObject* object);
void SetObjectFreedHook(ObjectCallback hook);
RuntimeClass* GetClassListHead();
RuntimeObject* GetLiveObjectListHead();
int32_t GetLiveObjectCount();

// Byte size of a class record with these counts.
size_t RuntimeClassBlockSize(int32_t methodCount, int32_t interfaceCount, int32_t eventCount, int32_t namedMethodCount,
                             int32_t propertyCount);

// Called when an object is about to be freed by something other than its own
// release, so that observers holding it without a reference can forget it.
typedef void (*ObjectFreedObserver)(RuntimeObject* object);
void AddObjectFreedObserver(ObjectFreedObserver observer);
