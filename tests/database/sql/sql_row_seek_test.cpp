// The seek of the interpreter's result of one table onto a row by its
// identity (its key, or a keyless row's id): the row as the table holds it now,
// whoever changed it, whether the query still finds it, and the steps forward
// and back from its place; a row the table no longer holds leaves the set at
// its place. Also once the set's walk ended, and on a query narrowed to a run
// of keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_row_seek_test {

using namespace sql_test_support;

class SQLRowSeekTest : public BuiltInSQLTest {};

// The statement on the table named (written for a table "t").
std::string On(const std::string& table, std::string sql) {
  sql.replace(sql.find(" t "), 3, " " + table + " ");
  return sql;
}

std::string Answer(SQLSeek answer) {
  switch (answer) {
    case SQLSeek::kOnQueryRow: return "on a query row";
    case SQLSeek::kOutOfQuery: return "out of the query";
    case SQLSeek::kGone: return "gone";
    case SQLSeek::kNotMade: break;
  }
  return "not made";
}

TEST_F(SQLRowSeekTest, FindsTheRowByItsIdentityAsTheTableHoldsItNow) {
  const struct {
    const char* what;
    std::vector<const char*> change;
    SQLSeek answer;
    const char* row;  // the row the set stands on, "" for none
    const char* next;
    const char* back;
  } cases[] = {
      {"untouched", {}, SQLSeek::kOnQueryRow, "3|c", "4|d", "2|b"},
      {"changed by a statement", {"UPDATE t SET name = 'cc' WHERE id = 3"}, SQLSeek::kOnQueryRow, "3|cc", "4|d", "2|b"},
      {"taken out of the query", {"UPDATE t SET name = 'x' WHERE id = 3"}, SQLSeek::kOutOfQuery, "3|x", "4|d", "2|b"},
      {"deleted", {"DELETE FROM t WHERE id = 3"}, SQLSeek::kGone, "", "4|d", "2|b"},
      {"its neighbours deleted", {"DELETE FROM t WHERE id = 2", "DELETE FROM t WHERE id = 4"}, SQLSeek::kOnQueryRow,
       "3|c", "5|e", "1|a"},
      {"its neighbours out of the query",
       {"UPDATE t SET name = 'x' WHERE id = 2", "UPDATE t SET name = 'x' WHERE id = 4"},
       SQLSeek::kOnQueryRow,
       "3|c",
       "5|e",
       "1|a"},
  };
  int tables = 0;
  for (const char* key : {", PRIMARY KEY (id)", ""}) {
    for (bool ended : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(*key ? "keyed, " : "keyless, ") + (ended ? "walk ended, " : "") + c.what);
        const std::string t = "t" + std::to_string(++tables);
        Run(On(t, std::string("CREATE TABLE t (id INTEGER, name VARCHAR") + key + ")"));
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int id = 1; id <= 5; ++id)
          Run(On(t, "INSERT INTO t (id, name) VALUES (" + std::to_string(id) + ", '" + names[id - 1] + "')"));
        RuntimeObject* set = Query(m_db, On(t, "SELECT id, name FROM t WHERE name <> 'x'"));
        ASSERT_NE(set, nullptr);
        cursorMoveNext(set);
        cursorMoveNext(set);
        ASSERT_EQ(CurrentRow(set), "3|c");
        std::string identity;
        ASSERT_TRUE(SQLResultRowIdentity(set, &identity));
        if (ended)
          while (!cursorEOFGetter(set, 0)) cursorMoveNext(set);
        for (const char* sql : c.change) Run(On(t, sql));
        EXPECT_EQ(Answer(SQLResultSeekRow(set, identity)), Answer(c.answer));
        EXPECT_EQ(*c.row ? CurrentRow(set) : std::string(), c.row);
        std::string now;
        EXPECT_EQ(SQLResultRowIdentity(set, &now), *c.row != 0);
        cursorMoveNext(set);
        EXPECT_EQ(CurrentRow(set), c.next);
        SQLResultSeekRow(set, identity);
        EXPECT_EQ(SQLResultStepBack(set), SQLStepBack::kMoved);
        EXPECT_EQ(CurrentRow(set), c.back);
        RuntimeUnlockObject(set);
      }
    }
  }
}

// A query narrowed to one key: the seek finds its row, which is the walk's
// only one; another row's key is found in the table but is out of the query.
TEST_F(SQLRowSeekTest, AQueryNarrowedToOneKey) {
  Run("CREATE TABLE t (id INTEGER, name VARCHAR, PRIMARY KEY (id))");
  for (int id = 1; id <= 5; ++id) Run("INSERT INTO t (id, name) VALUES (" + std::to_string(id) + ", 'n')");
  RuntimeObject* whole = Query(m_db, "SELECT id FROM t WHERE id = 4");
  std::string four, two;
  ASSERT_TRUE(SQLResultRowIdentity(whole, &four));
  RuntimeUnlockObject(whole);
  RuntimeObject* other = Query(m_db, "SELECT id FROM t WHERE id = 2");
  ASSERT_TRUE(SQLResultRowIdentity(other, &two));
  RuntimeUnlockObject(other);
  RuntimeObject* set = Query(m_db, "SELECT id FROM t WHERE id = 4");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(SQLResultSeekRow(set, two), SQLSeek::kOutOfQuery);
  cursorMoveNext(set);
  EXPECT_EQ(CurrentRow(set), "4");
  EXPECT_EQ(SQLResultSeekRow(set, four), SQLSeek::kOnQueryRow);
  EXPECT_EQ(CurrentRow(set), "4");
  cursorMoveNext(set);
  EXPECT_TRUE(cursorEOFGetter(set, 0));
  RuntimeUnlockObject(set);
}

}  // namespace sql_row_seek_test
