// The records through which the runtime drives every database engine: the
// engine and cursor definitions (18 words each), the column type codes, and the
// records that travel through their slots. Engines are compiled apart (plug-ins
// in C), so every layout here is a binary interface: 32-bit words on i386.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

typedef void* dbDatabase;  // an engine's opaque database handle
typedef void* dbCursor;    // an engine's opaque cursor handle

// The byte that columnValue reports. Dates and times are the only big-endian
// values of the interface: three or six 16-bit fields.
enum ColumnTypeCode : uint8_t {
  kColumnNull = 0,
  kColumnInt16 = 2,
  kColumnInt32 = 3,
  kColumnBytes = 4,
  kColumnText = 5,
  kColumnSingle = 6,
  kColumnDouble = 7,
  kColumnDate = 8,
  kColumnTime = 9,
  kColumnTimestamp = 10,
  kColumnCurrency = 11,
  kColumnBoolean = 12,
  kColumnBlob = 14,
  kColumnLongText = 15,
  kColumnLongBinary = 16,
  kColumnRuntimeString = 18,
  kColumnInt64 = 19,
};

// Condition operators and column functions of a condition node.
enum ConditionOperator : int32_t {
  kConditionEqual = 0,
  kConditionLess = 1,
  kConditionGreater = 2,
  kConditionLessOrEqual = 3,
  kConditionGreaterOrEqual = 4,
  kConditionNotEqual = 5,
  kConditionLike = 6,
  kConditionNotLike = 7,
  kConditionIsNull = 8,
  kConditionIsNotNull = 9,
  kConditionAnd = 64,
  kConditionOr = 65,
};
enum ConditionFunction : int32_t { kConditionNoFunction = 0, kConditionUpper = 2, kConditionLower = 3 };

// 24 bytes; allocated and freed by the runtime around one slot call. A nil tree
// or a nil child of AND or OR is met by every row.
struct dbConditionNode {
  dbConditionNode* left;
  dbConditionNode* right;
  int32_t op;
  int32_t function;
  stringStorage* column;  // nil in AND and OR nodes
  stringStorage* value;   // the comparison value as text; nil for IS NULL, IS NOT NULL, AND, OR
};

// The head of getTableCursor's column list; the runtime may keep private fields after these.
struct dbColumnListItem {
  dbColumnListItem* next;
  stringStorage* name;
};

// 16 bytes: createTable's list, addTableColumn's single item (next nil).
struct dbColumnDefinition {
  dbColumnDefinition* next;
  stringStorage* name;
  int32_t type;      // a ColumnTypeCode
  int32_t nullable;  // 1 NULL allowed, 0 NOT NULL
};

// 16 bytes: addTableRecord's list.
struct dbRecordColumn {
  dbRecordColumn* next;
  stringStorage* name;
  stringStorage* value;  // the value as text
  int32_t type;
};

// 12 bytes: a RecordSet's queue of pending edits, newest first, one per column.
struct dbEditNode {
  dbEditNode* next;
  int32_t column;        // 0-based
  stringStorage* value;  // one reference; nil for NULL
};

// An edit with the kind of value the program wrote: a ColumnTypeCode,
// kColumnBoolean for a truth, kColumnText for a text. The runtime's own cursors
// (the SQL interpreter's results and the built-in engine's, which converts by
// the kind) take a row's edits so, through entries of their own; engines
// compiled apart get the list of dbEditNode through updateRow, without kinds.
struct dbTypedEdit {
  int32_t column;        // 0-based
  stringStorage* value;  // nil for NULL; the caller keeps the reference
  int32_t kind;
};

// 24 bytes: updateFields' list, from the oldest edit to the newest.
struct dbUpdateItem {
  dbUpdateItem* next;
  const char* name;  // table name, "!", column name; not terminated
  int32_t nameLength;
  const char* condition;  // an SQL condition selecting the row; not terminated
  int32_t conditionLength;
  stringStorage* value;  // nil for NULL
};

struct VORNdbEngineDefinition {
  int32_t version;  // 4; never read
  uint8_t pluginId;
  uint8_t unused[3];
  void (*close)(dbDatabase db);
  RuntimeObject* (*tableSchema)(dbDatabase db);
  RuntimeObject* (*fieldSchema)(dbDatabase db, stringStorage* table);
  RuntimeObject* (*directSQLSelect)(dbDatabase db, stringStorage* sql);
  void (*directSQLExecute)(dbDatabase db, stringStorage* sql);
  void (*createTable)(dbDatabase db, stringStorage* table, dbColumnDefinition* columns, const uint8_t* keys,
                      int32_t keyCount);
  void (*addTableRecord)(dbDatabase db, stringStorage* table, dbRecordColumn* columns);
  RuntimeObject* (*getTableCursor)(dbDatabase db, stringStorage* table, dbColumnListItem** columns,
                                   dbConditionNode* condition);
  void (*updateFields)(dbDatabase db, dbUpdateItem* items);
  void (*addTableColumn)(dbDatabase db, stringStorage* table, dbColumnDefinition* column);
  RuntimeObject* (*indexSchema)(dbDatabase db, stringStorage* table);
  int32_t (*getLastErrorCode)(dbDatabase db);
  stringStorage* (*getLastErrorString)(dbDatabase db);  // handed to the caller
  void (*commit)(dbDatabase db);
  void (*rollback)(dbDatabase db);
  stringStorage* (*getProperty)(dbDatabase db, stringStorage* name);
};

struct VORNdbCursorDefinition {
  int32_t version;  // 4; never read
  uint32_t pluginId;
  void (*close)(dbCursor cursor);
  int32_t (*columnCount)(dbCursor cursor);
  stringStorage* (*columnName)(dbCursor cursor, int32_t column);  // released by the caller
  int32_t (*rowCount)(dbCursor cursor);
  // The bytes stay the engine's: read, never written, and not kept past releaseValue.
  void (*columnValue)(dbCursor cursor, int32_t column, const void** data, uint8_t* type, int32_t* length);
  void (*releaseValue)(dbCursor cursor);
  uint8_t (*nextRow)(dbCursor cursor);  // non-zero when a row is now current
  void (*deleteRow)(dbCursor cursor);
  void* reserved;
  uint8_t (*updateKey)(dbCursor cursor, int32_t column, const char** name, int32_t* nameLength,
                       const char** condition, int32_t* conditionLength);
  void (*updateRow)(dbCursor cursor, dbEditNode* edits);
  void (*edit)(dbCursor cursor);
  void (*prevRow)(dbCursor cursor);
  void (*firstRow)(dbCursor cursor);
  void (*lastRow)(dbCursor cursor);
  int32_t (*columnType)(dbCursor cursor, int32_t column);
};

#if defined(__i386__)
static_assert(sizeof(VORNdbEngineDefinition) == 72, "engine definition is 18 words");
static_assert(offsetof(VORNdbEngineDefinition, getProperty) == 68, "getProperty at 68");
static_assert(sizeof(VORNdbCursorDefinition) == 72, "cursor definition is 18 words");
static_assert(offsetof(VORNdbCursorDefinition, updateKey) == 44, "updateKey at 44");
static_assert(offsetof(VORNdbCursorDefinition, columnType) == 68, "columnType at 68");
static_assert(sizeof(dbConditionNode) == 24, "condition node is 24 bytes");
static_assert(sizeof(dbColumnDefinition) == 16, "column definition is 16 bytes");
static_assert(sizeof(dbRecordColumn) == 16, "record column is 16 bytes");
static_assert(sizeof(dbEditNode) == 12, "edit node is 12 bytes");
static_assert(sizeof(dbUpdateItem) == 24, "update item is 24 bytes");
#endif

// The plug-in interface's names for the language objects that hold the handles.
struct DatabaseObject;
struct RecordSetObject;
typedef DatabaseObject VORNdbDatabaseStruct;
typedef RecordSetObject VORNdbCursorStruct;

// Opens a database held as data: "vorndb" (any case) names the built-in engine,
// any other name a plug-in data source. Nil when no engine opens it; a result is
// marked connected.
RuntimeObject* OpenDatabaseFromData(const char* engine, const void* data, int32_t length);

// The plug-in layer sits above the database layer: it registers how a data
// source of another engine is opened (nil until it does).
typedef RuntimeObject* (*DataSourceOpener)(const char* engine, const void* data, int32_t length);
void SetDataSourceOpener(DataSourceOpener opener);

extern "C" {
void PluginRegisterDBEngine(VORNdbEngineDefinition* definition) noexcept;
void PluginRegisterDBCursor(VORNdbCursorDefinition* definition) noexcept;
RuntimeObject* VORNdbDatabaseFromDBDatabase(dbDatabase db, const VORNdbEngineDefinition* definition) noexcept;
RuntimeObject* VORNdbCursorFromDBCursor(dbCursor cursor, const VORNdbCursorDefinition* definition) noexcept;
void VORNDatabaseSetError(RuntimeObject* database, int32_t code, const char* message) noexcept;
}
