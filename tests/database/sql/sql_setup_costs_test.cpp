// A join's set-up and close cost the same per table however many tables it
// has, for every shape of condition: AND only, OR only, an AND chain ended by
// an OR, AND and OR mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_setup_costs_test {

using namespace sql_test_support;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

class SQLSetupCostsTest : public BuiltInSQLTest {};

// The least of three runs, which a loaded machine keeps.
Micros BestOfThree(const std::function<Micros()>& run) {
  Micros best = run();
  for (int i = 0; i < 2; ++i) best = std::min(best, run());
  return best;
}

std::string Alias(size_t i) { return "a" + std::to_string(i); }
std::string Id(size_t i) { return Alias(i) + ".id"; }

TEST_F(SQLSetupCostsTest, AJoinSetsUpAndClosesInTimeLinearInItsTables) {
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
      return BestOfThree([&] {
               const auto start = Clock::now();
               RuntimeObject* set = Query(m_db, sql);
               const std::string row = set ? CurrentRow(set) : ErrorText(m_db);
               if (set) {
                 cursorClose(set);
                 RuntimeUnlockObject(set);
               }
               const Micros spent = Clock::now() - start;
               EXPECT_EQ(row, s.firstRow) << s.shape << ", " << tables << " tables";
               return spent;
             }) /
             double(tables);
    };
    perTable(100);  // the engine's first opening of the table
    const Micros small = perTable(100), large = perTable(1000);
    printf("%s: %.1f us a table at 100 tables, %.1f at 1000\n", s.shape, small.count(), large.count());
    EXPECT_LT(large, 3 * small + Micros(20))
        << s.shape << ": " << large.count() << " us a table at 1000 tables against " << small.count() << " at 100";
  }
}

}  // namespace sql_setup_costs_test
