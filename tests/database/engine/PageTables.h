// Tables made of one data leaf each, written through the page interface the way
// the trees above will: a catalog leaf (page 0) with one catalog record per table,
// records of a keyless table sorted by their reversed row ids. Enough structure
// for transactions, crashes and the checker to work on real pages.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Keys.h"
#include "database/engine/Records.h"

namespace page_tables {

using namespace vqdb;

// Inserts an entry into a page in key order; false when the page is full or a
// page operation failed.
inline bool InsertSorted(vqdbFile& db, uint32_t pageNumber, std::vector<uint8_t> entry, const Key& key) {
  vqdbRecordTracking* page = db.GetPage(pageNumber);
  if (!page) return false;
  uint8_t* image = page->Image();
  uint32_t type = GetU32(image + kPageType);
  size_t used = GetU16(image + kPageUsed);
  if (used + entry.size() > maxRecordBlockLength || !db.MarkDirty(page)) {
    db.ReleasePage(page);
    return false;
  }
  size_t at = 0;
  for (EntryWalk walk(image); !walk.AtEnd(); walk.Next()) {
    if (vqdbCompareKeys(EntryKey(type, walk.Entry(), walk.Length(), nullptr, 0), key) > 0) break;
    at = walk.Offset() + walk.Length();
  }
  entry[2] = kLive;
  PutU24(entry.data() + 3, db.Generation() & 0xFFFFFF);
  uint8_t* data = image + kPageHeaderSize;
  memmove(data + at + entry.size(), data + at, used - at);
  memcpy(data + at, entry.data(), entry.size());
  PutU16(image + kPageUsed, uint16_t(used + entry.size()));
  db.ReleasePage(page);
  return true;
}

// A new table: a data leaf of its own and its catalog record. Its root, or kNoPage.
inline uint32_t AddTable(vqdbFile& db, const std::string& name) {
  uint32_t root = db.NewRootPage(kDataLeaf);
  if (root == kNoPage) return kNoPage;
  std::vector<uint8_t> entry(18 + name.size());
  PutU16(entry.data(), uint16_t(entry.size()));
  PutU32(entry.data() + 6, db.NextRowID());
  PutU32(entry.data() + 10, root);
  PutU32(entry.data() + 14, uint32_t(name.size()));
  memcpy(entry.data() + 18, name.data(), name.size());
  Key key = CatalogKey(entry.data() + 18, name.size());
  return InsertSorted(db, db.CatalogRoot(), std::move(entry), key) ? root : kNoPage;
}

// The engine's new database: the catalog leaf and the leaves of the three system
// tables, committed.
inline std::unique_ptr<vqdbFile> CreateDatabase(const std::string& path, vqdbFileSystem& fs, vqdbError& error) {
  auto db = vqdbFile::Create(path, error, fs);
  if (!db) return nullptr;
  for (const char* name : {"sys$tables", "sys$fields", "sys$blob"}) {
    if (AddTable(*db, name) == kNoPage) {
      error = db->LastError();
      return nullptr;
    }
  }
  if (!db->Commit()) {
    error = db->LastError();
    return nullptr;
  }
  return db;
}

// A row of one binary column (id 1) holding the payload.
inline bool InsertRow(vqdbFile& db, uint32_t leaf, uint32_t rowID, const std::string& payload) {
  Value value;
  value.bytes = reinterpret_cast<const uint8_t*>(payload.data());
  value.length = uint32_t(payload.size());
  vqdbFieldDescriptor field{1, kTypeBinary, 0};
  std::vector<uint8_t> record = vqdbBuildRecord(&field, 1, &value);
  PutU32(record.data() + 6, rowID);
  return InsertSorted(db, leaf, std::move(record), RowIDKey(rowID));
}

// Marks a live row deleted by this transaction; false when absent or on failure.
inline bool DeleteRow(vqdbFile& db, uint32_t leaf, uint32_t rowID) {
  vqdbRecordTracking* page = db.GetPage(leaf);
  if (!page) return false;
  bool done = false;
  for (EntryWalk walk(page->Image()); !walk.AtEnd() && !done; walk.Next()) {
    if (GetU32(walk.Entry() + 6) != rowID || walk.Entry()[2] != kLive) continue;
    if (!db.MarkDirty(page)) break;
    uint8_t* entry = page->Image() + kPageHeaderSize + walk.Offset();
    entry[2] = kDeleted;
    PutU24(entry + 3, db.Generation() & 0xFFFFFF);
    done = true;
  }
  db.ReleasePage(page);
  return done;
}

// Every live row of every table: table name → row id → payload. False when a
// page cannot be read.
using Content = std::map<std::string, std::map<uint32_t, std::string>>;
inline bool ReadRows(vqdbFile& db, uint32_t pageNumber, std::map<uint32_t, std::string>& rows, int depth = 0) {
  vqdbRecordTracking* page = db.GetPage(pageNumber);
  if (!page || depth > 16) return false;
  bool ok = true;
  bool branch = GetU32(page->Image() + kPageType) == kBranchPage;
  for (EntryWalk walk(page->Image()); ok && !walk.AtEnd(); walk.Next()) {
    if (branch) {
      ok = ReadRows(db, GetU32(walk.Entry() + 8), rows, depth + 1);
    } else if (walk.Entry()[2] == kLive) {
      FoundColumn column;
      vqdbFindColumn(walk.Entry(), walk.Length(), 1, column);
      rows[GetU32(walk.Entry() + 6)] = std::string(reinterpret_cast<const char*>(column.value), column.length);
    }
  }
  db.ReleasePage(page);
  return ok;
}

inline bool ReadContent(vqdbFile& db, Content& out) {
  out.clear();
  vqdbRecordTracking* catalog = db.GetPage(db.CatalogRoot());
  if (!catalog) return false;
  bool ok = true;
  for (EntryWalk walk(catalog->Image()); ok && !walk.AtEnd(); walk.Next()) {
    if (walk.Entry()[2] != kLive) continue;
    std::string name(reinterpret_cast<const char*>(walk.Entry() + 18), walk.Length() - 18);
    ok = ReadRows(db, GetU32(walk.Entry() + 10), out[name]);
  }
  db.ReleasePage(catalog);
  return ok;
}

}  // namespace page_tables
