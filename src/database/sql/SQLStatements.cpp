// CREATE TABLE, ALTER TABLE ADD, INSERT, UPDATE, DELETE, COMMIT and ROLLBACK,
// turned into the engine's slots; UPDATE and DELETE walk a cursor the engine
// opens with the statement's condition. The first error ends the statement
// before anything reaches the engine.

#include <memory>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLRows.h"
#include "runtime/strings/UStr.h"

namespace {

// Key positions are bytes; more key columns than that is refused.
constexpr size_t kMaxKeyColumns = 256;

struct Statement {
  RuntimeObject* database;
  DatabaseObject* db;
  SQLText text;
  SQLError error;
  std::string Next() { return NextSQLToken(text); }
  bool Expect(const char* word, int32_t code, const char* message) {
    return SameSQLWord(Next(), word) || error.Set(code, message);
  }
  // Nothing but white space and ';' may follow a complete statement.
  bool ExpectEnd() {
    Next();
    return SQLTextEnded(text) || error.Set(200, "Expecting the end of the statement");
  }
  // A name of a table or column: the empty bracketed name, or none at the end
  // of the text, is refused.
  bool ReadName(std::string& name, const char* message) {
    name = Next();
    return !name.empty() || error.Set(201, message);
  }
};

stringStorage* Storage(const std::string& s) {
  return stringStorage::FromBytes(s.data(), uint32_t(s.size()), kEncodingASCII);
}

struct OwnedText {
  explicit OwnedText(const std::string& s) : storage(Storage(s)) {}
  ~OwnedText() { stringStorage::RemoveReference(storage); }
  stringStorage* storage;
};

struct ColumnDefinitions {
  std::vector<dbColumnDefinition> items;
  ~ColumnDefinitions() {
    for (dbColumnDefinition& d : items) stringStorage::RemoveReference(d.name);
  }
  dbColumnDefinition* Linked() {
    for (size_t i = 0; i < items.size(); ++i) items[i].next = i + 1 < items.size() ? &items[i + 1] : nullptr;
    return items.empty() ? nullptr : items.data();
  }
};

bool ReadLength(Statement& s) {
  if (!IsSQLNumber(s.Next())) return s.error.Set(201, "Invalid field constraint");
  return s.Next() == ")" || s.error.Set(200, "Expecting ')'");
}

struct TypeWord {
  const char* word;
  int32_t type;
};
constexpr TypeWord kTypeWords[] = {{"smallint", kColumnInt16}, {"integer", kColumnInt32}, {"float", kColumnSingle},
                                   {"double", kColumnDouble},  {"date", kColumnDate},      {"time", kColumnTime},
                                   {"timestamp", kColumnTimestamp}, {"boolean", kColumnBoolean}};

bool ReadType(Statement& s, int32_t& type) {
  std::string word = s.Next();
  for (const TypeWord& w : kTypeWords)
    if (SameSQLWord(word, w.word)) return type = w.type, true;
  if (SameSQLWord(word, "char") || SameSQLWord(word, "character")) {
    type = kColumnText;
    if (s.Next() == "(") return ReadLength(s);
    return SQLTextEnded(s.text) || s.error.Set(200, "Expecting '('");
  }
  if (SameSQLWord(word, "varchar")) {
    type = kColumnText;
    if (s.Next() == "(") return ReadLength(s);
    PutBackSQLToken(s.text);
    return true;
  }
  if (SameSQLWord(word, "long")) {
    std::string k = s.Next();
    if (SameSQLWord(k, "varchar")) return type = kColumnLongText, true;
    if (SameSQLWord(k, "varbinary")) return type = kColumnLongBinary, true;
  }
  return s.error.Set(200, "Expecting field type");
}

// NOT NULL, an explicit NULL, or nothing (nullable).
bool ReadNullConstraint(Statement& s, int32_t& nullable) {
  nullable = 1;
  const std::string word = s.Next();
  if (SameSQLWord(word, "NULL")) return true;
  if (!SameSQLWord(word, "NOT")) {
    PutBackSQLToken(s.text);
    return true;
  }
  nullable = 0;
  return SameSQLWord(s.Next(), "NULL") || s.error.Set(200, "Expecting 'NULL'");
}

bool ReadColumnDefinition(Statement& s, const std::string& name, ColumnDefinitions& columns) {
  dbColumnDefinition d = {nullptr, nullptr, 0, 1};
  if (!ReadType(s, d.type) || !ReadNullConstraint(s, d.nullable)) return false;
  d.name = Storage(name);
  columns.items.push_back(d);
  return true;
}

bool ReadPrimaryKey(Statement& s, const ColumnDefinitions& columns, std::vector<uint8_t>& keys) {
  if (!s.Expect("key", 200, "Expecting 'KEY'") || !s.Expect("(", 200, "Expecting '('")) return false;
  for (;;) {
    std::string name = s.Next();
    if (!IsSQLIdentifier(name)) return s.error.Set(201, "Invalid column name");
    size_t at = 0;
    while (at < columns.items.size() &&
           ustrcasecmpASCII(stringStorage::CString(columns.items[at].name), name.c_str()) != 0)
      ++at;
    if (at == columns.items.size()) return s.error.Set(201, "Invalid column");
    if (at >= kMaxKeyColumns || keys.size() >= kMaxKeyColumns) return s.error.Set(201, "Too many columns");
    keys.push_back(uint8_t(at));
    std::string k = s.Next();
    if (k == ")") return true;
    if (k != ",") return s.error.Set(200, "Expecting ')'");
  }
}

bool ExecuteCreateTable(Statement& s) {
  if (!SameSQLWord(s.Next(), "table")) return true;
  std::string table;
  if (!s.ReadName(table, "Invalid table name")) return false;
  if (s.Next() != "(") return s.error.Set(200, "Expecting '('");
  ColumnDefinitions columns;
  std::vector<uint8_t> keys;
  for (;;) {
    std::string t = s.Next();
    if (t == ")") break;
    if (t.empty()) return s.error.Set(201, "Invalid column name");
    if (SameSQLWord(t, "primary")) {
      if (!ReadPrimaryKey(s, columns, keys)) return false;
    } else if (!ReadColumnDefinition(s, t, columns)) {
      return false;
    }
    std::string k = s.Next();
    if (k == ")") break;
    if (k != ",") return s.error.Set(200, "Expecting ',' or ')'");
  }
  if (!s.ExpectEnd()) return false;
  if (!s.db->engine->createTable) return true;
  if (columns.items.empty()) return s.error.Set(206, "CREATE TABLE requires at least one column defined");
  OwnedText name(table);
  s.db->engine->createTable(s.db->handle, name.storage, columns.Linked(), keys.data(), int32_t(keys.size()));
  return true;
}

bool ExecuteAlterTable(Statement& s) {
  if (!SameSQLWord(s.Next(), "table")) return true;
  std::string table;
  if (!s.ReadName(table, "Invalid table name")) return false;
  std::string k = s.Next();
  if (SameSQLWord(k, "drop")) return s.error.Set(2008, "Dropping columns is not supported for this database");
  if (!SameSQLWord(k, "add")) return s.error.Set(200, "Expected 'ADD'");
  std::string name = s.Next();
  if (SameSQLWord(name, "column")) name = s.Next();
  if (name.empty()) return s.error.Set(201, "Invalid column name");
  ColumnDefinitions column;
  if (!ReadColumnDefinition(s, name, column) || !s.ExpectEnd()) return false;
  if (s.db->engine->addTableColumn) {
    OwnedText tableName(table);
    s.db->engine->addTableColumn(s.db->handle, tableName.storage, column.Linked());
  }
  return true;
}

// A value of SET or VALUES: a literal without its quotes; the bare word NULL is
// no value at all, the bare words TRUE and FALSE are truths (kind
// kColumnBoolean), anything else a text the column's type converts.
struct ValueText {
  std::string text;
  bool isNull = false;
  bool quoted = false;
  int32_t kind = kColumnText;
};
bool ReadValue(Statement& s, ValueText& value) {
  std::string v = s.Next();
  if (v.empty())
    return SQLTextEnded(s.text) ? s.error.Set(200, "Expecting a value") : s.error.Set(201, "Invalid value");
  if (SQLTokenIsSymbol(s.text)) return s.error.Set(201, "Invalid value " + v);
  if (!IsSQLQuoted(v) && SameSQLWord(v, "NULL")) return value = {std::string(), true, false}, true;
  const bool truth = !IsSQLQuoted(v) && (SameSQLWord(v, "TRUE") || SameSQLWord(v, "FALSE"));
  return value = {SQLUnquoted(v), false, IsSQLQuoted(v), truth ? kColumnBoolean : kColumnText}, true;
}

// Whether a bare value spells a decimal number whole: a sign, digits with a
// point among or after them, an exponent ("1.E5", "-2.5e-3").
bool SpellsNumber(const std::string& value) {
  size_t i = 0, digits = 0;
  const auto digit = [&](size_t at) { return at < value.size() && value[at] >= '0' && value[at] <= '9'; };
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  for (; digit(i); ++i) ++digits;
  if (i < value.size() && value[i] == '.')
    for (++i; digit(i); ++i) ++digits;
  if (digits == 0) return false;
  if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
    if (++i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == value.size();
}

// The words of a bare value: the runs of bytes a name is made of, split at
// everything else ("a||b", "a+b", "a||'x'" hold a and b, a and x).
std::vector<std::string> BareValueWords(const std::string& value) {
  std::vector<std::string> words(1);
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u == '_' || u == '#' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z'))
      words.back() += c;
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// An edit's value: nil is NULL, so the empty text of a literal '' travels as a
// record of no bytes. It goes only to the engine's updateRow or to the UPDATE
// text built from it, never to compiled code, which takes the empty string to be nil.
stringStorage* EditValue(const ValueText& value) {
  if (value.isNull) return nullptr;
  if (!value.text.empty() || !value.quoted) return Storage(value.text);
  stringStorage* empty = stringStorage::Allocate(1);
  empty->length = 0;
  empty->buffer[0] = 0;
  empty->buffer[1] = 0;
  empty->encoding = kEncodingASCII;
  return empty;
}

// WHERE, the end of the statement, or 200: a misspelt WHERE must not reach every row.
bool ReadWhere(Statement& s, std::unique_ptr<SQLConditionNode>& condition) {
  std::string k = s.Next();
  if (SQLTextEnded(s.text)) return true;
  if (!SameSQLWord(k, "where")) return s.error.Set(200, "Expecting 'WHERE'");
  return ParseSQLCondition(s.text, condition, s.error) && s.ExpectEnd();
}

// Resolves the condition's columns against the table's: right-hand identifiers
// naming one of them compare as columns, decided here row by row.
bool ResolveAgainst(Statement& s, const std::string& table, const std::vector<std::string>& names,
                    SQLConditionNode* condition) {
  for (const std::string& name : names)
    if (!ResolveConditionColumns(condition, table, name, s.error)) return false;
  return CheckConditionResolved(condition, s.error);
}

// The columns of a table before its cursor is opened: one cursor without condition.
std::vector<std::string> TableColumns(Statement& s, const std::string& table) {
  OwnedText name(table), star("*");
  dbColumnListItem item = {nullptr, star.storage};
  dbColumnListItem* list = &item;
  RuntimeObject* set = s.db->engine->getTableCursor(s.db->handle, name.storage, &list, nullptr);
  std::vector<std::string> names = SetColumnNames(set);
  if (set) {
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
  return names;
}

// Opens the cursor of UPDATE or DELETE and walks its rows, calling each for every
// row that the whole condition meets.
template <typename EachRow>
bool WalkRows(Statement& s, const std::string& table, std::unique_ptr<SQLConditionNode>& condition,
              EachRow each, std::vector<std::string>* columnsOut) {
  if (!s.db->engine->getTableCursor) return true;
  bool check = false;
  if (HasColumnReference(condition.get())) {
    std::vector<std::string> names = TableColumns(s, table);
    if (!ResolveAgainst(s, table, names, condition.get())) return false;
    check = HasColumnReference(condition.get());
  }
  dbConditionNode* tree = CopyConditionForEngine(condition.get(), s.db->engine);
  OwnedText name(table), star("*");
  dbColumnListItem item = {nullptr, star.storage};
  dbColumnListItem* list = &item;
  RuntimeObject* set = s.db->engine->getTableCursor(s.db->handle, name.storage, &list, tree);
  FreeConditionTree(tree);
  if (!set) return true;
  bool ok = true;
  if (columnsOut) *columnsOut = SetColumnNames(set);
  if (columnsOut && !each(nullptr)) ok = false;  // the columns are checked before the first row
  // A row the engine refuses does not stop the walk (the rows changed before it
  // stay changed), but its error is the statement's: the first one is kept, so
  // that a later row's success does not clear it.
  const VORNdbEngineDefinition* engine = s.db->engine;
  for (; ok && !cursorEOFGetter(set, 0);) {
    if (!check || EvaluateSQLCondition(condition.get(), [set](const std::string&) { return set; })) {
      each(set);
      if (s.error.code == 0 && s.db->handle && engine->getLastErrorCode) {
        if (const int32_t code = engine->getLastErrorCode(s.db->handle)) {
          stringStorage* text = engine->getLastErrorString ? engine->getLastErrorString(s.db->handle) : nullptr;
          s.error.Set(code, text ? std::string(stringStorage::CString(text), size_t(stringStorage::Length(text)))
                                 : std::string());
          stringStorage::RemoveReference(text);
        }
      }
    }
    cursorMoveNext(set);
  }
  cursorClose(set);
  RuntimeUnlockObject(set);
  return ok && s.error.code == 0;
}

bool ExecuteUpdate(Statement& s) {
  std::string table;
  if (!s.ReadName(table, "Invalid table name")) return false;
  if (!SameSQLWord(s.Next(), "set")) return s.error.Set(200, "Expecting 'SET'");
  struct Assignment {
    std::string column;
    int32_t position = -1;
    ValueText value;
  };
  std::vector<Assignment> assignments;  // newest first
  for (;;) {
    Assignment a;
    a.column = s.Next();
    if (!IsSQLIdentifier(a.column)) return s.error.Set(201, "Invalid column name");
    if (s.Next() != "=") return s.error.Set(200, "Expecting '='");
    if (!ReadValue(s, a.value)) return false;
    assignments.insert(assignments.begin(), a);
    if (s.Next() != ",") break;
  }
  PutBackSQLToken(s.text);
  std::unique_ptr<SQLConditionNode> condition;
  if (!ReadWhere(s, condition)) return false;
  std::vector<std::string> columns;
  // The place of the table's column of that name, -1 for none.
  const auto columnAt = [&columns](const std::string& name) {
    for (size_t i = 0; i < columns.size(); ++i)
      if (ustrcasecmpASCII(columns[i].c_str(), name.c_str()) == 0) return int32_t(i);
    return int32_t(-1);
  };
  return WalkRows(
      s, table, condition,
      [&](RuntimeObject* set) {
        if (!set) {
          for (Assignment& a : assignments) {
            if (a.position < 0) a.position = columnAt(a.column);
            if (a.position < 0)
              return s.error.Set(208, "The column " + a.column + " does not exist in table " + table);
          }
          // A bare word naming a column would be stored as that word, not the
          // column's value, where WHERE reads it as the column: it is refused,
          // alone or glued to an operator ("name||label", "name+1"). Only a
          // word is: a number is a number whatever a column is named.
          for (const Assignment& a : assignments) {
            // A number's exponent is no word either ("1.E5" beside a column E5).
            if (a.value.quoted || a.value.isNull || SpellsNumber(a.value.text)) continue;
            bool names = IsSQLIdentifier(a.value.text) && columnAt(a.value.text) >= 0;
            for (const std::string& word : BareValueWords(a.value.text))
              names = names || (IsSQLIdentifier(word) && columnAt(word) >= 0);
            if (names)
              return s.error.Set(201, "Invalid value " + a.value.text + ": a column's value cannot be assigned");
          }
          return true;
        }
        cursorEdit(set);
        for (const Assignment& a : assignments) {
          RuntimeObject* field = cursorGetFieldByIndex(set, a.position + 1);
          stringStorage* value = EditValue(a.value);
          QueueFieldValue(field, value, a.value.kind);
          stringStorage::RemoveReference(value);
          RuntimeUnlockObject(field);
        }
        cursorUpdate(set);
        return true;
      },
      &columns);
}

bool ExecuteDelete(Statement& s) {
  if (!SameSQLWord(s.Next(), "from")) return s.error.Set(200, "Expecting 'FROM'");
  std::string table;
  if (!s.ReadName(table, "Invalid table name")) return false;
  std::unique_ptr<SQLConditionNode> condition;
  if (!ReadWhere(s, condition)) return false;
  return WalkRows(
      s, table, condition,
      [](RuntimeObject* set) {
        cursorDeleteRecord(set);
        return true;
      },
      nullptr);
}

bool ExecuteInsert(Statement& s) {
  if (!SameSQLWord(s.Next(), "into")) return s.error.Set(200, "Expecting 'INTO'");
  std::string table = s.Next();
  if (!IsSQLIdentifier(table)) return s.error.Set(201, "Invalid table name");
  if (s.Next() != "(") return s.error.Set(200, "Expecting '('");
  std::vector<std::string> names;
  for (;;) {
    std::string name = s.Next();
    if (!IsSQLIdentifier(name)) return s.error.Set(201, "Invalid column name");
    names.push_back(name);
    std::string k = s.Next();
    if (k == ")") break;
    if (k != ",") return s.error.Set(200, "Expecting ')'");
  }
  if (!SameSQLWord(s.Next(), "values")) return s.error.Set(200, "Expecting 'VALUES'");
  if (s.Next() != "(") return s.error.Set(200, "Expecting '('");
  std::vector<ValueText> values;
  for (;;) {
    ValueText value;
    if (!ReadValue(s, value)) return false;
    values.push_back(value);
    std::string k = s.Next();
    if (k == ")") break;
    if (k != ",") return s.error.Set(200, "Expecting ')'");
  }
  if (values.size() != names.size()) return s.error.Set(208, "Mismatched INSERT columns");
  if (!s.ExpectEnd()) return false;
  if (!s.db->engine->addTableRecord) return true;
  // A NULL value is a column left out: an empty text would be the nil record,
  // which engines read as the empty value of the column's type.
  // The built-in engine is given each value's kind as its type code, so that a
  // bare truth writes 1 or 0 to a number column; engines compiled apart read
  // every value as a text (type 5).
  const bool kinded = s.db->engine == &vqdbEngineDefinition;
  std::vector<dbRecordColumn> columns;
  for (size_t i = 0; i < names.size(); ++i)
    if (!values[i].isNull)
      columns.push_back(
          {nullptr, Storage(names[i]), Storage(values[i].text), kinded ? values[i].kind : int32_t(kColumnText)});
  for (size_t i = 0; i + 1 < columns.size(); ++i) columns[i].next = &columns[i + 1];
  OwnedText name(table);
  s.db->engine->addTableRecord(s.db->handle, name.storage, columns.empty() ? nullptr : columns.data());
  for (dbRecordColumn& c : columns) {
    stringStorage::RemoveReference(c.name);
    stringStorage::RemoveReference(c.value);
  }
  return true;
}

// The rest of COMMIT or ROLLBACK: an optional WORK or TRANSACTION, then the end.
bool ExpectTransactionEnd(Statement& s) {
  const std::string word = s.Next();
  if (!SameSQLWord(word, "work") && !SameSQLWord(word, "transaction")) PutBackSQLToken(s.text);
  return s.ExpectEnd();
}

}  // namespace

std::string SQLStatementText(stringStorage* sql) {
  std::string text(stringStorage::CString(sql), size_t(stringStorage::Length(sql)));
  // White space is the tokenizer's: every byte up to 0x20.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == ';')) text.pop_back();
  return text;
}

void InterpretSQLStatement(RuntimeObject* database, stringStorage* sql) {
  if (!database || !EnsureDatabaseConnected(database) || !AsDatabase(database)->engine) return;
  Statement s{database, AsDatabase(database), {SQLStatementText(sql)}, {}};
  if (!SQLTextClosed(s.text.text)) return SetSQLError(database, UnclosedTextError());
  std::string word = s.Next();
  const VORNdbEngineDefinition* engine = s.db->engine;
  bool ok = true;
  if (SameSQLWord(word, "commit")) {
    ok = ExpectTransactionEnd(s);
    if (ok && engine->commit) engine->commit(s.db->handle);
  } else if (SameSQLWord(word, "rollback")) {
    ok = ExpectTransactionEnd(s);
    if (ok && engine->rollback) engine->rollback(s.db->handle);
  } else if (SameSQLWord(word, "create")) {
    ok = ExecuteCreateTable(s);
  } else if (SameSQLWord(word, "alter")) {
    ok = ExecuteAlterTable(s);
  } else if (SameSQLWord(word, "update")) {
    ok = ExecuteUpdate(s);
  } else if (SameSQLWord(word, "delete")) {
    ok = ExecuteDelete(s);
  } else if (SameSQLWord(word, "insert")) {
    ok = ExecuteInsert(s);
  } else if (SameSQLWord(word, "drop")) {
    ok = s.error.Set(2007, "Dropping tables from this database is not currently supported.");
  }
  if (!ok) SetSQLError(database, s.error);
}

void InstallSQLInterpreter() { SetSQLInterpreter(SQLInterpreter{InterpretSQLSelect, InterpretSQLStatement, SQLResultRowCurrent, SQLResultUpdateRow}); }
