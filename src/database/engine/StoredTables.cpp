// The stored tables over the trees: finding a table in the catalog by name,
// creating one, the kept insertion cursor, inserting a record with its key check,
// and the scan of the rows that share their first key columns.
#include <cstring>

#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"
#include "runtime/strings/UStr.h"

using namespace vqdb;

// Turns a table name into a cursor over that table's rows, and uses such cursors to insert and
// scan. The name is looked up in the catalog tree, and the catalog cursor left standing on the
// found record becomes the parent that gives the table cursor its root page. Insertions reuse one
// kept cursor, which is good only while the table, the key columns and the count of catalog
// changes stay as they were.
std::string vqdbFoldedName(const std::string& name) {
  std::string folded(name);
  for (char& c : folded) c = char(FoldNameByte(uint8_t(c)));
  return folded;
}

// Returns the cursor still standing on the live record, since the caller reads the root page
// through it, or null when the name has none.
std::unique_ptr<vqdbTableCursor> vqdbFile::SeekCatalog(const std::string& name) {
  auto catalog = std::make_unique<vqdbTableCursor>(*this, nullptr, nullptr, nullptr, 0);
  const Key key = CatalogKey(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  if (!catalog->Seek(key)) return nullptr;
  // The records of the name's key lie together, deleted versions among them.
  while (catalog->Next()) {
    const uint8_t* record = catalog->CurrentEntry();
    const size_t length = catalog->CurrentLength();
    if (length < 18 || CatalogKey(record + 18, length - 18) != key) return nullptr;
    // An equal key is not taken as proof of an equal name, so the stored bytes, which start at 18,
    // are compared as well.
    if (record[2] == kLive && length - 18 == name.size() && memcmp(record + 18, name.data(), name.size()) == 0)
      return catalog;
  }
  return nullptr;
}

std::unique_ptr<vqdbTableCursor> vqdbFile::OpenTableCursor(const std::string& name, const vqdbKeyFilter* filter,
                                                           const uint8_t* keyColumns, size_t n) {
  std::unique_ptr<vqdbTableCursor> catalog = SeekCatalog(name);
  if (!catalog) {
    // The map of folded names is rebuilt only when the catalog changed since it was filled.
    if (m_foldedNamesChanges != m_catalogChanges) {
      m_foldedNames.clear();
      vqdbTableCursor walk(*this, nullptr, nullptr, nullptr, 0);
      while (walk.Next()) {
        const uint8_t* record = walk.CurrentEntry();
        const size_t length = walk.CurrentLength();
        if (record[2] != kLive || length < 18) continue;
        const std::string stored(reinterpret_cast<const char*>(record + 18), length - 18);
        m_foldedNames.emplace(vqdbFoldedName(stored), stored);
      }
      // The change count is not yet noted here, so the next lookup builds the map again instead of
      // trusting half of it.
      if (walk.Failed()) return nullptr;
      m_foldedNamesChanges = m_catalogChanges;
    }
    auto stored = m_foldedNames.find(vqdbFoldedName(name));
    // A stored spelling equal to the name was already sought above without success.
    if (stored == m_foldedNames.end() || stored->second == name) return nullptr;
    catalog = SeekCatalog(stored->second);
    if (!catalog) return nullptr;
  }
  return std::make_unique<vqdbTableCursor>(*this, std::move(catalog), filter, keyColumns, n);
}

bool vqdbFile::CreateTable(const std::string& name) {
  uint32_t root = NewRootPage(kDataLeaf);
  return root != kNoPage && AddCatalogRecord(root, name);
}

bool vqdbFile::AddCatalogRecord(uint32_t root, const std::string& name) {
  std::vector<uint8_t> record(18 + name.size());
  PutU16(record.data(), uint16_t(record.size()));
  vqdbStampEntry(*this, record.data(), kLive);
  // This id also becomes the tree number: a table cursor reads it from offset 6 of its parent's
  // record.
  PutU32(record.data() + 6, NextRowID());
  PutU32(record.data() + 10, root);
  PutU32(record.data() + 14, uint32_t(name.size()));
  memcpy(record.data() + 18, name.data(), name.size());
  return InsertCatalogRecord(std::move(record));
}

bool vqdbFile::InsertCatalogRecord(std::vector<uint8_t> record) {
  // The vector's own size is tested, because the length written in the record's first two bytes
  // wraps for a very long name.
  if (record.size() < 18 || record.size() > maxRecordBlockLength) return false;
  vqdbTableCursor catalog(*this, nullptr, nullptr, nullptr, 0);
  return catalog.Seek(CatalogKey(record.data() + 18, record.size() - 18)) &&
         catalog.Insert(record.data(), record.size());
}

std::unique_ptr<vqdbTableCursor> vqdbFile::TakeInsertCursor(const std::string& table, const uint8_t* keyColumns,
                                                              size_t n) {
  if (m_insertCursor && m_insertCatalogChanges == m_catalogChanges && m_insertTable == table &&
      m_insertKeyColumns.size() == n && (n == 0 || memcmp(m_insertKeyColumns.data(), keyColumns, n) == 0))
    return std::move(m_insertCursor);
  // A kept cursor that does not fit is dropped, not held for a later call.
  m_insertCursor.reset();
  return nullptr;
}

void vqdbFile::KeepInsertCursor(std::unique_ptr<vqdbTableCursor> cursor, const std::string& table,
                                const uint8_t* keyColumns, size_t n) {
  cursor->LetGo();
  m_insertCursor = std::move(cursor);
  if (m_insertTable != table) m_insertTable = table;
  if (m_insertKeyColumns.size() != n || (n && memcmp(m_insertKeyColumns.data(), keyColumns, n) != 0))
    m_insertKeyColumns.assign(keyColumns, keyColumns + n);
  // Read after the insertion, so catalog changes counted during it do not void the cursor.
  m_insertCatalogChanges = m_catalogChanges;
}

bool vqdbInsertRecord(vqdbFile& file, const std::string& table, std::vector<uint8_t> record,
                      const uint8_t* keyColumns, size_t n, bool checkKey) {
  // Taken out while in use, so a nested insertion opens a cursor of its own.
  std::unique_ptr<vqdbTableCursor> cursor = file.TakeInsertCursor(table, keyColumns, n);
  if (!cursor) cursor = file.OpenTableCursor(table, nullptr, keyColumns, n);
  if (!cursor || record.size() < 10) return false;
  // 70000 would wrap to 4464 in two bytes; InsertChecked measures the vector itself and refuses
  // what is too long.
  if (record.size() <= 0xFFFF) PutU16(record.data(), uint16_t(record.size()));
  vqdbStampEntry(file, record.data(), kLive);
  // The row id goes in before the key is built, because in a table without key columns it is the
  // key.
  PutU32(record.data() + 6, file.NextRowID());
  const Key& key = cursor->RecordKeyOf(record.data(), record.size());
  if (!cursor->InsertChecked(record, key, checkKey)) return false;
  file.KeepInsertCursor(std::move(cursor), table, keyColumns, n);
  return true;
}

// Calls back once per live row whose key starts with the prefix, reusing the same values each
// time. Text and binary pointers hold only until the next row or the return.
bool vqdbFile::ScanMatching(const std::string& name, const std::vector<uint8_t>& prefix, Value* values,
                            const vqdbFieldDescriptor* slots, size_t count,
                            const std::function<void(const Value*)>& callback, const uint8_t* keyColumns, size_t n) {
  std::unique_ptr<vqdbTableCursor> cursor = OpenTableCursor(name, nullptr, keyColumns, n);
  if (!cursor || !cursor->Seek(prefix)) return false;
  std::vector<std::vector<uint8_t>> texts(count);
  while (cursor->Next()) {
    // Deleted rows are passed over before their keys are compared, so only a live row past the
    // prefix ends the scan early.
    if (!cursor->IsMatch()) continue;
    int c = cursor->CompareCurrentKeyPrefix(prefix);
    if (c > 0) break;
    if (c < 0) continue;
    for (size_t i = 0; i < count; ++i) {
      FoundColumn column = cursor->GetColumn(slots[i].columnID);
      Value& v = values[slots[i].valueIndex];
      // Clears the previous row's value, so a missing column reads as zero or empty.
      v = Value();
      switch (slots[i].type) {
        case kTypeLong:
          // The cast through int16_t keeps the sign: stored 0xFFFE gives -2.
          v.i32 = column.type == kTypeShort  ? int16_t(GetU16(column.value))
                  : column.type == kTypeLong ? int32_t(GetU32(column.value))
                                             : 0;
          break;
        case kTypeShort:
          // A Long keeps only its low 16 bits: 70000 gives 4464.
          v.i16 = column.type == kTypeShort  ? int16_t(GetU16(column.value))
                  : column.type == kTypeLong ? int16_t(GetU32(column.value) & 0xFFFF)
                                             : 0;
          break;
        case kTypeText:
        case kTypeBinary:
          // Copied out: the callback may change the table under the page.
          if (column.type == kTypeText || column.type == kTypeBinary)
            texts[i].assign(column.value, column.value + column.length);
          else
            texts[i].clear();
          v.bytes = texts[i].data();
          v.length = uint32_t(texts[i].size());
          break;
        default: break;
      }
    }
    callback(values);
  }
  // A scan that found no rows still succeeds; false means it could not start or the walk failed,
  // perhaps after some callbacks.
  return !cursor->Failed();
}
