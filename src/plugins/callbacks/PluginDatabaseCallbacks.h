// The plug-in callbacks on the database objects that a plug-in's engine makes
// or is given: the connection strings of a Database, the engine's handles, and
// filling in a Database the plug-in already holds. Strings handed out carry
// one reference. A nil object is reported and answers the neutral value.
#pragma once

#include <cstdint>

#include "database/interface/EngineInterface.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
stringStorage* VORNGetDBHost(RuntimeObject* database) noexcept;
stringStorage* VORNGetDBDatabaseName(RuntimeObject* database) noexcept;
stringStorage* VORNGetDBPassword(RuntimeObject* database) noexcept;
stringStorage* VORNGetDBUserName(RuntimeObject* database) noexcept;
dbDatabase VORNGetDBFromVORNdbDatabase(RuntimeObject* database) noexcept;
dbCursor VORNGetCursorFromVORNdbCursor(RuntimeObject* recordSet) noexcept;
void VORNConstructDBDatabase(RuntimeObject* database, dbDatabase handle,
                             const VORNdbEngineDefinition* engine) noexcept;
void VORNSetDBIsConnected(RuntimeObject* database, int32_t connected) noexcept;
}
