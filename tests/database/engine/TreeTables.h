// User tables for the tree tests: a table stored under its id with its key columns
// described in "sys$fields" (so the checker orders its leaves by them), records of
// an integer key column 0 and a binary column 1, and page helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Keys.h"
#include "database/engine/PageTables.h"
#include "database/engine/TableTree.h"

namespace tree_tables {

using namespace vqdb;

inline const uint8_t kFieldsKey[] = {0, 2};

// Describes column `index` of table `id` in "sys$fields"; keyPosition 0: no key.
inline bool DescribeColumn(vqdbFile& db, int32_t id, int32_t index, uint8_t type, int16_t keyPosition) {
  std::string name = "c" + std::to_string(index);
  Value values[5];
  values[0].i32 = id;
  values[1].i32 = index;
  values[2].bytes = reinterpret_cast<const uint8_t*>(name.data());
  values[2].length = uint32_t(name.size());
  values[3].i16 = type;
  values[4].i16 = keyPosition;
  vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeLong, 1}, {2, kTypeText, 2}, {4, kTypeShort, 3},
                                  {5, kTypeShort, 4}};
  std::vector<uint8_t> record = vqdbBuildRecord(fields, keyPosition ? 5 : 4, values);
  return vqdbInsertRecord(db, "sys$fields", record, kFieldsKey, 2, true);
}

// A user table stored as its id whose key columns are the first keyCount columns
// of the given types.
inline bool CreateUserTable(vqdbFile& db, int32_t id, const std::vector<uint8_t>& types, size_t keyCount) {
  if (!db.CreateTable(std::to_string(id))) return false;
  for (size_t i = 0; i < types.size(); ++i)
    if (!DescribeColumn(db, id, int32_t(i), types[i], int16_t(i < keyCount ? i + 1 : 0))) return false;
  return true;
}

// A record of key column 0 (a 32-bit integer) and binary column 1: 22 + payload
// bytes in all.
inline std::vector<uint8_t> Row(int32_t key, const std::string& bytes) {
  Value values[2];
  values[0].i32 = key;
  values[1].bytes = reinterpret_cast<const uint8_t*>(bytes.data());
  values[1].length = uint32_t(bytes.size());
  vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeBinary, 1}};
  return vqdbBuildRecord(fields, 2, values);
}

inline std::vector<uint8_t> Row(int32_t key, size_t payload, char fill = 'x') {
  return Row(key, std::string(payload, fill));
}

inline Key IntKey(int32_t key) {
  Value value;
  value.i32 = key;
  vqdbFieldDescriptor field{0, kTypeLong, 0};
  const uint8_t column = 0;
  return vqdbBuildKeyPrefix(&value, &field, 1, &column, 1);
}

// The page's used bytes and entries' lengths and keys (column 0 of data records).
struct PageView {
  uint32_t type = 0;
  uint32_t tree = 0;
  size_t used = 0;
  std::vector<Key> keys;
  std::vector<uint32_t> children;  // branch pages
};

inline PageView ViewPage(vqdbFile& db, uint32_t number) {
  PageView view;
  vqdbRecordTracking* page = db.GetPage(number);
  if (!page) return view;
  const uint8_t column = 0;
  view.type = GetU32(page->Image() + kPageType);
  view.tree = GetU32(page->Image() + kPageTree);
  view.used = GetU16(page->Image() + kPageUsed);
  for (EntryWalk walk(page->Image()); !walk.AtEnd(); walk.Next()) {
    view.keys.push_back(EntryKey(view.type, walk.Entry(), walk.Length(), &column, 1));
    if (view.type == kBranchPage) view.children.push_back(GetU32(walk.Entry() + 8));
  }
  db.ReleasePage(page);
  return view;
}

// The root page of a stored table, from its catalog record.
inline uint32_t RootOf(vqdbFile& db, const std::string& table) {
  vqdbTableCursor catalog(db, nullptr, nullptr, nullptr, 0);
  while (catalog.Next()) {
    const uint8_t* record = catalog.CurrentEntry();
    std::string name(reinterpret_cast<const char*>(record + 18), catalog.CurrentLength() - 18);
    if (record[2] == kLive && name == table) return GetU32(record + 10);
  }
  return kNoPage;
}

}  // namespace tree_tables
