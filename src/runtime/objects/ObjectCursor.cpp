// The ObjectCursor class: its definition and entry points.
#include "runtime/objects/ObjectCursor.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"

namespace {

// Defines a class whose instances pull objects one at a time from an event handler, and implements
// its entry points. Reading by position and counting both go through objectCursorNextObject, so it
// alone fires the event, appends to the array and marks the end. The array keeps fetch order and
// owns one reference per object until the destructor gives them back. The constructor must have
// run before anything is fetched, read or counted, since those paths use the array without testing
// it.
ObjectCursorObject* AsCursor(RuntimeObject* o) { return reinterpret_cast<ObjectCursorObject*>(o); }

// The runtime fires only NextObject; the others are declared for subclasses.
EventDescriptor gEvents[] = {
    {0, "NextObject", nullptr, "Object", nullptr, 0},       {0, "Remove", nullptr, "Boolean", nullptr, 0},
    {0, "PropertyCount", nullptr, "Integer", nullptr, 0},   {0, "PropertyName", nullptr, "String", nullptr, 0},
    {0, "GetPropertyValue", nullptr, "String", nullptr, 0},
};

typedef RuntimeObject* (*NextObjectHandler)(RuntimeObject* cursor);

}  // namespace

ObjectDefinition* GetObjectCursorDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  definition.className = string("ObjectCursor");
  definition.objectSize = int32_t(sizeof(ObjectCursorObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.markers[0] = 1;
  definition.initializer = VQ_FUNCTION_REF(objectCursorConstructor);
  definition.finalizer = VQ_FUNCTION_REF(objectCursorDestructor);

  static ParameterRecord getItemParameters[] = {{"Value", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  constexpr const TypeReference* element = &kCollectionElementClass;
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Count", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&objectCursorCountGetter),
       "objectCursorCountGetter", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"NextObject",
       element,
       nullptr,
       0,
       VQ_FUNCTION_REF(objectCursorNextObject),
       {},
       kExtendsNone,
       kDescriptorConsole,
       0},
      {"GetItem",
       element,
       getItemParameters,
       CountOf(getItemParameters),
       VQ_FUNCTION_REF(objectCursorGetItem),
       {},
       kExtendsNone,
       kDescriptorConsole,
       0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, CountOf(properties)));
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  ConvertEventDescriptors(&definition, gEvents, CountOf(gEvents));
  // Tells the definition's destructor that getItemParameters is static and must not be freed.
  definition.intrinsic = true;
  return &definition;
}

// Index 0 relies on NextObject being the first row of gEvents; with another row there, the cursor
// would fire that event instead.
const ObjectHook* ObjectCursorNextObjectHook() { return gEvents[0].hook; }

extern "C" {

void objectCursorConstructor(RuntimeObject* cursor) noexcept { AsCursor(cursor)->fetched = new GrowableArray; }

void objectCursorDestructor(RuntimeObject* cursor) noexcept {
  GrowableArray* fetched = AsCursor(cursor)->fetched;
  if (!fetched) return;
  // Cleared before the references go, so a second call, even one made during an unlock, returns at
  // the test above and releases nothing twice.
  AsCursor(cursor)->fetched = nullptr;
  for (int32_t i = 0; i < fetched->Count(); ++i) RuntimeUnlockObject(reinterpret_cast<RuntimeObject*>(fetched->Get(i)));
  delete fetched;
}

RuntimeObject* objectCursorNextObject(RuntimeObject* cursor) noexcept {
  ObjectCursorObject* c = AsCursor(cursor);
  if (!c || c->done) return nullptr;
  auto handler = reinterpret_cast<NextObjectHandler>(GetEventHandler(cursor, ObjectCursorNextObjectHook()));
  RuntimeObject* next = handler ? handler(cursor) : nullptr;
  if (!next) {
    // A cursor without a handler ends here too. The flag stays set, so the handler is not asked
    // again after its first nil.
    c->done = 1;
    return nullptr;
  }
  // This reference belongs to the array; the one that came with the handler's result passes on to
  // the caller.
  RuntimeLockObject(next);
  c->fetched->Append(reinterpret_cast<GrowableArray::Element>(next));
  return next;
}

RuntimeObject* objectCursorGetItem(RuntimeObject* cursor, int32_t n) noexcept {
  ObjectCursorObject* c = AsCursor(cursor);
  if (!c || n <= 0) return nullptr;
  // With 2 objects held and n = 5, this fires the event up to three times; an earlier end gives
  // nil.
  while (c->fetched->Count() < n) {
    RuntimeObject* next = objectCursorNextObject(cursor);
    if (!next) return nullptr;
    // Drops the caller's reference from the fetch; the array's own keeps the object alive.
    RuntimeUnlockObject(next);
  }
  auto* item = reinterpret_cast<RuntimeObject*>(c->fetched->Get(n - 1));
  RuntimeLockObject(item);
  return item;
}

int32_t objectCursorCountGetter(RuntimeObject* cursor, int32_t) noexcept {
  ObjectCursorObject* c = AsCursor(cursor);
  if (!c) return 0;
  while (!c->done) RuntimeUnlockObject(objectCursorNextObject(cursor));
  // Reached only once the handler has answered nil, so the total is final and later counts fire no
  // event.
  return c->fetched->Count();
}
}
