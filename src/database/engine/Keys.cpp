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

// The parts are written into room made once, not appended byte by byte.
uint8_t* Grow(Key& key, size_t n) {
  size_t at = key.size();
  key.resize(at + n);
  return key.data() + at;
}

void AppendText(Key& key, const uint8_t* bytes, size_t length) {
  uint8_t* out = Grow(key, length + 2);
  *out++ = 0x01;
  for (size_t i = 0; i < length; ++i) *out++ = kCollation[bytes[i]];
  *out = 0x00;
}

// Big-endian bytes with the top bit inverted: signed numbers in unsigned order.
void AppendSigned(Key& key, const uint8_t* bigEndian, size_t n) {
  uint8_t* out = Grow(key, n + 1);
  out[0] = 0x01;
  out[1] = bigEndian[0] ^ 0x80;
  memcpy(out + 2, bigEndian + 1, n - 1);
}

// IEEE bytes: a negative number's bytes all inverted, a positive one's top bit.
void AppendFloat(Key& key, const uint8_t* bigEndian, size_t n) {
  key.push_back(0x01);
  bool negative = bigEndian[0] & 0x80;
  for (size_t i = 0; i < n; ++i) key.push_back(negative ? uint8_t(~bigEndian[i]) : i == 0 ? bigEndian[0] ^ 0x80 : bigEndian[i]);
}

// One key part from a column's stored bytes (type 0: NULL).
void AppendPart(Key& key, uint8_t type, const uint8_t* stored, uint32_t length) {
  switch (type) {
    case 0: key.push_back(0x00); break;
    case kTypeShort: AppendSigned(key, stored, 2); break;
    case kTypeLong:
    case kTypeLongText:
    case kTypeLongBinary: AppendSigned(key, stored, 4); break;
    case kTypeText:
    case kTypeBinary: AppendText(key, stored, length); break;
    case kTypeSingle: AppendFloat(key, stored, 4); break;
    case kTypeDouble: AppendFloat(key, stored, 8); break;
    case kTypeDate:
    case kTypeTime:
      key.push_back(0x01);
      key.insert(key.end(), stored, stored + 6);
      break;
    case kTypeBoolean:
      key.push_back(0x01);
      key.push_back(stored[0]);
      break;
    default: ReportFailedAssertion("Common/vqdbThumb", __LINE__, "0"); break;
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
  key.push_back(0x01);
  AppendText(key, name, length);
  return key;
}

Key RowIDKey(uint32_t rowID) {
  return Key{uint8_t(rowID), uint8_t(rowID >> 8), uint8_t(rowID >> 16), uint8_t(rowID >> 24)};
}

namespace {

void AppendRecordKey(Key& key, const uint8_t* record, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  for (size_t i = 0; i < keyCount; ++i) {
    FoundColumn column;
    vqdbFindColumn(record, length, keyColumns[i], column);
    AppendPart(key, column.type, column.value, column.length);
  }
}

}  // namespace

Key RecordKey(const uint8_t* record, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  Key key;
  key.reserve(kKeyRoom);
  AppendRecordKey(key, record, length, keyColumns, keyCount);
  return key;
}

void EntryKeyInto(Key& out, uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns,
                  size_t keyCount) {
  out.clear();
  switch (pageType) {
    case kBranchPage: out.assign(entry + 12, entry + length); break;
    case kCatalogLeaf:
      out.push_back(0x01);
      AppendText(out, entry + 18, length - 18);
      break;
    case kDataLeaf:
      if (keyCount) {
        AppendRecordKey(out, entry, length, keyColumns, keyCount);
      } else {
        uint32_t rowID = GetU32(entry + 6);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(rowID >> shift));
      }
      break;
    default: ReportFailedAssertion("Common/vqdbThumb", __LINE__, "0"); break;
  }
}

Key EntryKey(uint32_t pageType, const uint8_t* entry, size_t length, const uint8_t* keyColumns, size_t keyCount) {
  Key key;
  key.reserve(kKeyRoom);
  EntryKeyInto(key, pageType, entry, length, keyColumns, keyCount);
  return key;
}

Key vqdbBuildKeyPrefix(const Value* values, const vqdbFieldDescriptor* fields, size_t fieldCount,
                       const uint8_t* keyColumns, size_t n) {
  Key key;
  key.reserve(kKeyRoom);
  for (size_t i = 0; i < n; ++i) {
    const vqdbFieldDescriptor* field = nullptr;
    for (size_t f = 0; f < fieldCount && !field; ++f)
      if (fields[f].columnID == keyColumns[i]) field = &fields[f];
    if (!field) {
      key.push_back(0x00);
      continue;
    }
    const Value& v = values[field->valueIndex];
    uint8_t stored[8] = {};
    StoreValue(field->type, v, stored);
    bool text = field->type == kTypeText || field->type == kTypeBinary;
    AppendPart(key, field->type, text ? v.bytes : stored, v.length);
  }
  return key;
}

namespace {

// Compares a key with the bytes of another key as they are produced, part by
// part, without building that key: the search compares a sought key with a few
// records of every page it passes.
class KeyMatch {
 public:
  KeyMatch(const uint8_t* key, size_t length) : m_key(key), m_length(length) {}
  // False once the order is known (Order()).
  bool Byte(uint8_t b) {
    if (m_at == m_length) return Decide(-1);
    if (m_key[m_at] != b) return Decide(m_key[m_at] < b ? -1 : 1);
    ++m_at;
    return true;
  }
  bool Bytes(const uint8_t* bytes, size_t n) {
    size_t common = std::min(n, m_length - m_at);
    const uint8_t* key = m_key + m_at;
    for (size_t i = 0; i < common; ++i)
      if (key[i] != bytes[i]) return Decide(key[i] < bytes[i] ? -1 : 1);
    m_at += common;
    return common == n || Decide(-1);
  }
  // A key part as AppendPart builds it.
  bool Part(uint8_t type, const uint8_t* stored, uint32_t length) {
    switch (type) {
      case 0: return Byte(0x00);
      case kTypeShort: return Byte(0x01) && Byte(stored[0] ^ 0x80) && Byte(stored[1]);
      case kTypeLong:
      case kTypeLongText:
      case kTypeLongBinary: return Byte(0x01) && Byte(stored[0] ^ 0x80) && Bytes(stored + 1, 3);
      case kTypeText:
      case kTypeBinary:
        if (!Byte(0x01)) return false;
        for (uint32_t i = 0; i < length; ++i)
          if (!Byte(kCollation[stored[i]])) return false;
        return Byte(0x00);
      case kTypeSingle:
      case kTypeDouble: {
        uint8_t part[9];
        size_t n = type == kTypeSingle ? 4 : 8;
        bool negative = stored[0] & 0x80;
        part[0] = 0x01;
        for (size_t i = 0; i < n; ++i) part[1 + i] = negative ? uint8_t(~stored[i]) : i == 0 ? stored[0] ^ 0x80 : stored[i];
        return Bytes(part, n + 1);
      }
      case kTypeDate:
      case kTypeTime: return Byte(0x01) && Bytes(stored, 6);
      case kTypeBoolean: return Byte(0x01) && Byte(stored[0]);
      default: {
        // As building the key would (it reports the unknown type).
        Key built;
        AppendPart(built, type, stored, length);
        return Bytes(built.data(), built.size());
      }
    }
  }
  // Once every part matched: the key is greater when bytes of it are left.
  int Order() const { return m_decided ? m_order : m_at < m_length ? 1 : 0; }

 private:
  bool Decide(int order) {
    m_order = order;
    m_decided = true;
    return false;
  }
  const uint8_t* m_key;
  size_t m_length;
  size_t m_at = 0;
  int m_order = 0;
  bool m_decided = false;
};

}  // namespace

int vqdbCompareKeyWithRecord(const uint8_t* key, size_t keyLength, const uint8_t* record, size_t length,
                             const uint8_t* keyColumns, size_t keyCount) {
  KeyMatch match(key, keyLength);
  for (size_t i = 0; i < keyCount; ++i) {
    FoundColumn column;
    vqdbFindColumn(record, length, keyColumns[i], column);
    if (!match.Part(column.type, column.value, column.length)) break;
  }
  return match.Order();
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
