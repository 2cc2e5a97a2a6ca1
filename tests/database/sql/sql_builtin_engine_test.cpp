// SQL on the built-in engine: ORDER BY in memory and on disk, ties, NULLs and
// mixed kinds, the aggregates, a key moved onto another one, moving backwards
// over joins and grouped results, and edits of rows that are not the table's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "database/interface/WorkCounts.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SortedResults.h"
#include "database/sql/BuiltInSQLTest.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"

namespace sql_builtin_engine_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

class SQLBuiltInEngineTest : public BuiltInSQLTest {
 protected:
  // The rows in text order, for results whose order is not the point.
  Rows_ Sorted(const std::string& sql) {
    Rows_ rows = Sel(sql);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Comparisons written several ways give the same rows of a join of two
  // tables (select: its columns), with the tables in either FROM order.
  struct SameRows {
    std::vector<const char*> conditions;
    Rows_ rows;  // in text order
  };
  void ExpectInEitherOrder(const std::string& select, const std::string& first, const std::string& second,
                           const std::vector<SameRows>& cases) {
    for (const SameRows& c : cases)
      for (const char* condition : c.conditions)
        for (const std::string& tables : {first + ", " + second, second + ", " + first}) {
          const std::string sql = "SELECT " + select + " FROM " + tables + " WHERE " + condition;
          EXPECT_EQ(Sorted(sql), c.rows) << sql;
        }
  }

  // The update key of column 1 of every row of a query: its name and condition.
  struct UpdateKey {
    std::string name, condition;
  };
  std::vector<UpdateKey> UpdateKeys(const std::string& sql) {
    std::vector<UpdateKey> keys;
    RuntimeObject* set = Query(m_db, sql);
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      const char *name, *condition;
      int32_t nameLength, conditionLength;
      EXPECT_EQ(GetColumnUpdateKey(set, 1, &name, &nameLength, &condition, &conditionLength), 1) << sql;
      keys.push_back({std::string(name, size_t(nameLength)), std::string(condition, size_t(conditionLength))});
    }
    if (set) RuntimeUnlockObject(set);
    return keys;
  }
  // An update of the keyed column to value through its key's texts.
  void UpdateThrough(const UpdateKey& key, const std::string& value) {
    Text text(value);
    dbUpdateItem item = {nullptr, key.name.data(), int32_t(key.name.size()), key.condition.data(),
                         int32_t(key.condition.size()), text.s};
    UpdateDatabaseFields(m_db, &item);
    EXPECT_EQ(ErrorCode(m_db), 0) << key.condition << ": " << ErrorText(m_db);
  }
};

std::string Word(unsigned n) {
  // Mixed case on purpose: the collation puts each capital just before its small letter.
  static const char* const kSyllables[] = {"ka", "Ko", "mi", "Ma", "zu", "be", "Bo", "lu"};
  std::string w;
  for (int i = 0; i < 3; ++i, n /= 8) w += kSyllables[n % 8];
  return w;
}

TEST_F(SQLBuiltInEngineTest, OrderByOnDiskGivesTheOrderOfMemory) {
  Run("CREATE TABLE t (id integer, name varchar, pad long varchar)");
  // 900 rows with 1000 bytes each exceed the sort budget; the names repeat.
  for (unsigned i = 0; i < 900; ++i)
    Run("INSERT INTO t (id, name, pad) VALUES (" + std::to_string(i) + ", '" + Word(i * 7919u % 97u) + "', '" +
        std::string(1000, char('a' + i % 26)) + "')");
  Rows_ small = Sel("SELECT name, id FROM t ORDER BY name DESC, id");
  Rows_ large = Sel("SELECT name, id FROM t ORDER BY name DESC, pad, id");
  ASSERT_EQ(small.size(), 900u);
  // By name descending, then (for the first) by id: the text order of the collation.
  Rows_ expected = small;
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    CopiedValue x{kColumnText, a.substr(0, a.find('|'))}, y{kColumnText, b.substr(0, b.find('|'))};
    return CompareSQLValues(x, y) > 0;
  });
  EXPECT_EQ(small, expected);
  // The disk sort orders equal names by pad then id; the memory order by id.
  // With pad a function of id, the order of both name runs agrees once pads are compared.
  Rows_ viaPad = small;
  std::stable_sort(viaPad.begin(), viaPad.end(), [](const std::string& a, const std::string& b) {
    std::string na = a.substr(0, a.find('|')), nb = b.substr(0, b.find('|'));
    if (na != nb) return CompareSQLValues({kColumnText, na}, {kColumnText, nb}) > 0;
    int ia = std::stoi(a.substr(a.find('|') + 1)), ib = std::stoi(b.substr(b.find('|') + 1));
    return ia % 26 != ib % 26 ? ia % 26 < ib % 26 : ia < ib;
  });
  EXPECT_EQ(large, viaPad);
}

TEST_F(SQLBuiltInEngineTest, AOneMegabyteValueSortsWithItsRow) {
  Run("CREATE TABLE t (k integer, v long varchar)");
  Run("INSERT INTO t (k, v) VALUES (2, 'small')");
  Run("INSERT INTO t (k, v) VALUES (1, '" + std::string(1 << 20, 'x') + "')");
  Run("INSERT INTO t (k, v) VALUES (3, 'tiny')");
  RuntimeObject* set = Query(m_db, "SELECT k, v FROM t ORDER BY k DESC");
  Rows_ keys;
  std::vector<size_t> lengths;
  for (; !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
    std::string row = CurrentRow(set);
    keys.push_back(row.substr(0, row.find('|')));
    lengths.push_back(row.size() - row.find('|') - 1);
  }
  RuntimeUnlockObject(set);
  EXPECT_EQ(keys, (Rows_{"3", "2", "1"}));
  EXPECT_EQ(lengths, (std::vector<size_t>{4, 5, 1u << 20}));
}

TEST_F(SQLBuiltInEngineTest, TiesAreBrokenByEveryColumnAndNullsComeFirst) {
  Run("CREATE TABLE t (a integer, b varchar, c double)");
  for (const char* values : {"(1, 'b', 2.5)", "(1, 'a', 9)", "(NULL, 'z', 1)", "(1, 'a', -1)", "(0, NULL, 0)"})
    Run(std::string("INSERT INTO t (a, b, c) VALUES ") + values);
  EXPECT_EQ(Sel("SELECT a, b, c FROM t ORDER BY a"), (Rows_{"|z|1", "0||0", "1|a|-1", "1|a|9", "1|b|2.5"}));
  EXPECT_EQ(Sel("SELECT b FROM t ORDER BY a DESC"), (Rows_{"a", "a", "b", "", "z"}));
  // A hidden key: c orders the rows but is not shown.
  EXPECT_EQ(Sel("SELECT b FROM t ORDER BY c"), (Rows_{"a", "", "z", "b", "a"}));
}

TEST(SQLSortingTest, MixedKindsSortTheSameInMemoryAndOnDisk) {
  auto value = [](uint8_t type, std::string bytes) { return CopiedValue{type, std::move(bytes)}; };
  int32_t five = 5, big = 70000;
  double half = 0.5;
  const std::vector<CopiedValue> kinds = {
      value(kColumnText, "b"),
      value(kColumnInt32, std::string(reinterpret_cast<char*>(&five), 4)),
      value(kColumnBoolean, "\x01"),
      value(kColumnNull, ""),
      value(kColumnDate, std::string("\x07\xD8\x00\x02\x00\x1D", 6)),
      value(kColumnDouble, std::string(reinterpret_cast<char*>(&half), 8)),
      value(kColumnText, "B"),
      value(kColumnInt32, std::string(reinterpret_cast<char*>(&big), 4)),
      value(kColumnBoolean, std::string(1, '\0')),
      value(kColumnDate, std::string("\x07\xD0\x00\x0C\x00\x1F", 6)),
  };
  std::vector<SQLRow> rows;
  for (int i = 0; i < 400; ++i) {
    // A second column of 2000 bytes sends 400 rows to disk in several runs.
    rows.push_back({kinds[size_t(i * 7 % 10)], value(kColumnText, std::string(2000, char('a' + i % 3)))});
  }
  std::vector<SQLRow> expected = rows;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const SQLRow& a, const SQLRow& b) { return CompareSQLRows(a, b, {{0, false}}) < 0; });
  SQLRowSorter sorter({{0, false}}, false);
  for (SQLRow row : rows) ASSERT_TRUE(sorter.Add(std::move(row)));
  std::unique_ptr<SQLRowStore> store = sorter.Finish();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->Count(), 400);
  auto bytes = [&store](int32_t i, size_t column) {
    const FieldValue& v = (*store->Row(i))[column];
    return std::string(reinterpret_cast<const char*>(v.data), size_t(v.length));
  };
  for (int32_t i = 0; i < 400; ++i) {
    ASSERT_NE(store->Row(i), nullptr);
    EXPECT_EQ((*store->Row(i))[0].type, expected[size_t(i)][0].type) << i;
    EXPECT_EQ(bytes(i, 0), expected[size_t(i)][0].bytes) << i;
    EXPECT_EQ(bytes(i, 1), expected[size_t(i)][1].bytes) << i;
  }
  // NULL first, numbers by value, texts by the collation, then the rest by kind and bytes.
  std::vector<uint8_t> order;
  for (int32_t i = 0; i < 400; i += 40) order.push_back((*store->Row(i))[0].type);
  EXPECT_EQ(order, (std::vector<uint8_t>{kColumnNull, kColumnDouble, kColumnInt32, kColumnInt32, kColumnText,
                                         kColumnText, kColumnDate, kColumnDate, kColumnBoolean, kColumnBoolean}));
  EXPECT_EQ(bytes(120, 0), std::string(reinterpret_cast<char*>(&big), 4));
  EXPECT_EQ(bytes(160, 0), "B");
  EXPECT_EQ(bytes(240, 0), std::string("\x07\xD0\x00\x0C\x00\x1F", 6));
  // Out of turn, backwards and forwards again, the rows stay in their order.
  for (int32_t i : {399, 3, 2, 3, 4}) EXPECT_EQ(bytes(i, 1), expected[size_t(i)][1].bytes) << i;
}

// Rows kept for moving backwards (no sorting) come back in the order they came,
// through the same runs on disk.
TEST(SQLSortingTest, KeptRowsStayInTheirOrderOnDisk) {
  SQLRowSorter keeper({}, true);
  for (int32_t i = 0; i < 400; ++i) {
    int32_t n = 399 - i;  // descending, so any sorting would show
    ASSERT_TRUE(keeper.Add({CopiedValue{kColumnInt32, std::string(reinterpret_cast<char*>(&n), 4)},
                            CopiedValue{kColumnText, std::string(2000, char('a' + i % 26))}}));
  }
  std::unique_ptr<SQLRowStore> store = keeper.Finish();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->Count(), 400);
  auto number = [&store](int32_t i) {
    int32_t n = -1;
    memcpy(&n, (*store->Row(i))[0].data, 4);
    return n;
  };
  for (int32_t i = 0; i < 400; ++i) ASSERT_EQ(number(i), 399 - i) << i;
  for (int32_t i : {0, 399, 200, 199}) EXPECT_EQ(number(i), 399 - i) << i;
  EXPECT_EQ(store->Row(400), nullptr);
}

// The sorter compares rows through byte keys; their order must be exactly the
// comparison's, for every pair of values and with descending keys.
TEST(SQLSortingTest, ByteKeysOrderRowsAsTheComparisonDoes) {
  auto of = [](uint8_t type, const void* data, size_t n) {
    return CopiedValue{type, std::string(static_cast<const char*>(data), n)};
  };
  auto i16 = [&](int16_t x) { return of(kColumnInt16, &x, 2); };
  auto i32 = [&](int32_t x) { return of(kColumnInt32, &x, 4); };
  auto i64 = [&](int64_t x) { return of(kColumnInt64, &x, 8); };
  auto f32 = [&](float x) { return of(kColumnSingle, &x, 4); };
  auto f64 = [&](double x) { return of(kColumnDouble, &x, 8); };
  auto text = [](std::string t) { return CopiedValue{kColumnText, std::move(t)}; };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<CopiedValue> values = {
      CopiedValue{},  i16(-3),   i32(0),    i32(-1),     i32(5),        i64(INT64_MIN), i64(INT64_MAX),
      i64(-1),        i64((int64_t(1) << 53) + 1),       f64(9007199254740992.0),       f64(0.5),
      f64(-0.0),      f64(0.0),  f64(-0.5), f64(5.0),    f64(9.2233720368547758e18),   f64(-9.2233720368547758e18),
      f64(4.9e-324),  f64(-4.9e-324),       f64(inf),    f64(-inf),     f64(std::nan("")), f32(0.1f),
      f32(-2.5f),     f64(double(0.1f)),    text(""),    text("a"),     text("A"),     text("ab"),
      text(std::string("a\0", 2)),         text(std::string("a\0b", 3)), text("b"),    text("\xE9"),
      of(kColumnLongText, "aB", 2),         of(kColumnBoolean, "\x01", 1), of(kColumnBoolean, "", 0),
      of(kColumnDate, "\x07\xD0\x00\x0C\x00\x1F", 6), of(kColumnDate, "\x07\xD0\x00\x0C", 4),
      of(kColumnBlob, std::string("\0\0", 2).data(), 2),  of(kColumnBlob, "", 0)};
  auto key = [](const SQLRow& row, const std::vector<SQLSortKey>& keys) {
    std::vector<FieldValue> views;
    for (const CopiedValue& v : row) views.push_back(v.View());
    std::string out;
    AppendSQLSortKey(views.data(), views.size(), keys, out);
    return out;
  };
  auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
  // Integers and doubles compare exactly (not as doubles), and NaN after every number.
  EXPECT_LT(CompareSQLValues(i64(INT64_MAX), f64(9.2233720368547758e18)), 0);
  EXPECT_GT(CompareSQLValues(i64((int64_t(1) << 53) + 1), f64(9007199254740992.0)), 0);
  EXPECT_EQ(CompareSQLValues(i64(INT64_MIN), f64(-9.2233720368547758e18)), 0);
  EXPECT_GT(CompareSQLValues(f64(std::nan("")), f64(inf)), 0);
  EXPECT_EQ(CompareSQLValues(f64(-0.0), i32(0)), 0);
  // Two-column rows, keyed by the first column, then by the second descending.
  using Keys = std::vector<SQLSortKey>;
  for (const Keys& keys : {Keys{{0, false}}, Keys{{1, true}}}) {
    std::vector<SQLRow> rows;
    for (size_t i = 0; i < values.size(); ++i) rows.push_back({values[i], values[(i * 7 + 3) % values.size()]});
    for (const SQLRow& a : rows)
      for (const SQLRow& b : rows)
        ASSERT_EQ(sign(CompareSQLSortKeys(key(a, keys), key(b, keys))), sign(CompareSQLRows(a, b, keys)))
            << int(a[0].type) << "/" << int(a[1].type) << " against " << int(b[0].type) << "/" << int(b[1].type);
  }
}

TEST_F(SQLBuiltInEngineTest, Aggregates) {
  Run("CREATE TABLE p (g varchar, price integer, note varchar)");
  for (const char* values : {"('a', 1, 'x')", "('a', 2, NULL)", "('a', 6, 'y')", "('b', NULL, 'z')", "('b', 5, 'z')",
                             "('b', 3, 'z')", "('c', 1, NULL)", "('c', NULL, NULL)", "('c', 3, NULL)"})
    Run(std::string("INSERT INTO p (g, price, note) VALUES ") + values);
  EXPECT_EQ(Sel("SELECT g, avg(price), min(price), max(price), sum(price), count(*) FROM p GROUP BY g"),
            (Rows_{"a|3|1|6|9|3", "b|4|3|5|8|3", "c|2|1|3|4|3"}));
  EXPECT_EQ(Sel("SELECT count(*), avg(price) FROM p WHERE g = 'b'"), (Rows_{"3|4"}));
  // MIN and MAX of a group without any number have no value; without GROUP BY
  // the aggregates of no row are one row: a count of 0 and NULL for the rest.
  EXPECT_EQ(Sel("SELECT min(note), max(note) FROM p"), (Rows_{"|"}));
  EXPECT_EQ(Sel("SELECT count(*) FROM p WHERE g = 'none'"), Rows_{"0"});
  // Every column of a grouped result has the empty name; IdxField reaches them.
  RuntimeObject* set = Query(m_db, "SELECT g, count(*) FROM p GROUP BY g");
  RuntimeObject* field = cursorGetFieldByIndex(set, 2);
  EXPECT_EQ(Taken(cursorFieldNameGetter(field, 0)), "");
  EXPECT_EQ(cursorFieldIntegerValueGetter(field, 0), 3);
  RuntimeUnlockObject(field);
  RuntimeUnlockObject(set);
}

// Groups of a result larger than the sort budget are folded from the runs
// merged off the disk: every row counts once, in its group, and the plain
// column is the group's first row.
TEST_F(SQLBuiltInEngineTest, GroupsBeyondTheSortBudgetFoldEveryRow) {
  Run("CREATE TABLE t (g integer, v integer, pad long varchar)");
  auto pad = [](unsigned i) { return std::string(1000, char('a' + i % 26)) + std::to_string(i); };
  // 910 rows of over 1000 bytes each go to disk in several runs; g = v mod 7.
  for (unsigned i = 0; i < 910; ++i)
    Run("INSERT INTO t (g, v, pad) VALUES (" + std::to_string(i % 7) + ", " + std::to_string(i) + ", '" + pad(i) +
        "')");
  Rows_ expected;
  for (unsigned g = 0; g < 7; ++g)
    expected.push_back(std::to_string(g) + "|130|" + std::to_string(130 * g + 58695) + "|" + std::to_string(g) +
                       "|" + std::to_string(g + 903) + "|" + std::to_string(g + 451) + ".5|" + pad(g));
  EXPECT_EQ(Sel("SELECT g, count(*), sum(v), min(v), max(v), avg(v), pad FROM t GROUP BY g"), expected);
}

// A column named twice is read once and compared once; the rows still come in
// the order of every column, so a group's first row is the smallest one.
TEST_F(SQLBuiltInEngineTest, ColumnsNamedTwiceKeepTheOrderAndTheirValues) {
  Run("CREATE TABLE r (g varchar, n integer)");
  for (const char* values : {"('b', 2)", "('c', 1)", "('a', 2)", "('a', 1)"})
    Run(std::string("INSERT INTO r (g, n) VALUES ") + values);
  const struct {
    const char* sql;
    Rows_ rows;
  } cases[] = {
      {"SELECT n, g, n FROM r ORDER BY 3", {"1|a|1", "1|c|1", "2|a|2", "2|b|2"}},
      {"SELECT n, g, n FROM r ORDER BY 1 DESC", {"2|a|2", "2|b|2", "1|a|1", "1|c|1"}},
      {"SELECT n, g, count(*) FROM r GROUP BY n", {"1|a|2", "2|a|2"}},
      {"SELECT g, n, g, max(n), min(n) FROM r GROUP BY n", {"a|1|a|1|1", "a|2|a|2|2"}},
      {"SELECT g, min(n), max(n), count(*) FROM r GROUP BY g", {"a|1|2|2", "b|2|2|1", "c|1|1|1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sel(c.sql), c.rows) << c.sql;
}

TEST_F(SQLBuiltInEngineTest, AKeyMovedOntoAnotherLeavesBothRows) {
  Run("CREATE TABLE k (id integer NOT NULL, name varchar, PRIMARY KEY (id))");
  Run("INSERT INTO k (id, name) VALUES (1, 'one')");
  Run("INSERT INTO k (id, name) VALUES (2, 'two')");
  Execute(m_db, "UPDATE k SET id = 2 WHERE id = 1");
  EXPECT_EQ(ErrorCode(m_db), 2005);
  EXPECT_EQ(Sel("SELECT * FROM k"), (Rows_{"1|one", "2|two"}));
}

TEST_F(SQLBuiltInEngineTest, ResultsOfJoinsAndGroupsMoveBackwards) {
  Run("CREATE TABLE a (x integer)");
  Run("CREATE TABLE b (y integer)");
  Run("CREATE TABLE c (z integer)");
  for (int i = 1; i <= 2; ++i) {
    Run("INSERT INTO a (x) VALUES (" + std::to_string(i) + ")");
    Run("INSERT INTO b (y) VALUES (" + std::to_string(i * 10) + ")");
    Run("INSERT INTO c (z) VALUES (" + std::to_string(i * 100) + ")");
  }
  struct Case {
    const char* sql;
    Rows_ rows;
  };
  const Case cases[] = {
      {"SELECT x, y, z FROM a, b, c WHERE z > 100",
       {"1|10|200", "1|20|200", "2|10|200", "2|20|200"}},
      {"SELECT x, count(*) FROM a, b GROUP BY x", {"1|2", "2|2"}},
  };
  for (const Case& c : cases) {
    RuntimeObject* set = Query(m_db, c.sql);
    ASSERT_NE(set, nullptr);
    cursorMoveNext(set);  // on the second row
    EXPECT_EQ(CurrentRow(set), c.rows[1]) << c.sql;
    CursorMovePrev(set);
    EXPECT_EQ(CurrentRow(set), c.rows[0]) << c.sql;
    CursorMoveLast(set);
    Rows_ backwards;
    for (size_t i = 0; i < c.rows.size(); ++i, CursorMovePrev(set)) backwards.push_back(CurrentRow(set));
    EXPECT_EQ(backwards, Rows_(c.rows.rbegin(), c.rows.rend())) << c.sql;
    CursorMoveFirst(set);
    EXPECT_EQ(CurrentRow(set), c.rows[0]) << c.sql;
    cursorMoveNext(set);
    EXPECT_EQ(CurrentRow(set), c.rows[1]) << c.sql;
    RuntimeUnlockObject(set);
  }
}

// BOF and EOF follow where a move leaves a result, never what an earlier move
// left in them: after the end, MovePrevious, MoveFirst and MoveLast land on a
// row (EOF and BOF False, the fields reading it), and a second reading loop
// from MoveFirst reads every row again; a result without rows stays at both
// ends whatever moves it. One-table, sorted, grouped and join results alike,
// moved against a model of the position.
TEST_F(SQLBuiltInEngineTest, MovesAfterTheEndLandOnRows) {
  Run("CREATE TABLE a (x integer)");
  Run("CREATE TABLE b (y integer)");
  for (const char* x : {"2", "1", "3"}) Run(std::string("INSERT INTO a (x) VALUES (") + x + ")");
  for (const char* y : {"10", "20"}) Run(std::string("INSERT INTO b (y) VALUES (") + y + ")");
  const char* const queries[] = {
      "SELECT x FROM a",
      "SELECT x FROM a WHERE x > 1",
      "SELECT x FROM a ORDER BY x DESC",
      "SELECT x, count(*) FROM a, b GROUP BY x",
      "SELECT count(*), max(x) FROM a",
      "SELECT x, y FROM a, b WHERE y > 10",
      "SELECT x FROM a WHERE x > 5",
      "SELECT x FROM a WHERE x > 5 ORDER BY x",
      "SELECT x, count(*) FROM a WHERE x > 5 GROUP BY x",
      "SELECT x, y FROM a, b WHERE y > 20",
  };
  enum Move { kNext, kPrevious, kFirst, kLast };
  // From the end: every move, then a second loop, then the moves again.
  const Move moves[] = {kPrevious, kPrevious, kNext, kNext, kFirst, kNext, kNext, kNext, kNext,
                        kLast,     kNext,     kLast, kFirst, kPrevious, kNext, kNext, kNext, kNext, kFirst};
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const Rows_ rows = Select(m_db, sql);
    const int n = int(rows.size());
    RuntimeObject* set = Query(m_db, sql);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(cursorBOFGetter(set, 0) != 0, n == 0);
    Rows_ read;
    for (; !cursorEOFGetter(set, 0); cursorMoveNext(set)) read.push_back(CurrentRow(set));
    EXPECT_EQ(read, rows);
    // The model: the row the set stands on, n past the end.
    int at = n;
    std::string trace;
    for (const Move move : moves) {
      switch (move) {
        case kNext: cursorMoveNext(set), at = std::min(at + 1, n); break;
        case kPrevious: CursorMovePrev(set), at = n == 0 ? n : std::max(std::min(at, n) - 1, 0); break;
        case kFirst: CursorMoveFirst(set), at = n == 0 ? n : 0; break;
        case kLast: CursorMoveLast(set), at = n == 0 ? n : n - 1; break;
      }
      trace += "NPFL"[move];
      const bool onRow = at < n;
      EXPECT_EQ(cursorEOFGetter(set, 0) != 0, !onRow) << "after " << trace;
      if (move != kNext) EXPECT_EQ(cursorBOFGetter(set, 0) != 0, !onRow) << "after " << trace;
      if (onRow) EXPECT_EQ(CurrentRow(set), rows[size_t(at)]) << "after " << trace;
    }
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
}

// Edits and deletes through a result either reach the stored table or fail
// where the application sees it: a row kept for moving backwards, a sorted or
// grouped row and a joined row are copies, so changing them sets the
// database's error and leaves the table as it was.
TEST_F(SQLBuiltInEngineTest, EditsOfCopiedRowsFailVisibly) {
  enum Move { kStay, kNext, kNextNextPrev, kNextFirst, kLast };
  struct Case {
    const char* sql;
    int32_t nameColumn;  // 1-based
    Move move;
    bool reachesTable;
  };
  const Case cases[] = {
      {"SELECT id, name FROM t", 2, kNext, true},
      {"SELECT id, name FROM t", 2, kNextNextPrev, false},
      {"SELECT name FROM t", 1, kNextFirst, false},
      {"SELECT id, name FROM t", 2, kLast, false},
      {"SELECT id, name FROM t ORDER BY id", 2, kNextNextPrev, false},
      {"SELECT name, id FROM t ORDER BY name", 1, kStay, false},
      {"SELECT name, count(*) FROM t GROUP BY name", 1, kNext, false},
      {"SELECT name, other FROM t, u", 1, kStay, false},
  };
  const Rows_ original = {"1|one", "2|two", "3|three"};
  Run("CREATE TABLE t (id integer NOT NULL, name varchar, PRIMARY KEY (id))");
  Run("CREATE TABLE u (other varchar)");
  Run("INSERT INTO u (other) VALUES ('u')");
  stringStorage* changed = NewText("changed");
  for (const Case& c : cases) {
    for (bool deleting : {false, true}) {
      SCOPED_TRACE(std::string(c.sql) + (deleting ? " (delete)" : " (update)") + " move " + std::to_string(c.move));
      Run("DELETE FROM t");
      for (size_t i = 0; i < original.size(); ++i)
        Run("INSERT INTO t (id, name) VALUES (" + original[i].substr(0, 1) + ", '" + original[i].substr(2) + "')");
      RuntimeObject* set = Query(m_db, c.sql);
      ASSERT_NE(set, nullptr);
      switch (c.move) {
        case kStay: break;
        case kNext: cursorMoveNext(set); break;
        case kNextNextPrev: cursorMoveNext(set), cursorMoveNext(set), CursorMovePrev(set); break;
        case kNextFirst: cursorMoveNext(set), CursorMoveFirst(set); break;
        case kLast: CursorMoveLast(set); break;
      }
      ASSERT_FALSE(cursorEOFGetter(set, 0));
      RuntimeObject* nameField = cursorGetFieldByIndex(set, c.nameColumn);
      ASSERT_NE(nameField, nullptr);
      const std::string name = Taken(cursorFieldStringValueGetter(nameField, 0));
      if (deleting) {
        cursorDeleteRecord(set);
      } else {
        cursorEdit(set);
        cursorFieldStringValueSetter(nameField, 0, changed);
        cursorUpdate(set);
      }
      RuntimeUnlockObject(nameField);
      const int32_t code = ErrorCode(m_db);
      const std::string message = ErrorText(m_db);
      cursorClose(set);
      RuntimeUnlockObject(set);
      Rows_ expected = original;
      if (c.reachesTable) {
        EXPECT_EQ(code, 0) << message;
        auto at = std::find_if(expected.begin(), expected.end(),
                               [&](const std::string& r) { return r.substr(2) == name; });
        ASSERT_NE(at, expected.end()) << name;
        if (deleting)
          expected.erase(at);
        else
          *at = at->substr(0, 2) + "changed";
      } else {
        EXPECT_NE(code, 0);
        EXPECT_NE(message, "");
      }
      EXPECT_EQ(Sel("SELECT id, name FROM t"), expected);
    }
  }
  stringStorage::RemoveReference(changed);
}

// Long WHERE clauses (an application may build one from its data) are decided
// in full, the row found being the one that the last comparison names: a chain
// of as many comparisons as a condition may hold, and chains of 50000 (beyond
// the depth a recursive walk survives under the sanitizers) through every other
// road a condition takes. A chain of a million is refused with an error.
TEST_F(SQLBuiltInEngineTest, LongConditionsAreDecidedInFullOrRefused) {
  Run("CREATE TABLE t (id integer NOT NULL, v varchar, PRIMARY KEY (id))");
  Run("CREATE TABLE u (w integer)");
  for (int i = 1; i <= 3; ++i) {
    Run("INSERT INTO t (id, v) VALUES (" + std::to_string(i) + ", 'n')");
    Run("INSERT INTO u (w) VALUES (" + std::to_string(i * 10) + ")");
  }
  // "id = -1 OR id = -2 ... OR <last>", and the same with <> and AND.
  auto chain = [](size_t count, const char* comparison, const char* junction, const std::string& last) {
    std::string text;
    text.reserve(count * 16);
    for (size_t i = 1; i < count; ++i) text += comparison + std::to_string(-int64_t(i)) + junction;
    return text + last;
  };
  EXPECT_EQ(Sel("SELECT id FROM t WHERE " + chain(kMaxConditionComparisons, "id = ", " OR ", "id = 2")), Rows_{"2"});
  const size_t n = 50000;
  EXPECT_EQ(Sel("SELECT id FROM t WHERE " + chain(n, "id <> ", " AND ", "id <> 2")), (Rows_{"1", "3"}));
  EXPECT_EQ(Sel("SELECT id, w FROM t, u WHERE " + chain(n, "id <> ", " AND ", "w = 20")),
            (Rows_{"1|20", "2|20", "3|20"}));
  // An OR across the tables is decided by the interpreter, row by row.
  EXPECT_EQ(Sel("SELECT id, w FROM t, u WHERE " + chain(n, "w = ", " OR ", "id = 3")),
            (Rows_{"3|10", "3|20", "3|30"}));
  Run("UPDATE t SET v = 'found' WHERE " + chain(n, "id = ", " OR ", "id = 2"));
  Run("DELETE FROM t WHERE " + chain(n, "id <> ", " AND ", "id <> 2"));
  EXPECT_EQ(Sel("SELECT id, v FROM t"), Rows_{"2|found"});
  EXPECT_EQ(Query(m_db, "SELECT id FROM t WHERE " + chain(1000000, "id = ", " OR ", "id = 2")), nullptr);
  EXPECT_EQ(ErrorCode(m_db), 201);
}

// A number that its integer column cannot hold is refused with the engine's
// error, and nothing of the statement is written.
TEST_F(SQLBuiltInEngineTest, IntegersOutsideTheirColumnAreRefused) {
  Run("CREATE TABLE r (id integer NOT NULL, s smallint, i integer, PRIMARY KEY (id))");
  Run("INSERT INTO r (id, s, i) VALUES (1, 1, 1)");
  struct Case {
    const char* sql;
    int32_t code;
  };
  const Case cases[] = {
      {"INSERT INTO r (id, s) VALUES (2, 70000)", 2003},
      {"INSERT INTO r (id, s) VALUES (2, -32769)", 2003},
      {"INSERT INTO r (id, i) VALUES (2, 2147483648)", 2003},
      {"INSERT INTO r (id, i) VALUES (2, '-2147483649')", 2003},
      // 2^64 + 1: read digit by digit it would wrap round to 1.
      {"INSERT INTO r (id, i) VALUES (2, 18446744073709551617)", 2003},
      {"UPDATE r SET s = 70000 WHERE id = 1", 2003},
      {"UPDATE r SET i = 1, s = '32768'", 2003},
      {"INSERT INTO r (id, s, i) VALUES (3, -32768, 2147483647)", 0},
      {"UPDATE r SET s = 32767 WHERE id = 1", 0},
  };
  for (const Case& c : cases) {
    Execute(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql;
    if (c.code) EXPECT_NE(ErrorText(m_db), "") << c.sql;
  }
  EXPECT_EQ(Sel("SELECT id, s, i FROM r"), (Rows_{"1|32767|1", "3|-32768|2147483647"}));
}

// In an SQL statement '' is the empty text, in UPDATE as in INSERT; the
// language's setString keeps its meaning, the empty string being NULL.
TEST_F(SQLBuiltInEngineTest, TheEmptyTextOfAStatementIsNoNull) {
  Run("CREATE TABLE e (id integer NOT NULL, b varchar, PRIMARY KEY (id))");
  for (int i = 1; i <= 4; ++i) Run("INSERT INTO e (id, b) VALUES (" + std::to_string(i) + ", 'x')");
  Run("INSERT INTO e (id, b) VALUES (5, '')");
  Run("UPDATE e SET b = '' WHERE id = 1");
  Run("UPDATE e SET b = NULL WHERE id = 2");
  RuntimeObject* set = Query(m_db, "SELECT b FROM e WHERE id = 3");
  ASSERT_NE(set, nullptr);
  RuntimeObject* field = cursorGetFieldByIndex(set, 1);
  cursorEdit(set);
  cursorFieldStringValueSetter(field, 0, nullptr);
  cursorUpdate(set);
  RuntimeUnlockObject(field);
  RuntimeUnlockObject(set);
  EXPECT_EQ(Sel("SELECT id FROM e WHERE b IS NULL"), (Rows_{"2", "3"}));
  EXPECT_EQ(Sel("SELECT id FROM e WHERE b = ''"), (Rows_{"1", "5"}));
}

// Statements each of which once went wrong, on a small table: numbers written
// with exponents, leftovers after a condition, exact averages, the aggregates
// of no row, NaN, and texts with exponents or fractions in integer columns.
TEST_F(SQLBuiltInEngineTest, DirectedCases) {
  Run("CREATE TABLE n (id integer NOT NULL, i integer, s smallint, d double, f float, PRIMARY KEY (id))");
  Run("CREATE TABLE w (v integer)");
  Run("CREATE TABLE nothing (v integer)");
  for (const char* row : {"1, -3, 1, 5, 5", "2, -1, 2, 1e300, 0.5", "3, 3, 3, -2.5, -2.5", "4, 1, 4, 0.1, 0.1"})
    Run(std::string("INSERT INTO n (id, i, s, d, f) VALUES (") + row + ")");
  // Seven 32-bit values summing to 0, whose running mean drifted.
  for (const char* v : {"2147483647", "2147483647", "-2147483648", "-2147483648", "1", "1", "0"})
    Run(std::string("INSERT INTO w (v) VALUES (") + v + ")");
  // Doubles whose plain sum loses the 1.
  Run("CREATE TABLE r (x double)");
  for (const char* x : {"1e16", "1", "-1e16"}) Run(std::string("INSERT INTO r (x) VALUES (") + x + ")");
  struct Case {
    const char* sql;
    Rows_ rows;
    int32_t code;
  };
  const Case cases[] = {
      {"SELECT id FROM n WHERE d >= 1e300", {"2"}, 0},
      {"SELECT id FROM n WHERE d < -2.5E-0", {}, 0},
      {"SELECT id FROM n WHERE d = 5 ANDD id = 3", {}, 200},
      {"SELECT id FROM n WHERE d = 5 id", {}, 200},
      {"SELECT id FROM n ORDER BY id DESK", {}, 200},
      {"SELECT id FROM n ORDER BY id GROUP BY id", {}, 201},
      // Nothing may follow GROUP BY's column: every group, ascending, is not what was asked.
      {"SELECT i, count(*) FROM n GROUP BY i HAVING count(*) > 1", {}, 200},
      {"SELECT s FROM n GROUP BY s LIMIT 1", {}, 200},
      {"SELECT s FROM n GROUP BY s ORDER BY s DESC", {"4", "3", "2", "1"}, 0},
      {"SELECT s FROM n GROUP BY s DESC", {"4", "3", "2", "1"}, 0},
      {"SELECT s FROM n GROUP BY s ANDD id = 3", {}, 200},
      {"SELECT s FROM n GROUP BY s;", {"1", "2", "3", "4"}, 0},
      // A statement ends in any mix of white space and ";".
      {"SELECT id FROM n WHERE d = 5; ", {"1"}, 0},
      {"SELECT id FROM n WHERE id = 3;\t", {"3"}, 0},
      {"SELECT id FROM n ORDER BY id DESC ; ;\n", {"4", "3", "2", "1"}, 0},
      {"SELECT s FROM n GROUP BY s \r\n;", {"1", "2", "3", "4"}, 0},
      {"SELECT id FROM n WHERE id = 3; id", {}, 200},
      {"SELECT avg(i), sum(i) FROM n", {"0|0"}, 0},
      {"SELECT avg(v), sum(v), count(*) FROM w", {"0|0|7"}, 0},
      {"SELECT avg(d) FROM n WHERE id <> 2", {"0.8666666667"}, 0},
      {"SELECT sum(x), avg(x) FROM r", {"1|0.3333333333"}, 0},
      {"SELECT count(*), sum(i), avg(i), min(i), max(i) FROM n WHERE id < 0", {"0||||"}, 0},
      {"SELECT count(*) FROM nothing", {"0"}, 0},
      {"SELECT id, count(*) FROM n WHERE id > 9", {"|0"}, 0},
      {"SELECT i, count(*) FROM n WHERE id > 9 GROUP BY i", {}, 0},
  };
  for (const Case& c : cases) {
    Rows_ rows = Select(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql << ": " << ErrorText(m_db);
    EXPECT_EQ(rows, c.rows) << c.sql;
  }

  // The other statements end in such a mix too; the ";" inside is a leftover.
  const struct {
    const char* sql;
    int32_t code;
  } statements[] = {
      {"UPDATE n SET s = 5 WHERE id = 4; ", 0},
      {"UPDATE n SET i = 7 WHERE s = 5;\t", 0},
      {"INSERT INTO n (id, i) VALUES (5, 7) ; ;", 0},
      {"DELETE FROM n WHERE id = 5 ;\n ; ", 0},
      {"COMMIT; ", 0},
      {"UPDATE n SET i = 8 WHERE id = 4; id = 4", 200},
  };
  for (const auto& c : statements) {
    Execute(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql << ": " << ErrorText(m_db);
  }
  EXPECT_EQ(Sel("SELECT i FROM n WHERE s = 5"), (Rows_{"7"}));
  EXPECT_EQ(Sel("SELECT id FROM n WHERE id > 4"), Rows_{});

  // A stored NaN (what DoubleValue = 0/0 queues) meets only "<>".
  Run("INSERT INTO n (id, d, f) VALUES (9, 'NaN', 'NaN')");
  const struct {
    const char* condition;
    Rows_ ids;
  } nan[] = {
      {"d = 5", {"1"}},          {"d <> 5", {"2", "3", "4", "9"}}, {"d < 1e308", {"1", "2", "3", "4"}},
      {"d >= -1e308", {"1", "2", "3", "4"}}, {"d > 'NaN'", {}},   {"d <> 'NaN'", {"1", "2", "3", "4", "9"}},
      {"f <= 5", {"1", "2", "3", "4"}},      {"f <> 5", {"2", "3", "4", "9"}},
      // Decided by the interpreter: a column against a column.
      {"d = d", {"1", "2", "3", "4"}},       {"d <> d", {"9"}}, {"d >= d OR id = 0", {"1", "2", "3", "4"}},
  };
  for (const auto& c : nan) EXPECT_EQ(Sel(std::string("SELECT id FROM n WHERE ") + c.condition), c.ids) << c.condition;
  Run("DELETE FROM n WHERE d = 5");
  EXPECT_EQ(Sel("SELECT id FROM n WHERE d IS NOT NULL"), (Rows_{"2", "3", "4", "9"}));

  // An integer column reads a text with a fraction or an exponent as its number,
  // the fraction dropped toward zero, and refuses one it cannot hold. The
  // stored value is found again by the text when the text has no fraction.
  const struct {
    const char* column;
    const char* value;
    const char* stored;  // nil: refused with 2003
    bool found;
  } integers[] = {
      {"i", "'1e3'", "1000", true},
      {"i", "'-12.7'", "-12", false},
      {"i", "'1.5e1'", "15", true},
      {"i", "'9.9999999999999995e-8'", "0", false},
      {"i", "'1.2345678900000000000e+8'", "123456789", true},
      {"i", "'1e10'", nullptr, false},
      {"i", "'1e999'", nullptr, false},
      {"i", "'-1e-999'", "0", true},
      {"s", "'7e4'", nullptr, false},
      {"s", "'-32768.9'", "-32768", false},
      {"s", "32767.5", "32767", false},
  };
  int32_t id = 100;
  for (const auto& c : integers) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    const std::string key = std::to_string(++id);
    Execute(m_db, "INSERT INTO n (id, " + std::string(c.column) + ") VALUES (" + key + ", " + c.value + ")");
    EXPECT_EQ(ErrorCode(m_db), c.stored ? 0 : 2003) << ErrorText(m_db);
    EXPECT_EQ(Sel("SELECT " + std::string(c.column) + " FROM n WHERE id = " + key), c.stored ? Rows_{c.stored} : Rows_{});
    EXPECT_EQ(Sel("SELECT id FROM n WHERE " + std::string(c.column) + " = " + c.value + " AND id = " + key).size(),
              c.found ? 1u : 0u);
  }
}

// Whichever side a Single column stands on and whichever table comes first, a
// comparison with it is decided in single precision: 1e-300 meets 0 and
// 16777217 meets 16777216, as the Single column holds them.
TEST_F(SQLBuiltInEngineTest, ComparisonsWithASingleFollowOneRule) {
  Run("CREATE TABLE a (id integer, d double, i integer)");
  Run("CREATE TABLE b (id integer, f float)");
  Run("INSERT INTO a (id, d, i) VALUES (1, 1e-300, 16777217)");
  Run("INSERT INTO a (id, d, i) VALUES (2, 16777217, 3)");
  Run("INSERT INTO b (id, f) VALUES (1, 0)");
  Run("INSERT INTO b (id, f) VALUES (2, 16777216)");
  ExpectInEitherOrder("a.id, b.id", "a", "b", {
      {{"b.f = a.d", "a.d = b.f", "f = d", "d = f"}, {"1|1", "2|2"}},
      {{"f < d", "d > f", "b.f < a.d"}, {"2|1"}},
      {{"f >= d", "d <= f"}, {"1|1", "1|2", "2|2"}},
      {{"f <> d", "d <> f"}, {"1|2", "2|1"}},
      {{"f = i", "i = f", "a.i = b.f"}, {"1|2"}},
      {{"f = d AND a.id > 1", "a.id > 1 AND d = f"}, {"2|2"}},
      {{"f = d OR a.id = 9"}, {"1|1", "2|2"}},
  });
  // So does an integer key: 16777217 is the Single 16777216, which a lookup by
  // the key would miss.
  Run("CREATE TABLE k (id integer NOT NULL, PRIMARY KEY (id))");
  Run("INSERT INTO k (id) VALUES (16777217)");
  Run("INSERT INTO k (id) VALUES (3)");
  ExpectInEitherOrder("k.id, b.id", "k", "b", {{{"k.id = b.f", "b.f = k.id"}, {"16777217|2"}}});
}

// Infinities and NaN meet integers as the numbers they are (NaN meets only
// "<>"), as literals, from either table of a join, and in the conditions of
// UPDATE and DELETE.
TEST_F(SQLBuiltInEngineTest, IntegersMeetInfinitiesAndNaNAsNumbers) {
  Run("CREATE TABLE a (id integer, i integer)");
  Run("CREATE TABLE b (id integer, d double)");
  for (const char* row : {"1, 0", "2, 5", "3, -5"}) Run(std::string("INSERT INTO a (id, i) VALUES (") + row + ")");
  for (const char* row : {"1, nan", "2, 'inf'", "3, -inf", "4, 5"})
    Run(std::string("INSERT INTO b (id, d) VALUES (") + row + ")");
  ExpectInEitherOrder("a.id, b.id", "a", "b", {
      {{"a.i = b.d", "d = i"}, {"2|4"}},
      {{"a.i < b.d", "b.d > a.i"}, {"1|2", "1|4", "2|2", "3|2", "3|4"}},
      {{"i >= d", "d <= i"}, {"1|3", "2|3", "2|4", "3|3"}},
      {{"i <> d", "d <> i"}, {"1|1", "1|2", "1|3", "1|4", "2|1", "2|2", "2|3", "3|1", "3|2", "3|3", "3|4"}},
  });
  const struct {
    const char* condition;
    Rows_ ids;
  } literals[] = {
      {"i < inf", {"1", "2", "3"}}, {"i > -inf", {"1", "2", "3"}}, {"i <= -Infinity", {}},
      {"i = nan", {}},              {"i <> 'NaN'", {"1", "2", "3"}}, {"i >= '-nan'", {}},
  };
  for (const auto& c : literals)
    EXPECT_EQ(Sorted(std::string("SELECT id FROM a WHERE ") + c.condition), c.ids) << c.condition;

  Run("CREATE TABLE c (id integer, i integer, d double)");
  for (const char* row : {"1, 0, 'nan'", "2, 5, 'inf'", "3, 5, 5", "4, 0, -inf"})
    Run(std::string("INSERT INTO c (id, i, d) VALUES (") + row + ")");
  Run("UPDATE c SET i = 7 WHERE i = d");
  EXPECT_EQ(Sorted("SELECT id FROM c WHERE i = 7"), Rows_{"3"});
  Run("DELETE FROM c WHERE i > d");
  Run("DELETE FROM c WHERE i = nan");
  EXPECT_EQ(Sorted("SELECT id FROM c"), (Rows_{"1", "2"}));
}

// A number column meets a text column as numbers do, the text read as the
// number's column reads a text ('05' is 5, '1.50' is 1.5), whichever side each
// stands on and whichever table comes first; so do two columns of one table.
TEST_F(SQLBuiltInEngineTest, ANumberMeetsATextAsANumberInEitherOrder) {
  Run("CREATE TABLE na (id integer, i integer, d double, f float)");
  Run("CREATE TABLE tb (id integer, txt varchar)");
  for (const char* row : {"1, 5, 1.5, 1.5", "2, 2, 2.5, 0.1"})
    Run(std::string("INSERT INTO na (id, i, d, f) VALUES (") + row + ")");
  for (const char* row : {"1, '1.50'", "2, '05'", "3, '2.50'", "4, 'abc'", "5, '0.1'"})
    Run(std::string("INSERT INTO tb (id, txt) VALUES (") + row + ")");
  ExpectInEitherOrder("na.id, tb.id", "na", "tb", {
      {{"tb.txt = na.d", "na.d = tb.txt"}, {"1|1", "2|3"}},
      {{"txt = i", "i = txt"}, {"1|2"}},
      {{"txt > i", "i < txt"}, {"2|2", "2|3"}},
      {{"txt = f", "f = txt"}, {"1|1", "2|5"}},
      {{"d < txt", "txt > d"}, {"1|2", "1|3", "2|2"}},
      {{"upper(txt) = d", "upper(txt) = na.d"}, {"1|1", "2|3"}},
  });
  Run("CREATE TABLE m (id integer, txt varchar, d double, i integer)");
  for (const char* row : {"1, '1.50', 1.5, 2", "2, '3', 3.5, 3", "3, '2.50', 2.5, 2"})
    Run(std::string("INSERT INTO m (id, txt, d, i) VALUES (") + row + ")");
  const struct {
    const char* condition;
    Rows_ ids;
  } oneTable[] = {{"txt = d", {"1", "3"}}, {"d = txt", {"1", "3"}}, {"txt > i", {"3"}}, {"i < txt", {"3"}}};
  for (const auto& c : oneTable)
    EXPECT_EQ(Sorted(std::string("SELECT id FROM m WHERE ") + c.condition), c.ids) << c.condition;
}

// A text meets a number only when the whole text, blanks around it aside,
// spells one; a text that holds none meets a number by "<>" alone, as NaN
// does. A Boolean meets a number as 1 or 0, and a text as a Boolean column
// writes it ("true" or "false" in any case, a number True when not 0, a blank
// text False); a text that writes no truth meets a Boolean by "<>" alone.
// The same whichever table comes first, and for literals.
TEST_F(SQLBuiltInEngineTest, TextsWithoutANumberAndBooleansMeetNumbersByOneRule) {
  Run("CREATE TABLE orders (id integer, cust integer, amount double)");
  Run("CREATE TABLE customers (id integer, code varchar)");
  Run("CREATE TABLE flags (id integer, b boolean)");
  for (const char* row : {"1, 0, 0", "2, 5, 0.5", "3, 16, 16", "4, 1, 1"})
    Run(std::string("INSERT INTO orders (id, cust, amount) VALUES (") + row + ")");
  for (const char* row : {"1, 'C001'", "2, 'abc'", "3, ''", "4, 'True'", "5, '5abc'", "6, ' 5 '", "7, '0x10'",
                          "8, '.5'", "9, '1e'", "10, '1'"})
    Run(std::string("INSERT INTO customers (id, code) VALUES (") + row + ")");
  Run("INSERT INTO flags (id, b) VALUES (1, 'true')");
  Run("INSERT INTO flags (id, b) VALUES (2, 'false')");
  ExpectInEitherOrder("orders.id, customers.id", "orders", "customers", {
      {{"orders.cust = customers.code", "code = cust"}, {"2|6", "4|10"}},
      {{"amount = code", "customers.code = orders.amount"}, {"2|8", "4|10"}},
      {{"cust < code", "code > cust"}, {"1|10", "1|6", "1|8", "4|6"}},
      {{"cust <> code AND orders.id = 1"},
       {"1|1", "1|10", "1|2", "1|3", "1|4", "1|5", "1|6", "1|7", "1|8", "1|9"}},
  });
  ExpectInEitherOrder("orders.id, flags.id", "orders", "flags", {
      {{"flags.b = orders.cust", "cust = b"}, {"1|2", "4|1"}},
      {{"b = amount", "amount = b"}, {"1|2", "4|1"}},
      {{"b < cust", "cust > b"}, {"2|1", "2|2", "3|1", "3|2", "4|2"}},
  });
  ExpectInEitherOrder("flags.id, customers.id", "flags", "customers", {
      {{"b = code", "code = b"}, {"1|10", "1|4", "1|6", "1|8", "2|3"}},
      {{"b <> code", "code <> b"},
       {"1|1", "1|2", "1|3", "1|5", "1|7", "1|9", "2|1", "2|10", "2|2", "2|4", "2|5", "2|6", "2|7", "2|8", "2|9"}},
  });
  const struct {
    const char* select;
    Rows_ ids;
  } literals[] = {
      {"orders WHERE cust = 'abc'", {}},
      {"orders WHERE cust <> 'abc'", {"1", "2", "3", "4"}},
      {"orders WHERE cust = ' 5 '", {"2"}},
      {"orders WHERE cust = ''", {}},
      {"orders WHERE cust < '5abc'", {}},
      {"orders WHERE cust >= '1e'", {}},
      {"orders WHERE amount = '0x10'", {}},
      {"orders WHERE amount = '.5'", {"2"}},
      {"flags WHERE b = 1", {"1"}},
      {"flags WHERE b = '1'", {"1"}},
      {"flags WHERE b = -1", {"1"}},
      {"flags WHERE b = 'TRUE'", {"1"}},
      {"flags WHERE b = 0", {"2"}},
      {"flags WHERE b <> 1", {"2"}},
      // A text that writes no truth meets a Boolean by "<>" alone.
      {"flags WHERE b = 'yes'", {}},
      {"flags WHERE b < 'on'", {}},
      {"flags WHERE b > 't'", {}},
      {"flags WHERE b <> 'Y'", {"1", "2"}},
      {"flags WHERE b = ''", {"2"}},
  };
  for (const auto& c : literals)
    EXPECT_EQ(Sorted(std::string("SELECT id FROM ") + c.select), c.ids) << c.select;
}

// A row written with a text meets "= that text": a Boolean column reads
// "true" and "false" in any case and a number (True when not 0) alike when
// written and when compared; a number column reads a text that spells a
// number (blanks of every kind around it, Val's "&h", "&o" and "&b") as the
// same number both ways. As a literal, and against a text column in either
// FROM order.
TEST_F(SQLBuiltInEngineTest, ARowWrittenWithATextMeetsThatText) {
  const char* const integral[] = {"5", " 5 ", "\t5", "\n5\n", "\r\v\f5", "+5", "-0", "5.", "1e3", "-5",
                                  "&h10", "&hFF", "&o17", "&b101", " &h10 ", "&hFFFFFFFF", "&HFFFF"};
  const char* const fractional[] = {".5", "0.1", "-2.5e-3", "1e400", "-1e400", "1e-400", "inf", "-Infinity"};
  const char* const booleans[] = {"true", "TRUE", "tRuE", "1", "-1", "0", "2", " 3 ", ".5", "", "false", "False"};
  const struct {
    const char* type;
    std::vector<const char*> texts;
  } columns[] = {
      {"boolean", std::vector<const char*>(std::begin(booleans), std::end(booleans))},
      {"integer", std::vector<const char*>(std::begin(integral), std::end(integral))},
      {"smallint", std::vector<const char*>(std::begin(integral), std::end(integral) - 2)},
      {"double", std::vector<const char*>(std::begin(integral), std::end(integral))},
      {"float", std::vector<const char*>(std::begin(integral), std::end(integral))},
  };
  for (const auto& column : columns) {
    SCOPED_TRACE(column.type);
    const std::string w = std::string("w_") + column.type, t = std::string("t_") + column.type;
    Run("CREATE TABLE " + w + " (id integer, v " + column.type + ")");
    Run("CREATE TABLE " + t + " (id integer, t varchar)");
    std::vector<const char*> texts = column.texts;
    if (std::string(column.type) == "double" || std::string(column.type) == "float")
      texts.insert(texts.end(), std::begin(fractional), std::end(fractional));
    Rows_ pairs;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string id = std::to_string(i + 1), text = texts[i];
      Run("INSERT INTO " + w + " (id, v) VALUES (" + id + ", '" + text + "')");
      Run("INSERT INTO " + t + " (id, t) VALUES (" + id + ", '" + text + "')");
      EXPECT_EQ(Sorted("SELECT id FROM " + w + " WHERE v = '" + text + "' AND id = " + id), Rows_{id}) << text;
      pairs.push_back(id + "|" + id);
    }
    std::sort(pairs.begin(), pairs.end());
    const std::string same = w + ".v = " + t + ".t AND " + w + ".id = " + t + ".id";
    const std::string mirrored = t + ".t = " + w + ".v AND " + t + ".id = " + w + ".id";
    ExpectInEitherOrder(w + ".id, " + t + ".id", w, t, {{{same.c_str(), mirrored.c_str()}, pairs}});
  }
}

// Numbers that compare equal are one key (-0.0 is 0.0, every NaN the one
// NaN), and every key, infinities and NaN among them, finds its own row again
// through the text that names it for an update.
TEST_F(SQLBuiltInEngineTest, NumberKeysAreOneKeyPerValueAndFoundByTheirUpdateText) {
  for (const std::string type : {"double", "float"}) {
    SCOPED_TRACE(type);
    const std::string table = "k" + type;
    Run("CREATE TABLE " + table + " (d " + type + " NOT NULL, v varchar, PRIMARY KEY (d))");
    const char* const keys[] = {"0", "1.5", "-2.25", "1e30", "'inf'", "-inf", "nan", "0.1"};
    for (size_t i = 0; i < sizeof keys / sizeof *keys; ++i)
      Run("INSERT INTO " + table + " (d, v) VALUES (" + keys[i] + ", '" + std::to_string(i) + "')");
    for (const char* same : {"-0.0", "'-0'", "'-nan'", "NaN"}) {
      Execute(m_db, "INSERT INTO " + table + " (d, v) VALUES (" + same + ", 'again')");
      EXPECT_NE(ErrorCode(m_db), 0) << same;
    }
    EXPECT_EQ(Sel("SELECT count(*) FROM " + table + " WHERE d = 0"), Rows_{"1"});
    // The update texts of every row, then an update through each.
    const std::vector<UpdateKey> texts = UpdateKeys("SELECT v FROM " + table);
    ASSERT_EQ(texts.size(), sizeof keys / sizeof *keys);
    for (size_t i = 0; i < texts.size(); ++i) UpdateThrough(texts[i], "u" + std::to_string(i));
    EXPECT_EQ(Sorted("SELECT v FROM " + table), (Rows_{"u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7"}));
  }
}

// An update through a row's key text touches that row alone, also when the
// key has two columns and several rows share a NaN in one of them: after each
// update exactly one row holds the new value, and the others keep theirs.
TEST_F(SQLBuiltInEngineTest, UpdateByAKeyTextWithNaNTouchesOneRow) {
  Run("CREATE TABLE two (d double NOT NULL, k integer NOT NULL, v varchar, PRIMARY KEY (d, k))");
  const char* const rows[] = {"'nan', 1", "'nan', 2", "5, 1", "-inf, 2", "0, 1"};
  for (const char* row : rows) Run(std::string("INSERT INTO two (d, k, v) VALUES (") + row + ", 'x')");
  const std::vector<UpdateKey> texts = UpdateKeys("SELECT v FROM two");
  ASSERT_EQ(texts.size(), sizeof rows / sizeof *rows);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string mark = "u" + std::to_string(i);
    UpdateThrough(texts[i], mark);
    EXPECT_EQ(Sel("SELECT count(*) FROM two WHERE v = '" + mark + "'"), Rows_{"1"}) << texts[i].condition;
    EXPECT_EQ(Sel("SELECT count(*) FROM two WHERE v = 'x'"), Rows_{std::to_string(texts.size() - i - 1)})
        << texts[i].condition;
  }
}

// A FROM list as long as a join may hold is walked without a frame per table
// (the walk once took one each); a longer one is refused.
TEST_F(SQLBuiltInEngineTest, ALongFromListIsWalkedInALoopOrRefused) {
  Run("CREATE TABLE t (id integer)");
  Run("INSERT INTO t (id) VALUES (1)");
  Run("CREATE TABLE u (v integer)");
  Run("INSERT INTO u (v) VALUES (1)");
  Run("INSERT INTO u (v) VALUES (2)");
  const size_t most = 10000;
  std::string tables = "t";
  for (size_t i = 1; i < most - 2; ++i) tables += ", t";
  // Two rows at each end: the last table moves fastest.
  EXPECT_EQ(Sel("SELECT count(*) FROM u, " + tables + ", u"), Rows_{"4"});
  EXPECT_EQ(Sel("SELECT x.v, y.v FROM u x, t, u y"), (Rows_{"1|1", "1|2", "2|1", "2|2"}));
  EXPECT_EQ(Query(m_db, "SELECT count(*) FROM t, t, " + tables + ", t"), nullptr);
  EXPECT_EQ(ErrorCode(m_db), 201);
}

// A chained join (a0.id = a1.id AND a1.id = a2.id ...) opens each table at the
// same cost however many tables it has, and each table's cursor is given its
// own comparisons only: the set-up's steps (names compared, condition nodes
// walked, comparisons given to a table) a table are the same at ten times the
// tables.
TEST_F(SQLBuiltInEngineTest, AChainedJoinOpensEachTableAtTheSameCost) {
  Run("CREATE TABLE t (id integer)");
  for (const char* id : {"1", "2"}) Run(std::string("INSERT INTO t (id) VALUES (") + id + ")");
  auto perTable = [&](size_t tables) {
    std::string from = "t a0", where;
    for (size_t i = 1; i < tables; ++i) {
      from += ", t a" + std::to_string(i);
      where += std::string(i > 1 ? " AND " : "") + "a" + std::to_string(i - 1) + ".id = a" + std::to_string(i) + ".id";
    }
    const uint64_t before = db_work::setupSteps;
    RuntimeObject* set = Query(m_db, "SELECT a0.id, a" + std::to_string(tables - 1) + ".id FROM " + from + " WHERE " +
                                         where + " AND a0.id < 2");
    const uint64_t steps = db_work::setupSteps - before;
    EXPECT_EQ(Rows(set), Rows_{"1|1"}) << tables;
    return double(steps) / double(tables);
  };
  // A set-up that grows with the square of the tables takes 10 times as many
  // steps a table at 10 times the tables.
  const double small = perTable(50), large = perTable(500);
  EXPECT_GT(small, 1.0);
  EXPECT_LT(large, 1.5 * small) << large << " steps a table against " << small;
  std::printf("a chained join's set-up: %.1f steps a table at 50 tables, %.1f at 500\n", small, large);
}

// Result sets close in any order: the ones left go on reading and writing, and
// each is closed once, with its database; and closing them oldest first costs
// what closing them newest first does.
TEST_F(SQLBuiltInEngineTest, ResultSetsCloseInAnyOrderAtTheSameCost) {
  Run("CREATE TABLE t (id integer)");
  for (const char* id : {"1", "2"}) Run(std::string("INSERT INTO t (id) VALUES (") + id + ")");
  std::vector<RuntimeObject*> sets;
  for (int i = 0; i < 300; ++i) sets.push_back(Query(m_db, "SELECT id FROM t"));
  std::vector<size_t> order(sets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(112);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<bool> closed(sets.size(), false);
  for (size_t i = 0; i < order.size() / 2; ++i) {
    cursorClose(sets[order[i]]);
    closed[order[i]] = true;
  }
  Run("INSERT INTO t (id) VALUES (3)");  // the open cursors hear of the changed page
  for (size_t i = 0; i < sets.size(); ++i) {
    if (closed[i]) continue;
    EXPECT_EQ(CurrentRow(sets[i]), "1") << i;
    cursorMoveNext(sets[i]);
    EXPECT_EQ(CurrentRow(sets[i]), "2") << i;
  }
  databaseClose(m_db);
  for (RuntimeObject* set : sets) {
    EXPECT_EQ(AsRecordSet(set)->handle, nullptr);
    RuntimeUnlockObject(set);
  }
  RuntimeUnlockObject(m_db);
  m_db = OpenDatabase("sql.vdb");
  ASSERT_NE(m_db, nullptr);
  ASSERT_EQ(Sel("SELECT id FROM t"), (Rows_{"1", "2", "3"}));

  // The entries of the lists of open sets and cursors looked at in closing 1,000
  // sets: a search from one end looks at half of them for each.
  const size_t count = 1000;
  auto closeAll = [&](bool oldestFirst) {
    std::vector<RuntimeObject*> open;
    for (size_t i = 0; i < count; ++i) open.push_back(Query(m_db, "SELECT id FROM t"));
    EXPECT_NE(open.back(), nullptr);
    if (!oldestFirst) std::reverse(open.begin(), open.end());
    const uint64_t before = db_work::listEntries;
    for (RuntimeObject* set : open) {
      cursorClose(set);
      RuntimeUnlockObject(set);
    }
    return db_work::listEntries - before;
  };
  const uint64_t newestFirst = closeAll(false);
  const uint64_t oldestFirst = closeAll(true);
  EXPECT_GE(newestFirst, count);
  EXPECT_LE(oldestFirst, 2 * newestFirst) << oldestFirst << " entries looked at against " << newestFirst;
}

// Closing result sets oldest first costs per set what closing them newest first
// does, at two sizes ten times apart: neither the host's list of sets to close
// at quit nor the engine's lists of open cursors are searched from one end.
// Both through Close and through the release of the last reference, and with
// sets of one table and of a join (an engine cursor per table). The cost is the
// entries of those lists looked at, which every end of a set adds to.
TEST_F(SQLBuiltInEngineTest, ClosingResultSetsOldestFirstStaysLinear) {
  Run("CREATE TABLE t (id integer)");
  Run("INSERT INTO t (id) VALUES (1)");
  // The entries looked at in ending `count` sets, oldest first or newest first.
  auto endAll = [&](const std::string& sql, bool byRelease, size_t count, bool oldestFirst) {
    std::vector<RuntimeObject*> open;
    for (size_t i = 0; i < count; ++i) open.push_back(Query(m_db, sql));
    EXPECT_NE(open.back(), nullptr) << sql;
    if (!oldestFirst) std::reverse(open.begin(), open.end());
    const uint64_t before = db_work::listEntries;
    for (RuntimeObject* set : open) {
      if (!byRelease) cursorClose(set);
      RuntimeUnlockObject(set);
    }
    return db_work::listEntries - before;
  };
  struct Shape {
    const char* sql;
    bool byRelease;
  };
  for (const Shape& shape : {Shape{"SELECT id FROM t", false}, Shape{"SELECT id FROM t", true},
                             Shape{"SELECT a.id FROM t a, t b WHERE a.id = b.id", false}}) {
    struct Ends {
      uint64_t oldest, newest;
    };
    auto ends = [&](size_t count) {
      return Ends{endAll(shape.sql, shape.byRelease, count, true), endAll(shape.sql, shape.byRelease, count, false)};
    };
    const Ends small = ends(100), large = ends(1000);
    const std::string figures = std::string(shape.sql) + (shape.byRelease ? " released" : " closed") +
                                ": 100 sets " + std::to_string(small.oldest) + " entries oldest first, " +
                                std::to_string(small.newest) + " newest first; 1000 sets " +
                                std::to_string(large.oldest) + ", " + std::to_string(large.newest);
    // Each end looks at its set's entries; a search from one end would look
    // at ten times as many a set at ten times the sets.
    EXPECT_GE(small.newest, 100u) << figures;
    EXPECT_LE(large.oldest, 2 * large.newest) << figures;
    EXPECT_LE(large.oldest, 2 * 10 * small.oldest) << figures;
    if (::testing::Test::HasFailure()) break;
    std::printf("%s\n", figures.c_str());
  }
}

// A condition naming two unknown, or two ambiguous, columns is refused naming
// the first of them, whatever order the tables list their columns in.
TEST_F(SQLBuiltInEngineTest, ConditionErrorsNameTheFirstColumn) {
  Run("CREATE TABLE t (id integer, b integer, a integer)");
  Run("CREATE TABLE u (b integer, a integer)");
  const struct {
    const char* sql;
    int32_t code;
    const char* text;
  } cases[] = {
      {"SELECT id FROM t WHERE zz = 1 AND yy = 2", 206, "Unknown column: zz"},
      {"SELECT id FROM t WHERE id = 1 OR yy = 2 AND zz = 3", 206, "Unknown column: yy"},
      {"SELECT id FROM t, u WHERE b = 1 AND a = 2", 205, "Ambiguous column reference: b"},
      {"SELECT id FROM t, u WHERE a = 1 AND b = 2", 205, "Ambiguous column reference: a"},
      {"SELECT id FROM t, u WHERE id = 1 AND t.b = u.a OR b = 2 AND a = 1", 205, "Ambiguous column reference: b"},
      // UPDATE and DELETE hand the condition to the engine, which names it in its own words.
      {"UPDATE t SET id = 1 WHERE zz = 1 AND yy = 2", 2003, "Unknown column zz"},
      {"DELETE FROM t WHERE yy = 1 OR zz = 2", 2003, "Unknown column yy"},
  };
  for (const auto& c : cases) {
    if (c.sql[0] == 'S')
      EXPECT_EQ(Query(m_db, c.sql), nullptr) << c.sql;
    else
      Execute(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql;
    EXPECT_EQ(ErrorText(m_db), c.text) << c.sql;
  }
}

// Columns of the same name in two tables keep their own values when the join
// is sorted or grouped.
TEST_F(SQLBuiltInEngineTest, SameNamedColumnsOfAJoinKeepTheirTablesValues) {
  Run("CREATE TABLE t (id integer)");
  Run("CREATE TABLE u (id integer)");
  for (int i = 1; i <= 2; ++i) {
    Run("INSERT INTO t (id) VALUES (" + std::to_string(i) + ")");
    Run("INSERT INTO u (id) VALUES (" + std::to_string(i * 10) + ")");
  }
  const struct {
    const char* sql;
    Rows_ rows;
  } cases[] = {
      {"SELECT t.id, u.id FROM t, u ORDER BY 1", {"1|10", "1|20", "2|10", "2|20"}},
      {"SELECT t.id, u.id FROM t, u ORDER BY 2 DESC", {"1|20", "2|20", "1|10", "2|10"}},
      {"SELECT u.id, t.id FROM t, u ORDER BY t.id DESC", {"10|2", "20|2", "10|1", "20|1"}},
      {"SELECT t.id, u.id FROM t, u GROUP BY t.id", {"1|10", "2|10"}},
      {"SELECT t.id, u.id, count(*) FROM t, u GROUP BY u.id", {"1|10|2", "1|20|2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sel(c.sql), c.rows) << c.sql;
}

}  // namespace sql_builtin_engine_test
