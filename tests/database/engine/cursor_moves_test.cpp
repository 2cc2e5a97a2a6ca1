// Moves of the built-in engine's cursors followed by steps: a walk narrowed to a
// run of keys (the whole key, or its leading columns) or not narrowed at all,
// moved every way a walk moves (a step, a step back, its path found again after
// another cursor's write, an update of its own row) and stepped on, returns
// what a plain walk over the accepted rows in key order returns. And a step
// back from a row another cursor replaced lands on the row before it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineTables.h"

namespace cursor_moves_test {

using namespace engine_tables;

// The cursor's current row, its values joined by "|".
std::string Row(vqdbCursor& cursor) {
  std::string row;
  for (size_t i = 0; i < cursor.columns.size(); ++i) row += (i ? "|" : "") + ColumnText(cursor, int32_t(i));
  return row;
}

class CursorMovesTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path("moves.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
    // One key column; a key of two columns.
    m_db->CreateTable("one", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
    m_db->CreateTable("two", {{"a", kTypeLong, false}, {"b", kTypeShort, false}, {"s", kTypeText}}, {0, 1});
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    for (int id = 1; id <= 5; ++id) Insert(*m_db, "one", {{"id", std::to_string(id)}, {"s", "v"}});
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b)
        Insert(*m_db, "two", {{"a", std::to_string(a)}, {"b", std::to_string(b)}, {"s", "v"}});
  }
  std::unique_ptr<vqdbDatabase> m_db;
};

// The moves, each followed by the model's answer: S a step, B a step back, R
// another cursor's insert beside the walk (which makes it find its path again
// from the root on its next use), U an update of its own row that keeps the key.
// A step back that finds no row leaves the walk before its first row, where it
// reads nothing and its update is refused, whatever entry its tree cursor
// stands on (one before the run of a narrowed walk, or the table's first).
TEST_F(CursorMovesTest, EveryMoveFollowedByAStepAgreesWithAWalkInKeyOrder) {
  struct Walk {
    const char* name;
    const char* table;
    std::function<std::unique_ptr<vqdbConditionNode>()> condition;
    std::vector<std::string> rows;  // the first column of the rows it accepts, in key order
  };
  const Walk walks[] = {
      {"the whole key of one column", "one", [] { return Leaf(0, "id", "3"); }, {"3"}},
      {"the whole key of two columns", "two",
       [] { return Join(64, Leaf(0, "b", "2"), Leaf(0, "a", "2")); }, {"2"}},
      {"the first of two key columns", "two", [] { return Leaf(0, "a", "2"); }, {"2", "2", "2"}},
      {"the whole key and a column that rejects its row", "one",
       [] { return Join(64, Leaf(0, "id", "3"), Leaf(8, "s")); }, {}},
      {"no key column", "one", [] { return Leaf(9, "s"); }, {"1", "2", "3", "4", "5"}},
  };
  const char kMoves[] = "SBRU";
  int inserted = 100;
  // The first step (the interface makes the first row current at once), every
  // sequence of up to four moves, then two steps.
  std::vector<std::string> sequences = {""};
  for (size_t from = 0; sequences[from].size() < 4; ++from)
    for (const char move : std::string(kMoves)) sequences.push_back(sequences[from] + move);
  for (const Walk& walk : walks) {
    for (const std::string& moves : sequences) {
      SCOPED_TRACE(std::string(walk.name) + ", moves S" + moves + "SS");
      std::unique_ptr<vqdbCursor> cursor =
          vqdbOpenTableCursor(*m_db, walk.table, {"*"}, walk.condition());
      ASSERT_TRUE(cursor) << m_db->LastErrorText();
      const int n = int(walk.rows.size());
      int at = -1;  // the model: -1 before the first row, n once ended
      for (const char move : "S" + moves + "SS") {
        bool moved = false, want = false;
        switch (move) {
          case 'S':
            moved = vqdbCursorStep(*cursor);
            if (at < n) ++at;
            want = at < n;
            break;
          case 'B':
            moved = vqdbCursorStepBack(*cursor);
            // An ended walk has let go of its table; with no row before, the
            // walk stands before its first row.
            want = at > 0 && at < n;
            if (at >= 0 && at < n) at = want ? at - 1 : -1;
            break;
          case 'R':
            if (std::string(walk.table) == "one") {
              Insert(*m_db, "one", {{"id", std::to_string(++inserted)}});
            } else {
              Insert(*m_db, "two", {{"a", std::to_string(++inserted)}, {"b", "1"}});
            }
            continue;
          case 'U':
            moved = vqdbUpdateRow(*cursor, {{int32_t(walk.table == std::string("one") ? 1 : 2), "u"}});
            want = at >= 0 && at < n;
            // Refused without a row (2001), silently once the walk ended.
            EXPECT_EQ(m_db->LastErrorCode(), want || at == n ? 0 : 2001) << m_db->LastErrorText();
            m_db->ClearError();
            break;
        }
        ASSERT_EQ(moved, want) << "move " << move << " with the model at " << at;
        const std::string read = FirstColumn(*cursor);
        EXPECT_EQ(read, at >= 0 && at < n ? walk.rows[size_t(at)] : "none") << "after move " << move;
      }
      EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    }
  }
}

// A cursor stepping back from a row that another cursor has just replaced (the
// new version lies in front of its own, at the same key) lands on the row
// before, and steps on from there over the new version.
TEST_F(CursorMovesTest, AStepBackPassesTheVersionAnotherCursorPutInFront) {
  struct Case {
    const char* table;
    std::vector<std::string> columns;
    int edited;  // the result column the other cursor writes
    std::string before, replaced, after;
  };
  const Case cases[] = {
      {"one", {"id", "s"}, 1, "1|v", "2|v", "3|v"},
      {"two", {"a", "b", "s"}, 2, "1|1|v", "1|2|v", "1|3|v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, c.table, c.columns, nullptr);
    std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(*m_db, c.table, c.columns, nullptr);
    ASSERT_TRUE(walk && other);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(vqdbCursorStep(*walk) && vqdbCursorStep(*other));
    ASSERT_EQ(Row(*walk), c.replaced);
    ASSERT_TRUE(vqdbUpdateRow(*other, {{c.edited, "new"}})) << m_db->LastErrorText();
    ASSERT_TRUE(vqdbCursorStepBack(*walk));
    EXPECT_EQ(Row(*walk), c.before);
    ASSERT_TRUE(vqdbCursorStep(*walk));
    EXPECT_EQ(Row(*walk), c.replaced.substr(0, c.replaced.size() - 1) + "new");
    ASSERT_TRUE(vqdbCursorStep(*walk));
    EXPECT_EQ(Row(*walk), c.after);
  }
}

}  // namespace cursor_moves_test
