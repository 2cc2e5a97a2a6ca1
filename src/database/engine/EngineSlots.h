// The built-in engine's definitions for the database interface, and the makers
// of Database objects over its files.
#pragma once

#include "database/interface/EngineInterface.h"

extern const VORNdbEngineDefinition vqdbEngineDefinition;
extern const VORNdbCursorDefinition vqdbCursorDefinition;
extern const VORNdbCursorDefinition vqdbSchemaCursorDefinition;

extern "C" {
// A connected Database object over a new (replacing any file there) or an
// existing database file; nil when there is no path or the file cannot be made
// or opened.
RuntimeObject* newVORNDatabase(RuntimeObject* folderItem) noexcept;
RuntimeObject* openVORNDatabase(RuntimeObject* folderItem) noexcept;

// The slots (a database handle is a vqdbDatabase, a cursor handle a vqdbCursor).
void vqdbClose(dbDatabase db) noexcept;
RuntimeObject* vqdbTableSchema(dbDatabase db) noexcept;
RuntimeObject* vqdbFieldSchema(dbDatabase db, stringStorage* table) noexcept;
void vqdbCreateTable(dbDatabase db, stringStorage* table, dbColumnDefinition* columns, const uint8_t* keys,
                     int32_t keyCount) noexcept;
void vqdbAddTableRecord(dbDatabase db, stringStorage* table, dbRecordColumn* columns) noexcept;
RuntimeObject* vqdbGetTableCursor(dbDatabase db, stringStorage* table, dbColumnListItem** columns,
                                  dbConditionNode* condition) noexcept;
void vqdbAddTableColumn(dbDatabase db, stringStorage* table, dbColumnDefinition* column) noexcept;
int32_t vqdbLastErrorCode(dbDatabase db) noexcept;
stringStorage* vqdbLastErrorString(dbDatabase db) noexcept;
void vqdbCommit(dbDatabase db) noexcept;
void vqdbRollback(dbDatabase db) noexcept;
}

// The table cursor's updateRow with the kinds of the values written (a
// truth, a number's text or a text convert each by its own rule), as the SQL
// interpreter hands them on from a RecordSet; updateRow takes every value as a text.
void vqdbCursorUpdateTypedRow(dbCursor cursor, const dbTypedEdit* edits, size_t count) noexcept;
