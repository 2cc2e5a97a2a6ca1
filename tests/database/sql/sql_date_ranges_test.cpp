// Dates and times enter a table as three 16-bit fields, each from 0 to 65535
// (a month 13 or an hour 24 as written, as stored files hold them). A field
// past its 16 bits is refused with 2003 on every road a
// value takes into a column (INSERT, UPDATE, a RecordSet's fields, a
// DatabaseRecord; texts and Date objects), never stored as its low 16 bits,
// and the refused write leaves the table and the row as they were. Conditions
// store nothing: they compare with the fields as written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/classes/DatabaseRecord.h"
#include "database/sql/BuiltInSQLTest.h"
#include "runtime/dates/DateObject.h"
#include "runtime/variants/Variant.h"

namespace sql_date_ranges_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

// The row every write starts from, as "n|d|t".
const char* const kBefore = "1|1999-09-09|09:09:09";

enum Road { kInsert, kUpdate, kFieldText, kFieldDate, kFieldVariant, kRecordText, kRecordDate, kRoadCount };
const char* const kRoadNames[] = {"INSERT",        "UPDATE",           "field StringValue",   "field DateValue",
                                  "field Variant", "DatabaseRecord text", "DatabaseRecord date"};
bool TakesDates(Road road) { return road == kFieldDate || road == kFieldVariant || road == kRecordDate; }
bool MakesTheRow(Road road) { return road == kInsert || road == kRecordText || road == kRecordDate; }

// A value for column "d" or "t": a text, or the fields of a Date object.
struct Written {
  const char* column;
  std::string text;
  int32_t date[6];
};

class SQLDateRangesTest : public BuiltInSQLTest {
 protected:
  void SetUp() override {
    BuiltInSQLTest::SetUp();
    Run("CREATE TABLE log (id integer NOT NULL, n integer, d date, t time, PRIMARY KEY (id))");
  }

  // Writes n = 2 and the value into row id by the road (a new row for INSERT
  // and the DatabaseRecord, a row at kBefore for the others); the write's error.
  int32_t Write(Road road, int id, const Written& w) {
    const std::string key = std::to_string(id);
    if (road == kInsert) {
      Execute(m_db, "INSERT INTO log (id, n, " + std::string(w.column) + ") VALUES (" + key + ", 2, '" + w.text + "')");
      return ErrorCode(m_db);
    }
    if (road == kRecordText || road == kRecordDate) {
      RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
      Text idName("id"), n("n"), column(w.column), table("log");
      setDatabaseRecordIntegerColumn(record, idName.s, id);
      setDatabaseRecordIntegerColumn(record, n.s, 2);
      if (road == kRecordText) {
        setDatabaseRecordColumn(record, column.s, Text(w.text).s);
      } else {
        RuntimeObject* date = NewDate(w);
        setDatabaseRecordDateColumn(record, column.s, date);
        RuntimeUnlockObject(date);
      }
      databaseInsertRecord(m_db, table.s, record);
      RuntimeUnlockObject(record);
      return ErrorCode(m_db);
    }
    Run("INSERT INTO log (id, n, d, t) VALUES (" + key + ", 1, '1999-09-09', '09:09:09')");
    if (road == kUpdate) {
      Execute(m_db, "UPDATE log SET n = 2, " + std::string(w.column) + " = '" + w.text + "' WHERE id = " + key);
      return ErrorCode(m_db);
    }
    RuntimeObject* set = Query(m_db, "SELECT n, " + std::string(w.column) + " FROM log WHERE id = " + key);
    if (!set) return -1;
    cursorEdit(set);
    RuntimeObject* n = cursorGetFieldByIndex(set, 1);
    cursorFieldIntegerValueSetter(n, 0, 2);
    RuntimeUnlockObject(n);
    RuntimeObject* field = cursorGetFieldByIndex(set, 2);
    if (road == kFieldText) {
      cursorFieldStringValueSetter(field, 0, Text(w.text).s);
    } else {
      RuntimeObject* date = NewDate(w);
      if (road == kFieldDate) {
        cursorFieldDateValueSetter(field, 0, date);
      } else {
        RuntimeObject* variant = DateToVariant(date);
        CursorFieldValueSetter(field, 0, variant);
        RuntimeUnlockObject(variant);
      }
      RuntimeUnlockObject(date);
    }
    RuntimeUnlockObject(field);
    cursorUpdate(set);
    const int32_t error = ErrorCode(m_db);
    RuntimeUnlockObject(set);
    return error;
  }
  static RuntimeObject* NewDate(const Written& w) {
    return NewDateFromFields(w.date[0], w.date[1], w.date[2], w.date[3], w.date[4], w.date[5]);
  }
  Rows_ Row(int id) { return Sel("SELECT n, d, t FROM log WHERE id = " + std::to_string(id)); }
};

// Every field a little inside and a little past each end of its range, and far
// past it where the low 16 bits name a date that fits, by every road: what fits
// is stored as written and its text finds it again; the rest is refused with
// 2003 and leaves the table as it was (no new row, the row's other column
// unchanged). After a commit the file reopens to the same rows.
TEST_F(SQLDateRangesTest, FieldsPastTheirRangesAreRefusedOnEveryRoad) {
  struct Case {
    const char* column;
    const char* text;
    const char* stored;  // nullptr: refused
  };
  const Case texts[] = {
      {"d", "0-01-01", "0-01-01"},
      {"d", "65535-12-31", "65535-12-31"},
      {"d", "65536-01-01", nullptr},
      {"d", "70000-01-01", nullptr},  // 4464-01-01 in its low bits
      {"d", "99999999999999999999999-01-01", nullptr},
      {"d", "2020-1-1", "2020-01-01"},
      {"d", "2020-12-31", "2020-12-31"},
      {"d", "2020-0-10", "2020-00-10"},
      {"d", "2020-13-01", "2020-13-01"},
      {"d", "2020-65537-01", nullptr},
      {"d", "2020-05-0", "2020-05-00"},
      {"d", "2020-05-32", "2020-05-32"},
      {"d", "0000-00-00", "0-00-00"},
      {"d", "2020-65535-65535", "2020-65535-65535"},
      {"d", "2020-01-65537", nullptr},
      {"d", " 2024-02-29 10:00:00 ", "2024-02-29"},
      {"t", "0:0:0", "00:00:00"},
      {"t", "23:59:59", "23:59:59"},
      {"t", "12:30", "12:30:00"},
      {"t", "24:00:00", "24:00:00"},
      {"t", "65535:65535:65535", "65535:65535:65535"},
      {"t", "-1:00:00", nullptr},  // 65535 in its low bits
      {"t", "65548:00:00", nullptr},  // 12
      {"t", "12:60", "12:60:00"},
      {"t", "12:-1:00", nullptr},
      {"t", "12:00:60", "12:00:60"},
      {"t", "12:00:65536", nullptr},
      {"t", "12:00:-1", nullptr},
      {"t", "2020-01-01 07:08:09", "07:08:09"},
  };
  struct DateCase {
    const char* column;
    int32_t fields[6];
    const char* stored;
  };
  const DateCase dates[] = {
      {"d", {1, 1, 1, 0, 0, 0}, "1-01-01"},
      {"d", {65535, 12, 31, 23, 59, 59}, "65535-12-31"},
      {"d", {65536, 1, 1, 0, 0, 0}, nullptr},
      {"d", {70000, 6, 15, 0, 0, 0}, nullptr},
      {"d", {-1, 12, 31, 0, 0, 0}, nullptr},
      {"t", {2020, 2, 29, 23, 59, 59}, "23:59:59"},
  };
  std::vector<std::pair<Written, const char*>> cases;
  for (const Case& c : texts) cases.push_back({{c.column, c.text, {}}, c.stored});
  for (const DateCase& c : dates)
    cases.push_back({{c.column, "", {c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4], c.fields[5]}},
                     c.stored});

  std::map<int, std::string> table;  // what each row should read
  int id = 0;
  for (int road = 0; road < kRoadCount; ++road)
    for (const auto& [written, stored] : cases) {
      if (TakesDates(Road(road)) != written.text.empty()) continue;
      ++id;
      const std::string where = std::string(kRoadNames[road]) + " " + written.column + " " +
                                (written.text.empty() ? "year " + std::to_string(written.date[0]) : written.text);
      const int32_t error = Write(Road(road), id, written);
      if (!stored) {
        EXPECT_EQ(error, 2003) << where;
        if (MakesTheRow(Road(road))) {
          EXPECT_EQ(Row(id), Rows_{}) << where;
        } else {
          EXPECT_EQ(Row(id), Rows_{kBefore}) << where;
          table[id] = kBefore;
        }
        continue;
      }
      EXPECT_EQ(error, 0) << where << ": " << ErrorText(m_db);
      const std::string d = written.column == std::string("d") ? stored : MakesTheRow(Road(road)) ? "" : "1999-09-09";
      const std::string t = written.column == std::string("t") ? stored : MakesTheRow(Road(road)) ? "" : "09:09:09";
      table[id] = "2|" + d + "|" + t;
      EXPECT_EQ(Row(id), Rows_{table[id]}) << where;
      if (!written.text.empty())
        EXPECT_EQ(Sel("SELECT id FROM log WHERE " + std::string(written.column) + " = '" + written.text +
                      "' AND id = " + std::to_string(id)),
                  Rows_{std::to_string(id)})
            << where;
    }
  Reopen();
  Rows_ wanted;
  for (const auto& [key, row] : table) wanted.push_back(std::to_string(key) + "|" + row);
  EXPECT_EQ(Sel("SELECT id, n, d, t FROM log ORDER BY id"), wanted);
}

// A condition compares with the fields its text writes, however far past their
// ranges: a year of 70000 is after every stored date, not the year 4464 of its
// low bits; an hour of -1 is before every stored time. On a table of its own and
// in a join, which the interpreter decides itself.
TEST_F(SQLDateRangesTest, ConditionsCompareWithTheFieldsAsWritten) {
  Run("INSERT INTO log (id, d, t) VALUES (1, '4464-01-01', '12:00:00')");
  Run("INSERT INTO log (id, d, t) VALUES (2, '65535-12-31', '23:59:59')");
  Run("INSERT INTO log (id, d, t) VALUES (3, '2020-12-31', '00:00:00')");
  Run("CREATE TABLE one (k integer)");
  Run("INSERT INTO one (k) VALUES (7)");
  const struct {
    const char* condition;
    Rows_ ids;
  } cases[] = {
      {"d = '70000-01-01'", {}},
      {"d < '70000-01-01'", {"1", "2", "3"}},
      {"d >= '65536-01-01'", {}},
      {"d > '2020-13-01'", {"1", "2"}},
      {"d < '2020-65548-01'", {"3"}},
      {"d <> '2020-12-31'", {"1", "2"}},
      {"t < '-1:00'", {}},
      {"t > '65548:00'", {}},
      {"t <= '23:60'", {"1", "2", "3"}},
      {"t = '12:00'", {"1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sel("SELECT id FROM log WHERE " + std::string(c.condition) + " ORDER BY id"), c.ids) << c.condition;
    EXPECT_EQ(Sel("SELECT id FROM log, one WHERE " + std::string(c.condition) + " OR id = k ORDER BY id"), c.ids)
        << "joined: " << c.condition;
  }
}

}  // namespace sql_date_ranges_test
