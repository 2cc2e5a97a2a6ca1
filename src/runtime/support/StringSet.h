// A set of strings compared without regard to case: a StringMap whose values are
// all 1, with an iterator over its members in insertion order.
#pragma once

#include "runtime/support/StringMap.h"

class StringSetIterator;

class StringSet {
 public:
  explicit StringSet(uint32_t bucketCount = string_map_detail::kDefaultBucketCount) : mMap(bucketCount) {}

  void Add(const string& key);
  void Remove(const string& key);
  void Clear();
  bool Contains(const string& key) const;

 private:
  friend class StringSetIterator;
  StringMap<unsigned char> mMap;
};

// Wraps one iterator of the set's map; it must not outlive the set.
class StringSetIterator {
 public:
  explicit StringSetIterator(StringSet* set);
  ~StringSetIterator();
  StringSetIterator(const StringSetIterator&) = delete;
  StringSetIterator& operator=(const StringSetIterator&) = delete;

  bool Next();
  string Key() const;

 private:
  StringMapIterator<unsigned char>* mIterator;
};
