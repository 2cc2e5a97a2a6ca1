// Where SQL statements end: an empty bracketed name is no name and no end,
// nothing but blanks and ';' may follow a complete statement (COMMIT and
// ROLLBACK may say WORK or TRANSACTION, a column NULL), and what may follow
// GROUP BY's column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_statement_ends_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

class SQLStatementEndsTest : public BuiltInSQLTest {
 protected:
  void SetUp() override {
    BuiltInSQLTest::SetUp();
    Run("CREATE TABLE t (id integer, v integer, name varchar)");
    Run("INSERT INTO t (id, v, name) VALUES (1, 2, 'b')");
    Run("INSERT INTO t (id, v, name) VALUES (2, 1, 'a')");
    Run("INSERT INTO t (id, v, name) VALUES (3, 2, 'b')");
    Run("INSERT INTO t (id, v, name) VALUES (4, 3, 'c')");
  }
  // The rows of t, the tables and t's columns: what a refused statement leaves as it was.
  Rows_ Snapshot() {
    Rows_ state = Sel("SELECT id, v, name FROM t ORDER BY id");
    Text t("t");
    for (const std::string& row : Rows(databaseTableSchema(m_db))) state.push_back(row);
    for (const std::string& row : Rows(databaseFieldSchema(m_db, t.s))) state.push_back(row);
    return state;
  }
};

TEST_F(SQLStatementEndsTest, EmptyNamesAndTextAfterAStatementAreRefusedEverywhere) {
  const Rows_ before = Snapshot();
  const struct {
    const char* sql;
    int32_t code;
  } cases[] = {
      // SELECT, at each clause boundary.
      {"SELECT [] FROM t", 201},
      {"SELECT id, [] FROM t", 201},
      {"SELECT t.[] FROM t", 201},
      {"SELECT max([]) FROM t", 201},
      {"SELECT id FROM []", 201},
      {"SELECT id FROM", 201},
      {"SELECT id FROM t [] WHERE id = 2", 201},
      {"SELECT id FROM t a [] WHERE id = 2", 200},
      {"SELECT id FROM t, [] WHERE id = 2", 201},
      {"SELECT id FROM t WHERE [] = 2", 201},
      {"SELECT id FROM t WHERE id = []", 201},
      {"SELECT id FROM t WHERE id =", 200},
      {"SELECT id FROM t WHERE id = 2 []", 200},
      {"SELECT id FROM t WHERE id = 2 [] OR id = 3", 200},
      {"SELECT id FROM t WHERE id = 2 AND []", 201},
      {"SELECT id FROM t ORDER BY []", 201},
      {"SELECT id FROM t ORDER BY id []", 200},
      {"SELECT id FROM t ORDER BY id [] DESC", 200},
      {"SELECT id FROM t ORDER BY id DESC []", 200},
      {"SELECT id FROM t ORDER BY id, []", 201},
      {"SELECT v FROM t GROUP BY []", 201},
      {"SELECT v, count(*) FROM t GROUP BY v []", 200},
      {"SELECT v FROM t WHERE id > 1 [] GROUP BY v", 200},
      {"SELECT id FROM t garbage more", 200},
      // A literal or bracketed name that runs to the end of the text, and a
      // symbol where a value belongs.
      {"SELECT id FROM t WHERE name = 'b", 200},
      {"SELECT id FROM [t", 200},
      {"SELECT id FROM t WHERE v = )", 201},
      {"SELECT id FROM t WHERE v < (", 201},
      // INSERT.
      {"INSERT INTO [] (id) VALUES (5)", 201},
      {"INSERT INTO t (id, []) VALUES (5, 50)", 201},
      {"INSERT INTO t (id, v) VALUES (5, [])", 201},
      {"INSERT INTO t (id, v) VALUES (5,", 200},
      {"INSERT INTO t (id, v) VALUES (5, 50) garbage", 200},
      {"INSERT INTO t (id, v) VALUES (5, 50) []", 200},
      {"INSERT INTO t (id, v) VALUES (5, 50); (6, 60)", 200},
      {"INSERT INTO t (id, name) VALUES (5, ,)", 201},
      {"INSERT INTO t (id, name) VALUES (5, 'x'); [", 200},
      // UPDATE.
      {"UPDATE [] SET v = 9", 201},
      {"UPDATE t SET [] = 9", 201},
      {"UPDATE t SET v = []", 201},
      {"UPDATE t SET v =", 200},
      {"UPDATE t SET v = 9 []", 200},
      {"UPDATE t SET v = 9 [] WHERE id = 2", 200},
      {"UPDATE t SET v = 9, [] = 1 WHERE id = 2", 201},
      {"UPDATE t SET v = 9 WHERE id = 2 []", 200},
      {"UPDATE t SET v = 9 WHERE id = 2 [] AND v = 99", 200},
      {"UPDATE t SET v = 9 WHERE id = [] AND v = 99", 201},
      {"UPDATE t SET name = 'x WHERE id = 2", 200},
      {"UPDATE t SET v = 9, name = 'it''s WHERE id = 2;", 200},
      {"UPDATE t SET name = \"x WHERE id = 2", 200},
      {"UPDATE t SET v = 9 WHERE [id = 2", 200},
      {"UPDATE t SET v = )", 201},
      {"UPDATE t SET v = (", 201},
      {"UPDATE t SET v = <> WHERE id = 2", 201},
      // DELETE.
      {"DELETE FROM []", 201},
      {"DELETE FROM", 201},
      {"DELETE FROM t []", 200},
      {"DELETE FROM t [] WHERE id = 3", 200},
      {"DELETE FROM t WHERE [] = 3", 201},
      {"DELETE FROM t WHERE id = 3 []", 200},
      {"DELETE FROM t WHERE id = 3 [] AND v = 99", 200},
      {"DELETE FROM t WHERE id = 3 OR []", 201},
      {"DELETE FROM t WHERE name = 'a", 200},
      {"DELETE FROM [t", 200},
      {"DELETE FROM t WHERE v = ,", 201},
      // CREATE TABLE.
      {"CREATE TABLE [] (a integer)", 201},
      {"CREATE TABLE u ([] integer)", 201},
      {"CREATE TABLE u (a integer, [] integer)", 201},
      {"CREATE TABLE u (a integer) garbage", 200},
      {"CREATE TABLE u (a integer) []", 200},
      {"CREATE TABLE u (a integer, PRIMARY KEY ([]))", 201},
      {"CREATE TABLE u (a integer, PRIMARY KEY (a)) []", 200},
      {"CREATE TABLE u (a char x, b integer)", 200},
      {"CREATE TABLE [u (a integer)", 200},
      // ALTER TABLE.
      {"ALTER TABLE [] ADD b integer", 201},
      {"ALTER TABLE t ADD [] integer", 201},
      {"ALTER TABLE t ADD COLUMN [] integer", 201},
      {"ALTER TABLE t ADD COLUMN", 201},
      {"ALTER TABLE t ADD b integer garbage", 200},
      {"ALTER TABLE t ADD b integer []", 200},
      {"ALTER TABLE t ADD b integer NOT NULL []", 200},
      {"ALTER TABLE t ADD b char x", 200},
      // DROP, COMMIT and ROLLBACK.
      {"DROP TABLE t []", 2007},
      {"COMMIT garbage", 200},
      {"ROLLBACK []", 200},
  };
  for (const auto& c : cases) {
    const std::string sql = c.sql;
    if (sql.compare(0, 6, "SELECT") == 0) {
      RuntimeObject* set = Query(m_db, sql);
      EXPECT_EQ(set, nullptr) << sql;
      if (set) RuntimeUnlockObject(set);
    } else {
      Execute(m_db, sql);
    }
    EXPECT_EQ(ErrorCode(m_db), c.code) << sql << ": " << ErrorText(m_db);
    EXPECT_EQ(Snapshot(), before) << sql;
  }

  // Bracketed names that are not empty, blanks and ';' still end every statement.
  for (const char* sql : {"UPDATE [t] SET [v] = 7 WHERE [id] = 2 ;", "INSERT INTO t (id, v) VALUES (5, 50) ; \n",
                          "DELETE FROM t WHERE id = 1;\t", "CREATE TABLE [u] ([a b] integer, PRIMARY KEY ([a b])) ;",
                          "ALTER TABLE u ADD COLUMN c char(3) ;", "ALTER TABLE u ADD d char",
                          "COMMIT ;", "ROLLBACK"})
    Run(sql);
  EXPECT_EQ(Sel("SELECT [id], v FROM [t] WHERE [v] > 2 ORDER BY [id] ;"), (Rows_{"2|7", "4|3", "5|50"}));
  EXPECT_EQ(Sel("SELECT * FROM u"), Rows_{});
  // ';', ']' and a doubled quote inside a literal belong to it.
  Run("UPDATE t SET name = '[x;]'' ;' WHERE name = 'c' ;;  ;");
  EXPECT_EQ(Sel("SELECT id, name FROM t WHERE name = '[x;]'' ;';"), Rows_{"4|[x;]' ;"});
}

TEST_F(SQLStatementEndsTest, GroupByIsFollowedByItsOwnOrderOnly) {
  const Rows_ ascending = {"1|1", "2|2", "3|1"}, descending = {"3|1", "2|2", "1|1"};
  const struct {
    const char* tail;  // after "SELECT v, count(*) FROM t "
    Rows_ rows;
    int32_t code;
  } cases[] = {
      {"GROUP BY v", ascending, 0},
      {"GROUP BY v ASC", ascending, 0},
      {"GROUP BY v DESC", descending, 0},
      {"GROUP BY v ORDER BY v", ascending, 0},
      {"GROUP BY v ORDER BY v ASC;", ascending, 0},
      {"GROUP BY v ORDER BY v DESC", descending, 0},
      {"GROUP BY t.v ORDER BY v DESC", descending, 0},
      {"GROUP BY v ORDER BY t.v desc ; ", descending, 0},
      {"GROUP BY v ORDER BY 1 DESC", descending, 0},
      // ORDER BY decides the direction, ascending unless it says DESC.
      {"GROUP BY v DESC ORDER BY v", ascending, 0},
      {"GROUP BY v DESC ORDER BY 1 ASC", ascending, 0},
      {"GROUP BY v ASC ORDER BY v DESC", descending, 0},
      {"WHERE id > 1 GROUP BY v ORDER BY v DESC", {"3|1", "2|1", "1|1"}, 0},
      // Nothing else orders groups, and nothing else may follow.
      {"GROUP BY v ORDER BY 2", {}, 201},
      {"GROUP BY v ORDER BY 3", {}, 201},
      {"GROUP BY v ORDER BY name", {}, 201},
      {"GROUP BY v ORDER BY v, name", {}, 201},
      {"GROUP BY v ORDER BY nothing", {}, 206},
      {"GROUP BY v ORDER v", {}, 200},
      {"GROUP BY v ORDER BY v DESC LIMIT 1", {}, 200},
      {"GROUP BY v HAVING count(*) > 1", {}, 200},
      {"GROUP BY v LIMIT 1", {}, 200},
      {"GROUP BY v DESK", {}, 200},
      {"GROUP BY v ANDD id = 3", {}, 200},
      {"GROUP BY v, name", {}, 201},
      {"ORDER BY v GROUP BY v", {}, 201},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT v, count(*) FROM t ") + c.tail;
    EXPECT_EQ(Select(m_db, sql), c.rows) << sql;
    EXPECT_EQ(ErrorCode(m_db), c.code) << sql << ": " << ErrorText(m_db);
  }
  // The groups' order is that of the group column whatever else is shown.
  EXPECT_EQ(Sel("SELECT max(id), v FROM t GROUP BY v ORDER BY v DESC"), (Rows_{"4|3", "3|2", "2|1"}));
}

// After COMMIT and ROLLBACK an optional WORK or TRANSACTION, and nothing
// more. Each form is told by what it does to a row inserted before it: kept
// by a ROLLBACK after a commit, taken by a rollback, and by a refused form
// left pending (a ROLLBACK after it takes the row).
TEST_F(SQLStatementEndsTest, CommitAndRollbackTakeAnOptionalWorkOrTransaction) {
  enum Effect { kCommits, kRollsBack, kRefused };
  const struct {
    const char* sql;
    Effect effect;
  } cases[] = {
      {"COMMIT", kCommits},
      {"COMMIT WORK", kCommits},
      {"commit transaction;", kCommits},
      {"Commit Work ; ", kCommits},
      {"ROLLBACK", kRollsBack},
      {"ROLLBACK WORK", kRollsBack},
      {"rollback Transaction", kRollsBack},
      {"ROLLBACK TRANSACTION ;", kRollsBack},
      {"COMMIT WORK garbage", kRefused},
      {"COMMIT WORK WORK", kRefused},
      {"COMMIT TRANSACTION WORK", kRefused},
      {"COMMIT WORKS", kRefused},
      {"COMMIT 'work'", kRefused},
      {"COMMIT TRANSACTION []", kRefused},
      {"ROLLBACK WORK garbage", kRefused},
      {"ROLLBACK TRANSACTION TRANSACTION", kRefused},
      {"ROLLBACK TRANS", kRefused},
      {"ROLLBACK WORK (", kRefused},
  };
  Run("COMMIT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Run("INSERT INTO t (id, v, name) VALUES (9, 9, 'new')");
    Execute(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.effect == kRefused ? 200 : 0) << ErrorText(m_db);
    EXPECT_EQ(Sel("SELECT id FROM t WHERE id = 9").size(), c.effect == kRollsBack ? 0u : 1u);
    Run("ROLLBACK");
    EXPECT_EQ(Sel("SELECT id FROM t WHERE id = 9").size(), c.effect == kCommits ? 1u : 0u);
    Run("DELETE FROM t WHERE id = 9");
    Run("COMMIT");
  }
}

// A column may say NULL as well as NOT NULL, in CREATE TABLE and ALTER TABLE ADD;
// anything after the constraint but the column's end is refused.
TEST_F(SQLStatementEndsTest, ColumnsTakeAnExplicitNull) {
  Run("CREATE TABLE u (id integer NOT NULL, a integer NULL, b varchar(10) null, c char(3) NULL, "
      "d long varchar NULL, PRIMARY KEY (id))");
  Run("ALTER TABLE u ADD COLUMN e varchar(10) NULL");
  Run("ALTER TABLE u ADD f double Null;");
  Run("ALTER TABLE u ADD g smallint NOT NULL");
  // The NULL columns may be left out; the NOT NULL ones may not.
  Run("INSERT INTO u (id, g) VALUES (1, 5)");
  EXPECT_EQ(Sel("SELECT id, a, b, c, d, e, f, g FROM u"), Rows_{"1|||||||5"});
  Execute(m_db, "INSERT INTO u (id, a) VALUES (2, 5)");
  EXPECT_NE(ErrorCode(m_db), 0);
  EXPECT_EQ(Sel("SELECT id FROM u"), Rows_{"1"});
  const Rows_ before = Snapshot();
  const struct {
    const char* sql;
    int32_t code;
  } refused[] = {
      {"ALTER TABLE t ADD x integer NULL NULL", 200},
      {"ALTER TABLE t ADD x integer NULL NOT NULL", 200},
      {"ALTER TABLE t ADD x integer NOT NULL NULL", 200},
      {"ALTER TABLE t ADD x integer NULL garbage", 200},
      {"ALTER TABLE t ADD x integer NULLS", 200},
      {"ALTER TABLE t ADD x integer NOT", 200},
      {"CREATE TABLE w (a integer NULL b, PRIMARY KEY (a))", 200},
      {"CREATE TABLE w (a integer NULL NULL)", 200},
      {"CREATE TABLE w (a integer NULL) garbage", 200},
  };
  for (const auto& c : refused) {
    Execute(m_db, c.sql);
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql << ": " << ErrorText(m_db);
    EXPECT_EQ(Snapshot(), before) << c.sql;
  }
  EXPECT_EQ(Select(m_db, "SELECT * FROM w"), Rows_{});
  EXPECT_NE(ErrorCode(m_db), 0);
}

// ORDER BY after GROUP BY may name the group column by its position wherever
// it stands in the select list, the last position too; beyond it is refused.
TEST_F(SQLStatementEndsTest, GroupOrderByPositionReachesTheLastItem) {
  const struct {
    const char* sql;
    Rows_ rows;
    int32_t code;
  } cases[] = {
      {"SELECT v FROM t GROUP BY v ORDER BY 1", {"1", "2", "3"}, 0},
      {"SELECT v FROM t GROUP BY v ORDER BY 1 DESC", {"3", "2", "1"}, 0},
      {"SELECT count(*), v FROM t GROUP BY v ORDER BY 2 DESC", {"1|3", "2|2", "1|1"}, 0},
      {"SELECT count(*), v FROM t GROUP BY v ORDER BY 2", {"1|1", "2|2", "1|3"}, 0},
      {"SELECT count(*), max(id), v FROM t GROUP BY v ORDER BY 3 DESC", {"1|4|3", "2|3|2", "1|2|1"}, 0},
      {"SELECT count(*), v, max(id) FROM t GROUP BY v ORDER BY 2 DESC", {"1|3|4", "2|2|3", "1|1|2"}, 0},
      {"SELECT v FROM t GROUP BY v ORDER BY 2", {}, 201},
      {"SELECT count(*), v FROM t GROUP BY v ORDER BY 3", {}, 201},
      {"SELECT v FROM t GROUP BY v ORDER BY 0", {}, 201},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Select(m_db, c.sql), c.rows) << c.sql;
    EXPECT_EQ(ErrorCode(m_db), c.code) << c.sql << ": " << ErrorText(m_db);
  }
}

}  // namespace sql_statement_ends_test
