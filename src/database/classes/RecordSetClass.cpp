// The DatabaseCursor class and its subclass RecordSet: a set of result rows
// walked one at a time through the engine's cursor definition. After Close no
// slot is called again: every operation answers its empty result, and the set
// is at its end, so that a reading loop ends whoever closed it (the set itself,
// or its Database).
#include <algorithm>
#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

// The fields end with the SQL text at 48: 52 bytes on i386.
constexpr int32_t kRecordSetInstanceSize = 52;

// The set's cursor definition while its handle is open; nil otherwise.
const VORNdbCursorDefinition* Open(RuntimeObject* set) {
  return set && AsRecordSet(set)->handle ? AsRecordSet(set)->cursor : nullptr;
}

// Whether the set stands on a row after a move. The interpreter's results
// know; an engine's cursor tells only how many rows it has (a move lands on one
// when it has any). A count of 0 tells nothing, as for the DataControl's count:
// engines that do not count their rows answer it. Without a count, a set that
// never stood on a row (made empty) stays without one.
bool RowCurrent(RuntimeObject* set) {
  RecordSetObject* s = AsRecordSet(set);
  if (!s->handle) return false;
  if (GetSQLInterpreter().rowCurrent) {
    const int32_t current = GetSQLInterpreter().rowCurrent(set);
    if (current >= 0) return current != 0;
  }
  if (s->cursor->rowCount && s->cursor->rowCount(s->handle) > 0) return true;
  return !(s->eof && s->bof);
}

// MovePrevious, MoveFirst, MoveLast: BOF and EOF follow where the move left the
// cursor, on a row or on none, whatever an earlier move left in them.
void Move(RuntimeObject* set, void (*VORNdbCursorDefinition::*slot)(dbCursor)) {
  if (!set) return;
  DiscardEdits(AsRecordSet(set));
  const VORNdbCursorDefinition* cursor = Open(set);
  if (!cursor || !(cursor->*slot)) return;
  // A move that runs the statement again gives the loop its turns: the set
  // stays while it moves.
  RuntimeLockObject(set);
  (cursor->*slot)(AsRecordSet(set)->handle);
  const uint8_t off = RowCurrent(set) ? 0 : 1;
  AsRecordSet(set)->eof = off;
  AsRecordSet(set)->bof = off;
  RuntimeUnlockObject(set);
}

int32_t ColumnCount(RuntimeObject* set) {
  const VORNdbCursorDefinition* cursor = Open(set);
  return cursor && cursor->columnCount ? cursor->columnCount(AsRecordSet(set)->handle) : 0;
}

RuntimeObject* NewField(RuntimeObject* set, int32_t column) {
  RuntimeObject* field = ObjectDefinition::NewInstance(GetDatabaseFieldDefinition());
  if (!field) return nullptr;
  RuntimeLockObject(set);
  AsField(field)->recordSet = set;
  AsField(field)->column = column;
  return field;
}

}  // namespace

void DiscardEdits(RecordSetObject* set) {
  dbEditNode* node = set->edits;
  set->edits = nullptr;
  while (node) {
    dbEditNode* next = node->next;
    stringStorage::RemoveReference(node->value);
    delete reinterpret_cast<QueuedEditNode*>(node);
    node = next;
  }
}

std::vector<dbTypedEdit> TypedEdits(RecordSetObject* set) {
  std::vector<dbTypedEdit> edits;
  for (dbEditNode* node = set->edits; node; node = node->next)
    edits.push_back({node->column, node->value, reinterpret_cast<QueuedEditNode*>(node)->kind});
  return edits;
}

void KeepResultStatement(RuntimeObject* result, RuntimeObject* database, stringStorage* sql) {
  RecordSetObject* set = AsRecordSet(result);
  stringStorage::AddReference(sql);
  stringStorage::RemoveReference(set->sqlText);
  set->sqlText = sql;
  RuntimeLockObject(database);
  if (set->database) RuntimeUnlockObject(set->database);
  set->database = database;
  NoteCursorDatabase(result);
}

// The name of a column: the engine's, else "field" and the 1-based number.
stringStorage* ColumnNameOf(RuntimeObject* set, int32_t column) {
  const VORNdbCursorDefinition* cursor = Open(set);
  if (cursor && cursor->columnName) return cursor->columnName(AsRecordSet(set)->handle, column);
  std::string name = "field" + std::to_string(column + 1);
  return stringStorage::FromBytes(name.data(), uint32_t(name.size()), kEncodingASCII);
}

extern "C" {

void databaseCursorDestructor(RuntimeObject* set) noexcept { cursorClose(set); }

void cursorClose(RuntimeObject* set) noexcept {
  if (!set) return;
  RecordSetObject* s = AsRecordSet(set);
  DiscardEdits(s);
  s->eof = 1;
  if (dbCursor handle = s->handle) {
    RemoveCursorFromShutdown(set);
    s->handle = nullptr;
    if (s->cursor && s->cursor->close) s->cursor->close(handle);
    stringStorage::RemoveReference(s->sqlText);
    s->sqlText = nullptr;
  }
  if (RuntimeObject* db = s->database) {
    s->database = nullptr;
    RuntimeUnlockObject(db);
  }
}

void cursorMoveNext(RuntimeObject* set) noexcept {
  if (!set) return;
  RecordSetObject* s = AsRecordSet(set);
  DiscardEdits(s);
  // Without a cursor there is no next row.
  if (!s->handle) {
    s->eof = 1;
    return;
  }
  s->eof = s->cursor && s->cursor->nextRow && s->cursor->nextRow(s->handle) != 0 ? 0 : 1;
  // A move that lands on a row leaves the set before its first no longer.
  if (!s->eof) s->bof = 0;
  ++s->rowNumber;
}

void CursorMovePrev(RuntimeObject* set) noexcept { Move(set, &VORNdbCursorDefinition::prevRow); }
void CursorMoveFirst(RuntimeObject* set) noexcept { Move(set, &VORNdbCursorDefinition::firstRow); }
void CursorMoveLast(RuntimeObject* set) noexcept { Move(set, &VORNdbCursorDefinition::lastRow); }

int32_t cursorBOFGetter(RuntimeObject* set, int32_t) noexcept { return set && AsRecordSet(set)->bof ? 1 : 0; }
int32_t cursorEOFGetter(RuntimeObject* set, int32_t) noexcept {
  return set && (AsRecordSet(set)->eof || !AsRecordSet(set)->handle) ? 1 : 0;
}

int32_t cursorFieldCount(RuntimeObject* set, int32_t) noexcept {
  if (set && !AsRecordSet(set)->cursor) {
    DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, "Common/dbInterface", 560, "obj and obj->defn",
                             "Subclassing recordset is not allowed.");
    return 0;
  }
  return ColumnCount(set);
}

RuntimeObject* cursorGetFieldByName(RuntimeObject* set, stringStorage* name) noexcept {
  int32_t count = ColumnCount(set);
  for (int32_t column = 0; column < count; ++column) {
    if (string::Adopt(ColumnNameOf(set, column)).Compare(string(name)) == 0) return NewField(set, column);
  }
  return nullptr;
}

RuntimeObject* cursorGetFieldByIndex(RuntimeObject* set, int32_t index) noexcept {
  const VORNdbCursorDefinition* cursor = Open(set);
  if (!cursor || !cursor->columnCount || index < 1 || index > ColumnCount(set)) return nullptr;
  return NewField(set, index - 1);
}

void cursorDeleteRecord(RuntimeObject* set) noexcept {
  const VORNdbCursorDefinition* cursor = Open(set);
  if (cursor && !AsRecordSet(set)->eof && cursor->deleteRow) cursor->deleteRow(AsRecordSet(set)->handle);
}

void cursorEdit(RuntimeObject* set) noexcept {
  if (!set) return;
  AsRecordSet(set)->editing = 1;
  const VORNdbCursorDefinition* cursor = Open(set);
  if (cursor && cursor->edit) cursor->edit(AsRecordSet(set)->handle);
}

int32_t RecordSetRecordCount(RuntimeObject* set) noexcept {
  const VORNdbCursorDefinition* cursor = Open(set);
  return cursor && cursor->rowCount ? cursor->rowCount(AsRecordSet(set)->handle) : -1;
}

int32_t RecordSetColumnType(RuntimeObject* set, int32_t index) noexcept {
  const VORNdbCursorDefinition* cursor = Open(set);
  if (index < 0 || !cursor || !cursor->columnType) return -1;
  return cursor->columnType(AsRecordSet(set)->handle, index);
}

uint8_t GetColumnUpdateKey(RuntimeObject* set, int32_t column, const char** name, int32_t* nameLength,
                           const char** condition, int32_t* conditionLength) noexcept {
  const VORNdbCursorDefinition* cursor = Open(set);
  if (!cursor || !cursor->updateKey) return 0;
  return cursor->updateKey(AsRecordSet(set)->handle, column - 1, name, nameLength, condition, conditionLength);
}

}  // extern "C"

ObjectDefinition* GetDatabaseCursorDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* field = &kDatabaseFieldClass;
  static ParameterRecord nameParameter[] = {{"Name", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("MoveNext", nullptr, nullptr, 0, VQ_FUNCTION_REF(cursorMoveNext)),
      VQ_CONSOLE_METHOD("Field", field, nameParameter, 1, VQ_FUNCTION_REF(cursorGetFieldByName)),
      VQ_CONSOLE_METHOD("IdxField", field, indexParameter, 1, VQ_FUNCTION_REF(cursorGetFieldByIndex)),
      VQ_CONSOLE_METHOD("DeleteRecord", nullptr, nullptr, 0, VQ_FUNCTION_REF(cursorDeleteRecord)),
      VQ_CONSOLE_METHOD("Edit", nullptr, nullptr, 0, VQ_FUNCTION_REF(cursorEdit)),
      VQ_CONSOLE_METHOD("Update", nullptr, nullptr, 0, VQ_FUNCTION_REF(cursorUpdate)),
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(cursorClose)),
      VQ_CONSOLE_METHOD("MovePrevious", nullptr, nullptr, 0, VQ_FUNCTION_REF(CursorMovePrev)),
      VQ_CONSOLE_METHOD("MoveFirst", nullptr, nullptr, 0, VQ_FUNCTION_REF(CursorMoveFirst)),
      VQ_CONSOLE_METHOD("MoveLast", nullptr, nullptr, 0, VQ_FUNCTION_REF(CursorMoveLast)),
      VQ_CONSOLE_METHOD("RecordCount", integer, nullptr, 0, VQ_FUNCTION_REF(RecordSetRecordCount)),
      VQ_CONSOLE_METHOD("ColumnType", integer, indexParameter, 1, VQ_FUNCTION_REF(RecordSetColumnType)),
  };
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "BOF", boolean, reinterpret_cast<void*>(&cursorBOFGetter), "cursorBOFGetter", nullptr,
       nullptr, 0, 0},
      {kDescriptorConsole, "EOF", boolean, reinterpret_cast<void*>(&cursorEOFGetter), "cursorEOFGetter", nullptr,
       nullptr, 0, 0},
      {kDescriptorConsole, "FieldCount", integer, reinterpret_cast<void*>(&cursorFieldCount), "cursorFieldCount",
       nullptr, nullptr, 0, 0},
  };
  static const ClassDescription description = {
      {std::max(kRecordSetInstanceSize, int32_t(sizeof(RecordSetObject))), {},
       VQ_FUNCTION_REF(databaseCursorDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "DatabaseCursor", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

ObjectDefinition* GetRecordSetDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  static const ClassDescription description = {
      {std::max(kRecordSetInstanceSize, int32_t(sizeof(RecordSetObject))), {}, {}, nullptr, 0, nullptr, 0},
      "RecordSet", GetDatabaseCursorDefinition, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
      0};
  return DefineBuiltinClassIn(definitionSlot, description);
}
