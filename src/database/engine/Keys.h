// The order-preserving keys every tree is sorted by, the collation table for text,
// and key comparison. Keys compare bytewise, unsigned; a prefix sorts first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/engine/Records.h"

namespace vqdb {

// Maps a text byte to the byte that stands for it in keys (dictionary order).
extern const uint8_t kCollation[256];

using Key = std::vector<uint8_t>;

// 0x01, 0x01, the name through the collation table, 0x00.
Key CatalogKey(const uint8_t* name, size_t length);
// A keyless table's key: the row id's bytes, least significant first. The second
// form reuses the buffer's room (a blob's rows are sought one after another).
Key RowIDKey(uint32_t rowID);
void RowIDKey(uint32_t rowID, Key& key);
// The key of a data record of a table with key columns (column ids in key order).
Key RecordKey(const uint8_t* record, size_t length, const uint8_t* keyColumns, size_t keyCount);
// The key of any checked entry of a page of the given type: a branch entry's
// separator, a catalog record's name key, a data record's key (a keyless table's
// row id when keyCount is 0).
Key EntryKey(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns, size_t keyCount);
// The same into a key the caller keeps, so walks over many entries reuse its room.
void EntryKeyInto(Key& out, uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                  size_t keyCount);
// The value bytes of a data record's Long column when it leads the record,
// right after the record's head (as every integer primary key does); nil
// otherwise.
inline const uint8_t* vqdbLeadingLong(const uint8_t* entry, size_t length, uint8_t columnID) {
  return length >= 16 && entry[10] == columnID && entry[11] == kTypeLong ? entry + 12 : nullptr;
}
// A table keyed by one Long column sought by one such value (every lookup by an
// integer primary key): the key part is the stored bytes with the sign bit
// flipped, so the key orders against a data record as two words. The order
// (-1, 0, 1) of the key (given: the part's four bytes as a word) against the
// record, into *order; false when the record holds no such Long. The key column
// usually comes first, right after the record's head: that case is in line (a
// search compares a few records per leaf), a column further on is sought apart.
bool vqdbOrderLongKeyApart(uint32_t given, const uint8_t* entry, size_t length, uint8_t columnID, int* order);
__attribute__((always_inline)) inline bool vqdbOrderLongKey(uint32_t given, const uint8_t* entry, size_t length,
                                                            uint8_t columnID, int* order) {
  const uint8_t* value = vqdbLeadingLong(entry, length, columnID);
  if (!value) return vqdbOrderLongKeyApart(given, entry, length, columnID, order);
  const uint32_t stored = GetU32(value) ^ 0x80000000u;
  *order = given < stored ? -1 : given > stored ? 1 : 0;
  return true;
}
// True when a key of keyLength bytes is one Long part, as above.
inline bool vqdbIsLongKey(const uint8_t* key, size_t keyLength, size_t keyCount) {
  return keyCount == 1 && keyLength == 5 && key[0] == 0x01;
}
// The order (-1, 0, 1) of a key against an entry's key, as vqdbCompareKeys with
// EntryKey gives it, without building the entry's key: the comparison stops at
// the first byte that decides it.
int vqdbCompareWithEntryKey(const uint8_t* key, size_t keyLength, uint32_t pageType, const uint8_t* entry,
                            size_t length, const uint8_t* keyColumns, size_t keyCount);
inline int vqdbCompareWithEntryKey(const Key& key, uint32_t pageType, const uint8_t* entry, size_t length,
                                   const uint8_t* keyColumns, size_t keyCount) {
  return vqdbCompareWithEntryKey(key.data(), key.size(), pageType, entry, length, keyColumns, keyCount);
}
// vqdbCompareKeyPrefix of an entry's key against a filter, the same way. A
// filter of one Long part against a record whose key column leads it is
// compared in line (a lookup by an integer key tests its row so); any other
// pair apart.
int vqdbCompareEntryKeyPrefixApart(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                                   size_t keyCount, const uint8_t* filter, size_t filterLength);
inline int vqdbCompareEntryKeyPrefix(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                                     size_t keyCount, const uint8_t* filter, size_t filterLength) {
  // A Long column's key part is as long as such a filter, so the filter is a
  // prefix of it only when equal.
  if (pageType == kDataLeaf && vqdbIsLongKey(filter, filterLength, keyCount))
    if (const uint8_t* value = vqdbLeadingLong(entry, length, keyColumns[0])) {
      const uint32_t given = GetU32(filter + 1), stored = GetU32(value) ^ 0x80000000u;
      return given < stored ? 1 : given > stored ? -1 : 0;
    }
  return vqdbCompareEntryKeyPrefixApart(pageType, entry, length, keyColumns, keyCount, filter, filterLength);
}
inline int vqdbCompareEntryKeyPrefix(uint32_t pageType, const uint8_t* entry, size_t length,
                                     const uint8_t* keyColumns, size_t keyCount, const Key& filter) {
  return vqdbCompareEntryKeyPrefix(pageType, entry, length, keyColumns, keyCount, filter.data(), filter.size());
}
// The key parts of the first n key columns straight from values; a key column
// without a descriptor contributes 0x00 (NULL).
Key vqdbBuildKeyPrefix(const Value* values, const vqdbFieldDescriptor* fields, size_t fieldCount,
                       const uint8_t* keyColumns, size_t n);

// -1, 0 or 1.
int vqdbCompareKeys(const Key& a, const Key& b);
int vqdbCompareKeys(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength);
// 0 when key begins with filter, else the order of key against filter.
int vqdbCompareKeyPrefix(const Key& key, const Key& filter);

}  // namespace vqdb
