// The language objects of the database classes: Database, RecordSet (the
// DatabaseCursor layout) and DatabaseField. Their field order is an interface
// with compiled code and plug-ins; the operations the other database files share
// are declared here, the entry points in DatabaseEntryPoints.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/interface/EngineInterface.h"
#include "runtime/objects/ObjectDefinition.h"

struct DatabaseObject {
  RuntimeObject header;
  dbDatabase handle;                     // nil while not connected
  const VORNdbEngineDefinition* engine;  // nil while not connected
  // A database held as data, opened on first use; nothing here stores into these.
  stringStorage* dataEngineName;
  const void* data;
  int32_t dataLength;
  int32_t errorCode;  // the runtime's own error; 0 = none
  stringStorage* errorMessage;
  stringStorage* databaseName;
  stringStorage* host;
  stringStorage* password;
  stringStorage* userName;
  uint8_t connected;
};

struct RecordSetObject {
  RuntimeObject header;
  dbCursor handle;  // nil once closed
  int32_t rowNumber;
  RuntimeObject* database;  // one reference; nil for sets an engine made directly
  const VORNdbCursorDefinition* cursor;
  uint8_t eof;
  uint8_t bof;
  uint8_t editing;
  dbEditNode* edits;  // newest first, one node per column
  stringStorage* sqlText;
};

// A node of a RecordSet's edit queue: the interface's node, then the kind of
// value written. Only the runtime reads past the node: an engine gets the
// nodes through updateRow, or the edits with their kinds (TypedEdits).
struct QueuedEditNode {
  dbEditNode node;
  int32_t kind;
};

struct DatabaseFieldObject {
  RuntimeObject header;
  RuntimeObject* recordSet;  // one reference
  int32_t column;            // 0-based
};

#if defined(__i386__)
static_assert(offsetof(DatabaseObject, handle) == 24, "database handle follows the header");
static_assert(offsetof(DatabaseObject, connected) == 68, "connected at 68");
static_assert(offsetof(RecordSetObject, eof) == 40, "EOF at 40");
static_assert(offsetof(RecordSetObject, sqlText) == 48, "SQL text at 48");
#endif

inline DatabaseObject* AsDatabase(RuntimeObject* o) { return reinterpret_cast<DatabaseObject*>(o); }
inline RecordSetObject* AsRecordSet(RuntimeObject* o) { return reinterpret_cast<RecordSetObject*>(o); }
inline DatabaseFieldObject* AsField(RuntimeObject* o) { return reinterpret_cast<DatabaseFieldObject*>(o); }

ObjectDefinition* GetDatabaseDefinition();
ObjectDefinition* GetDatabaseCursorDefinition();
ObjectDefinition* GetRecordSetDefinition();
ObjectDefinition* GetDatabaseCursorFieldDefinition();
ObjectDefinition* GetDatabaseFieldDefinition();
// Registers the database classes in their fixed order and the resource maker of databases.
void RegisterDatabaseClasses();

// True when the database holds an engine handle, connecting a database held as data first.
bool EnsureDatabaseConnected(RuntimeObject* database);
// A column's name: the engine's, else "field" and the 1-based number (one reference).
stringStorage* ColumnNameOf(RuntimeObject* set, int32_t column);
// Releases every pending edit of the set; nothing is sent.
void DiscardEdits(RecordSetObject* set);
// The set's pending edits with their kinds, newest first; the values stay the queue's.
std::vector<dbTypedEdit> TypedEdits(RecordSetObject* set);
// A result set keeps the SELECT that made it and its Database (one reference
// each), and is filed under that Database, whose Close closes it.
void KeepResultStatement(RuntimeObject* set, RuntimeObject* database, stringStorage* sql);

// The statements the runtime answers for engines without SQL of their own: the
// interpreter registers itself here; until it does, SELECT gives nil and other
// statements do nothing, as for an engine without the slots. Its results also
// tell whether a row is current after a move, which the interface's cursors
// do not: rowCurrent answers 1 or 0 for them, -1 for any other set; and they,
// and the built-in engine's cursors it walks, take a row's edits with their
// kinds: updateRow answers false for any other set, which takes them through
// its cursor's updateRow.
struct SQLInterpreter {
  RuntimeObject* (*select)(RuntimeObject* database, stringStorage* sql);
  void (*execute)(RuntimeObject* database, stringStorage* sql);
  int32_t (*rowCurrent)(RuntimeObject* set);
  bool (*updateRow)(RuntimeObject* set, const dbTypedEdit* edits, size_t count);
};
void SetSQLInterpreter(const SQLInterpreter& interpreter);
const SQLInterpreter& GetSQLInterpreter();
