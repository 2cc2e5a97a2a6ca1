// Data records: building one from typed values and finding a column in one.
// A record is [entry head][row id][columns], each column [id][type][value]; a NULL
// column is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/engine/Format.h"

namespace vqdb {

// One column's value in host form. Text and binary values point at their bytes.
struct Value {
  union {
    int16_t i16;
    int32_t i32;
    float single;
    double dbl;
    uint16_t dateTime[3];  // year, month, day or hour, minute, second
    uint8_t boolean;
    uint32_t blobID;
  };
  const uint8_t* bytes = nullptr;  // types 5 and 14
  uint32_t length = 0;
  Value() : dbl(0) {}
};

// Where a column's value lies: column id, type and the index of its value.
struct vqdbFieldDescriptor {
  uint8_t columnID;
  uint8_t type;
  uint32_t valueIndex;
};

// The record for the descriptors in order: entry length, four zero bytes for status
// and stamp, four zero bytes for the row id (both filled at insertion), then one
// column per descriptor; a descriptor of a type that cannot be stored adds nothing.
std::vector<uint8_t> vqdbBuildRecord(const vqdbFieldDescriptor* fields, size_t count, const Value* values);

// A column found in a record.
struct FoundColumn {
  uint8_t type = 0;             // 0: absent
  const uint8_t* value = nullptr;  // the stored bytes (after the length for 5 and 14)
  uint32_t length = 0;          // value bytes
};

// Finds column id in a record of the given length (whose columns were checked
// when its page was loaded); false when the record's columns do not parse.
// Inline: every key comparison of a search calls it.
__attribute__((always_inline)) inline bool vqdbFindColumn(const uint8_t* record, size_t length, uint8_t columnID,
                                                         FoundColumn& out) {
  out = FoundColumn();
  if (length < 10) return false;
  size_t at = 10;
  while (length - at >= 2) {  // id, type, value
    const uint8_t id = record[at], type = record[at + 1];
    const long size = ColumnValueSize(type, record + at + 2, length - at - 2);
    if (size < 0) return false;
    if (id == columnID) {
      out.type = type;
      out.value = record + at + 2;
      out.length = uint32_t(size);
      if (type == kTypeText || type == kTypeBinary) {
        out.value += 4;
        out.length -= 4;
      }
      return true;
    }
    at += 2 + size_t(size);
  }
  return at == length;
}

// Reads a found column's value into host form.
Value ColumnValue(const FoundColumn& column);

}  // namespace vqdb
