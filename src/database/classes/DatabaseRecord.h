// The DatabaseRecord object and the INSERT text written for engines without
// addTableRecord; shared with the ScrollableCursor, whose rows are DatabaseRecords.
#pragma once

#include <string>

#include "database/interface/EngineInterface.h"
#include "runtime/objects/ObjectDefinition.h"

struct DatabaseRecordObject {
  RuntimeObject header;
  dbRecordColumn* columns;  // newest first
};

inline DatabaseRecordObject* AsDatabaseRecord(RuntimeObject* o) { return reinterpret_cast<DatabaseRecordObject*>(o); }

ObjectDefinition* GetDatabaseRecordDefinition();
// Appends a column without a name (type 5) at the end of the list.
void AppendDatabaseRecordColumn(RuntimeObject* record, stringStorage* value);

// "'" + text with each "'" doubled + "'".
std::string QuoteSQLText(const std::string& text);
// The INSERT statement of the columns in list order: numbers bare, every other
// value quoted; false with the refusal in out when a name is not a plain
// identifier (letters, digits, "_", bytes from 0x80 up).
bool InsertStatementText(const std::string& table, const dbRecordColumn* columns, std::string& out);

extern "C" {
void databaseRecordDestructor(RuntimeObject* record) noexcept;
stringStorage* getDatabaseRecordColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordColumn(RuntimeObject* r, stringStorage* name, stringStorage* value) noexcept;
stringStorage* GetDatabaseRecordBlobColumn(RuntimeObject* r, stringStorage* name) noexcept;
void SetDatabaseRecordBlobColumn(RuntimeObject* r, stringStorage* name, stringStorage* value) noexcept;
double getDatabaseRecordDoubleColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordDoubleColumn(RuntimeObject* r, stringStorage* name, double value) noexcept;
int32_t getDatabaseRecordIntegerColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordIntegerColumn(RuntimeObject* r, stringStorage* name, int32_t value) noexcept;
int64_t GetDatabaseRecordInt64Column(RuntimeObject* r, stringStorage* name) noexcept;
void SetDatabaseRecordInt64Column(RuntimeObject* r, stringStorage* name, int64_t value) noexcept;
int64_t GetDatabaseRecordCurrencyColumn(RuntimeObject* r, stringStorage* name) noexcept;
void SetDatabaseRecordCurrencyColumn(RuntimeObject* r, stringStorage* name, int64_t value) noexcept;
RuntimeObject* getDatabaseRecordDateColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordDateColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* date) noexcept;
RuntimeObject* getDatabaseRecordMacPictColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordMacPictColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* picture) noexcept;
RuntimeObject* getDatabaseRecordJPEGColumn(RuntimeObject* r, stringStorage* name) noexcept;
void setDatabaseRecordJPEGColumn(RuntimeObject* r, stringStorage* name, RuntimeObject* picture) noexcept;
int32_t GetDatabaseRecordBooleanColumn(RuntimeObject* r, stringStorage* name) noexcept;
void SetDatabaseRecordBooleanColumn(RuntimeObject* r, stringStorage* name, int32_t value) noexcept;
int32_t getDatabaseRecordFieldCount(RuntimeObject* r) noexcept;
stringStorage* getDatabaseRecordIndString(RuntimeObject* r, int32_t v) noexcept;
void databaseInsertRecord(RuntimeObject* db, stringStorage* table, RuntimeObject* record) noexcept;
}
