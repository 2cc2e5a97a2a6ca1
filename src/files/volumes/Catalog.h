// The records of a virtual volume's catalogue: the 256-byte item record at the
// start of every item's numbered file, the entry that names an item, and the
// information record of its length and dates.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

constexpr uint32_t kFolderType = 0x666F6C64;  // "fold"
constexpr uint32_t kTempType = 0x74656D70;    // "temp": a folder being created
constexpr uint32_t kAnyType = 0x3F3F3F3F;     // "????"

// Positions in an item's numbered file.
constexpr int32_t kRecordLengthAt = 0;
constexpr int32_t kRecordTypeAt = 8;
constexpr int32_t kRecordParentAt = 12;
constexpr int32_t kRecordCreatedAt = 16;
constexpr int32_t kRecordModifiedAt = 24;
constexpr int32_t kRecordNameAt = 32;
constexpr int32_t kNameFieldSize = 224;
constexpr int32_t kMaxNameBytes = kNameFieldSize - 1;
constexpr int32_t kRecordSize = kRecordNameAt + kNameFieldSize;  // 256: the data or child list follow
constexpr int32_t kChildCountAt = kRecordSize;

// One item: id 0 and type 0 is the empty entry, no item.
struct CatalogEntry {
  uint32_t id = 0;
  string name;
  uint32_t type = 0;

  bool IsEmpty() const { return id == 0 && type == 0; }
  bool IsFolder() const { return type == kFolderType; }
  // A file: any type but none and "fold".
  bool IsFile() const { return type != 0 && type != kFolderType; }
};

struct CatalogInfo {
  CatalogEntry entry;
  double creationDate = 0;      // seconds since 1904-01-01
  double modificationDate = 0;  // seconds since 1904-01-01
  double length = 0;            // data bytes of a file; 4 + 4 * children of a folder
};
