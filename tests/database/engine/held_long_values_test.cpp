// Cursors standing on a row while writes through other cursors update or delete
// it: the row reads as the version the cursor stands on, its long values with
// its other columns, until the cursor moves; the long values the writes replaced
// still leave the file, whatever the cursors held, through commits, rollbacks,
// the close and a killed process.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace held_long_values_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

std::string Id(int id) { return std::to_string(id); }

// A long value of a length, telling which version wrote it in its first bytes.
std::string Memo(const std::string& tag, size_t length) {
  std::string memo = tag + ":";
  memo.resize(std::max(length, memo.size()), char('a' + tag.size() % 26));
  return memo;
}

// The cursor's current row as "id|n|memo" (values as Rows renders them), "none"
// without one.
std::string RowText(vqdbCursor& cursor) {
  if (!vqdbCursorOnRow(cursor)) return "none";
  std::string row;
  for (int32_t i = 0; i < 3; ++i) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(cursor, i, &data, &type, &length);
    row += (i ? "|" : "") + Render(data, type, length);
    vqdbCursorRelease(cursor);
  }
  return row;
}

// A table m (id key, n, memo) holding rows 1..3; row 2's memo has the length.
void MakeTable(vqdbDatabase& db, size_t length) {
  db.CreateTable("m", {{"id", kTypeLong, false}, {"n", kTypeLong}, {"memo", kTypeLongText}}, {0});
  ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
  for (int id = 1; id <= 3; ++id)
    Insert(db, "m", {{"id", Id(id)}, {"n", Id(id * 10)}, {"memo", Memo("v" + Id(id), id == 2 ? length : 7)}});
}

std::unique_ptr<vqdbCursor> OnRow(vqdbDatabase& db, int id) {
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, "m", {"id", "n", "memo"}, Leaf(0, "id", Id(id)));
  EXPECT_TRUE(cursor && vqdbCursorStep(*cursor)) << "no row " << id;
  return cursor;
}

using Expected = std::function<std::vector<std::string>(const std::string& old, const std::string& memo)>;
struct Write {
  const char* name;
  std::function<bool(vqdbDatabase&, const std::string& memo)> write;
  Expected after;  // the rows between 1 and 3 once the write is committed
  bool movesTo9 = false;  // the row goes to key 9, after row 3
};

// Databases in the tests' file layer in memory, whose syncs cost nothing; the
// checker reads copies on the disk.
class HeldLongValuesTest : public database_test_support::DatabaseFolderTest {
 protected:
  static constexpr const char* kPath = "/mem/held.vdb";
  std::unique_ptr<vqdbDatabase> Open(bool create) {
    vqdbError error;
    if (create) m_fs = std::make_unique<memory_files::MemoryFileSystem>();
    std::unique_ptr<vqdbFile> file =
        create ? page_tables::CreateDatabase(kPath, *m_fs, error) : vqdbFile::Open(kPath, error, *m_fs);
    EXPECT_TRUE(file) << error.message;
    if (!file) return nullptr;
    auto db = std::make_unique<vqdbDatabase>(std::move(file));
    EXPECT_TRUE(db->LoadTables()) << db->LastErrorText();
    return db;
  }
  // The file's length, and a copy on the disk for the checker when asked.
  size_t Keep(bool forChecker) {
    const std::vector<uint8_t>& bytes = m_fs->Bytes(kPath);
    if (forChecker) {
      m_copies.push_back(Path("copy" + Id(int(m_copies.size())) + ".vdb"));
      database_test_support::WriteWhole(m_copies.back(), bytes);
    }
    return bytes.size();
  }
  size_t Run(const Write& w, size_t length, bool commit, bool held);
  std::unique_ptr<memory_files::MemoryFileSystem> m_fs;
  std::vector<std::string> m_copies;
};

// The writes to row 2 through a cursor of their own.
const std::vector<Write>& Writes() {
  static const std::vector<Write> writes = {
      {"update of the long value",
       [](vqdbDatabase& db, const std::string& memo) { return vqdbUpdateRow(*OnRow(db, 2), {{2, memo}}); },
       [](const std::string&, const std::string& memo) { return std::vector<std::string>{"2|20|" + memo}; }},
      {"update of another column, then of the long value",
       [](vqdbDatabase& db, const std::string& memo) {
         return vqdbUpdateRow(*OnRow(db, 2), {{1, "21"}}) && vqdbUpdateRow(*OnRow(db, 2), {{1, "22"}, {2, memo}});
       },
       [](const std::string&, const std::string& memo) { return std::vector<std::string>{"2|22|" + memo}; }},
      {"update of another column alone",
       [](vqdbDatabase& db, const std::string&) { return vqdbUpdateRow(*OnRow(db, 2), {{1, "22"}}); },
       [](const std::string& old, const std::string&) { return std::vector<std::string>{"2|22|" + old}; }},
      {"long value set to NULL",
       [](vqdbDatabase& db, const std::string&) { return vqdbUpdateRow(*OnRow(db, 2), {{2, "", true}}); },
       [](const std::string&, const std::string&) { return std::vector<std::string>{"2|20|NULL"}; }},
      {"key changed with the long value",
       [](vqdbDatabase& db, const std::string& memo) { return vqdbUpdateRow(*OnRow(db, 2), {{0, "9"}, {2, memo}}); },
       [](const std::string&, const std::string&) { return std::vector<std::string>{}; }, true},
      {"delete", [](vqdbDatabase& db, const std::string&) { return vqdbDeleteRow(*OnRow(db, 2)); },
       [](const std::string&, const std::string&) { return std::vector<std::string>{}; }},
  };
  return writes;
}

// Rows 1..3, row 2's long value of the length; with held, two cursors stand on
// row 2 (one walked to it, one sought it) while the write goes in, then the
// commit or the rollback. Both read the row they stood on, its long value
// whole, until they move; back on it, they read the row of now. The table is
// as the write left it, before and after the close and reopening. Answers the
// file's length after the close (a copy for the checker, with held).
size_t HeldLongValuesTest::Run(const Write& w, size_t length, bool commit, bool held) {
  SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(length) + " bytes" + (commit ? ", committed" : ", rolled back") +
               (held ? ", held" : ""));
  const std::string first = "1|10|" + Memo("v1", 7), third = "3|30|" + Memo("v3", 7);
  const std::string oldMemo = Memo("v2", length), memo = Memo("new", length + 3);
  const std::string old = "2|20|" + oldMemo;
  std::vector<std::string> table = {first, old, third};
  if (commit) {
    table = w.after(oldMemo, memo);
    table.insert(table.begin(), first);
    table.push_back(third);
    if (w.movesTo9) table.push_back("9|20|" + memo);
  }
  std::unique_ptr<vqdbDatabase> db = Open(true);
  if (!db) return 0;
  MakeTable(*db, length);
  vqdbCommit(db.get());
  std::unique_ptr<vqdbCursor> walk, lookup;
  if (held) {
    walk = vqdbOpenTableCursor(*db, "m", {"id", "n", "memo"}, nullptr);
    EXPECT_TRUE(walk && vqdbCursorStep(*walk) && vqdbCursorStep(*walk));
    lookup = OnRow(*db, 2);
    EXPECT_EQ(RowText(*walk), old);
  }
  EXPECT_TRUE(w.write(*db, memo)) << db->LastErrorText();
  if (held) {
    EXPECT_TRUE(RowText(*walk) == old) << RowText(*walk).substr(0, 40);
    EXPECT_TRUE(RowText(*lookup) == old) << RowText(*lookup).substr(0, 40);
  }
  commit ? vqdbCommit(db.get()) : vqdbRollback(db.get());
  EXPECT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  if (held) {
    // Still on the version it stood on, or, once its page let the deleted
    // version go, on no row.
    for (vqdbCursor* cursor : {walk.get(), lookup.get()}) {
      const std::string read = RowText(*cursor);
      EXPECT_TRUE(read == old || read == "none") << read.substr(0, 40);
    }
    // Away to row 3 and back: the row of key 2 as it is now, or row 1. What
    // the cursor held for the version it left is let go.
    EXPECT_TRUE(vqdbCursorStep(*walk));
    EXPECT_TRUE(walk->held.empty());
    EXPECT_EQ(RowText(*walk), third);
    EXPECT_TRUE(vqdbCursorStepBack(*walk));
    const std::string& back = table[1].compare(0, 2, "2|") == 0 ? table[1] : first;
    EXPECT_TRUE(RowText(*walk) == back) << RowText(*walk).substr(0, 40);
    walk.reset();
    lookup.reset();
  }
  EXPECT_TRUE(Select(*db, "m", {"id", "n", "memo"}) == table);
  EXPECT_TRUE(db->Close()) << db->LastErrorText();
  const size_t bytes = Keep(held);
  db = Open(false);
  if (!db) return 0;
  EXPECT_TRUE(Select(*db, "m", {"id", "n", "memo"}) == table);
  EXPECT_TRUE(db->Close());
  return bytes;
}

// Every write, of a long value of one short chunk and of a list of chunks on
// several pages, one committed and the other rolled back, in turn. The file
// afterwards is the one the same writes give with no cursor standing there,
// of the same length, and the checker finds every long value named and none
// left over.
TEST_F(HeldLongValuesTest, HeldRowReadsTheVersionItStoodOn) {
  bool commit = false;
  for (const Write& w : Writes()) {
    for (size_t length : {size_t(12), size_t(9000)}) {
      const size_t held = Run(w, length, commit, true);
      EXPECT_EQ(held, Run(w, length, commit, false)) << w.name << ", " << length << " bytes";
      commit = !commit;
    }
    commit = !commit;
  }
  EXPECT_EQ(CheckFiles(m_copies), "");
}

// A row of two long values, with and without key columns (where the new
// version keeps the row id): each write replaces or deletes one or both while
// two cursors stand on the row, one walked to it and one sought. Both read
// the first version whole after each write, holding one copy of each value
// between them, and let it go at a step back or a seek as at a step.
TEST_F(HeldLongValuesTest, TwoLongValuesHeldWholeWithAndWithoutKeys) {
  struct Case {
    const char* name;
    std::vector<std::vector<vqdbEdit>> updates;  // each through a cursor of its own; none: a delete
  };
  const std::vector<Case> cases = {
      {"both replaced at once", {{{1, Memo("a2", 900)}, {2, Memo("b2", 9000)}}}},
      {"one, then the other", {{{1, Memo("a2", 900)}}, {{2, Memo("b2", 12)}}}},
      {"the other column, then one, then NULL", {{{3, "5"}}, {{2, Memo("b2", 12)}}, {{1, "", true}}}},
      {"deleted", {}},
  };
  for (bool keyed : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keyed ? ", keyed" : ", no key columns"));
      std::unique_ptr<vqdbDatabase> db = Open(true);
      ASSERT_TRUE(db);
      db->CreateTable("m", {{"id", kTypeLong, false}, {"a", kTypeLongText}, {"b", kTypeLongBinary}, {"n", kTypeLong}},
                      keyed ? std::vector<uint8_t>{0} : std::vector<uint8_t>{});
      ASSERT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
      for (int id = 1; id <= 3; ++id)
        Insert(*db, "m", {{"id", Id(id)}, {"a", Memo("a" + Id(id), 5000)}, {"b", Memo("b" + Id(id), 30)}, {"n", "1"}});
      vqdbCommit(db.get());
      auto row = [&](int id) {
        std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*db, "m", {"id", "a", "b", "n"}, Leaf(0, "id", Id(id)));
        EXPECT_TRUE(cursor && vqdbCursorStep(*cursor));
        return cursor;
      };
      std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*db, "m", {"id", "a", "b", "n"}, nullptr);
      ASSERT_TRUE(walk && vqdbCursorStep(*walk) && vqdbCursorStep(*walk));
      std::unique_ptr<vqdbCursor> sought = row(2);
      auto text = [](vqdbCursor& cursor) {
        std::string read;
        for (int32_t i = 0; i < 4; ++i) read += ColumnText(cursor, i) + "|";
        return read;
      };
      const std::string old = "2|" + Memo("a2", 5000) + "|" + Memo("b2", 30) + "|1|";
      ASSERT_EQ(text(*walk), old);
      if (c.updates.empty()) EXPECT_TRUE(vqdbDeleteRow(*row(2))) << db->LastErrorText();
      for (const std::vector<vqdbEdit>& edits : c.updates) {
        EXPECT_TRUE(vqdbUpdateRow(*row(2), edits)) << db->LastErrorText();
        EXPECT_TRUE(text(*walk) == old && text(*sought) == old) << text(*walk).substr(0, 20);
      }
      EXPECT_TRUE(text(*walk) == old && text(*sought) == old) << text(*walk).substr(0, 20);
      ASSERT_EQ(walk->held.size(), sought->held.size());
      EXPECT_FALSE(walk->held.empty());
      for (size_t i = 0; i < walk->held.size(); ++i) EXPECT_EQ(walk->held[i].bytes, sought->held[i].bytes);
      EXPECT_TRUE(vqdbCursorStepBack(*walk));
      EXPECT_TRUE(walk->held.empty());
      EXPECT_EQ(vqdbCursorSeekRow(*sought, walk->table->CurrentKey()), vqdbSeekAnswer::kFound);
      EXPECT_TRUE(sought->held.empty());
      walk.reset();
      sought.reset();
      vqdbCommit(db.get());
      EXPECT_TRUE(db->Close());
    }
}

// The cursors standing on other rows of the page a write changes cost the
// write nothing more: the pages and entries twenty updates of a long value
// walk, with one cursor holding the row's first version, are the same with 10
// and 100 cursors standing on the row beside it.
TEST_F(HeldLongValuesTest, WriteCostFlatInCursorsBeside) {
  std::map<int, vqdbFile::WalkCounts> work;
  for (int beside : {10, 100}) {
    std::unique_ptr<vqdbDatabase> db = Open(true);
    ASSERT_TRUE(db);
    MakeTable(*db, 12);
    vqdbCommit(db.get());
    std::vector<std::unique_ptr<vqdbCursor>> cursors;
    for (int i = 0; i < beside; ++i) cursors.push_back(OnRow(*db, 1));
    std::unique_ptr<vqdbCursor> holder = OnRow(*db, 2);
    const std::string old = RowText(*holder);
    const vqdbFile::WalkCounts before = db->File()->Walked();
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(vqdbUpdateRow(*OnRow(*db, 2), {{2, Memo("w" + Id(i), 12)}}));
    const vqdbFile::WalkCounts& after = db->File()->Walked();
    work[beside] = {after.pages - before.pages, after.entries - before.entries};
    EXPECT_EQ(RowText(*holder), old);
    EXPECT_EQ(RowText(*cursors.back()), "1|10|" + Memo("v1", 7));
    cursors.clear();
    holder.reset();
    EXPECT_TRUE(db->Close());
  }
  EXPECT_EQ(work[100].pages, work[10].pages);
  EXPECT_EQ(work[100].entries, work[10].entries);
}

// A process killed while a cursor holds the old long value of a row that a
// committed write replaced, and with a later write open, reopens with the
// committed rows whole and no long value left over or missing.
TEST_F(HeldLongValuesTest, KilledWhileHeldReopensCommitted) {
  const std::string path = Path("killed.vdb");
  const std::string committed(9000, 'c'), open(5000, 'u');
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports 1 once the write is committed with the cursor on the
    // old version, 2 once a later write is in and the old value still reads.
    close(fds[0]);
    vqdbError error;
    std::unique_ptr<vqdbDatabase> db = vqdbCreateDatabase(path, error);
    if (!db) _exit(3);
    MakeTable(*db, 7000);
    vqdbCommit(db.get());
    std::unique_ptr<vqdbCursor> holder = OnRow(*db, 2);
    const std::string old = "2|20|" + Memo("v2", 7000);
    if (!vqdbUpdateRow(*OnRow(*db, 2), {{2, committed}}) || !vqdbDeleteRow(*OnRow(*db, 3))) _exit(4);
    vqdbCommit(db.get());
    if (db->LastErrorCode() || RowText(*holder) != old) _exit(5);
    char report = 1;
    if (write(fds[1], &report, 1) != 1) _exit(6);
    if (!vqdbUpdateRow(*OnRow(*db, 2), {{1, "99"}, {2, open}}) || RowText(*holder) != old) _exit(7);
    report = 2;
    if (write(fds[1], &report, 1) != 1) _exit(6);
    for (;;) pause();
  }
  close(fds[1]);
  char got = 0;
  pollfd ready{fds[0], POLLIN, 0};
  for (char want : {1, 2}) {
    got = 0;
    ASSERT_TRUE(poll(&ready, 1, 60000) == 1 && read(fds[0], &got, 1) == 1 && got == want) << "report " << int(want);
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  close(fds[0]);
  vqdbError error;
  std::unique_ptr<vqdbDatabase> db = vqdbOpenDatabase(path, error);
  ASSERT_TRUE(db) << error.message;
  EXPECT_TRUE(Select(*db, "m", {"id", "n", "memo"}) ==
              (std::vector<std::string>{"1|10|" + Memo("v1", 7), "2|20|" + committed}));
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({path}), "");
}

}  // namespace held_long_values_test
