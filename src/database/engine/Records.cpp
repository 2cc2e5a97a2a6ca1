// Building and reading data records.
#include "database/engine/Records.h"

#include <cstring>

#include "database/engine/Format.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace vqdb {

namespace {

// The stored value bytes of a column, or -1 for a type that cannot be stored.
long StoredSize(uint8_t type, const Value& v) {
  // These sizes have to equal what PutValue writes for the same type, since vqdbBuildRecord
  // allocates by them. Text of 5 bytes takes 9: a four-byte length, then the bytes.
  switch (type) {
    case kTypeShort: return 2;
    case kTypeLong:
    case kTypeSingle:
    case kTypeLongText:
    case kTypeLongBinary: return 4;
    case kTypeDouble: return 8;
    case kTypeDate:
    case kTypeTime: return 6;
    case kTypeBoolean: return 1;
    case kTypeText:
    case kTypeBinary: return 4 + long(v.length);
    default: return -1;
  }
}

// Writes the value at p and returns the position just past it. The default branch takes every type
// not listed as length-prefixed bytes, so the caller must first drop those StoredSize rejects.
uint8_t* PutValue(uint8_t* p, uint8_t type, const Value& v) {
  switch (type) {
    case kTypeShort: PutU16(p, uint16_t(v.i16)); return p + 2;
    case kTypeLong: PutU32(p, uint32_t(v.i32)); return p + 4;
    case kTypeLongText:
    case kTypeLongBinary: PutU32(p, v.blobID); return p + 4;
    case kTypeSingle: {
      uint32_t bits;
      memcpy(&bits, &v.single, 4);
      PutU32(p, bits);
      return p + 4;
    }
    case kTypeDouble: {
      uint64_t bits;
      memcpy(&bits, &v.dbl, 8);
      // The high word goes first, and ColumnValue joins the halves in that order: 1.0 is stored as
      // the words 0x3FF00000 and 0.
      PutU32(p, uint32_t(bits >> 32));
      PutU32(p + 4, uint32_t(bits));
      return p + 8;
    }
    case kTypeDate:
    case kTypeTime:
      for (int i = 0; i < 3; ++i) PutU16(p + 2 * i, v.dateTime[i]);
      return p + 6;
    case kTypeBoolean: *p = v.boolean ? 1 : 0; return p + 1;
    default:  // text and binary
      PutU32(p, v.length);
      if (v.length) memcpy(p + 4, v.bytes, v.length);
      return p + 4 + v.length;
  }
}

}  // namespace

// Works in two passes, one to add up the size and one to fill. A Long and a 3-byte text give 10 +
// (2 + 4) + (2 + 4 + 3) = 25 bytes.
std::vector<uint8_t> vqdbBuildRecord(const vqdbFieldDescriptor* fields, size_t count, const Value* values) {
  size_t size = 10;
  for (size_t i = 0; i < count; ++i) {
    long stored = StoredSize(fields[i].type, values[fields[i].valueIndex]);
    if (stored >= 0) size += 2 + size_t(stored);
  }
  std::vector<uint8_t> record(size, 0);
  // An entry's length is 16 bits; the caller refuses records past a page (2006)
  // before they reach a page, so only the low bits of an oversized one are kept here.
  PutU16(record.data(), uint16_t(size));
  uint8_t* p = record.data() + 10;
  for (size_t i = 0; i < count; ++i) {
    const Value& v = values[fields[i].valueIndex];
    // Skips the same descriptors as the sizing pass; otherwise p would run past the buffer.
    if (StoredSize(fields[i].type, v) < 0) continue;
    *p++ = fields[i].columnID;
    *p++ = fields[i].type;
    p = PutValue(p, fields[i].type, v);
  }
  if (size_t(p - record.data()) != size) ReportFailedAssertion("Common/vqdbThumb", __LINE__, "offset == size");
  return record;
}

// The inverse of PutValue. Text and binary are not copied: the result points into the record, so
// it is good only while those bytes stay in place. Their length already excludes the four-byte
// prefix, which vqdbFindColumn took off. A type not listed gives the zero a new Value starts with.
Value ColumnValue(const FoundColumn& c) {
  Value v;
  switch (c.type) {
    case kTypeShort: v.i16 = int16_t(GetU16(c.value)); break;
    case kTypeLong: v.i32 = int32_t(GetU32(c.value)); break;
    case kTypeLongText:
    case kTypeLongBinary: v.blobID = GetU32(c.value); break;
    case kTypeSingle: {
      uint32_t bits = GetU32(c.value);
      memcpy(&v.single, &bits, 4);
      break;
    }
    case kTypeDouble: {
      uint64_t bits = uint64_t(GetU32(c.value)) << 32 | GetU32(c.value + 4);
      memcpy(&v.dbl, &bits, 8);
      break;
    }
    case kTypeDate:
    case kTypeTime:
      for (int i = 0; i < 3; ++i) v.dateTime[i] = GetU16(c.value + 2 * i);
      break;
    case kTypeBoolean: v.boolean = c.value[0]; break;
    case kTypeText:
    case kTypeBinary:
      v.bytes = c.value;
      v.length = c.length;
      break;
    default: break;
  }
  return v;
}

}  // namespace vqdb
