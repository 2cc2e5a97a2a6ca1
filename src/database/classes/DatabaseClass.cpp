// The Database class: one open database of some engine. Each method is a slot
// call on the engine definition; SQL goes to the engine when it has its own and
// to the runtime's interpreter otherwise; the runtime's own error is held beside
// the engine's.
#include <algorithm>
#include <cstring>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

// The fields end with the connected byte at 68: 72 bytes on i386.
constexpr int32_t kDatabaseInstanceSize = 72;

// Its function pointers are null until SetSQLInterpreter is called. Until then, on an engine
// without SQL of its own, SQLExecute does nothing and SQLSelect returns nil.
SQLInterpreter gInterpreter = {};

// Opens the database if need be and returns null unless there is an engine to call, so callers
// test only the slot they want. The engine is checked separately because EnsureDatabaseConnected
// looks at the handle and the connected byte alone.
DatabaseObject* Connected(RuntimeObject* db) {
  return EnsureDatabaseConnected(db) && AsDatabase(db)->engine ? AsDatabase(db) : nullptr;
}

// Takes the field by reference and empties it, so that no released text stays reachable through
// the object.
void Release(stringStorage*& text) {
  stringStorage::RemoveReference(text);
  text = nullptr;
}

stringStorage* AsciiText(const char* text) {
  return stringStorage::FromBytes(text, uint32_t(strlen(text)), kEncodingASCII);
}

// The commit or rollback slot, else the same word as a statement of the engine's own.
void EndTransaction(RuntimeObject* db, void (*VORNdbEngineDefinition::*slot)(dbDatabase), const char* word) {
  // The handle is tested directly instead of through Connected: ending a transaction must not open
  // a database that is closed. The stored error code is left alone as well.
  DatabaseObject* d = db ? AsDatabase(db) : nullptr;
  if (!d || !d->handle || !d->engine) return;
  // The slot is a pointer to a member of the engine definition. For Commit on an engine whose
  // commit slot is null, the text "commit" goes to directSQLExecute; an engine with neither gets
  // no call.
  if (d->engine->*slot) {
    (d->engine->*slot)(d->handle);
  } else if (d->engine->directSQLExecute) {
    stringStorage* sql = AsciiText(word);
    d->engine->directSQLExecute(d->handle, sql);
    stringStorage::RemoveReference(sql);
  }
}

}  // namespace

void SetSQLInterpreter(const SQLInterpreter& interpreter) { gInterpreter = interpreter; }
const SQLInterpreter& GetSQLInterpreter() { return gInterpreter; }

bool EnsureDatabaseConnected(RuntimeObject* database) {
  if (!database) return false;
  DatabaseObject* d = AsDatabase(database);
  // A live connection returns here. Otherwise the object can be opened only from stored connection
  // data, and one whose dataLength is 0 stays closed.
  if (d->handle && d->connected) return true;
  if (d->dataLength == 0) return false;
  RuntimeObject* opened =
      OpenDatabaseFromData(stringStorage::CString(d->dataEngineName), d->data, d->dataLength);
  if (!opened) return false;
  // The opened object hands its handle over: its own destruction then closes nothing.
  DatabaseObject* o = AsDatabase(opened);
  // The shutdown list must name the object that owns the handle, so the temporary one is taken off
  // here and this one is added at the end.
  RemoveDatabaseFromShutdown(opened);
  d->handle = o->handle;
  d->engine = o->engine;
  // Cleared before the unlock below, since the destructor calls databaseClose, which would
  // otherwise close the handle just handed over.
  o->handle = nullptr;
  o->engine = nullptr;
  o->connected = 0;
  d->connected = 1;
  RuntimeUnlockObject(opened);
  GetDBShutdownContext()->AddDatabase(database);
  return true;
}

extern "C" {

void DatabaseConstructor(RuntimeObject* db) noexcept {
  // The empty string is the nil record: the four names start empty.
  DatabaseObject* d = AsDatabase(db);
  d->databaseName = d->host = d->password = d->userName = nullptr;
}

void databaseDestructor(RuntimeObject* db) noexcept {
  // The close comes before the texts are released, because the engine may still record an error in
  // this object while it closes. It also works on an object that was never opened or is closed
  // already.
  databaseClose(db);
  DatabaseObject* d = AsDatabase(db);
  Release(d->databaseName);
  Release(d->host);
  Release(d->password);
  Release(d->userName);
  Release(d->dataEngineName);
  Release(d->errorMessage);
}

void databaseSQLExecute(RuntimeObject* db, stringStorage* sql) noexcept {
  if (!db) return;
  // Cleared before connecting, so the error of an earlier statement is not taken for this one's.
  AsDatabase(db)->errorCode = 0;
  DatabaseObject* d = Connected(db);
  if (!d) return;
  // The engine's own SQL has precedence, and the interpreter is the fallback. With neither, the
  // statement is dropped and the error code stays 0.
  if (d->engine->directSQLExecute) d->engine->directSQLExecute(d->handle, sql);
  else if (gInterpreter.execute) gInterpreter.execute(db, sql);
}

RuntimeObject* databaseSQLSelect(RuntimeObject* db, stringStorage* sql) noexcept {
  if (!db) return nullptr;
  AsDatabase(db)->errorCode = 0;
  DatabaseObject* d = Connected(db);
  if (!d) return nullptr;
  if (d->engine->directSQLSelect) {
    RuntimeObject* result = d->engine->directSQLSelect(d->handle, sql);
    // Only a result that exists is tied to its database and statement; a nil from the engine is
    // returned as it is.
    if (result) KeepResultStatement(result, db, sql);
    return result;
  }
  // The interpreter is used for a select only when the engine offers table cursors; without them
  // the answer is nil.
  if (!d->engine->getTableCursor || !gInterpreter.select) return nullptr;
  return gInterpreter.select(db, sql);
}

// The three schema methods connect on demand and answer nil when the engine lacks the slot. Unlike
// the SQL methods, they leave an earlier error code in place.
RuntimeObject* databaseTableSchema(RuntimeObject* db) noexcept {
  DatabaseObject* d = Connected(db);
  return d && d->engine->tableSchema ? d->engine->tableSchema(d->handle) : nullptr;
}

RuntimeObject* databaseFieldSchema(RuntimeObject* db, stringStorage* table) noexcept {
  DatabaseObject* d = Connected(db);
  return d && d->engine->fieldSchema ? d->engine->fieldSchema(d->handle, table) : nullptr;
}

RuntimeObject* databaseIndexSchema(RuntimeObject* db, stringStorage* table) noexcept {
  DatabaseObject* d = Connected(db);
  return d && d->engine->indexSchema ? d->engine->indexSchema(d->handle, table) : nullptr;
}

void databaseCommit(RuntimeObject* db) noexcept { EndTransaction(db, &VORNdbEngineDefinition::commit, "commit"); }

void databaseRollback(RuntimeObject* db) noexcept {
  EndTransaction(db, &VORNdbEngineDefinition::rollback, "rollback");
}

stringStorage* getDatabaseProperty(RuntimeObject* db, stringStorage* name) noexcept {
  DatabaseObject* d = Connected(db);
  return d && d->engine->getProperty ? d->engine->getProperty(d->handle, name) : nullptr;
}

void databaseClose(RuntimeObject* db) noexcept {
  if (!db) return;
  // Cursors are closed first, while the handle they depend on is still open.
  CloseCursorsOfDatabase(db);
  RemoveDatabaseFromShutdown(db);
  DatabaseObject* d = AsDatabase(db);
  dbDatabase handle = d->handle;
  const VORNdbEngineDefinition* engine = d->engine;
  // Forgotten before the engine is called, so that nothing reached from the
  // close can close the handle again.
  d->handle = nullptr;
  // The engine pointer stays set, so a null handle is what marks a closed object. The connection
  // data is kept too: an object with a dataLength other than 0 opens again at its next statement.
  d->connected = 0;
  // A second close ends here, before the error code is reset, so an error recorded by the first
  // close can still be read.
  if (!handle || !engine || !engine->close) return;
  // Closing commits what is open: a commit that fails is this object's error,
  // which the engine records while it knows the object.
  d->errorCode = 0;
  RuntimeObject* outer = SetDatabaseBeingClosed(db);
  engine->close(handle);
  // The previous value is put back rather than null, so that a close running inside another one
  // leaves the outer database marked.
  SetDatabaseBeingClosed(outer);
}

int32_t DatabaseConnect(RuntimeObject*) noexcept { return 0; }

int32_t databaseErrorCodeGetter(RuntimeObject* db, int32_t) noexcept {
  if (!db) return 0;
  DatabaseObject* d = AsDatabase(db);
  // The object's own error hides the engine's. After a close the handle is null, so only an error
  // stored here can still be reported.
  if (d->errorCode != 0) return d->errorCode;
  return d->handle && d->engine && d->engine->getLastErrorCode ? d->engine->getLastErrorCode(d->handle) : 0;
}

int32_t databaseErrorGetter(RuntimeObject* db, int32_t) noexcept {
  return databaseErrorCodeGetter(db, 0) != 0 ? 1 : 0;
}

stringStorage* databaseErrorStringGetter(RuntimeObject* db, int32_t) noexcept {
  if (!db) return nullptr;
  DatabaseObject* d = AsDatabase(db);
  if (d->errorCode != 0) {
    // The caller receives a reference of its own, so the field keeps its text. The choice between
    // object and engine is the same as in databaseErrorCodeGetter, which keeps code and message in
    // step.
    stringStorage::AddReference(d->errorMessage);
    return d->errorMessage;
  }
  return d->handle && d->engine && d->engine->getLastErrorString ? d->engine->getLastErrorString(d->handle)
                                                                  : nullptr;
}

}  // extern "C"

// The InsertRecord member belongs to the DatabaseRecord class's file; until the
// program has it, the member is declared without code.
extern "C" void databaseInsertRecord(RuntimeObject* db, stringStorage* table, RuntimeObject* record) noexcept
    __attribute__((weak));

ObjectDefinition* GetDatabaseDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  static ParameterRecord sqlParameter[] = {{"sqlString", text, 0, 0, 0, 0}};
  static ParameterRecord insertParameters[] = {{"tableName", text, 0, 0, 0, 0},
                                               {"dbRecord", &kDatabaseRecordClass, 0, 0, 0, 0}};
  static ParameterRecord tableParameter[] = {{"tableName", text, 0, 0, 0, 0}};
  static ParameterRecord propertyParameter[] = {{"v", text, 0, 0, 0, 0}};
  const TypeReference* recordSet = GetRecordSetDefinition();
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("SQLExecute", nullptr, sqlParameter, 1, VQ_FUNCTION_REF(databaseSQLExecute)),
      VQ_CONSOLE_METHOD("SQLSelect", nullptr, sqlParameter, 1, VQ_FUNCTION_REF(databaseSQLSelect)),
      VQ_CONSOLE_METHOD("InsertRecord", nullptr, insertParameters, 2,
                    (FunctionRef{reinterpret_cast<void*>(databaseInsertRecord), "databaseInsertRecord", 0, {0, 0, 0, 0}})),
      VQ_CONSOLE_METHOD("TableSchema", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseTableSchema)),
      VQ_CONSOLE_METHOD("FieldSchema", nullptr, tableParameter, 1, VQ_FUNCTION_REF(databaseFieldSchema)),
      VQ_CONSOLE_METHOD("IndexSchema", nullptr, tableParameter, 1, VQ_FUNCTION_REF(databaseIndexSchema)),
      VQ_CONSOLE_METHOD("Commit", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseCommit)),
      VQ_CONSOLE_METHOD("Rollback", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseRollback)),
      VQ_CONSOLE_METHOD("GetProperty", text, propertyParameter, 1, VQ_FUNCTION_REF(getDatabaseProperty)),
      VQ_CONSOLE_METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseClose)),
      VQ_CONSOLE_METHOD("Connect", boolean, nullptr, 0, VQ_FUNCTION_REF(DatabaseConnect)),
  };
  // The members that answer a RecordSet, a class known from its getter.
  for (const char* name : {"SQLSelect", "TableSchema", "FieldSchema", "IndexSchema"})
    SetResultType(methods, name, recordSet);
// The four text properties share one getter and one setter; the field's offset in DatabaseObject
// tells them which text is meant. A new text property needs only its name and field.
#define VQ_NAME_FIELD(name, field)                                                                            \
  {                                                                                                          \
    kDescriptorConsole, name, text, reinterpret_cast<void*>(&stringGetter), "stringGetter",                   \
        reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(DatabaseObject, field)), 0 \
  }
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Error", boolean, reinterpret_cast<void*>(&databaseErrorGetter), "databaseErrorGetter",
       nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "ErrorCode", integer, reinterpret_cast<void*>(&databaseErrorCodeGetter),
       "databaseErrorCodeGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "ErrorMessage", text, reinterpret_cast<void*>(&databaseErrorStringGetter),
       "databaseErrorStringGetter", nullptr, nullptr, 0, 0},
      VQ_NAME_FIELD("DatabaseName", databaseName),
      VQ_NAME_FIELD("Host", host),
      VQ_NAME_FIELD("Password", password),
      VQ_NAME_FIELD("UserName", userName),
  };
#undef VQ_NAME_FIELD
  static const ClassDescription description = {
      {std::max(kDatabaseInstanceSize, int32_t(sizeof(DatabaseObject))), VQ_FUNCTION_REF(DatabaseConstructor),
       VQ_FUNCTION_REF(databaseDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "Database", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}
