// UPPER() and LOWER() in SQL conditions under several locales: ASCII letters are
// cased in ASCII whatever the locale (a Turkish one keeps "i" and "I" apart),
// UTF-8 text by the Unicode mapping, other bytes as bytes; the same rows are met
// by the built-in engine, across a join and by the interpreter's own evaluator.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/sql/BuiltInSQLTest.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"
#include "support/TurkishLocale.h"

namespace sql_text_case_test {

using namespace sql_test_support;
using Rows_ = std::vector<std::string>;

// The rows of the table: id and text. Row 3 is UTF-8, row 5 Latin 1 bytes.
const char* const kCities[][2] = {
    {"1", "istanbul"}, {"2", "Izmir"}, {"3", "\xC3\xA9vora"}, {"4", "ankara"}, {"5", "c\xE9sar"}, {"6", "KIWI"},
};

struct Case {
  const char* condition;
  int32_t function, op;  // the condition as the evaluator takes it
  const char* text;
  Rows_ ids;
};
const Case kCases[] = {
    {"upper(city) = 'ISTANBUL'", kConditionUpper, kConditionEqual, "ISTANBUL", {"1"}},
    {"lower(city) = 'izmir'", kConditionLower, kConditionEqual, "izmir", {"2"}},
    {"upper(city) LIKE 'IST%'", kConditionUpper, kConditionLike, "IST%", {"1"}},
    {"lower(city) LIKE '%i%'", kConditionLower, kConditionLike, "%i%", {"1", "2", "6"}},
    {"upper(city) LIKE '%I%'", kConditionUpper, kConditionLike, "%I%", {"1", "2", "6"}},
    {"upper(city) = '\xC3\x89VORA'", kConditionUpper, kConditionEqual, "\xC3\x89VORA", {"3"}},
    {"upper(city) = 'C\xE9SAR'", kConditionUpper, kConditionEqual, "C\xE9SAR", {"5"}},
    {"lower(city) = 'kiwi'", kConditionLower, kConditionEqual, "kiwi", {"6"}},
};

class SQLTextCaseTest : public sql_test_support::BuiltInSQLTest {
 protected:
  Rows_ Sorted(const std::string& sql) {
    Rows_ rows = Select(m_db, sql);
    EXPECT_EQ(ErrorCode(m_db), 0) << sql << ": " << ErrorText(m_db);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_F(SQLTextCaseTest, UpperAndLowerMeetTheSameRowsInEveryLocale) {
  Run("CREATE TABLE cities (id integer, city varchar)");
  Run("CREATE TABLE names (name varchar)");
  for (const auto& row : kCities)
    Run(std::string("INSERT INTO cities (id, city) VALUES (") + row[0] + ", '" + row[1] + "')");
  for (const char* locale : kCaseTestLocales) {
    ScopedCharacterLocale scoped(locale);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.condition);
      EXPECT_EQ(Sorted(std::string("SELECT id FROM cities WHERE ") + c.condition), c.ids);
      // Against another table's column, in either order of the join: cased by the
      // interpreter when the cased column's table comes first.
      if (c.op == kConditionEqual) {
        Run("DELETE FROM names");
        Run(std::string("INSERT INTO names (name) VALUES ('") + c.text + "')");
        const std::string cased = std::string(c.condition).substr(0, std::string(c.condition).find(" = "));
        for (const char* tables : {"cities, names", "names, cities"})
          EXPECT_EQ(Sorted(std::string("SELECT cities.id FROM ") + tables + " WHERE " + cased + " = names.name"),
                    c.ids)
              << tables;
      }
      // The interpreter's evaluator, as it decides for engines without conditions.
      Rows_ met;
      const std::string given = c.text;
      for (const auto& row : kCities) {
        const std::string city = row[1];
        const FieldValue value{reinterpret_cast<const uint8_t*>(city.data()), kColumnText, int32_t(city.size())};
        if (EvaluateSQLComparison(value, c.op, c.function, &given)) met.push_back(row[0]);
      }
      EXPECT_EQ(met, c.ids);
    }
  }
}

}  // namespace sql_text_case_test
