// The work of lookups and writes through a key of two integer columns, counted
// as the file counts its trees' walks (pages entered, entries walked), per
// operation at two sizes ten times apart, after the rows were deleted in
// several patterns (all of them, every other one: leaves left half empty), the
// delete waiting in the transaction or committed and the file opened again: a
// lookup of a live, a deleted or an absent key, of a key's first column, a key
// past the last row, and the re-insert of a deleted key each cost the same at
// both sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"

namespace lookup_costs_test {

using namespace engine_tables;

class LookupCostsTest : public database_test_support::DatabaseFolderTest {
 public:
  // Rows (a, b) = (i / 10, i % 10) for i below rows, a long text each.
  void Fill(const std::string& name, int rows) {
    vqdbError error;
    m_path = Path(name + ".vdb");
    m_db = vqdbCreateDatabase(m_path, error);
    ASSERT_TRUE(m_db) << error.message;
    m_db->CreateTable("t", {{"a", kTypeLong, false}, {"b", kTypeShort, false}, {"s", kTypeText}}, {0, 1});
    for (int i = 0; i < rows; ++i)
      vqdbAddRecord(*m_db, "t", {{"a", std::to_string(i / 10)}, {"b", std::to_string(i % 10)}, {"s", m_filler}});
    vqdbCommit(m_db.get());
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  void Reopen() { engine_tables::Reopen(m_db, m_path); }
  std::unique_ptr<vqdbConditionNode> Pinned(int a, int b) {
    auto node = Leaf(0, "a", std::to_string(a));
    return b < 0 ? std::move(node) : Join(64, std::move(node), Leaf(0, "b", std::to_string(b)));
  }
  size_t Count(std::unique_ptr<vqdbConditionNode> condition) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"a"}, std::move(condition));
    size_t rows = 0;
    while (cursor && vqdbCursorStep(*cursor)) ++rows;
    return rows;
  }
  uint64_t Work() {
    const vqdbFile::WalkCounts& counts = m_db->File()->Walked();
    return counts.pages + counts.entries;
  }

  std::string m_path;
  std::unique_ptr<vqdbDatabase> m_db;
  const std::string m_filler = std::string(100, 'f');  // some seventy rows a leaf
};

TEST_F(LookupCostsTest, LookupsAndReinsertsCostTheSameAtTwoSizesAfterDeletes) {
  struct Deletes {
    const char* name;
    int every;  // every such row deleted (i % every == 0)
    bool committed;
  };
  const Deletes deletes[] = {
      {"nothing deleted", 0, false},
      {"every row deleted, waiting", 1, false},
      {"every row deleted, committed", 1, true},
      {"every other row deleted, waiting", 2, false},
      {"every other row deleted, committed", 2, true},
  };
  // An operation at the row i of rows; what it must find.
  struct Operation {
    const char* name;
    std::function<size_t(LookupCostsTest&, int i, int rows)> run;
    std::function<size_t(int every, int i)> found;
  };
  auto gone = [](int every, int i) { return every != 0 && i % every == 0; };
  const Operation operations[] = {
      {"a lookup of the whole key", [](LookupCostsTest& t, int i, int) { return t.Count(t.Pinned(i / 10, i % 10)); },
       [&](int every, int i) { return size_t(!gone(every, i)); }},
      {"a lookup of the first key column",
       [](LookupCostsTest& t, int i, int) { return t.Count(t.Pinned(i / 10, -1)); },
       [&](int every, int i) {
         size_t live = 0;
         for (int j = i / 10 * 10; j < i / 10 * 10 + 10; ++j) live += !gone(every, j);
         return live;
       }},
      {"a lookup of a key no row had", [](LookupCostsTest& t, int i, int) { return t.Count(t.Pinned(i / 10, 10)); },
       [](int, int) { return size_t(0); }},
      {"a lookup past the last row", [](LookupCostsTest& t, int, int rows) { return t.Count(t.Pinned(rows, 0)); },
       [](int, int) { return size_t(0); }},
      {"an insert of the row's key", [](LookupCostsTest& t, int i, int) {
         vqdbAddRecord(*t.m_db, "t", {{"a", std::to_string(i / 10)}, {"b", std::to_string(i % 10)}, {"s", "n"}});
         const bool taken = t.m_db->LastErrorCode() == 0;
         t.m_db->ClearError();
         return size_t(taken);
       },
       [&](int every, int i) { return size_t(gone(every, i)); }},
  };
  constexpr int kSmall = 400, kProbes = 40;
  for (const Deletes& d : deletes) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(d.name) + ", " + operation.name);
      double perOperation[2];
      for (int size = 0; size < 2; ++size) {
        const int rows = size ? 10 * kSmall : kSmall;
        Fill("costs" + std::to_string(size), rows);
        if (d.every) {
          std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"a", "b"}, nullptr);
          for (int i = 0; cursor && vqdbCursorStep(*cursor); ++i)
            if (gone(d.every, i)) ASSERT_TRUE(vqdbDeleteRow(*cursor)) << m_db->LastErrorText();
        }
        if (d.committed) {
          Reopen();
          // A write begins a transaction, whose walks shed the deleted rows of
          // the leaves they load.
          vqdbAddRecord(*m_db, "t", {{"a", "-1"}, {"b", "0"}});
          ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
          ASSERT_EQ(Count(nullptr), size_t(1 + (d.every == 2 ? rows / 2 : 0)));
        }
        const uint64_t before = Work();
        // The probes spread over the table, odd rows and even ones.
        for (int p = 0; p < kProbes; ++p) {
          const int i = p * (rows / kProbes) + p % 2;
          ASSERT_EQ(operation.run(*this, i, rows), operation.found(d.every, i)) << "row " << i << " of " << rows;
        }
        perOperation[size] = double(Work() - before) / kProbes;
        ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
        m_db.reset();
      }
      printf("%s, %s: %.1f pages and entries at %d rows, %.1f at %d\n", d.name, operation.name, perOperation[0],
             kSmall, perOperation[1], 10 * kSmall);
      EXPECT_LT(perOperation[1], 2 * perOperation[0] + 4) << "at " << kSmall << " rows and ten times as many";
    }
  }
}

}  // namespace lookup_costs_test
