// What the file format cannot hold is refused where it enters, before anything
// is written: keys and names too long for a branch page to hold two of them
// (the tree would grow past any depth it can be read back at), and columns past
// the 256 a record can name. Everything that fits still goes in, and the table
// reads back whole, committed and after reopening.
#include <algorithm>
#include <string>
#include <vector>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_format_limits_test {

using sql_test_support::BuiltInSQLTest;
using sql_test_support::ErrorCode;
using sql_test_support::Execute;
using sql_test_support::Select;

class SQLFormatLimits : public BuiltInSQLTest {
 protected:
  // The statement's error code, the statement run whatever it answers.
  int32_t Code(const std::string& sql) {
    Execute(m_db, sql);
    return ErrorCode(m_db);
  }
  static std::string Letters(size_t n, char first) {
    std::string s(n, first);
    for (size_t i = 0; i < n; ++i) s[i] = char(first + i % 7);
    return s;
  }
};

// Long keys beside short ones, a few bytes either side of the longest key
// that fits: those that fit go in (many of them, enough for several levels of
// branch pages), the others are refused with 2006 and leave nothing; an update
// that would lengthen a key past the limit is refused and the row keeps its
// key. The table answers all of it, then again after a commit and reopening.
TEST_F(SQLFormatLimits, KeysTooLongForTwoInABranchPageAreRefused) {
  Run("CREATE TABLE t (k varchar, n integer, PRIMARY KEY (k))");
  size_t longest = 0;
  for (size_t length = 4050; length <= 4090; ++length) {
    const int32_t code = Code("INSERT INTO t (k, n) VALUES ('" + Letters(length, 'a') + "', 1)");
    ASSERT_TRUE(code == 0 || code == 2006) << length;
    if (code == 0) {
      if (longest) ASSERT_EQ(longest, length - 1) << "every length up to the longest fits";
      longest = length;
    }
  }
  ASSERT_GT(longest, 4050u);
  ASSERT_LT(longest, 4090u);
  // Many keys of the longest length that fits, between short ones: the tree
  // grows several levels of branch pages of two or three separators.
  for (int i = 0; i < 60; ++i) {
    const std::string key = std::to_string(1000 + i) + Letters(longest - 4, 'h');
    Run("INSERT INTO t (k, n) VALUES ('" + key + "', 2)");
    Run("INSERT INTO t (k, n) VALUES ('" + std::to_string(1000 + i) + "', 3)");
    EXPECT_EQ(Code("INSERT INTO t (k, n) VALUES ('" + key + "x', 4)"), 2006) << i;
  }
  Run("UPDATE t SET k = '1000x' WHERE k = '1000'");
  EXPECT_EQ(Code("UPDATE t SET k = '" + Letters(longest + 1, 'q') + "' WHERE k = '1000x'"), 2006);
  auto check = [&] {
    EXPECT_EQ(Select(m_db, "SELECT count(*) FROM t"), std::vector<std::string>{std::to_string(120 + longest - 4049)});
    EXPECT_EQ(Select(m_db, "SELECT count(*) FROM t WHERE n = 4"), std::vector<std::string>{"0"});
    EXPECT_EQ(Select(m_db, "SELECT n FROM t WHERE k = '1000x'"), std::vector<std::string>{"3"});
    EXPECT_EQ(Select(m_db, "SELECT count(*) FROM t WHERE k >= '1050' AND k < '1051'"), std::vector<std::string>{"2"});
  };
  check();
  Reopen();
  check();
  Run("INSERT INTO t (k, n) VALUES ('after', 5)");
  EXPECT_EQ(Select(m_db, "SELECT n FROM t WHERE k = 'after'"), std::vector<std::string>{"5"});
}

// Table and column names are keys of the catalog: a name too long for it is
// refused by CREATE TABLE and ADD COLUMN, and nothing of the table or column
// is stored; names that fit work, and the file opens again after a commit.
TEST_F(SQLFormatLimits, NamesTooLongForTheCatalogAreRefused) {
  const std::string fits = Letters(3000, 'a'), tooLong = Letters(4100, 'a');
  EXPECT_EQ(Code("CREATE TABLE " + tooLong + " (id integer)"), 2006);
  EXPECT_EQ(Code("CREATE TABLE c (" + tooLong + " integer)"), 2006);
  EXPECT_NE(Code("SELECT * FROM c"), 0);
  Run("CREATE TABLE " + fits + " (id integer, " + fits + "b integer)");
  Run("CREATE TABLE d (id integer)");
  EXPECT_EQ(Code("ALTER TABLE d ADD COLUMN " + tooLong + " integer"), 2006);
  Run("ALTER TABLE d ADD COLUMN " + fits + " integer");
  Run("INSERT INTO d (id, " + fits + ") VALUES (1, 2)");
  Reopen();
  EXPECT_EQ(Select(m_db, "SELECT " + fits + " FROM d"), std::vector<std::string>{"2"});
  Run("INSERT INTO " + fits + " (id, " + fits + "b) VALUES (7, 8)");
  EXPECT_EQ(Select(m_db, "SELECT " + fits + "b FROM " + fits), std::vector<std::string>{"8"});
}

// A record names a column with one byte: 256 columns are made by CREATE TABLE
// and ADD COLUMN alike, the 257th is refused by either, and the last column
// keeps its own values instead of meeting the first's.
TEST_F(SQLFormatLimits, TheTwoHundredAndFiftySeventhColumnIsRefused) {
  auto columns = [](int from, int to) {
    std::string list;
    for (int i = from; i < to; ++i) list += (list.empty() ? "c" : ", c") + std::to_string(i) + " integer";
    return list;
  };
  EXPECT_EQ(Code("CREATE TABLE wide (" + columns(0, 257) + ")"), 2006);
  EXPECT_NE(Code("SELECT * FROM wide"), 0) << "nothing of the refused table is stored";
  Run("CREATE TABLE wide (" + columns(0, 256) + ")");
  Run("CREATE TABLE grown (" + columns(0, 250) + ")");
  for (int i = 250; i < 256; ++i) Run("ALTER TABLE grown ADD COLUMN c" + std::to_string(i) + " varchar");
  EXPECT_EQ(Code("ALTER TABLE grown ADD COLUMN c256 integer"), 2006);
  EXPECT_EQ(Code("ALTER TABLE wide ADD COLUMN c256 integer"), 2006);
  Run("INSERT INTO wide (c0, c255) VALUES (1, 255)");
  Run("INSERT INTO grown (c0, c255) VALUES (1, 'last')");
  Reopen();
  EXPECT_EQ(Select(m_db, "SELECT c0, c255 FROM wide"), std::vector<std::string>{"1|255"});
  EXPECT_EQ(Select(m_db, "SELECT c0, c255 FROM grown"), std::vector<std::string>{"1|last"});
  const std::vector<std::string> rows = Select(m_db, "SELECT * FROM grown");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '|'), 255) << "256 columns";
}

}  // namespace sql_format_limits_test
