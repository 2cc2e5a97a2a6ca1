// How engines plug in: registering their definitions, turning their handles
// into Database and RecordSet objects, reporting errors, and opening a database
// held as data.

#include <cstring>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/EngineInterface.h"
#include "database/interface/ShutdownContext.h"
#include "runtime/strings/UStr.h"
#include "runtime/variants/Variant.h"

namespace {

DataSourceOpener gDataSourceOpener = nullptr;

// The plug-in id the runtime stamps into every definition: the runtime's own.
constexpr uint8_t kRuntimePluginId = 0;

}  // namespace

void SetDataSourceOpener(DataSourceOpener opener) { gDataSourceOpener = opener; }

RuntimeObject* OpenDatabaseFromData(const char* engine, const void* data, int32_t length) {
  if (!engine) return nullptr;
  // The built-in engine keeps no database in memory: its open-from-data answers nil.
  if (ustrcasecmpASCII(engine, "vorndb") == 0) return nullptr;
  RuntimeObject* db = gDataSourceOpener ? gDataSourceOpener(engine, data, length) : nullptr;
  if (db && ObjectIsA(db, GetDatabaseDefinition())) AsDatabase(db)->connected = 1;
  return db;
}

extern "C" {

void PluginRegisterDBEngine(VORNdbEngineDefinition* definition) noexcept {
  if (definition) definition->pluginId = kRuntimePluginId;
}

void PluginRegisterDBCursor(VORNdbCursorDefinition* definition) noexcept {
  if (definition) definition->pluginId = kRuntimePluginId;
}

RuntimeObject* VORNdbDatabaseFromDBDatabase(dbDatabase db, const VORNdbEngineDefinition* definition) noexcept {
  if (!db) return nullptr;
  RuntimeObject* object = ObjectDefinition::NewInstance(GetDatabaseDefinition());
  if (!object) return nullptr;
  DatabaseObject* d = AsDatabase(object);
  d->handle = db;
  d->engine = definition;
  d->connected = 1;
  GetDBShutdownContext()->AddDatabase(object);
  return object;
}

RuntimeObject* VORNdbCursorFromDBCursor(dbCursor cursor, const VORNdbCursorDefinition* definition) noexcept {
  if (!cursor) return nullptr;
  RuntimeObject* object = ObjectDefinition::NewInstance(GetRecordSetDefinition());
  if (!object) return nullptr;
  RecordSetObject* set = AsRecordSet(object);
  set->handle = cursor;
  set->cursor = definition;
  cursorMoveNext(object);
  set->bof = set->eof;
  GetDBShutdownContext()->AddCursor(object);
  return object;
}

void VORNDatabaseSetError(RuntimeObject* database, int32_t code, const char* message) noexcept {
  if (!database) return;
  DatabaseObject* d = AsDatabase(database);
  d->errorCode = code;
  stringStorage* text = message ? stringStorage::FromBytes(message, uint32_t(strlen(message)), kEncodingASCII)
                                : nullptr;
  stringStorage::RemoveReference(d->errorMessage);
  d->errorMessage = text;
}

}  // extern "C"
