// The work of UPDATE statements over the built-in engine, counted by the
// engine's trees (pages entered, entries walked): one row of a key of one, two
// or three columns, updated again and again in one transaction by a statement
// that names its whole key, costs the same each time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/classes/DatabaseObjects.h"
#include "database/engine/UserTables.h"
#include "database/sql/BuiltInSQLTest.h"

namespace sql_update_costs_test {

using sql_test_support::BuiltInSQLTest;

class SQLUpdateCostsTest : public BuiltInSQLTest {
 protected:
  uint64_t Work() {
    auto* db = static_cast<vqdbDatabase*>(reinterpret_cast<DatabaseObject*>(m_db)->handle);
    const vqdbFile::WalkCounts& counts = db->File()->Walked();
    return counts.pages + counts.entries;
  }
};

TEST_F(SQLUpdateCostsTest, UpdatingOneRowOfAWholeKeyCostsTheSameEachTime) {
  struct Key {
    const char* columns;  // the key's columns, as CREATE TABLE names them
    const char* where;    // the updated row's whole key
  };
  const Key keys[] = {
      {"a", "a = 50"},
      {"a, b", "a = 5 AND b = 3"},
      {"a, b, c", "b = 3 AND c = 1 AND a = 5"},
  };
  int table = 0;
  for (const Key& key : keys) {
    SCOPED_TRACE(key.columns);
    // The work of the last of so many updates, in a table of its own.
    auto lastUpdate = [&](int updates) {
      const std::string name = "k" + std::to_string(++table);
      Run("CREATE TABLE " + name + " (a integer NOT NULL, b integer NOT NULL, c integer NOT NULL, s varchar(20), " +
          "PRIMARY KEY (" + key.columns + "))");
      // a = 1 .. 100 when it is the key alone, else a = 1 .. 10 and b = 1 .. 10.
      const bool alone = std::string(key.columns) == "a";
      for (int i = 0; i < 100; ++i)
        Run("INSERT INTO " + name + " (a, b, c, s) VALUES (" + std::to_string(alone ? i + 1 : i / 10 + 1) + ", " +
            std::to_string(i % 10 + 1) + ", 1, 'row')");
      Run("COMMIT");
      uint64_t work = 0;
      for (int i = 0; i < updates; ++i) {
        const uint64_t before = Work();
        Run("UPDATE " + name + " SET s = 'u" + std::to_string(i) + "' WHERE " + key.where);
        work = Work() - before;
      }
      EXPECT_EQ(Sel("SELECT s FROM " + name + " WHERE " + key.where),
                std::vector<std::string>{"u" + std::to_string(updates - 1)});
      Run("COMMIT");
      return work;
    };
    const uint64_t few = lastUpdate(30), many = lastUpdate(300);
    printf("UPDATE of one row of a key of (%s): %llu pages and entries after 30 updates, %llu after 300\n",
           key.columns, static_cast<unsigned long long>(few), static_cast<unsigned long long>(many));
    EXPECT_LT(many, 2 * few) << "after 30 updates and ten times as many";
  }
}

}  // namespace sql_update_costs_test
