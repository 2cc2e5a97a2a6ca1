// The DatabaseQuery class: a database and an SQL text, run on request, whose
// result is offered as a list of rows through the binding interfaces. A list
// bound to it reloads after every run; any action source can run it, and a
// string source can feed the text that replaces "%1" (taken as data, never as
// SQL: QueryParameter.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/ObjectDefinition.h"

struct DatabaseQueryObject {
  RuntimeObject header;
  RuntimeObject* database;  // one reference
  stringStorage* sqlQuery;
  int16_t ran;            // set once a run was made or tried
  int16_t quiet;          // above 0 while GetCount makes the first run: nobody is told
  RuntimeObject* result;  // a ScrollableCursor, one reference; nil before a run and after a failed one
  NotificationReceiverNode* receivers;
  stringStorage* parameter;  // one reference
};

#if defined(__i386__)
static_assert(offsetof(DatabaseQueryObject, sqlQuery) == 28 && offsetof(DatabaseQueryObject, quiet) == 34 &&
                  offsetof(DatabaseQueryObject, parameter) == 44 && sizeof(DatabaseQueryObject) == 48,
              "DatabaseQuery fields as compiled code reads them");
#endif

inline DatabaseQueryObject* AsDatabaseQuery(RuntimeObject* o) { return reinterpret_cast<DatabaseQueryObject*>(o); }

ObjectDefinition* GetDatabaseQueryDefinition();

extern "C" {
void databaseQueryDestructor(RuntimeObject* query) noexcept;
void databaseQueryRunQuery(RuntimeObject* query) noexcept;
int32_t databaseQueryGetCount(RuntimeObject* query) noexcept;
RuntimeObject* databaseQueryGetRow(RuntimeObject* query, int32_t v) noexcept;
void databaseQueryAddLDNR(RuntimeObject* query, RuntimeObject* receiver) noexcept;
void databaseQueryRemoveLDNR(RuntimeObject* query, RuntimeObject* receiver) noexcept;
void databaseQuerySetParameter(RuntimeObject* query, stringStorage* text) noexcept;
}
