// The faults of cursors that a rollback, a refused key change or an update
// through the cursor itself once left behind, each pinned by the case that showed
// it: a cursor whose row a rollback took away has no current row and goes on
// with the row after it; a key change onto a taken key is refused at once, and
// the new key of a waiting change stays held; a cursor open across a rollback
// writes rows with the table's columns of now; an update through a cursor leaves
// it on the new version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"

namespace cursor_faults_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

std::string Id(int id) { return std::to_string(id); }

// A table t (id key, text s) holding the ids, each with s = "row " + id, or a
// text of the given length.
void MakeTable(vqdbDatabase& db, const std::vector<int>& ids, size_t length = 0) {
  db.CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
  for (int id : ids) Insert(db, "t", {{"id", Id(id)}, {"s", length ? std::string(length, 'a') : "row " + Id(id)}});
}

// The cursor's current row, its values joined by "|"; "none" when it has none
// (every column then reads as nothing: no value, type 0).
std::string Current(vqdbCursor& cursor) {
  std::string row;
  bool any = false, none = true;
  for (size_t i = 0; i < cursor.columns.size(); ++i) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(cursor, int32_t(i), &data, &type, &length);
    any = any || data || type;
    none = none && !data && type == 0 && length == 0 && vqdbCursorType(cursor, int32_t(i)) == 0;
    row += (i ? "|" : "") + (data ? Render(data, type, length) : std::string("NULL"));
    vqdbCursorRelease(cursor);
  }
  if (!any) return none ? "none" : "neither a row nor none";
  return row;
}

// The first column of each row, shortened: long texts as their length.
std::string Brief(const std::string& row) {
  size_t bar = row.find('|');
  if (bar == std::string::npos || row.size() - bar < 40) return row;
  return row.substr(0, bar) + "|" + std::to_string(row.size() - bar - 1) + " bytes";
}

std::vector<std::string> Briefly(std::vector<std::string> rows) {
  for (std::string& row : rows) row = Brief(row);
  return rows;
}

std::unique_ptr<vqdbCursor> WalkTo(vqdbDatabase& db, const std::string& table, const std::string& id,
                                   std::vector<std::string> columns = {"id", "s"}) {
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, table, columns, nullptr);
  EXPECT_TRUE(cursor) << db.LastErrorText();
  if (!cursor) return nullptr;
  while (vqdbCursorStep(*cursor)) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(*cursor, 0, &data, &type, &length);
    bool here = data && Render(data, type, length) == id;
    vqdbCursorRelease(*cursor);
    if (here) return cursor;
  }
  ADD_FAILURE() << "no row " << id;
  return nullptr;
}

class CursorFaultsTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path("f.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
  }
  void Commit() {
    vqdbCommit(m_db.get());
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  void Rollback() {
    vqdbRollback(m_db.get());
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  // Every write through the cursor is refused with an error and changes nothing.
  void ExpectWritesRefused(vqdbCursor& cursor, const std::string& table = "t") {
    std::vector<std::string> before = Select(*m_db, table, {"*"});
    EXPECT_FALSE(vqdbDeleteRow(cursor));
    EXPECT_EQ(m_db->LastErrorCode(), 2001);
    EXPECT_EQ(m_db->LastErrorText(), "No current row: a rollback took it away");
    EXPECT_FALSE(vqdbUpdateRow(cursor, {{1, "changed"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2001);
    EXPECT_FALSE(vqdbUpdateRow(cursor, {{0, "99"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2001);
    EXPECT_EQ(Select(*m_db, table, {"*"}), before);
  }
  std::unique_ptr<vqdbDatabase> m_db;
};

// ---- a cursor whose row a rollback took away ----

// A set on an uncommitted row 15 between committed 10, 20 and 30: after the
// rollback it has no current row (it once read 20 and deleted or rewrote it), and
// its next step returns 20: the row that followed the vanished one, not skipped.
TEST_F(CursorFaultsTest, RollbackOfItsRowLeavesTheCursorWithoutARow) {
  MakeTable(*m_db, {10, 20, 30});
  Commit();
  Insert(*m_db, "t", {{"id", "15"}, {"s", "row 15"}});
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "15");
  ASSERT_TRUE(walk);
  EXPECT_EQ(Current(*walk), "15|row 15");
  Rollback();
  EXPECT_EQ(Current(*walk), "none");
  ExpectWritesRefused(*walk);
  EXPECT_EQ(Current(*walk), "none");
  EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"20|row 20", "30|row 30"}));
  walk.reset();
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"10|row 10", "20|row 20", "30|row 30"}));
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// A cursor on a row the rolled-back transaction inserted (its first insert, or
// a later one) tells that the rollback took the row itself away, so that a row
// given its key afterwards is another row, and writes to neither; one on a row
// the transaction only updated does not: the row is back as it was.
TEST_F(CursorFaultsTest, ARowTheRollbackTookAwayIsToldApartFromARowOfItsKeyAfter) {
  const struct {
    const char* what;
    bool insertFirst;  // another row inserted before the row, in the transaction
    bool updated;      // the row was committed, and only updated in the transaction
    bool taken;
  } cases[] = {
      {"inserted first", false, false, true},
      {"inserted after another", true, false, true},
      {"updated", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vqdbError error;
    m_db = vqdbCreateDatabase(Path(std::string(c.what) + ".vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
    MakeTable(*m_db, {10, 20, 30});
    if (c.updated) Insert(*m_db, "t", {{"id", "15"}, {"s", "row 15"}});
    Commit();
    if (c.insertFirst) Insert(*m_db, "t", {{"id", "12"}, {"s", "row 12"}});
    std::unique_ptr<vqdbCursor> walk;
    if (c.updated) {
      walk = WalkTo(*m_db, "t", "15");
      ASSERT_TRUE(walk && vqdbUpdateRow(*walk, {{1, "changed"}})) << m_db->LastErrorText();
    } else {
      Insert(*m_db, "t", {{"id", "15"}, {"s", "row 15"}});
      walk = WalkTo(*m_db, "t", "15");
    }
    ASSERT_TRUE(walk);
    Rollback();
    if (c.taken) Insert(*m_db, "t", {{"id", "15"}, {"s", "another"}});
    EXPECT_EQ(walk->table->RowTakenByRollback(), c.taken);
    if (c.taken) {
      ExpectWritesRefused(*walk);
      EXPECT_EQ(Select(*m_db, "t", {"*"}),
                (std::vector<std::string>{"10|row 10", "15|another", "20|row 20", "30|row 30"}));
    }
    walk.reset();
    ASSERT_TRUE(m_db->Close());
  }
}

// The same where the rows around lie on other pages (the vanished row alone on
// its leaf's edge), where rows come in after the rollback between the vanished
// row and the next one (the walk visits them: they lie ahead of where it was),
// and where the vanished row was the last.
TEST_F(CursorFaultsTest, AfterItsRowVanishedTheWalkGoesOnFromItsPlace) {
  // 300-byte rows: about 26 a leaf.
  std::vector<int> ids;
  for (int id = 0; id < 2000; id += 20) ids.push_back(id);
  MakeTable(*m_db, ids, 300);
  Commit();
  for (int id : {10, 510, 1990}) Insert(*m_db, "t", {{"id", Id(id)}, {"s", "new"}});
  std::unique_ptr<vqdbCursor> first = WalkTo(*m_db, "t", "10");
  std::unique_ptr<vqdbCursor> middle = WalkTo(*m_db, "t", "510");
  std::unique_ptr<vqdbCursor> last = WalkTo(*m_db, "t", "1990");
  ASSERT_TRUE(first && middle && last);
  Rollback();
  for (vqdbCursor* c : {first.get(), middle.get(), last.get()}) EXPECT_EQ(Current(*c), "none");
  // Rows that come in after the rollback: some ahead of the vanished ones, one
  // behind the middle cursor.
  for (int id : {15, 505, 515, 1995}) Insert(*m_db, "t", {{"id", Id(id)}, {"s", "after"}});
  ASSERT_TRUE(vqdbCursorStep(*first));
  EXPECT_EQ(Current(*first), "15|after");
  ASSERT_TRUE(vqdbCursorStep(*first));
  EXPECT_EQ(Brief(Current(*first)), "20|300 bytes");
  std::vector<std::string> rest = Briefly(Rows(*middle));
  ASSERT_GE(rest.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + 3),
            (std::vector<std::string>{"515|after", "520|300 bytes", "540|300 bytes"}));
  EXPECT_EQ(rest.size(), 2u + 74u);  // 515, 520 ... 1980, 1995
  EXPECT_EQ(Rows(*last), std::vector<std::string>{"1995|after"});
  first.reset();
  middle.reset();
  last.reset();
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// The cursor's own update of a committed row split its page, and the rollback
// takes that new version away: the old version is back, the cursor has no row,
// and it goes on with the row after it.
TEST_F(CursorFaultsTest, RollbackOfItsOwnUpdateAfterASplitLeavesItWithoutARow) {
  std::vector<int> ids;
  for (int id = 1; id <= 12; ++id) ids.push_back(id);
  MakeTable(*m_db, ids, 1900);  // four a leaf
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "6");
  ASSERT_TRUE(walk);
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, std::string(5000, 'n')}})) << m_db->LastErrorText();
  EXPECT_EQ(Brief(Current(*walk)), "6|5000 bytes");
  Rollback();
  EXPECT_EQ(Current(*walk), "none");
  ExpectWritesRefused(*walk);
  std::vector<std::string> rest = Briefly(Rows(*walk));
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.front(), "7|1900 bytes");
  EXPECT_EQ(rest.size(), 6u);
  walk.reset();
  EXPECT_EQ(Brief(Select(*m_db, "t", {"id", "s"}, Leaf(0, "id", "6")).at(0)), "6|1900 bytes");
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// A rollback that keeps the cursor's row keeps the cursor on it, with its writes.
TEST_F(CursorFaultsTest, RollbackThatKeepsItsRowKeepsTheCursorOnIt) {
  MakeTable(*m_db, {10, 20, 30});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "20");
  ASSERT_TRUE(walk);
  Insert(*m_db, "t", {{"id", "25"}, {"s", "rolled back"}});
  ASSERT_TRUE(vqdbDeleteRow(*walk));
  Rollback();
  EXPECT_EQ(Current(*walk), "20|row 20");
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, "kept"}})) << m_db->LastErrorText();
  EXPECT_EQ(Current(*walk), "20|kept");
  EXPECT_EQ(Rows(*walk), std::vector<std::string>{"30|row 30"});
}

// ---- key changes onto taken keys ----

// Change 10 to 30 (taken), then insert a new 10 and commit: once the file held
// two rows of key 10. The change is refused at once, the row unchanged.
TEST_F(CursorFaultsTest, KeyChangeOntoATakenKeyIsRefusedAtOnce) {
  MakeTable(*m_db, {10, 20, 30});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "10");
  ASSERT_TRUE(walk);
  EXPECT_FALSE(vqdbUpdateRow(*walk, {{0, "30"}, {1, "moved"}}));
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  EXPECT_EQ(m_db->LastErrorText(), "Insert failed: primary key violation");
  EXPECT_EQ(Current(*walk), "10|row 10");
  vqdbAddRecord(*m_db, "t", {{"id", "10"}, {"s", "twin"}});
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  vqdbCommit(m_db.get());
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  // The row is still the cursor's to change.
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, "changed"}})) << m_db->LastErrorText();
  EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"20|row 20", "30|row 30"}));
  walk.reset();
  const std::vector<std::string> want = {"10|changed", "20|row 20", "30|row 30"};
  EXPECT_EQ(Select(*m_db, "t", {"*"}), want);
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
  vqdbError error;
  m_db = vqdbOpenDatabase(Path("f.vdb"), error);
  ASSERT_TRUE(m_db) << error.message;
  EXPECT_EQ(Select(*m_db, "t", {"*"}), want);
}

// While a key change waits for its cursor's end, its new key is held, as if the
// row were there already: an insert of it, or another change onto it, is
// refused with 2005. Its old key is free, as if the row had gone. At the commit
// the change goes in, and no key is live twice.
TEST_F(CursorFaultsTest, AWaitingKeyChangeHoldsItsNewKey) {
  MakeTable(*m_db, {10, 20, 30});
  m_db->CreateTable("u", {{"id", kTypeLong, false}}, {0});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "10");
  ASSERT_TRUE(walk);
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, "35"}})) << m_db->LastErrorText();
  vqdbAddRecord(*m_db, "t", {{"id", "35"}, {"s", "taken?"}});
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  // Another table's keys are its own.
  Insert(*m_db, "u", {{"id", "35"}});
  {
    std::unique_ptr<vqdbCursor> other = WalkTo(*m_db, "t", "20");
    ASSERT_TRUE(other);
    EXPECT_FALSE(vqdbUpdateRow(*other, {{0, "35"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2005);
    EXPECT_EQ(Current(*other), "20|row 20");
    // The old key is free: another row's change may take it, and then holds it.
    ASSERT_TRUE(vqdbUpdateRow(*other, {{0, "10"}})) << m_db->LastErrorText();
    vqdbAddRecord(*m_db, "t", {{"id", "10"}, {"s", "taken?"}});
    EXPECT_EQ(m_db->LastErrorCode(), 2005);
    std::unique_ptr<vqdbCursor> third = WalkTo(*m_db, "t", "30");
    ASSERT_TRUE(third);
    EXPECT_FALSE(vqdbUpdateRow(*third, {{0, "10"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2005);
  }
  // The other cursor has ended: its change is in.
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"10|row 20", "30|row 30"}));
  Commit();
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"10|row 20", "30|row 30", "35|row 10"}));
  // The walk passes over the row it moved.
  EXPECT_EQ(Rows(*walk), std::vector<std::string>{"30|row 30"});
  walk.reset();
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// Keys shifted down through a walk in key order (as UPDATE t SET id = id - 1
// does) each take the key the row before freed; shifted up, the first change
// meets the next row's live key and is refused at once.
TEST_F(CursorFaultsTest, KeysShiftDownThroughAWalkAndUpIsRefused) {
  MakeTable(*m_db, {2, 3, 4});
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
  ASSERT_TRUE(walk);
  while (vqdbCursorStep(*walk)) {
    int id = std::stoi(Current(*walk));
    ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, Id(id - 1)}})) << id << ": " << m_db->LastErrorText();
  }
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  walk.reset();
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"1|row 2", "2|row 3", "3|row 4"}));
  walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
  ASSERT_TRUE(walk && vqdbCursorStep(*walk));
  EXPECT_FALSE(vqdbUpdateRow(*walk, {{0, "2"}}));
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  walk.reset();
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"1|row 2", "2|row 3", "3|row 4"}));
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// A rollback drops the waiting change: its keys are free again, and the row is
// back at its old key.
TEST_F(CursorFaultsTest, RollbackFreesTheKeysOfAWaitingChange) {
  MakeTable(*m_db, {10, 20});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "10");
  ASSERT_TRUE(walk);
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, "15"}}));
  Rollback();
  Insert(*m_db, "t", {{"id", "15"}, {"s", "free"}});
  walk.reset();
  EXPECT_EQ(Select(*m_db, "t", {"*"}), (std::vector<std::string>{"10|row 10", "15|free", "20|row 20"}));
}

// ---- a cursor open across a rollback ----

// After a rollback and a new column, an update through a cursor opened before
// them writes the row with the new column: its value stays (it was once written
// from the old column list and lost).
TEST_F(CursorFaultsTest, CursorOpenAcrossARollbackWritesTheTablesColumnsOfNow) {
  MakeTable(*m_db, {10, 20});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "10");
  ASSERT_TRUE(walk);
  Insert(*m_db, "t", {{"id", "15"}, {"s", "rolled back"}});
  Rollback();
  m_db->AddTableColumn("t", {"more", kTypeText, true});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  Insert(*m_db, "t", {{"id", "30"}, {"s", "row 30"}, {"more", "thirty"}});
  {
    std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(*m_db, "t", {"more"}, Leaf(0, "id", "20"));
    ASSERT_TRUE(other && vqdbCursorStep(*other));
    ASSERT_TRUE(vqdbUpdateRow(*other, {{0, "twenty"}})) << m_db->LastErrorText();
  }
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, "changed 10"}})) << m_db->LastErrorText();
  for (const char* id : {"20", "30"}) {
    ASSERT_TRUE(vqdbCursorStep(*walk));
    EXPECT_EQ(Current(*walk), std::string(id) + "|row " + id);
    ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, std::string("changed ") + id}})) << m_db->LastErrorText();
  }
  walk.reset();
  EXPECT_EQ(Select(*m_db, "t", {"id", "s", "more"}),
            (std::vector<std::string>{"10|changed 10|NULL", "20|changed 20|twenty", "30|changed 30|thirty"}));
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// A cursor on a table that the rollback took away writes nothing.
TEST_F(CursorFaultsTest, CursorOnATableRolledBackWritesNothing) {
  Commit();
  MakeTable(*m_db, {10, 20});
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "10");
  ASSERT_TRUE(walk);
  Rollback();
  EXPECT_EQ(Current(*walk), "none");
  EXPECT_FALSE(vqdbUpdateRow(*walk, {{1, "changed"}}));
  EXPECT_NE(m_db->LastErrorCode(), 0);
  EXPECT_FALSE(vqdbDeleteRow(*walk));
  EXPECT_FALSE(vqdbCursorStep(*walk));
}

// A column added in the transaction a rollback takes away, then a column added
// after it that takes its number: a cursor opened in between reads the gone
// column as nothing, never the new one, a write to it is refused naming it (and
// writes nothing anywhere), and a condition over it meets no value either.
TEST_F(CursorFaultsTest, ColumnGoneWithARollbackIsNeverAnotherColumn) {
  MakeTable(*m_db, {10, 20});
  Commit();
  m_db->AddTableColumn("t", {"note", kTypeText, true});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  std::unique_ptr<vqdbCursor> all = vqdbOpenTableCursor(*m_db, "t", {"*"}, nullptr);  // id, note, s
  std::unique_ptr<vqdbCursor> noted = vqdbOpenTableCursor(*m_db, "t", {"id"}, Leaf(0, "note", "hidden"));
  std::unique_ptr<vqdbCursor> nulls = vqdbOpenTableCursor(*m_db, "t", {"id"}, Leaf(8, "note"));
  ASSERT_TRUE(all && noted && nulls && vqdbCursorStep(*all));
  EXPECT_EQ(Current(*all), "10|NULL|row 10");
  Rollback();
  auto expectNoteRefused = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(vqdbUpdateRow(*all, {{1, "written"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2003);
    EXPECT_EQ(m_db->LastErrorText(), "Unknown column note");
  };
  expectNoteRefused("before another column takes its number");
  m_db->AddTableColumn("t", {"secret", kTypeText, true});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  Insert(*m_db, "t", {{"id", "30"}, {"s", "row 30"}, {"secret", "hidden"}});
  ASSERT_TRUE(vqdbCursorStep(*all) && vqdbCursorStep(*all));
  EXPECT_EQ(Current(*all), "30|NULL|row 30");
  expectNoteRefused("with another column of its number");
  // The columns still there are written as ever.
  ASSERT_TRUE(vqdbUpdateRow(*all, {{2, "changed"}})) << m_db->LastErrorText();
  EXPECT_EQ(Current(*all), "30|NULL|changed");
  EXPECT_EQ(Rows(*noted), std::vector<std::string>{});
  EXPECT_EQ(Rows(*nulls), (std::vector<std::string>{"10", "20", "30"}));
  all.reset();
  EXPECT_EQ(Select(*m_db, "t", {"id", "s", "secret"}),
            (std::vector<std::string>{"10|row 10|NULL", "20|row 20|NULL", "30|changed|hidden"}));
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// ---- updates through the cursor ----

// After an update of a row's other columns the cursor stands on the new version:
// it reads it, updates it again and deletes it; the walk meets every row once.
// In place, where the update splits the page, with long values, and in a table
// without key columns (whose rows keep their place).
TEST_F(CursorFaultsTest, UpdateLeavesTheCursorOnTheNewVersion) {
  struct Case {
    const char* name;
    std::vector<vqdbNewColumn> columns;
    std::vector<uint8_t> key;
    size_t length;       // of the rows' texts
    size_t newLength;    // of the updated text
  };
  const Case cases[] = {
      {"in place", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0}, 10, 12},
      {"splitting its page", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0}, 1900, 6000},
      {"long values", {{"id", kTypeLong, false}, {"s", kTypeLongText}}, {0}, 9000, 13000},
      {"without key columns", {{"id", kTypeLong, false}, {"s", kTypeText}}, {}, 1900, 5000},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string table = "u" + Id(round++);
    m_db->CreateTable(table, c.columns, c.key);
    ASSERT_EQ(m_db->LastErrorCode(), 0);
    for (int id = 1; id <= 9; ++id) Insert(*m_db, table, {{"id", Id(id)}, {"s", std::string(c.length, 'a')}});
    Commit();
    std::vector<std::string> order = Select(*m_db, table, {"id"});
    ASSERT_EQ(order.size(), 9u);
    std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, table, {"id", "s"}, nullptr);
    ASSERT_TRUE(walk);
    std::vector<std::string> met;
    while (vqdbCursorStep(*walk)) {
      std::string id = Current(*walk).substr(0, Current(*walk).find('|'));
      met.push_back(id);
      const std::string first(c.newLength, 'b'), second(c.newLength / 2, 'c');
      ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, first}})) << m_db->LastErrorText();
      EXPECT_EQ(Current(*walk), id + "|" + first);
      ASSERT_TRUE(vqdbUpdateRow(*walk, {{1, second}})) << m_db->LastErrorText();
      EXPECT_EQ(Current(*walk), id + "|" + second);
      if (id == "5") {
        EXPECT_TRUE(vqdbDeleteRow(*walk)) << m_db->LastErrorText();
      }
    }
    EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    EXPECT_EQ(met, order);
    walk.reset();
    std::vector<std::string> want;
    for (const std::string& id : order)
      if (id != "5") want.push_back(id + "|" + std::string(c.newLength / 2, 'c'));
    EXPECT_EQ(Select(*m_db, table, {"id", "s"}), want);
    Commit();
    EXPECT_EQ(Select(*m_db, table, {"id", "s"}), want);
  }
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("f.vdb")}), "");
}

// Another cursor on the row an update replaced (or a delete took) stays on the
// old version: it reads it, and its writes are refused with an error that says
// why, the table untouched. So is a second delete through the cursor that
// deleted its row.
TEST_F(CursorFaultsTest, AnotherCursorStaysOnTheOldVersion) {
  const std::string byAnother = "The current row was changed or deleted by another cursor";
  struct Case {
    const char* name;
    bool update;  // else a delete through the first cursor
    std::vector<std::string> after;
  };
  for (const Case& c : {Case{"replaced", true, {"10|row 10", "20|new", "30|row 30"}},
                        Case{"deleted", false, {"10|row 10", "30|row 30"}}}) {
    SCOPED_TRACE(c.name);
    m_db.reset();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path(std::string(c.name) + ".vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
    MakeTable(*m_db, {10, 20, 30});
    std::unique_ptr<vqdbCursor> first = WalkTo(*m_db, "t", "20");
    std::unique_ptr<vqdbCursor> second = WalkTo(*m_db, "t", "20");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(c.update ? vqdbUpdateRow(*first, {{1, "new"}}) : vqdbDeleteRow(*first));
    EXPECT_EQ(Current(*second), "20|row 20");
    EXPECT_FALSE(vqdbDeleteRow(*second));
    EXPECT_EQ(m_db->LastErrorCode(), 2001);
    EXPECT_EQ(m_db->LastErrorText(), byAnother);
    EXPECT_FALSE(vqdbUpdateRow(*second, {{1, "lost"}}));
    EXPECT_EQ(m_db->LastErrorCode(), 2001);
    EXPECT_EQ(m_db->LastErrorText(), byAnother);
    if (!c.update) {
      EXPECT_FALSE(vqdbDeleteRow(*first));
      EXPECT_EQ(m_db->LastErrorCode(), 2001);
      EXPECT_EQ(m_db->LastErrorText(), "The current row was deleted through this cursor");
    }
    EXPECT_EQ(Select(*m_db, "t", {"*"}), c.after);
    EXPECT_EQ(Rows(*second), std::vector<std::string>{"30|row 30"});
    EXPECT_EQ(Rows(*first), std::vector<std::string>{"30|row 30"});
    EXPECT_EQ(Select(*m_db, "t", {"*"}), c.after);
  }
}

// A cursor whose row another cursor deleted and committed, and whose page then
// shed the deleted row (loaded again after a rollback let go of it): the cursor
// has no current row, and the refusal does not blame the rollback, which took
// nothing of it.
TEST_F(CursorFaultsTest, RowSweptFromItsPageLeavesNoRowAndNoRollbackToBlame) {
  MakeTable(*m_db, {10, 20, 30});
  m_db->CreateTable("u", {{"id", kTypeLong, false}}, {0});
  Commit();
  std::unique_ptr<vqdbCursor> walk = WalkTo(*m_db, "t", "20");
  ASSERT_TRUE(walk);
  {
    std::unique_ptr<vqdbCursor> other = WalkTo(*m_db, "t", "20");
    ASSERT_TRUE(other && vqdbDeleteRow(*other)) << m_db->LastErrorText();
  }
  Commit();
  // The rollback lets go of every page; a load of the leaf inside a
  // transaction sheds the deleted row.
  Insert(*m_db, "t", {{"id", "50"}, {"s", "rolled back"}});
  Rollback();
  Insert(*m_db, "u", {{"id", "1"}});
  Insert(*m_db, "t", {{"id", "40"}, {"s", "row 40"}});
  EXPECT_EQ(Current(*walk), "none");
  EXPECT_FALSE(vqdbDeleteRow(*walk));
  EXPECT_EQ(m_db->LastErrorCode(), 2001);
  EXPECT_EQ(m_db->LastErrorText(), "No current row: it was deleted");
  EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"30|row 30", "40|row 40"}));
}

}  // namespace cursor_faults_test
