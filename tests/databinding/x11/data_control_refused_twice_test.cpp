// Writes after another statement replaced the row the control shows (the same
// values, or another name): a Delete or an Update of it, pressed again and in
// every order, on a table with a key and on one without, is made on the row
// as the table holds it now, each told as made (Validate, then Update or the
// Delete with the row after shown); none is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databinding/x11/PeopleTable.h"

namespace data_control_refused_twice_test {

using data_control_pair::gA;
using data_control_pair::gAlerts;
using data_control_pair::gLog;
using data_control_pair::Log;

class RefusedTwice : public people_table::PeopleTable {};

TEST_F(RefusedTwice, WritesToARowAnotherStatementReplacedAreMade) {
  struct Write {
    const char* what;
    void (*make)();
    bool del;
  };
  const Write del{"Delete", [] { DataControlDeleteRecord(gA.data); }, true};
  const Write upd{"Update", [] { DataControlUpdateRecord(gA.data); }, false};
  const std::vector<Write> orders[] = {{del, del}, {upd, del}, {del, upd}, {upd, upd}, {upd, del, del}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& order : orders) {
      std::string what = key ? "keyed:" : "keyless:";
      for (const Write& w : order) what += std::string(" ") + w.what;
      SCOPED_TRACE(what);
      ASSERT_NO_FATAL_FAILURE(NewTable(key));
      Add(1, "Ann"), Add(2, "Bob"), Add(3, "Al"), Add(4, "Cy"), Add(5, "Di");
      Run("SELECT * FROM people");
      DataControlMoveNext(gA.data);
      ASSERT_EQ(ShownName(), "Bob");
      int32_t count = 5;
      int typed = 0;
      for (const Write& w : order) {
        SCOPED_TRACE(w.what);
        // Another statement replaces the row shown each time.
        const int32_t row = DataControlRow(gA.data);
        Execute("UPDATE people SET born = '2011-11-11' WHERE name = '" + ShownName() + "'");
        const std::string name = "Zed" + std::to_string(++typed);
        if (!w.del) Type(gA, name, "2000-01-01");
        gLog.clear();
        w.make();
        EXPECT_TRUE(gAlerts.empty()) << gAlerts[0].explanation;
        if (w.del) {
          --count;
          EXPECT_EQ(gLog, (Log{"A Validate 2", "A Reposition " + std::to_string(row), "A Delete"}));
        } else {
          EXPECT_EQ(gLog, (Log{"A Validate 1", "A Update"}));
          EXPECT_EQ(Shown(gA), name + " 2000-01-01");
        }
        EXPECT_EQ(DataControlRow(gA.data), row);
        EXPECT_EQ(DataControlRowCount(gA.data), count);
        EXPECT_EQ(int32_t(Names().size()), count);
      }
    }
  }
}

}  // namespace data_control_refused_twice_test
