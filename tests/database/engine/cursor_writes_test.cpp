// Cursors of the built-in engine while other writes, commits, rollbacks and the
// close happen: a walk stays on its row whatever else changes the pages it stands
// on (and the catalog above it), a rollback re-seats it, a key changed through it
// is kept by the next commit, and long values of any length read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace cursor_writes_test {

using namespace engine_tables;
using database_test_support::CheckFiles;
using memory_files::MemoryFileSystem;

std::string Id(int id) { return std::to_string(id); }

// A table t (id key, text s) holding the ids.
void MakeTable(vqdbDatabase& db, const std::vector<int>& ids) {
  db.CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
  for (int id : ids) Insert(db, "t", {{"id", Id(id)}, {"s", "row " + Id(id)}});
}

std::vector<std::string> Ids(vqdbDatabase& db) { return Select(db, "t", {"id"}); }

// Steps the cursor onto the row whose first column reads the value.
void StepTo(vqdbCursor& cursor, const std::string& value) {
  while (vqdbCursorStep(cursor))
    if (FirstColumn(cursor) == value) return;
  FAIL() << "no row " << value;
}

// Changes the key of one row through a cursor of its own, which then ends.
void MoveKey(vqdbDatabase& db, int from, int to) {
  std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(db, "t", {"id"}, Leaf(0, "id", Id(from)));
  ASSERT_TRUE(other && vqdbCursorStep(*other));
  ASSERT_TRUE(vqdbUpdateRow(*other, {{0, Id(to)}})) << db.LastErrorText();
}

class CursorWritesTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path("c.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
  }
  // The rows of the blob table: a list and the chunks of each long value.
  size_t BlobRows() {
    size_t rows = 0;
    auto blobs = m_db->File()->OpenTableCursor("sys$blob", nullptr, nullptr, 0);
    EXPECT_TRUE(blobs);
    while (blobs && blobs->NextMatch()) ++rows;
    return rows;
  }
  std::unique_ptr<vqdbDatabase> m_db;
};

// A walk stands on 30 of 10..60 while another cursor or the table writes; it must
// still read 30, delete 30 (not a neighbour), and go on in key order: rows
// inserted ahead of it are visited, rows inserted behind it are not.
TEST_F(CursorWritesTest, WalkStaysOnItsRowWhileOthersWrite) {
  struct Case {
    const char* name;
    std::function<void(vqdbDatabase&)> write;
    bool deletes;  // the walk's own delete of 30 succeeds
    std::vector<std::string> rest;
    std::vector<std::string> after;  // the table afterwards, when not the ids below
  };
  const std::vector<std::string> kept = {"10", "20", "40", "50", "60"};
  auto add = [](int id, size_t length) {
    return [=](vqdbDatabase& db) { Insert(db, "t", {{"id", Id(id)}, {"s", std::string(length, 'x')}}); };
  };
  const Case cases[] = {
      {"insert behind", add(5, 3), true, {"40", "50", "60"}, {"5", "10", "20", "40", "50", "60"}},
      {"insert behind, a longer row", add(1, 3000), true, {"40", "50", "60"}, {"1", "10", "20", "40", "50", "60"}},
      {"insert just ahead", add(31, 3), true, {"31", "40", "50", "60"}, {"10", "20", "31", "40", "50", "60"}},
      {"insert at its key (refused)",
       [](vqdbDatabase& db) {
         vqdbAddRecord(db, "t", {{"id", "30"}, {"s", "twin"}});
         EXPECT_EQ(db.LastErrorCode(), 2005);
       },
       true, {"40", "50", "60"}, kept},
      {"rows behind split the root",
       [](vqdbDatabase& db) {
         for (int id = -1; id >= -300; --id) Insert(db, "t", {{"id", Id(id)}, {"s", std::string(90, 'b')}});
       },
       true, {"40", "50", "60"}, {}},
      {"delete of its row elsewhere",
       [](vqdbDatabase& db) {
         std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(db, "t", {"id"}, Leaf(0, "id", "30"));
         ASSERT_TRUE(other && vqdbCursorStep(*other) && vqdbDeleteRow(*other));
       },
       false, {"40", "50", "60"}, kept},
      {"delete ahead elsewhere",
       [](vqdbDatabase& db) {
         std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(db, "t", {"id"}, Leaf(0, "id", "40"));
         ASSERT_TRUE(other && vqdbCursorStep(*other) && vqdbDeleteRow(*other));
       },
       true, {"50", "60"}, {"10", "20", "50", "60"}},
      {"key moved from behind to ahead", [](vqdbDatabase& db) { MoveKey(db, 20, 55); }, true,
       {"40", "50", "55", "60"}, {"10", "40", "50", "55", "60"}},
      {"key moved from ahead to behind", [](vqdbDatabase& db) { MoveKey(db, 50, 15); }, true, {"40", "60"},
       {"10", "15", "20", "40", "60"}},
      {"tables created and a column added",
       [](vqdbDatabase& db) {
         for (int i = 0; i < 40; ++i) db.CreateTable("u" + Id(i), {{"n", kTypeLong}}, {});
         db.AddTableColumn("t", {"more", kTypeText, true});
         EXPECT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
       },
       true, {"40", "50", "60"}, kept},
  };
  int round = 0;
  std::vector<std::string> written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path("walk" + Id(round++) + ".vdb");
    vqdbError error;
    m_db = vqdbCreateDatabase(path, error);
    ASSERT_TRUE(m_db) << error.message;
    MakeTable(*m_db, {10, 20, 30, 40, 50, 60});
    std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
    ASSERT_TRUE(walk);
    StepTo(*walk, "30");
    c.write(*m_db);
    EXPECT_EQ(FirstColumn(*walk), "30");
    EXPECT_EQ(vqdbDeleteRow(*walk), c.deletes);
    EXPECT_EQ(Rows(*walk), c.rest);
    walk.reset();
    std::vector<std::string> ids = Ids(*m_db);
    if (!c.after.empty()) {
      EXPECT_EQ(ids, c.after);
    } else {
      EXPECT_EQ(ids.size(), 305u);
      EXPECT_EQ(std::count(ids.begin(), ids.end(), "30"), 0);
    }
    ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
    written.push_back(path);
  }
  EXPECT_EQ(CheckFiles(written), "");
}

// The rest of a walk, as ids, after another write: the values, not only their count.
TEST_F(CursorWritesTest, WalkVisitsRowsInsertedAheadOnceInKeyOrder) {
  MakeTable(*m_db, {10, 20, 30, 40, 50, 60});
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
  ASSERT_TRUE(walk);
  StepTo(*walk, "30");
  for (int id : {5, 45, 35, 65, 1})
    Insert(*m_db, "t", {{"id", Id(id)}, {"s", std::string(size_t(id) * 40, 'y')}});
  EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"35", "40", "45", "50", "60", "65"}));
}

// A key change through a cursor on t after tables were created under it (which
// moves t's catalog record under the cursor's catalog position) lands in t.
TEST_F(CursorWritesTest, KeyChangeAfterCreateTableLandsInItsTable) {
  MakeTable(*m_db, {10, 20, 30});
  // Enough rows that t's root splits while the new tables' records go in.
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id", "s"}, nullptr);
  ASSERT_TRUE(walk);
  StepTo(*walk, "20");
  for (int i = 0; i < 60; ++i) m_db->CreateTable("a" + Id(i), {{"n", kTypeLong}}, {0});
  for (int id = 100; id < 400; ++id) Insert(*m_db, "t", {{"id", Id(id)}, {"s", std::string(60, 'z')}});
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, "70"}})) << m_db->LastErrorText();
  walk.reset();
  std::vector<std::string> ids = Ids(*m_db);
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4), (std::vector<std::string>{"10", "30", "70", "100"}));
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(Select(*m_db, "a" + Id(i), {"n"}).empty()) << i;
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// A key changed through an open cursor is in the file once Commit returns: a
// copy of the file taken then (a process killed before the cursor ends) has it.
// The walk goes on without meeting the new version; a change onto a taken key is
// refused at once and the row keeps its old version.
TEST_F(CursorWritesTest, CommitKeepsKeyChangedThroughAnOpenCursor) {
  MakeTable(*m_db, {10, 20, 30, 40});
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id", "s"}, nullptr);
  ASSERT_TRUE(walk);
  StepTo(*walk, "10");
  ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, "35"}}));
  StepTo(*walk, "20");
  EXPECT_FALSE(vqdbUpdateRow(*walk, {{0, "40"}}));  // taken: refused at once
  EXPECT_EQ(m_db->LastErrorCode(), 2005) << m_db->LastErrorText();
  EXPECT_EQ(FirstColumn(*walk), "20");
  vqdbCommit(m_db.get());
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  database_test_support::WriteWhole(Path("killed.vdb"), database_test_support::ReadWhole(Path("c.vdb")));
  EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"30|row 30", "40|row 40"}));
  walk.reset();
  EXPECT_EQ(Ids(*m_db), (std::vector<std::string>{"20", "30", "35", "40"}));
  vqdbError error;
  std::unique_ptr<vqdbDatabase> copy = vqdbOpenDatabase(Path("killed.vdb"), error);
  ASSERT_TRUE(copy) << error.message;
  EXPECT_EQ(Select(*copy, "t", {"id", "s"}),
            (std::vector<std::string>{"20|row 20", "30|row 30", "35|row 10", "40|row 40"}));
}

// A key change onto a taken key with a long value edited in the same update: the
// refusal leaves the row with its old long value, readable.
TEST_F(CursorWritesTest, RefusedKeyChangeKeepsTheOldLongValue) {
  m_db->CreateTable("m", {{"id", kTypeLong, false}, {"memo", kTypeLongText}}, {0});
  const std::string first(9000, 'a'), second(5000, 'b');
  Insert(*m_db, "m", {{"id", "1"}, {"memo", first}});
  Insert(*m_db, "m", {{"id", "2"}, {"memo", second}});
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "m", {"id", "memo"}, Leaf(0, "id", "1"));
  ASSERT_TRUE(walk && vqdbCursorStep(*walk));
  EXPECT_FALSE(vqdbUpdateRow(*walk, {{0, "2"}, {1, std::string(7000, 'c')}}));
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  EXPECT_FALSE(vqdbCursorStep(*walk));
  walk.reset();
  EXPECT_TRUE(Select(*m_db, "m", {"id", "memo"}) == (std::vector<std::string>{"1|" + first, "2|" + second}));
  // The long value written for the refused version is gone: the blob table holds
  // the two values' rows only.
  EXPECT_EQ(BlobRows(), 4u + 3u);  // 9000 bytes: a list and three chunks; 5000: a list and two
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// A row refused after its long value was written (a value after it out of its
// column's range, or a key another row holds) leaves no long value behind.
TEST_F(CursorWritesTest, RefusedRowsLeaveNoLongValues) {
  m_db->CreateTable("m", {{"id", kTypeLong, false}, {"memo", kTypeLongText}, {"n", kTypeShort}}, {0});
  const std::string kept(5000, 'a'), refused(7000, 'c');
  Insert(*m_db, "m", {{"id", "1"}, {"memo", kept}, {"n", "1"}});
  const size_t keptRows = BlobRows();
  struct Case {
    const char* name;
    std::function<void(vqdbDatabase&)> write;
    int code;
  };
  const Case cases[] = {
      {"an insert with a number out of range",
       [&](vqdbDatabase& db) { vqdbAddRecord(db, "m", {{"id", "2"}, {"memo", refused}, {"n", "70000"}}); }, 2003},
      {"an insert of a taken key",
       [&](vqdbDatabase& db) { vqdbAddRecord(db, "m", {{"id", "1"}, {"memo", refused}}); }, 2005},
      {"an update with a number out of range",
       [&](vqdbDatabase& db) {
         std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(db, "m", {"id", "memo", "n"}, nullptr);
         ASSERT_TRUE(walk && vqdbCursorStep(*walk));
         EXPECT_FALSE(vqdbUpdateRow(*walk, {{1, refused}, {2, "70000"}}));
       },
       2003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write(*m_db);
    EXPECT_EQ(m_db->LastErrorCode(), c.code);
    EXPECT_EQ(BlobRows(), keptRows);
    EXPECT_TRUE(Select(*m_db, "m", {"id", "memo", "n"}) == (std::vector<std::string>{"1|" + kept + "|1"}));
  }
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// Rollback with a walk open: rolled-back rows vanish from it, rows it deleted
// come back, a key changed through it is not inserted at its end, and a delete
// through it afterwards is kept by the next commit, even when the power fails
// anywhere in that commit.
TEST_F(CursorWritesTest, RollbackReseatsOpenCursorsAndDropsTheirPendingRows) {
  const char kPath[] = "/mem/r.db";
  auto scenario = [&](MemoryFileSystem& fs, long crashAfter, long* commitEvents) {
    vqdbError error;
    std::unique_ptr<vqdbFile> file = page_tables::CreateDatabase(kPath, fs, error);
    ASSERT_TRUE(file) << error.message;
    vqdbDatabase db(std::move(file));
    ASSERT_TRUE(db.LoadTables());
    MakeTable(db, {10, 20, 30, 40, 50, 60});
    vqdbCommit(&db);
    ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
    std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(db, "t", {"id"}, nullptr);
    ASSERT_TRUE(walk);
    StepTo(*walk, "20");
    ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, "25"}}));
    Insert(db, "t", {{"id", "35"}, {"s", "rolled back"}});
    {
      std::unique_ptr<vqdbCursor> other = vqdbOpenTableCursor(db, "t", {"id"}, Leaf(0, "id", "50"));
      ASSERT_TRUE(other && vqdbCursorStep(*other) && vqdbDeleteRow(*other));
    }
    vqdbRollback(&db);
    ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
    ASSERT_TRUE(vqdbCursorStep(*walk));
    EXPECT_EQ(FirstColumn(*walk), "30");
    ASSERT_TRUE(vqdbCursorStep(*walk));
    EXPECT_EQ(FirstColumn(*walk), "40");
    EXPECT_TRUE(vqdbDeleteRow(*walk));
    EXPECT_EQ(Rows(*walk), (std::vector<std::string>{"50", "60"}));
    walk.reset();
    long before = fs.events;
    if (crashAfter) fs.crashAt = before + crashAfter;
    vqdbCommit(&db);
    if (commitEvents) *commitEvents = fs.events - before;
    if (!crashAfter) {
      EXPECT_EQ(Ids(db), (std::vector<std::string>{"10", "20", "30", "50", "60"}));
    }
  };
  MemoryFileSystem clean;
  long events = 0;
  scenario(clean, 0, &events);
  ASSERT_GT(events, 0);
  const std::vector<std::string> before = {"10", "20", "30", "40", "50", "60"};
  const std::vector<std::string> after = {"10", "20", "30", "50", "60"};
  for (long k = 1; k <= events; ++k) {
    SCOPED_TRACE("power lost at event " + std::to_string(k) + " of the commit");
    MemoryFileSystem fs;
    fs.rng.seed(uint32_t(k));
    scenario(fs, k, nullptr);
    ASSERT_TRUE(fs.crashed);
    auto disk = fs.AfterCrash();
    vqdbError error;
    std::unique_ptr<vqdbFile> file = vqdbFile::Open(kPath, error, *disk);
    ASSERT_TRUE(file) << error.message;
    vqdbDatabase db(std::move(file));
    ASSERT_TRUE(db.LoadTables());
    std::vector<std::string> ids = Ids(db);
    EXPECT_TRUE(ids == before || ids == after) << testing::PrintToString(ids);
  }
}

// Point lookups between writes of every kind: each finds exactly the rows its
// table holds at that moment, whatever cursor an earlier lookup or insert left
// behind (inserts and deletes in the table, lookups in another table, a root
// split, a new table, a new column, the descriptions reloaded, a commit and a
// rollback). Each round ends on a lookup in t, so the next insert into t follows
// a lookup of its own table.
TEST_F(CursorWritesTest, PointLookupsBetweenWritesFindTheRowsOfTheMoment) {
  MakeTable(*m_db, {10, 20, 30});
  m_db->CreateTable("u", {{"id", kTypeLong, false}}, {0});
  vqdbCommit(m_db.get());
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  auto deleteRow = [&](int id) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id"}, Leaf(0, "id", Id(id)));
    ASSERT_TRUE(cursor && vqdbCursorStep(*cursor));
    ASSERT_TRUE(vqdbDeleteRow(*cursor)) << m_db->LastErrorText();
  };
  struct Case {
    const char* change;
    std::function<void()> apply;
    std::vector<int> inT, inU;
  };
  const std::vector<Case> cases = {
      {"none", [] {}, {10, 20, 30}, {}},
      {"insert into t", [&] { Insert(*m_db, "t", {{"id", "25"}, {"s", "new"}}); }, {10, 20, 25, 30}, {}},
      {"insert into u", [&] { Insert(*m_db, "u", {{"id", "20"}}); }, {10, 20, 25, 30}, {20}},
      {"delete from t", [&] { deleteRow(20); }, {10, 25, 30}, {20}},
      {"rollback", [&] { vqdbRollback(m_db.get()); }, {10, 20, 30}, {}},
      {"root split",
       [&] {
         for (int id = 100; id < 400; ++id) Insert(*m_db, "t", {{"id", Id(id)}, {"s", std::string(60, 'z')}});
       },
       {10, 20, 30, 100, 250, 399}, {}},
      {"new table", [&] { m_db->CreateTable("v", {{"id", kTypeLong, false}}, {0}); }, {10, 20, 30, 100, 250, 399}, {}},
      {"new column in t", [&] { m_db->AddTableColumn("t", {"extra", kTypeLong, true}); },
       {10, 20, 30, 100, 250, 399}, {}},
      {"tables reloaded", [&] { ASSERT_TRUE(m_db->ReloadTables()); }, {10, 20, 30, 100, 250, 399}, {}},
      {"commit then delete", [&] { vqdbCommit(m_db.get()), deleteRow(250); }, {10, 20, 30, 100, 399}, {}},
  };
  const int probes[] = {10, 20, 25, 30, 100, 250, 399, 400};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    for (int pass = 0; pass < 2; ++pass) {
      for (int id : probes) {
        // The second pass spells the tables' names in capitals.
        for (const auto& [table, held] : {std::pair{pass ? "U" : "u", &c.inU}, std::pair{pass ? "T" : "t", &c.inT}}) {
          bool present = std::find(held->begin(), held->end(), id) != held->end();
          EXPECT_EQ(Select(*m_db, table, {"id"}, Leaf(0, "id", Id(id))),
                    present ? std::vector<std::string>{Id(id)} : std::vector<std::string>{})
              << table << " " << id;
        }
      }
    }
  }
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// Lookups that go round more tables than keep a tree cursor between lookups: the
// cursors are let go and made again in turn, and each lookup finds the rows of
// its table, before and after rows are added to every table.
TEST_F(CursorWritesTest, LookupsRoundMoreTablesThanKeepACursor) {
  const int tables = int(vqdbDatabase::kKeptCursors) + 2;
  auto name = [](int t) { return "m" + Id(t); };
  for (int t = 0; t < tables; ++t) {
    m_db->CreateTable(name(t), {{"id", kTypeLong, false}}, {0});
    Insert(*m_db, name(t), {{"id", Id(t)}});
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int t = 0; t < tables; ++t) {
      EXPECT_EQ(Select(*m_db, name(t), {"id"}, Leaf(0, "id", Id(t))), std::vector<std::string>{Id(t)}) << t;
      EXPECT_EQ(Select(*m_db, name(t), {"id"}, Leaf(0, "id", Id(t + 100))),
                round ? std::vector<std::string>{Id(t + 100)} : std::vector<std::string>{})
          << t;
    }
    if (round == 0)
      for (int t = 0; t < tables; ++t) Insert(*m_db, name(t), {{"id", Id(t + 100)}});
  }
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// A table created and filled in the transaction, walked when the transaction is
// rolled back: the walk ends (the table is gone), with no error, and the file
// stays whole.
TEST_F(CursorWritesTest, RollbackOfTheWalkedTableEndsTheWalk) {
  MakeTable(*m_db, {10, 20, 30});
  std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
  ASSERT_TRUE(walk);
  StepTo(*walk, "20");
  vqdbRollback(m_db.get());
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  EXPECT_FALSE(vqdbCursorStep(*walk));
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  EXPECT_FALSE(vqdbDeleteRow(*walk));
  walk.reset();
  MakeTable(*m_db, {1});
  EXPECT_EQ(Ids(*m_db), std::vector<std::string>{"1"});
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("c.vdb")}), "");
}

// A long value's lists nest one level per 500 chunks (2 MB), and values of
// any length read back whole and are deleted whole: one written whole over
// three lists, and one whose lists nest 200 deep (as those of a value of 400 MB
// would), made here list by list over chunks of a few bytes.
TEST_F(CursorWritesTest, ValuesOfNestedListsReadBackAndGoWhateverTheirDepth) {
  vqdbFile& file = *m_db->File();
  // Every row of the value goes with it (rows: those known, besides the value's own).
  auto readsBackAndGoes = [&](uint32_t id, const std::string& value, const std::vector<uint32_t>& rows) {
    std::unique_ptr<std::vector<uint8_t>> back = vqdbReadBlob(file, id);
    ASSERT_TRUE(back) << file.LastError().message;
    ASSERT_EQ(back->size(), value.size());
    EXPECT_TRUE(memcmp(back->data(), value.data(), value.size()) == 0);
    EXPECT_TRUE(vqdbDeleteBlob(file, id));
    EXPECT_FALSE(vqdbReadBlob(file, id));
    for (uint32_t row : rows) EXPECT_FALSE(vqdbReadBlob(file, row)) << "row " << row << " is left";
  };
  std::string whole(2 * 500 * 4000 + 4001, '\0');
  for (size_t i = 0; i < whole.size(); i += 4093) whole[i] = char('a' + i % 26);
  uint32_t id;
  ASSERT_TRUE(file.WriteBlob(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), id));
  ASSERT_TRUE(file.Commit());
  readsBackAndGoes(id, whole, {});

  // List k names list k - 1 (an item of no length), then chunk k.
  std::string nested;
  std::vector<uint32_t> rows;
  uint32_t inner = 0;
  for (int k = 1; k <= 200; ++k) {
    const std::string chunk = "chunk " + std::to_string(k) + ";";
    uint32_t chunkID;
    ASSERT_TRUE(file.WriteBlobChunk(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), chunkID));
    std::vector<uint8_t> items;
    auto item = [&items](uint32_t row, size_t length) {
      items.resize(items.size() + 8);
      PutU32(items.data() + items.size() - 8, row);
      PutU32(items.data() + items.size() - 4, uint32_t(length));
    };
    if (inner) item(inner, 0);
    item(chunkID, chunk.size());
    ASSERT_TRUE(file.WriteBlobList(items.data(), items.size() / 8, inner));
    rows.insert(rows.end(), {chunkID, inner});
    nested += chunk;
  }
  ASSERT_TRUE(file.Commit());
  readsBackAndGoes(inner, nested, rows);
}

}  // namespace cursor_writes_test
