// The C-callable wrappers: each borrows its key record for the call and forwards
// to the template. A nil map, set or iterator does nothing and answers nothing.
#include "runtime/support/StringMapC.h"

namespace {

// Carries the C callback and its data through ForEach's single data pointer. It can live on the
// caller's stack because the walk ends before StringMapULongForEach returns.
struct ForEachAdapter {
  StringMapULongCallback callback;
  void* data;
};

// The lent record stays valid even if the callback removes this entry, since ForEach holds its own
// copy of the key.
bool CallAdapter(const string& key, uint32_t value, void* data) {
  auto* adapter = static_cast<ForEachAdapter*>(data);
  return adapter->callback(key.Storage(), value, adapter->data);
}

}  // namespace

StringMapULong* NewStringMapULong() { return new StringMapULong(256); }
// Also deletes the iterators still registered with the map, so their pointers must not be used or
// deleted afterwards.
void DeleteStringMapULong(StringMapULong* map) { delete map; }

// Adding "Foo" with 1 and then "FOO" with 2 leaves one entry, spelled "Foo", holding 2.
void StringMapULongAdd(StringMapULong* map, stringStorage* key, uint32_t value) {
  if (map) map->AddEntry(string(key), value);
}

// GetEntry leaves value alone on a miss, so a stored 0 and an absent key look the same.
uint32_t StringMapULongLookup(StringMapULong* map, stringStorage* key) {
  uint32_t value = 0;
  if (map) map->GetEntry(string(key), value);
  return value;
}

void StringMapULongRemove(StringMapULong* map, stringStorage* key) {
  if (map) map->Remove(string(key));
}

// False means only that the callback stopped the walk; a nil map or callback counts as a finished
// one.
bool StringMapULongForEach(StringMapULong* map, StringMapULongCallback callback, void* data) {
  if (!map || !callback) return true;
  ForEachAdapter adapter{callback, data};
  return map->ForEach(&CallAdapter, &adapter);
}

StringMapULongIterator* NewStringMapULongIterator(StringMapULong* map) { return NewStringMapIterator(map); }
bool StringMapULongIteratorNext(StringMapULongIterator* iterator) { return iterator && iterator->Next(); }

stringStorage* StringMapULongIteratorKey(StringMapULongIterator* iterator) {
  return iterator ? iterator->Key().ExtractStringStorage() : nullptr;
}

bool StringMapULongIteratorValue(StringMapULongIterator* iterator, uint32_t* value) {
  return iterator && value && iterator->Value(*value);
}

// With a, b, c and the iterator on b, the next Next reaches c; until then there is no current key
// or value.
void StringMapULongIteratorRemoveCurrent(StringMapULongIterator* iterator) {
  if (iterator) iterator->RemoveCurrent();
}

void DeleteStringMapULongIterator(StringMapULongIterator* iterator) { delete iterator; }

void StringSetAdd(StringSet* set, stringStorage* key) {
  if (set) set->Add(string(key));
}

void StringSetRemove(StringSet* set, stringStorage* key) {
  if (set) set->Remove(string(key));
}

void StringSetClear(StringSet* set) {
  if (set) set->Clear();
}

bool StringSetContains(StringSet* set, stringStorage* key) { return set && set->Contains(string(key)); }

StringSetIterator* NewStringSetIterator(StringSet* set) { return new StringSetIterator(set); }
bool StringSetIteratorNext(StringSetIterator* iterator) { return iterator && iterator->Next(); }

stringStorage* StringSetIteratorKey(StringSetIterator* iterator) {
  return iterator ? iterator->Key().ExtractStringStorage() : nullptr;
}

// *key is overwritten even when the move fails, so the caller must first release any reference it
// held.
bool StringSetIteratorNextKey(StringSetIterator* iterator, stringStorage** key) {
  bool moved = StringSetIteratorNext(iterator);
  if (key) *key = StringSetIteratorKey(iterator);
  return moved;
}

void DeleteStringSetIterator(StringSetIterator* iterator) { delete iterator; }
