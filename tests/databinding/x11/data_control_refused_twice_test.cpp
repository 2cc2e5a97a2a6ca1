// Writes the built-in engine refuses, pressed again: another statement
// replaced the row the control shows, so that a Delete or an Update of it is
// refused (2001) each time, in every order, on a table with a key and on one
// without. Each refusal is one alert; none fires Delete or Update, drops the
// count or moves on, and the row stays in the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databinding/x11/PeopleTable.h"

namespace data_control_refused_twice_test {

using data_control_pair::gA;
using data_control_pair::gLog;
using data_control_pair::Log;

class RefusedTwice : public people_table::PeopleTable {};

TEST_F(RefusedTwice, EveryRefusalIsToldAndNoneIsMade) {
  struct Write {
    const char* what;
    void (*make)();
    const char* validate;
  };
  const Write del{"Delete", [] { DataControlDeleteRecord(gA.data); }, "A Validate 2"};
  const Write upd{"Update", [] { DataControlUpdateRecord(gA.data); }, "A Validate 1"};
  const std::vector<Write> orders[] = {{del, del}, {upd, del}, {del, upd}, {upd, upd}, {upd, del, del}};
  for (const char* key : {"id", static_cast<const char*>(nullptr)}) {
    for (const auto& order : orders) {
      std::string what = key ? "keyed:" : "keyless:";
      for (const Write& w : order) what += std::string(" ") + w.what;
      SCOPED_TRACE(what);
      ASSERT_NO_FATAL_FAILURE(NewTable(key));
      Add(1, "Ann"), Add(2, "Bob"), Add(3, "Al");
      Run("SELECT * FROM people");
      DataControlMoveNext(gA.data);
      ASSERT_EQ(ShownName(), "Bob");
      Execute("UPDATE people SET name = 'Bobby' WHERE id = 2");
      const std::vector<std::string> names = Names();
      for (const Write& w : order) {
        SCOPED_TRACE(w.what);
        Type(gA, "Zed", "2000-01-01");
        gLog.clear();
        w.make();
        ASSERT_NO_FATAL_FAILURE(ExpectRefusals(1, 2001));
        EXPECT_EQ(gLog, Log{w.validate}) << "nothing told as made";
        EXPECT_EQ(DataControlRow(gA.data), 2);
        EXPECT_EQ(DataControlRowCount(gA.data), 3);
        EXPECT_EQ(Shown(gA), "Zed 2000-01-01") << "the fields keep what was typed";
      }
      // Looked at once the writes are done: a commit would clear the error
      // the refusal left.
      EXPECT_EQ(Names(), names);
    }
  }
}

}  // namespace data_control_refused_twice_test
