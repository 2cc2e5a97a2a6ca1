// A statement names its table among many: its work (entries of the trees
// stepped onto, names compared or folded, lists of open cursors read) is the
// same with 2,000 tables in the file as with 200, the file opened again or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/interface/WorkCounts.h"
#include "database/sql/BuiltInSQLTest.h"

namespace sql_table_lookup_costs_test {

using namespace sql_test_support;

class SQLTableLookupCostsTest : public BuiltInSQLTest {};

uint64_t Work() { return db_work::entriesStepped + db_work::setupSteps + db_work::listEntries; }

TEST_F(SQLTableLookupCostsTest, AStatementsWorkDoesNotGrowWithTheTables) {
  auto perStatement = [&](int tables) {
    const std::string file = "t" + std::to_string(tables) + ".vdb";
    databaseClose(m_db);
    RuntimeUnlockObject(m_db);
    m_db = NewDatabase(file);
    const int statements = 60;
    // The statements' tables, spread over the catalog, named in upper case.
    auto used = [tables](int s) { return std::to_string(s * 7919 % tables); };
    for (int i = 0; i < tables; ++i)
      Run("CREATE TABLE Table" + std::to_string(i) + " (id integer NOT NULL, n varchar, PRIMARY KEY (id))");
    for (int s = 0; s < statements; ++s) Run("INSERT INTO Table" + used(s) + " (id, n) VALUES (1, 'Table" + used(s) + "')");
    Reopen(file);
    const uint64_t before = Work();
    for (int s = 0; s < statements; ++s) {
      const std::string name = "TABLE" + used(s);
      EXPECT_EQ(Sel("SELECT n FROM " + name + " WHERE id = 1"), std::vector<std::string>{"Table" + name.substr(5)});
      Run("UPDATE " + name + " SET n = 'x' WHERE id = 2");
      Run("INSERT INTO " + name + " (id, n) VALUES (" + std::to_string(3 + s) + ", 'y')");
    }
    return double(Work() - before) / statements;
  };
  const double small = perStatement(200), large = perStatement(2000);
  printf("a SELECT, an UPDATE and an INSERT: %.1f steps at 200 tables, %.1f at 2000\n", small, large);
  EXPECT_LE(large, small * 1.25 + 10);
}

}  // namespace sql_table_lookup_costs_test
