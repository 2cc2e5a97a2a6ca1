// A DataControl finds the row it shows by the row's identity (its key, or a
// keyless row's id), not by its values: what the user typed is never dropped
// because the row's values changed meanwhile (another control's write, a
// statement's, the engine's own form of a value the user wrote), and a row
// whose key change takes it out of the query, or to a place its values no
// longer tell, leaves the control free to edit and move on.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/interface/WorkCounts.h"
#include "databinding/x11/PeopleTable.h"

namespace data_control_identity_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gB;

class ShownRowIdentity : public people_table::PeopleTable {
 protected:
  // Rows r10 … r50 keyed as given, the query found by A.
  void Fill(const char* key, const char* query = "SELECT * FROM people") {
    ASSERT_NO_FATAL_FAILURE(NewTable(key));
    for (int id = 10; id <= 50; id += 10) Add(id, "r" + std::to_string(id));
    Run(query);
  }
  static void Move(const std::string& move) {
    if (move == "MovePrevious") DataControlMovePrev(gA.data);
    else if (move == "MoveFirst") DataControlMoveFirst(gA.data);
    else if (move == "MoveLast") DataControlMoveLast(gA.data);
    else DataControlMoveNext(gA.data);
  }
  bool HasName(const std::string& name) {
    std::vector<std::string> names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // A move of a side's control: with bar, a click on the bar's button when the
  // bar offers it once the mouse came over it (as a user's does), else the
  // program's move.
  static void MoveSide(const data_control_pair::Side& side, int32_t button, bool bar) {
    DataControl* pane = dynamic_cast<DataControl*>(AsControl(side.data)->pane);
    if (bar && pane) {
      const VQ::Rect r = pane->ButtonRect(button);
      const int h = (r.left + r.right) / 2, v = (r.top + r.bottom) / 2;
      pane->MouseMove(h - pane->Left(), v - pane->Top());
      const bool offered = pane->ButtonUsable(button);
      if (offered) {
        pane->MouseDown(h, v, 0);
        pane->MouseUp(h, v);
      }
      pane->MouseExit();
      if (offered) return;
    }
    if (button == kFirstButton) DataControlMoveFirst(side.data);
    else if (button == kPreviousButton) DataControlMovePrev(side.data);
    else if (button == kNextButton) DataControlMoveNext(side.data);
    else DataControlMoveLast(side.data);
  }
};
// The cost and the random model run as suites of their own, beside the others.
class ShownRowCosts : public ShownRowIdentity {};
class ShownRowModel : public ShownRowIdentity {};

// At Row 1 the user types a name while the row's born date changes elsewhere;
// a move back finds no row before it and keeps the typing, which the next move
// writes: the typed name, and the other writer's date with it.
TEST_F(ShownRowIdentity, TypingAtTheFirstRowSurvivesAChangeOfTheRowElsewhere) {
  const char* writers[] = {"other control", "statement", "own normalised update"};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const char* writer : writers) {
      for (const char* move : {"MovePrevious", "MoveFirst"}) {
        SCOPED_TRACE(std::string(key ? "keyed, " : "keyless, ") + writer + ", " + move);
        ASSERT_NO_FATAL_FAILURE(Fill(key));
        std::string born = "2001-01-01";
        if (std::string(writer) == "other control") {
          Open(gB, mDatabase, "SELECT * FROM people");
          Type(gB, "r10", born);
          DataControlUpdateRecord(gB.data);
        } else if (std::string(writer) == "statement") {
          Execute("UPDATE people SET born = '" + born + "' WHERE id = 10");
        } else {
          // The engine stores the date in its own form.
          Type(gA, "r10", "2001-1-1");
          DataControlUpdateRecord(gA.data);
        }
        editTextSetter(gA.nameField, 0, string("typed").Storage());
        Move(move);
        EXPECT_EQ(ShownName(), "typed");
        EXPECT_EQ(DataControlRow(gA.data), 1);
        DataControlMoveNext(gA.data);
        EXPECT_EQ(ShownName(), "r20");
        EXPECT_EQ(Walk("SELECT name, born FROM people WHERE id = 10", 2), std::vector<std::string>{"typed " + born});
        EXPECT_TRUE(gAlerts.empty());
      }
    }
  }
}

// The user changes the row's key so that the query loses it (renamed out of the
// condition), or so that its written values no longer tell it (a date the
// engine stores in its own form): the control can still be edited and moved,
// with no refusal, and the next edit reaches the row the control shows.
TEST_F(ShownRowIdentity, AKeyChangeTheQueryLosesLeavesTheControlFree) {
  const struct {
    const char* name;
    const char* born;
    const char* shownAfter;  // the row the control shows after the Update
  } cases[] = {
      {"x20", "2000-01-01", "r30"},
      {"r25", "2001-2-3", "r25"},
  };
  for (const auto& c : cases) {
    for (const char* move : {"MoveNext", "MovePrevious", "MoveFirst", "MoveLast"}) {
      SCOPED_TRACE(std::string(c.name) + " " + c.born + ", " + move);
      ASSERT_NO_FATAL_FAILURE(Fill("name", "SELECT * FROM people WHERE name NOT LIKE 'x%'"));
      DataControlMoveNext(gA.data);
      Type(gA, c.name, c.born);
      DataControlUpdateRecord(gA.data);
      EXPECT_EQ(ShownName(), c.shownAfter);
      editTextSetter(gA.nameField, 0, string("edited").Storage());
      Move(move);
      EXPECT_TRUE(gAlerts.empty());
      EXPECT_TRUE(HasName("edited"));
      EXPECT_EQ(Names().size(), 5u);
    }
  }
}

// Rows another writer inserted or deleted before the row shown since it was
// counted: Delete takes the row shown and shows the row after it, with Row and
// RowCount as the table is now.
TEST_F(ShownRowIdentity, DeleteCountsTheRowsAsTheTableIsNow) {
  const struct {
    const char* what;
    std::vector<const char*> change;
    const char* shown;
    int32_t row, count;
  } cases[] = {
      {"inserted before",
       {"INSERT INTO people (id, name, born) VALUES (5, 'r05', '2000-01-01')",
        "INSERT INTO people (id, name, born) VALUES (15, 'r15', '2000-01-01')"},
       "r50", 6, 6},
      {"deleted before", {"DELETE FROM people WHERE id = 10", "DELETE FROM people WHERE id = 20"}, "r50", 2, 2},
      {"inserted after", {"INSERT INTO people (id, name, born) VALUES (45, 'r45', '2000-01-01')"}, "r45", 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Fill("id"));
    DataControlMoveTo(gA.data, 4);
    ASSERT_EQ(DataControlRowCount(gA.data), 5);
    for (const char* sql : c.change) Execute(sql);
    DataControlDeleteRecord(gA.data);
    EXPECT_EQ(ShownName(), c.shown);
    EXPECT_EQ(DataControlRow(gA.data), c.row);
    EXPECT_EQ(DataControlRowCount(gA.data), c.count);
    EXPECT_FALSE(HasName("r40"));
    EXPECT_TRUE(gAlerts.empty());
  }
}

// The program rolls back an Update made through the control: the control
// finds its row again, shows it as the rollback left it, and goes on editing
// and moving.
TEST_F(ShownRowIdentity, AfterARollbackTheControlGoesOn) {
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(key ? "keyed" : "keyless");
    ASSERT_NO_FATAL_FAILURE(Fill(key));
    databaseCommit(mDatabase);
    DataControlMoveTo(gA.data, 2);
    Type(gA, "Zed", "2000-01-01");
    DataControlUpdateRecord(gA.data);
    databaseRollback(mDatabase);
    editTextSetter(gA.nameField, 0, string("Yves").Storage());
    DataControlMoveNext(gA.data);
    EXPECT_EQ(ShownName(), "r30");
    EXPECT_EQ(DataControlRow(gA.data), 3);
    DataControlMovePrev(gA.data);
    EXPECT_EQ(ShownName(), "Yves");
    EXPECT_EQ(DataControlRow(gA.data), 2);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(Walk("SELECT name FROM people WHERE id = 20", 1), std::vector<std::string>{"Yves"});
  }
}

// The rollback takes away the row the control shows (inserted in the
// transaction): typing into it is refused and told, what was typed kept; with
// nothing typed the move goes on from the row's place: back to the row before it.
TEST_F(ShownRowIdentity, ARowTheRollbackTookAwayIsNotLeftSilently) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "untouched");
    ASSERT_NO_FATAL_FAILURE(Fill("id"));
    databaseCommit(mDatabase);
    Add(60, "r60");
    Run("SELECT * FROM people");
    DataControlMoveLast(gA.data);
    ASSERT_EQ(ShownName(), "r60");
    if (typed) editTextSetter(gA.nameField, 0, string("Zed").Storage());
    databaseRollback(mDatabase);
    DataControlMovePrev(gA.data);
    if (typed) {
      ASSERT_EQ(gAlerts.size(), 1u);
      EXPECT_NE(gAlerts[0].message.find("refused"), std::string::npos) << gAlerts[0].message;
      gAlerts.clear();
      EXPECT_EQ(ShownName(), "Zed");
    } else {
      EXPECT_TRUE(gAlerts.empty());
      EXPECT_EQ(ShownName(), "r50");
      EXPECT_EQ(DataControlRow(gA.data), 5);
      EXPECT_EQ(DataControlRowCount(gA.data), 5);
    }
    EXPECT_EQ(Names().size(), 5u);
  }
}

// The user's own write takes the row out of a WHERE query (a value its
// condition refuses, not the key): Row and RowCount are counted anew, not kept
// as exact across the write.
TEST_F(ShownRowIdentity, AWriteThatTakesTheRowOutOfTheQueryCountsAgain) {
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (bool next : {true, false}) {
      SCOPED_TRACE(std::string(key ? "keyed" : "keyless") + (next ? ", MoveNext" : ", Update"));
      ASSERT_NO_FATAL_FAILURE(Fill(key, "SELECT * FROM people WHERE name NOT LIKE 'x%'"));
      ASSERT_EQ(DataControlRowCount(gA.data), 5);
      DataControlMoveNext(gA.data);
      editTextSetter(gA.nameField, 0, string("x20").Storage());
      if (next) DataControlMoveNext(gA.data);
      else DataControlUpdateRecord(gA.data);
      // After the Update the walk stands after r10, where the row was.
      if (next) EXPECT_EQ(ShownName(), "r30");
      EXPECT_EQ(DataControlRow(gA.data), 2);
      EXPECT_EQ(DataControlRowCount(gA.data), 4);
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// The row shown went (a statement deleted it or changed its key, or the
// program's rollback took away the row inserted in the transaction), and then
// another row took its key. Without a key, and after the rollback, that row
// is not the row shown: typing is refused and told, kept in the controls; a
// Delete deletes nothing the user has not seen (refused and told, or the row
// now there shown); untouched, the control goes on from where the walk stood.
// With a key, the row is found by its key: the row that has it now is the
// row shown, and what was typed goes to it. Without a key, a change of the id
// is no change of the row's identity: the row shown is still there.
TEST_F(ShownRowIdentity, AnotherRowGivenTheKeyOfTheRowShownIsNotIt) {
  const char* ways[] = {"deleted", "key changed", "rolled back"};
  const char* acts[] = {"MoveNext", "Update", "Delete"};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const char* way : ways) {
      for (bool typed : {true, false}) {
        for (const char* act : acts) {
          SCOPED_TRACE(std::string(key ? "keyed, " : "keyless, ") + way + (typed ? ", typed, " : ", untouched, ") + act);
          ASSERT_NO_FATAL_FAILURE(Fill(key));
          databaseCommit(mDatabase);
          Add(60, "r60");
          Run("SELECT * FROM people");
          DataControlMoveLast(gA.data);
          ASSERT_EQ(ShownName(), "r60");
          if (typed) editTextSetter(gA.nameField, 0, string("Zed").Storage());
          if (std::string(way) == "deleted") Execute("DELETE FROM people WHERE id = 60");
          else if (std::string(way) == "key changed") Execute("UPDATE people SET id = 65 WHERE id = 60");
          else databaseRollback(mDatabase);
          Add(60, "bob");
          const std::string a = act;
          if (a == "Update") DataControlUpdateRecord(gA.data);
          else if (a == "Delete") DataControlDeleteRecord(gA.data);
          else Move(a);
          // Keyed, the row of the key is the row shown.
          const bool byKey = key && std::string(way) != "rolled back";
          if (byKey) {
            const bool written = typed && a != "Delete";
            const bool deleted = a == "Delete";
            EXPECT_EQ(Walk("SELECT name FROM people WHERE id = 60", 1),
                      deleted ? std::vector<std::string>{}
                              : std::vector<std::string>{written ? "Zed" : "bob"});
            EXPECT_TRUE(gAlerts.empty());
            gAlerts.clear();
            continue;
          }
          // Without a key, the id is a column like any other: the row shown is
          // still there under the id 65, and the typing or the Delete goes to it.
          if (!key && std::string(way) == "key changed") {
            EXPECT_EQ(Walk("SELECT name FROM people WHERE id = 60", 1), std::vector<std::string>{"bob"});
            EXPECT_EQ(Walk("SELECT name FROM people WHERE id = 65", 1),
                      a == "Delete" ? std::vector<std::string>{}
                                    : std::vector<std::string>{typed ? "Zed" : "r60"});
            EXPECT_TRUE(gAlerts.empty());
            gAlerts.clear();
            continue;
          }
          EXPECT_EQ(Walk("SELECT name FROM people WHERE id = 60", 1), std::vector<std::string>{"bob"});
          EXPECT_FALSE(HasName("Zed"));
          // A Delete of a row gone may be told as refused, or not at all.
          if (typed && a != "Delete") {
            ASSERT_EQ(gAlerts.size(), 1u);
            EXPECT_EQ(ShownName(), "Zed");
          } else if (a != "Delete") {
            EXPECT_TRUE(gAlerts.empty());
          }
          ASSERT_LE(gAlerts.size(), 1u);
          for (const auto& alert : gAlerts) EXPECT_NE(alert.message.find("refused"), std::string::npos) << alert.message;
          gAlerts.clear();
        }
      }
    }
  }
}

// The work of an Update the engine stores in its own form, of Next onto the
// last row, of Next at the last row, and of Next from the fifth row after
// another writer changed a row far from it, counted (runs of the query, steps
// of the record sets, steps of the engine's cursors): the same at 2,000 and
// 20,000 rows.
TEST_F(ShownRowCosts, UpdateAndNextAtTheEndCostTheSameOnATableTenTimesLonger) {
  struct Work {
    int64_t runs, steps;
    uint64_t entries;
  };
  Work work[2][4] = {};
  for (int size : {2000, 20000}) {
    SCOPED_TRACE(size);
    const int k = size == 2000 ? 0 : 1;
    ASSERT_NO_FATAL_FAILURE(NewTable("id"));
    for (int id = 1; id <= size; ++id) Add(id, "p" + std::to_string(id));
    databaseCommit(mDatabase);
    Run("SELECT * FROM people");
    DataControlMoveTo(gA.data, size - 1);
    ASSERT_EQ(DataControlRow(gA.data), size - 1);
    ASSERT_EQ(DataControlRowCount(gA.data), size);
    DataControl* pane = PaneOfA();
    const auto measure = [&](int i, auto act) {
      const int64_t runs = pane->mQueryRuns, steps = pane->mRecordSteps;
      const uint64_t entries = db_work::entriesStepped;
      act();
      work[k][i] = {pane->mQueryRuns - runs, pane->mRecordSteps - steps, db_work::entriesStepped - entries};
    };
    measure(0, [] {
      Type(gA, ShownName(), "2001-2-3");
      DataControlUpdateRecord(gA.data);
    });
    measure(1, [] { DataControlMoveNext(gA.data); });
    EXPECT_EQ(DataControlRow(gA.data), size);
    measure(2, [] { DataControlMoveNext(gA.data); });
    EXPECT_EQ(DataControlRow(gA.data), size);
    EXPECT_EQ(DataControlRowCount(gA.data), size);
    DataControlMoveTo(gA.data, 5);
    ASSERT_EQ(DataControlRowCount(gA.data), size);
    Execute("UPDATE people SET born = '2011-11-11' WHERE id = " + std::to_string(size - 10));
    measure(3, [] { DataControlMoveNext(gA.data); });
    EXPECT_EQ(ShownName(), "p6");
    EXPECT_EQ(DataControlRow(gA.data), 6);
    EXPECT_TRUE(gAlerts.empty());
  }
  const char* what[] = {"Update", "Next onto the last row", "Next at the last row",
                        "Next after another writer's change"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(what[i]);
    EXPECT_EQ(work[0][i].runs, work[1][i].runs);
    EXPECT_EQ(work[0][i].steps, work[1][i].steps);
    EXPECT_LE(work[1][i].entries, work[0][i].entries + 8) << work[0][i].entries << " engine steps at 2,000 rows";
  }
}

// Two and three DataControls on one table, and statements, in random order
// with no Commit between the steps: each control types a new name into the
// row it shows (written by the next move or by Update), deletes it, or moves;
// a statement inserts a row or renames one. A control types into its row
// whenever the table still holds it, also when another control or a statement
// renamed it since: the typed name goes to that row. After every step the
// table holds exactly the names the model expects (no write lost, none to
// another row), and each control whose row the table holds has Row as its
// place in the query and RowCount the rows of the query, with nothing asked
// before; no step is refused. The moves are the program's or clicks on the bar.
TEST_F(ShownRowModel, ControlsAndStatementsAgreeWithTheModel) {
  using data_control_pair::gC;
  using data_control_pair::Side;
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      Side* const sides[] = {&gA, &gB, &gC};
      const uint32_t controls = seed % 2 ? 2 : 3;
      ASSERT_NO_FATAL_FAILURE(NewTable(key));
      std::map<int, std::string> table;      // id to name, in the query's order
      std::map<std::string, int> idOf;       // every name ever given, to its row
      int lastId = 0, lastName = 0;
      for (; lastId < 6; ++lastId) {
        const std::string name = "n" + std::to_string(++lastName);
        Add(lastId + 1, name);
        table[lastId + 1] = name;
        idOf[name] = lastId + 1;
      }
      Run("SELECT * FROM people");
      Open(gB, mDatabase, "SELECT * FROM people");
      Open(gC, mDatabase, "SELECT * FROM people");
      uint32_t state = seed * 2654435761u;
      const auto pick = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
      };
      const auto shown = [](const Side& side) { return TakeText(editTextGetter(side.nameField, 0)); };
      // Whether the table still holds the row the side shows.
      const auto held = [&](const Side& side) {
        auto id = idOf.find(shown(side));
        return id != idOf.end() && table.count(id->second) != 0;
      };
      for (int step = 0; step < 30; ++step) {
        Side& side = *sides[pick(controls)];
        std::string what = std::string(key ? "keyed" : "keyless") + " seed " + std::to_string(seed) + " step " +
                           std::to_string(step) + ": " + side.name + " ";
        int choice = int(pick(8));
        if (choice <= 2 && !held(side)) choice = 3;
        if (choice <= 1) {
          const std::string name = "n" + std::to_string(++lastName);
          what += "types " + name + (choice == 0 ? ", MoveNext" : ", Update");
          const int id = idOf[shown(side)];
          Type(side, name, "2000-01-01");
          if (choice == 0) DataControlMoveNext(side.data);
          else DataControlUpdateRecord(side.data);
          table[id] = name;
          idOf[name] = id;
        } else if (choice == 2) {
          what += "deletes " + shown(side);
          table.erase(idOf[shown(side)]);
          DataControlDeleteRecord(side.data);
        } else if (choice <= 5) {
          const bool bar = pick(2) != 0;
          int32_t button = choice == 3 ? kNextButton : choice == 4 ? kPreviousButton : kFirstButton;
          if (choice == 5 && pick(2) == 0) button = kLastButton;
          const char* names[] = {"", "MoveFirst", "MovePrevious", "MoveNext", "MoveLast"};
          what += std::string(names[button]) + (bar ? " (bar)" : "");
          MoveSide(side, button, bar);
        } else if (choice == 6) {
          const std::string name = "n" + std::to_string(++lastName);
          what = "a statement inserts " + name;
          Add(++lastId, name);
          table[lastId] = name;
          idOf[name] = lastId;
        } else if (!table.empty()) {
          auto at = table.begin();
          std::advance(at, pick(uint32_t(table.size())));
          const std::string name = "n" + std::to_string(++lastName);
          what = "a statement renames " + at->second + " " + name;
          Execute("UPDATE people SET name = '" + name + "' WHERE id = " + std::to_string(at->first));
          at->second = name;
          idOf[name] = at->first;
        }
        SCOPED_TRACE(what);
        std::vector<std::string> expected;
        for (const auto& row : table) expected.push_back(row.second);
        ASSERT_EQ(TableOrder(), expected);
        ASSERT_TRUE(gAlerts.empty()) << gAlerts[0].message << " " << gAlerts[0].explanation;
        for (uint32_t c = 0; c < controls; ++c) {
          const Side* s = sides[c];
          if (!held(*s)) continue;
          SCOPED_TRACE(std::string(s->name) + " shows " + shown(*s));
          const int32_t place =
              int32_t(std::distance(table.begin(), table.find(idOf[shown(*s)]))) + 1;
          ASSERT_EQ(DataControlRow(s->data), place);
          ASSERT_EQ(DataControlRowCount(s->data), int32_t(expected.size()));
        }
      }
    }
  }
}

// Two and three DataControls on a WHERE query of a table keyed by one column,
// two or none, with statements that insert, delete, rename rows into and out
// of the query and change their keys, and the program's Commit and Rollback, in
// random order: a control types into (or deletes) its row whenever the table
// holds it under the key it had, also when a statement renamed it or took it
// out of the query. The table holds what the model expects, and each control
// whose row the table holds as it shows it (and whose key no statement
// changed) has Row as its place in the query and RowCount the rows of the
// query; no step is refused. The moves are the program's or clicks on the bar.
TEST_F(ShownRowModel, KeyChangesWhereQueriesAndRollbacksAgreeWithTheModel) {
  using data_control_pair::gC;
  using data_control_pair::Side;
  const char* query = "SELECT * FROM people WHERE name NOT LIKE 'x%'";
  const char* keys[] = {"id", "id, name", nullptr};
  for (uint32_t shape = 0; shape < 3; ++shape) {
    const char* key = keys[shape];
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      Side* const sides[] = {&gA, &gB, &gC};
      const uint32_t controls = seed % 2 ? 2 : 3;
      ASSERT_NO_FATAL_FAILURE(NewTable(key));
      std::map<int, std::string> table;  // id to name
      int lastName = 0;
      for (int id = 10; id <= 60; id += 10) {
        table[id] = "n" + std::to_string(++lastName);
        Add(id, table[id]);
      }
      databaseCommit(mDatabase);
      std::map<int, std::string> committed = table;
      std::set<std::string> rekeyed;  // names whose row a statement gave another key
      Run(query);
      Open(gB, mDatabase, query);
      Open(gC, mDatabase, query);
      uint32_t state = seed * 2654435761u + shape;
      const auto pick = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
      };
      const auto shown = [](const Side& side) { return TakeText(editTextGetter(side.nameField, 0)); };
      const auto idOf = [&table](const std::string& name) {
        for (const auto& row : table)
          if (row.second == name) return row.first;
        return -1;
      };
      // Whether the side shows a row of the query as the table holds it.
      const auto fresh = [&](const Side& side) {
        const std::string name = shown(side);
        return idOf(name) >= 0 && name[0] != 'x' && !rekeyed.count(name);
      };
      // The id of the row the side shows, as the table holds it now under the
      // key it had when shown (renamed since, or not): -1 when it went. The
      // names the rows had, each to its row.
      std::map<std::string, int> named;
      for (const auto& row : table) named[row.second] = row.first;
      const auto heldId = [&](const Side& side) {
        const auto at = named.find(shown(side));
        if (at == named.end() || rekeyed.count(shown(side)) || !table.count(at->second)) return -1;
        // Keyed by the name, a rename is a change of the key.
        if (key && std::string(key).find("name") != std::string::npos && table[at->second] != shown(side)) return -1;
        return at->second;
      };
      // An id another row comes to: the names of the row that had it before
      // (gone since) name no row.
      const auto forget = [&named](int id) {
        for (auto at = named.begin(); at != named.end();) at = at->second == id ? named.erase(at) : std::next(at);
      };
      std::string steps = std::string(key ? key : "keyless") + " seed " + std::to_string(seed) + ":";
      for (int step = 0; step < 40; ++step) {
        Side& side = *sides[pick(controls)];
        int choice = int(pick(13));
        if (choice <= 2 && heldId(side) < 0) choice = 3;
        const int id = int(pick(80)) + 1;
        auto at = table.begin();
        if (!table.empty()) std::advance(at, pick(uint32_t(table.size())));
        std::string what = std::string(" ") + side.name + " ";
        if (choice <= 1) {
          const std::string name = (pick(4) == 0 ? "x" : "n") + std::to_string(++lastName);
          what += "types " + name + (choice == 0 ? ", MoveNext" : ", Update");
          const int id = heldId(side);
          table[id] = name;
          named[name] = id;
          Type(side, name, "2000-01-01");
          if (choice == 0) DataControlMoveNext(side.data);
          else DataControlUpdateRecord(side.data);
        } else if (choice == 2) {
          what += "deletes " + shown(side);
          table.erase(heldId(side));
          DataControlDeleteRecord(side.data);
        } else if (choice <= 6) {
          const char* moves[] = {"MoveNext", "MovePrevious", "MoveFirst", "MoveLast"};
          const int32_t buttons[] = {kNextButton, kPreviousButton, kFirstButton, kLastButton};
          const bool bar = pick(2) != 0;
          what += std::string(moves[choice - 3]) + (bar ? " (bar)" : "");
          MoveSide(side, buttons[choice - 3], bar);
        } else if (choice == 7) {
          what = " Commit";
          databaseCommit(mDatabase);
          committed = table;
        } else if (choice == 8) {
          what = " Rollback";
          databaseRollback(mDatabase);
          table = committed;
          // The names the rollback took away name no row.
          named.clear();
          for (const auto& row : table) named[row.second] = row.first;
        } else if (choice == 9 && !table.count(id)) {
          const std::string name = "n" + std::to_string(++lastName);
          what = " INSERT " + std::to_string(id) + " " + name;
          Add(id, name);
          table[id] = name;
          forget(id);
          named[name] = id;
        } else if (table.empty() || choice == 9) {
          continue;
        } else if (choice == 10 && !table.count(id)) {
          what = " UPDATE " + at->second + " id " + std::to_string(id);
          Execute("UPDATE people SET id = " + std::to_string(id) + " WHERE id = " + std::to_string(at->first));
          rekeyed.insert(at->second);
          forget(id);
          table[id] = at->second;
          table.erase(at);
        } else if (choice == 11) {
          what = " DELETE " + at->second;
          Execute("DELETE FROM people WHERE id = " + std::to_string(at->first));
          table.erase(at);
        } else {
          const std::string name = (pick(2) ? "x" : "n") + std::to_string(++lastName);
          what = " UPDATE " + at->second + " name " + name;
          Execute("UPDATE people SET name = '" + name + "' WHERE id = " + std::to_string(at->first));
          at->second = name;
          named[name] = at->first;
        }
        steps += what + ";";
        SCOPED_TRACE(steps);
        std::vector<std::string> expected, rows;
        for (const auto& row : table) expected.push_back(std::to_string(row.first) + " " + row.second);
        std::vector<std::string> got = Walk("SELECT id, name FROM people", 2);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(got, expected);
        ASSERT_TRUE(gAlerts.empty()) << gAlerts[0].message << " " << gAlerts[0].explanation;
        rows = Walk("SELECT id, name FROM people WHERE name NOT LIKE 'x%'", 2);
        for (uint32_t c = 0; c < controls; ++c) {
          const Side* s = sides[c];
          if (!fresh(*s)) continue;
          const std::string row = std::to_string(idOf(shown(*s))) + " " + shown(*s);
          SCOPED_TRACE(std::string(s->name) + " shows " + row);
          const int32_t place = int32_t(std::find(rows.begin(), rows.end(), row) - rows.begin()) + 1;
          ASSERT_EQ(DataControlRow(s->data), place);
          ASSERT_EQ(DataControlRowCount(s->data), int32_t(rows.size()));
        }
      }
    }
  }
}

}  // namespace data_control_identity_test
