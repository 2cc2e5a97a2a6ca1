// The versions of a row of a table without key columns, which keep its row id,
// newest first, and straddle pages when they are long: a cursor keeps the
// version it read whatever other cursors write and whichever pages leave and
// come back. It reads that version unchanged; its writes to it are refused
// (2001) once another cursor replaced it; its own update moves it onto its own
// new version; a rollback gives it back the version live before, or leaves it
// without a row when it took its version away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace keyless_versions_test {

using namespace engine_tables;

constexpr const char* kPath = "/mem/k.vdb";
constexpr const char* kRow = "100";  // the tag of the row whose versions matter

// A text of the given length that starts with its name.
std::string Padded(const std::string& name, size_t length) {
  return name + std::string(length > name.size() ? length - name.size() : 0, '.');
}

class KeylessVersionsTest : public ::testing::Test {
 public:  // the acts below work it
  // Rows 1..4 of the filler's length, the row of tag 100 updated `before`
  // times, then rows 201..203; all committed.
  void Build(size_t cache, size_t filler, int before, size_t versionLength) {
    m_db.reset();
    m_fs = std::make_unique<memory_files::MemoryFileSystem>();
    vqdbError error;
    std::unique_ptr<vqdbFile> file = page_tables::CreateDatabase(kPath, *m_fs, error);
    ASSERT_TRUE(file) << error.message;
    if (cache) file->SetCacheBound(cache);
    m_db = std::make_unique<vqdbDatabase>(std::move(file));
    ASSERT_TRUE(m_db->LoadTables()) << m_db->LastErrorText();
    m_db->CreateTable("c", {{"tag", kTypeLong}, {"s", kTypeText}}, {});
    m_length = versionLength;
    for (const char* tag : {"1", "2", "3", "4"}) Insert(*m_db, "c", {{"tag", tag}, {"s", Padded("f", filler)}});
    Insert(*m_db, "c", {{"tag", kRow}, {"s", Text("v0")}});
    for (const char* tag : {"201", "202", "203"}) Insert(*m_db, "c", {{"tag", tag}, {"s", Padded("f", filler)}});
    for (int i = 1; i <= before; ++i) {
      std::unique_ptr<vqdbCursor> cursor = At();
      ASSERT_TRUE(vqdbUpdateRow(*cursor, {{1, Text("v" + std::to_string(i))}})) << m_db->LastErrorText();
    }
    m_original = Text("v" + std::to_string(before));
    m_filler = filler;
    Commit();
  }
  std::string Text(const std::string& name) const { return Padded(name, m_length); }
  // A cursor on the row of tag 100.
  std::unique_ptr<vqdbCursor> At() {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "c", {"tag", "s"}, Leaf(0, "tag", kRow));
    EXPECT_TRUE(cursor && vqdbCursorStep(*cursor)) << m_db->LastErrorText();
    return cursor;
  }
  // What the cursor reads of s; "none" without a row.
  std::string Read(vqdbCursor& cursor) { return ColumnText(cursor, 1); }
  // Another cursor's update of every other row: new versions go into every
  // page that holds their rows, and may split them.
  void TouchOthers() {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "c", {"tag", "s"}, Leaf(1, "tag", kRow));
    ASSERT_TRUE(cursor);
    while (vqdbCursorStep(*cursor))
      ASSERT_TRUE(vqdbUpdateRow(*cursor, {{1, Padded("t", m_filler + 1)}})) << m_db->LastErrorText();
  }
  // Another cursor replaces the row.
  void Replace(const std::string& name) {
    std::unique_ptr<vqdbCursor> other = At();
    ASSERT_TRUE(vqdbUpdateRow(*other, {{1, Text(name)}})) << m_db->LastErrorText();
  }
  // A rollback (of an insert) lets every page go; the next transaction loads
  // them again, shedding the versions that earlier transactions deleted.
  void RollBackAndReload() {
    Insert(*m_db, "c", {{"tag", "300"}});
    vqdbRollback(m_db.get());
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    Insert(*m_db, "c", {{"tag", "301"}});
    Select(*m_db, "c", {"tag"});
  }
  void Commit() {
    vqdbCommit(m_db.get());
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  std::string Stored() {
    std::vector<std::string> rows = Select(*m_db, "c", {"s"}, Leaf(0, "tag", kRow));
    return rows.size() == 1 ? rows[0] : std::to_string(rows.size()) + " rows";
  }

  std::unique_ptr<memory_files::MemoryFileSystem> m_fs;
  std::unique_ptr<vqdbDatabase> m_db;
  size_t m_length = 0, m_filler = 0;
  std::string m_original;
};

// What the cursor holding the row sees after an act: what it reads (a text's
// name, "original", or "none"), whether its update is taken, and the row's
// stored value after it.
struct Act {
  const char* name;
  std::function<void(KeylessVersionsTest&, vqdbCursor&)> act;
  const char* reads;
  bool updates;
  const char* stored;
};

TEST_F(KeylessVersionsTest, ACursorKeepsTheVersionItRead) {
  using T = KeylessVersionsTest;
  const Act acts[] = {
      {"its own update, then other rows' updates",
       [](T& t, vqdbCursor& a) {
         ASSERT_TRUE(vqdbUpdateRow(a, {{1, t.Text("mine1")}})) << t.m_db->LastErrorText();
         t.TouchOthers();
       },
       "mine1", true, "mine"},
      {"its own update, committed, then a rollback and a reload",
       [](T& t, vqdbCursor& a) {
         ASSERT_TRUE(vqdbUpdateRow(a, {{1, t.Text("mine1")}})) << t.m_db->LastErrorText();
         t.TouchOthers();
         t.Commit();
         t.RollBackAndReload();
       },
       "mine1", true, "mine"},
      {"its own update, rolled back",
       [](T& t, vqdbCursor& a) {
         ASSERT_TRUE(vqdbUpdateRow(a, {{1, t.Text("mine1")}})) << t.m_db->LastErrorText();
         t.TouchOthers();
         vqdbRollback(t.m_db.get());
       },
       "none", false, "original"},
      {"another cursor's update and other rows'",
       [](T& t, vqdbCursor&) {
         t.Replace("theirs");
         t.TouchOthers();
       },
       "original", false, "theirs"},
      {"another cursor's update, rolled back",
       [](T& t, vqdbCursor&) {
         t.Replace("theirs");
         t.TouchOthers();
         vqdbRollback(t.m_db.get());
       },
       "original", true, "mine"},
      {"another cursor's update, committed, then a rollback and a reload",
       [](T& t, vqdbCursor&) {
         t.Replace("theirs");
         t.TouchOthers();
         t.Commit();
         t.RollBackAndReload();
       },
       "original or none", false, "theirs"},
  };
  for (size_t cache : {size_t(0), size_t(5)})
    for (size_t filler : {size_t(300), size_t(1700), size_t(2900)})
      for (int before : {0, 1, 3})
        for (size_t versionLength : {size_t(40), size_t(2500)})
          for (const Act& act : acts) {
            const std::string shape = std::string(act.name) + ", cache " + std::to_string(cache) + ", filler " +
                                      std::to_string(filler) + ", " + std::to_string(before) +
                                      " versions before, versions of " + std::to_string(versionLength);
            SCOPED_TRACE(shape);
            Build(cache, filler, before, versionLength);
            if (HasFatalFailure()) return;
            std::unique_ptr<vqdbCursor> a = At();
            ASSERT_EQ(Read(*a), m_original);
            act.act(*this, *a);
            if (HasFatalFailure()) return;
            const std::string read = Read(*a);
            const std::string reads = act.reads;
            if (reads == "original") {
              EXPECT_EQ(read, m_original);
            } else if (reads == "original or none") {
              EXPECT_TRUE(read == m_original || read == "none") << read.substr(0, 8);
            } else if (reads == "none") {
              EXPECT_EQ(read, "none");
            } else {
              EXPECT_EQ(read, Text(reads));
            }
            m_db->ClearError();
            const bool updated = vqdbUpdateRow(*a, {{1, Text("mine")}});
            EXPECT_EQ(updated, act.updates) << m_db->LastErrorText();
            if (!act.updates) {
              EXPECT_EQ(m_db->LastErrorCode(), 2001);
              EXPECT_FALSE(vqdbDeleteRow(*a));
              EXPECT_EQ(m_db->LastErrorCode(), 2001);
            }
            a.reset();
            const std::string stored = act.stored;
            EXPECT_EQ(Stored(), stored == "original" ? m_original : Text(stored));
          }
}

}  // namespace keyless_versions_test
