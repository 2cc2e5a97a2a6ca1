// The built-in database's file format: a 64-byte header, then 8192-byte pages of
// an 18-byte page header and an 8174-byte data area of entries laid back to back.
// Every number is big-endian. These are the layout constants, the big-endian
// accessors and the checks every header and page passes before the engine uses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/support/ByteReader.h"

namespace vqdb {

constexpr uint32_t kMagic = 0xFEEDDBDB;
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 64;
constexpr size_t kPageSize = 8192;
constexpr size_t kPageHeaderSize = 18;
constexpr size_t maxRecordBlockLength = kPageSize - kPageHeaderSize;  // 8174
constexpr size_t kEntryHeadSize = 6;
constexpr uint32_t kNoPage = 0xFFFFFFFF;

// The limits of what the format can hold, checked where tables, columns and
// values enter, before anything is written.
// A record names its column by one byte.
constexpr size_t kMaxColumns = 256;
// A branch entry is a 12-byte head and its separator, a whole key. A branch
// page must hold its empty first separator and two others, or a split of it
// could leave a page with no room to divide: the tree would then grow past any
// depth it can be read back at.
constexpr size_t kBranchEntryHeadSize = 12;
constexpr size_t kMaxKeyLength = (maxRecordBlockLength - kBranchEntryHeadSize) / 2 - kBranchEntryHeadSize;
// A date is stored as three 16-bit numbers, year, month and day, and a time as
// hour, minute and second. Each field takes every value its 16 bits hold, as
// files and programs have always written them (a month 13 or an hour 24 reads
// back as written); a value past them is refused, never stored as its low 16
// bits.
struct DateTimeFieldRange {
  const char* name;
  int64_t low;
  int64_t high;
};
constexpr DateTimeFieldRange kDateFieldRanges[3] = {{"year", 0, 65535}, {"month", 0, 65535}, {"day", 0, 65535}};
constexpr DateTimeFieldRange kTimeFieldRanges[3] = {{"hour", 0, 65535}, {"minute", 0, 65535}, {"second", 0, 65535}};

// Page types.
constexpr uint32_t kBranchPage = 0x0001BEEF;
constexpr uint32_t kCatalogLeaf = 0xBEEF0002;
constexpr uint32_t kDataLeaf = 0xBEEF0003;

// Entry status bytes.
constexpr uint8_t kLive = 'A';
constexpr uint8_t kDeleted = 'D';

// Header field offsets.
enum : size_t {
  kHeaderMagic = 0,
  kHeaderVersion = 4,
  kHeaderGeneration = 8,
  kHeaderFlag = 12,
  kHeaderNextRowID = 16,
  kHeaderCatalogRoot = 20,
};

// Page header field offsets.
enum : size_t {
  kPageType = 0,
  kPageTree = 4,
  kPageGeneration = 8,
  kPageLink = 12,
  kPageUsed = 16,
};

// Column type codes stored in records.
enum : uint8_t {
  kTypeShort = 2,
  kTypeLong = 3,
  kTypeText = 5,
  kTypeSingle = 6,
  kTypeDouble = 7,
  kTypeDate = 8,
  kTypeTime = 9,
  kTypeBoolean = 12,
  kTypeBinary = 14,
  kTypeLongText = 15,
  kTypeLongBinary = 16,
};
// The types whose value is the id of a long value stored apart from the row.
inline bool IsBlobType(uint8_t type) { return type == kTypeLongText || type == kTypeLongBinary; }

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetU24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutU24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// The file header's fields.
struct Header {
  uint32_t magic = kMagic;
  uint32_t version = kVersion;
  uint32_t generation = 0;
  uint32_t flag = 0;
  uint32_t nextRowID = 0;
  uint32_t catalogRoot = 0;
};

// Reads the header's fields from n bytes; false (with the reason) when they are
// too few or the magic or version is wrong. The flag is the caller's to judge.
bool ParseHeader(const uint8_t* bytes, size_t n, Header& out, std::string& why);
// The 64 bytes of a header: its fields, then zeros.
void EncodeHeader(const Header& header, uint8_t out[kHeaderSize]);

// The value bytes of a column by its type code: 0 for an unknown type,
// kLengthPrefixed for text and binary (a 4-byte length, then the bytes).
constexpr uint8_t kLengthPrefixed = 0xFF;
constexpr std::array<uint8_t, 256> ValueSizes() {
  std::array<uint8_t, 256> sizes{};
  sizes[kTypeShort] = 2;
  sizes[kTypeLong] = sizes[kTypeSingle] = sizes[kTypeLongText] = sizes[kTypeLongBinary] = 4;
  sizes[kTypeDouble] = 8;
  sizes[kTypeDate] = sizes[kTypeTime] = 6;
  sizes[kTypeBoolean] = 1;
  sizes[kTypeText] = sizes[kTypeBinary] = kLengthPrefixed;
  return sizes;
}
inline constexpr std::array<uint8_t, 256> kValueSizes = ValueSizes();

// The number of value bytes of a column of the given type that follow the type
// byte at value (for text and binary, the 4-byte length and the bytes), or -1 when
// the type is unknown or the value does not fit in the `available` bytes. Inline:
// every page check and column search calls it once per column.
inline long ColumnValueSize(uint8_t type, const uint8_t* value, size_t available) {
  size_t size = kValueSizes[type];
  if (size == kLengthPrefixed) {
    uint32_t length;
    if (!ByteReader(value, available).ReadU32BE(length) || length > available - 4) return -1;
    size = 4 + size_t(length);
  } else if (size == 0) {
    return -1;
  }
  return size <= available ? long(size) : -1;
}

// Checks a page image before the engine uses it: a known page type, `used` at
// most 8174, entries that tile the used bytes exactly, each at least its head and
// of a known status, and each entry's own layout (a catalog record's name length,
// a branch entry's child inside the file, a data record's columns ending exactly
// at its end). pageCount bounds child page numbers. False with the reason otherwise.
// With offsets, a page that passes leaves there the offset of each entry in its
// data area, in order.
bool CheckPage(const uint8_t* image, uint32_t pageCount, std::string& why,
               std::vector<uint16_t>* offsets = nullptr);

// The entries of a checked page, in order.
class EntryWalk {
 public:
  explicit EntryWalk(const uint8_t* image)
      : m_data(image + kPageHeaderSize), m_used(GetU16(image + kPageUsed)) {}
  bool AtEnd() const { return m_offset >= m_used; }
  const uint8_t* Entry() const { return m_data + m_offset; }
  size_t Offset() const { return m_offset; }
  uint16_t Length() const { return GetU16(Entry()); }
  void Next() { m_offset += Length(); }

 private:
  const uint8_t* m_data;
  size_t m_used;
  size_t m_offset = 0;
};

}  // namespace vqdb
