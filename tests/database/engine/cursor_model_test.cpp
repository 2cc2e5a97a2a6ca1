// Walking cursors of the built-in engine against a plain model, at random: four
// tables (an integer key with a text and a long value, columns added on the way;
// a text key; no key columns, rows in the order of their reversed row ids; a key
// of two columns), several cursors walking them at once (some opened onto the
// row another stands on), all rows or those a
// condition accepts or only a run of the first key column, rows of many lengths,
// and between their steps writes through them and beside them, commits,
// rollbacks, and the database closed and opened again, its page cache of a few
// pages in some runs. Every step is checked against the
// model: what a step returns, what a cursor reads, which writes are refused and
// with what; the whole tables are checked now and then and at the end, and the
// file by the checker.
//
// The model of a walk: a cursor returns, in key order, the live rows whose key is
// past the last one it returned, except the new versions of rows whose key it
// changed itself. A cursor stands on the version it returned (or the new version
// of its own update) until its next step: another cursor's update or delete
// leaves it on the old version, dead (it reads that version, long values
// included, its writes are refused with 2001), in a table without key columns
// too, whose versions keep the row id; a rollback that takes its version away leaves it without a row
// (nothing to read, writes refused with 2001), and so does a dead version of a
// transaction since committed once its page is loaded again and sheds it. A key change waits for the cursor's end or the next commit, holding
// its new key meanwhile (its old key is free).
//
// The file lies in the tests' file layer in memory, whose syncs cost nothing
// (the checker reads a copy on the disk). VQ_DB_MODEL_SEEDS (seeds separated by
// commas) and VQ_DB_MODEL_STEPS set the run: by default a few seeds of a few
// hundred steps, as CI runs it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace cursor_model_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

using Value = std::optional<std::string>;  // nullopt: NULL

struct Row {
  int version = 0;
  std::map<std::string, std::string> values;  // absent: NULL
  Value Get(const std::string& column) const {
    auto it = values.find(column);
    return it == values.end() ? Value() : Value(it->second);
  }
};
using Rows = std::map<int, Row>;  // key → row

// A table's rows are keyed in the model by an integer in the engine's key order:
// the id; the number of a name "k%03d"; for a table without key columns, the
// order of its row id's reversed bytes (the row id is kept in its column "tag");
// for the key of two columns (k1, k2), k1 * 10 plus the digit of k2 "p%d".
struct TableModel {
  enum Kind { kId, kName, kKeyless, kPair } kind;
  std::string name;
  std::vector<std::string> columns;  // as the cursors read them: the key's first
  size_t KeyParts() const { return kind == kPair ? 2 : 1; }
  std::vector<std::string> KeyTexts(int key) const {
    char text[16];
    switch (kind) {
      case kId: return {std::to_string(key)};
      case kName: snprintf(text, sizeof text, "k%03d", key); return {text};
      case kKeyless: return {std::to_string(RowIDOf(key))};
      case kPair: return {std::to_string(key / 10), "p" + std::to_string(key % 10)};
    }
    return {};
  }
  // Row ids stay below 2^24: their reversed bytes end with a zero.
  static int OrderOf(uint32_t rowID) {
    return int((rowID & 0xFF) << 16 | (rowID & 0xFF00) | (rowID >> 16 & 0xFF));
  }
  static uint32_t RowIDOf(int order) {
    return uint32_t(order) >> 16 | (uint32_t(order) & 0xFF00) | (uint32_t(order) & 0xFF) << 16;
  }
};

struct Waiting {
  int table, cursor, oldKey, newKey;
  Row row;
};

struct Walker {
  std::unique_ptr<vqdbCursor> cursor;
  int id = 0;
  int table = 0;
  enum State { kOn, kLost, kVague, kEnded } state = kOn;
  int pos = INT_MIN;  // the key of the last row returned
  bool started = false;
  Row version;        // the version it stands on (kOn, kVague)
  bool dead = false;  // that version is deleted
  bool deadByItself = false;  // by a delete or key change through this cursor
  std::set<int> passed;  // versions of its own key changes already in
  // The rows its condition accepts: all, those whose s is not NULL, or a run
  // of the first key column (key / runOf == run).
  enum Condition { kAll, kTextNotNull, kRun } condition = kAll;
  int runOf = 1, run = 0;
  bool Accepts(int key, const Row& row) const {
    if (condition == kTextNotNull) return bool(row.Get("s"));
    return condition == kAll || key / runOf == run;
  }
};

std::string Show(const Value& v) {
  if (!v) return "NULL";
  if (v->size() > 24) return v->substr(0, 8) + "...(" + std::to_string(v->size()) + " bytes)";
  return "'" + *v + "'";
}

class CursorModelTest : public database_test_support::DatabaseFolderTest {
 protected:
  void Run(uint32_t seed, int steps);

  // ---- the engine side ----
  void OpenDatabase(bool create);
  size_t m_cacheBound = 0;  // pages; 0 for the default
  // A copy of the file (closed) for the checker, which runs once at the end.
  void KeepForTheChecker();
  std::vector<std::string> m_copies;
  static constexpr const char* kPath = "/mem/model.vdb";
  std::unique_ptr<memory_files::MemoryFileSystem> m_fs;
  std::vector<Value> ReadCurrent(vqdbCursor& cursor, bool* none);
  // ---- the model ----
  bool Reserved(int table, int key) const {
    for (const Waiting& w : m_waiting)
      if (w.table == table && w.newKey == key) return true;
    return false;
  }
  // A write through the writer replaced or deleted the version: the other
  // cursors on it read it whole still.
  void KillVersion(int version, const Walker& writer) {
    for (Walker& w : m_walkers)
      if ((w.state == Walker::kOn || w.state == Walker::kVague) && w.version.version == version && !w.dead) {
        w.dead = true;
        ++m_counts.dead;
        if (&w != &writer) CheckRead(w);
      }
  }
  // The waiting changes of a cursor go in (its end, a commit, a close).
  void LetIn(int cursor) {
    for (size_t i = 0; i < m_waiting.size();) {
      Waiting& w = m_waiting[i];
      if (w.cursor != cursor) {
        ++i;
        continue;
      }
      w.row.version = ++m_versions;
      m_rows[size_t(w.table)][w.newKey] = w.row;
      for (Walker& walker : m_walkers)
        if (walker.id == cursor) walker.passed.insert(w.row.version);
      m_waiting.erase(m_waiting.begin() + long(i));
    }
  }
  void Committed() {
    m_committed = m_rows;
    m_committedExtra = m_extra;
    m_committedVersions = m_versions;
  }
  std::vector<std::string> Columns(int table) const {
    std::vector<std::string> columns = m_tables[size_t(table)].columns;
    if (table == 0) columns.insert(columns.end(), m_extra.begin(), m_extra.end());
    return columns;
  }
  std::string RandomText(size_t maxLong);
  // A key of the table: now and then one that a waiting change goes to (held)
  // or comes from (free).
  int RandomKey(int table) {
    if (!m_waiting.empty() && m_rng() % 3 == 0) {
      const Waiting& w = m_waiting[m_rng() % m_waiting.size()];
      if (w.table == table) return m_rng() % 3 ? w.newKey : w.oldKey;
    }
    return int(m_rng() % 80);
  }
  Row RandomValues(int table, bool withExtra);

  // ---- the steps ----
  void Step(Walker& w);
  void StepBack(Walker& w);
  void CheckRead(Walker& w);
  void UpdateThrough(Walker& w);
  void DeleteThrough(Walker& w);
  void InsertRow();
  // A new walk; beside a walker (not nil), a walk narrowed to the run of the
  // row it stands on, so that two cursors stand on one row.
  void OpenWalker(const Walker* beside = nullptr);
  // A cursor of its own, opened onto the row a walker of a table keyed by
  // integers stands on, updates or deletes it and ends.
  void WriteBeside();
  void CloseWalker(size_t i);
  void Commit();
  void Rollback();
  void Reopen();
  void AddColumn();
  void CheckTables(const char* when);
  void ExpectError(int code, const std::string& what);

  std::mt19937 m_rng;
  std::unique_ptr<vqdbDatabase> m_db;
  std::vector<TableModel> m_tables;
  std::vector<Rows> m_rows, m_committed;
  std::vector<std::string> m_extra, m_committedExtra;
  std::vector<Waiting> m_waiting;
  std::vector<Walker> m_walkers;
  int m_versions = 0, m_committedVersions = 0;
  // What a run met, printed at its end: that it reached the cases that matter.
  struct Counts {
    int rows = 0, ends = 0, updates = 0, keyChanges = 0, refusedKeys = 0, heldKeys = 0, deletes = 0, inserts = 0,
        refusedInserts = 0, dead = 0, lost = 0, vague = 0, rollbacks = 0, commits = 0, reopens = 0, backs = 0,
        deadLongValues = 0;
  } m_counts;
  int m_nextWalker = 0;
  std::string m_step;  // the step being checked, for the failure messages
};

void CursorModelTest::OpenDatabase(bool create) {
  vqdbError error;
  if (create) m_fs = std::make_unique<memory_files::MemoryFileSystem>();
  std::unique_ptr<vqdbFile> file = create ? page_tables::CreateDatabase(kPath, *m_fs, error)
                                          : vqdbFile::Open(kPath, error, *m_fs);
  ASSERT_TRUE(file) << error.message;
  if (m_cacheBound) file->SetCacheBound(m_cacheBound);
  m_db = std::make_unique<vqdbDatabase>(std::move(file));
  ASSERT_TRUE(m_db->LoadTables()) << m_db->LastErrorText();
}

void CursorModelTest::KeepForTheChecker() {
  std::string path = Path("model-" + std::to_string(m_copies.size()) + ".vdb");
  database_test_support::WriteWhole(path, m_fs->names.at(kPath)->current);
  m_copies.push_back(path);
}

std::vector<Value> CursorModelTest::ReadCurrent(vqdbCursor& cursor, bool* none) {
  std::vector<Value> row;
  *none = true;
  for (size_t i = 0; i < cursor.columns.size(); ++i) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(cursor, int32_t(i), &data, &type, &length);
    if (data || type) *none = false;
    row.push_back(data ? Value(Render(data, type, length)) : Value());
    vqdbCursorRelease(cursor);
  }
  return row;
}

std::string CursorModelTest::RandomText(size_t maxLong) {
  static const size_t kLengths[] = {1, 3, 17, 40, 180, 700, 1500, 2900, 3999, 4000, 4001, 8001, 12500};
  size_t choices = 0;
  while (choices < sizeof kLengths / sizeof kLengths[0] && kLengths[choices] <= maxLong) ++choices;
  size_t length = kLengths[m_rng() % choices];
  if (m_rng() % 3 == 0) length = 1 + m_rng() % length;
  std::string text(length, char('a' + m_rng() % 26));
  for (size_t i = 0; i < length; i += 97) text[i] = char('A' + m_rng() % 26);
  return text;
}

Row CursorModelTest::RandomValues(int table, bool withExtra) {
  Row row;
  if (table == 0) {
    if (m_rng() % 8) row.values["s"] = RandomText(3000);
    if (m_rng() % 3 == 0) row.values["m"] = RandomText(20000);
    if (withExtra)
      for (const std::string& x : m_extra)
        if (m_rng() % 2) row.values[x] = "x" + std::to_string(m_rng() % 1000);
  } else if (table == 1) {
    if (m_rng() % 6) row.values["n"] = std::to_string(int(m_rng() % 2000) - 1000);
    if (m_rng() % 8) row.values["s"] = RandomText(2900);
  } else {
    if (m_rng() % 4) row.values["s"] = RandomText(2900);
  }
  return row;
}

void CursorModelTest::ExpectError(int code, const std::string& what) {
  EXPECT_EQ(m_db->LastErrorCode(), code) << m_step << ": " << what << ": " << m_db->LastErrorText();
}

// ---- steps ----

void CursorModelTest::Step(Walker& w) {
  const Rows& rows = m_rows[size_t(w.table)];
  const Row* next = nullptr;
  int key = 0;
  if (w.state != Walker::kEnded) {
    for (auto it = w.started ? rows.upper_bound(w.pos) : rows.begin(); it != rows.end(); ++it) {
      if (w.passed.count(it->second.version) || !w.Accepts(it->first, it->second)) continue;
      next = &it->second;
      key = it->first;
      break;
    }
  }
  m_db->ClearError();
  bool stepped = vqdbCursorStep(*w.cursor);
  ASSERT_EQ(stepped, next != nullptr) << m_step << ": "
                                      << (next ? "expected row " + std::to_string(key) : std::string("expected the end"));
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_step << ": " << m_db->LastErrorText();
  if (!next) {
    ++m_counts.ends;
    w.state = Walker::kEnded;
    LetIn(w.id);
    return;
  }
  ++m_counts.rows;
  w.state = Walker::kOn;
  w.started = true;
  w.pos = key;
  w.version = *next;
  w.dead = false;
  w.deadByItself = false;
  CheckRead(w);
}

// A step back returns the last row before the cursor's place (the key of the
// row it stands on, lost or on a dead version alike) that a step would return;
// with none, the cursor stands before its first row, and its next step begins
// the walk again. An ended walk has let go of its table: no step back.
void CursorModelTest::StepBack(Walker& w) {
  const Rows& rows = m_rows[size_t(w.table)];
  const Row* previous = nullptr;
  int key = 0;
  if (w.state != Walker::kEnded && w.started) {
    for (auto it = rows.lower_bound(w.pos); it != rows.begin();) {
      --it;
      if (w.passed.count(it->second.version) || !w.Accepts(it->first, it->second)) continue;
      previous = &it->second;
      key = it->first;
      break;
    }
  }
  m_db->ClearError();
  bool stepped = vqdbCursorStepBack(*w.cursor);
  ASSERT_EQ(stepped, previous != nullptr)
      << m_step << ": " << (previous ? "expected row " + std::to_string(key) : std::string("expected none"));
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_step << ": " << m_db->LastErrorText();
  if (!previous) {
    w.started = false;
    Step(w);
    return;
  }
  ++m_counts.backs;
  w.state = Walker::kOn;
  w.pos = key;
  w.version = *previous;
  w.dead = false;
  w.deadByItself = false;
  CheckRead(w);
}

void CursorModelTest::CheckRead(Walker& w) {
  bool none = false;
  std::vector<Value> got = ReadCurrent(*w.cursor, &none);
  if (w.state == Walker::kLost || w.state == Walker::kEnded) {
    EXPECT_TRUE(none) << m_step << ": a cursor without a row reads " << Show(got.at(0));
    return;
  }
  // A cursor whose old version a rollback may or may not have swept away reads
  // either that version or nothing.
  if (w.state == Walker::kVague && none) return;
  const TableModel& t = m_tables[size_t(w.table)];
  ASSERT_EQ(got.size(), t.columns.size());
  const std::vector<std::string> key = t.KeyTexts(w.pos);
  for (size_t i = 0; i < key.size(); ++i) EXPECT_EQ(Show(got[i]), Show(key[i])) << m_step << ": key part " << i;
  for (size_t i = t.KeyParts(); i < t.columns.size(); ++i) {
    // Another cursor's write leaves the dead version whole, its long value
    // included; the cursor that deleted its own version (or changed its key)
    // reads the long value as its write left it, deleted.
    if (w.dead && w.deadByItself && t.columns[i] == "m") continue;
    if (w.dead && t.columns[i] == "m" && w.version.Get("m")) ++m_counts.deadLongValues;
    EXPECT_EQ(Show(got[i]), Show(w.version.Get(t.columns[i]))) << m_step << ": column " << t.columns[i];
  }
}

void CursorModelTest::UpdateThrough(Walker& w) {
  const TableModel& t = m_tables[size_t(w.table)];
  Rows& rows = m_rows[size_t(w.table)];
  // Edits of the cursor's columns: some values, sometimes NULL, sometimes the key.
  std::vector<vqdbEdit> edits;
  Row edited = w.version;
  // A table without key columns keeps every row at its row id: its tag stays.
  bool keyChange = t.kind != TableModel::kKeyless && m_rng() % 3 == 0;
  int newKey = w.pos;
  if (keyChange) {
    // The parts of the key that change (the first, when none does).
    newKey = RandomKey(w.table);
    const std::vector<std::string> from = t.KeyTexts(w.pos), to = t.KeyTexts(newKey);
    for (size_t i = 0; i < to.size(); ++i)
      if (to[i] != from[i] || (newKey == w.pos && i == 0)) edits.push_back({int32_t(i), to[i]});
  }
  Row values = RandomValues(w.table, false);
  for (size_t i = t.KeyParts(); i < t.columns.size(); ++i) {
    if (m_rng() % 2) continue;
    const std::string& column = t.columns[i];
    Value v = values.Get(column);
    if (v) {
      edits.push_back({int32_t(i), *v});
      edited.values[column] = *v;
    } else {
      edits.push_back({int32_t(i), "", true});
      edited.values.erase(column);
    }
  }
  if (!keyChange && edits.empty()) {
    const std::string& column = t.columns[t.KeyParts()];
    const std::string touched = column == "n" ? "7" : "touched";  // n holds integers
    edits.push_back({int32_t(t.KeyParts()), touched});
    edited.values[column] = touched;
  }
  m_step += keyChange ? " (key to " + std::to_string(newKey) + ")" : " (same key)";
  bool updated = vqdbUpdateRow(*w.cursor, edits);
  if (w.state != Walker::kOn || w.dead) {
    EXPECT_FALSE(updated) << m_step << ": an update without a live row";
    if (w.state != Walker::kEnded) ExpectError(2001, "an update without a live row");
    if (w.state == Walker::kEnded) ExpectError(0, "an update after the end");
    return;
  }
  // The current version is live: the model holds it.
  ASSERT_TRUE(rows.count(w.pos) && rows[w.pos].version == w.version.version) << m_step;
  if (keyChange && newKey != w.pos && (rows.count(newKey) || Reserved(w.table, newKey))) {
    ++(rows.count(newKey) ? m_counts.refusedKeys : m_counts.heldKeys);
    EXPECT_FALSE(updated) << m_step << ": onto a taken key";
    ExpectError(2005, "onto a taken key");
    return;
  }
  ASSERT_TRUE(updated) << m_step << ": " << m_db->LastErrorText();
  ExpectError(0, "an update");
  const int old = w.version.version;
  ++(keyChange && newKey != w.pos ? m_counts.keyChanges : m_counts.updates);
  if (!keyChange || newKey == w.pos) {
    edited.version = ++m_versions;
    rows[w.pos] = edited;
    // Every other cursor on the row keeps the version it read, also where the
    // new version keeps the row id (a table without key columns).
    KillVersion(old, w);
    w.version = edited;
    w.dead = false;
    w.deadByItself = false;
    CheckRead(w);
    return;
  }
  rows.erase(w.pos);
  KillVersion(old, w);
  w.deadByItself = true;
  m_waiting.push_back({w.table, w.id, w.pos, newKey, edited});
}

void CursorModelTest::DeleteThrough(Walker& w) {
  bool deleted = vqdbDeleteRow(*w.cursor);
  if (w.state != Walker::kOn || w.dead) {
    EXPECT_FALSE(deleted) << m_step;
    if (w.state != Walker::kEnded) ExpectError(2001, "a delete without a live row");
    return;
  }
  ASSERT_TRUE(deleted) << m_step << ": " << m_db->LastErrorText();
  ++m_counts.deletes;
  m_rows[size_t(w.table)].erase(w.pos);
  KillVersion(w.version.version, w);
  w.deadByItself = true;
}

void CursorModelTest::InsertRow() {
  int table = int(m_rng() % m_tables.size());
  const TableModel& t = m_tables[size_t(table)];
  // A row of a table without key columns takes the next row id (its values
  // write no long value first).
  int key = t.kind == TableModel::kKeyless ? TableModel::OrderOf(m_db->File()->PeekNextRowID()) : RandomKey(table);
  Row row = RandomValues(table, true);
  std::vector<vqdbTextValue> values;
  const std::vector<std::string> keyTexts = t.KeyTexts(key);
  for (size_t i = 0; i < keyTexts.size(); ++i) values.push_back({t.columns[i], keyTexts[i]});
  for (const auto& [column, text] : row.values) values.push_back({column, text});
  m_step += " " + t.name + " " + std::to_string(key);
  vqdbAddRecord(*m_db, t.name, values);
  Rows& rows = m_rows[size_t(table)];
  if (rows.count(key) || Reserved(table, key)) {
    ++(rows.count(key) ? m_counts.refusedInserts : m_counts.heldKeys);
    ExpectError(2005, "an insert of a taken key");
    return;
  }
  ExpectError(0, "an insert");
  ++m_counts.inserts;
  row.version = ++m_versions;
  rows[key] = row;
}

void CursorModelTest::OpenWalker(const Walker* beside) {
  Walker w;
  w.table = beside ? beside->table : int(m_rng() % m_tables.size());
  const int besidePos = beside ? beside->pos : 0;
  w.id = ++m_nextWalker;
  const TableModel& t = m_tables[size_t(w.table)];
  // Now and then a walk under a condition on s, or narrowed to a run of the
  // first key column's integers (one row of a, up to ten of the pair's).
  std::unique_ptr<vqdbConditionNode> condition;
  const unsigned choice = beside ? 1 : m_rng() % 6;
  if (choice == 0) {
    w.condition = Walker::kTextNotNull;
    condition = Leaf(9, "s");
  } else if (choice == 1 && (t.kind == TableModel::kId || t.kind == TableModel::kPair)) {
    w.condition = Walker::kRun;
    w.runOf = t.kind == TableModel::kPair ? 10 : 1;
    w.run = beside ? besidePos / w.runOf : int(m_rng() % (80 / unsigned(w.runOf)));
    condition = Leaf(0, t.columns[0], std::to_string(w.run));
  }
  w.cursor = vqdbOpenTableCursor(*m_db, t.name, t.columns, std::move(condition));
  ASSERT_TRUE(w.cursor) << m_db->LastErrorText();
  m_step += " on " + t.name + " as cursor " + std::to_string(w.id) +
            (w.condition == Walker::kTextNotNull ? " (s IS NOT NULL)"
             : w.condition == Walker::kRun      ? " (run " + std::to_string(w.run) + ")"
                                                : "");
  m_walkers.push_back(std::move(w));
  Step(m_walkers.back());  // as the interface does: the first row is current at once
}

void CursorModelTest::WriteBeside() {
  std::vector<size_t> on;
  for (size_t i = 0; i < m_walkers.size(); ++i) {
    const Walker& w = m_walkers[i];
    const TableModel::Kind kind = m_tables[size_t(w.table)].kind;
    if (w.state == Walker::kOn && w.started && (kind == TableModel::kId || kind == TableModel::kPair)) on.push_back(i);
  }
  if (on.empty()) {
    // None: a walker opens first onto a row of a, the table of long values.
    const Rows& rows = m_rows[0];
    if (rows.empty() || m_walkers.size() >= 5) return;
    Walker onto;
    onto.pos = std::next(rows.begin(), long(m_rng() % rows.size()))->first;
    OpenWalker(&onto);
    if (HasFailure() || m_walkers.back().state != Walker::kOn) return;
    on.push_back(m_walkers.size() - 1);
  }
  const Walker& w = m_walkers[on[m_rng() % on.size()]];
  m_step += " cursor " + std::to_string(w.id);
  OpenWalker(&w);
  const size_t writer = m_walkers.size() - 1;
  if (m_walkers[writer].state == Walker::kOn) {
    if (m_rng() % 4) UpdateThrough(m_walkers[writer]);
    else DeleteThrough(m_walkers[writer]);
  }
  CloseWalker(writer);
}

void CursorModelTest::CloseWalker(size_t i) {
  Walker& w = m_walkers[i];
  m_db->ClearError();
  w.cursor.reset();  // its waiting key changes go in
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_step << ": " << m_db->LastErrorText();
  int id = w.id;
  LetIn(id);
  m_walkers.erase(m_walkers.begin() + long(i));
}

void CursorModelTest::Commit() {
  ++m_counts.commits;
  vqdbCommit(m_db.get());
  ExpectError(0, "a commit");
  std::vector<int> cursors;
  for (const Waiting& w : m_waiting) cursors.push_back(w.cursor);
  for (int c : cursors) LetIn(c);
  Committed();
  // A version deleted by a committed transaction leaves its page when the page
  // is next loaded into a transaction: the cursor on it then has no row.
  for (Walker& w : m_walkers)
    if (w.state == Walker::kOn && w.dead) {
      w.state = Walker::kVague;
      ++m_counts.vague;
    }
}

void CursorModelTest::Rollback() {
  ++m_counts.rollbacks;
  vqdbRollback(m_db.get());
  ExpectError(0, "a rollback");
  m_rows = m_committed;
  m_extra = m_committedExtra;
  m_waiting.clear();
  for (Walker& w : m_walkers) {
    if (w.state != Walker::kOn && w.state != Walker::kVague) continue;
    const Rows& rows = m_rows[size_t(w.table)];
    auto it = rows.find(w.pos);
    if (it != rows.end() && it->second.version == w.version.version) {
      w.state = Walker::kOn;  // its version is live again (or still)
      w.dead = false;
      w.deadByItself = false;
    } else if (w.version.version > m_committedVersions) {
      w.state = Walker::kLost;  // made in the transaction rolled back: gone
      ++m_counts.lost;
    } else {
      // Deleted by a commit before: gone only once its page was swept.
      w.state = Walker::kVague;
      w.dead = true;
      ++m_counts.vague;
    }
  }
}

void CursorModelTest::Reopen() {
  ++m_counts.reopens;
  // The close ends every cursor (their waiting changes go in) and commits.
  ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
  for (Walker& w : m_walkers) {
    EXPECT_FALSE(vqdbCursorStep(*w.cursor)) << m_step;
    LetIn(w.id);
  }
  m_walkers.clear();
  Committed();
  m_db.reset();
  KeepForTheChecker();
  OpenDatabase(false);
}

void CursorModelTest::AddColumn() {
  if (m_extra.size() >= 3) return;
  std::string name = "x" + std::to_string(m_extra.size());
  m_step += " " + name;
  m_db->AddTableColumn("a", {name, kTypeText, true});
  ExpectError(0, "a new column");
  m_extra.push_back(name);
}

void CursorModelTest::CheckTables(const char* when) {
  for (size_t t = 0; t < m_tables.size(); ++t) {
    std::vector<std::string> columns = Columns(int(t));
    std::vector<std::string> want;
    for (const auto& [key, row] : m_rows[t]) {
      std::string line;
      for (const std::string& part : m_tables[t].KeyTexts(key)) line += (line.empty() ? "" : "|") + part;
      for (size_t i = m_tables[t].KeyParts(); i < columns.size(); ++i) line += "|" + (row.Get(columns[i]) ? *row.Get(columns[i]) : "NULL");
      want.push_back(line);
    }
    std::vector<std::string> got = Select(*m_db, m_tables[t].name, columns);
    ASSERT_EQ(got.size(), want.size()) << m_step << " " << when << ": rows of " << m_tables[t].name;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << m_step << " " << when << ": row " << i << " of " << m_tables[t].name;
  }
}

void CursorModelTest::Run(uint32_t seed, int steps) {
  m_rng.seed(seed);
  // Every other run with a cache of five to eight pages: the walks' pages leave
  // and come back (swept of deleted rows) between their steps.
  m_cacheBound = seed % 2 ? 5 + seed / 2 % 4 : 0;
  OpenDatabase(true);
  m_tables = {{TableModel::kId, "a", {"id", "s", "m"}},
              {TableModel::kName, "b", {"name", "n", "s"}},
              {TableModel::kKeyless, "c", {"tag", "s"}},
              {TableModel::kPair, "d", {"k1", "k2", "s"}}};
  m_db->CreateTable("a", {{"id", kTypeLong, false}, {"s", kTypeText}, {"m", kTypeLongText}}, {0});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  m_db->CreateTable("b", {{"name", kTypeText, false}, {"n", kTypeLong}, {"s", kTypeText}}, {0});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  m_db->CreateTable("c", {{"tag", kTypeLong}, {"s", kTypeText}}, {});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  m_db->CreateTable("d", {{"k1", kTypeLong, false}, {"k2", kTypeText, false}, {"s", kTypeText}}, {0, 1});
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  m_rows.assign(m_tables.size(), Rows());
  m_extra.clear();
  m_waiting.clear();
  m_walkers.clear();
  m_versions = 0;
  m_counts = Counts();
  Commit();
  for (int step = 0; step < steps; ++step) {
    unsigned r = m_rng() % 100;
    std::ostringstream name;
    name << "seed " << seed << " step " << step;
    m_step = name.str();
    size_t i = m_walkers.empty() ? 0 : m_rng() % m_walkers.size();
    Walker* w = m_walkers.empty() ? nullptr : &m_walkers[i];
    if (w) m_step += " cursor " + std::to_string(w->id);
    if (r < 24 && w) {
      m_step += " step";
      Step(*w);
    } else if (r < 30 && w) {
      m_step += " step back";
      StepBack(*w);
    } else if (r < 36 && w) {
      m_step += " read";
      CheckRead(*w);
    } else if (r < 47 && w) {
      m_step += " update";
      UpdateThrough(*w);
    } else if (r < 52 && w) {
      m_step += " delete";
      DeleteThrough(*w);
    } else if (r < 60) {
      m_step = name.str() + " written beside";
      WriteBeside();
    } else if (r < 74) {
      m_step = name.str() + " insert";
      InsertRow();
    } else if (r < 80) {
      if (m_walkers.size() < 5) {
        m_step = name.str() + " open";
        OpenWalker();
      }
    } else if (r < 84 && w) {
      m_step += " close";
      CloseWalker(i);
    } else if (r < 89) {
      m_step = name.str() + " commit";
      Commit();
    } else if (r < 94) {
      m_step = name.str() + " rollback";
      Rollback();
    } else if (r < 95) {
      m_step = name.str() + " reopen";
      Reopen();
    } else if (r < 96) {
      m_step = name.str() + " add column";
      AddColumn();
    } else {
      m_step = name.str() + " check";
      CheckTables("");
    }
    if (HasFailure()) return;
  }
  m_step = "seed " + std::to_string(seed) + " at the end";
  while (!m_walkers.empty()) CloseWalker(m_walkers.size() - 1);
  CheckTables("with its cursors closed");
  Commit();
  ASSERT_TRUE(m_db->Close()) << m_db->LastErrorText();
  m_db.reset();
  KeepForTheChecker();
  OpenDatabase(false);
  CheckTables("after reopening");
  m_db.reset();
  const Counts& c = m_counts;
  printf("seed %u, %d steps: %d rows returned, %d stepping back, %d walks ended; %d updates, %d key changes, %d refused onto live keys,"
         " %d onto held keys; %d deletes; %d inserts, %d refused; %d cursors left on a dead version, %d lost by a"
         " rollback, %d maybe; %d long values read on a version another cursor replaced; %d commits, %d rollbacks,"
         " %d reopens\n",
         seed, steps, c.rows, c.backs, c.ends, c.updates, c.keyChanges, c.refusedKeys, c.heldKeys, c.deletes, c.inserts,
         c.refusedInserts, c.dead, c.lost, c.vague, c.deadLongValues, c.commits, c.rollbacks, c.reopens);
}

TEST_F(CursorModelTest, CursorsAgreeWithAModelOfTheirTables) {
  // Fixed seeds, then two that change from day to day (one with a small cache,
  // one without), so that runs over time reach further; a failing one is kept
  // among the fixed ones.
  std::vector<uint32_t> seeds = {1, 2, 3, 4};
  const uint32_t day = uint32_t(time(nullptr) / 86400);
  for (uint32_t i = 0; i < 2; ++i) seeds.push_back(1000 + (day * 2 + i) % 1000000);
  if (const char* env = getenv("VQ_DB_MODEL_SEEDS")) {
    seeds.clear();
    std::stringstream list(env);
    std::string seed;
    while (std::getline(list, seed, ',')) seeds.push_back(uint32_t(strtoul(seed.c_str(), nullptr, 10)));
  }
  const int steps = getenv("VQ_DB_MODEL_STEPS") ? atoi(getenv("VQ_DB_MODEL_STEPS")) : 500;
  for (uint32_t seed : seeds) {
    Run(seed, steps);
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed << " failed; VQ_DB_MODEL_SEEDS=" << seed << " repeats it";
      return;
    }
    m_walkers.clear();
    m_waiting.clear();
    m_db.reset();
  }
  EXPECT_EQ(CheckFiles(m_copies), "");
}

}  // namespace cursor_model_test
