// The entry points of the Database, DatabaseCursor (RecordSet) and
// DatabaseCursorField (DatabaseField) classes, as compiled code calls them.
#pragma once

#include <cstdint>

#include "database/interface/EngineInterface.h"
#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
// Database
void DatabaseConstructor(RuntimeObject* db) noexcept;
void databaseDestructor(RuntimeObject* db) noexcept;
void databaseSQLExecute(RuntimeObject* db, stringStorage* sql) noexcept;
// The set returned keeps the statement and one reference to its Database, so the Database lives at
// least as long as the set.
RuntimeObject* databaseSQLSelect(RuntimeObject* db, stringStorage* sql) noexcept;
RuntimeObject* databaseTableSchema(RuntimeObject* db) noexcept;
RuntimeObject* databaseFieldSchema(RuntimeObject* db, stringStorage* table) noexcept;
RuntimeObject* databaseIndexSchema(RuntimeObject* db, stringStorage* table) noexcept;
void databaseCommit(RuntimeObject* db) noexcept;
void databaseRollback(RuntimeObject* db) noexcept;
stringStorage* getDatabaseProperty(RuntimeObject* db, stringStorage* name) noexcept;
// A result set closed along with its Database has a nil handle, and a field still held on it then
// reads as empty instead of calling the engine.
void databaseClose(RuntimeObject* db) noexcept;
int32_t DatabaseConnect(RuntimeObject* db) noexcept;
// The unnamed int32_t belongs to the shape of a property getter. The field getters ignore theirs,
// and the conversion functions pass 0 for it.
int32_t databaseErrorGetter(RuntimeObject* db, int32_t) noexcept;
int32_t databaseErrorCodeGetter(RuntimeObject* db, int32_t) noexcept;
stringStorage* databaseErrorStringGetter(RuntimeObject* db, int32_t) noexcept;

// DatabaseCursor
void databaseCursorDestructor(RuntimeObject* set) noexcept;
// A field object stores its set and column but no value, so a field fetched before the move reads
// the new row afterwards.
void cursorMoveNext(RuntimeObject* set) noexcept;
// The field holds one reference to the set and gives it back in databaseCursorFieldDestructor.
RuntimeObject* cursorGetFieldByName(RuntimeObject* set, stringStorage* name) noexcept;
RuntimeObject* cursorGetFieldByIndex(RuntimeObject* set, int32_t index) noexcept;
void cursorDeleteRecord(RuntimeObject* set) noexcept;
// Field setters work while the set's editing flag is on. A value written at another time is
// dropped without an error.
void cursorEdit(RuntimeObject* set) noexcept;
// The queue holds one value per column, the last one written, so an earlier value for the same
// column does not get here.
void cursorUpdate(RuntimeObject* set) noexcept;
void cursorClose(RuntimeObject* set) noexcept;
void CursorMovePrev(RuntimeObject* set) noexcept;
void CursorMoveFirst(RuntimeObject* set) noexcept;
void CursorMoveLast(RuntimeObject* set) noexcept;
int32_t RecordSetRecordCount(RuntimeObject* set) noexcept;
int32_t RecordSetColumnType(RuntimeObject* set, int32_t index) noexcept;
// While either BOF or EOF is set, the field value getters give nil or 0, even for a column with a
// queued edit.
int32_t cursorBOFGetter(RuntimeObject* set, int32_t) noexcept;
int32_t cursorEOFGetter(RuntimeObject* set, int32_t) noexcept;
int32_t cursorFieldCount(RuntimeObject* set, int32_t) noexcept;
uint8_t GetColumnUpdateKey(RuntimeObject* set, int32_t column, const char** name, int32_t* nameLength,
                           const char** condition, int32_t* conditionLength) noexcept;

// DatabaseCursorField
void databaseCursorFieldDestructor(RuntimeObject* field) noexcept;
// Needs no current row, so the name can be read at EOF and BOF too. Nil comes back for a nil field
// or one without a set.
stringStorage* cursorFieldNameGetter(RuntimeObject* field, int32_t) noexcept;
// The caller owns one reference to the result.
stringStorage* cursorFieldStringValueGetter(RuntimeObject* field, int32_t) noexcept;
// The queue takes its own reference to the value, and the caller keeps the one it has.
void cursorFieldStringValueSetter(RuntimeObject* field, int32_t, stringStorage* value) noexcept;
double cursorFieldDoubleValueGetter(RuntimeObject* field, int32_t) noexcept;
void cursorFieldDoubleValueSetter(RuntimeObject* field, int32_t, double value) noexcept;
int32_t cursorFieldIntegerValueGetter(RuntimeObject* field, int32_t) noexcept;
void cursorFieldIntegerValueSetter(RuntimeObject* field, int32_t, int32_t value) noexcept;
int64_t CursorFieldInt64ValueGetter(RuntimeObject* field, int32_t) noexcept;
void CursorFieldInt64ValueSetter(RuntimeObject* field, int32_t, int64_t value) noexcept;
Currency CursorFieldCurrencyValueGetter(RuntimeObject* field, int32_t) noexcept;
void CursorFieldCurrencyValueSetter(RuntimeObject* field, int32_t, Currency value) noexcept;
// Gives the engine's bytes and passes over a queued edit, so during an edit it can differ from
// StringValue.
stringStorage* cursorFieldNativeValueGetter(RuntimeObject* field, int32_t) noexcept;
RuntimeObject* cursorFieldDateValueGetter(RuntimeObject* field, int32_t) noexcept;
// A nil date queues nothing, and an edit queued earlier for the column stays.
void cursorFieldDateValueSetter(RuntimeObject* field, int32_t, RuntimeObject* date) noexcept;
RuntimeObject* cursorFieldMactPictGetter(RuntimeObject* field, int32_t) noexcept;
// The picture passed in is not looked at.
void cursorFieldMactPictSetter(RuntimeObject* field, int32_t, RuntimeObject* picture) noexcept;
RuntimeObject* cursorFieldJPEGGetter(RuntimeObject* field, int32_t) noexcept;
void cursorFieldJPEGSetter(RuntimeObject* field, int32_t, RuntimeObject* picture) noexcept;
// Answers exactly 1 or 0.
int32_t CursorFieldBooleanValueGetter(RuntimeObject* field, int32_t) noexcept;
void CursorFieldBooleanValueSetter(RuntimeObject* field, int32_t, int32_t value) noexcept;
RuntimeObject* CursorFieldValueGetter(RuntimeObject* field, int32_t) noexcept;
// The variant decides both the text queued and the kind stored with it.
void CursorFieldValueSetter(RuntimeObject* field, int32_t, RuntimeObject* value) noexcept;
stringStorage* databaseCursorFieldGetString(RuntimeObject* field) noexcept;
void databaseCursorFieldSetString(RuntimeObject* field, stringStorage* value) noexcept;
// Follows the DateValue getter, so the result is nil when there is no current row.
RuntimeObject* CursorFieldConvertToDate(RuntimeObject* field) noexcept;
stringStorage* CursorFieldConvertToString(RuntimeObject* field) noexcept;
int32_t CursorFieldConvertToInteger(RuntimeObject* field) noexcept;
int64_t CursorFieldConvertToInt64(RuntimeObject* field) noexcept;
double CursorFieldConvertToDouble(RuntimeObject* field) noexcept;
int32_t CursorFieldConvertToBoolean(RuntimeObject* field) noexcept;

// Connection dialogs: plug-ins ask for them by name; this platform has none.
// Callers pop their own arguments (cdecl), so none are declared.
void* VORNDBConnectionDialogCreate() noexcept;
void VORNDBConnectionDialogAddField() noexcept;
RuntimeObject* VORNDBConnectionDialogShow() noexcept;
void VORNDBConnectionDialogDelete() noexcept;
}

// Queues a value of that kind (a ColumnTypeCode) for the field's column while
// its RecordSet is being edited.
void QueueFieldValue(RuntimeObject* field, stringStorage* value, int32_t kind);

// Applies update items to the database: through the engine's updateFields, or
// as UPDATE statements grouped by table and condition.
void UpdateDatabaseFields(RuntimeObject* database, dbUpdateItem* items);
