// C-callable wrappers of the string map of 32-bit values and of the string set,
// for code that does not use the templates. Keys are borrowed string records;
// keys handed back are new references that the caller releases.
#pragma once

#include <cstdint>

#include "runtime/support/StringMap.h"
#include "runtime/support/StringSet.h"

typedef StringMap<uint32_t> StringMapULong;
typedef StringMapIterator<uint32_t> StringMapULongIterator;

extern "C" {

// Answers true to go on; the key is borrowed for the call.
typedef bool (*StringMapULongCallback)(stringStorage* key, uint32_t value, void* data);

// A map of 256 buckets.
StringMapULong* NewStringMapULong();
void DeleteStringMapULong(StringMapULong* map);
void StringMapULongAdd(StringMapULong* map, stringStorage* key, uint32_t value);
// The stored value, 0 when the key is absent.
uint32_t StringMapULongLookup(StringMapULong* map, stringStorage* key);
void StringMapULongRemove(StringMapULong* map, stringStorage* key);
bool StringMapULongForEach(StringMapULong* map, StringMapULongCallback callback, void* data);

StringMapULongIterator* NewStringMapULongIterator(StringMapULong* map);
bool StringMapULongIteratorNext(StringMapULongIterator* iterator);
stringStorage* StringMapULongIteratorKey(StringMapULongIterator* iterator);
bool StringMapULongIteratorValue(StringMapULongIterator* iterator, uint32_t* value);
void StringMapULongIteratorRemoveCurrent(StringMapULongIterator* iterator);
void DeleteStringMapULongIterator(StringMapULongIterator* iterator);

void StringSetAdd(StringSet* set, stringStorage* key);
void StringSetRemove(StringSet* set, stringStorage* key);
void StringSetClear(StringSet* set);
bool StringSetContains(StringSet* set, stringStorage* key);

StringSetIterator* NewStringSetIterator(StringSet* set);
bool StringSetIteratorNext(StringSetIterator* iterator);
stringStorage* StringSetIteratorKey(StringSetIterator* iterator);
// Next, then the key it reached (nil past the end) stored into *key without
// releasing what *key held.
bool StringSetIteratorNextKey(StringSetIterator* iterator, stringStorage** key);
void DeleteStringSetIterator(StringSetIterator* iterator);
}
