// Building and comparing keys.
#include "database/engine/Keys.h"

#include <algorithm>
#include <cstring>

#include "database/engine/Format.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace vqdb {

namespace {

// Room a new key starts with: most keys fit, so building one allocates once
// instead of growing byte by byte.
constexpr size_t kKeyRoom = 32;

// The key parts are written to a sink: a key being built, or a comparison
// against a key already built that stops at the first byte that decides it.
// Put answers false once the sink needs no more bytes.
struct KeyBuilder {
  Key& key;
  bool Put(uint8_t byte) {
    key.push_back(byte);
    return true;
  }
  bool Put(const uint8_t* bytes, size_t n) {
    key.insert(key.end(), bytes, bytes + n);
    return true;
  }
};

// Compares a given key with the key the parts spell, byte by byte, as
// vqdbCompareKeys does. With prefix, the given key (a filter) matches every key
// that begins with it.
class KeyComparer {
 public:
  KeyComparer(const uint8_t* key, size_t n, bool prefix) : m_key(key), m_size(n), m_prefix(prefix) {}
  bool Put(uint8_t byte) {
    if (m_at == m_size) return Decide(m_prefix ? 0 : -1);
    if (m_key[m_at] != byte) return Decide(m_key[m_at] < byte ? -1 : 1);
    ++m_at;
    return true;
  }
  // Byte by byte: the parts are a few bytes long, shorter than a call to memcmp.
  bool Put(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!Put(bytes[i])) return false;
    return true;
  }
  // The order of the given key against the spelled one once every part is in.
  int Order() const {
    if (m_decided) return m_order;
    return m_at < m_size ? 1 : 0;
  }

 private:
  bool Decide(int order) {
    m_order = order;
    m_decided = true;
    return false;
  }
  const uint8_t* m_key;
  size_t m_size;
  size_t m_at = 0;
  bool m_prefix;
  bool m_decided = false;
  int m_order = 0;
};

template <typename Sink>
bool AppendText(Sink& sink, const uint8_t* bytes, size_t length) {
  if (!sink.Put(0x01)) return false;
  for (size_t i = 0; i < length; ++i)
    if (!sink.Put(kCollation[bytes[i]])) return false;
  return sink.Put(0x00);
}

// Big-endian bytes with the top bit inverted: signed numbers in unsigned order.
template <typename Sink>
bool AppendSigned(Sink& sink, const uint8_t* bigEndian, size_t n) {
  return sink.Put(0x01) && sink.Put(bigEndian[0] ^ 0x80) && sink.Put(bigEndian + 1, n - 1);
}

// IEEE bytes: a negative number's bytes all inverted, a positive one's top bit.
template <typename Sink>
bool AppendFloat(Sink& sink, const uint8_t* bigEndian, size_t n) {
  if (!sink.Put(0x01)) return false;
  bool negative = bigEndian[0] & 0x80;
  for (size_t i = 0; i < n; ++i)
    if (!sink.Put(negative ? uint8_t(~bigEndian[i]) : i == 0 ? bigEndian[0] ^ 0x80 : bigEndian[i])) return false;
  return true;
}

// One key part from a column's stored bytes (type 0: NULL).
template <typename Sink>
bool AppendPart(Sink& sink, uint8_t type, const uint8_t* stored, uint32_t length) {
  switch (type) {
    case 0: return sink.Put(0x00);
    case kTypeShort: return AppendSigned(sink, stored, 2);
    case kTypeLong:
    case kTypeLongText:
    case kTypeLongBinary: return AppendSigned(sink, stored, 4);
    case kTypeText:
    case kTypeBinary: return AppendText(sink, stored, length);
    case kTypeSingle: return AppendFloat(sink, stored, 4);
    case kTypeDouble: return AppendFloat(sink, stored, 8);
    case kTypeDate:
    case kTypeTime: return sink.Put(0x01) && sink.Put(stored, 6);
    case kTypeBoolean: return sink.Put(0x01) && sink.Put(stored[0]);
    default: ReportFailedAssertion("Common/vqdbThumb", __LINE__, "0"); return false;
  }
}

// A value's stored (big-endian) bytes, as a record would hold them.
void StoreValue(uint8_t type, const Value& v, uint8_t out[8]) {
  switch (type) {
    case kTypeShort: PutU16(out, uint16_t(v.i16)); break;
    case kTypeLong: PutU32(out, uint32_t(v.i32)); break;
    case kTypeLongText:
    case kTypeLongBinary: PutU32(out, v.blobID); break;
    case kTypeSingle: {
      uint32_t bits;
      memcpy(&bits, &v.single, 4);
      PutU32(out, bits);
      break;
    }
    case kTypeDouble: {
      uint64_t bits;
      memcpy(&bits, &v.dbl, 8);
      PutU32(out, uint32_t(bits >> 32));
      PutU32(out + 4, uint32_t(bits));
      break;
    }
    case kTypeDate:
    case kTypeTime:
      for (int i = 0; i < 3; ++i) PutU16(out + 2 * i, v.dateTime[i]);
      break;
    case kTypeBoolean: out[0] = v.boolean ? 1 : 0; break;
    default: break;
  }
}

}  // namespace

Key CatalogKey(const uint8_t* name, size_t length) {
  Key key;
  key.reserve(length + 3);
  KeyBuilder sink{key};
  sink.Put(0x01);
  AppendText(sink, name, length);
  return key;
}

Key RowIDKey(uint32_t rowID) {
  Key key;
  RowIDKey(rowID, key);
  return key;
}

void RowIDKey(uint32_t rowID, Key& key) {
  key.resize(4);
  key[0] = uint8_t(rowID);
  key[1] = uint8_t(rowID >> 8);
  key[2] = uint8_t(rowID >> 16);
  key[3] = uint8_t(rowID >> 24);
}

namespace {

template <typename Sink>
void AppendRecordKey(Sink& sink, const uint8_t* record, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  for (size_t i = 0; i < keyCount; ++i) {
    FoundColumn column;
    vqdbFindColumn(record, length, keyColumns[i], column);
    if (!AppendPart(sink, column.type, column.value, column.length)) return;
  }
}

template <typename Sink>
void AppendEntryKey(Sink& sink, uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                    size_t keyCount) {
  switch (pageType) {
    case kBranchPage: sink.Put(entry + 12, length - 12); break;
    case kCatalogLeaf:
      if (sink.Put(0x01)) AppendText(sink, entry + 18, length - 18);
      break;
    case kDataLeaf:
      if (keyCount) {
        AppendRecordKey(sink, entry, length, keyColumns, keyCount);
      } else {
        const uint8_t* id = entry + 6;
        const uint8_t reversed[4] = {id[3], id[2], id[1], id[0]};
        sink.Put(reversed, 4);
      }
      break;
    default: ReportFailedAssertion("Common/vqdbThumb", __LINE__, "0"); break;
  }
}

}  // namespace

Key RecordKey(const uint8_t* record, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  Key key;
  key.reserve(kKeyRoom);
  KeyBuilder sink{key};
  AppendRecordKey(sink, record, length, keyColumns, keyCount);
  return key;
}

void EntryKeyInto(Key& out, uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                  size_t keyCount) {
  // A record keyed by one Long column that leads it (every integer primary
  // key): the part's five bytes at once, as AppendSigned spells them.
  const uint8_t* value = nullptr;
  if (pageType == kDataLeaf && keyCount == 1) value = vqdbLeadingLong(entry, length, keyColumns[0]);
  if (value) {
    out.resize(5);
    out[0] = 0x01;
    out[1] = value[0] ^ 0x80;
    out[2] = value[1];
    out[3] = value[2];
    out[4] = value[3];
    return;
  }
  out.clear();
  KeyBuilder sink{out};
  AppendEntryKey(sink, pageType, entry, length, keyColumns, keyCount);
}

Key EntryKey(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  Key key;
  key.reserve(kKeyRoom);
  EntryKeyInto(key, pageType, entry, length, keyColumns, keyCount);
  return key;
}

bool vqdbOrderLongKeyApart(uint32_t given, const uint8_t* entry, size_t length, uint8_t columnID, int* order) {
  FoundColumn column;
  vqdbFindColumn(entry, length, columnID, column);
  if (column.type != kTypeLong) return false;
  const uint32_t stored = GetU32(column.value) ^ 0x80000000u;
  *order = given < stored ? -1 : given > stored ? 1 : 0;
  return true;
}

int vqdbCompareWithEntryKey(const uint8_t* key, size_t keyLength, uint32_t pageType, const uint8_t* entry,
                            size_t length, const uint8_t* keyColumns, size_t keyCount) {
  int order;
  if (pageType == kDataLeaf && vqdbIsLongKey(key, keyLength, keyCount) &&
      vqdbOrderLongKey(GetU32(key + 1), entry, length, keyColumns[0], &order))
    return order;
  KeyComparer sink(key, keyLength, false);
  AppendEntryKey(sink, pageType, entry, length, keyColumns, keyCount);
  return sink.Order();
}

int vqdbCompareEntryKeyPrefixApart(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                                   size_t keyCount, const uint8_t* filter, size_t filterLength) {
  // A Long column's key part is as long as such a filter, so the filter is a
  // prefix of it only when equal.
  int order;
  if (pageType == kDataLeaf && vqdbIsLongKey(filter, filterLength, keyCount) &&
      vqdbOrderLongKey(GetU32(filter + 1), entry, length, keyColumns[0], &order))
    return -order;
  KeyComparer sink(filter, filterLength, true);
  AppendEntryKey(sink, pageType, entry, length, keyColumns, keyCount);
  return -sink.Order();
}

Key vqdbBuildKeyPrefix(const Value* values, const vqdbFieldDescriptor* fields, size_t fieldCount,
                       const uint8_t* keyColumns, size_t n) {
  Key key;
  key.reserve(kKeyRoom);
  KeyBuilder sink{key};
  for (size_t i = 0; i < n; ++i) {
    const vqdbFieldDescriptor* field = nullptr;
    for (size_t f = 0; f < fieldCount && !field; ++f)
      if (fields[f].columnID == keyColumns[i]) field = &fields[f];
    if (!field) {
      sink.Put(0x00);
      continue;
    }
    const Value& v = values[field->valueIndex];
    uint8_t stored[8] = {};
    StoreValue(field->type, v, stored);
    bool text = field->type == kTypeText || field->type == kTypeBinary;
    AppendPart(sink, field->type, text ? v.bytes : stored, v.length);
  }
  return key;
}

int vqdbCompareKeys(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
  size_t n = std::min(aLength, bLength);
  int c = n ? memcmp(a, b, n) : 0;
  if (c) return c < 0 ? -1 : 1;
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

int vqdbCompareKeys(const Key& a, const Key& b) { return vqdbCompareKeys(a.data(), a.size(), b.data(), b.size()); }

int vqdbCompareKeyPrefix(const Key& key, const Key& filter) {
  size_t n = std::min(key.size(), filter.size());
  int c = n ? memcmp(key.data(), filter.data(), n) : 0;
  if (c) return c < 0 ? -1 : 1;
  return key.size() >= filter.size() ? 0 : -1;
}

}  // namespace vqdb
