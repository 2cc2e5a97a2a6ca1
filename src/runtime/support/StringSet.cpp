// The string set and its iterator, forwarding to the map underneath.
#include "runtime/support/StringSet.h"

// Adding a member again only rewrites its 1; its first spelling and place in the order stay.
void StringSet::Add(const string& key) { mMap.AddEntry(key, 1); }
void StringSet::Remove(const string& key) { mMap.Remove(key); }
void StringSet::Clear() { mMap.Clear(); }
bool StringSet::Contains(const string& key) const { return mMap.HasEntry(key); }

StringSetIterator::StringSetIterator(StringSet* set) : mIterator(NewStringMapIterator(set ? &set->mMap : nullptr)) {}
// The map's destructor deletes its registered iterators too, so running this after it would delete
// mIterator twice.
StringSetIterator::~StringSetIterator() { delete mIterator; }
bool StringSetIterator::Next() { return mIterator->Next(); }
string StringSetIterator::Key() const { return mIterator->Key(); }
