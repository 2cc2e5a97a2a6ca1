// Random sequences of a person's own edits of a DataControl's row over a table
// of the built-in engine keyed by name: new names that move the row anywhere in
// the key's order, names another row holds (refused), dates that are no dates
// (refused), Update, Delete and the moves between them. After each step the
// control is checked against the table: a write is either made (the table holds
// it, Update is heard, no alert) or refused (the table as it was, one alert
// naming the refusal, the fields keep what was typed), never both or neither;
// the row shown is a row of the table; Row is its place in the key's order, the
// count the table's, and the buttons offer the moves that place has.
// VQ_DATACONTROL_SEEDS and VQ_DATACONTROL_STEPS run more of them; a failure
// names its seed and step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "databinding/x11/PeopleTable.h"

namespace data_control_key_edits_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gLog;

constexpr int32_t kKeyHeld = 2005;
constexpr int32_t kBadDate = 2003;

int EnvOr(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && atoi(v) > 0 ? atoi(v) : fallback;
}

class KeyEdits : public people_table::PeopleTable {
 protected:
  // The table's rows, "name born", in the order of a walk of it.
  std::vector<std::string> Rows() {
    databaseCommit(mDatabase);
    return Walk("SELECT name, born FROM people", 2);
  }

  void Sequence(uint32_t seed, int steps) {
    static const char* const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "j", "k"};
    static const char* const kDates[] = {"2000-01-01", "1999-12-31", "bad"};
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    ASSERT_NO_FATAL_FAILURE(NewTable("name"));
    int id = 0;
    for (const char* name : {"b", "d", "f", "h"}) Add(++id, name);
    Run("SELECT * FROM people");
    AsDataControl(gA.data)->commit = 1;
    std::string shown = ShownRow();  // the row the fields were loaded with or last wrote
    std::string typed = shown;       // what the fields hold
    for (int i = 0; i < steps; ++i) {
      const std::vector<std::string> before = Rows();
      const size_t space = typed.find(' ');
      std::string name = typed.substr(0, space), born = typed.substr(space + 1);
      std::string step;
      bool writes = false;  // the step writes what the fields hold when it differs from the row
      const int kind = pick(9);
      switch (kind) {
        case 0:
        case 1:
          name = kNames[pick(10)];
          if (pick(3) == 0) born = kDates[pick(3)];
          step = "type " + name + " " + born;
          Type(gA, name, born);
          break;
        case 2:
          step = "Update";
          DataControlUpdateRecord(gA.data);
          writes = true;
          break;
        case 3:
        case 4:
        case 5:
        case 6: {
          static const struct {
            const char* name;
            void (*move)(RuntimeObject*);
          } kMoves[] = {{"MoveNext", DataControlMoveNext},
                        {"MovePrevious", DataControlMovePrev},
                        {"MoveFirst", DataControlMoveFirst},
                        {"MoveLast", DataControlMoveLast}};
          step = kMoves[kind - 3].name;
          kMoves[kind - 3].move(gA.data);
          break;
        }
        case 7: {
          const int v = 1 + pick(int(before.size()));
          step = "MoveTo " + std::to_string(v);
          DataControlMoveTo(gA.data, v);
          break;
        }
        default:
          if (before.size() < 3) continue;
          step = "Delete";
          DataControlDeleteRecord(gA.data);
          break;
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i) + ": " + step + " (" + typed +
                   " over " + shown + ")");
      const std::vector<std::string> after = Rows();
      auto join = [](const std::vector<std::string>& v) {
        std::string t;
        for (const std::string& x : v) t += (t.empty() ? "" : "|") + x;
        return t;
      };
      SCOPED_TRACE("table " + join(before) + " then " + join(after) + ", heard " + join(gLog));
      const bool heardUpdate = std::find(gLog.begin(), gLog.end(), "A Update") != gLog.end();
      const bool typedOnce = step.rfind("type", 0) == 0;
      if (typedOnce) {
        typed = name + " " + born;
        ASSERT_EQ(after, before);
        ASSERT_TRUE(gAlerts.empty());
        continue;
      }
      // Whether a write was tried: the fields held another row than the one shown.
      const bool differs = typed != shown;
      const bool heldElsewhere =
          name != shown.substr(0, shown.find(' ')) &&
          std::any_of(before.begin(), before.end(), [&name](const std::string& r) { return r.substr(0, r.find(' ')) == name; });
      const bool badDate = born == "bad";
      ASSERT_LE(gAlerts.size(), 1u);
      if (!gAlerts.empty()) {
        // Refused: nothing written, the fields keep what was typed.
        ASSERT_TRUE(differs);
        ASSERT_TRUE(heldElsewhere || badDate) << gAlerts[0].message << gAlerts[0].explanation;
        const bool named = gAlerts[0].explanation.find("Error " + std::to_string(kKeyHeld)) != std::string::npos ||
                           gAlerts[0].explanation.find("Error " + std::to_string(kBadDate)) != std::string::npos;
        ASSERT_TRUE(named) << gAlerts[0].explanation;
        ASSERT_FALSE(heardUpdate);
        ASSERT_EQ(after, before);
        ASSERT_EQ(Shown(gA), typed);
      } else {
        if (differs && (writes || heardUpdate)) {
          // Made: the table holds it and Update was heard.
          ASSERT_FALSE(heldElsewhere);
          ASSERT_FALSE(badDate);
          ASSERT_TRUE(heardUpdate);
          ASSERT_NE(std::find(after.begin(), after.end(), typed), after.end());
        }
        if (step != "Delete" && !heardUpdate) {
          ASSERT_EQ(after, before);
        }
        const bool moved = std::any_of(gLog.begin(), gLog.end(),
                                       [](const std::string& e) { return e.rfind("A Reposition", 0) == 0; });
        if (moved || heardUpdate) {
          shown = typed = Shown(gA);
        } else {
          // Nothing to do (no row that way): the fields as they were.
          ASSERT_EQ(Shown(gA), typed);
        }
      }
      // The row shown, when it is the table's, is where Row says.
      const auto at = std::find(after.begin(), after.end(), shown);
      if (typed == shown) {
        ASSERT_NE(at, after.end()) << "the row shown is no row of the table";
      }
      if (at != after.end()) {
        const int32_t row = int32_t(at - after.begin()) + 1;
        ASSERT_EQ(DataControlRow(gA.data), row);
        ASSERT_EQ(DataControlRowCount(gA.data), int32_t(after.size()));
        ASSERT_EQ(PaneOfA()->mCanGoBack != 0, row > 1);
        ASSERT_EQ(PaneOfA()->mCanGoForward != 0, row < int32_t(after.size()));
      }
      gLog.clear();
      gAlerts.clear();
    }
  }

  std::string ShownRow() { return Shown(gA); }
};

TEST_F(KeyEdits, AgreeWithTheTable) {
  const int seeds = EnvOr("VQ_DATACONTROL_SEEDS", 3);
  const int steps = EnvOr("VQ_DATACONTROL_STEPS", 150);
  for (int seed = 1; seed <= seeds; ++seed) ASSERT_NO_FATAL_FAILURE(Sequence(uint32_t(seed), steps));
}

}  // namespace data_control_key_edits_test
