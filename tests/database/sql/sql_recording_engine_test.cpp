// The interpreter against a recording engine: what reaches each slot for the
// statements (createTable's arguments, the Edit/update/MoveNext walk of UPDATE,
// the condition trees of each table of a join), what never reaches it after an
// error, and the rows a column-to-column comparison keeps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"

namespace sql_recording_engine_test {

// Runs SQL through the database entry points against an in-memory engine that writes down the
// calls it gets. The slots in kEngine and kCursor find the tables through gEngine, which the
// fixture points at its own Engine for the length of a test. Execute and Select empty the call
// list first, so an expected list covers a single statement. Cursors choose their rows when opened
// and keep them as indexes into the table, while updates and deletes change the table at once.
// Creating tables, adding records or columns, COMMIT and ROLLBACK are recorded without touching
// the stored rows.
std::string Text(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

// A NULL value is the absent optional; "#" before a column name makes it an integer column.
struct Table {
  std::vector<std::string> columns;
  // A deleted row stays in place as an empty vector, so the indexes held by open cursors go on
  // meaning the same rows.
  std::vector<std::vector<std::string>> rows;  // "\x01" stands for NULL
};
const std::string kNull = "\x01";

struct Engine {
  std::map<std::string, Table> tables;
  // One line for each recorded call, in order. Opening or walking a schema cursor, reading columns
  // and closing a cursor leave no line.
  std::vector<std::string> calls;
};
// The cursor slots are handed nothing but a cursor, so the call list is reached through this
// pointer. It is null outside a test.
Engine* gEngine = nullptr;

// A missing child prints as "nil", which makes a comparison that was held back from the engine
// visible in the expected calls.
std::string Tree(const dbConditionNode* n) {
  if (!n) return "nil";
  if (n->op == kConditionAnd || n->op == kConditionOr)
    return "(" + Tree(n->left) + (n->op == kConditionAnd ? " AND " : " OR ") + Tree(n->right) + ")";
  // Indexed by the operator's number, so the order has to follow the condition constants: 0 is
  // "=", 5 is "<>", 9 is "IS NOT NULL". AND and OR have returned before this point.
  static const char* const kOps[] = {"=", "<", ">", "<=", ">=", "<>", "LIKE", "NOT LIKE", "IS NULL", "IS NOT NULL"};
  return Text(n->column) + " " + kOps[n->op] + (n->value ? " " + Text(n->value) : "");
}

// Serves two kinds of cursor: one over a table's rows, and one over its column names when schema
// is set, where schemaRows takes the place of rows.
struct Cursor {
  Table* table;
  std::vector<size_t> rows;  // indexes of the rows met
  // Stands before the first row, because NextRow moves first and then tells whether there is a
  // row.
  long at = -1;
  bool schema = false;
  std::vector<std::string> schemaRows;
  // Holds the bytes of the value last read from a table row; the pointer given out by ColumnValue
  // leads here and lasts until the next such read.
  std::string value;
};

bool IsInteger(const Table& t, size_t c) { return t.columns[c][0] == '#'; }
std::string Name(const Table& t, size_t c) { return IsInteger(t, c) ? t.columns[c].substr(1) : t.columns[c]; }

// The result points into scratch, so scratch must outlive it and stay unchanged while it is in
// use. A NULL returns early with no data and leaves scratch alone.
FieldValue ValueOf(const Table& t, size_t row, size_t c, std::string& scratch) {
  const std::string& v = t.rows[row][c];
  if (v == kNull) return FieldValue{nullptr, kColumnNull, 0};
  if (IsInteger(t, c)) {
    // An integer column must hold text that std::stoi can read, otherwise it throws; NULL has been
    // dealt with above.
    int32_t n = std::stoi(v);
    scratch.assign(reinterpret_cast<const char*>(&n), 4);
    return FieldValue{reinterpret_cast<const uint8_t*>(scratch.data()), kColumnInt32, 4};
  }
  scratch = v;
  return FieldValue{reinterpret_cast<const uint8_t*>(scratch.data()), kColumnText, int32_t(v.size())};
}

// A missing condition is met by any row. For "nil OR b IS NULL" all rows are thus handed over and
// the interpreter decides; counting the missing side as false would lose rows that the interpreter
// never gets to see.
bool Meets(const Table& t, size_t row, const dbConditionNode* n) {
  if (!n) return true;
  if (n->op == kConditionAnd) return Meets(t, row, n->left) && Meets(t, row, n->right);
  if (n->op == kConditionOr) return Meets(t, row, n->left) || Meets(t, row, n->right);
  for (size_t c = 0; c < t.columns.size(); ++c) {
    if (Name(t, c) != Text(n->column)) continue;
    std::string scratch, given = Text(n->value);
    return EvaluateSQLComparison(ValueOf(t, row, c, scratch), n->op, n->function, &given);
  }
  // A condition on a column the table lacks is met by no row.
  return false;
}

Cursor* C(dbCursor c) { return static_cast<Cursor*>(c); }
// Frees the Cursor that FieldSchema or GetTableCursor allocated with new.
void CursorClose(dbCursor c) { delete C(c); }
int32_t ColumnCount(dbCursor c) { return C(c)->schema ? 1 : int32_t(C(c)->table->columns.size()); }
stringStorage* ColumnName(dbCursor c, int32_t i) {
  std::string name = C(c)->schema ? "ColumnName" : Name(*C(c)->table, size_t(i));
  return stringStorage::FromBytes(name.data(), uint32_t(name.size()), kEncodingASCII);
}
// The cursor must stand on a row: at is used as an index without a check, so NextRow has to have
// returned true before.
void ColumnValue(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  Cursor* k = C(c);
  FieldValue v = k->schema ? FieldValue{reinterpret_cast<const uint8_t*>(k->schemaRows[size_t(k->at)].data()),
                                        kColumnText, int32_t(k->schemaRows[size_t(k->at)].size())}
                           : ValueOf(*k->table, k->rows[size_t(k->at)], size_t(i), k->value);
  *data = v.data, *type = v.type, *length = v.length;
}
uint8_t NextRow(dbCursor c) {
  Cursor* k = C(c);
  // The step that finds the end is recorded too, so a full walk over two rows leaves three "next"
  // lines.
  if (!k->schema) gEngine->calls.push_back("next");
  ++k->at;
  return size_t(k->at) < (k->schema ? k->schemaRows.size() : k->rows.size());
}
void DeleteRow(dbCursor c) {
  gEngine->calls.push_back("delete");
  // Two steps lead to the row: at is a position in the cursor's list, and the list gives the index
  // in the table.
  C(c)->table->rows[C(c)->rows[size_t(C(c)->at)]] = {};
}
// The edits are recorded in the order of the list, with columns counted from 0: SET name = 'x', id
// = NULL on table t gives "1=x 0=NULL". An edit without a value stores NULL.
void UpdateRow(dbCursor c, dbEditNode* edits) {
  std::string call = "updateRow";
  for (dbEditNode* e = edits; e; e = e->next) {
    call += " " + std::to_string(e->column) + "=" + (e->value ? Text(e->value) : "NULL");
    C(c)->table->rows[C(c)->rows[size_t(C(c)->at)]][size_t(e->column)] = e->value ? Text(e->value) : kNull;
  }
  gEngine->calls.push_back(call);
}
void Edit(dbCursor) { gEngine->calls.push_back("edit"); }

// Filled by position, so the entries must keep the order of the fields in VORNdbCursorDefinition.
// The same holds for kEngine below.
const VORNdbCursorDefinition kCursor = {4, 0, CursorClose, ColumnCount, ColumnName, nullptr, ColumnValue, nullptr,
                                        NextRow, DeleteRow, nullptr, nullptr, UpdateRow, Edit, nullptr, nullptr,
                                        nullptr, nullptr};

// Gives one row for each column name, without its "#" mark, or null for an unknown table. It is
// not recorded, so looking up columns does not show in the expected calls.
RuntimeObject* FieldSchema(dbDatabase, stringStorage* table) {
  auto t = gEngine->tables.find(Text(table));
  if (t == gEngine->tables.end()) return nullptr;
  auto* c = new Cursor{&t->second, {}, -1, true, {}, {}};
  for (size_t i = 0; i < t->second.columns.size(); ++i) c->schemaRows.push_back(Name(t->second, i));
  return VORNdbCursorFromDBCursor(c, &kCursor);
}
// Each column is written as name:type:nullable. The keys are column positions counted from 0, in
// the order of the key list: PRIMARY KEY (b, a) over columns a, b, c, d gives "keys 1 0".
void CreateTable(dbDatabase, stringStorage* table, dbColumnDefinition* columns, const uint8_t* keys, int32_t n) {
  std::string call = "createTable " + Text(table);
  for (dbColumnDefinition* d = columns; d; d = d->next)
    call += " " + Text(d->name) + ":" + std::to_string(d->type) + ":" + std::to_string(d->nullable);
  call += " keys";
  for (int32_t i = 0; i < n; ++i) call += " " + std::to_string(keys[i]);
  gEngine->calls.push_back(call);
}
// The type is written just where it is not text, so an expected "id=4" also asserts that the
// number 4 arrived as text.
void AddTableRecord(dbDatabase, stringStorage* table, dbRecordColumn* columns) {
  std::string call = "addTableRecord " + Text(table);
  for (dbRecordColumn* c = columns; c; c = c->next)
    call += " " + Text(c->name) + "=" + (c->value ? Text(c->value) : "NULL") +
            (c->type == kColumnText ? "" : ":" + std::to_string(c->type));
  gEngine->calls.push_back(call);
}
// The call is recorded before the table is looked up, so a request for an unknown table would show
// as well. The wanted column list is ignored and the cursor offers all columns.
RuntimeObject* GetTableCursor(dbDatabase, stringStorage* table, dbColumnListItem**, dbConditionNode* condition) {
  gEngine->calls.push_back("getTableCursor " + Text(table) + " " + Tree(condition));
  auto t = gEngine->tables.find(Text(table));
  if (t == gEngine->tables.end()) return nullptr;
  auto* c = new Cursor{&t->second, {}, -1, false, {}, {}};
  // The rows are chosen here, once; an update during the walk neither adds nor removes any.
  // Deleted rows must be skipped before Meets, which would read values their empty vectors no
  // longer have.
  for (size_t r = 0; r < t->second.rows.size(); ++r)
    if (!t->second.rows[r].empty() && Meets(t->second, r, condition)) c->rows.push_back(r);
  return VORNdbCursorFromDBCursor(c, &kCursor);
}
void AddTableColumn(dbDatabase, stringStorage* table, dbColumnDefinition* d) {
  gEngine->calls.push_back("addTableColumn " + Text(table) + " " + Text(d->name) + ":" + std::to_string(d->type) +
                           ":" + std::to_string(d->nullable));
}
void Commit(dbDatabase) { gEngine->calls.push_back("commit"); }
void Rollback(dbDatabase) { gEngine->calls.push_back("rollback"); }

const VORNdbEngineDefinition kEngine = {4, 0, {}, nullptr, nullptr, FieldSchema, nullptr, nullptr, CreateTable,
                                        AddTableRecord, GetTableCursor, nullptr, AddTableColumn, nullptr, nullptr,
                                        nullptr, Commit, Rollback, nullptr};

class SQLRecordingEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallSQLInterpreter();
    // Has to be set before the first statement, since the slots read the tables and write their
    // calls through it.
    gEngine = &m_engine;
    m_db = VORNdbDatabaseFromDBDatabase(&m_engine, &kEngine);
    m_engine.tables["t"] = Table{{"#id", "name"}, {{"1", "Smith"}, {"2", "Jones"}, {"3", "Smith"}}};
    // Has rows where a equals b, one where a is less and one where b is NULL, so comparing the two
    // columns has each of these outcomes to tell apart.
    m_engine.tables["pairs"] = Table{{"#a", "#b"}, {{"1", "1"}, {"1", "2"}, {"3", "3"}, {"4", kNull}}};
  }
  void TearDown() override {
    // The database is let go while gEngine still points to the engine, so a slot reached during
    // the release would find it.
    RuntimeUnlockObject(m_db);
    delete GetDBShutdownContext();
    gEngine = nullptr;
  }
  std::vector<std::string> Execute(const std::string& sql) {
    m_engine.calls.clear();
    stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
    databaseSQLExecute(m_db, text);
    stringStorage::RemoveReference(text);
    // A copy, so a result stays as it is when the next statement empties the list.
    return m_engine.calls;
  }
  // The rows of a SELECT, columns joined by "|"; the engine's calls in m_engine.calls.
  std::vector<std::string> Select(const std::string& sql) {
    m_engine.calls.clear();
    stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
    RuntimeObject* set = databaseSQLSelect(m_db, text);
    stringStorage::RemoveReference(text);
    std::vector<std::string> rows;
    // The set may be null after an error, and then no rows come back, just as for an empty result;
    // the error tests therefore look at the code as well. An open set already stands on its first
    // row, so the end is tested before reading.
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      std::string row;
      // Fields are counted from 1 here, while the engine's own column numbers start at 0.
      for (int32_t i = 1; i <= cursorFieldCount(set, 0); ++i) {
        RuntimeObject* field = cursorGetFieldByIndex(set, i);
        stringStorage* value = cursorFieldStringValueGetter(field, 0);
        // A NULL reads as an empty text: the row with a = 4 and b NULL comes out as "4|".
        row += (i > 1 ? "|" : "") + Text(value);
        stringStorage::RemoveReference(value);
        RuntimeUnlockObject(field);
      }
      rows.push_back(row);
    }
    if (set) RuntimeUnlockObject(set);
    return rows;
  }
  int32_t ErrorCode() { return databaseErrorCodeGetter(m_db, 0); }
  std::string ErrorText() {
    stringStorage* s = databaseErrorStringGetter(m_db, 0);
    std::string text = Text(s);
    stringStorage::RemoveReference(s);
    return text;
  }
  using Calls = std::vector<std::string>;

  // A new engine for each test, so rows changed by one test are not seen by another.
  Engine m_engine;
  RuntimeObject* m_db = nullptr;
};

TEST_F(SQLRecordingEngineTest, StatementsReachTheirSlots) {
  struct Case {
    const char* sql;
    Calls calls;
  };
  // An empty list means that the statement succeeds without any recorded call, as CREATE INDEX
  // does, and a SELECT given to Execute.
  const Case cases[] = {
      {"CREATE TABLE t (id integer NOT NULL, name varchar(40), PRIMARY KEY (id))",
       {"createTable t id:3:0 name:5:1 keys 0"}},
      // Definitions after the key list are read too.
      {"create table u (a smallint, b char(3) not null, PRIMARY KEY (b, a), c date, d long varbinary);",
       {"createTable u a:2:1 b:5:0 c:8:1 d:16:1 keys 1 0"}},
      {"CREATE TABLE [my table] (x float, y double, z time, w timestamp, v boolean, u long varchar)",
       {"createTable my table x:6:1 y:7:1 z:9:1 w:10:1 v:12:1 u:15:1 keys"}},
      {"CREATE INDEX i ON t (a)", {}},
      {"ALTER TABLE t ADD COLUMN note long varchar", {"addTableColumn t note:15:1"}},
      {"alter table t add n integer not null;;", {"addTableColumn t n:3:0"}},
      {"INSERT INTO t (id, name) VALUES (4, 'O''Hara')", {"addTableRecord t id=4 name=O'Hara"}},
      {"INSERT INTO t (id, name) VALUES (5, NULL)", {"addTableRecord t id=5"}},
      {"INSERT INTO t (id, name) VALUES (6, 'NULL')", {"addTableRecord t id=6 name=NULL"}},
      // Every value is a text (type 5) to an engine compiled apart, a bare truth too.
      {"INSERT INTO t (id, name) VALUES (7, TRUE)", {"addTableRecord t id=7 name=TRUE"}},
      {"COMMIT", {"commit"}},
      {"rollback;", {"rollback"}},
      {"SELECT * FROM t", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Execute(c.sql), c.calls) << c.sql;
    EXPECT_EQ(ErrorCode(), 0) << c.sql;
  }
}

TEST_F(SQLRecordingEngineTest, ErrorsStopBeforeTheEngine) {
  struct Case {
    const char* sql;
    int32_t code;
    const char* message;
  };
  // Many of these go wrong only near their end, after a part that could be carried out alone. Were
  // "DELETE FROM t WHERE id = 1 ADN name = 'x'" run up to the misspelt word, row 1 would be gone.
  const Case cases[] = {
      {"DROP TABLE t", 2007, "Dropping tables from this database is not currently supported."},
      {"ALTER TABLE t DROP name", 2008, "Dropping columns is not supported for this database"},
      {"ALTER TABLE t CHANGE name", 200, "Expected 'ADD'"},
      {"CREATE TABLE t ()", 206, "CREATE TABLE requires at least one column defined"},
      {"CREATE TABLE t (a blob)", 200, "Expecting field type"},
      {"CREATE TABLE t (a long int)", 200, "Expecting field type"},
      {"CREATE TABLE t (a char)", 200, "Expecting '('"},
      {"CREATE TABLE t (a varchar(x))", 201, "Invalid field constraint"},
      {"CREATE TABLE t (a integer not 1)", 200, "Expecting 'NULL'"},
      {"CREATE TABLE t (a integer PRIMARY KEY (a))", 200, "Expecting ',' or ')'"},
      {"CREATE TABLE t (a integer, PRIMARY KEY (b))", 201, "Invalid column"},
      {"CREATE TABLE t (a integer, PRIMARY (a))", 200, "Expecting 'KEY'"},
      {"CREATE TABLE t a integer", 200, "Expecting '('"},
      {"INSERT INTO t (id, name) VALUES ('1')", 208, "Mismatched INSERT columns"},
      {"INSERT INTO t (id) VALUES (1, 2)", 208, "Mismatched INSERT columns"},
      {"INSERT t (id) VALUES (1)", 200, "Expecting 'INTO'"},
      {"INSERT INTO 't' (id) VALUES (1)", 201, "Invalid table name"},
      {"INSERT INTO t (id) (1)", 200, "Expecting 'VALUES'"},
      {"INSERT INTO t (1) VALUES (1)", 201, "Invalid column name"},
      {"DELETE t", 200, "Expecting 'FROM'"},
      {"DELETE FROM t WHRE id = 1", 200, "Expecting 'WHERE'"},
      {"DELETE FROM t WHERE id = 1 ADN name = 'x'", 200, "Expecting the end of the statement"},
      {"UPDATE t SET name = 'x' WHRE id = 2", 200, "Expecting 'WHERE'"},
      {"UPDATE t name = 'x'", 200, "Expecting 'SET'"},
      {"UPDATE t SET name 'x'", 200, "Expecting '='"},
      {"UPDATE t SET 'name' = 'x'", 201, "Invalid column name"},
      {"UPDATE t SET name = 'x' WHERE id LIKE 2", 201, "Quotes expected after LIKE operation"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Execute(c.sql), Calls{}) << c.sql;
    EXPECT_EQ(ErrorCode(), c.code) << c.sql;
    EXPECT_EQ(ErrorText(), c.message) << c.sql;
  }
  // Nothing was changed by any of them.
  EXPECT_EQ(Select("SELECT id, name FROM t"), (Calls{"1|Smith", "2|Jones", "3|Smith"}));
  // A column the table lacks is found once the cursor is open.
  EXPECT_EQ(Execute("UPDATE t SET nothing = 1"), (Calls{"getTableCursor t nil", "next"}));
  // The statement stops after the first "next" and before any "edit", so no row has been changed.
  EXPECT_EQ(ErrorCode(), 208);
  EXPECT_EQ(ErrorText(), "The column nothing does not exist in table t");
}

TEST_F(SQLRecordingEngineTest, UpdateAndDeleteWalkTheEnginesCursor) {
  // Each row met needs "edit" before "updateRow". One row has id 2, so there is one such pair, and
  // the last "next" finds the end.
  EXPECT_EQ(Execute("UPDATE t SET name = 'x', id = NULL WHERE id = 2"),
            (Calls{"getTableCursor t id = 2", "next", "edit", "updateRow 1=x 0=NULL", "next"}));
  EXPECT_EQ(Execute("DELETE FROM t WHERE name = 'Smith';"),
            (Calls{"getTableCursor t name = Smith", "next", "delete", "next", "delete", "next"}));
  // Both Smiths are deleted. What is left is the row updated above, its id now NULL and read as an
  // empty text.
  EXPECT_EQ(Select("SELECT * FROM t"), Calls{"|x"});
}

TEST_F(SQLRecordingEngineTest, AColumnOfTheSameTableComparesAsAColumn) {
  // The engine gets no leaf for a = b and the interpreter decides it on each row.
  EXPECT_EQ(Select("SELECT a, b FROM pairs WHERE a = b"), (Calls{"1|1", "3|3"}));
  EXPECT_EQ(m_engine.calls.front(), "getTableCursor pairs nil");
  EXPECT_EQ(Select("SELECT a FROM pairs WHERE a < b OR b IS NULL"), (Calls{"1", "4"}));
  // A first cursor without a condition is opened and stepped once before the real one. The real
  // one holds the rows with a = 3 and a = 4, because the missing side of the AND lets them
  // through. The first is edited; the second has b NULL, fails a = b and is passed over, so two
  // "next" lines follow the update.
  EXPECT_EQ(Execute("UPDATE pairs SET b = 9 WHERE a = b AND a > 1"),
            (Calls{"getTableCursor pairs nil", "next", "getTableCursor pairs (nil AND a > 1)", "next", "edit",
                   "updateRow 1=9", "next", "next"}));
  // By now the rows are 1|1, 1|2, 3|9 and 4|NULL. The second and third have b > a and go; the NULL
  // does not meet the comparison, so its row stays.
  Execute("DELETE FROM pairs WHERE b > a");
  EXPECT_EQ(Select("SELECT * FROM pairs"), (Calls{"1|1", "4|"}));
  // A bare word naming no column is a text: only the Smiths.
  EXPECT_EQ(Select("SELECT id FROM t WHERE name = Smith"), (Calls{"1", "3"}));
  EXPECT_EQ(m_engine.calls.front(), "getTableCursor t name = Smith");
}

TEST_F(SQLRecordingEngineTest, AJoinDecidesEachTableWithTheRowsBeforeIt) {
  EXPECT_EQ(Select("SELECT t.name, p.b FROM t, pairs p WHERE t.id = p.a AND p.b > 1"),
            (Calls{"Smith|2", "Smith|3"}));
  // The inner cursor is opened anew for each row of t, with that row's id put in as a literal: a =
  // 1, then a = 2, then a = 3. For id 2 no pair matches, so its cursor gets a single "next" before
  // the outer one moves on.
  EXPECT_EQ(m_engine.calls,
            (Calls{"getTableCursor t nil", "next", "getTableCursor pairs (a = 1 AND b > 1)", "next", "next",
                   "next", "getTableCursor pairs (a = 2 AND b > 1)", "next", "next", "getTableCursor pairs (a = 3 AND b > 1)",
                   "next", "next", "next"}));
  // Rows are fetched once per outer row even where the inner table is empty.
  // Written the other way round, the inner table gets the mirrored comparison.
  Select("SELECT * FROM t, pairs WHERE pairs.a >= t.id");
  // Entries 0 and 1 are the outer cursor and its first step, so entry 2 is the first opening of
  // the inner table, for the outer row with id 1.
  EXPECT_EQ(m_engine.calls[2], "getTableCursor pairs a >= 1");
  // A NULL on the outer side meets nothing.
  Select("SELECT * FROM pairs, t WHERE t.id = pairs.b");
  // The last outer row has b NULL, and the condition sent for it contradicts itself, so no row can
  // meet it. Two entries follow: the inner "next" that finds nothing and the outer one that finds
  // the end.
  EXPECT_EQ(m_engine.calls[m_engine.calls.size() - 3], "getTableCursor t (id IS NULL AND id IS NOT NULL)");
  // Under AND each table is given its own comparisons, in the condition's
  // order, and none that another table decides; from the first OR on only
  // the table that can be narrowed by the comparisons there is given them.
  EXPECT_EQ(Select("SELECT q.b FROM t, pairs p, pairs q WHERE t.id = 3 AND t.id = p.a AND p.b = q.a AND q.b > 0"),
            Calls{"3"});
  // The values are carried inward: t gives id 3, so p is asked for a = 3, and its row's b, also 3,
  // becomes a = 3 for q. The last four steps are q's row, then the ends of q, p and t.
  EXPECT_EQ(m_engine.calls,
            (Calls{"getTableCursor t id = 3", "next", "getTableCursor pairs a = 3", "next",
                   "getTableCursor pairs (a = 3 AND b > 0)", "next", "next", "next", "next"}));
  Select("SELECT q.b FROM pairs p, pairs q WHERE p.a = 3 AND q.a = p.b OR q.b > 0");
  EXPECT_EQ(m_engine.calls[0], "getTableCursor pairs a = 3");
  // Grouping to the right makes this p.a = 3 AND (q.a = p.b OR q.b > 0). The row of p has b = 3,
  // so q.a = p.b arrives as a = 3, and the whole OR goes to q.
  EXPECT_EQ(m_engine.calls[2], "getTableCursor pairs (a = 3 OR b > 0)");
}

TEST_F(SQLRecordingEngineTest, SelectErrorsCarryTheirCodes) {
  struct Case {
    const char* sql;
    int32_t code;
    const char* message;
  };
  // A number in ORDER BY is a position in the select list, so 3 is refused where one column is
  // selected.
  const Case cases[] = {
      {"SELEC * FROM t", 200, "Expected 'SELECT'"},
      {"SELECT id name FROM t", 200, "Expecting ','"},
      {"SELECT 'id' FROM t", 201, "Invalid column/table name"},
      {"SELECT t.'id' FROM t", 201, "Invalid column name"},
      {"SELECT count(id) FROM t", 201, "Only COUNT(*) supported"},
      {"SELECT median(id) FROM t", 201, "Unsupported SELECT function"},
      {"SELECT max(id FROM t", 200, "Expected ')'"},
      {"SELECT id FROM t x y", 200, "Expecting ','"},
      {"SELECT id FROM t 'x'", 201, "Invalid table name"},
      {"SELECT id FROM nowhere", 202, "Invalid table nowhere"},
      {"SELECT a FROM pairs, pairs q", 205, "Ambiguous column reference: a"},
      {"SELECT nothing FROM t", 206, "Unknown column: nothing"},
      {"SELECT id FROM t WHERE nothing = 1", 206, "Unknown column: nothing"},
      {"SELECT id FROM t ORDER id", 200, "Expecting 'BY'"},
      {"SELECT id FROM t ORDER BY 'id'", 201, "Invalid ORDER BY column"},
      {"SELECT id FROM t ORDER BY id, 'x'", 201, "Invalid column index"},
      {"SELECT id FROM t ORDER BY 3", 201, "Invalid column index"},
      {"SELECT id FROM t ORDER BY id GROUP BY id", 201, "ORDER BY can't be used in conjunction with GROUP BY"},
      {"SELECT id FROM t GROUP BY id, name", 201, "Only single GROUP BY columns currently supported"},
      {"SELECT id FROM t GROUP id", 200, "Expecting 'BY'"},
      {"SELECT id FROM t GROUP BY 1", 201, "Invalid GROUP BY column"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Select(c.sql).empty()) << c.sql;
    EXPECT_EQ(ErrorCode(), c.code) << c.sql;
    EXPECT_EQ(ErrorText(), c.message) << c.sql;
  }
  std::string keys = "SELECT id FROM t ORDER BY id";
  // With id in front this makes 33 sort columns, which is more than the interpreter takes.
  for (int i = 0; i < 32; ++i) keys += ", name";
  EXPECT_TRUE(Select(keys).empty());
  EXPECT_EQ(ErrorCode(), 201);
  // Position 1 means the first selected column, and the semicolon at the end is accepted. A
  // statement that succeeds also sets the error code left by the one before back to 0.
  EXPECT_EQ(Select("SELECT id FROM t ORDER BY 1 DESC;"), (Calls{"3", "2", "1"}));
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace sql_recording_engine_test
