// A result set closed while it is being read, by itself or by its Database
// (from a timer or another window, in an application), is at its end: a loop
// reading to EOF stops, whatever kind of result the set is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_closed_sets_test {

using namespace sql_test_support;

class SQLClosedSetsTest : public BuiltInSQLTest {};

TEST_F(SQLClosedSetsTest, AReadingLoopEndsOnceItsSetOrItsDatabaseIsClosed) {
  Run("CREATE TABLE t (id integer, v integer)");
  for (const char* row : {"1, 2", "2, 1", "3, 2", "4, 3"}) Run(std::string("INSERT INTO t (id, v) VALUES (") + row + ")");
  Run("COMMIT");
  const char* const queries[] = {
      "SELECT id FROM t",
      "SELECT a.id, b.v FROM t a, t b WHERE a.id = b.id",
      "SELECT id FROM t ORDER BY v DESC, id",
      "SELECT v, count(*) FROM t GROUP BY v",
      "SELECT count(*), sum(v) FROM t",
  };
  for (const char* sql : queries)
    for (bool closeDatabase : {false, true}) {
      SCOPED_TRACE(std::string(sql) + (closeDatabase ? ", the database closed" : ", the set closed"));
      RuntimeObject* set = Query(m_db, sql);
      ASSERT_NE(set, nullptr) << ErrorText(m_db);
      int rows = 0;
      // Bounded, so that a set that never ends fails instead of hanging.
      for (; !cursorEOFGetter(set, 0) && rows < 100; cursorMoveNext(set)) {
        EXPECT_NE(CurrentRow(set), "");
        if (++rows > 1) continue;
        if (closeDatabase)
          databaseClose(m_db);
        else
          cursorClose(set);
      }
      EXPECT_EQ(rows, 1);
      EXPECT_EQ(cursorEOFGetter(set, 0), 1);
      EXPECT_EQ(CurrentRow(set), "") << "a closed set has no fields";
      RuntimeUnlockObject(set);
      if (closeDatabase) {
        RuntimeUnlockObject(m_db);
        m_db = OpenDatabase("sql.vdb");
        ASSERT_NE(m_db, nullptr);
      }
    }
  // Closing kept every row.
  EXPECT_EQ(Sel("SELECT count(*) FROM t"), std::vector<std::string>{"4"});
}

}  // namespace sql_closed_sets_test
