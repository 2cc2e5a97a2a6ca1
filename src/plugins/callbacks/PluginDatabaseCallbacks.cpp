// The plug-in callbacks on Database and RecordSet objects (see the header).
#include "plugins/callbacks/PluginDatabaseCallbacks.h"

#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Lets a plug-in read the stored fields of Database and RecordSet objects and fill in or flag a
// Database it holds. The Database entries pass through Given, which reports a nil object under the
// entry's own number and answers nil, so the entry then returns nil or does nothing. Strings leave
// through HandOut with a reference added; engine handles leave exactly as they are stored.
const char kSource[] = "plugin";

DatabaseObject* Given(RuntimeObject* database, int line) {
  if (!database) ReportFailedAssertion(kSource, line, "database");
  return database ? AsDatabase(database) : nullptr;
}

// The object's field keeps its own reference, so the one added here belongs to the caller, who
// must release it.
stringStorage* HandOut(stringStorage* s) {
  stringStorage::AddReference(s);
  return s;
}

}  // namespace

extern "C" {

stringStorage* VORNGetDBHost(RuntimeObject* database) noexcept {
  DatabaseObject* d = Given(database, 7600);
  return d ? HandOut(d->host) : nullptr;
}

stringStorage* VORNGetDBDatabaseName(RuntimeObject* database) noexcept {
  DatabaseObject* d = Given(database, 7601);
  return d ? HandOut(d->databaseName) : nullptr;
}

stringStorage* VORNGetDBPassword(RuntimeObject* database) noexcept {
  DatabaseObject* d = Given(database, 7602);
  return d ? HandOut(d->password) : nullptr;
}

stringStorage* VORNGetDBUserName(RuntimeObject* database) noexcept {
  DatabaseObject* d = Given(database, 7603);
  return d ? HandOut(d->userName) : nullptr;
}

dbDatabase VORNGetDBFromVORNdbDatabase(RuntimeObject* database) noexcept {
  DatabaseObject* d = Given(database, 7610);
  return d ? d->handle : nullptr;
}

dbCursor VORNGetCursorFromVORNdbCursor(RuntimeObject* recordSet) noexcept {
  if (!recordSet) {
    ReportFailedAssertion(kSource, 7611, "cursor");
    return nullptr;
  }
  return AsRecordSet(recordSet)->handle;
}

void VORNConstructDBDatabase(RuntimeObject* database, dbDatabase handle,
                             const VORNdbEngineDefinition* engine) noexcept {
  DatabaseObject* d = Given(database, 7620);
  if (!d) return;
  // Entered once into the shutdown context, however often it is filled in:
  // the end of the application closes each engine database once.
  bool entered = d->connected && d->handle;
  // The old state has to be read before these stores overwrite it. On a first fill connected is 0,
  // so the database is added below; a second fill finds both fields set and just replaces handle
  // and engine.
  d->handle = handle;
  d->engine = engine;
  d->connected = 1;
  if (!entered) GetDBShutdownContext()->AddDatabase(database);
}

void VORNSetDBIsConnected(RuntimeObject* database, int32_t connected) noexcept {
  // The low byte alone decides: 0x100 stores 0, 0x101 stores 1.
  if (DatabaseObject* d = Given(database, 7630)) d->connected = (connected & 0xFF) != 0;
}
}
