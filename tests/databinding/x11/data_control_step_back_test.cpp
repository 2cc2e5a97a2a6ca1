// MovePrevious of a DataControl over a query of one table of the built-in
// engine lands on the row immediately before the current one in the query's
// order of now, found by the current row's key or row id, whatever another
// statement or the control's own write changed before it since (rows deleted,
// inserted, taken out of the query), on tables with and without a key; the
// walk goes on forward from the row it reached. A step back does the same work
// on a table ten times longer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "database/interface/WorkCounts.h"
#include "databinding/datacontrol/DataControlPane.h"
#include "databinding/x11/DataControlPair.h"
#include "databinding/x11/PeopleTable.h"

namespace data_control_step_back_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;

// The query's condition: names beginning with "x" are not found.
constexpr const char* kQuery = "SELECT * FROM people WHERE name NOT LIKE 'x%'";
bool Found(const std::string& name) { return name.empty() || name[0] != 'x'; }

class DataControlStepBack : public people_table::PeopleTable {
 public:
  // A new table people with the key id, or with no key.
  void NewTable(bool keyed) { PeopleTable::NewTable(keyed ? "id" : nullptr); }
  using PeopleTable::Add;
  using PeopleTable::Execute;
  using PeopleTable::TableOrder;
};

// What changes while the control shows r40 (reached by three MoveNext from r10
// of r10, r20, r30, r40, r50), before MovePrevious. Each returns the name the
// move's write gives that row (the user's own edit renames it).
struct Change {
  const char* what;
  std::function<std::string(DataControlStepBack&, bool keyed)> make;
};

TEST_F(DataControlStepBack, LandsOnTheRowBeforeTheCurrentOneAsTheQueryFindsItNow) {
  const Change changes[] = {
      {"nothing", [](DataControlStepBack&, bool) { return std::string("r40"); }},
      {"the row before deleted",
       [](DataControlStepBack& t, bool) {
         t.Execute("DELETE FROM people WHERE id = 30");
         return std::string("r40");
       }},
      {"two rows before deleted",
       [](DataControlStepBack& t, bool) {
         t.Execute("DELETE FROM people WHERE id = 30");
         t.Execute("DELETE FROM people WHERE id = 20");
         return std::string("r40");
       }},
      {"a row after deleted and one inserted after",
       [](DataControlStepBack& t, bool keyed) {
         t.Execute("DELETE FROM people WHERE id = 50");
         if (keyed) t.Add(45, "r45");
         return std::string("r40");
       }},
      {"a row inserted before",
       [](DataControlStepBack& t, bool keyed) {
         if (keyed) {
           t.Add(35, "r35");
           return std::string("r40");
         }
         // A table without a key walks its rows in the order of their row ids'
         // bytes, least significant first: new rows go before the current one
         // once the row ids pass a multiple of 256.
         for (int i = 0; i < 600; ++i) {
           t.Add(100 + i, "n" + std::to_string(i));
           std::vector<std::string> order = t.TableOrder();
           const std::string added = "n" + std::to_string(i);
           for (const std::string& name : order) {
             if (name == "r40") break;
             if (name == added) return std::string("r40");
           }
           t.Execute("DELETE FROM people WHERE id = " + std::to_string(100 + i));
         }
         ADD_FAILURE() << "no new row went before the current one";
         return std::string("r40");
       }},
      {"the row before taken out of the query",
       [](DataControlStepBack& t, bool) {
         t.Execute("UPDATE people SET name = 'x30' WHERE id = 30");
         return std::string("r40");
       }},
      {"the row before taken out and one before it deleted",
       [](DataControlStepBack& t, bool) {
         t.Execute("UPDATE people SET name = 'x30' WHERE id = 30");
         t.Execute("DELETE FROM people WHERE id = 20");
         return std::string("r40");
       }},
      {"the user's own edit takes the row out of the query",
       [](DataControlStepBack&, bool) {
         data_control_pair::PairWindow::Type(gA, "x40", "2000-01-01");
         return std::string("x40");
       }},
      {"the user's own edit, and the row before deleted",
       [](DataControlStepBack& t, bool) {
         t.Execute("DELETE FROM people WHERE id = 30");
         data_control_pair::PairWindow::Type(gA, "r40b", "2000-01-01");
         return std::string("r40b");
       }},
      {"every row before deleted",
       [](DataControlStepBack& t, bool) {
         t.Execute("DELETE FROM people WHERE id < 40");
         return std::string("r40");
       }},
  };
  for (bool keyed : {true, false}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(keyed ? "keyed, " : "without a key, ") + change.what);
      ASSERT_NO_FATAL_FAILURE(NewTable(keyed));
      for (int id = 10; id <= 50; id += 10) Add(id, "r" + std::to_string(id));
      Run(kQuery);
      for (int i = 0; i < 3; ++i) DataControlMoveNext(gA.data);
      ASSERT_EQ(ShownName(), "r40");
      ASSERT_EQ(DataControlRow(gA.data), 4);
      const std::string current = change.make(*this, keyed);
      // The query's order of now, the current row in it where the query no
      // longer finds it: the row before it and the row after that one.
      std::vector<std::string> order = TableOrder();
      size_t at = 0;
      while (at < order.size() && order[at] != "r40") ++at;
      ASSERT_LT(at, order.size());
      order[at] = current;  // as the move's write leaves it
      std::string before, after;
      for (size_t i = at; i-- > 0;)
        if (Found(order[i])) {
          before = order[i];
          for (size_t j = i + 1; j < order.size() && after.empty(); ++j)
            if (Found(order[j])) after = order[j];
          break;
        }
      DataControlMovePrev(gA.data);
      EXPECT_TRUE(gAlerts.empty());
      if (before.empty()) {
        // No row before it: the first row the query finds now, counted anew.
        for (const std::string& name : order)
          if (Found(name) && before.empty()) before = name;
        EXPECT_EQ(ShownName(), before);
        EXPECT_EQ(DataControlRow(gA.data), 1);
        EXPECT_EQ(DataControlRowCount(gA.data), 2);
        continue;
      }
      EXPECT_EQ(ShownName(), before);
      // Row is the place of the row reached in the query as it is now.
      int32_t place = 1;
      for (size_t i = 0; i < order.size() && order[i] != before; ++i)
        if (Found(order[i])) ++place;
      EXPECT_EQ(DataControlRow(gA.data), place);
      // The row reached is the table's own: the walk goes on from it.
      DataControlMoveNext(gA.data);
      EXPECT_EQ(ShownName(), after);
    }
  }
}

// Each step back costs the same on a table of 2,000 rows as on one of 200: a
// walk back from the last row, its work counted (runs of the query, steps of
// the record set forward or back, and the engine cursors' steps from entry to
// entry), the same at both sizes, with a key and without.
TEST_F(DataControlStepBack, AStepBackCostsTheSameOnATableTenTimesLonger) {
  constexpr int kSteps = 20;
  for (bool keyed : {true, false}) {
    int64_t steps[2] = {0, 0}, runs[2] = {0, 0};
    uint64_t entries[2] = {0, 0};
    for (int size : {200, 2000}) {
      SCOPED_TRACE(std::to_string(size) + (keyed ? " keyed" : " without a key"));
      const int k = size == 200 ? 0 : 1;
      ASSERT_NO_FATAL_FAILURE(NewTable(keyed));
      for (int id = 1; id <= size; ++id) Add(id, "p" + std::to_string(id));
      databaseCommit(mDatabase);
      Run("SELECT * FROM people");
      DataControlMoveLast(gA.data);
      ASSERT_EQ(DataControlRow(gA.data), size);
      DataControl* pane = dynamic_cast<DataControl*>(AsControl(gA.data)->pane);
      ASSERT_NE(pane, nullptr);
      const int64_t stepsBefore = pane->mRecordSteps, runsBefore = pane->mQueryRuns;
      const uint64_t entriesBefore = db_work::entriesStepped;
      for (int i = 0; i < kSteps; ++i) DataControlMovePrev(gA.data);
      steps[k] = pane->mRecordSteps - stepsBefore;
      runs[k] = pane->mQueryRuns - runsBefore;
      entries[k] = db_work::entriesStepped - entriesBefore;
      ASSERT_EQ(DataControlRow(gA.data), size - kSteps);
      // A table without a key walks its rows in the order of their row ids' bytes.
      if (keyed) EXPECT_EQ(ShownName(), "p" + std::to_string(size - kSteps));
    }
    EXPECT_EQ(runs[0], 0) << "no step back runs the query again";
    EXPECT_EQ(runs[1], 0);
    EXPECT_EQ(steps[0], steps[1]) << "the work of a step back does not grow with the row's place";
    EXPECT_LE(steps[1], 3 * kSteps);
    // Running the query again to the row before would step over all the rows before it.
    EXPECT_GE(entries[0], uint64_t(kSteps));
    EXPECT_LE(entries[1], entries[0] * 3 / 2) << entries[0] << " engine steps at 200 rows against " << entries[1];
  }
}

}  // namespace data_control_step_back_test
