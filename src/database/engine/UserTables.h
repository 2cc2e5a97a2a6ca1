// User tables of the built-in engine: the engine's database record with its last
// error, the cached descriptions of the user tables ("sys$tables" and
// "sys$fields"), and the operations that create tables and columns. The cursors
// and the writing of rows (EngineCursor.h) build on these descriptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/TableTree.h"

struct vqdbCursor;

// Whether two texts hold the same bytes, compared in line: the names a lookup
// compares (its table's, its columns') are short, and a library call costs more.
inline bool vqdbSameBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Error codes of the user-table operations (the file's own are 2001, 2005, 2006).
constexpr int kvqdbTableExists = 2000;
constexpr int kvqdbUnsupportedType = 2002;
constexpr int kvqdbUnknownName = 2003;
constexpr int kvqdbBlobWriteError = 2004;

struct vqdbColumnInfo {
  uint16_t index = 0;
  std::string name;
  uint8_t allowsNull = 1;
  uint8_t type = 0;
};

// One user table. The database's list holds one reference, each open cursor one
// more; the last Release frees it.
struct vqdbTableInfo {
  int32_t refCount = 1;
  bool listed = false;
  std::string name;
  int32_t id = 0;
  std::string tree;  // the id as text: the name of the table's tree in the catalog
  std::vector<vqdbColumnInfo> columns;  // in "sys$fields" order: by collated name
  std::vector<uint8_t> key;             // column indexes in key order
  // The tree cursor of the last walk of this table that ended in good order,
  // kept for the next cursor opened on it while the catalog is unchanged since
  // (keptChanges): a point lookup then neither walks the catalog nor builds two
  // tree cursors. Only a listed table keeps one (vqdbDatabase::KeepTableCursor);
  // it pins only the catalog page its parent stands on, and goes before the
  // file closes.
  std::unique_ptr<vqdbTableCursor> keptCursor;
  uint64_t keptChanges = 0;
  struct NamedColumn {
    std::string name;
    const vqdbColumnInfo* column = nullptr;  // nil: an empty slot
  };
  mutable NamedColumn namedColumns[4];
  mutable uint8_t nextNamed = 0;  // the slot the next name found takes
  void Release() {
    if (--refCount == 0) delete this;
  }
  // The column of a name, compared ignoring ASCII case; nil when there is none.
  // The last names found are remembered as they were spelled: cursors opened one
  // after another on a table name the same columns.
  // The remembered names are compared in line, byte by byte (names are short).
  const vqdbColumnInfo* Column(const std::string& columnName) const {
    for (const NamedColumn& named : namedColumns)
      if (named.column && vqdbSameBytes(named.name, columnName)) return named.column;
    return FindColumn(columnName);
  }
  // Forgets the remembered names: called whenever `columns` changes.
  void ForgetColumnNames() const {
    for (NamedColumn& named : namedColumns) named.column = nullptr;
  }
  const vqdbColumnInfo* ColumnByIndex(uint16_t index) const;

 private:
  // Column for a name not remembered: found among the columns and remembered.
  const vqdbColumnInfo* FindColumn(const std::string& columnName) const;
};

// A column of a new table or a new column: name, type code, NULL allowed.
struct vqdbNewColumn {
  std::string name;
  int32_t type = 0;
  bool nullable = true;
};

class vqdbDatabase {
 public:
  explicit vqdbDatabase(std::unique_ptr<vqdbFile> file) : m_file(std::move(file)) {}
  ~vqdbDatabase() { Close(); }
  vqdbDatabase(const vqdbDatabase&) = delete;
  vqdbDatabase& operator=(const vqdbDatabase&) = delete;

  // Loads the descriptions of every table of "sys$tables"; false (error set) when
  // the catalog cannot be read.
  bool LoadTables();
  // Forgets the descriptions and loads them again; open cursors take their
  // table's new one (a cursor whose table is gone keeps its old one).
  bool ReloadTables();
  // Frees the descriptions and closes the file (committing an open transaction).
  // True when there was nothing to close or the close succeeded.
  bool Close();

  vqdbFile* File() { return m_file.get(); }
  int32_t FindTableID(const std::string& name) const;
  vqdbTableInfo* AcquireTableInfo(int32_t id);
  // AcquireTableInfo of FindTableID's answer, remembered for the name while the
  // list of tables is unchanged: cursors opened one after another on a table
  // find it without a walk over the names. Nil when there is none.
  vqdbTableInfo* AcquireTable(const std::string& name) {
    if (!m_found || !vqdbSameBytes(m_foundName, name)) return AcquireNewTable(name);
    ++m_found->refCount;
    return m_found;
  }
  // Keeps the tree cursor of a walk of a listed table that ended in good order
  // (see vqdbTableInfo::keptCursor). At most kKeptCursors tables keep one, as
  // every open tree cursor hears of each change of a page: past them, the table
  // that kept one first lets it go.
  void KeepTableCursor(vqdbTableInfo* info, std::unique_ptr<vqdbTableCursor> cursor);
  static constexpr size_t kKeptCursors = 4;
  vqdbTableInfo* AddTableInfo(int32_t id, const std::string& name);
  bool ReloadColumns(vqdbTableInfo* info);

  // The engine's operations; each clears the last error first.
  void CreateTable(const std::string& name, const std::vector<vqdbNewColumn>& fields,
                   const std::vector<uint8_t>& keyNumbers);
  void AddTableColumn(const std::string& table, const vqdbNewColumn& field);

  int32_t LastErrorCode() const { return m_errorCode; }
  const std::string& LastErrorText() const { return m_errorText; }
  void ClearError() {
    m_errorCode = 0;
    m_errorText.clear();
    if (m_file) m_file->ClearError();
  }
  void SetError(int32_t code, const std::string& text) {
    m_errorCode = code;
    m_errorText = text;
  }
  // Takes the file's last error (or 2001 when it has none).
  void SetFileError();

  static bool AcceptedColumnType(int32_t type);

  // Open cursors, which the close of the database ends (their rows then read as
  // exhausted), so that none outlives the file it walks.
  void RegisterCursor(vqdbCursor* cursor);
  void UnregisterCursor(vqdbCursor* cursor);
  // Each open cursor in the order they were opened; each must not open or end cursors.
  template <typename Each>
  void ForEachCursor(Each each) const {
    m_cursors.ForEach(each);
  }

 private:
  void ReleaseTables();
  std::unique_ptr<vqdbFile> m_file;
  std::vector<vqdbTableInfo*> m_tables;  // each holds one reference
  // The listed tables by their names folded in ASCII (vqdbFoldedName) and by
  // id: a statement finds its table by one search, however many there are.
  // Where two names or ids are alike, the table listed last answers.
  std::unordered_map<std::string, vqdbTableInfo*> m_byName;
  std::unordered_map<int32_t, vqdbTableInfo*> m_byID;
  // The last name AcquireTable found, as it was spelled, and its table.
  std::string m_foundName;
  vqdbTableInfo* AcquireNewTable(const std::string& name);
  vqdbTableInfo* m_found = nullptr;
  // The listed tables that kept a tree cursor, in the order they first did.
  std::vector<vqdbTableInfo*> m_keepers;
  OpenCursorList<vqdbCursor> m_cursors;
  int32_t m_errorCode = 0;
  std::string m_errorText;
};

// Builds a record of the values and inserts it into a stored table (the file's
// last error tells why it was refused).
bool vqdbInsertRow(vqdbFile& file, const std::string& table, const vqdb::Value* values,
                   const vqdb::vqdbFieldDescriptor* fields, size_t count, const uint8_t* keyColumns, size_t keyCount,
                   bool checkKey);

// Names of tables and columns compare ignoring ASCII case.
bool vqdbSameNameBytes(const char* a, const char* b, size_t n);
inline bool vqdbSameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && vqdbSameNameBytes(a.data(), b.data(), a.size());
}

// A new database file holding the three system tables, committed; or an existing
// one with its tables described. Nil with the error otherwise.
std::unique_ptr<vqdbDatabase> vqdbCreateDatabase(const std::string& path, vqdbError& error);
std::unique_ptr<vqdbDatabase> vqdbOpenDatabase(const std::string& path, vqdbError& error);
