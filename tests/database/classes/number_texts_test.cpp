// Numbers written through every road into the built-in engine (SQL, the
// RecordSet setters, DatabaseRecord, the text a bound control writes back) are
// stored as they were written, in the C locale and where the decimal point is
// a comma: into double columns exactly, into integer columns truncated toward
// zero, or refused when the column cannot hold them or the text spells no number.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseRecord.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/variants/Variant.h"

namespace number_texts_test {

using namespace sql_test_support;

class NumberTextsTest : public database_test_support::DatabaseFolderTest,
                        public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    m_saved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed (scripts/setup.sh makes it)";
    DatabaseFolderTest::SetUp();
    InstallSQLInterpreter();
    RuntimeObject* item = NewFolderItem(string(Path("n.vdb").c_str()));
    m_db = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(m_db, nullptr);
    Execute(m_db, "CREATE TABLE t (id integer NOT NULL, d double, f float, i integer, s smallint, PRIMARY KEY (id))");
    ASSERT_EQ(ErrorCode(m_db), 0) << ErrorText(m_db);
  }
  void TearDown() override {
    if (m_db) {
      databaseClose(m_db);
      RuntimeUnlockObject(m_db);
    }
    delete GetDBShutdownContext();
    DatabaseFolderTest::TearDown();
    setlocale(LC_ALL, m_saved.c_str());
  }

 public:
  // The row's field of that column, with the set on it being edited; the
  // write is sent by Update.
  void EditField(int32_t id, const std::string& column, const std::function<void(RuntimeObject*)>& write) {
    RuntimeObject* set = Query(m_db, "SELECT * FROM t WHERE id = " + std::to_string(id));
    ASSERT_NE(set, nullptr);
    ASSERT_FALSE(cursorEOFGetter(set, 0));
    Text name(column);
    RuntimeObject* field = cursorGetFieldByName(set, name.s);
    ASSERT_NE(field, nullptr);
    cursorEdit(set);
    write(field);
    cursorUpdate(set);
    RuntimeUnlockObject(field);
    RuntimeUnlockObject(set);
  }

  RuntimeObject* m_db = nullptr;
  std::string m_saved;
};

std::string Std(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// The same number, or both NaN.
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// One road a number takes into a column of row id (which exists with NULLs).
using WriteRoad = std::function<void(NumberTextsTest&, int32_t id, const std::string& column, double value)>;

struct Road {
  const char* name;
  WriteRoad write;
};

TEST_P(NumberTextsTest, NumbersAreStoredAsWrittenThroughEveryRoad) {
  const Road roads[] = {
      {"SQL INSERT",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         Execute(t.m_db, "DELETE FROM t WHERE id = " + std::to_string(id));
         Execute(t.m_db, "INSERT INTO t (id, " + column + ") VALUES (" + std::to_string(id) + ", " +
                             Std(NumberToString(v, -1, 20)) + ")");
       }},
      {"SQL UPDATE",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         Execute(t.m_db, "UPDATE t SET " + column + " = '" + Std(NumberToString(v, -1, 20)) + "' WHERE id = " +
                             std::to_string(id));
       }},
      {"DoubleValue",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         t.EditField(id, column, [v](RuntimeObject* field) {
           cursorFieldDoubleValueSetter(field, 0, v);
           // The pending value reads back before Update.
           EXPECT_PRED2(SameNumber, cursorFieldDoubleValueGetter(field, 0), v);
         });
       }},
      {"Value",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         t.EditField(id, column, [v](RuntimeObject* field) {
           RuntimeObject* variant = DoubleToVariant(v);
           CursorFieldValueSetter(field, 0, variant);
           RuntimeUnlockObject(variant);
         });
       }},
      // A bound control writes its text back through StringValue: the number as
      // the language shows it.
      {"bound text",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         t.EditField(id, column, [v](RuntimeObject* field) {
           cursorFieldStringValueSetter(field, 0, NumberToString(v, -1, 20).Storage());
         });
       }},
      {"DatabaseRecord",
       [](NumberTextsTest& t, int32_t id, const std::string& column, double v) {
         Execute(t.m_db, "DELETE FROM t WHERE id = " + std::to_string(id));
         RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
         Text idName("id"), name(column), table("t");
         setDatabaseRecordIntegerColumn(record, idName.s, id);
         setDatabaseRecordDoubleColumn(record, name.s, v);
         EXPECT_PRED2(SameNumber, getDatabaseRecordDoubleColumn(record, name.s), v);
         databaseInsertRecord(t.m_db, table.s, record);
         RuntimeUnlockObject(record);
       }},
  };
  // Infinities and NaN too: double columns keep them, integer columns refuse them.
  const double values[] = {0.5, 2.75, -12.7, 1e7, 123456789.0, 1e-7, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
  int32_t id = 0;
  for (const Road& road : roads)
    for (double v : values)
      for (const char* column : {"d", "f", "i", "s"}) {
        SCOPED_TRACE(std::string(road.name) + " " + column + " = " + Std(NumberToString(v, -1, 20)));
        Execute(m_db, "INSERT INTO t (id) VALUES (" + std::to_string(++id) + ")");
        road.write(*this, id, column, v);
        const std::string name(column);
        const double truncated = std::trunc(v);
        // (NaN fails both tests of a range.)
        const bool fits = name == "d" || name == "f" ||
                          (name == "i" ? std::fabs(truncated) <= 2147483647.0 : std::fabs(truncated) <= 32767.0);
        EXPECT_EQ(ErrorCode(m_db), fits ? 0 : 2003) << ErrorText(m_db);
        RuntimeObject* set = Query(m_db, "SELECT " + name + " FROM t WHERE id = " + std::to_string(id));
        ASSERT_NE(set, nullptr);
        // A refused INSERT leaves no row, a refused update the row as it was.
        const bool row = !cursorEOFGetter(set, 0);
        RuntimeObject* field = row ? cursorGetFieldByIndex(set, 1) : nullptr;
        const double stored = row ? cursorFieldDoubleValueGetter(field, 0) : 0;
        const bool isNull = !row || Taken(cursorFieldStringValueGetter(field, 0)).empty();
        if (field) RuntimeUnlockObject(field);
        RuntimeUnlockObject(set);
        if (!fits) {
          EXPECT_TRUE(isNull) << stored;
        } else if (name == "d") {
          EXPECT_PRED2(SameNumber, stored, v);
        } else if (name == "f") {
          EXPECT_PRED2(SameNumber, float(stored), float(v));
        } else {
          EXPECT_EQ(stored, truncated);
        }
      }
}

// A text written to a number column is the number it spells whole, blanks
// around it aside, as a condition reads it, so that the row meets "= that
// text"; the empty text is 0. A text that spells no number ("5abc" is no 5,
// "abc" no 0) is refused through every road, and nothing is written: an INSERT
// leaves no row, an update the value that was there.
TEST_P(NumberTextsTest, TextsAreWrittenOnlyWhenTheySpellANumber) {
  const double refused = std::nan("");  // (no number: the text spells none)
  const struct {
    const char* text;
    double number;
  } cases[] = {
      {"5abc", refused}, {"abc", refused},  {"0x", refused},  {"1e", refused},     {"0x10", refused},
      {"1.5.2", refused}, {"5 5", refused}, {"--5", refused}, {"True", refused},   {".", refused},
      {"1e+", refused},   {"&hZZ", refused}, {"&h", refused}, {"2008-09-21", refused},
      {"", 0},            {" 5 ", 5},        {"1e5", 1e5},     {"1e2", 100},        {"-0", 0},
      {"&h10", 16},       {"+3", 3},         {"2.75", 2.75},   {".5", 0.5},         {"\t-12\n", -12},
  };
  using TextRoad = std::function<void(NumberTextsTest&, int32_t id, const std::string& column, const std::string&)>;
  const struct {
    const char* name;
    bool inserts;  // the road writes a new row (else it updates row id, whose column holds 7)
    bool empty;    // the road writes the empty text (StringValue and Column take it for nil)
    TextRoad write;
  } roads[] = {
      {"SQL INSERT", true, true,
       [](NumberTextsTest& t, int32_t id, const std::string& column, const std::string& text) {
         Execute(t.m_db, "INSERT INTO t (id, " + column + ") VALUES (" + std::to_string(id) + ", '" + text + "')");
       }},
      {"SQL UPDATE", false, true,
       [](NumberTextsTest& t, int32_t id, const std::string& column, const std::string& text) {
         Execute(t.m_db, "UPDATE t SET " + column + " = '" + text + "' WHERE id = " + std::to_string(id));
       }},
      {"StringValue", false, false,
       [](NumberTextsTest& t, int32_t id, const std::string& column, const std::string& text) {
         t.EditField(id, column, [&text](RuntimeObject* field) {
           Text value(text);
           cursorFieldStringValueSetter(field, 0, value.s);
         });
       }},
      // A String in a Variant goes to the engine as it is, the empty one as a zero byte.
      {"Value", false, true,
       [](NumberTextsTest& t, int32_t id, const std::string& column, const std::string& text) {
         t.EditField(id, column, [&text](RuntimeObject* field) {
           Text value(text);
           RuntimeObject* variant = StringToVariant(value.s);
           CursorFieldValueSetter(field, 0, variant);
           RuntimeUnlockObject(variant);
         });
       }},
      {"DatabaseRecord", true, false,
       [](NumberTextsTest& t, int32_t id, const std::string& column, const std::string& text) {
         RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
         Text idName("id"), name(column), table("t"), value(text);
         setDatabaseRecordIntegerColumn(record, idName.s, id);
         setDatabaseRecordColumn(record, name.s, value.s);
         databaseInsertRecord(t.m_db, table.s, record);
         RuntimeUnlockObject(record);
       }},
  };
  int32_t id = 0;
  for (const auto& road : roads)
    for (const auto& c : cases)
      for (const char* column : {"d", "f", "i", "s"}) {
        const std::string text = c.text, name = column;
        if (text.empty() && !road.empty) continue;
        SCOPED_TRACE(std::string(road.name) + " " + name + " = '" + text + "'");
        ++id;
        if (!road.inserts) Execute(m_db, "INSERT INTO t (id, " + name + ") VALUES (" + std::to_string(id) + ", 7)");
        road.write(*this, id, name, text);
        const bool spells = !std::isnan(c.number);
        const double most = name == "i" ? 2147483647.0 : name == "s" ? 32767.0 : HUGE_VAL;
        const bool fits = spells && std::fabs(c.number) <= most;
        EXPECT_EQ(ErrorCode(m_db), fits ? 0 : 2003) << ErrorText(m_db);
        const std::string row = " FROM t WHERE id = " + std::to_string(id);
        const std::vector<std::string> stored = Select(m_db, "SELECT " + name + row);
        if (!fits) {
          EXPECT_EQ(stored, road.inserts ? std::vector<std::string>{} : std::vector<std::string>{"7"});
          continue;
        }
        const double expected = name == "d" || name == "f" ? c.number : std::trunc(c.number);
        ASSERT_EQ(stored.size(), 1u);
        RuntimeObject* set = Query(m_db, "SELECT " + name + row);
        ASSERT_NE(set, nullptr);
        RuntimeObject* field = cursorGetFieldByIndex(set, 1);
        EXPECT_EQ(cursorFieldDoubleValueGetter(field, 0), expected);
        RuntimeUnlockObject(field);
        RuntimeUnlockObject(set);
        // The row meets the text it was written with (a fraction in an integer column aside).
        if (!text.empty() && expected == c.number)
          EXPECT_EQ(Select(m_db, "SELECT id" + row + " AND " + name + " = '" + text + "'"),
                    std::vector<std::string>{std::to_string(id)});
      }
}

// Conditions read their numbers with "." whatever the locale.
TEST_P(NumberTextsTest, ConditionsReadFractions) {
  for (const char* row : {"1, 5, 5, 5", "2, 5.25, 5.25, 6", "3, -0.5, -0.5, -1"})
    Execute(m_db, std::string("INSERT INTO t (id, d, f, i) VALUES (") + row + ")");
  const struct {
    const char* condition;
    std::vector<std::string> ids;
  } cases[] = {
      {"i < 5.5", {"1", "3"}},      {"d < 5.5", {"1", "2", "3"}}, {"d = 5.25", {"2"}},
      {"f > -0.75", {"1", "2", "3"}}, {"f = '5.25'", {"2"}},         {"i > '-1.5e0'", {"1", "2", "3"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Select(m_db, std::string("SELECT id FROM t WHERE ") + c.condition), c.ids) << c.condition;
}

// German's decimal point is a comma, Pashto's a character of two bytes (U+066B).
INSTANTIATE_TEST_SUITE_P(Locales, NumberTextsTest, testing::Values("C", "de_DE.UTF-8", "ps_AF.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string name(info.param);
                           return name == "C" ? name : name[0] == 'd' ? "CommaDecimal" : "TwoByteDecimal";
                         });

}  // namespace number_texts_test
