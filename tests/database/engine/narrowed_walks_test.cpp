// Walks the built-in engine narrows to a run of keys against the same walks
// unnarrowed, at random: keys of one to three columns (16- and 32-bit integers
// near their limits and around zero, a float or a text among them), conditions
// that fix some, all or more than the key's columns, with ranges and OR, and the
// two walks moved in step (steps and steps back, at both ends) while other
// cursors insert, update and delete rows, between commits, rollbacks and
// reloads of a file whose cache holds a few pages. A narrowed walk returns what
// the unnarrowed walk returns, move for move.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"

namespace narrowed_walks_test {

using namespace engine_tables;

struct Column {
  const char* name;
  int32_t type;
};
struct Table {
  const char* name;
  std::vector<Column> key;
};
// Every table has its key columns first, then "s", a text.
const Table kTables[] = {
    {"one", {{"a", kTypeLong}}},
    {"short", {{"a", kTypeShort}}},
    {"two", {{"a", kTypeLong}, {"b", kTypeShort}}},
    {"three", {{"a", kTypeShort}, {"b", kTypeLong}, {"c", kTypeLong}}},
    {"floatmid", {{"a", kTypeLong}, {"f", kTypeDouble}, {"b", kTypeLong}}},
    {"textfirst", {{"t", kTypeText}, {"a", kTypeLong}}},
};

// Values a key column takes: few, so that rows share leading columns, and the
// limits of both widths.
std::string KeyValue(std::mt19937& random, int32_t type) {
  static const char* kLong[] = {"-2147483648", "2147483647", "-32768", "32767", "-1", "0", "1", "2", "3", "-3"};
  static const char* kShort[] = {"-32768", "32767", "-1", "0", "1", "2", "3", "-2"};
  static const char* kFloat[] = {"-0.5", "0", "1", "1.5", "2"};
  static const char* kText[] = {"a", "B", "b", "", "ab"};
  switch (type) {
    case kTypeShort: return kShort[random() % 8];
    case kTypeDouble: return kFloat[random() % 5];
    case kTypeText: return kText[random() % 5];
    default: return kLong[random() % 10];
  }
}

// A value a condition names: mostly a key value, now and then a text that is
// no integer, or one past a column's width.
std::string GivenValue(std::mt19937& random, int32_t type) {
  static const char* kOdd[] = {"2147483648", "-2147483649", "32768", "1.0", " 2 ", "abc", "9223372036854775807", "&h1"};
  if (random() % 6 == 0) return kOdd[random() % 8];
  return KeyValue(random, random() % 5 == 0 ? kTypeLong : type);
}

std::unique_ptr<vqdbConditionNode> RandomLeaf(std::mt19937& random, const Table& table) {
  if (random() % 8 == 0) return Leaf(int32_t(random() % 6), "s", random() % 2 ? "x" : "y");
  const Column& column = table.key[random() % table.key.size()];
  // Mostly equalities, which narrow.
  const int32_t op = random() % 3 ? 0 : int32_t(random() % 6);
  return Leaf(op, column.name, GivenValue(random, column.type));
}

// Up to five leaves joined by AND, now and then an OR among them.
std::unique_ptr<vqdbConditionNode> RandomCondition(std::mt19937& random, const Table& table) {
  std::unique_ptr<vqdbConditionNode> condition = RandomLeaf(random, table);
  const int leaves = int(random() % 5);
  for (int i = 0; i < leaves; ++i)
    condition = random() % 6 == 0 ? Join(65, std::move(condition), RandomLeaf(random, table))
                                  : Join(64, RandomLeaf(random, table), std::move(condition));
  return condition;
}

// The table's columns, its key's first.
std::vector<std::string> Names(const Table& table) {
  std::vector<std::string> names;
  for (const Column& column : table.key) names.push_back(column.name);
  names.push_back("s");
  return names;
}

std::string Row(vqdbCursor& cursor) {
  std::string row;
  for (size_t i = 0; i < cursor.columns.size(); ++i) {
    const std::string value = ColumnText(cursor, int32_t(i));
    row += (i ? "|" : "") + (value.size() > 12 ? value.substr(0, 12) + "…" : value);
  }
  return row;
}

class NarrowedWalksTest : public database_test_support::DatabaseFolderTest {
 protected:
  void Open(bool create) {
    vqdbError error;
    m_db = create ? vqdbCreateDatabase(Path("narrowed.vdb"), error) : vqdbOpenDatabase(Path("narrowed.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
    if (m_smallCache) m_db->File()->SetCacheBound(5);
  }
  void Run(uint32_t seed, int steps);

  std::unique_ptr<vqdbDatabase> m_db;
  bool m_smallCache = false;
  int m_moves = 0, m_rowsMet = 0, m_narrowed = 0;
};

void NarrowedWalksTest::Run(uint32_t seed, int steps) {
  std::mt19937 random(seed);
  m_smallCache = seed % 2;
  Open(true);
  for (const Table& table : kTables) {
    std::vector<vqdbNewColumn> columns;
    std::vector<uint8_t> key;
    for (const Column& column : table.key) {
      key.push_back(uint8_t(columns.size()));
      columns.push_back({column.name, column.type, false});
    }
    columns.push_back({"s", kTypeText, true});
    m_db->CreateTable(table.name, columns, key);
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  vqdbCommit(m_db.get());
  auto insert = [&](const Table& table) {
    std::vector<vqdbTextValue> values;
    for (const Column& column : table.key) values.push_back({column.name, KeyValue(random, column.type)});
    // Now and then a row longer than a page.
    const size_t length = random() % 10 == 0 ? 3000 + random() % 6000 : random() % 40;
    values.push_back({"s", std::string(length, "xy"[random() % 2])});
    vqdbAddRecord(*m_db, table.name, values);
    m_db->ClearError();  // a key already there is refused
  };
  // A cursor over a random condition writes each row it meets: deletes it, or
  // rewrites its text (a version more at the same key).
  auto write = [&](const Table& table) {
    std::unique_ptr<vqdbCursor> cursor =
        vqdbOpenTableCursor(*m_db, table.name, Names(table), random() % 3 ? RandomCondition(random, table) : nullptr);
    ASSERT_TRUE(cursor) << m_db->LastErrorText();
    const int kind = int(random() % 3);
    while (vqdbCursorStep(*cursor)) {
      if (random() % 3 == 0) continue;
      if (kind == 0) {
        vqdbDeleteRow(*cursor);
      } else {
        vqdbUpdateRow(*cursor, {{int32_t(table.key.size()), std::string(random() % 30, 'y')}});
      }
      ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText() << ", seed " << seed << " writing " << table.name
                                          << " " << Row(*cursor);
    }
  };
  for (int step = 0; step < steps; ++step) {
    const Table& table = kTables[random() % (sizeof kTables / sizeof kTables[0])];
    const unsigned what = random() % 100;
    if (what < 40) {
      insert(table);
    } else if (what < 50) {
      write(table);
      // No key check let a twin in: the keys of the table's rows ascend.
      std::unique_ptr<vqdbCursor> all = vqdbOpenTableCursor(*m_db, table.name, Names(table), nullptr);
      std::string last;
      for (bool first = true; vqdbCursorStep(*all); first = false) {
        std::string key;
        for (size_t c = 0; c < table.key.size(); ++c) key += ColumnText(*all, int32_t(c)) + "|";
        ASSERT_TRUE(first || key != last) << "seed " << seed << " step " << step << " twin " << key;
        last = key;
      }
    } else if (what < 56) {
      vqdbCommit(m_db.get());
      ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    } else if (what < 60) {
      vqdbRollback(m_db.get());
      ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    } else if (what < 61) {
      ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
      m_db.reset();
      Open(false);
    } else {
      // The two walks in step: the narrowed one over the condition, the other
      // over the condition OR a key column that is NULL (which no row is, and
      // which no walk narrows by).
      const uint32_t conditionSeed = random();
      std::mt19937 first(conditionSeed), second(conditionSeed);
      std::unique_ptr<vqdbConditionNode> condition = RandomCondition(first, table);
      std::unique_ptr<vqdbConditionNode> same = Join(65, RandomCondition(second, table), Leaf(8, table.key[0].name));
      std::unique_ptr<vqdbCursor> narrowed = vqdbOpenTableCursor(*m_db, table.name, Names(table), std::move(condition));
      std::unique_ptr<vqdbCursor> plain = vqdbOpenTableCursor(*m_db, table.name, Names(table), std::move(same));
      ASSERT_TRUE(narrowed && plain) << m_db->LastErrorText();
      m_narrowed += narrowed->narrowed;
      const int moves = int(random() % 12);
      std::string trace;
      // The narrowed walk stands on a row; it or another cursor wrote over it.
      bool on = false, deleted = false;
      for (int m = 0; m < moves; ++m) {
        // The first move is a step, as the interface's first is.
        const unsigned move = m == 0 ? 0 : random() % 10;
        bool a = false, b = false;
        if (move < 6) {
          trace += "S";
          a = vqdbCursorStep(*narrowed);
          b = vqdbCursorStep(*plain);
        } else if (move < 9) {
          trace += "B";
          a = vqdbCursorStepBack(*narrowed);
          b = vqdbCursorStepBack(*plain);
        } else if (const unsigned other = random() % 3; other < 2) {
          // Another cursor's insert beside the walks, or writes over rows,
          // theirs perhaps.
          trace += other ? "O" : "I";
          if (other) {
            write(table);
            deleted = true;  // its row may be gone: no write of its own till it moves
          } else {
            insert(table);
          }
          continue;
        } else {
          // The narrowed walk writes its row: the other then stands on a
          // version gone (its writes would be refused), and both go on alike.
          if (deleted) continue;
          const bool remove = random() % 2;
          trace += remove ? "D" : "U";
          const bool wrote = remove ? vqdbDeleteRow(*narrowed)
                                    : vqdbUpdateRow(*narrowed, {{int32_t(table.key.size()), "w" + std::to_string(step)}});
          ASSERT_EQ(wrote, on) << m_db->LastErrorText() << ", seed " << seed << " step " << step << " moves " << trace;
          ASSERT_EQ(m_db->LastErrorCode(), on || !m_db->LastErrorCode() ? 0 : 2001) << m_db->LastErrorText();
          deleted = on && remove;
          m_db->ClearError();
          continue;
        }
        ++m_moves;
        m_rowsMet += a;
        on = a;
        deleted = false;
        ASSERT_EQ(a, b) << "seed " << seed << " step " << step << " table " << table.name << " moves " << trace;
        ASSERT_EQ(Row(*narrowed), Row(*plain))
            << "seed " << seed << " step " << step << " table " << table.name << " moves " << trace;
      }
      ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    }
  }
  ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
  m_db.reset();
}

// VQ_DB_NARROWED_SEEDS (a count) runs more seeds.
TEST_F(NarrowedWalksTest, ANarrowedWalkMovesAsTheWalkOverTheWholeTable) {
  const int seeds = getenv("VQ_DB_NARROWED_SEEDS") ? atoi(getenv("VQ_DB_NARROWED_SEEDS")) : 6;
  for (int seed = 1; seed <= seeds && !HasFatalFailure(); ++seed) Run(uint32_t(seed), 400);
  printf("%d moves, %d rows met, %d walks narrowed\n", m_moves, m_rowsMet, m_narrowed);
}

}  // namespace narrowed_walks_test
