// libFuzzer target of the SQL interpreter: the tokenizer and the condition
// parser over the whole input, then the input as a statement and as a SELECT
// against a small in-memory engine (tables t0 to t2 with columns id, c0 to c3),
// walking any result forwards and backwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"

namespace {

// Gives the interpreter a tiny engine whose rows are computed, so a run needs no database on disk.
// Schema and Table hand out a heap Cursor wrapped with kCursor, whose callbacks count rows,
// compute values and finally delete it. Database ties kEngine to one database object that is
// shared by all inputs. The entry point first drives tokenizer and condition parser on their own,
// then sends the same bytes through that database.
const char* const kColumns[] = {"id", "c0", "c1", "c2", "c3"};
constexpr int kColumnCount = 5;
constexpr int kRows = 3;

struct Cursor {
  bool schema;
  // Starts before the first row, so Next has to run once before Value has a row to read.
  int at = -1;
  int32_t number = 0;
  std::string text;
};

Cursor* C(dbCursor c) { return static_cast<Cursor*>(c); }
void Close(dbCursor c) { delete C(c); }
int32_t Count(dbCursor c) { return C(c)->schema ? 1 : kColumnCount; }
stringStorage* Name(dbCursor c, int32_t i) {
  const char* name = C(c)->schema ? "ColumnName" : (i >= 0 && i < kColumnCount ? kColumns[i] : "");
  return stringStorage::FromBytes(name, uint32_t(strlen(name)), kEncodingASCII);
}
// The data pointer leads into the cursor itself, so a later Value call on it may overwrite what an
// earlier one returned. Even columns are integers: row 2, column 4 gives 2 * 7 - 4 = 10. Odd
// columns are text: row 2, column 3 gives "vf", while row 1 gives empty text, reported as null.
void Value(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  Cursor* k = C(c);
  if (k->schema) {
    k->text = kColumns[k->at];
  } else if (i % 2 == 0) {
    k->number = k->at * 7 - i;
    *data = &k->number, *type = kColumnInt32, *length = 4;
    return;
  } else {
    k->text = k->at == 1 ? std::string() : std::string("v") + char('a' + k->at + i);
  }
  *data = k->text.data(), *type = k->text.empty() ? kColumnNull : kColumnText, *length = int32_t(k->text.size());
}
// Advances before testing: a table cursor answers true for rows 0, 1 and 2, and false on the
// fourth call.
uint8_t Next(dbCursor c) { return ++C(c)->at < (C(c)->schema ? kColumnCount : kRows); }
void Nothing(dbCursor) {}
void Update(dbCursor, dbEditNode*) {}

const VORNdbCursorDefinition kCursor = {4, 0, Close, Count, Name, nullptr, Value, nullptr, Next, Nothing, nullptr,
                                        nullptr, Update, Nothing, nullptr, nullptr, nullptr, nullptr};

bool Known(stringStorage* table) {
  const char* name = stringStorage::CString(table);
  return strcmp(name, "t0") == 0 || strcmp(name, "t1") == 0 || strcmp(name, "t2") == 0;
}
RuntimeObject* Schema(dbDatabase, stringStorage* table) {
  return Known(table) ? VORNdbCursorFromDBCursor(new Cursor{true}, &kCursor) : nullptr;
}
// The column list and condition are ignored, so a known table yields the same three rows of five
// columns for every query.
RuntimeObject* Table(dbDatabase, stringStorage* table, dbColumnListItem**, dbConditionNode*) {
  return Known(table) ? VORNdbCursorFromDBCursor(new Cursor{false}, &kCursor) : nullptr;
}
void Create(dbDatabase, stringStorage*, dbColumnDefinition*, const uint8_t*, int32_t) {}
void Add(dbDatabase, stringStorage*, dbRecordColumn*) {}
void AddColumn(dbDatabase, stringStorage*, dbColumnDefinition*) {}
void Transaction(dbDatabase) {}

const VORNdbEngineDefinition kEngine = {4, 0, {}, nullptr, nullptr, Schema, nullptr, nullptr, Create, Add, Table,
                                        nullptr, AddColumn, nullptr, nullptr, nullptr, Transaction, Transaction,
                                        nullptr};

RuntimeObject* Database() {
  static int handle;
  // The interpreter is installed before the database object is created, and both happen only on
  // the first call.
  static RuntimeObject* db = [] {
    InstallSQLInterpreter();
    return VORNdbDatabaseFromDBDatabase(&handle, &kEngine);
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  SQLText text{input};
  // The empty bracketed name is a token too: the text says where it ends.
  for (NextSQLToken(text); !SQLTextEnded(text);) NextSQLToken(text);
  SQLText condition{input};
  std::unique_ptr<SQLConditionNode> node;
  SQLError error;
  // The engine gets its own copy of the tree, freed here, while node keeps owning the parsed one.
  if (ParseSQLCondition(condition, node, error)) FreeConditionTree(CopyConditionForEngine(node.get(), nullptr));

  RuntimeObject* db = Database();
  stringStorage* sql = stringStorage::FromBytes(data, uint32_t(size), kEncodingUTF8);
  databaseSQLExecute(db, sql);
  if (RuntimeObject* set = databaseSQLSelect(db, sql)) {
    // The cap of eight moves ends the walk even when a result has more rows.
    for (int i = 0; i < 8 && !cursorEOFGetter(set, 0); ++i) cursorMoveNext(set);
    CursorMovePrev(set);
    CursorMoveLast(set);
    CursorMoveFirst(set);
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  stringStorage::RemoveReference(sql);
  return 0;
}
