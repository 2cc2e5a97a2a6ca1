// A join's set-up and close cost the same per table however many tables it
// has, for every shape of condition: AND only, OR only, an AND chain ended by
// an OR, AND and OR mixed. The cost is counted: the set-up's steps (names
// compared, condition nodes walked, comparisons given to a table) and the
// entries of the lists of open cursors read.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/interface/WorkCounts.h"
#include "database/sql/BuiltInSQLTest.h"

namespace sql_setup_costs_test {

using namespace sql_test_support;

class SQLSetupCostsTest : public BuiltInSQLTest {};

// The work of a statement from its set-up to its close: the set-up's steps and
// the entries of the lists of open cursors and sets read.
uint64_t Work() { return db_work::setupSteps + db_work::listEntries; }

std::string Alias(size_t i) { return "a" + std::to_string(i); }
std::string Id(size_t i) { return Alias(i) + ".id"; }

TEST_F(SQLSetupCostsTest, AJoinSetsUpAndClosesInWorkLinearInItsTables) {
  Run("CREATE TABLE t (id integer)");
  for (const char* id : {"1", "2"}) Run(std::string("INSERT INTO t (id) VALUES (") + id + ")");
  const struct {
    const char* shape;
    std::function<std::string(size_t)> condition;  // over the tables a0 to a(n-1)
    const char* firstRow;                          // a0.id and the last table's id
  } shapes[] = {
      {"AND only",
       [](size_t n) {
         std::string w;
         for (size_t i = 1; i < n; ++i) w += Id(i - 1) + " = " + Id(i) + " AND ";
         return w + Id(0) + " < 2";
       },
       "1|1"},
      {"OR only",
       [](size_t n) {
         std::string w = Id(0) + " = 2";
         for (size_t i = 1; i < n; ++i) w += " OR " + Id(i) + " = 2";
         return w;
       },
       "1|2"},
      {"an AND chain ended by an OR",
       [](size_t n) {
         std::string w;
         for (size_t i = 1; i < n; ++i) w += Id(i - 1) + " = " + Id(i) + " AND ";
         return w + Id(n - 1) + " < 2 OR " + Id(n - 1) + " > 5";
       },
       "1|1"},
      {"AND and OR mixed",
       [](size_t n) {
         std::string w = Id(0) + " = " + Id(1);
         for (size_t i = 2; i < n; ++i) w += (i % 2 ? " AND " : " OR ") + Id(i - 1) + " = " + Id(i);
         return w;
       },
       "1|1"},
  };
  for (const auto& s : shapes) {
    auto perTable = [&](size_t tables) {
      std::string from = "t " + Alias(0);
      for (size_t i = 1; i < tables; ++i) from += ", t " + Alias(i);
      const std::string sql =
          "SELECT " + Id(0) + ", " + Id(tables - 1) + " FROM " + from + " WHERE " + s.condition(tables);
      const uint64_t before = Work();
      RuntimeObject* set = Query(m_db, sql);
      const std::string row = set ? CurrentRow(set) : ErrorText(m_db);
      if (set) {
        cursorClose(set);
        RuntimeUnlockObject(set);
      }
      const uint64_t work = Work() - before;
      EXPECT_EQ(row, s.firstRow) << s.shape << ", " << tables << " tables";
      return double(work) / double(tables);
    };
    // Work that grows with the square of the tables is ten times as much a
    // table at ten times the tables.
    const double small = perTable(50), large = perTable(500);
    printf("%s: %.1f steps a table at 50 tables, %.1f at 500\n", s.shape, small, large);
    EXPECT_GT(small, 1.0) << s.shape;
    EXPECT_LT(large, 1.5 * small) << s.shape << ": " << large << " steps a table at 500 tables against " << small
                                  << " at 50";
  }
}

}  // namespace sql_setup_costs_test
