// The DatabaseQuery class. A run replaces the result with the rows of the SQL
// text (its "%1" replaced by the parameter), tells the bound lists to reload
// unless GetCount is making the first run, and fires QueryComplete; a run that
// fails leaves no result and still tells and fires.
#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseQuery.h"
#include "database/classes/QueryParameter.h"
#include "database/classes/ScrollableCursor.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace database_query {

// The error a database keeps when a parameter could change the SQL around it.
constexpr int32_t kBadParameterError = 201;

EventDescriptor gQueryEvents[] = {{kDescriptorConsole, "QueryComplete", nullptr, nullptr, nullptr, 0}};

void ReleaseResult(DatabaseQueryObject* q) {
  RuntimeObject* old = q->result;
  q->result = nullptr;
  if (old) RuntimeUnlockObject(old);
}

// The SQL text to run, in the SQL text's encoding; nil after setting the
// database's error when the parameter may not stand where a "%1" does.
stringStorage* QueryText(DatabaseQueryObject* q) {
  string sql(q->sqlQuery);
  string parameter(q->parameter);
  if (!parameter.IsEmpty()) parameter = ConvertEncoding(parameter, sql.Encoding());
  std::string text;
  if (!SubstituteQueryParameter(std::string(sql.CString(), size_t(sql.Length())),
                                std::string(parameter.CString(), size_t(parameter.Length())), &text)) {
    VORNDatabaseSetError(q->database, kBadParameterError, "Query parameter is neither a number nor a name");
    return nullptr;
  }
  return stringStorage::FromBytes(text.data(), uint32_t(text.size()), sql.Encoding());
}

// The rows of the SQL text as a ScrollableCursor, or nil.
RuntimeObject* RunSelect(DatabaseQueryObject* q) {
  if (!q->database || stringStorage::Length(q->sqlQuery) == 0) return nullptr;
  stringStorage* text = QueryText(q);
  if (!text) return nullptr;
  RuntimeObject* set = databaseSQLSelect(q->database, text);
  stringStorage::RemoveReference(text);
  if (!set) return nullptr;
  RuntimeObject* cursor = ObjectDefinition::NewInstance(GetScrollableCursorDefinition());
  if (cursor) scrollableCursorConstructor(cursor, set);
  RuntimeUnlockObject(set);
  return cursor;
}

}  // namespace database_query

extern "C" {

void databaseQueryRunQuery(RuntimeObject* query) noexcept {
  if (!query) return;
  RuntimeLockObject(query);
  DatabaseQueryObject* q = AsDatabaseQuery(query);
  q->ran = 1;
  database_query::ReleaseResult(q);
  RuntimeObject* rows = database_query::RunSelect(q);
  // Copying the rows lets other work run; whatever result it left goes.
  database_query::ReleaseResult(q);
  q->result = rows;
  if (q->quiet == 0) NotifyListDataReload(q->receivers);
  if (auto complete =
          reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(query, database_query::gQueryEvents[0].hook)))
    complete(query);
  RuntimeUnlockObject(query);
}

int32_t databaseQueryGetCount(RuntimeObject* query) noexcept {
  if (!query) return 0;
  DatabaseQueryObject* q = AsDatabaseQuery(query);
  if (!q->ran) {
    RuntimeLockObject(query);
    ++q->quiet;
    q->ran = 1;
    if (q->database && stringStorage::Length(q->sqlQuery) > 0) databaseQueryRunQuery(query);
    --q->quiet;
    RuntimeUnlockObject(query);
  }
  return q->result ? scrollableCursorGetCount(q->result) : 0;
}

RuntimeObject* databaseQueryGetRow(RuntimeObject* query, int32_t v) noexcept {
  RuntimeObject* result = query ? AsDatabaseQuery(query)->result : nullptr;
  return result ? scrollableCursorGetRow(result, v) : nullptr;
}

void databaseQueryAddLDNR(RuntimeObject* query, RuntimeObject* receiver) noexcept {
  if (query) AddNotificationReceiver(&AsDatabaseQuery(query)->receivers, receiver);
}

void databaseQueryRemoveLDNR(RuntimeObject* query, RuntimeObject* receiver) noexcept {
  if (query) RemoveNotificationReceiver(&AsDatabaseQuery(query)->receivers, receiver);
}

void databaseQuerySetParameter(RuntimeObject* query, stringStorage* text) noexcept {
  if (!query) return;
  DatabaseQueryObject* q = AsDatabaseQuery(query);
  stringStorage::AddReference(text);
  stringStorage::RemoveReference(q->parameter);
  q->parameter = text;
  databaseQueryRunQuery(query);
}

void databaseQueryDestructor(RuntimeObject* query) noexcept {
  DatabaseQueryObject* q = AsDatabaseQuery(query);
  RuntimeObject* database = q->database;
  q->database = nullptr;
  if (database) RuntimeUnlockObject(database);
  stringStorage::RemoveReference(q->sqlQuery);
  q->sqlQuery = nullptr;
  stringStorage::RemoveReference(q->parameter);
  q->parameter = nullptr;
  database_query::ReleaseResult(q);
  ClearNotificationReceivers(&q->receivers);
}

}  // extern "C"

ObjectDefinition* GetDatabaseQueryDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  static ParameterRecord row[] = {{"v", integer, 0, 0, 0, 0}};
  // The rows that name a class have it written after them, from its getter,
  // the getters called in the order of the rows.
  static ParameterRecord receiver[] = {{"receiver", nullptr, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("GetCount", integer, nullptr, 0, VQ_FUNCTION_REF(databaseQueryGetCount)),
      VQ_CONSOLE_METHOD("GetRow", nullptr, row, 1, VQ_FUNCTION_REF(databaseQueryGetRow)),
      VQ_CONSOLE_METHOD("RunQuery", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseQueryRunQuery)),
      VQ_CONSOLE_METHOD("addListDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(databaseQueryAddLDNR)),
      VQ_CONSOLE_METHOD("removeListDataNotificationReceiver", nullptr, receiver, 1,
                    VQ_FUNCTION_REF(databaseQueryRemoveLDNR)),
      VQ_CONSOLE_METHOD("PerformAction", nullptr, nullptr, 0, VQ_FUNCTION_REF(databaseQueryRunQuery)),
      VQ_CONSOLE_METHOD("setString", nullptr, str, 1, VQ_FUNCTION_REF(databaseQuerySetParameter)),
  };
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Database", nullptr, reinterpret_cast<void*>(&objGetter), "objGetter",
       reinterpret_cast<void*>(&objSetter), "objSetter", int32_t(offsetof(DatabaseQueryObject, database)), 0},
      {kDescriptorConsole, "SQLQuery", text, reinterpret_cast<void*>(&stringGetter), "stringGetter",
       reinterpret_cast<void*>(&stringSetter), "stringSetter", int32_t(offsetof(DatabaseQueryObject, sqlQuery)), 0},
  };
  receiver[0].parameterType = GetListDataNotificationReceiverDefinition();
  SetResultType(methods, "GetRow", GetTupleInterfaceDefinition());
  properties[0].type = GetDatabaseDefinition();
  static ObjectDefinition* (*const interfaces[])() = {GetListDataProviderDefinition, GetListDataNotifierDefinition,
                                                      GetActionNotificationReceiverDefinition,
                                                      GetStringInterfaceDefinition};
  ClassDescription description = {};
  description.className = "DatabaseQuery";
  description.objectSize = int32_t(sizeof(DatabaseQueryObject));
  description.flags = kDescriptorConsole;
  description.finalizer = VQ_FUNCTION_REF(databaseQueryDestructor);
  SetMemberTables(description, properties, methods, database_query::gQueryEvents, interfaces);
  return DefineBuiltinClass(definition, description);
}
