// The user-table catalog: descriptions loaded from "sys$fields", create table and
// add column. A create checks everything it can before it stores anything, so a
// refused table leaves no stored table and no catalog rows behind.
#include "database/engine/UserTables.h"

#include <algorithm>
#include <iterator>

#include "database/engine/EngineCursor.h"
#include "database/engine/Keys.h"
#include "database/engine/Records.h"
#include "database/engine/TableTree.h"
#include "runtime/strings/UStr.h"

using namespace vqdb;

namespace {

const uint8_t kTablesKey[] = {1};
const uint8_t kFieldsKey[] = {0, 2};

// The key part of a table id, which every "sys$fields" row of the table begins with.
Key TableIDPrefix(int32_t id) {
  Value value;
  value.i32 = id;
  vqdbFieldDescriptor field = {0, kTypeLong, 0};
  return vqdbBuildKeyPrefix(&value, &field, 1, kFieldsKey, 1);
}

Value TextValue(const std::string& text) {
  Value v;
  v.bytes = reinterpret_cast<const uint8_t*>(text.data());
  v.length = uint32_t(text.size());
  return v;
}

// Whether the catalog can hold a table or column name: its key in "sys$tables"
// (the name) and in "sys$fields" (the table id and the name) within the
// format's key length.
bool NameFitsTheCatalog(const std::string& name) {
  Value values[2];
  values[0].i32 = 0;
  values[1] = TextValue(name);
  const vqdbFieldDescriptor tableName[] = {{1, kTypeText, 1}};
  const vqdbFieldDescriptor fieldName[] = {{0, kTypeLong, 0}, {2, kTypeText, 1}};
  return vqdbBuildKeyPrefix(values, tableName, 1, kTablesKey, 1).size() <= kMaxKeyLength &&
         vqdbBuildKeyPrefix(values, fieldName, 2, kFieldsKey, 2).size() <= kMaxKeyLength;
}

const char kDataTooLong[] = "Insert failed: data too long";

}  // namespace

bool vqdbSameNameBytes(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (FoldNameByte(uint8_t(a[i])) != FoldNameByte(uint8_t(b[i]))) return false;
  return true;
}

const vqdbColumnInfo* vqdbTableInfo::FindColumn(const std::string& columnName) const {
  for (const vqdbColumnInfo& c : columns)
    if (vqdbSameName(c.name, columnName)) {
      NamedColumn& slot = namedColumns[nextNamed];
      nextNamed = uint8_t((nextNamed + 1) % std::size(namedColumns));
      slot.name = columnName;
      slot.column = &c;
      return &c;
    }
  return nullptr;
}

const vqdbColumnInfo* vqdbTableInfo::ColumnByIndex(uint16_t index) const {
  for (const vqdbColumnInfo& c : columns)
    if (c.index == index) return &c;
  return nullptr;
}

bool vqdbInsertRow(vqdbFile& file, const std::string& table, const Value* values, const vqdbFieldDescriptor* fields,
                   size_t count, const uint8_t* keyColumns, size_t keyCount, bool checkKey) {
  return vqdbInsertRecord(file, table, vqdbBuildRecord(fields, count, values), keyColumns, keyCount, checkKey);
}

bool vqdbDatabase::AcceptedColumnType(int32_t type) {
  switch (type) {
    case kTypeShort:
    case kTypeLong:
    case kTypeText:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeDate:
    case kTypeTime:
    case kTypeBoolean:
    case kTypeBinary:
    case kTypeLongText:
    case kTypeLongBinary: return true;
    default: return false;
  }
}

void vqdbDatabase::SetFileError() {
  const vqdbError& error = m_file ? m_file->LastError() : vqdbError();
  if (error)
    SetError(error.code, error.message);
  else
    SetError(kvqdbInternalError, "Internal error");
}

bool vqdbDatabase::LoadTables() {
  std::vector<std::pair<int32_t, std::string>> rows;
  {
    std::unique_ptr<vqdbTableCursor> cursor = m_file->OpenTableCursor("sys$tables", nullptr, kTablesKey, 1);
    if (!cursor) return SetFileError(), false;
    while (cursor->NextMatch()) {
      FoundColumn id = cursor->GetColumn(0);
      FoundColumn name = cursor->GetColumn(1);
      if (id.type != kTypeLong || name.type != kTypeText) continue;
      rows.emplace_back(int32_t(GetU32(id.value)), std::string(reinterpret_cast<const char*>(name.value), name.length));
    }
    if (cursor->Failed()) return SetFileError(), false;
  }
  for (const auto& row : rows)
    if (!AddTableInfo(row.first, row.second)) return false;
  return true;
}

bool vqdbDatabase::ReloadTables() {
  ReleaseTables();
  bool loaded = LoadTables();
  // An open cursor follows its table's new description, so that a row written
  // through it has the table's columns of now (a column added after a rollback
  // among them), and finds its own columns in it again by name: a column number
  // that the rollback freed may name another column by now. One whose table is
  // gone keeps the old description, no longer listed: its writes are refused.
  m_cursors.ForEach([this](vqdbCursor* cursor) {
    if (!cursor->info || cursor->info->listed) return;
    vqdbTableInfo* current = AcquireTableInfo(cursor->info->id);
    if (!current) return;
    cursor->info->Release();
    cursor->info = current;
    vqdbResolveColumnsAgain(*cursor);
  });
  return loaded;
}

void vqdbDatabase::ReleaseTables() {
  m_found = nullptr;
  m_keepers.clear();
  for (vqdbTableInfo* info : m_tables) {
    info->listed = false;
    info->keptCursor.reset();
    info->Release();
  }
  m_tables.clear();
  m_byName.clear();
  m_byID.clear();
}

void vqdbDatabase::RegisterCursor(vqdbCursor* cursor) { m_cursors.Add(cursor); }
void vqdbDatabase::UnregisterCursor(vqdbCursor* cursor) { m_cursors.Remove(cursor); }

bool vqdbDatabase::Close() {
  if (!m_file) {
    ReleaseTables();
    return true;
  }
  ClearError();
  // Each cursor ends while the file is still open: its deferred rows go in first
  // (a refused one keeps its old version, and the refusal is the close's error).
  for (vqdbCursor* cursor : m_cursors.TakeAll()) vqdbDetachCursor(*cursor);
  // One refused earlier in the transaction, at a cursor's end, is reported as a commit would.
  if (m_errorCode == 0 && !m_file->FinishPendingRows()) SetFileError();
  const bool finished = m_errorCode == 0;
  ReleaseTables();
  bool closed = m_file->Close();
  if (!closed) SetFileError();
  m_file.reset();
  return closed && finished;
}

int32_t vqdbDatabase::FindTableID(const std::string& name) const {
  auto found = m_byName.find(vqdbFoldedName(name));
  return found == m_byName.end() ? -1 : found->second->id;
}

vqdbTableInfo* vqdbDatabase::AcquireTableInfo(int32_t id) {
  auto found = m_byID.find(id);
  if (found == m_byID.end()) return nullptr;
  ++found->second->refCount;
  return found->second;
}

vqdbTableInfo* vqdbDatabase::AcquireNewTable(const std::string& name) {
  const int32_t id = FindTableID(name);
  vqdbTableInfo* info = id == -1 ? nullptr : AcquireTableInfo(id);
  if (!info) return nullptr;
  m_found = info;
  m_foundName = name;
  return info;
}

void vqdbDatabase::KeepTableCursor(vqdbTableInfo* info, std::unique_ptr<vqdbTableCursor> cursor) {
  if (!info->listed) return;
  if (std::find(m_keepers.begin(), m_keepers.end(), info) == m_keepers.end()) {
    if (m_keepers.size() >= kKeptCursors) {
      m_keepers.front()->keptCursor.reset();
      m_keepers.erase(m_keepers.begin());
    }
    m_keepers.push_back(info);
  }
  cursor->LetGo();
  info->keptCursor = std::move(cursor);
  info->keptChanges = m_file->CatalogChanges();
}

vqdbTableInfo* vqdbDatabase::AddTableInfo(int32_t id, const std::string& name) {
  auto* info = new vqdbTableInfo;
  info->id = id;
  info->tree = std::to_string(id);
  info->name = name;
  if (!ReloadColumns(info)) {
    delete info;
    return nullptr;
  }
  return info;
}

bool vqdbDatabase::ReloadColumns(vqdbTableInfo* info) {
  info->keptCursor.reset();
  info->ForgetColumnNames();
  info->columns.clear();
  info->key.clear();
  Value values[5];
  const vqdbFieldDescriptor slots[] = {{1, kTypeLong, 0}, {2, kTypeText, 1}, {3, kTypeShort, 2},
                                       {4, kTypeShort, 3}, {5, kTypeShort, 4}};
  bool scanned = m_file->ScanMatching(
      "sys$fields", TableIDPrefix(info->id), values, slots, 5,
      [info](const Value* v) {
        int16_t position = v[4].i16;
        if (position > 0 && position <= 256) {
          if (info->key.size() < size_t(position)) info->key.resize(size_t(position), 0);
          info->key[size_t(position) - 1] = uint8_t(v[0].i32);
        }
        vqdbColumnInfo column;
        column.index = uint16_t(v[0].i32);
        column.name.assign(reinterpret_cast<const char*>(v[1].bytes), v[1].length);
        column.allowsNull = uint8_t(v[2].i16);
        column.type = uint8_t(v[3].i16);
        info->columns.push_back(std::move(column));
      },
      kFieldsKey, 2);
  if (!scanned) return SetFileError(), false;
  if (!info->listed) {
    info->listed = true;
    m_tables.push_back(info);
    m_byName[vqdbFoldedName(info->name)] = info;
    m_byID[info->id] = info;
    m_found = nullptr;  // the new table may take a name first
  }
  return true;
}

void vqdbDatabase::CreateTable(const std::string& name, const std::vector<vqdbNewColumn>& fields,
                               const std::vector<uint8_t>& keyNumbers) {
  ClearError();
  if (FindTableID(name) != -1) return SetError(kvqdbTableExists, "Unable to create " + name + " because it already exists");
  // Every check comes before the first write: the table id is used up, but a
  // refused table leaves nothing stored.
  const int32_t id = int32_t(m_file->NextRowID());
  for (const vqdbNewColumn& field : fields)
    if (!AcceptedColumnType(field.type))
      return SetError(kvqdbUnsupportedType,
                      "Unable to create " + name + " because an unsupported column type was used");
  for (size_t i = 0; i < fields.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (vqdbSameName(fields[i].name, fields[j].name))
        return SetError(kvqdbKeyViolation, "Insert failed: primary key violation");
  for (uint8_t k : keyNumbers)
    if (k >= fields.size()) return SetError(kvqdbInternalError, "Unable to create " + name + " due to an internal error");
  if (fields.size() > kMaxColumns || !NameFitsTheCatalog(name)) return SetError(kvqdbDataTooLong, kDataTooLong);
  for (const vqdbNewColumn& field : fields)
    if (!NameFitsTheCatalog(field.name)) return SetError(kvqdbDataTooLong, kDataTooLong);
  if (!m_file->CreateTable(std::to_string(id)))
    return SetError(kvqdbInternalError, "Unable to create " + name + " due to an internal error");

  Value row[2];
  row[0].i32 = id;
  row[1] = TextValue(name);
  const vqdbFieldDescriptor tableFields[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
  if (!vqdbInsertRow(*m_file, "sys$tables", row, tableFields, 2, kTablesKey, 1, true)) SetFileError();

  for (size_t i = 0; i < fields.size(); ++i) {
    int16_t position = 0;
    for (size_t j = 0; j < keyNumbers.size(); ++j)
      if (keyNumbers[j] == i) position = int16_t(j + 1);
    Value values[6];
    values[0].i32 = id;
    values[1].i32 = int32_t(i);
    values[2] = TextValue(fields[i].name);
    values[3].i16 = fields[i].nullable ? 1 : 0;
    values[4].i16 = int16_t(fields[i].type);
    values[5].i16 = position;
    const vqdbFieldDescriptor columnFields[] = {{0, kTypeLong, 0},  {1, kTypeLong, 1},  {2, kTypeText, 2},
                                                {3, kTypeShort, 3}, {4, kTypeShort, 4}, {5, kTypeShort, 5}};
    if (!vqdbInsertRow(*m_file, "sys$fields", values, columnFields, position ? 6 : 5, kFieldsKey, 2, true))
      SetFileError();
  }
  AddTableInfo(id, name);
}

void vqdbDatabase::AddTableColumn(const std::string& table, const vqdbNewColumn& field) {
  ClearError();
  const std::string unknown = "Unable to add column " + field.name + " because table '" + table + "' doesn't exist";
  int32_t id = FindTableID(table);
  if (id == -1) return SetError(kvqdbUnknownName, unknown);
  vqdbTableInfo* info = AcquireTableInfo(id);
  if (!info) return SetError(kvqdbUnknownName, unknown);
  uint16_t index = 0;
  while (info->ColumnByIndex(index)) ++index;
  if (!AcceptedColumnType(field.type)) {
    SetError(kvqdbUnsupportedType, "Unable to add " + field.name + " because an unsupported  type was used");
  } else if (index >= kMaxColumns || !NameFitsTheCatalog(field.name)) {
    SetError(kvqdbDataTooLong, kDataTooLong);
  } else if (info->Column(field.name)) {
    // Keys collate case apart, but columns are found ignoring case: a second
    // spelling of a name would hide behind the first.
    SetError(kvqdbKeyViolation, "Insert failed: primary key violation");
  } else {
    Value values[5];
    values[0].i32 = id;
    values[1].i32 = index;
    values[2] = TextValue(field.name);
    values[3].i16 = field.nullable ? 1 : 0;
    values[4].i16 = int16_t(field.type);
    const vqdbFieldDescriptor columnFields[] = {
        {0, kTypeLong, 0}, {1, kTypeLong, 1}, {2, kTypeText, 2}, {3, kTypeShort, 3}, {4, kTypeShort, 4}};
    if (!vqdbInsertRow(*m_file, "sys$fields", values, columnFields, 5, kFieldsKey, 2, true)) SetFileError();
    ReloadColumns(info);
  }
  info->Release();
}

std::unique_ptr<vqdbDatabase> vqdbCreateDatabase(const std::string& path, vqdbError& error) {
  std::unique_ptr<vqdbFile> file = vqdbFile::Create(path, error);
  if (!file) return nullptr;
  // Committed before anyone sees it: a crash or a rollback right after the
  // creation must not leave a file without its system tables.
  for (const char* name : {"sys$tables", "sys$fields", "sys$blob"})
    if (!file->CreateTable(name)) {
      error = file->LastError();
      return nullptr;
    }
  if (!file->Commit()) {
    error = file->LastError();
    return nullptr;
  }
  return std::make_unique<vqdbDatabase>(std::move(file));
}

std::unique_ptr<vqdbDatabase> vqdbOpenDatabase(const std::string& path, vqdbError& error) {
  std::unique_ptr<vqdbFile> file = vqdbFile::Open(path, error);
  if (!file) return nullptr;
  auto db = std::make_unique<vqdbDatabase>(std::move(file));
  if (!db->LoadTables()) {
    error.code = db->LastErrorCode();
    error.message = db->LastErrorText();
    return nullptr;
  }
  return db;
}
