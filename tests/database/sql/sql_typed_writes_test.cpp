// Values written to the built-in engine with their kind, on every road (INSERT,
// UPDATE, a RecordSet's field setters and Variants, a DatabaseRecord) into every
// number and Boolean column type: a truth writes 1 or 0, a number is True when
// not 0, a text keeps the rule of texts; and a condition meets the row its value
// wrote. NOT NULL holds on every road; a multi-row UPDATE keeps the first
// refusal; UPDATE values glued to operators are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/classes/DatabaseRecord.h"
#include "database/sql/BuiltInSQLTest.h"
#include "runtime/variants/Variant.h"

namespace sql_typed_writes_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

enum Kind { kTruth, kNumber, kText };
struct Value_ {
  Kind kind;
  const char* text;  // "true"/"false" for a truth, the digits of a number
};

enum Road { kInsert, kUpdate, kFieldSetter, kFieldVariant, kRecord, kRoadCount };
const char* const kRoadNames[] = {"INSERT", "UPDATE", "field setter", "field Variant", "DatabaseRecord"};

// The column types under test, by their SQL words.
const char* const kColumnTypes[] = {"smallint", "integer", "float", "double", "boolean"};

// What a column of that type stores for the value, as StringValue reads it
// back; "" for a refusal (2003).
std::string Wanted(const std::string& type, const Value_& v) {
  const std::string text = v.text;
  if (type == "boolean") {
    if (v.kind == kTruth) return text;
    if (text == "true" || text == "TRUE" || text == "True") return "true";
    if (text == "false" || text == "FALSE") return "false";
    if (text == "0" || text == "-0" || text == "0.0") return "false";
    if (text == "abc" || text == "1x") return "";
    return "true";  // every other number
  }
  if (v.kind == kTruth) return text == "true" ? "1" : "0";
  if (text == "abc" || text == "1x" || text == "true" || text == "TRUE" || text == "True" || text == "false" ||
      text == "FALSE")
    return "";
  return text == "-0" ? "0" : text;
}

class SQLTypedWritesTest : public BuiltInSQLTest {
 protected:
  // Writes the value to column c of row id (a new row for INSERT and the
  // DatabaseRecord, an existing row whose c is NULL for the others); the
  // write's error.
  int32_t Write(Road road, int id, const Value_& v) {
    const std::string literal = v.kind == kText ? "'" + std::string(v.text) + "'" : std::string(v.text);
    if (road == kInsert) Execute(m_db, "INSERT INTO t (id, c) VALUES (" + std::to_string(id) + ", " + literal + ")");
    if (road == kRecord) WriteRecord(id, v);
    if (road == kInsert || road == kRecord) return ErrorCode(m_db);
    Run("INSERT INTO t (id) VALUES (" + std::to_string(id) + ")");
    if (road == kUpdate) {
      Execute(m_db, "UPDATE t SET c = " + literal + " WHERE id = " + std::to_string(id));
      return ErrorCode(m_db);
    }
    RuntimeObject* set = Query(m_db, "SELECT c FROM t WHERE id = " + std::to_string(id));
    if (!set) return -1;
    cursorEdit(set);
    RuntimeObject* field = cursorGetFieldByIndex(set, 1);
    const bool truth = std::string(v.text) == "true";
    if (road == kFieldSetter) {
      if (v.kind == kTruth) CursorFieldBooleanValueSetter(field, 0, truth ? 1 : 0);
      else if (v.kind == kNumber) cursorFieldIntegerValueSetter(field, 0, std::stoi(v.text));
      else cursorFieldStringValueSetter(field, 0, Text(v.text).s);
    } else {
      RuntimeObject* variant = v.kind == kTruth    ? BooleanToVariant(truth ? 1 : 0)
                               : v.kind == kNumber ? Int32ToVariant(std::stoi(v.text))
                                                   : StringToVariant(Text(v.text).s);
      CursorFieldValueSetter(field, 0, variant);
      RuntimeUnlockObject(variant);
    }
    RuntimeUnlockObject(field);
    cursorUpdate(set);
    const int32_t error = ErrorCode(m_db);
    RuntimeUnlockObject(set);
    return error;
  }
  void WriteRecord(int id, const Value_& v) {
    RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
    Text idName("id"), c("c"), table("t");
    setDatabaseRecordIntegerColumn(record, idName.s, id);
    if (v.kind == kTruth) SetDatabaseRecordBooleanColumn(record, c.s, std::string(v.text) == "true");
    else if (v.kind == kNumber) setDatabaseRecordIntegerColumn(record, c.s, std::stoi(v.text));
    else setDatabaseRecordColumn(record, c.s, Text(v.text).s);
    databaseInsertRecord(m_db, table.s, record);
    RuntimeUnlockObject(record);
  }
};

// Every road, every value kind, every number and Boolean column type, against
// the table of wanted outcomes; the value's SQL literal then meets the row.
TEST_F(SQLTypedWritesTest, EveryRoadWritesEveryKindByTheColumnsType) {
  const Value_ values[] = {{kTruth, "true"}, {kTruth, "false"}, {kNumber, "1"},   {kNumber, "-1"},
                           {kNumber, "0"},   {kNumber, "7"},    {kText, "1"},     {kText, "0"},
                           {kText, "-3"},    {kText, "true"},   {kText, "FALSE"}, {kText, "abc"},
                           {kText, "1x"}};
  for (const char* type : kColumnTypes) {
    Run("CREATE TABLE t (id integer NOT NULL, c " + std::string(type) + ", PRIMARY KEY (id))");
    int id = 0;
    for (int road = 0; road < kRoadCount; ++road)
      for (const Value_& v : values) {
        ++id;
        const std::string where = std::string(type) + " " + kRoadNames[road] + " " + v.text;
        const int32_t error = Write(Road(road), id, v);
        const std::string want = Wanted(type, v);
        const Rows_ stored = Sel("SELECT c FROM t WHERE id = " + std::to_string(id));
        if (want.empty()) {
          EXPECT_EQ(error, 2003) << where;
          EXPECT_EQ(stored, (road == kInsert || road == kRecord) ? Rows_{} : Rows_{""}) << where;
          continue;
        }
        EXPECT_EQ(error, 0) << where;
        EXPECT_EQ(stored, Rows_{want}) << where;
        // Bare numbers, truths and quoted texts alike find the row they wrote.
        const std::string literal = v.kind == kText ? "'" + std::string(v.text) + "'" : std::string(v.text);
        EXPECT_EQ(Sel("SELECT id FROM t WHERE id = " + std::to_string(id) + " AND c = " + literal),
                  Rows_{std::to_string(id)})
            << where;
      }
    // The next type's table in a database of its own.
    databaseClose(m_db);
    RuntimeUnlockObject(m_db);
    m_db = NewDatabase(std::string(type) + ".vdb");
  }
}

// A DatabaseRecord column, or a RecordSet's field before Update, set twice by
// setters of different kinds writes the value last set by its own kind,
// whichever setter came first: a DatabaseRecord column's type code stays the
// first one's, as engines compiled apart read it, but a truth set over a
// number writes 1 or 0 and a number or text set over a truth is that number or
// text.
TEST_F(SQLTypedWritesTest, ColumnsSetTwiceWriteTheValueLastSetByItsKind) {
  enum Setter { kInteger, kBoolean, kString };
  const struct {
    Setter first, last;
    const char* value;  // the last setter's: "true"/"false", digits or a text
    const char* integer;
    const char* boolean;  // what each column stores; "" for a refusal (2003)
  } cases[] = {{kBoolean, kInteger, "5", "5", "true"},      {kBoolean, kInteger, "0", "0", "false"},
               {kInteger, kBoolean, "true", "1", "true"},   {kString, kBoolean, "false", "0", "false"},
               {kBoolean, kString, "abc", "", ""},          {kBoolean, kString, "7", "7", "true"},
               {kBoolean, kString, "true", "", "true"},     {kInteger, kString, "x", "", ""},
               {kBoolean, kBoolean, "false", "0", "false"}, {kInteger, kInteger, "-2", "-2", "true"}};
  Run("CREATE TABLE r (id integer NOT NULL, n integer, b boolean, PRIMARY KEY (id))");
  Text idName("id"), table("r");
  const auto setColumn = [](RuntimeObject* record, const Text& name, Setter setter, const std::string& value) {
    if (setter == kInteger)
      setDatabaseRecordIntegerColumn(record, name.s, value == "true" ? 1 : std::atoi(value.c_str()));
    if (setter == kBoolean) SetDatabaseRecordBooleanColumn(record, name.s, value == "true" ? 1 : 0);
    if (setter == kString) setDatabaseRecordColumn(record, name.s, Text(value).s);
  };
  const auto setField = [](RuntimeObject* field, Setter setter, const std::string& value) {
    if (setter == kInteger) cursorFieldIntegerValueSetter(field, 0, value == "true" ? 1 : std::atoi(value.c_str()));
    if (setter == kBoolean) CursorFieldBooleanValueSetter(field, 0, value == "true" ? 1 : 0);
    if (setter == kString) cursorFieldStringValueSetter(field, 0, Text(value).s);
  };
  int id = 0;
  for (const bool field : {false, true})
    for (const auto& c : cases)
      for (const char* column : {"n", "b"}) {
        ++id;
        const std::string first = c.first == kBoolean ? "true" : "3";
        if (field) {
          Run("INSERT INTO r (id) VALUES (" + std::to_string(id) + ")");
          RuntimeObject* set = Query(m_db, "SELECT n, b FROM r WHERE id = " + std::to_string(id));
          ASSERT_NE(set, nullptr);
          cursorEdit(set);
          RuntimeObject* f = cursorGetFieldByIndex(set, std::string(column) == "n" ? 1 : 2);
          setField(f, c.first, first);
          setField(f, c.last, c.value);
          RuntimeUnlockObject(f);
          cursorUpdate(set);
          RuntimeUnlockObject(set);
        } else {
          RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
          Text name(column);
          setDatabaseRecordIntegerColumn(record, idName.s, id);
          setColumn(record, name, c.first, first);
          setColumn(record, name, c.last, c.value);
          databaseInsertRecord(m_db, table.s, record);
          RuntimeUnlockObject(record);
        }
        const std::string want = std::string(column) == "n" ? c.integer : c.boolean;
        const std::string where = std::string(field ? "field " : "record ") + std::to_string(c.first) + " then " +
                                  std::to_string(c.last) + " " + c.value + " into " + column;
        EXPECT_EQ(ErrorCode(m_db), want.empty() ? 2003 : 0) << where;
        // A refused field leaves its row as it was; a refused record makes none.
        const Rows_ refused = field ? Rows_{""} : Rows_{};
        EXPECT_EQ(Sel("SELECT " + std::string(column) + " FROM r WHERE id = " + std::to_string(id)),
                  want.empty() ? refused : Rows_{want})
            << where;
      }
}

// A Boolean column compared with numbers: True is every number but 0, in a
// condition as in a write; rows written before keep their values.
TEST_F(SQLTypedWritesTest, BooleanColumnsMeetNumbersAsTruths) {
  Run("CREATE TABLE b (id integer, f boolean)");
  Run("INSERT INTO b (id, f) VALUES (1, TRUE)");
  Run("INSERT INTO b (id, f) VALUES (2, FALSE)");
  Run("INSERT INTO b (id, f) VALUES (3, -1)");
  Run("INSERT INTO b (id, f) VALUES (4, '0')");
  const struct {
    const char* condition;
    Rows_ ids;
  } cases[] = {{"f = 1", {"1", "3"}},    {"f = -1", {"1", "3"}},   {"f = 0", {"2", "4"}},
               {"f = TRUE", {"1", "3"}}, {"f = 'false'", {"2", "4"}}, {"f <> 5", {"2", "4"}},
               {"f = '2'", {"1", "3"}}};
  for (const auto& c : cases)
    EXPECT_EQ(Sel(std::string("SELECT id FROM b WHERE ") + c.condition + " ORDER BY id"), c.ids) << c.condition;
}

// A bare TRUE or FALSE in a condition meets number columns as the 1 or 0 a
// truth writes, in SELECT, UPDATE and DELETE, and where the interpreter decides
// the row (beside a comparison of two columns); a text column compares the
// word as its text, and a quoted 'true' stays a text that holds no number.
TEST_F(SQLTypedWritesTest, TruthsInConditionsMeetNumbersAsOneOrZero) {
  Run("CREATE TABLE c (id integer, i integer, s smallint, f float, d double, t varchar(9))");
  Run("INSERT INTO c (id, i, s, f, d, t) VALUES (1, 1, 1, 1, 1, 'TRUE')");
  Run("INSERT INTO c (id, i, s, f, d, t) VALUES (2, 0, 0, 0, 0, 'true')");
  Run("INSERT INTO c (id, i, s, f, d, t) VALUES (3, 5, 5, 0.5, -1, '1')");
  const struct {
    const char* condition;
    Rows_ ids;
  } cases[] = {{"i = TRUE", {"1"}},          {"s = true", {"1"}},          {"f = FALSE", {"2"}},
               {"d <> TRUE", {"2", "3"}},    {"i > FALSE", {"1", "3"}},    {"t = TRUE", {"1"}},
               {"t = true", {"2"}},          {"i = 'true'", {}},           {"i <> 'true'", {"1", "2", "3"}},
               {"i = TRUE AND s = s", {"1"}}, {"i = id AND d = TRUE", {"1"}}, {"d = FALSE AND i = i", {"2"}}};
  for (const auto& c : cases)
    EXPECT_EQ(Sel(std::string("SELECT id FROM c WHERE ") + c.condition + " ORDER BY id"), c.ids) << c.condition;
  Run("UPDATE c SET t = 'x' WHERE i = TRUE");
  Run("DELETE FROM c WHERE d = FALSE");
  EXPECT_EQ(Sel("SELECT id, t FROM c ORDER BY id"), (Rows_{"1|x", "3|1"}));
}

// NOT NULL on every road that can write NULL: UPDATE's SET, a RecordSet's
// field, a key column; the row is unchanged and the error is 2003.
TEST_F(SQLTypedWritesTest, NotNullHoldsOnEveryWrite) {
  Run("CREATE TABLE n (id integer NOT NULL, v integer NOT NULL, w varchar(5), PRIMARY KEY (id))");
  Run("INSERT INTO n (id, v, w) VALUES (1, 5, 'x')");
  for (const char* sql : {"UPDATE n SET v = NULL", "UPDATE n SET id = NULL", "UPDATE n SET w = 'y', v = NULL"}) {
    Execute(m_db, sql);
    EXPECT_EQ(ErrorCode(m_db), 2003) << sql;
    EXPECT_EQ(ErrorText(m_db), "NotNull column violation") << sql;
    EXPECT_EQ(Sel("SELECT id, v, w FROM n"), Rows_{"1|5|x"}) << sql;
  }
  for (int32_t column : {1, 2}) {
    RuntimeObject* set = Query(m_db, "SELECT id, v FROM n");
    cursorEdit(set);
    RuntimeObject* field = cursorGetFieldByIndex(set, column);
    CursorFieldValueSetter(field, 0, nullptr);  // a nil Variant is NULL
    RuntimeUnlockObject(field);
    cursorUpdate(set);
    EXPECT_EQ(ErrorCode(m_db), 2003) << column;
    RuntimeUnlockObject(set);
    EXPECT_EQ(Sel("SELECT id, v, w FROM n"), Rows_{"1|5|x"}) << column;
  }
  Run("UPDATE n SET w = NULL");  // a column that takes NULL does
  EXPECT_EQ(Sel("SELECT id, v, w FROM n"), Rows_{"1|5|"});
}

// A multi-row UPDATE that some rows refuse reports the first refusal, whether
// the refused row comes first, in the middle or last; the other rows are
// written, and the refused one is unchanged.
TEST_F(SQLTypedWritesTest, AMultiRowUpdateKeepsTheFirstRefusal) {
  for (int refused : {1, 2, 3}) {
    const std::string table = "k" + std::to_string(refused);
    Run("CREATE TABLE " + table + " (a integer NOT NULL, b integer NOT NULL, PRIMARY KEY (a, b))");
    for (int a = 1; a <= 3; ++a) Run("INSERT INTO " + table + " (a, b) VALUES (" + std::to_string(a) + ", 0)");
    // The refused row's new key is another row's.
    Run("INSERT INTO " + table + " (a, b) VALUES (" + std::to_string(refused) + ", 1)");
    Execute(m_db, "UPDATE " + table + " SET b = 1 WHERE b = 0");
    EXPECT_EQ(ErrorCode(m_db), 2005) << refused << ": " << ErrorText(m_db);
    Rows_ want;
    for (int a = 1; a <= 3; ++a) {
      if (a == refused) want.push_back(std::to_string(a) + "|0");
      want.push_back(std::to_string(a) + "|1");
    }
    EXPECT_EQ(Sel("SELECT a, b FROM " + table + " ORDER BY a, b"), want) << refused;
  }
}

// Values glued to operators name columns as a bare word does: refused with
// 201, nothing changed; a glued word that names no column is its text.
TEST_F(SQLTypedWritesTest, ValuesGluedToOperatorsAreRefused) {
  Run("CREATE TABLE p (id integer NOT NULL, name varchar(20), label varchar(20), PRIMARY KEY (id))");
  Run("INSERT INTO p (id, name, label) VALUES (1, 'pen', 'x')");
  Run("INSERT INTO p (id, name, label) VALUES (2, 'ink', 'y')");
  const Rows_ before = Sel("SELECT id, name, label FROM p ORDER BY id");
  for (const char* value : {"name||label", "name||'x'", "name+label", "label-1", "x+NAME", "a*label", "id+1"}) {
    Execute(m_db, std::string("UPDATE p SET label = ") + value);
    EXPECT_EQ(ErrorCode(m_db), 201) << value;
    EXPECT_EQ(Sel("SELECT id, name, label FROM p ORDER BY id"), before) << value;
  }
  Run("UPDATE p SET label = a||b WHERE id = 1");
  EXPECT_EQ(Sel("SELECT label FROM p WHERE id = 1"), Rows_{"a||b"});
  // A number is a number whatever a column is named, the part after its point
  // spelled as one's name too; a value that spells no number ("1.5.e5") still
  // names the column.
  Run("CREATE TABLE x (id integer NOT NULL, d double, e5 integer, E integer, PRIMARY KEY (id))");
  Run("INSERT INTO x (id, d) VALUES (1, 0)");
  const struct {
    const char* value;
    int32_t error;
    const char* stored;
  } numbers[] = {{"1.E5", 0, "100000"},  {"-1.e5", 0, "-100000"}, {"2.E-5", 0, "0.00002"},
                 {"3.e+5", 0, "300000"}, {"1.5E5", 0, "150000"},  {"1.5.e5", 201, ""}};
  for (const auto& n : numbers) {
    Run("UPDATE x SET d = 0");
    Execute(m_db, std::string("UPDATE x SET d = ") + n.value);
    EXPECT_EQ(ErrorCode(m_db), n.error) << n.value;
    EXPECT_EQ(Sel("SELECT d FROM x"), Rows_{n.error ? "0" : n.stored}) << n.value;
  }
}

// Unsigned Variants are written as the numbers they hold, not their signed
// reading, at and beyond 2^31, 2^32 and 2^63.
TEST_F(SQLTypedWritesTest, UnsignedVariantsKeepTheirValue) {
  Run("CREATE TABLE u (id integer NOT NULL, d double, t varchar(30), PRIMARY KEY (id))");
  Run("INSERT INTO u (id) VALUES (1)");
  const struct {
    RuntimeObject* variant;
    const char* text;
  } cases[] = {{UInt32ToVariant(2147483648u), "2147483648"},
               {UInt32ToVariant(4000000000u), "4000000000"},
               {UInt32ToVariant(4294967295u), "4294967295"},
               {UInt64ToVariant(4294967296ull), "4294967296"},
               {UInt64ToVariant(9223372036854775808ull), "9223372036854775808"},
               {UInt64ToVariant(18446744073709551615ull), "18446744073709551615"}};
  for (const auto& c : cases) {
    RuntimeObject* set = Query(m_db, "SELECT d, t FROM u");
    cursorEdit(set);
    for (int32_t column : {1, 2}) {
      RuntimeObject* field = cursorGetFieldByIndex(set, column);
      CursorFieldValueSetter(field, 0, c.variant);
      RuntimeUnlockObject(field);
    }
    cursorUpdate(set);
    EXPECT_EQ(ErrorCode(m_db), 0) << c.text;
    RuntimeUnlockObject(set);
    RuntimeUnlockObject(c.variant);
    EXPECT_EQ(Sel("SELECT t FROM u"), Rows_{c.text});
    EXPECT_EQ(Sel(std::string("SELECT id FROM u WHERE d = ") + c.text), Rows_{"1"}) << c.text;
  }
}

}  // namespace sql_typed_writes_test
