// Random sequences of what a person does with a DataControl (moves of every
// kind, typing into its fields, Update, Delete, NewRecord, Insert, RunQuery)
// with writes the engine refuses (dates that are no dates; over the locking
// engine also rows another user locks and lets go meanwhile), each step checked
// against a plain model: the table's rows, the row and the count, the events,
// one alert per refusal naming its code, the typed values kept after a
// refusal, and the lock the fields show. They run over the built-in engine and
// over the locking engine, serving SQL itself or read by the interpreter.
// Over the built-in engine another statement also changes the table between
// steps (deletes, renames out of the query or within it, inserts, before the
// current row or after it), or the user's own edit takes the current row out
// of the query, and MovePrevious then lands on the row immediately before the
// current one as the query finds it now; a table without key columns walks its
// rows in the order of their row ids' bytes, least significant first, which
// the model takes from the table. Or another statement replaces the current
// row, and every Delete and Update of it is refused, pressed again and in any
// order. After each step the buttons offer the moves the model has.
// VQ_DATACONTROL_SEEDS and VQ_DATACONTROL_STEPS run more of them; a failure
// names its seed and step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/x11/DataControlPair.h"
#include "databinding/datacontrol/DataControlPane.h"
#include "databinding/x11/LockingEngine.h"
#include "files/items/FolderItem.h"

namespace data_control_sequence_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gLog;
using data_control_pair::Log;
using locking_engine::IsDate;
using locking_engine::kLockedError;
using locking_engine::Row;

constexpr int32_t kBuiltInBadDate = 2003;
// The built-in engine's query: names beginning with "x" are not found.
constexpr const char* kBuiltInQuery = "SELECT * FROM people WHERE name NOT LIKE 'x%'";
bool Found(const Row& r) { return r.name.empty() || r.name[0] != 'x'; }

// What the control and the table should be after each step.
struct Model {
  std::vector<Row> rows;
  bool locks = false;  // the engine locks rows
  int32_t badDate = 0;
  bool hasSet = true;
  int32_t row = 0;
  std::string name, born;  // what the fields show
  bool readOnly = false;  // the fields follow the lock only when a row loads
  Log events;
  std::vector<int32_t> refusals;

  int32_t Count() const { return int32_t(rows.size()); }
  void Arrive() {
    events.push_back("A Reposition " + std::to_string(row + 1));
    name = rows[size_t(row)].name;
    born = rows[size_t(row)].born;
    readOnly = rows[size_t(row)].lockedByOther;
  }
  bool Refuse(int32_t code) {
    refusals.push_back(code);
    return false;
  }
  // The write of changed fields before a move and by Update; false when refused.
  bool WriteBack() {
    Row& r = rows[size_t(row)];
    if (name == r.name && born == r.born) return true;
    events.push_back("A Validate 1");
    if (r.lockedByOther) return Refuse(kLockedError);
    if (!IsDate(born)) return Refuse(badDate);
    r.name = name;
    r.born = born;
    events.push_back("A Update");
    return true;
  }
  // Moves to row r (clamped to the rows) unless there is nothing to do.
  void MoveTo(int32_t r, bool always = false) {
    if (!hasSet) return;
    r = std::min(std::max(r, 0), Count() - 1);
    if (r == row && !always) return;
    if (!WriteBack() || r == row) return;
    row = r;
    Arrive();
  }
  void Delete() {
    if (!hasSet) return;
    events.push_back("A Validate 2");
    if (rows[size_t(row)].lockedByOther) {
      Refuse(kLockedError);
      return;
    }
    rows.erase(rows.begin() + row);
    row = std::min(row, Count() - 1);
    Arrive();
    events.push_back("A Delete");
  }
  void Insert() {
    events.push_back("A Validate 0");
    if (!IsDate(born)) {
      Refuse(badDate);  // the control stays on its row
      return;
    }
    hasSet = false;
    rows.push_back({name, born});
    events.push_back("A Insert");
    name = born = "";
  }
  void RunQuery() {
    hasSet = true;
    row = 0;
    Arrive();
  }
};

struct Backend {
  const char* what;
  const VORNdbEngineDefinition* locking;  // nil: the built-in engine
  bool toDatabase;                        // the locking engine's refusals in the Database's own error
};
void PrintTo(const Backend& b, std::ostream* os) { *os << b.what; }

int EnvOr(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && atoi(v) > 0 ? atoi(v) : fallback;
}

class DataControlSequences : public data_control_pair::PairWindow, public ::testing::WithParamInterface<Backend> {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairWindow::SetUp());
    if (GetParam().locking) {
      mDatabase = VORNdbDatabaseFromDBDatabase(&mEngine, GetParam().locking);
      if (GetParam().toDatabase) mEngine.reportTo = mDatabase;
    } else {
      char pattern[] = "/tmp/vq_datacontrol_XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      mFolder = pattern;
      RuntimeObject* item = NewFolderItem(string((mFolder + "/people.vdb").c_str()));
      mDatabase = newVORNDatabase(item);
      RuntimeUnlockObject(item);
      ASSERT_NE(mDatabase, nullptr);
      Execute("CREATE TABLE people (name VARCHAR, born DATE)");
    }
  }
  void TearDown() override {
    PairWindow::TearDown();
    RuntimeUnlockObject(mDatabase);
    if (!mFolder.empty()) system(("rm -rf " + mFolder).c_str());
  }

  void Execute(const std::string& sql) {
    databaseSQLExecute(mDatabase, string(sql.c_str()).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(mDatabase, 0), 0) << sql;
  }

  void Fill(const std::vector<Row>& rows) {
    if (GetParam().locking) {
      mEngine.rows = rows;
      return;
    }
    Execute("DELETE FROM people");
    for (const Row& r : rows) Execute("INSERT INTO people (name, born) VALUES ('" + r.name + "', '" + r.born + "')");
  }

  // The table's rows in their order.
  std::vector<Row> TableRows() {
    if (GetParam().locking) return mEngine.rows;
    std::vector<Row> rows;
    databaseCommit(mDatabase);
    RuntimeObject* set = databaseSQLSelect(mDatabase, string("SELECT name, born FROM people").Storage());
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      RuntimeObject* name = cursorGetFieldByIndex(set, 1);
      RuntimeObject* born = cursorGetFieldByIndex(set, 2);
      rows.push_back({TakeText(cursorFieldStringValueGetter(name, 0)), TakeText(cursorFieldStringValueGetter(born, 0))});
      RuntimeUnlockObject(name);
      RuntimeUnlockObject(born);
    }
    RuntimeUnlockObject(set);
    return rows;
  }

  static std::string Text(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& r : rows) text += (text.empty() ? "" : "|") + r.name + " " + r.born;
    return text;
  }

  // The built-in engine places a new row where its table tree has it: the
  // model takes the table's order once it holds the same rows.
  void TakeOrder(Model& m) {
    std::vector<Row> table = TableRows();
    auto sorted = [](std::vector<Row> rows) {
      std::sort(rows.begin(), rows.end(),
                [](const Row& a, const Row& b) { return a.name + " " + a.born < b.name + " " + b.born; });
      return Text(rows);
    };
    ASSERT_EQ(sorted(table), sorted(m.rows));
    m.rows = table;
  }

  void Expect(Model& m, const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(gLog, m.events);
    ASSERT_EQ(gAlerts.size(), m.refusals.size());
    for (size_t i = 0; i < gAlerts.size(); ++i) {
      EXPECT_TRUE(gAlerts[i].oneButton);
      ASSERT_NE(gAlerts[i].explanation.find("Error " + std::to_string(m.refusals[i])), std::string::npos)
          << gAlerts[i].explanation;
    }
    ASSERT_EQ(DataControlRow(gA.data), m.hasSet ? m.row + 1 : 0);
    if (m.hasSet) {
      ASSERT_EQ(DataControlRowCount(gA.data), m.Count());
    }
    ASSERT_EQ(Shown(gA), m.name + " " + m.born);
    // The moves the buttons offer: back from any row but the first, forward
    // from any row but the last.
    if (m.hasSet) {
      DataControl* pane = dynamic_cast<DataControl*>(AsControl(gA.data)->pane);
      ASSERT_NE(pane, nullptr);
      ASSERT_EQ(pane->mCanGoBack != 0, m.row > 0);
      ASSERT_EQ(pane->mCanGoForward != 0, m.row < m.Count() - 1);
    }
    ASSERT_EQ(editReadOnlyGetter(gA.nameField, 0), m.readOnly ? 1 : 0);
    // RecordLocked asks the engine each time it is read.
    ASSERT_EQ(DataControlRecordLockedGetter(gA.data, 0), m.hasSet && m.rows[size_t(m.row)].lockedByOther ? 1 : 0);
    ASSERT_EQ(Text(TableRows()), Text(m.rows));
    gLog.clear();
    gAlerts.clear();
    m.events.clear();
    m.refusals.clear();
  }

  void Run(uint32_t seed, int steps) {
    static const char* const kNames[] = {"Ann", "ann", "Bob", "Al", "Cy", "Dee"};
    static const char* const kDates[] = {"2001-02-03", "1999-12-31", "1980-05-05", "2002-01-01", "bad", "not a date"};
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    Model m;
    m.locks = GetParam().locking != nullptr;
    m.badDate = m.locks ? locking_engine::kBadDateError : kBuiltInBadDate;
    m.rows = {{"Ann", "2001-02-03"}, {"Bob", "1999-12-31"}, {"Al", "1980-05-05"}};
    Fill(m.rows);
    if (!m.locks) {
      ASSERT_NO_FATAL_FAILURE(TakeOrder(m));
    }
    Open(gA, mDatabase, m.locks ? "SELECT * FROM people" : kBuiltInQuery);
    m.RunQuery();
    m.events.clear();
    ASSERT_NO_FATAL_FAILURE(Expect(m, "the query"));
    for (int i = 0; i < steps; ++i) {
      std::string step;
      const int choice = pick(13);
      if (choice >= 11 && !m.locks) {
        if (choice == 11) {
          ASSERT_NO_FATAL_FAILURE(AnotherStatementThenBack(m, pick, step, seed));
        } else {
          ASSERT_NO_FATAL_FAILURE(ReplacedThenWritten(m, pick, step, seed));
        }
        ASSERT_NO_FATAL_FAILURE(Expect(m, "seed " + std::to_string(seed) + " step " + std::to_string(i) + ": " + step));
        continue;
      }
      switch (choice) {
        case 0:
        case 1: {
          int part = pick(3);
          std::string name = part == 2 ? m.name : kNames[pick(6)];
          std::string born = part == 1 ? m.born : kDates[pick(6)];
          step = "type " + name + " " + born;
          Type(gA, name, born);
          m.name = name, m.born = born;
          break;
        }
        case 2:
          step = "MoveNext";
          DataControlMoveNext(gA.data);
          if (m.hasSet) m.MoveTo(m.row + 1, true);
          break;
        case 3:
          step = "MovePrevious";
          DataControlMovePrev(gA.data);
          if (m.row > 0) m.MoveTo(m.row - 1);
          break;
        case 4:
          step = pick(2) ? "MoveFirst" : "MoveLast";
          if (step == "MoveFirst") {
            DataControlMoveFirst(gA.data);
            m.MoveTo(0);
          } else {
            DataControlMoveLast(gA.data);
            m.MoveTo(m.Count() - 1);
          }
          break;
        case 5: {
          int v = pick(m.Count() + 2);
          step = "MoveTo " + std::to_string(v);
          DataControlMoveTo(gA.data, v);
          if (v > 0) m.MoveTo(v - 1);
          break;
        }
        case 6:
          step = "Update";
          DataControlUpdateRecord(gA.data);
          if (m.hasSet) m.WriteBack();
          break;
        case 7:
          if (m.Count() < 2) continue;
          step = "Delete";
          DataControlDeleteRecord(gA.data);
          m.Delete();
          break;
        case 8:
          step = "NewRecord";
          DataControlNewRecord(gA.data);
          m.hasSet = false;
          m.name = m.born = "";
          break;
        case 9: {
          std::string name = kNames[pick(6)], born = kDates[pick(6)];
          step = "Insert " + name + " " + born;
          Type(gA, name, born);
          m.name = name, m.born = born;
          DataControlAddNewRecord(gA.data);
          m.Insert();
          if (!m.locks) {
            ASSERT_NO_FATAL_FAILURE(TakeOrder(m));
          }
          break;
        }
        case 10:
          step = "RunQuery";
          DataControlRunQuery(gA.data);
          m.RunQuery();
          break;
        default: {
          int r = pick(m.Count());
          bool locked = !m.rows[size_t(r)].lockedByOther;
          step = std::string(locked ? "lock " : "unlock ") + std::to_string(r + 1);
          m.rows[size_t(r)].lockedByOther = mEngine.rows[size_t(r)].lockedByOther = locked;
          break;
        }
      }
      ASSERT_NO_FATAL_FAILURE(Expect(m, "seed " + std::to_string(seed) + " step " + std::to_string(i) + ": " + step));
    }
  }

  // Another statement changes the table, or the user types a name the query
  // does not find; then MovePrevious, checked; then the rows out of the query
  // go and the query runs again, so that the model's rows are the query's.
  template <class Pick>
  void AnotherStatementThenBack(Model& m, Pick& pick, std::string& step, uint32_t seed) {
    static const char* const kNames[] = {"Ann", "ann", "Bob", "Al", "Cy", "Dee"};
    if (m.hasSet && m.row < 2 && m.Count() > 2) {
      // Rows before the current one first (the query ran again after the last
      // such step).
      const int v = m.Count() - pick(2);
      step = "MoveTo " + std::to_string(v) + ", ";
      DataControlMoveTo(gA.data, v);
      m.MoveTo(v - 1);
    }
    int32_t current = m.row;  // the control's row: the model's rows are the query's
    auto other = [&m, &pick, current]() -> int32_t {
      // A row of another name than the current one, mostly one before it; -1
      // when there is none.
      std::vector<int32_t> before, after;
      for (int32_t r = 0; r < m.Count(); ++r)
        if (m.rows[size_t(r)].name != m.rows[size_t(current)].name) (r < current ? before : after).push_back(r);
      std::vector<int32_t>& rows = before.empty() || (!after.empty() && pick(4) == 0) ? after : before;
      return rows.empty() ? -1 : rows[size_t(pick(int(rows.size())))];
    };
    // Every row of a name changes alike: the statements find rows by name.
    auto rename = [&m](const std::string& from, const std::string& to) {
      for (Row& r : m.rows)
        if (r.name == from) r.name = to;
    };
    const int kind = m.hasSet ? pick(5) : 3;
    if (kind == 0 || kind == 1 || kind == 2) {
      const int32_t r = other();
      if (r < 0) return;
      const std::string name = m.rows[size_t(r)].name;
      if (kind == 0) {
        step += "another statement deletes " + name;
        Execute("DELETE FROM people WHERE name = '" + name + "'");
        for (int32_t at = m.Count(); at-- > 0;)
          if (m.rows[size_t(at)].name == name) {
            m.rows.erase(m.rows.begin() + at);
            if (at < current) --current;
          }
      } else {
        const std::string to = kind == 1 ? "x" + name : kNames[pick(6)];
        step += "another statement renames " + name + " " + to;
        Execute("UPDATE people SET name = '" + to + "' WHERE name = '" + name + "'");
        rename(name, to);
      }
    } else if (kind == 3) {
      const std::string name = "N" + std::to_string(++mInserted);
      step += "another statement inserts " + name;
      Execute("INSERT INTO people (name, born) VALUES ('" + name + "', '2002-01-01')");
      std::vector<Row> table = TableRows();
      int32_t at = 0;
      while (at < int32_t(table.size()) && table[size_t(at)].name != name) ++at;
      ASSERT_LT(at, int32_t(table.size()));
      m.rows.insert(m.rows.begin() + at, Row{name, "2002-01-01"});
      if (m.hasSet && at <= current) ++current;
    } else {
      step += "type x" + m.name;
      m.name = "x" + m.name;
      Type(gA, m.name, m.born);
    }
    if (!m.hasSet) return;
    step += ", MovePrevious";
    DataControlMovePrev(gA.data);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + step);
    int32_t row = m.row;  // what Row tells
    // Rows the query finds before the current one: some may have come in
    // before a row counted as the first, and the step back looks for them.
    // With none (the rows before it went or left the query), the row is the
    // first: no move, nothing written, and Row tells 1.
    int32_t found = 0;
    for (int32_t r = 0; r < current; ++r) found += Found(m.rows[size_t(r)]) ? 1 : 0;
    if (found == 0) row = 0;
    if (found > 0) {
      const bool first = m.row == 0;
      m.row = current;
      if (!m.WriteBack()) {
        // Refused: the place of the row, counted anew since the table
        // changed, while the query still finds the row (or from the first).
        if (first || Found(m.rows[size_t(current)])) row = found;
      } else {
        int32_t before = current;
        while (before-- > 0 && !Found(m.rows[size_t(before)])) {
        }
        if (before >= 0) {
          // Row is the place of the row reached in the query as it is now.
          int32_t place = 0;
          for (int32_t r = 0; r < before; ++r) place += Found(m.rows[size_t(r)]) ? 1 : 0;
          row = place;
        } else {
          // None before it: the first row the query finds now.
          row = 0;
          for (before = 0; !Found(m.rows[size_t(before)]); ++before) {
          }
        }
        m.row = before;
        m.Arrive();
        m.events.back() = "A Reposition " + std::to_string(row + 1);
      }
    }
    ASSERT_EQ(Shown(gA), m.name + " " + m.born);
    ASSERT_EQ(DataControlRow(gA.data), row + 1);
    // The rows the query no longer finds go; the query runs again.
    Execute("DELETE FROM people WHERE name LIKE 'x%'");
    m.rows.erase(std::remove_if(m.rows.begin(), m.rows.end(), [](const Row& r) { return !Found(r); }), m.rows.end());
    DataControlRunQuery(gA.data);
    m.RunQuery();
  }

  // Another statement replaces the current row with the same values: the
  // control finds the row again as the table holds it, so that every Delete
  // and Update of it, pressed again and in any order, is made and told as
  // made, as on a row nobody else wrote.
  template <class Pick>
  void ReplacedThenWritten(Model& m, Pick& pick, std::string& step, uint32_t seed) {
    if (!m.hasSet) return;
    const Row shown = m.rows[size_t(m.row)];
    step = "another statement replaces " + shown.name + " " + shown.born;
    Execute("UPDATE people SET born = '" + shown.born + "' WHERE name = '" + shown.name + "' AND born = '" +
            shown.born + "'");
    for (int k = 2 + pick(2); k-- > 0;) {
      // The model keeps a row to show.
      const bool del = pick(2) == 0 && m.Count() > 1;
      step += del ? ", Delete" : ", Update";
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + step);
      if (del) {
        DataControlDeleteRecord(gA.data);
        m.Delete();
      } else {
        Type(gA, "Zed", "2001-02-03");
        m.name = "Zed", m.born = "2001-02-03";
        DataControlUpdateRecord(gA.data);
        m.WriteBack();
      }
      ASSERT_EQ(gLog, m.events);
      ASSERT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
      ASSERT_EQ(DataControlRow(gA.data), m.row + 1);
      ASSERT_EQ(DataControlRowCount(gA.data), m.Count());
      ASSERT_EQ(Shown(gA), m.name + " " + m.born);
      ASSERT_EQ(Text(TableRows()), Text(m.rows));
      gLog.clear();
      m.events.clear();
    }
  }

  locking_engine::Engine mEngine;
  int mInserted = 0;  // rows another statement inserted
  RuntimeObject* mDatabase = nullptr;
  std::string mFolder;
};

TEST_P(DataControlSequences, AgreeWithTheModel) {
  const int seeds = EnvOr("VQ_DATACONTROL_SEEDS", 3);
  const int steps = EnvOr("VQ_DATACONTROL_STEPS", 150);
  for (int seed = 1; seed <= seeds; ++seed) ASSERT_NO_FATAL_FAILURE(Run(uint32_t(seed), steps));
}

const Backend kBackends[] = {
    {"BuiltIn", nullptr, false},
    {"LockingOwnSQL", &locking_engine::kOwnSQL, false},
    {"LockingOwnSQLToDatabase", &locking_engine::kOwnSQL, true},
    {"LockingInterpreter", &locking_engine::kTableCursors, false},
};
INSTANTIATE_TEST_SUITE_P(DataControl, DataControlSequences, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.what); });

}  // namespace data_control_sequence_test
