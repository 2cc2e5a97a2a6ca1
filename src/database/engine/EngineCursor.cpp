// Opening and stepping the built-in engine's cursors and handing out their values.
#include "database/engine/EngineCursor.h"

#include <cstdint>
#include <cstring>

#include "database/engine/Keys.h"
#include "database/engine/Records.h"
#include "database/interface/ConditionTrees.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VQ_ADDRESS_CHECKED 1
#endif
#ifdef VQ_ADDRESS_CHECKED
#include <sanitizer/asan_interface.h>
#define VQ_POISON(at, n) ASAN_POISON_MEMORY_REGION(at, n)
#define VQ_UNPOISON(at, n) ASAN_UNPOISON_MEMORY_REGION(at, n)
#else
#define VQ_POISON(at, n) ((void)(at), (void)(n))
#define VQ_UNPOISON(at, n) ((void)(at), (void)(n))
#endif

using namespace vqdb;

namespace {

const uint8_t kTablesKey[] = {1};
const uint8_t kFieldsKey[] = {0, 2};

// The node's text read once for its column, as number and Boolean columns
// compare it; texts, dates and times compared as they are need no reading.
void ReadGiven(vqdbConditionNode& n) {
  const uint8_t type = n.columnType;
  const bool numberColumn =
      type == kTypeShort || type == kTypeLong || type == kTypeSingle || type == kTypeDouble || type == kTypeBoolean;
  if (n.function == kvqdbTruth && !numberColumn) n.function = 0;
  if (numberColumn || n.function >= kvqdbAgainstInteger) n.given = vqdbComparisonGiven(n.text, n.function, type);
}

// Resolves the column of every comparison node; false names the first unknown one.
bool Resolve(const vqdbTableInfo* info, vqdbConditionNode* node, std::string& unknown) {
  return condition_trees::VisitNodes(node, [&](vqdbConditionNode& n) {
    if (n.op < 0 || n.op > 9) return condition_trees::kWalkOn;
    const vqdbColumnInfo* column = info ? info->Column(n.column) : nullptr;
    if (!column) {
      unknown = n.column;
      return condition_trees::kWalkStop;
    }
    n.columnIndex = column->index;
    n.columnType = column->type;
    ReadGiven(n);
    return condition_trees::kWalkOn;
  });
}

// After a rollback: every comparison node finds its column again by name; one
// whose column has gone compares as NULL (index -1).
void ResolveAgain(const vqdbTableInfo* info, vqdbConditionNode* node) {
  condition_trees::VisitNodes(node, [&](vqdbConditionNode& n) {
    if (n.op < 0 || n.op > 9) return condition_trees::kWalkOn;
    const vqdbColumnInfo* column = info->Column(n.column);
    n.columnIndex = column ? column->index : -1;
    n.columnType = column ? column->type : 0;
    ReadGiven(n);
    return condition_trees::kWalkOn;
  });
}

// The equality that fixes a key column to an integer, when the column holds
// integers and the text names one, found through AND nodes only (so every row
// the condition accepts satisfies it); nil without one. Floats and texts never
// narrow: their comparisons differ from their keys' order.
const vqdbConditionNode* KeyEquality(uint16_t keyColumn, const vqdbConditionNode* node) {
  const vqdbConditionNode* found = nullptr;
  condition_trees::VisitNodes(node, [&](const vqdbConditionNode& n) {
    if (n.op == kConditionAnd) return condition_trees::kWalkOn;
    // (Against a Single, integers compare in single precision: not by key.)
    if (n.op == 0 && n.columnIndex == keyColumn && (n.columnType == kTypeShort || n.columnType == kTypeLong) &&
        n.given.integral && n.function != kvqdbAgainstSingle) {
      found = &n;
      return condition_trees::kWalkStop;
    }
    return condition_trees::kWalkSkipChildren;
  });
  return found;
}

// The run of keys the condition pins: the key parts of the leading key columns
// it fixes to integers, each spelled as keys spell a 16- or 32-bit column (0x01,
// then the big-endian bytes with the sign bit flipped). False when it pins no
// key column. A value outside a 16-bit column's range is met by no row: an
// empty run.
bool KeyRun(const vqdbTableInfo* info, vqdbCursor& cursor) {
  const size_t keyColumns = info->key.size();
  const size_t most = keyColumns < vqdbCursor::kRunParts ? keyColumns : vqdbCursor::kRunParts;
  size_t parts = 0, length = 0;
  bool empty = false;
  for (; parts < most; ++parts) {
    const vqdbConditionNode* node = KeyEquality(info->key[parts], cursor.condition.get());
    if (!node) break;
    const int64_t given = node->given.integer;
    uint8_t* part = cursor.run + length;
    part[0] = 0x01;
    if (node->columnType == kTypeShort) {
      empty |= given < INT16_MIN || given > INT16_MAX;
      PutU16(part + 1, uint16_t(given ^ 0x8000));
      length += 3;
    } else {
      empty |= given < INT32_MIN || given > INT32_MAX;
      PutU32(part + 1, uint32_t(given) ^ 0x80000000u);
      length += 5;
    }
  }
  cursor.wholeKey = parts == keyColumns;
  cursor.runLength = empty ? 0 : uint8_t(length);
  return parts > 0;
}

// The tree cursor of a user table whose walk ended in good order stays with the
// table's description for the next open (see vqdbTableInfo::keptCursor).
__attribute__((always_inline)) inline void EndTableWalk(vqdbCursor& cursor) {
  std::unique_ptr<vqdbTableCursor> table = std::move(cursor.table);
  if (!cursor.database || !cursor.info || cursor.filter || table->Failed() || table->HasDeferred()) return;
  cursor.database->KeepTableCursor(cursor.info, std::move(table));
}

}  // namespace

namespace {

// In line in the cursor's destructor: a point lookup ends a cursor per row.
__attribute__((always_inline)) inline void DetachCursor(vqdbCursor& cursor) {
  if (cursor.table) {
    if (!cursor.table->Finish() && cursor.database) cursor.database->SetFileError();
    EndTableWalk(cursor);
  }
  vqdbCursorLeaveRow(cursor);
  cursor.database = nullptr;
}

}  // namespace

void vqdbDetachCursor(vqdbCursor& cursor) { DetachCursor(cursor); }

void vqdbResolveColumnsAgain(vqdbCursor& cursor) {
  if (!cursor.info) return;
  for (size_t i = 0; i < cursor.columns.size(); ++i) {
    vqdbResultColumn& result = cursor.columns[i];
    const vqdbColumnInfo* column = cursor.info->Column(result.name);
    result.gone = !column;
    if (column) {
      result.index = column->index;
      result.type = column->type;
    }
  }
  ResolveAgain(cursor.info, cursor.condition.get());
}

namespace {

// The memory of ended cursors, chained through their first word; freed when the
// thread ends. Under the address checker the kept memory stays poisoned but for
// that word, so a use of an ended cursor is still caught.
class SpareCursors {
 public:
  ~SpareCursors() {
    while (void* memory = Take()) ::operator delete(memory);
  }
  void* Take() {
    void* memory = m_first;
    if (memory) {
      m_first = *static_cast<void**>(memory);
      --m_count;
      VQ_UNPOISON(memory, sizeof(vqdbCursor));
    }
    return memory;
  }
  bool Keep(void* memory) {
    if (m_count >= kKept) return false;
    VQ_POISON(static_cast<char*>(memory) + sizeof(void*), sizeof(vqdbCursor) - sizeof(void*));
    *static_cast<void**>(memory) = m_first;
    m_first = memory;
    ++m_count;
    return true;
  }

 private:
  static constexpr size_t kKept = 4;
  void* m_first = nullptr;
  size_t m_count = 0;
};

thread_local SpareCursors tSpareCursors;

}  // namespace

void* vqdbCursor::operator new(size_t size) {
  if (size == sizeof(vqdbCursor))
    if (void* memory = tSpareCursors.Take()) return memory;
  return ::operator new(size);
}

void vqdbCursor::operator delete(void* memory, size_t size) {
  if (memory && (size != sizeof(vqdbCursor) || !tSpareCursors.Keep(memory))) ::operator delete(memory);
}

vqdbCursor::~vqdbCursor() {
  vqdbDatabase* owner = database;
  DetachCursor(*this);
  if (owner) owner->UnregisterCursor(this);
  if (info) info->Release();
}

namespace {

// A tree cursor over the table, at its root: the one its last walk left, while
// the catalog is as it was then, or a new one.
std::unique_ptr<vqdbTableCursor> TableWalk(vqdbDatabase& db, vqdbTableInfo* info) {
  if (info->keptCursor && info->keptChanges == db.File()->CatalogChanges()) {
    std::unique_ptr<vqdbTableCursor> table = std::move(info->keptCursor);
    table->Reset();  // as a new cursor starts: at the root
    return table;
  }
  info->keptCursor.reset();
  return db.File()->OpenTableCursor(info->tree, nullptr, info->key.data(), info->key.size());
}

std::unique_ptr<vqdbCursor> NewCursor(vqdbDatabase& db, const std::string& tableName) {
  auto cursor = std::make_unique<vqdbCursor>();
  cursor->database = &db;
  cursor->tableName = tableName;
  db.RegisterCursor(cursor.get());
  return cursor;
}

}  // namespace

std::unique_ptr<vqdbCursor> vqdbOpenTableCursor(vqdbDatabase& db, const std::string& table,
                                                const std::vector<std::string>& columns,
                                                std::unique_ptr<vqdbConditionNode> condition) {
  db.ClearError();
  vqdbTableInfo* info = db.AcquireTable(table);
  if (!info) {
    db.SetError(kvqdbUnknownName, "Unknown table " + table);
    return nullptr;
  }
  auto cursor = NewCursor(db, table);
  cursor->info = info;
  cursor->columns.reserve(columns.size());
  for (const std::string& name : columns) {
    if (name.size() == 1 && name[0] == '*') {
      for (const vqdbColumnInfo& c : info->columns) cursor->columns.push_back({c.name, c.index, c.type});
      continue;
    }
    const vqdbColumnInfo* c = info->Column(name);
    if (!c) {
      db.SetError(kvqdbUnknownName, "Unknown column " + name);
      return nullptr;
    }
    cursor->columns.push_back({name, c->index, c->type});
  }
  std::string unknown;
  if (!Resolve(info, condition.get(), unknown)) {
    db.SetError(kvqdbUnknownName, "Unknown column " + unknown);
    return nullptr;
  }
  cursor->condition = std::move(condition);
  cursor->table = TableWalk(db, info);
  if (!cursor->table) {
    db.SetFileError();
    return nullptr;
  }
  if (KeyRun(info, *cursor)) {
    cursor->narrowed = true;
    if (cursor->runLength == 0) {
      cursor->table.reset();  // no row can match
    } else if (!cursor->table->Seek(cursor->run, cursor->runLength)) {
      db.SetFileError();
      return nullptr;
    }
  }
  return cursor;
}

std::unique_ptr<vqdbCursor> vqdbOpenTableSchema(vqdbDatabase& db) {
  db.ClearError();
  auto cursor = NewCursor(db, "sys$tables");
  cursor->columns.push_back({"TableName", 1, kTypeText});
  cursor->table = db.File()->OpenTableCursor("sys$tables", nullptr, kTablesKey, 1);
  if (!cursor->table) return db.SetFileError(), nullptr;
  return cursor;
}

std::unique_ptr<vqdbCursor> vqdbOpenFieldSchema(vqdbDatabase& db, const std::string& table) {
  db.ClearError();
  int32_t id = db.FindTableID(table);
  if (id == -1) return nullptr;
  auto cursor = NewCursor(db, "sys$fields");
  cursor->fieldSchema = true;
  const vqdbResultColumn schemaColumns[] = {{"ColumnName", 2, kTypeText},
                                            {"FieldType", 4, kTypeShort},
                                            {"IsPrimary", 5, kTypeShort},
                                            {"NotNull", 3, kTypeShort},
                                            {"Length", 6, kTypeLong}};
  for (const vqdbResultColumn& column : schemaColumns) cursor->columns.push_back(column);
  Value value;
  value.i32 = id;
  vqdbFieldDescriptor field = {0, kTypeLong, 0};
  cursor->filter = std::make_unique<vqdbKeyFilter>();
  cursor->filter->bytes = vqdbBuildKeyPrefix(&value, &field, 1, kFieldsKey, 1);
  cursor->condition = std::make_unique<vqdbConditionNode>();
  cursor->condition->op = 0;
  cursor->condition->column = "TableID";
  cursor->condition->columnIndex = 0;
  cursor->condition->columnType = kTypeLong;
  cursor->condition->text = std::to_string(id);
  cursor->condition->given = vqdbReadTextNumber(cursor->condition->text);
  cursor->table = db.File()->OpenTableCursor("sys$fields", cursor->filter.get(), kFieldsKey, 2);
  if (!cursor->table) return db.SetFileError(), nullptr;
  // The table's rows are one run in key order: the walk starts where it begins
  // and ends past it, not at the end of every later table's rows.
  const std::vector<uint8_t>& run = cursor->filter->bytes;
  if (run.size() > sizeof cursor->run) return db.SetError(kvqdbInternalError, "Internal error"), nullptr;
  memcpy(cursor->run, run.data(), run.size());
  cursor->runLength = uint8_t(run.size());
  cursor->narrowed = true;
  if (!cursor->table->Seek(cursor->run, cursor->runLength)) return db.SetFileError(), nullptr;
  return cursor;
}

bool vqdbCursorStep(vqdbCursor& cursor) {
  if (!cursor.table) return false;
  vqdbCursorLeaveRow(cursor);
  cursor.leftHere = vqdbCursor::LeftHere::kNothing;
  cursor.beforeFirst = false;
  if (cursor.narrowed) {
    // A lookup of one run of keys ends past it, not at the next live row past
    // runs of deleted ones (a mass delete). When the run is the table's whole
    // key, it ends at the one live row that holds it, before the row's deleted
    // versions (each update in the transaction left one).
    while (!cursor.keyMet && cursor.table->NextInRun(cursor.run, cursor.runLength)) {
      cursor.keyMet = cursor.wholeKey;
      if (vqdbEvaluateCondition(cursor, cursor.condition.get())) return true;
    }
  } else {
    while (cursor.table->NextMatch())
      if (vqdbEvaluateCondition(cursor, cursor.condition.get())) return true;
  }
  bool failed = cursor.table->Failed();
  // The rows are exhausted: the records whose key changed go in now.
  if (!cursor.table->Finish() || failed) cursor.database->SetFileError();
  EndTableWalk(cursor);
  return false;
}

vqdbSeekAnswer vqdbCursorSeekRow(vqdbCursor& cursor, const vqdb::Key& key) {
  if (!cursor.database || !cursor.info || key.empty()) return vqdbSeekAnswer::kNotMade;
  vqdbCursorLeaveRow(cursor);
  cursor.leftHere = vqdbCursor::LeftHere::kNothing;
  cursor.keyMet = false;
  cursor.beforeFirst = false;
  if (cursor.table) {
    // The changes waiting for the walk's end go in first (one the table
    // refuses leaves its error), and the versions the walk passed over count
    // again: the seek meets every row where it now stands.
    if (!cursor.table->Finish()) cursor.database->SetFileError();
    cursor.table->TurnBack();
    if (cursor.table->Failed()) cursor.table.reset();
  }
  if (!cursor.table) cursor.table = TableWalk(*cursor.database, cursor.info);
  if (!cursor.table || !cursor.table->Reset() || !cursor.table->Seek(key)) {
    if (cursor.table && cursor.table->Failed()) cursor.database->SetFileError();
    cursor.table.reset();
    return vqdbSeekAnswer::kNotMade;
  }
  // The entries of the key come first from where the seek stopped, deleted
  // versions among them; the first live entry from there holds the key or
  // lies past it.
  if (!cursor.table->NextMatch()) {
    if (cursor.table->Failed()) {
      cursor.database->SetFileError();
      cursor.table.reset();
      return vqdbSeekAnswer::kNotMade;
    }
  } else if (cursor.table->CurrentKey() == key) {
    // A lookup of the whole key ends at its one row, when the row is in its run.
    cursor.keyMet = cursor.narrowed && cursor.wholeKey &&
                    cursor.table->CompareCurrentKeyPrefix(cursor.run, cursor.runLength) == 0;
    return vqdbSeekAnswer::kFound;
  }
  // No live row holds the key: the walk stands at the key's place, with no
  // row, its next step going to the first row past it and its step back to
  // the last row before it.
  if (!cursor.table->Reset() || !cursor.table->Seek(key)) {
    cursor.database->SetFileError();
    cursor.table.reset();
    return vqdbSeekAnswer::kNotMade;
  }
  cursor.beforeFirst = true;
  return vqdbSeekAnswer::kAbsent;
}

void vqdbCursorRelease(vqdbCursor& cursor) { cursor.blob.reset(); }

void vqdbCursorLeaveRow(vqdbCursor& cursor) {
  cursor.blob.reset();
  cursor.held.clear();
}

int32_t vqdbCursorType(vqdbCursor& cursor, int32_t i) {
  if (i < 0 || size_t(i) >= cursor.columns.size() || cursor.columns[size_t(i)].gone || !vqdbCursorOnRow(cursor))
    return 0;
  return cursor.table->GetColumn(uint8_t(cursor.columns[size_t(i)].index)).type;
}

namespace {

void SchemaValue(vqdbCursor& cursor, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  vqdbTableCursor& table = *cursor.table;
  FoundColumn column = table.GetColumn(uint8_t(cursor.columns[size_t(i)].index));
  switch (i) {
    case 0:
      if (column.type != kTypeText) return;
      *data = column.value;
      *type = kTypeText;
      *length = int32_t(column.length);
      return;
    case 1:
      cursor.scratch.i16 = column.type == kTypeShort ? int16_t(GetU16(column.value)) : 255;
      *data = &cursor.scratch.i16;
      *type = kTypeShort;
      *length = 2;
      return;
    case 2:
    case 3: {
      bool present = column.type == kTypeShort && GetU16(column.value) != 0;
      cursor.scratch.byte = i == 2 ? present : !present;
      *data = &cursor.scratch.byte;
      *type = kTypeBoolean;
      *length = 1;
      return;
    }
    default:
      cursor.scratch.i32 = 0;
      *data = &cursor.scratch.i32;
      *type = kTypeLong;
      *length = 4;
      return;
  }
}

}  // namespace

void vqdbCursorValue(vqdbCursor& cursor, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  *data = nullptr;
  *type = 0;
  *length = 0;
  if (!vqdbCursorOnRow(cursor) || i < 0 || size_t(i) >= cursor.columns.size() ||
      cursor.columns[size_t(i)].gone)
    return;
  if (cursor.fieldSchema) return SchemaValue(cursor, i, data, type, length);
  FoundColumn column = cursor.table->GetColumn(uint8_t(cursor.columns[size_t(i)].index));
  // Integers, the values most read, are tested first and read in place.
  if (column.type == kTypeLong) {
    cursor.scratch.i32 = int32_t(GetU32(column.value));
    *data = &cursor.scratch.i32;
    *length = 4;
    *type = column.type;
    return;
  }
  if (column.type == kTypeShort) {
    cursor.scratch.i16 = int16_t(GetU16(column.value));
    *data = &cursor.scratch.i16;
    *length = 2;
    *type = column.type;
    return;
  }
  Value value = ColumnValue(column);
  switch (column.type) {
    case kTypeSingle:
      cursor.scratch.single = value.single;
      *data = &cursor.scratch.single;
      *length = 4;
      break;
    case kTypeDouble:
      cursor.scratch.dbl = value.dbl;
      *data = &cursor.scratch.dbl;
      *length = 8;
      break;
    case kTypeText:
    case kTypeBinary:  // kept inline in the record
      *data = column.value;
      *length = int32_t(column.length);
      break;
    case kTypeDate:
    case kTypeTime:
      *data = column.value;
      *length = 6;
      break;
    case kTypeBoolean:
      *data = column.value;
      *length = 1;
      break;
    case kTypeLongText:
    case kTypeLongBinary: {
      // A value deleted under the version is read from what the cursor held of it.
      const uint32_t id = GetU32(column.value);
      if (const vqdbHeldLongValue* held = vqdbHeldLongValueOf(cursor, id)) {
        *data = held->bytes->data();
        *length = int32_t(held->bytes->size());
        break;
      }
      cursor.blob = vqdbReadBlob(*cursor.database->File(), id);
      if (cursor.blob) {
        *data = cursor.blob->data();
        *length = int32_t(cursor.blob->size());
      }
      break;
    }
    default: return;
  }
  *type = column.type;
}
