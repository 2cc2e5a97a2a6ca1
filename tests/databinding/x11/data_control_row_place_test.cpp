// Where a DataControl over a query of one table of the built-in engine stands
// after rows changed before the row it shows: rows another statement inserted
// before it or renamed into the query or out of it, and a key the user changed
// (with and without Commit). The moves back are never refused because of a
// count: they look for rows before the current one, the enabled buttons
// follow, and Row is the row's place in the query as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databinding/x11/PeopleTable.h"

namespace data_control_row_place_test {

using data_control_pair::gA;
using data_control_pair::gLog;
using data_control_pair::Log;

// The query's condition: names beginning with "x" are not found.
constexpr const char* kQuery = "SELECT * FROM people WHERE name NOT LIKE 'x%'";

class RowPlace : public people_table::PeopleTable {
 protected:
  // A step: the move made, then the name shown, Row, and whether the back
  // buttons are usable.
  struct Step {
    const char* move;
    const char* shown;
    int32_t row;
    bool canGoBack;
  };
  void Walk(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.move) + " to " + s.shown);
      const std::string before = ShownName();
      gLog.clear();
      if (std::string(s.move) == "MovePrevious") DataControlMovePrev(gA.data);
      else if (std::string(s.move) == "MoveFirst") DataControlMoveFirst(gA.data);
      else DataControlMoveNext(gA.data);
      EXPECT_EQ(ShownName(), s.shown);
      EXPECT_EQ(DataControlRow(gA.data), s.row);
      EXPECT_EQ(PaneOfA()->mCanGoBack != 0, s.canGoBack);
      if (before == s.shown) {
        EXPECT_EQ(gLog, Log{}) << "no move, no Reposition";
      } else {
        EXPECT_EQ(gLog, Log{"A Reposition " + std::to_string(s.row)});
      }
    }
    EXPECT_TRUE(data_control_pair::gAlerts.empty());
  }
};

TEST_F(RowPlace, MovesBackFindTheRowsBeforeTheCurrentOne) {
  const struct {
    const char* what;
    std::vector<std::pair<int, const char*>> also;  // rows besides r10, r20, r30, r40, r50
    std::vector<const char*> change;                 // what another statement does at r40
    std::vector<Step> steps;
  } cases[] = {
      {"rows inserted before",
       {},
       {"INSERT INTO people (id, name, born) VALUES (31, 'r31', '2000-01-01')",
        "INSERT INTO people (id, name, born) VALUES (32, 'r32', '2000-01-01')"},
       {{"MovePrevious", "r32", 5, true},
        {"MovePrevious", "r31", 4, true},
        {"MovePrevious", "r30", 3, true},
        {"MovePrevious", "r20", 2, true},
        {"MovePrevious", "r10", 1, false},
        {"MovePrevious", "r10", 1, false}}},
      {"rows renamed into the query",
       {{31, "x31"}, {32, "x32"}},
       {"UPDATE people SET name = 'r31' WHERE id = 31", "UPDATE people SET name = 'r32' WHERE id = 32"},
       {{"MovePrevious", "r32", 5, true},
        {"MovePrevious", "r31", 4, true},
        {"MovePrevious", "r30", 3, true},
        {"MoveFirst", "r10", 1, false},
        {"MoveFirst", "r10", 1, false},
        {"MoveNext", "r20", 2, true}}},
      {"rows inserted before, then MoveFirst from Row 1 as counted",
       {},
       {"INSERT INTO people (id, name, born) VALUES (5, 'r05', '2000-01-01')",
        "INSERT INTO people (id, name, born) VALUES (31, 'r31', '2000-01-01')"},
       {{"MovePrevious", "r31", 5, true},
        {"MovePrevious", "r30", 4, true},
        {"MovePrevious", "r20", 3, true},
        {"MoveFirst", "r05", 1, false}}},
      {"rows renamed out of the query",
       {},
       {"UPDATE people SET name = 'x20' WHERE id = 20", "UPDATE people SET name = 'x30' WHERE id = 30"},
       {{"MovePrevious", "r10", 1, false}, {"MovePrevious", "r10", 1, false}, {"MoveNext", "r40", 2, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(NewTable("id"));
    for (int id = 10; id <= 50; id += 10) Add(id, "r" + std::to_string(id));
    for (const auto& row : c.also) Add(row.first, row.second);
    Run(kQuery);
    for (int i = 0; i < 3; ++i) DataControlMoveNext(gA.data);
    ASSERT_EQ(ShownName(), "r40");
    ASSERT_EQ(DataControlRow(gA.data), 4);
    for (const char* sql : c.change) Execute(sql);
    Walk(c.steps);
  }
}

// Keyed by name, rows b, d, f, h: the user renames f; the row goes to its new
// place in the key's order and the control with it, so that Next and Previous
// go on from there (a row that became the first has none before it), whether
// the change was committed or waits for the walk's end, and whether the move
// or Update before it wrote it (after which the moves write nothing again).
TEST_F(RowPlace, AStepBackMeetsTheRowWhoseKeyTheUserChanged) {
  const struct {
    const char* to;
    const char* next;  // what Next after the change shows; nil: back from the changed row
    const char* back;
  } cases[] = {
      {"e", "h", "e"}, {"g", "h", "g"}, {"e", nullptr, "d"}, {"g", nullptr, "d"},
      {"c", "d", "c"}, {"a", nullptr, "a"}, {"j", "j", "h"}, {"j", nullptr, "h"},
  };
  for (int run = 0; run < 4; ++run) {
    const bool commit = run & 1, update = run & 2;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("f to ") + c.to + (update ? ", Update" : "") +
                   (c.next ? ", Next, Previous" : ", Previous") + (commit ? ", Commit" : ""));
      ASSERT_NO_FATAL_FAILURE(NewTable("name"));
      int id = 0;
      for (const char* name : {"b", "d", "f", "h"}) Add(++id, name);
      Run("SELECT * FROM people");
      AsDataControl(gA.data)->commit = commit ? 1 : 0;
      DataControlMoveTo(gA.data, 3);
      ASSERT_EQ(ShownName(), "f");
      Type(gA, c.to, "2000-01-01");
      if (update) DataControlUpdateRecord(gA.data);
      if (c.next) {
        DataControlMoveNext(gA.data);
        EXPECT_EQ(ShownName(), c.next);
      }
      DataControlMovePrev(gA.data);
      EXPECT_EQ(ShownName(), c.back);
      EXPECT_TRUE(data_control_pair::gAlerts.empty());
      // The walk goes on from the row reached, over the rows as they now stand.
      std::vector<std::string> seen{ShownName()};
      for (int i = 0; i < 4; ++i) {
        DataControlMoveNext(gA.data);
        if (ShownName() != seen.back()) seen.push_back(ShownName());
      }
      std::vector<std::string> names = Names();
      std::vector<std::string> after(std::find(names.begin(), names.end(), c.back), names.end());
      EXPECT_EQ(seen, after);
      EXPECT_TRUE(data_control_pair::gAlerts.empty());
    }
  }
}

// The user's key change moves the row anywhere in the key's order (before the
// row before it, or past the row after it): wherever the moves after it land,
// Row is the place of the row shown in the query, and the buttons offer the
// moves that place has.
TEST_F(RowPlace, RowIsThePlaceOfTheRowShownAfterTheUserChangedItsKey) {
  for (const char* to : {"a", "c", "e", "g", "j"}) {
    for (bool update : {false, true}) {
      for (const char* first : {"MoveNext", "MovePrevious"}) {
        SCOPED_TRACE(std::string("f to ") + to + (update ? ", Update, " : ", ") + first);
        ASSERT_NO_FATAL_FAILURE(NewTable("name"));
        int id = 0;
        for (const char* name : {"b", "d", "f", "h"}) Add(++id, name);
        Run("SELECT * FROM people");
        DataControlMoveTo(gA.data, 3);
        Type(gA, to, "2000-01-01");
        if (update) DataControlUpdateRecord(gA.data);
        std::vector<std::string> names{"b", "d", "h", to};
        std::sort(names.begin(), names.end());
        for (const std::string move : {first, "MoveNext", "MoveNext", "MovePrevious", "MovePrevious", "MovePrevious"}) {
          if (move == "MoveNext") DataControlMoveNext(gA.data);
          else DataControlMovePrev(gA.data);
          SCOPED_TRACE(move + " to " + ShownName());
          const auto at = std::find(names.begin(), names.end(), ShownName());
          ASSERT_NE(at, names.end());
          const int32_t row = int32_t(at - names.begin()) + 1;
          EXPECT_EQ(DataControlRow(gA.data), row);
          EXPECT_EQ(PaneOfA()->mCanGoBack != 0, row > 1);
          EXPECT_EQ(PaneOfA()->mCanGoForward != 0, row < int32_t(names.size()));
        }
        EXPECT_TRUE(data_control_pair::gAlerts.empty());
      }
    }
  }
}

// Without a key, rows may be alike in every bound value: a change that makes
// the row shown like the one before it still steps back onto that row, not
// past it, whether the move or Update before it wrote the change.
TEST_F(RowPlace, AStepBackMeetsARowAlikeTheChangedOne) {
  for (bool update : {false, true}) {
    SCOPED_TRACE(update ? "Update, MovePrevious" : "MovePrevious");
    ASSERT_NO_FATAL_FAILURE(NewTable(nullptr));
    Add(1, "Cy");
    Add(2, "Ann");
    Execute("INSERT INTO people (id, name, born) VALUES (3, 'Ann', '1999-12-31')");
    Run("SELECT * FROM people");
    DataControlMoveTo(gA.data, 3);
    ASSERT_EQ(Shown(gA), "Ann 1999-12-31");
    Type(gA, "Ann", "2000-01-01");
    if (update) DataControlUpdateRecord(gA.data);
    DataControlMovePrev(gA.data);
    EXPECT_EQ(DataControlRow(gA.data), 2);
    DataControlMovePrev(gA.data);
    EXPECT_EQ(ShownName(), "Cy");
    EXPECT_EQ(DataControlRow(gA.data), 1);
    EXPECT_TRUE(data_control_pair::gAlerts.empty());
  }
}

// Another DataControl on the database changes the key of the row this one
// shows, to before or after the rows that followed it: a walk forward still
// reaches every row after the one it comes to, with Row its place and the
// forward button usable while rows follow.
TEST_F(RowPlace, AWalkForwardGoesOnAfterAnotherControlChangedTheKeyOfTheRowShown) {
  using data_control_pair::gB;
  for (const char* to : {"a", "c", "e", "g", "j"}) {
    SCOPED_TRACE(std::string("f to ") + to);
    ASSERT_NO_FATAL_FAILURE(NewTable("name"));
    int id = 0;
    for (const char* name : {"b", "d", "f", "h"}) Add(++id, name);
    Run("SELECT * FROM people");
    Open(gB, mDatabase, "SELECT * FROM people");
    AsDataControl(gB.data)->commit = 1;
    DataControlMoveTo(gA.data, 3);
    DataControlMoveTo(gB.data, 3);
    Type(gB, to, "2000-01-01");
    DataControlUpdateRecord(gB.data);
    std::vector<std::string> names{"b", "d", "h", to};
    std::sort(names.begin(), names.end());
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
      DataControlMoveNext(gA.data);
      if (!seen.empty() && ShownName() == seen.back()) break;
      seen.push_back(ShownName());
      SCOPED_TRACE("Next to " + ShownName());
      const int32_t row = int32_t(std::find(names.begin(), names.end(), ShownName()) - names.begin()) + 1;
      EXPECT_EQ(DataControlRow(gA.data), row);
      EXPECT_EQ(PaneOfA()->mCanGoForward != 0, row < int32_t(names.size()));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), names.back());
    EXPECT_TRUE(data_control_pair::gAlerts.empty());
  }
}

// Rows added after the last row as counted, by a statement or by another
// DataControl's Insert: Next and Last reach them from the last row counted,
// with Row their place, and Previous comes back with the place before.
TEST_F(RowPlace, RowsAddedAfterTheLastRowCountedAreReached) {
  using data_control_pair::gB;
  for (const char* by : {"statement", "other control"}) {
    for (const char* move : {"MoveNext", "MoveLast"}) {
      SCOPED_TRACE(std::string(by) + ", " + move);
      ASSERT_NO_FATAL_FAILURE(NewTable("name"));
      for (int id = 10; id <= 50; id += 10) Add(id, "r" + std::to_string(id));
      Run("SELECT * FROM people");
      DataControlMoveLast(gA.data);
      ASSERT_EQ(ShownName(), "r50");
      ASSERT_EQ(DataControlRowCount(gA.data), 5);
      if (std::string(by) == "statement") {
        Add(60, "r60");
      } else {
        Open(gB, mDatabase, "SELECT * FROM people");
        Type(gB, "r60", "2000-01-01");
        DataControlAddNewRecord(gB.data);
      }
      // The mouse over the bar finds the forward buttons usable again.
      const VQ::Rect next = PaneOfA()->ButtonRect(kNextButton);
      PaneOfA()->MouseMove((next.left + next.right) / 2 - PaneOfA()->Left(),
                           (next.top + next.bottom) / 2 - PaneOfA()->Top());
      EXPECT_EQ(PaneOfA()->mCanGoForward, 1);
      EXPECT_EQ(DataControlRow(gA.data), 5);
      EXPECT_EQ(DataControlRowCount(gA.data), 6);
      if (std::string(move) == "MoveNext") DataControlMoveNext(gA.data);
      else DataControlMoveLast(gA.data);
      EXPECT_EQ(ShownName(), "r60");
      EXPECT_EQ(DataControlRow(gA.data), 6);
      EXPECT_EQ(DataControlRowCount(gA.data), 6);
      EXPECT_EQ(PaneOfA()->mCanGoForward, 0);
      DataControlMovePrev(gA.data);
      EXPECT_EQ(ShownName(), "r50");
      EXPECT_EQ(DataControlRow(gA.data), 5);
      EXPECT_EQ(PaneOfA()->mCanGoForward, 1);
      EXPECT_TRUE(data_control_pair::gAlerts.empty());
    }
  }
}

}  // namespace data_control_row_place_test
