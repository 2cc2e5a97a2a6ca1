// A DataControl stands on the row it shows, found again by the row's identity
// in the table before every write and move: another writer's change of the
// row (any field, the key aside) never holds the user on it, a row another
// writer took out of the query is still written, a row that went is told
// before the typing is left, the user's own write that takes the row out of
// the query leaves every move landing on the row next to its place, and Row
// and RowCount are the query's as it is now, at a cost that does not grow with
// the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databinding/x11/PeopleTable.h"

namespace data_control_shown_row_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gB;
using data_control_pair::gLog;
using data_control_pair::Log;

// The table's keys: one column, two, none.
const char* const kKeys[] = {"id", "name", "id, name", nullptr};
std::string KeyName(const char* key) { return key ? std::string("keyed by ") + key : std::string("keyless"); }

class ShownRow : public people_table::PeopleTable {
 protected:
  // Rows r1 … rN (ids 1 … N, born 2000-01-01; from ten rows on r01 … rN, so
  // that the names' order is the ids'), the query found by A.
  void Fill(const char* key, int rows, const char* query = "SELECT * FROM people") {
    ASSERT_NO_FATAL_FAILURE(NewTable(key));
    for (int id = 1; id <= rows; ++id) Add(id, Name(id, rows));
    Run(query);
  }
  static std::string Name(int id, int rows) { return (rows > 9 && id < 10 ? "r0" : "r") + std::to_string(id); }
  // A move or an Update of A, made by the program or by a click on the bar.
  void Act(const std::string& act, bool bar) {
    if (act == "Update") return DataControlUpdateRecord(gA.data);
    if (act == "Delete") return DataControlDeleteRecord(gA.data);
    if (bar) {
      const int32_t button = act == "MoveFirst"      ? kFirstButton
                             : act == "MovePrevious" ? kPreviousButton
                             : act == "MoveNext"     ? kNextButton
                                                     : kLastButton;
      DataControl* pane = PaneOfA();
      const VQ::Rect r = pane->ButtonRect(button);
      ASSERT_TRUE(pane->ButtonUsable(button)) << act << " offered on the bar";
      pane->MouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
      pane->MouseUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return;
    }
    if (act == "MoveFirst") DataControlMoveFirst(gA.data);
    else if (act == "MovePrevious") DataControlMovePrev(gA.data);
    else if (act == "MoveNext") DataControlMoveNext(gA.data);
    else DataControlMoveLast(gA.data);
  }
  std::vector<std::string> RowOf(int id) {
    return Walk(("SELECT name, born FROM people WHERE id = " + std::to_string(id)).c_str(), 2);
  }
  bool HasName(const std::string& name) {
    std::vector<std::string> names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// Another writer changes a field of the row shown (not its key) while the
// user types its name: every move and Update writes the typed name beside the
// other writer's value and goes on, through the program and the bar; a second
// typing is written by Update too. A Delete of such a row deletes it.
TEST_F(ShownRow, TypingOverARowAnotherWriterChangedIsWrittenBesideTheirValue) {
  const struct {
    const char* act;
    const char* shownAfter;
  } acts[] = {{"Update", "typed"},     {"MoveNext", "r4"}, {"MovePrevious", "r2"},
              {"MoveFirst", "r1"},     {"MoveLast", "r5"}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const char* writer : {"statement", "other control"}) {
      for (bool bar : {false, true}) {
        for (const auto& a : acts) {
          // The bar's buttons make the moves as the program's do: tried once.
          if (bar && (std::string(a.act) == "Update" || !key || std::string(writer) != "statement")) continue;
          SCOPED_TRACE(KeyName(key) + ", " + writer + (bar ? ", bar " : ", program ") + a.act);
          ASSERT_NO_FATAL_FAILURE(Fill(key, 5));
          DataControlMoveTo(gA.data, 3);
          if (std::string(writer) == "statement") {
            Execute("UPDATE people SET born = '2011-11-11' WHERE id = 3");
          } else {
            Open(gB, mDatabase, "SELECT * FROM people");
            DataControlMoveTo(gB.data, 3);
            Type(gB, "r3", "2011-11-11");
            DataControlUpdateRecord(gB.data);
          }
          editTextSetter(gA.nameField, 0, string("typed").Storage());
          ASSERT_NO_FATAL_FAILURE(Act(a.act, bar));
          EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
          EXPECT_EQ(RowOf(3), std::vector<std::string>{"typed 2011-11-11"});
          EXPECT_EQ(ShownName(), a.shownAfter);
          // Back on the row, typed again: written too.
          DataControlMoveTo(gA.data, 3);
          Execute("UPDATE people SET born = '2012-12-12' WHERE id = 3");
          editTextSetter(gA.nameField, 0, string("again").Storage());
          DataControlUpdateRecord(gA.data);
          EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
          EXPECT_EQ(RowOf(3), std::vector<std::string>{"again 2012-12-12"});
          EXPECT_EQ(DataControlRow(gA.data), 3);
        }
      }
      SCOPED_TRACE(KeyName(key) + ", " + writer + ", Delete");
      ASSERT_NO_FATAL_FAILURE(Fill(key, 5));
      DataControlMoveTo(gA.data, 3);
      Execute("UPDATE people SET born = '2011-11-11' WHERE id = 3");
      gLog.clear();
      DataControlDeleteRecord(gA.data);
      EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
      EXPECT_EQ(RowOf(3), std::vector<std::string>{});
      EXPECT_EQ(gLog, (Log{"A Validate 2", "A Reposition 3", "A Delete"}));
      EXPECT_EQ(ShownName(), "r4");
      EXPECT_EQ(DataControlRowCount(gA.data), 4);
    }
  }
}

// A Reposition handler that stamps the row it comes to with an UPDATE: the
// user types on every row, and each move writes it.
RuntimeObject* gStampDatabase = nullptr;
void StampOnReposition(RuntimeObject*, int32_t index) {
  if (!gStampDatabase) return;
  databaseSQLExecute(gStampDatabase,
                     string(("UPDATE people SET born = '2020-01-0" + std::to_string(index) + "' WHERE id = " +
                             std::to_string(index))
                                .c_str())
                         .Storage());
}

TEST_F(ShownRow, TypingOverARowItsRepositionHandlerStampedIsWritten) {
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(KeyName(key));
    ASSERT_NO_FATAL_FAILURE(Fill(key, 4));
    gStampDatabase = mDatabase;
    data_control_pair::gOnReposition = &StampOnReposition;
    for (int row = 1; row <= 4; ++row) {
      SCOPED_TRACE(row);
      if (row > 1) ASSERT_EQ(ShownName(), "r" + std::to_string(row));
      editTextSetter(gA.nameField, 0, string(("typed" + std::to_string(row)).c_str()).Storage());
      DataControlMoveNext(gA.data);
      EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
    }
    gStampDatabase = nullptr;
    data_control_pair::gOnReposition = nullptr;
    EXPECT_EQ(Walk("SELECT name FROM people", 1), (std::vector<std::string>{"typed1", "typed2", "typed3", "typed4"}));
  }
}

// Row and RowCount right after another writer's change, with nothing asked
// before: rows deleted or inserted before the row shown or after it, and the
// row shown itself changed.
TEST_F(ShownRow, RowAndRowCountAreTheQuerysAsItIsNow) {
  const struct {
    const char* what;
    std::vector<const char*> change;
    int32_t row, count;
    int32_t keylessRow;  // without a key a new row goes last
  } cases[] = {
      {"row 1 deleted, the row shown changed",
       {"DELETE FROM people WHERE id = 1", "UPDATE people SET born = '2011-11-11' WHERE id = 5"}, 4, 7, 4},
      {"the row shown changed", {"UPDATE people SET born = '2011-11-11' WHERE id = 5"}, 5, 8, 5},
      {"a row inserted before", {"INSERT INTO people (id, name, born) VALUES (0, 'r0', '2000-01-01')"}, 6, 9, 5},
      {"rows deleted after", {"DELETE FROM people WHERE id > 6"}, 5, 6, 5},
      {"row 2 renamed out of the query", {"UPDATE people SET name = 'x2' WHERE id = 2"}, 4, 7, 4},
  };
  for (const char* key : kKeys) {
    for (const auto& c : cases) {
      for (bool rowFirst : {true, false}) {
        SCOPED_TRACE(KeyName(key) + ", " + c.what + (rowFirst ? ", Row first" : ", RowCount first"));
        ASSERT_NO_FATAL_FAILURE(Fill(key, 8, "SELECT * FROM people WHERE name NOT LIKE 'x%'"));
        DataControlMoveTo(gA.data, 5);
        ASSERT_EQ(ShownName(), "r5");
        for (const char* sql : c.change) Execute(sql);
        const int32_t row = key ? c.row : c.keylessRow;
        if (rowFirst) EXPECT_EQ(DataControlRow(gA.data), row);
        EXPECT_EQ(DataControlRowCount(gA.data), c.count);
        EXPECT_EQ(DataControlRow(gA.data), row);
        DataControlMoveNext(gA.data);
        EXPECT_EQ(ShownName(), "r6");
        EXPECT_EQ(DataControlRow(gA.data), row + 1);
        EXPECT_TRUE(gAlerts.empty());
      }
    }
  }
}

// Another writer takes the row shown out of the query (a value its condition
// refuses) while the user types: the Update or the move writes the typing into
// the row, which the table still holds, and the moves go on from its place.
TEST_F(ShownRow, ARowAnotherWriterTookOutOfTheQueryIsWrittenThenLeft) {
  const struct {
    const char* act;
    const char* shownAfter;
  } acts[] = {{"MoveNext", "r4"}, {"MovePrevious", "r2"}, {"MoveFirst", "r1"}, {"MoveLast", "r5"}, {"Update", "typed"}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& a : acts) {
      SCOPED_TRACE(KeyName(key) + ", " + a.act);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 5, "SELECT * FROM people WHERE born < '2005-01-01'"));
      DataControlMoveTo(gA.data, 3);
      Execute("UPDATE people SET born = '2009-09-09' WHERE id = 3");
      editTextSetter(gA.nameField, 0, string("typed").Storage());
      ASSERT_NO_FATAL_FAILURE(Act(a.act, false));
      EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
      EXPECT_EQ(RowOf(3), std::vector<std::string>{"typed 2009-09-09"});
      EXPECT_EQ(ShownName(), a.shownAfter);
      // After the Update, the next move goes on from the row's place.
      if (std::string(a.act) == "Update") {
        DataControlMoveNext(gA.data);
        EXPECT_EQ(ShownName(), "r4");
        EXPECT_EQ(DataControlRow(gA.data), 3);
        EXPECT_EQ(RowOf(3), std::vector<std::string>{"typed 2009-09-09"});
      }
      EXPECT_EQ(DataControlRowCount(gA.data), 4);
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// The user types on the first row while another writer deletes it or gives it
// another key: MovePrevious and MoveFirst tell that the typing has no row to
// go to (once), the controls keeping it; the next move then goes on.
TEST_F(ShownRow, TypingOnAFirstRowThatWentIsTold) {
  const char* ways[] = {"deleted", "given another key"};
  for (const char* key : kKeys) {
    for (const char* way : ways) {
      if (!key && std::string(way) != "deleted") continue;
      for (const char* move : {"MovePrevious", "MoveFirst"}) {
        for (bool bar : {false, true}) {
          SCOPED_TRACE(KeyName(key) + ", " + way + (bar ? ", bar " : ", program ") + move);
          ASSERT_NO_FATAL_FAILURE(Fill(key, 4));
          // The bar offers the moves back only from a later row: there the
          // row before is the one that goes.
          if (bar) DataControlMoveNext(gA.data);
          const std::string gone = bar ? "r2" : "r1";
          const int id = bar ? 2 : 1;
          editTextSetter(gA.nameField, 0, string("typed").Storage());
          if (std::string(way) == "deleted") {
            Execute("DELETE FROM people WHERE id = " + std::to_string(id));
          } else if (std::string(key) == "name") {
            Execute("UPDATE people SET name = 'q" + std::to_string(id) + "' WHERE id = " + std::to_string(id));
          } else {
            Execute("UPDATE people SET id = " + std::to_string(id + 10) + " WHERE id = " + std::to_string(id));
          }
          ASSERT_NO_FATAL_FAILURE(Act(move, bar));
          ASSERT_EQ(gAlerts.size(), 1u);
          EXPECT_NE(gAlerts[0].message.find("refused"), std::string::npos) << gAlerts[0].message;
          gAlerts.clear();
          EXPECT_EQ(ShownName(), "typed");
          EXPECT_FALSE(HasName("typed"));
          DataControlMoveNext(gA.data);
          EXPECT_TRUE(gAlerts.empty());
          EXPECT_NE(ShownName(), "typed");
          EXPECT_FALSE(HasName("typed"));
        }
      }
    }
  }
}

// The user's own write takes the row shown out of a WHERE query (a name its
// condition refuses), keyed by the name, by the id, by both or by nothing:
// each move, through the program and the bar, lands on the row next to the
// row's place, with Row and RowCount of the query as it is now.
TEST_F(ShownRow, MovesAfterTheUsersWriteTookTheRowOutOfTheQuery) {
  const struct {
    const char* move;
    const char* shown;
    int32_t row;
  } moves[] = {{"MoveNext", "r3", 2}, {"MovePrevious", "r1", 1}, {"MoveFirst", "r1", 1}, {"MoveLast", "r5", 4}};
  for (const char* key : kKeys) {
    for (const auto& m : moves) {
      for (bool bar : {false, true}) {
        SCOPED_TRACE(KeyName(key) + (bar ? ", bar " : ", program ") + m.move);
        ASSERT_NO_FATAL_FAILURE(Fill(key, 5, "SELECT * FROM people WHERE name NOT LIKE 'x%'"));
        DataControlMoveNext(gA.data);
        ASSERT_EQ(ShownName(), "r2");
        editTextSetter(gA.nameField, 0, string("x2").Storage());
        gLog.clear();
        ASSERT_NO_FATAL_FAILURE(Act(m.move, bar));
        EXPECT_EQ(ShownName(), m.shown);
        EXPECT_EQ(DataControlRow(gA.data), m.row);
        EXPECT_EQ(DataControlRowCount(gA.data), 4);
        EXPECT_EQ(gLog, (Log{"A Validate 1", "A Update", "A Reposition " + std::to_string(m.row)}));
        EXPECT_TRUE(HasName("x2"));
        EXPECT_TRUE(gAlerts.empty());
      }
    }
  }
}

// Rows deleted elsewhere before the row shown: MoveLast goes to the last row,
// MoveNext to the next one, each with its place as the query has it now.
TEST_F(ShownRow, MovesAfterRowsBeforeTheShownOneWentElsewhere) {
  const struct {
    const char* move;
    const char* shown;
    int32_t row;
  } moves[] = {{"MoveLast", "r10", 7}, {"MoveNext", "r09", 6}, {"MovePrevious", "r07", 4}, {"MoveFirst", "r04", 1}};
  for (const char* key : kKeys) {
    for (const auto& m : moves) {
      SCOPED_TRACE(KeyName(key) + ", " + m.move);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 10));
      DataControlMoveTo(gA.data, 8);
      ASSERT_EQ(DataControlRowCount(gA.data), 10);
      Execute("DELETE FROM people WHERE id <= 3");
      ASSERT_NO_FATAL_FAILURE(Act(m.move, false));
      EXPECT_EQ(ShownName(), m.shown);
      EXPECT_EQ(DataControlRow(gA.data), m.row);
      EXPECT_EQ(DataControlRowCount(gA.data), 7);
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// A new name and a born date the engine stores in its own form, written by a
// move, in a query the new name stays in (p2) or leaves (m2): the Update told
// is the one made, the move lands next to the row's place, and a Delete of the
// row then shown deletes it.
TEST_F(ShownRow, AKeyChangeWrittenWithAMoveIsToldAsItWasMade) {
  for (const char* key : kKeys) {
    for (const char* name : {"p2", "m2"}) {
      for (const char* born : {"2001-02-03", "2001-2-3"}) {
        for (const char* move : {"MoveNext", "MovePrevious"}) {
          SCOPED_TRACE(KeyName(key) + ", " + name + " " + born + ", " + move);
          ASSERT_NO_FATAL_FAILURE(NewTable(key));
          for (int id = 1; id <= 4; ++id) Add(id, "n" + std::to_string(id));
          Run("SELECT * FROM people WHERE name >= 'n'");
          DataControlMoveTo(gA.data, 2);
          Type(gA, name, born);
          gLog.clear();
          Act(move, false);
          EXPECT_EQ(RowOf(2), std::vector<std::string>{std::string(name) + " 2001-02-03"});
          const std::string shown = ShownName();
          // Keyed by the name, p2 goes to its new place, the last, and the
          // control with it.
          const bool last = key && std::string(key) == "name" && std::string(name) == "p2";
          EXPECT_EQ(shown, std::string(move) == "MoveNext" ? (last ? "p2" : "n3") : (last ? "n4" : "n1"));
          EXPECT_EQ(gLog.size() >= 2 ? gLog[1] : std::string(), "A Update");
          gLog.clear();
          DataControlDeleteRecord(gA.data);
          EXPECT_FALSE(HasName(shown));
          EXPECT_EQ(gLog.back(), "A Delete");
          EXPECT_EQ(Names().size(), 3u);
          EXPECT_TRUE(gAlerts.empty());
        }
      }
    }
  }
}

// The program sets a field of the row shown through the control's record set
// and moves: the move sends the change to that row, as it does where the
// record set gives no identity, whether or not the user typed too.
TEST_F(ShownRow, AFieldTheProgramSetThroughTheRecordSetIsSentByTheMove) {
  const struct {
    const char* move;
    const char* shown;
  } moves[] = {{"MoveNext", "r4"}, {"MovePrevious", "r2"}, {"MoveFirst", "r1"}, {"MoveLast", "r5"}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& m : moves) {
      for (bool typed : {false, true}) {
        SCOPED_TRACE(KeyName(key) + ", " + m.move + (typed ? ", the name typed" : ""));
        ASSERT_NO_FATAL_FAILURE(Fill(key, 5));
        DataControlMoveTo(gA.data, 3);
        if (typed) editTextSetter(gA.nameField, 0, string("typed").Storage());
        RuntimeObject* set = DataControlGetCursor(gA.data);
        ASSERT_NE(set, nullptr);
        RuntimeObject* field = cursorGetFieldByName(set, string("born").Storage());
        ASSERT_NE(field, nullptr);
        cursorFieldStringValueSetter(field, 0, string("2011-11-11").Storage());
        RuntimeUnlockObject(field);
        RuntimeUnlockObject(set);
        ASSERT_NO_FATAL_FAILURE(Act(m.move, false));
        EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
        EXPECT_EQ(RowOf(3), std::vector<std::string>{(typed ? "typed" : "r3") + std::string(" 2011-11-11")});
        EXPECT_EQ(ShownName(), m.shown);
      }
    }
  }
}

// After another writer's change, the place of the row shown or the rows are
// counted anew, by a move or when the program asks Row or RowCount: the
// control's record set still takes the program's changes to the row shown,
// and its Update writes them.
TEST_F(ShownRow, TheRecordSetTakesTheProgramsChangesAfterTheRowWasCountedAnew) {
  const struct {
    const char* act;
    int id;  // of the row shown after it
  } acts[] = {{"MoveNext", 5}, {"MovePrevious", 3}, {"MoveLast", 8}, {"Row", 4}, {"RowCount", 4}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& a : acts) {
      SCOPED_TRACE(KeyName(key) + ", " + a.act);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 8));
      DataControlMoveTo(gA.data, 4);
      Execute("DELETE FROM people WHERE id = 1");
      if (std::string(a.act) == "Row") {
        EXPECT_EQ(DataControlRow(gA.data), 3);
      } else if (std::string(a.act) == "RowCount") {
        EXPECT_EQ(DataControlRowCount(gA.data), 7);
      } else {
        ASSERT_NO_FATAL_FAILURE(Act(a.act, false));
      }
      ASSERT_EQ(ShownName(), "r" + std::to_string(a.id));
      RuntimeObject* set = DataControlGetCursor(gA.data);
      ASSERT_NE(set, nullptr);
      RuntimeObject* field = cursorGetFieldByName(set, string("born").Storage());
      ASSERT_NE(field, nullptr);
      cursorFieldStringValueSetter(field, 0, string("2011-11-11").Storage());
      RuntimeUnlockObject(field);
      cursorUpdate(set);
      RuntimeUnlockObject(set);
      EXPECT_EQ(RowOf(a.id), std::vector<std::string>{"r" + std::to_string(a.id) + " 2011-11-11"});
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// Another writer takes the row shown out of the query, or deletes it, and the
// rows are counted: the bar still offers the rows after its place, and its
// Next lands on the first of them.
TEST_F(ShownRow, TheBarOffersTheRowsAfterTheShownRowThatLeftTheQuery) {
  const char* const changes[] = {"UPDATE people SET born = '2009-09-09' WHERE id = 4", "DELETE FROM people WHERE id = 4"};
  for (const char* key : kKeys) {
    for (const char* change : changes) {
      SCOPED_TRACE(KeyName(key) + ", " + change);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 5, "SELECT * FROM people WHERE born < '2005-01-01'"));
      DataControlMoveTo(gA.data, 4);
      ASSERT_EQ(ShownName(), "r4");
      Execute(change);
      EXPECT_EQ(DataControlRowCount(gA.data), 4);
      EXPECT_EQ(DataControlRow(gA.data), 4);
      DataControl* pane = PaneOfA();
      const VQ::Rect r = pane->ButtonRect(kFirstButton);
      pane->MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      EXPECT_TRUE(pane->ButtonUsable(kNextButton));
      EXPECT_TRUE(pane->ButtonUsable(kLastButton));
      ASSERT_NO_FATAL_FAILURE(Act("MoveNext", true));
      EXPECT_EQ(ShownName(), "r5");
      EXPECT_EQ(DataControlRow(gA.data), 4);
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// Another form deletes rows before the row shown, or inserts one there, with
// nothing asked of A since: Row counts the rows as they are now, and Next and
// Previous from there land on the rows beside the row shown, each at its place.
TEST_F(ShownRow, RowAfterAnotherFormChangedTheRowsBeforeTheShownOne) {
  using data_control_pair::gB;
  const struct {
    const char* what;
    int32_t row, count;  // of r5 after the change, from 1
  } cases[] = {{"rows 1 and 2 deleted", 3, 6}, {"a row inserted before", 6, 9}};
  for (const char* key : kKeys) {
    for (const auto& c : cases) {
      const bool insert = std::string(c.what) == "a row inserted before";
      // Only a key by the name puts the new row, whose id the form leaves
      // empty, before the others.
      if (insert && !(key && std::string(key) == "name")) continue;
      SCOPED_TRACE(KeyName(key) + ", " + c.what);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 8));
      DataControlMoveTo(gA.data, 5);
      ASSERT_EQ(DataControlRow(gA.data), 5);
      ASSERT_EQ(DataControlRowCount(gA.data), 8);
      Open(gB, mDatabase, "SELECT * FROM people");
      if (insert) {
        Type(gB, "r0", "2000-01-01");
        DataControlAddNewRecord(gB.data);
      } else {
        DataControlDeleteRecord(gB.data);
        DataControlDeleteRecord(gB.data);
      }
      ASSERT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
      EXPECT_EQ(ShownName(), "r5");
      EXPECT_EQ(DataControlRow(gA.data), c.row);
      EXPECT_EQ(DataControlRowCount(gA.data), c.count);
      DataControlMoveNext(gA.data);
      EXPECT_EQ(ShownName(), "r6");
      EXPECT_EQ(DataControlRow(gA.data), c.row + 1);
      DataControlMovePrev(gA.data);
      DataControlMovePrev(gA.data);
      EXPECT_EQ(ShownName(), "r4");
      EXPECT_EQ(DataControlRow(gA.data), c.row - 1);
      EXPECT_TRUE(gAlerts.empty());
    }
  }
}

// A change of case only ("r3" typed as "R3") is a change: Update and every
// move write it.
TEST_F(ShownRow, ACaseOnlyChangeIsWritten) {
  const struct {
    const char* act;
    const char* shownAfter;
  } acts[] = {{"Update", "R3"}, {"MoveNext", "r4"}, {"MovePrevious", "r2"}, {"MoveFirst", "r1"}, {"MoveLast", "r5"}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& a : acts) {
      SCOPED_TRACE(KeyName(key) + ", " + a.act);
      ASSERT_NO_FATAL_FAILURE(Fill(key, 5));
      DataControlMoveTo(gA.data, 3);
      editTextSetter(gA.nameField, 0, string("R3").Storage());
      gLog.clear();
      ASSERT_NO_FATAL_FAILURE(Act(a.act, false));
      EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
      EXPECT_EQ(RowOf(3), std::vector<std::string>{"R3 2000-01-01"});
      EXPECT_EQ(gLog.size() >= 2 ? gLog[1] : std::string(), "A Update");
      EXPECT_EQ(ShownName(), a.shownAfter);
    }
  }
}

}  // namespace data_control_shown_row_test
