// Conditions of the built-in engine on a table of every stored type: the
// comparison of each type, functions of text comparisons, NULL, AND and OR, LIKE
// (linear on pathological patterns), unknown names, and reads past the last row.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineTables.h"
#include "database/interface/WorkCounts.h"
#include "support/TurkishLocale.h"

namespace engine_conditions_test {

using namespace engine_tables;

class EngineConditionsTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path("c.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
    m_db->CreateTable("t",
                      {{"id", kTypeLong, false},
                       {"n", kTypeShort, true},
                       {"s", kTypeText, true},
                       {"f", kTypeSingle, true},
                       {"d", kTypeDouble, true},
                       {"day", kTypeDate, true},
                       {"at", kTypeTime, true},
                       {"active", kTypeBoolean, true},
                       {"memo", kTypeLongText, true}},
                      {0});
    ASSERT_EQ(m_db->LastErrorCode(), 0);
    Insert(*m_db, "t", {{"id", "1"}, {"n", "9"}, {"s", "abc"}, {"f", "0.1"}, {"d", "2.5"}, {"day", "2008-02-29"},
                        {"at", "07:05:00"}, {"active", "TRUE"}, {"memo", "long abc"}});
    Insert(*m_db, "t", {{"id", "2"}, {"n", "10"}, {"s", "Abc"}, {"f", "1.5"}, {"d", "-1"}, {"day", "2008-03-01"},
                        {"at", "23:59"}, {"active", "false"}, {"memo", "Long"}});
    Insert(*m_db, "t", {{"id", "3"}, {"n", "-4"}, {"s", "9"}, {"f", "-0.25"}, {"d", "100"}, {"day", "1999-12-31"},
                        {"at", "00:00:01"}, {"active", "0"}});
    Insert(*m_db, "t", {{"id", "4"}, {"s", "10"}});  // NULL in every other column
  }

  std::string Ids(std::unique_ptr<vqdbConditionNode> condition) {
    std::string ids;
    for (const std::string& row : Select(*m_db, "t", {"id"}, std::move(condition))) ids += row;
    return ids;
  }

  std::unique_ptr<vqdbDatabase> m_db;
};

TEST_F(EngineConditionsTest, EachStoredTypeComparesInItsOwnWay) {
  struct Case {
    int op;
    const char* column;
    const char* text;
    int function;
    const char* ids;
  };
  const Case cases[] = {
      // Integers numerically, texts bytewise ("9" > "10").
      {2, "n", "10", 0, ""},
      {2, "n", " +9", 0, "2"},
      {3, "n", "-4", 0, "3"},
      // A fraction or an exponent compares as a number, not as its integer part.
      {1, "n", "9.5", 0, "13"},
      {0, "n", "9.5", 0, ""},
      {0, "n", "9.0", 0, "1"},
      {2, "n", "-4.25", 0, "123"},
      // Infinities and NaN, as strtod spells them, are the numbers they are:
      // NaN meets only "<>", on a key column too.
      {1, "n", "inf", 0, "123"},
      {2, "n", "-Infinity", 0, "123"},
      {4, "n", " +INF", 0, ""},
      {0, "n", "nan", 0, ""},
      {3, "n", "-NaN", 0, ""},
      {5, "n", "NaN", 0, "123"},
      {0, "id", "nan", 0, ""},
      {5, "id", "nan", 0, "1234"},
      {1, "id", "inf", 0, "1234"},
      {0, "n", "1e1", 0, "2"},
      {4, "n", " .5", 0, "12"},
      // Only a whole number, blanks around it aside: a text that holds none
      // meets a number by "<>" alone.
      {0, "n", " 9 ", 0, "1"},
      {0, "n", "9abc", 0, ""},
      {5, "n", "9abc", 0, "123"},
      {1, "n", "", 0, ""},
      {2, "d", "0x10", 0, ""},
      {3, "f", "1e", 0, ""},
      {0, "d", "&h64", 0, "3"},
      {2, "s", "10", 0, "123"},
      {0, "s", "9", 0, "3"},
      {5, "s", "abc", 0, "234"},
      // Functions: exact, ignoring case, the value upper or lower cased.
      {0, "s", "ABC", 1, "12"},
      {0, "s", "ABC", 2, "12"},
      {0, "s", "abc", 3, "12"},
      {0, "s", "abc", 2, ""},
      {0, "s", "abc", 7, ""},
      // Every operator on an integer, and the orders of a comparison ignoring
      // case, whose order is any negative or positive number, not just -1 and 1.
      {5, "n", "9", 0, "23"},
      {4, "id", "3", 0, "34"},
      {2, "s", "ABB", 1, "12"},
      {3, "s", "ABC", 1, "1234"},
      {6, "s", "a%", 0, "1"},
      {6, "s", "a%", 1, "12"},
      {6, "s", "A_C", 2, "12"},
      {7, "s", "a%", 0, "234"},
      {7, "s", "a%", 1, "34"},
      {6, "n", "1%", 0, ""},
      // Floats: a single column in single precision, so 0.1 is found again.
      {0, "f", "0.1", 0, "1"},
      {1, "f", "0", 0, "3"},
      {0, "d", "2.5", 0, "1"},
      {4, "d", "2.5", 0, "13"},
      // Dates and times parsed; a date followed by a time uses the date.
      {0, "day", "2008-02-29 13:00:00", 0, "1"},
      {2, "day", "2008-2-29", 0, "2"},
      {1, "day", "garbage", 0, ""},
      {0, "at", "23:59:00", 0, "2"},
      {0, "at", "2000-01-01 7:5", 0, "1"},
      // Booleans: a text as the column writes one, "true" or "false" in any
      // case, a number True when not 0, a blank text False; any other text
      // writes none, and meets a Boolean by "<>" alone, as a text that spells
      // no number meets a number.
      {0, "active", "TRUE", 0, "1"},
      {5, "active", "true", 0, "23"},
      {0, "active", "1", 0, "1"},
      {0, "active", "-1", 0, "1"},
      {0, "active", "0", 0, "23"},
      {0, "active", "False", 0, "23"},
      {0, "active", "", 0, "23"},
      {0, "active", " ", 0, "23"},
      {1, "active", "1", 0, "23"},
      {0, "active", "yes", 0, ""},
      {0, "active", "Y", 0, ""},
      {1, "active", "t", 0, ""},
      {2, "active", "on", 0, ""},
      {3, "active", "x", 0, ""},
      {4, "active", "no", 0, ""},
      {5, "active", "yes", 0, "123"},
      {5, "active", "off", 0, "123"},
      {6, "active", "%", 0, ""},
      // Blobs: by their bytes.
      {6, "memo", "%abc", 0, "1"},
      {0, "memo", "LONG", 1, "2"},
      // NULL: every comparison false, IS NULL true.
      {8, "n", "", 0, "4"},
      {9, "n", "", 0, "123"},
      {8, "memo", "", 0, "34"},
      {7, "memo", "x", 0, "12"},
      {99, "n", "", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ids(Leaf(c.op, c.column, c.text, c.function)), c.ids)
        << "op " << c.op << " " << c.column << " '" << c.text << "' function " << c.function;

  EXPECT_EQ(Ids(Join(64, Leaf(2, "id", "1"), Leaf(1, "n", "10"))), "3");
  EXPECT_EQ(Ids(Join(65, Leaf(0, "s", "abc"), Leaf(8, "f"))), "14");
  EXPECT_EQ(Ids(Join(64, nullptr, Leaf(0, "id", "2"))), "2");
  EXPECT_EQ(Ids(Join(65, Leaf(0, "id", "3"), Join(64, Leaf(9, "memo"), Leaf(2, "d", "0")))), "13");
}

// A comparison ignoring case meets the rows that LIKE ignoring case meets with
// the same text (no wildcards): both case UTF-8 text by the Unicode mapping and
// other bytes by their ASCII letters, in every locale.
TEST_F(EngineConditionsTest, EqualityIgnoringCaseMeetsWhatLikeIgnoringCaseMeets) {
  const char* const texts[] = {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\xA9", "istanbul", "ISTANBUL",
                               "c\xE9sar", "C\xE9SAR", "\xC5\x93uvre", "\xC5\x92UVRE", "\xC3\xA9t\xC3"};
  for (size_t i = 0; i < sizeof texts / sizeof *texts; ++i)
    Insert(*m_db, "t", {{"id", std::to_string(10 + i)}, {"s", texts[i]}});
  for (const char* locale : kCaseTestLocales) {
    ScopedCharacterLocale scoped(locale);
    for (const char* text : texts) {
      const std::string equal = Ids(Leaf(0, "s", text, 1)), like = Ids(Leaf(6, "s", text, 1));
      EXPECT_EQ(equal, like) << locale << ": '" << text << "'";
      EXPECT_EQ(Ids(Leaf(5, "s", text, 1)), Ids(Leaf(7, "s", text, 1))) << locale << ": '" << text << "'";
    }
    EXPECT_EQ(Ids(Leaf(0, "s", "\xC3\x89T\xC3\xA9", 1)), "101112") << locale;
  }
}

// NaN is unordered: it meets "<>" and no other comparison, in either float type.
TEST_F(EngineConditionsTest, NaNMeetsOnlyNotEqual) {
  Insert(*m_db, "t", {{"id", "5"}, {"f", "NaN"}, {"d", "nan"}});
  struct Case {
    int op;
    const char* column;
    const char* text;
    const char* ids;
  };
  const Case cases[] = {
      {0, "d", "2.5", "1"},   {5, "d", "2.5", "235"}, {1, "d", "1e308", "123"}, {4, "d", "-1e308", "123"},
      {3, "d", "100", "123"}, {0, "d", "NaN", ""},    {5, "d", "NaN", "1235"},  {2, "f", "-1", "123"},
      {5, "f", "0.1", "235"}, {0, "f", "nan", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ids(Leaf(c.op, c.column, c.text)), c.ids) << "op " << c.op << " " << c.column << " '" << c.text << "'";
}

TEST_F(EngineConditionsTest, ResultColumnsAndUnknownNames) {
  EXPECT_EQ(Select(*m_db, "t", {"*", "ID"}, Leaf(0, "id", "2")),
            std::vector<std::string>{"false|23:59:0|-1|2008-3-1|1.5|2|Long|10|Abc|2"});
  struct Case {
    const char* table;
    std::vector<std::string> columns;
    const char* conditionColumn;
    const char* text;
  };
  const Case unknown[] = {{"nothing", {"*"}, "id", "Unknown table nothing"},
                          {"T", {"id", "missing"}, "id", "Unknown column missing"},
                          {"t", {"id"}, "gone", "Unknown column gone"}};
  for (const Case& c : unknown) {
    EXPECT_FALSE(vqdbOpenTableCursor(*m_db, c.table, c.columns, Leaf(0, c.conditionColumn, "1")));
    EXPECT_EQ(m_db->LastErrorCode(), 2003);
    EXPECT_EQ(m_db->LastErrorText(), c.text);
  }
  // Of two unknown columns, the first in the condition is named.
  EXPECT_FALSE(vqdbOpenTableCursor(*m_db, "t", {"id"}, Join(64, Leaf(0, "first", "1"), Leaf(0, "second", "1"))));
  EXPECT_EQ(m_db->LastErrorText(), "Unknown column first");
  EXPECT_FALSE(vqdbOpenTableCursor(
      *m_db, "t", {"id"}, Join(65, Leaf(0, "id", "1"), Join(64, Leaf(0, "first", "1"), Leaf(0, "second", "1")))));
  EXPECT_EQ(m_db->LastErrorText(), "Unknown column first");
  // Past the last row every column reads as NULL and the cursor stays at the end.
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"s"}, Leaf(0, "id", "4"));
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(vqdbCursorStep(*cursor));
  EXPECT_EQ(vqdbCursorType(*cursor, 0), kTypeText);
  EXPECT_FALSE(vqdbCursorStep(*cursor));
  EXPECT_FALSE(vqdbCursorStep(*cursor));
  const void* data = &cursor;
  uint8_t type = 99;
  int32_t length = 99;
  vqdbCursorValue(*cursor, 0, &data, &type, &length);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(vqdbCursorType(*cursor, 0), 0);
}

// An equality on the first integer key column starts the walk at its key; the
// rows and their order must be those of the full walk (an OR never narrows).
// The largest and smallest value of each integer key type are found like any
// other, by equality and by range.
TEST_F(EngineConditionsTest, NarrowedWalksGiveTheRowsOfTheFullWalk) {
  m_db->CreateTable("k", {{"a", kTypeShort}, {"b", kTypeLong}, {"c", kTypeText}}, {0, 1});
  m_db->CreateTable("one", {{"a", kTypeLong}, {"c", kTypeText}}, {0});
  for (int a = -3; a <= 3; ++a)
    for (int b = 0; b < 40; ++b) {
      Insert(*m_db, "k", {{"a", std::to_string(a)}, {"b", std::to_string(b * 7 % 40)}, {"c", "r"}});
      if (b == 0) Insert(*m_db, "one", {{"a", std::to_string(a * 1000)}, {"c", std::to_string(a)}});
    }
  Insert(*m_db, "k", {{"b", "5"}, {"c", "null key"}});
  m_db->CreateTable("edges16", {{"a", kTypeShort}, {"c", kTypeText}}, {0});
  m_db->CreateTable("edges32", {{"a", kTypeLong}, {"c", kTypeText}}, {0});
  for (const char* a : {"-32768", "-32767", "0", "32766", "32767"}) Insert(*m_db, "edges16", {{"a", a}, {"c", a}});
  for (const char* a : {"-2147483648", "-2147483647", "0", "2147483646", "2147483647"})
    Insert(*m_db, "edges32", {{"a", a}, {"c", a}});
  struct Case {
    const char* table;
    const char* column;
    const char* text;
    size_t rows;
    int32_t op = 0;  // equality unless given
  };
  const Case cases[] = {{"k", "a", "2", 40},       {"k", "a", " -3", 40},  {"k", "a", "+0", 40},
                        {"k", "a", "4", 0},        {"k", "a", "70000", 0}, {"k", "a", "-32768", 0},
                        {"k", "a", "1x", 0},       {"k", "a", "", 0},      {"one", "a", "-2000", 1},
                        {"one", "a", "5000000000", 0}, {"one", "a", "3000", 1},
                        // The edges of a 16-bit key: = and >= at the largest, = and <= at the
                        // smallest, > and < one inside them; one past them is no row.
                        {"edges16", "a", "32767", 1},  {"edges16", "a", "-32768", 1},
                        {"edges16", "a", "32768", 0},  {"edges16", "a", "-32769", 0},
                        {"edges16", "a", "32767", 1, 4}, {"edges16", "a", "32766", 1, 2},
                        {"edges16", "a", "-32768", 1, 3}, {"edges16", "a", "-32767", 1, 1},
                        // The same for a 32-bit key.
                        {"edges32", "a", "2147483647", 1},  {"edges32", "a", "-2147483648", 1},
                        {"edges32", "a", "2147483648", 0},  {"edges32", "a", "-2147483649", 0},
                        {"edges32", "a", "2147483647", 1, 4}, {"edges32", "a", "2147483646", 1, 2},
                        {"edges32", "a", "-2147483648", 1, 3}, {"edges32", "a", "-2147483647", 1, 1},
                        // An exponent or a fraction is no key: the whole table is walked.
                        {"one", "a", "1e3", 1},   {"one", "a", "1000.5", 0}, {"k", "a", "2.0", 40}};
  for (const Case& c : cases) {
    std::vector<std::string> narrowed = Select(*m_db, c.table, {"*"}, Leaf(c.op, c.column, c.text));
    std::vector<std::string> full =
        Select(*m_db, c.table, {"*"}, Join(65, Leaf(c.op, c.column, c.text), Leaf(c.op, c.column, c.text)));
    EXPECT_EQ(narrowed, full) << c.table << " " << c.column << " op " << c.op << " '" << c.text << "'";
    EXPECT_EQ(narrowed.size(), c.rows) << c.table << " " << c.column << " op " << c.op << " '" << c.text << "'";
  }
  EXPECT_TRUE(vqdbOpenTableCursor(*m_db, "k", {"a"}, Leaf(0, "a", "2"))->narrowed);
  EXPECT_FALSE(vqdbOpenTableCursor(*m_db, "k", {"a"}, Leaf(0, "b", "2"))->narrowed);
  EXPECT_FALSE(vqdbOpenTableCursor(*m_db, "k", {"a"}, Join(65, Leaf(0, "a", "2"), Leaf(0, "a", "2")))->narrowed);
  // With more conditions beside it, under AND only.
  auto both = [] { return Join(64, Leaf(2, "b", "30"), Leaf(0, "a", "1")); };
  EXPECT_EQ(Select(*m_db, "k", {"a", "b"}, both()),
            Select(*m_db, "k", {"a", "b"}, Join(65, both(), both())));
  EXPECT_EQ(Select(*m_db, "k", {"a", "b"}, both()).size(), 9u);
}

// Point lookups by an integer key find each key and no other however the keys
// spread over the pages: a run of consecutive keys, gaps that widen, clusters at
// both ends of the 32-bit range, and rows deleted among them (their entries keep
// their place in the pages). A search that guesses a key's place from the keys
// around it must still land on it, and on nothing for the keys just beside it.
TEST_F(EngineConditionsTest, PointLookupsFindEveryKeyHoweverTheKeysSpread) {
  m_db->CreateTable("spread", {{"k", kTypeLong, false}, {"pad", kTypeText}}, {0});
  std::vector<int64_t> keys;
  for (int64_t k = 0; k < 300; ++k) keys.push_back(k);
  for (int64_t i = 1; i < 300; ++i) keys.push_back(1000 + i * i * i);
  for (int64_t i = 0; i < 100; ++i) keys.push_back(int64_t(INT32_MIN) + i * 3);
  for (int64_t i = 0; i < 100; ++i) keys.push_back(int64_t(INT32_MAX) - i);
  // Long rows: the table spans many leaves, so its root is a branch page with
  // enough separators to be searched the same way.
  const std::string pad(100, 'p');
  for (int64_t k : keys) Insert(*m_db, "spread", {{"k", std::to_string(k)}, {"pad", pad}});
  std::set<int64_t> live(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); i += 7) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "spread", {"k"}, Leaf(0, "k", std::to_string(keys[i])));
    ASSERT_TRUE(cursor && vqdbCursorStep(*cursor)) << keys[i];
    ASSERT_TRUE(vqdbDeleteRow(*cursor)) << m_db->LastErrorText();
    live.erase(keys[i]);
  }
  for (int64_t k : keys) {
    for (int64_t probe : {k - 1, k, k + 1}) {
      const std::vector<std::string> expected =
          live.count(probe) ? std::vector<std::string>{std::to_string(probe)} : std::vector<std::string>{};
      EXPECT_EQ(Select(*m_db, "spread", {"k"}, Leaf(0, "k", std::to_string(probe))), expected) << probe;
    }
  }
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
}

TEST(EngineMatchLike, PatternsAndPathologicalInput) {
  struct Case {
    const char* value;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"", "", true},        {"", "%", true},         {"", "_", false},       {"a", "", false},
      {"abc", "a%", true},   {"abc", "%c", true},     {"abc", "%b%", true},   {"abc", "a_c", true},
      {"abc", "a_", false},  {"abc", "%%%", true},    {"abc", "abcd", false}, {"abc", "ab", false},
      {"aab", "%ab", true},  {"abab", "%ab%b", true}, {"mississippi", "%iss%pi", true},
      {"mississippi", "m%ss_ss%p", false},            {"ab%", "ab%", true},   {"a_x", "a%x_", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vqdbMatchLike(reinterpret_cast<const uint8_t*>(c.value), strlen(c.value),
                            reinterpret_cast<const uint8_t*>(c.pattern), strlen(c.pattern)),
              c.match)
        << c.value << " LIKE " << c.pattern;

  // Many "%" over a long value that never matches: every split tried would take
  // for ever; one backtrack point keeps it to value times pattern, and the
  // steps grow with the value's length alone.
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "%a";
  pattern += "%b";
  auto steps = [&pattern](size_t length, bool endsInB) {
    std::string value(length, 'a');
    if (endsInB) value += "b";
    const uint64_t before = db_work::likeSteps;
    EXPECT_EQ(vqdbMatchLike(reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                            reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size()),
              endsInB)
        << length;
    const uint64_t taken = db_work::likeSteps - before;
    EXPECT_LE(taken, (value.size() + 1) * (pattern.size() + 1)) << length;
    return double(taken);
  };
  for (bool endsInB : {false, true}) EXPECT_LT(steps(20000, endsInB) / steps(2000, endsInB), 11.0) << endsInB;
}

// Integer texts read digit by digit and hold at the 64-bit bounds, the
// negative one a unit further out: the digit that crosses a bound is the edge.
// Texts around the 32-bit range read exactly. A fraction or an exponent right
// after the digits makes a text no integer, read alone or with its value.
TEST(EngineDecimalInteger, DigitsHoldAtTheBounds) {
  struct Case {
    const char* text;
    int64_t value;
    bool fractional = false;
  };
  const Case cases[] = {
      {"", 0},
      {" \t+12x", 12},
      {"-0", 0},
      {"999999999", 999999999},
      {"4294967296", 4294967296},
      {"-99999999999", -99999999999},
      {"123456789.5", 123456789, true},
      {" -2.0", -2, true},
      {"1e3", 1, true},
      {"7E", 7, true},
      {".", 0, true},
      {"5 .5", 5},
      {"inf", 0, true},
      {" -Infinity", 0, true},
      {"+nan", 0, true},
      {"5inf", 5},
      {"in", 0},
      {"-i", 0},
      {"12345678901234567890e1", INT64_MAX, true},
      {"922337203685477580", 922337203685477580},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"9223372036854775810", INT64_MAX},
      {"99999999999999999999999", INT64_MAX},
      {"-9223372036854775807", -INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", INT64_MIN},
      {"-99999999999999999999999", INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vqdbDecimalInteger(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(vqdbIsFractionalText(c.text), c.fractional) << "'" << c.text << "'";
    int64_t value = -1;
    EXPECT_EQ(vqdbIntegerText(c.text, value), !c.fractional) << "'" << c.text << "'";
    EXPECT_EQ(value, c.fractional ? -1 : c.value) << "'" << c.text << "'";
  }
}

}  // namespace engine_conditions_test
