// The built-in engine as the database interface sees it: its engine and cursor
// definitions, whose slots turn the interface's records into the engine's own,
// and the makers of Database objects over new and existing files. It has no SQL
// of its own: the interface's interpreter drives these slots.
#include "database/engine/EngineSlots.h"

#include <climits>
#include <cstring>

#include "database/engine/EngineCursor.h"
#include "database/interface/ConditionTrees.h"
#include "database/interface/ShutdownContext.h"
#include "files/items/FolderItem.h"

namespace {

// The length is passed along with the pointer, so a zero byte inside the text is kept and doesn't
// end it.
std::string Text(const stringStorage* s) {
  return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s)));
}

// The bytes go out unconverted and are labelled ASCII; the length is explicit here too, so
// embedded zero bytes count.
stringStorage* NewText(const std::string& text) {
  return stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingASCII);
}

// A static cast checks nothing: the handle has to be one that newVORNDatabase or openVORNDatabase
// wrapped with vqdbEngineDefinition.
vqdbDatabase* AsEngine(dbDatabase db) { return static_cast<vqdbDatabase*>(db); }
vqdbCursor* AsCursor(dbCursor c) { return static_cast<vqdbCursor*>(c); }

// Builds a tree the engine owns, with its own copies of the column names and texts, so the cursor
// doesn't depend on the interface's nodes. The lambda converts one node's own fields and leaves
// the linking of children to CopyTree. The column's index stays -1 and its type 0 here, since no
// table is known yet.
std::unique_ptr<vqdbConditionNode> CopyCondition(const dbConditionNode* tree) {
  return condition_trees::CopyTree<std::unique_ptr<vqdbConditionNode>>(tree, [](const dbConditionNode& node) {
    auto copy = std::make_unique<vqdbConditionNode>();
    copy->op = node.op;
    copy->function = node.function;
    copy->column = Text(node.column);
    copy->text = Text(node.value);
    return copy;
  });
}

// Passes ownership of the cursor to the new object, whose definition closes it through
// vqdbCursorClose. If no object could be made, nothing else holds the released pointer, so it is
// deleted here. A nil cursor (an unknown table, for instance) comes out as a nil object.
RuntimeObject* CursorObject(std::unique_ptr<vqdbCursor> cursor, const VORNdbCursorDefinition* definition) {
  if (!cursor) return nullptr;
  vqdbCursor* raw = cursor.release();
  RuntimeObject* object = VORNdbCursorFromDBCursor(raw, definition);
  if (!object) delete raw;
  return object;
}

// False for a nil item, a path that can't be copied into the buffer, or an empty path; the
// caller's path is then left as it was.
bool FileOf(RuntimeObject* folderItem, std::string& path) {
  char buffer[PATH_MAX + 1];
  if (!folderItem || !CopyFolderItemPath(buffer, sizeof buffer, folderItem) || !buffer[0]) return false;
  path = buffer;
  return true;
}

}  // namespace

extern "C" {

void vqdbClose(dbDatabase db) noexcept {
  vqdbDatabase* engine = AsEngine(db);
  // Close commits; when that fails, the Database object being closed keeps the
  // reason (the engine record goes with the handle).
  if (!engine->Close())
    VORNDatabaseSetError(DatabaseBeingClosed(), engine->LastErrorCode(), engine->LastErrorText().c_str());
  // Last, because the error code and text handed over above are read from this record.
  delete engine;
}

RuntimeObject* vqdbTableSchema(dbDatabase db) noexcept {
  return CursorObject(vqdbOpenTableSchema(*AsEngine(db)), &vqdbCursorDefinition);
}

// Uses the schema definition, which has no slots for deleting or updating rows.
RuntimeObject* vqdbFieldSchema(dbDatabase db, stringStorage* table) noexcept {
  return CursorObject(vqdbOpenFieldSchema(*AsEngine(db), Text(table)), &vqdbSchemaCursorDefinition);
}

// Column definitions arrive as a linked list and keep its order. Nil keys or a count of 0 or less
// give an empty key list, so the table is created without key columns.
void vqdbCreateTable(dbDatabase db, stringStorage* table, dbColumnDefinition* columns, const uint8_t* keys,
                     int32_t keyCount) noexcept {
  std::vector<vqdbNewColumn> fields;
  for (dbColumnDefinition* c = columns; c; c = c->next) fields.push_back({Text(c->name), c->type, c->nullable != 0});
  std::vector<uint8_t> keyNumbers;
  if (keys && keyCount > 0) keyNumbers.assign(keys, keys + keyCount);
  AsEngine(db)->CreateTable(Text(table), fields, keyNumbers);
}

void vqdbAddTableRecord(dbDatabase db, stringStorage* table, dbRecordColumn* columns) noexcept {
  std::vector<vqdbTextValue> values;
  // An empty text is the nil record: a value is always text here, of the kind
  // the column's type code names.
  for (dbRecordColumn* c = columns; c; c = c->next)
    values.push_back({Text(c->name), Text(c->value), false, uint8_t(c->type)});
  vqdbAddRecord(*AsEngine(db), Text(table), values);
}

// Nil columns and a pointer to an empty list both give no names.
RuntimeObject* vqdbGetTableCursor(dbDatabase db, stringStorage* table, dbColumnListItem** columns,
                                  dbConditionNode* condition) noexcept {
  std::vector<std::string> names;
  for (dbColumnListItem* c = columns ? *columns : nullptr; c; c = c->next) {
    std::string name = Text(c->name);
    // Whatever vqdbSameName counts as equal to "*" is stored as exactly "*", the spelling that
    // asks for every column of the table.
    names.push_back(vqdbSameName(name, "*") ? "*" : name);
  }
  return CursorObject(vqdbOpenTableCursor(*AsEngine(db), Text(table), names, CopyCondition(condition)),
                      &vqdbCursorDefinition);
}

void vqdbAddTableColumn(dbDatabase db, stringStorage* table, dbColumnDefinition* column) noexcept {
  if (!column) return;
  AsEngine(db)->AddTableColumn(Text(table), {Text(column->name), column->type, column->nullable != 0});
}

// A nil database answers -1, which keeps it apart from 0, the code for no error.
int32_t vqdbLastErrorCode(dbDatabase db) noexcept { return db ? AsEngine(db)->LastErrorCode() : -1; }

stringStorage* vqdbLastErrorString(dbDatabase db) noexcept {
  if (!db || AsEngine(db)->LastErrorCode() == 0) return nullptr;
  return NewText(AsEngine(db)->LastErrorText());
}

void vqdbCommit(dbDatabase db) noexcept {
  vqdbDatabase* engine = AsEngine(db);
  engine->ClearError();
  vqdbFile* file = engine->File();
  if (!file) return;
  // Rows whose key changed through a cursor still open go in first; one that is
  // refused keeps its old version, and the refusal is the commit's error, as is
  // one refused earlier in the transaction at a cursor's end.
  bool rows = file->FinishPendingRows();
  // Copied before the commit, which works on the same file and could replace its last error.
  vqdbError refused = file->LastError();
  // A failed commit takes precedence over a refused row. When only a row was refused, the commit
  // has still gone through and the error tells of that row alone.
  if (!file->Commit()) engine->SetFileError();
  else if (!rows) engine->SetError(refused.code, refused.message);
}

void vqdbRollback(dbDatabase db) noexcept {
  vqdbDatabase* engine = AsEngine(db);
  engine->ClearError();
  if (!engine->File()) return;
  const bool rolledBack = engine->File()->Rollback();
  // Taken as a copy before the tables are reloaded, so that reading the file again can't change
  // the reason reported below.
  const vqdbError failure = engine->File()->LastError();
  // Tables created or changed since the last commit are gone with it; a
  // rollback that could not write the file back reads the last committed state
  // all the same.
  engine->ReloadTables();
  // Set after the reload so that it is the error left standing. A failure that carries code 0
  // would read as success, so it is given kvqdbInternalError instead.
  if (!rolledBack) engine->SetError(failure.code ? failure.code : kvqdbInternalError, failure.message);
}

void vqdbCursorClose(dbCursor cursor) noexcept { delete AsCursor(cursor); }

int32_t vqdbCursorColumnCount(dbCursor cursor) noexcept { return int32_t(AsCursor(cursor)->columns.size()); }

stringStorage* vqdbCursorColumnName(dbCursor cursor, int32_t column) noexcept {
  vqdbCursor* c = AsCursor(cursor);
  if (column < 0 || size_t(column) >= c->columns.size()) return nullptr;
  return NewText(c->columns[size_t(column)].name);
}

// What data points to is lent by the cursor (its pinned page, its scratch value or its last blob):
// use or copy it before the next column read or move.
void vqdbCursorColumnValue(dbCursor cursor, int32_t column, const void** data, uint8_t* type,
                           int32_t* length) noexcept {
  vqdbCursorValue(*AsCursor(cursor), column, data, type, length);
}

void vqdbCursorReleaseValue(dbCursor cursor) noexcept { vqdbCursorRelease(*AsCursor(cursor)); }

// A cursor opens before its first row, so the first call is what brings it onto one.
uint8_t vqdbCursorNextRow(dbCursor cursor) noexcept { return vqdbCursorStep(*AsCursor(cursor)) ? 1 : 0; }

void vqdbCursorDeleteRow(dbCursor cursor) noexcept { vqdbDeleteRow(*AsCursor(cursor)); }

// On success the four outputs point into tableAndColumn and rowText, which the cursor owns: they
// hold until its next key update or its end. On 0 the outputs are left untouched.
uint8_t vqdbCursorUpdateKey(dbCursor cursor, int32_t column, const char** name, int32_t* nameLength,
                            const char** condition, int32_t* conditionLength) noexcept {
  vqdbCursor* c = AsCursor(cursor);
  if (!vqdbUpdateKey(*c, column)) return 0;
  *name = c->tableAndColumn.c_str();
  *nameLength = int32_t(c->tableAndColumn.size());
  *condition = c->rowText.c_str();
  *conditionLength = int32_t(c->rowText.size());
  return 1;
}

// Edits without kinds are texts.
void vqdbCursorUpdateRow(dbCursor cursor, dbEditNode* edits) noexcept {
  std::vector<vqdbEdit> list;
  // A nil value means NULL, as opposed to an empty text: an edit of column 2 with a nil value
  // becomes {2, "", true} or the like, with null being what counts.
  for (dbEditNode* e = edits; e; e = e->next) list.push_back({e->column, Text(e->value), e->value == nullptr});
  // The slot returns nothing, so a refused update shows only in the database's error.
  vqdbUpdateRow(*AsCursor(cursor), list);
}

int32_t vqdbCursorColumnType(dbCursor cursor, int32_t column) noexcept {
  return vqdbCursorType(*AsCursor(cursor), column);
}

// Nil when the item gives no path, the file can't be created or the object can't be made. Once
// wrapped, the engine record belongs to the Database object and is freed by vqdbClose; until then
// it is freed here.
RuntimeObject* newVORNDatabase(RuntimeObject* folderItem) noexcept {
  std::string path;
  if (!FileOf(folderItem, path)) return nullptr;
  vqdbError error;
  std::unique_ptr<vqdbDatabase> db = vqdbCreateDatabase(path, error);
  if (!db) return nullptr;
  vqdbDatabase* raw = db.release();
  RuntimeObject* object = VORNdbDatabaseFromDBDatabase(raw, &vqdbEngineDefinition);
  if (!object) delete raw;
  return object;
}

// Follows the same ownership steps as newVORNDatabase, but over an existing file.
RuntimeObject* openVORNDatabase(RuntimeObject* folderItem) noexcept {
  std::string path;
  if (!FileOf(folderItem, path)) return nullptr;
  vqdbError error;
  std::unique_ptr<vqdbDatabase> db = vqdbOpenDatabase(path, error);
  if (!db) return nullptr;
  vqdbDatabase* raw = db.release();
  RuntimeObject* object = VORNdbDatabaseFromDBDatabase(raw, &vqdbEngineDefinition);
  if (!object) delete raw;
  return object;
}

}  // extern "C"

// Like vqdbCursorUpdateRow, but each edit brings its kind, which decides how a column of another
// type takes the text: "true" written as a Boolean is told apart from the text "true".
void vqdbCursorUpdateTypedRow(dbCursor cursor, const dbTypedEdit* edits, size_t count) noexcept {
  std::vector<vqdbEdit> list;
  for (size_t i = 0; i < count; ++i)
    list.push_back({edits[i].column, Text(edits[i].value), edits[i].value == nullptr, uint8_t(edits[i].kind)});
  vqdbUpdateRow(*AsCursor(cursor), list);
}

// The slots are filled by position, so their order must match the members of
// VORNdbEngineDefinition; nullptr marks an operation this engine doesn't provide.
const VORNdbEngineDefinition vqdbEngineDefinition = {
    4,       0,       {},      vqdbClose,          vqdbTableSchema,    vqdbFieldSchema, nullptr,
    nullptr, vqdbCreateTable, vqdbAddTableRecord, vqdbGetTableCursor, nullptr,       vqdbAddTableColumn,
    nullptr, vqdbLastErrorCode, vqdbLastErrorString, vqdbCommit,     vqdbRollback,       nullptr};

const VORNdbCursorDefinition vqdbCursorDefinition = {
    4,       0,       vqdbCursorClose,     vqdbCursorColumnCount, vqdbCursorColumnName, nullptr,
    vqdbCursorColumnValue, vqdbCursorReleaseValue, vqdbCursorNextRow, vqdbCursorDeleteRow, nullptr,
    vqdbCursorUpdateKey,   vqdbCursorUpdateRow,    nullptr,           nullptr,             nullptr,
    nullptr,               vqdbCursorColumnType};

// Reading and stepping share the functions of vqdbCursorDefinition; the slots for deleting a row,
// updating a key or row and asking a column's type are nil.
const VORNdbCursorDefinition vqdbSchemaCursorDefinition = {
    4,       0,       vqdbCursorClose, vqdbCursorColumnCount, vqdbCursorColumnName, nullptr,
    vqdbCursorColumnValue, vqdbCursorReleaseValue, vqdbCursorNextRow, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
