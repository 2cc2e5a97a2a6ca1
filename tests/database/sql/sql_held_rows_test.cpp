// RecordSets of the built-in engine standing on a row that other statements
// update or delete (SQL, and another RecordSet's edits): each reads the row it
// stands on whole, its long value with its other columns, until it moves.
#include <gtest/gtest.h>

#include <functional>

#include "database/sql/BuiltInSQLTest.h"

namespace sql_held_rows_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

class SQLHeldRowsTest : public BuiltInSQLTest {
 protected:
  // Another RecordSet on row 2 edits its memo (or deletes the row) and closes.
  void ThroughARecordSet(const std::string& memo, bool remove) {
    RuntimeObject* set = Query(m_db, "SELECT id, n, memo FROM m WHERE id = 2");
    ASSERT_NE(set, nullptr);
    if (remove) {
      cursorDeleteRecord(set);
    } else {
      RuntimeObject* field = cursorGetFieldByIndex(set, 3);
      cursorEdit(set);
      Text value(memo);
      cursorFieldStringValueSetter(field, 0, value.s);
      cursorUpdate(set);
      RuntimeUnlockObject(field);
    }
    EXPECT_EQ(ErrorCode(m_db), 0) << ErrorText(m_db);
    RuntimeUnlockObject(set);
  }
};

// Long values of a short chunk and of a list of chunks; each write by another
// statement, then COMMIT for one and ROLLBACK for the other, in turn. The RecordSet reads
// the row it stood on (or, where the commit let the deleted version go, no
// values), then row 3, then back on row 2 (where it is still there): the row
// as it is now.
TEST_F(SQLHeldRowsTest, RecordSetReadsTheRowItStoodOnWhole) {
  struct Write {
    const char* name;
    std::function<void(const std::string& memo)> write;
    std::string after;  // row 2 once committed ("" when gone); "@" stands for the new memo
  };
  const Write writes[] = {
      {"UPDATE of the long value", [&](const std::string& memo) { Run("UPDATE m SET memo = '" + memo + "' WHERE id = 2"); },
       "2|20|@"},
      {"UPDATE of another column, then of both",
       [&](const std::string& memo) {
         Run("UPDATE m SET n = 21 WHERE id = 2");
         Run("UPDATE m SET n = 22, memo = '" + memo + "' WHERE id = 2");
       },
       "2|22|@"},
      {"DELETE", [&](const std::string&) { Run("DELETE FROM m WHERE id = 2"); }, ""},
      {"a RecordSet's edit", [&](const std::string& memo) { ThroughARecordSet(memo, false); }, "2|20|@"},
      {"a RecordSet's delete", [&](const std::string& memo) { ThroughARecordSet(memo, true); }, ""},
  };
  Run("CREATE TABLE m (id integer NOT NULL, n integer, memo long varchar, PRIMARY KEY (id))");
  bool commit = true;
  for (const Write& w : writes) {
    commit = !commit;
    for (size_t length : {size_t(12), size_t(9000)}) {
      commit = !commit;
      SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(length) + " bytes" + (commit ? ", COMMIT" : ", ROLLBACK"));
      const std::string old(length, 'o'), memo(length + 5, 'n');
      Run("DELETE FROM m");
      for (int id = 1; id <= 3; ++id)
        Run("INSERT INTO m (id, n, memo) VALUES (" + std::to_string(id) + ", " + std::to_string(id * 10) + ", '" +
            (id == 2 ? old : "short") + "')");
      databaseCommit(m_db);
      RuntimeObject* set = Query(m_db, "SELECT id, n, memo FROM m");
      ASSERT_NE(set, nullptr);
      cursorMoveNext(set);
      ASSERT_TRUE(CurrentRow(set) == "2|20|" + old);
      w.write(memo);
      EXPECT_TRUE(CurrentRow(set) == "2|20|" + old) << CurrentRow(set).substr(0, 30);
      commit ? databaseCommit(m_db) : databaseRollback(m_db);
      EXPECT_EQ(ErrorCode(m_db), 0) << ErrorText(m_db);
      const std::string read = CurrentRow(set);
      EXPECT_TRUE(read == "2|20|" + old || read == "||") << read.substr(0, 30);
      cursorMoveNext(set);
      EXPECT_EQ(CurrentRow(set), "3|30|short");
      // Back on row 2, where it is still there.
      std::string now = commit ? w.after : "2|20|" + old;
      if (!now.empty() && now.back() == '@') now = now.substr(0, now.size() - 1) + memo;
      if (!now.empty()) {
        CursorMovePrev(set);
        EXPECT_TRUE(CurrentRow(set) == now) << CurrentRow(set).substr(0, 30);
      }
      RuntimeUnlockObject(set);
    }
  }
}


// RecordSets of other shapes, sorted, under a condition on the long value,
// joined, and over a table without key columns, standing on row 2 while an
// UPDATE or DELETE writes it, or the same row of the other table: each reads
// the row it stood on as it was.
TEST_F(SQLHeldRowsTest, RecordSetsOfEveryShapeReadTheirRowWhole) {
  Run("CREATE TABLE m (id integer NOT NULL, n integer, memo long varchar, PRIMARY KEY (id))");
  Run("CREATE TABLE k (x integer, memo long varchar)");
  for (const char* q : {"SELECT id, n, memo FROM m ORDER BY n DESC", "SELECT id, n, memo FROM m WHERE memo LIKE 'o%'",
                        "SELECT m.id, m.n, m.memo FROM m, k WHERE m.id = k.x",
                        "SELECT x, x, memo FROM k"}) {
    for (const char* w : {"UPDATE m SET memo = 'nnnnnnnnnnnnnnnnnnnnn' WHERE id = 2", "DELETE FROM m WHERE id = 2",
                          "UPDATE k SET memo = 'nnnn' WHERE x = 2", "DELETE FROM k WHERE x = 2"}) {
      SCOPED_TRACE(std::string(q) + " / " + w);
      const std::string old(9000, 'o');
      Run("DELETE FROM m");
      Run("DELETE FROM k");
      for (int id = 1; id <= 3; ++id) {
        Run("INSERT INTO m (id, n, memo) VALUES (" + std::to_string(id) + ", " + std::to_string(40 - id * 10) + ", '" + old + "')");
        Run("INSERT INTO k (x, memo) VALUES (" + std::to_string(id) + ", '" + old + "')");
      }
      databaseCommit(m_db);
      RuntimeObject* set = Query(m_db, q);
      ASSERT_NE(set, nullptr);
      std::string before;
      while (CurrentRow(set).compare(0, 2, "2|") != 0 && !cursorEOFGetter(set, 0)) cursorMoveNext(set);
      before = CurrentRow(set);
      ASSERT_EQ(before.substr(0, 2), "2|");
      Run(w);
      const std::string after = CurrentRow(set);
      EXPECT_TRUE(after == before) << after.substr(0, 40);
      databaseRollback(m_db);
      RuntimeUnlockObject(set);
    }
  }
}

}  // namespace sql_held_rows_test
