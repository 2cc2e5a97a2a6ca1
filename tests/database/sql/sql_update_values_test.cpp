// The values of UPDATE's SET: a bare word that names a column of the table
// would be written as that word where WHERE reads the column, so it is refused
// and no row changes; a bare word naming no column is its own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_update_values_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

class SQLUpdateValuesTest : public BuiltInSQLTest {
 protected:
  void SetUp() override {
    BuiltInSQLTest::SetUp();
    Run("CREATE TABLE p (id integer NOT NULL, price double, cost double, label varchar(20), name varchar(20), "
        "PRIMARY KEY (id))");
    Run("INSERT INTO p (id, price, cost, label, name) VALUES (1, 10, 4, 'x', 'pen')");
    Run("INSERT INTO p (id, price, cost, label, name) VALUES (2, 20, 8, 'y', 'ink')");
  }
  Rows_ All() { return Sel("SELECT id, price, cost, label, name FROM p ORDER BY id"); }
};

TEST_F(SQLUpdateValuesTest, ABareWordNamingAColumnIsRefused) {
  const Rows_ before = All();
  for (const char* sql : {"UPDATE p SET price = cost", "UPDATE p SET label = name", "UPDATE p SET label = NAME",
                          "UPDATE p SET label = [name] WHERE id = 1", "UPDATE p SET label = id WHERE id = 2",
                          "UPDATE p SET price = 5, label = name", "UPDATE p SET label = 'z', price = cost WHERE id = 1",
                          "UPDATE p SET label = label"}) {
    Execute(m_db, sql);
    EXPECT_EQ(ErrorCode(m_db), 201) << sql << ": " << ErrorText(m_db);
    EXPECT_EQ(All(), before) << sql;
  }
}

TEST_F(SQLUpdateValuesTest, OtherValuesAreWrittenAsTheirText) {
  const struct {
    const char* set;  // after "UPDATE p SET ", for row 1
    const char* row;
  } cases[] = {
      {"label = names", "1|10|4|names|pen"},   // a word naming no column is its text
      {"label = cost2", "1|10|4|cost2|pen"},
      {"label = 'name'", "1|10|4|name|pen"},   // quoted, the column's name is a text
      {"label = \"cost\"", "1|10|4|cost|pen"},
      {"label = NULL", "1|10|4||pen"},
      {"price = 7.5, label = pricey", "1|7.5|4|pricey|pen"},
  };
  for (const auto& c : cases) {
    Run(std::string("UPDATE p SET ") + c.set + " WHERE id = 1");
    EXPECT_EQ(Sel("SELECT id, price, cost, label, name FROM p WHERE id = 1"), Rows_{c.row}) << c.set;
  }
  EXPECT_EQ(Sel("SELECT id, price, cost, label, name FROM p WHERE id = 2"), Rows_{"2|20|8|y|ink"});
}

// Only a word is read as a column, as WHERE reads one: a number stays a number
// even where a bracketed name spells it, and the row meets it in WHERE.
TEST_F(SQLUpdateValuesTest, NumbersAreNumbersWhateverTheColumnsAreNamed) {
  Run("CREATE TABLE q (id integer NOT NULL, [5] double, [-2] double, [1e5] double, [&h10] double, [0.5] double, "
      "v double, PRIMARY KEY (id))");
  Run("INSERT INTO q (id, v) VALUES (1, 0)");
  const struct {
    const char* value;
    const char* stored;
  } cases[] = {{"5", "5"}, {"-2", "-2"}, {"1e5", "100000"}, {"&h10", "16"}, {"0.5", "0.5"}};
  for (const auto& c : cases) {
    Run(std::string("UPDATE q SET v = ") + c.value + " WHERE id = 1");
    EXPECT_EQ(Sel("SELECT v FROM q"), Rows_{c.stored}) << c.value;
    EXPECT_EQ(Sel(std::string("SELECT id FROM q WHERE v = ") + c.value), Rows_{"1"}) << c.value;
  }
}

}  // namespace sql_update_values_test
