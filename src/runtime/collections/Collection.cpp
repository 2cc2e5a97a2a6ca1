// The Collection class and the empty class CollectionElement.
//
// An entry is taken out of the list before its references are released, so a
// destructor that runs on the release and uses the collection finds it whole.
#include "runtime/collections/Collection.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/variants/Variant.h"

namespace {

// Valid because the RuntimeObject header is the first member of CollectionObject.
CollectionObject* AsCollection(RuntimeObject* self) { return reinterpret_cast<CollectionObject*>(self); }

// Takes a 0-based slot and needs a non-nil entries array; callers first check the position against
// Count or get it from FindKey.
CollectionEntry* EntryAt(CollectionObject* c, int32_t i) {
  return reinterpret_cast<CollectionEntry*>(c->entries->Get(i));
}

// A nil array counts as empty, which keeps the loops and range checks below from reaching EntryAt
// before the first Add.
int32_t Count(CollectionObject* c) { return c->entries ? c->entries->Count() : 0; }

// The 0-based slot of the first entry whose key equals key (case ignored), or -1.
int32_t FindKey(CollectionObject* c, stringStorage* key) {
  string wanted(key);
  // A linear scan in order of addition, so among entries with equal keys the oldest is found.
  for (int32_t i = 0; i < Count(c); ++i) {
    if (string(EntryAt(c, i)->key).Compare(wanted) == 0) return i;
  }
  return -1;
}

// Gives back the two references that collectionAdd took, then the entry itself. The entry must
// already be out of reach of the collection.
void DestroyEntry(CollectionEntry* entry) {
  RuntimeUnlockObject(entry->value);
  stringStorage::RemoveReference(entry->key);
  delete entry;
}

void RemoveSlot(CollectionObject* c, int32_t i) {
  // Fetched before the removal, because afterwards the slot no longer leads to this entry.
  CollectionEntry* entry = EntryAt(c, i);
  c->entries->Remove(i);
  DestroyEntry(entry);
}

// Positions are 1-based: with three entries 1 to 3 pass, while 0 and 4 fail. An empty collection
// rejects every index.
bool InRange(CollectionObject* c, int32_t index) { return index >= 1 && index <= Count(c); }

}  // namespace

extern "C" {

int32_t collectionCount(RuntimeObject* self, int32_t) { return Count(AsCollection(self)); }

RuntimeObject* collectionIdxItem(RuntimeObject* self, int32_t index) {
  CollectionObject* c = AsCollection(self);
  if (!InRange(c, index)) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  RuntimeObject* value = EntryAt(c, index - 1)->value;
  // This reference is for the caller, so the value outlives a later removal of its entry.
  RuntimeLockObject(value);
  return value;
}

RuntimeObject* collectionItem(RuntimeObject* self, stringStorage* key) {
  CollectionObject* c = AsCollection(self);
  int32_t i = FindKey(c, key);
  // An unknown key answers nil without an exception, unlike a bad position. A stored nil value
  // gives the same answer.
  if (i < 0) return nullptr;
  RuntimeObject* value = EntryAt(c, i)->value;
  RuntimeLockObject(value);
  return value;
}

// Makes no search for the key: adding "a" and then "A" leaves two entries, and a lookup of either
// finds the first.
void collectionAdd(RuntimeObject* self, RuntimeObject* value, stringStorage* key) {
  CollectionObject* c = AsCollection(self);
  // Both references belong to the new entry and last until DestroyEntry.
  stringStorage::AddReference(key);
  RuntimeLockObject(value);
  CollectionEntry* entry = new CollectionEntry{key, value};
  if (!c->entries) c->entries = new GrowableArray;
  c->entries->Append(reinterpret_cast<GrowableArray::Element>(entry));
}

void collectionIdxRemove(RuntimeObject* self, int32_t index) {
  CollectionObject* c = AsCollection(self);
  if (!InRange(c, index)) {
    RaiseOutOfBoundsException();
    return;
  }
  RemoveSlot(c, index - 1);
}

void collectionKeyRemove(RuntimeObject* self, stringStorage* key) {
  CollectionObject* c = AsCollection(self);
  int32_t i = FindKey(c, key);
  // Takes out one entry at most, so a later one with an equal key becomes the match. An unknown
  // key is ignored.
  if (i >= 0) RemoveSlot(c, i);
}

void collectionDestructor(RuntimeObject* self) {
  CollectionObject* c = AsCollection(self);
  GrowableArray* entries = c->entries;
  if (!entries) return;
  // Cleared before the releases, so a value's destructor that calls back sees a count of 0 instead
  // of entries half destroyed. The loop goes on through the local pointer.
  c->entries = nullptr;
  for (int32_t i = 0; i < entries->Count(); ++i) {
    DestroyEntry(reinterpret_cast<CollectionEntry*>(entries->Get(i)));
  }
  delete entries;
}

RuntimeClass* RuntimeLookupCollectionClass() {
  return ObjectDefinition::GetRuntimeClass(GetCollectionDefinition());
}
}

ObjectDefinition* GetCollectionDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // Items are Variants, a class known from its getter: the rows below name it
  // after they are made.
  const TypeReference* variant = GetVariantDefinition();
  // The parameter rows are static because the method rows refer to them by pointer; index and key
  // each serve both an Item and a Remove.
  static ParameterRecord index[] = {{"v", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  static ParameterRecord key[] = {{"v", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static ParameterRecord add[] = {{"value", nullptr, 0, 0, 0, 0},
                                  {"key", BuiltinType(kTypeString), 0, 1, 0, 0}};
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Count", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&collectionCount),
       "collectionCount", nullptr, nullptr, 0, 0},
  };
  // Item and Remove each have two rows under one name, told apart by an Integer or a String
  // parameter.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Item", nullptr, index, 1, VQ_FUNCTION_REF(collectionIdxItem)),
      VQ_CONSOLE_METHOD("Item", nullptr, key, 1, VQ_FUNCTION_REF(collectionItem)),
      VQ_CONSOLE_METHOD("Add", nullptr, add, 2, VQ_FUNCTION_REF(collectionAdd)),
      VQ_CONSOLE_METHOD("Remove", nullptr, index, 1, VQ_FUNCTION_REF(collectionIdxRemove)),
      VQ_CONSOLE_METHOD("Remove", nullptr, key, 1, VQ_FUNCTION_REF(collectionKeyRemove)),
  };
  // Fills the type left nil in the row above, before the rows are handed to
  // CompleteBuiltinDefinition.
  add[0].parameterType = variant;
  SetResultType(methods, "Item", variant);
  d.classLookup = VQ_FUNCTION_REF(RuntimeLookupCollectionClass);
  AddRelocEntryWhenRead("RuntimeLookupCollectionClass", reinterpret_cast<void*>(&RuntimeLookupCollectionClass));
  return CompleteBuiltinDefinition(d, "Collection",
                                   {int32_t(sizeof(CollectionObject)), {}, VQ_FUNCTION_REF(collectionDestructor),
                                    properties, CountOf(properties), methods, CountOf(methods)});
}

// Instances are a bare RuntimeObject, with no fields, properties or methods of their own and no
// destructor given.
ObjectDefinition* GetCollectionElementDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  return CompleteBuiltinDefinition(d, "CollectionElement",
                                   {int32_t(sizeof(RuntimeObject)), {}, {}, nullptr, 0, nullptr, 0});
}
