// The registration of the database classes in their fixed order, and the maker
// of the databases that the image's "DBAS" resources hold.
#include <cstring>

#include "database/classes/DatabaseObjects.h"
#include "database/sql/SQLInterpreter.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

// Classes of the database's other files, registered when the program has them.
ObjectDefinition* GetDatabaseRecordDefinition() __attribute__((weak));
ObjectDefinition* GetScrollableCursorDefinition() __attribute__((weak));
ObjectDefinition* GetVORNDatabaseOldFormatDefinition() __attribute__((weak));

namespace {

// A name with a zero byte inside would name another engine cut short: no engine has it.
RuntimeObject* OpenDatabaseResource(const string& engine, const void* data, int32_t size) {
  if (strlen(engine.CString()) != size_t(engine.Length())) return nullptr;
  return OpenDatabaseFromData(engine.CString(), data, size);
}

}  // namespace

void RegisterDatabaseClasses() {
  RegisterIntrinsicClass(GetDatabaseDefinition());
  RegisterIntrinsicClass(GetDatabaseCursorDefinition());
  RegisterIntrinsicClass(GetDatabaseCursorFieldDefinition());
  RegisterIntrinsicClass(GetRecordSetDefinition());
  RegisterIntrinsicClass(GetDatabaseFieldDefinition());
  for (ObjectDefinition* (*getter)() :
       {GetDatabaseRecordDefinition, GetScrollableCursorDefinition, GetVORNDatabaseOldFormatDefinition})
    if (getter) RegisterIntrinsicClass(getter());
  InstallSQLInterpreter();
  ResourceObjectHooks hooks = GetResourceObjectHooks();
  hooks.openDatabase = OpenDatabaseResource;
  SetResourceObjectHooks(hooks);
}
