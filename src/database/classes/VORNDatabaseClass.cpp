// The VORNDatabaseOldFormat class: a Database of the built-in engine over the
// file its DatabaseFile names, connected by Connect or CreateDatabaseFile.
#include <algorithm>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"

namespace {

struct VORNDatabaseObject {
  DatabaseObject database;
  RuntimeObject* databaseFile;  // one reference
};

VORNDatabaseObject* AsVORN(RuntimeObject* o) { return reinterpret_cast<VORNDatabaseObject*>(o); }

// An earlier connection of the object ends first, with its record sets: they
// hold the old record's tables, and its file would refuse to open again while
// the old connection holds it.
void EndConnection(RuntimeObject* self) { databaseClose(self); }

// Takes over the engine record of a Database object just made, which is then
// released without closing anything.
int32_t TakeOver(RuntimeObject* self, RuntimeObject* made) {
  if (!made) return 0;
  DatabaseObject* d = AsDatabase(self);
  DatabaseObject* m = AsDatabase(made);
  RemoveDatabaseFromShutdown(made);
  d->handle = m->handle;
  d->engine = m->engine;
  d->connected = m->connected;
  m->handle = nullptr;
  m->engine = nullptr;
  m->connected = 0;
  RuntimeUnlockObject(made);
  GetDBShutdownContext()->AddDatabase(self);
  // A connection that worked is no longer described by an earlier "no file".
  VORNDatabaseSetError(self, 0, nullptr);
  return 1;
}

bool HasFile(RuntimeObject* self) {
  if (AsVORN(self)->databaseFile) return true;
  VORNDatabaseSetError(self, -1, "A Database file was not specified");
  return false;
}

}  // namespace

extern "C" {

void VORNDatabaseConstructor(RuntimeObject* self) noexcept {
  AsDatabase(self)->engine = &vqdbEngineDefinition;
  AsVORN(self)->databaseFile = nullptr;
}

void VORNDatabaseDestructor(RuntimeObject* self) noexcept {
  // Close (and the Database destructor) frees the engine record with the connection.
  RuntimeUnlockObject(AsVORN(self)->databaseFile);
  AsVORN(self)->databaseFile = nullptr;
}

RuntimeObject* VORNDatabaseFolderItemGetter(RuntimeObject* self, int32_t) noexcept {
  RuntimeObject* file = AsVORN(self)->databaseFile;
  RuntimeLockObject(file);
  return file;
}

void VORNDatabaseFolderItemSetter(RuntimeObject* self, int32_t, RuntimeObject* file) noexcept {
  RuntimeLockObject(file);
  RuntimeUnlockObject(AsVORN(self)->databaseFile);
  AsVORN(self)->databaseFile = file;
}

int32_t VORNDatabaseConnect(RuntimeObject* self) noexcept {
  if (!self || !HasFile(self)) return 0;
  EndConnection(self);
  return TakeOver(self, openVORNDatabase(AsVORN(self)->databaseFile));
}

int32_t VORNDatabaseCreateDatabaseFile(RuntimeObject* self) noexcept {
  if (!self || !HasFile(self)) return 0;
  EndConnection(self);
  return TakeOver(self, newVORNDatabase(AsVORN(self)->databaseFile));
}

}  // extern "C"

ObjectDefinition* GetVORNDatabaseOldFormatDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Connect", boolean, nullptr, 0, VQ_FUNCTION_REF(VORNDatabaseConnect)),
      VQ_CONSOLE_METHOD("CreateDatabaseFile", boolean, nullptr, 0, VQ_FUNCTION_REF(VORNDatabaseCreateDatabaseFile)),
  };
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "DatabaseFile", GetFolderItemDefinition(),
       reinterpret_cast<void*>(&VORNDatabaseFolderItemGetter), "VORNDatabaseFolderItemGetter",
       reinterpret_cast<void*>(&VORNDatabaseFolderItemSetter), "VORNDatabaseFolderItemSetter", 0, 0},
  };
  static const ClassDescription description = {
      {int32_t(sizeof(VORNDatabaseObject)), VQ_FUNCTION_REF(VORNDatabaseConstructor),
       VQ_FUNCTION_REF(VORNDatabaseDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "VORNDatabaseOldFormat", GetDatabaseDefinition, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0,
      nullptr, 0};
  return DefineBuiltinClass(definition, description);
}
