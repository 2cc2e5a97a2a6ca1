// The C-callable wrappers of the string map of 32-bit values and of the string
// set: borrowed keys, keys handed back as new references, iteration and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/support/StringMapC.h"

namespace {

// Follows who owns a key as it crosses the C interface. Keys passed in are borrowed, often from a
// temporary string that is gone after the statement, so a container that stores one has to hold a
// reference of its own. Keys that an iterator hands out carry a new reference, which the tests
// release after use; the reference counts of one string show whether the balance holds. The
// callback of ForEach sees keys too, but copies their text and releases nothing.
std::string MapText(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

// Records the keys it sees and stops after `limit` of them.
struct Walk {
  std::vector<std::string> keys;
  uint32_t sum = 0;
  size_t limit = 100;
};

// Returning false stops the walk. The key is recorded before the test, so with limit 1 the first
// call stores one key and then gives 1 < 1, false.
bool Visit(stringStorage* key, uint32_t value, void* data) {
  auto* walk = static_cast<Walk*>(data);
  walk->keys.push_back(MapText(key));
  walk->sum += value;
  return walk->keys.size() < walk->limit;
}

TEST(StringMapC, MapOfULong) {
  StringMapULong* map = NewStringMapULong();
  EXPECT_EQ(map->BucketCount(), 256u);
  // The checks below find the map sharing the record of this UTF-8 key, not a copy: its count
  // rises and the iterator returns the same pointer.
  string dim("Dim", 3, kEncodingUTF8), as("AS"), integer("Integer");
  StringMapULongAdd(map, dim.Storage(), 1);
  StringMapULongAdd(map, as.Storage(), 2);
  StringMapULongAdd(map, integer.Storage(), 3);
  EXPECT_EQ(dim.Storage()->refCount, 2) << "the caller's reference and the map's own";

  EXPECT_EQ(StringMapULongLookup(map, string("dim").Storage()), 1u);
  EXPECT_EQ(StringMapULongLookup(map, string("INTEGER").Storage()), 3u);
  // An absent key and a null key both give 0, so a caller cannot tell them from a stored 0.
  EXPECT_EQ(StringMapULongLookup(map, string("Single").Storage()), 0u);
  EXPECT_EQ(StringMapULongLookup(map, nullptr), 0u);

  Walk all;
  EXPECT_TRUE(StringMapULongForEach(map, &Visit, &all));
  EXPECT_EQ(all.keys.size(), 3u);
  EXPECT_EQ(all.sum, 6u);
  Walk one;
  one.limit = 1;
  EXPECT_FALSE(StringMapULongForEach(map, &Visit, &one));
  EXPECT_EQ(one.keys.size(), 1u);

  StringMapULongIterator* it = NewStringMapULongIterator(map);
  uint32_t value = 0;
  // A new iterator stands before the first entry, so it has no value or key until Next has
  // succeeded.
  EXPECT_FALSE(StringMapULongIteratorValue(it, &value));
  EXPECT_EQ(StringMapULongIteratorKey(it), nullptr);
  ASSERT_TRUE(StringMapULongIteratorNext(it));
  stringStorage* key = StringMapULongIteratorKey(it);
  EXPECT_EQ(key, dim.Storage());
  // The three are dim, the map and this key. Without the release below, the count at the end of
  // the test would not return to 1.
  EXPECT_EQ(key->refCount, 3) << "a new reference for the caller";
  stringStorage::RemoveReference(key);
  // Removes Dim from the map itself. The following Next must land on AS, with value 2, and not
  // skip to Integer.
  StringMapULongIteratorRemoveCurrent(it);
  ASSERT_TRUE(StringMapULongIteratorNext(it));
  EXPECT_TRUE(StringMapULongIteratorValue(it, &value));
  EXPECT_EQ(value, 2u);
  // The iterator goes before its map does.
  DeleteStringMapULongIterator(it);

  StringMapULongRemove(map, string("integer").Storage());
  EXPECT_EQ(StringMapULongLookup(map, string("Dim").Storage()), 0u);
  EXPECT_EQ(StringMapULongLookup(map, string("Integer").Storage()), 0u);
  EXPECT_EQ(StringMapULongLookup(map, string("as").Storage()), 2u);
  DeleteStringMapULong(map);
  EXPECT_EQ(dim.Storage()->refCount, 1);

  // A null map acts as an empty one: the lookup gives 0 and the walk reports that nothing stopped
  // it.
  EXPECT_EQ(StringMapULongLookup(nullptr, dim.Storage()), 0u);
  EXPECT_TRUE(StringMapULongForEach(nullptr, &Visit, &all));
}

TEST(StringMapC, StringSet) {
  StringSet set;
  // ALPHA matches the stored Alpha, so it adds no entry and the first spelling stays, as the walk
  // below shows.
  for (const char* k : {"Alpha", "beta", "ALPHA", "Gamma"}) StringSetAdd(&set, string(k).Storage());
  EXPECT_TRUE(StringSetContains(&set, string("alpha").Storage()));
  EXPECT_FALSE(StringSetContains(&set, string("delta").Storage()));
  StringSetRemove(&set, string("GAMMA").Storage());
  EXPECT_FALSE(StringSetContains(&set, string("Gamma").Storage()));

  StringSetIterator* it = NewStringSetIterator(&set);
  std::vector<std::string> seen;
  stringStorage* key = nullptr;
  // Advances and fetches the key in one call. Each success hands over a reference to release; the
  // failing call sets key to null, so nothing is owed after the loop.
  while (StringSetIteratorNextKey(it, &key)) {
    seen.push_back(MapText(key));
    stringStorage::RemoveReference(key);
  }
  EXPECT_EQ(key, nullptr) << "past the end the out-parameter gets the empty string";
  EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "beta"}));
  DeleteStringSetIterator(it);

  it = NewStringSetIterator(&set);
  // The two-step form does the same as above: Next moves, Key then hands out a reference that also
  // has to be released.
  ASSERT_TRUE(StringSetIteratorNext(it));
  key = StringSetIteratorKey(it);
  EXPECT_EQ(MapText(key), "Alpha");
  stringStorage::RemoveReference(key);
  DeleteStringSetIterator(it);

  // Both iterators are deleted by now, so none stands on an entry that is cleared. The set stays
  // usable and takes new keys afterwards.
  StringSetClear(&set);
  EXPECT_FALSE(StringSetContains(&set, string("beta").Storage()));
  StringSetAdd(&set, string("again").Storage());
  EXPECT_TRUE(StringSetContains(&set, string("AGAIN").Storage()));
}

}  // namespace
