// Aggregates over values an engine hands the interpreter in its own order: a
// small engine of 64-bit integers and doubles, whose sums pass 2^63 (or mix
// integers and doubles in one column) or pass the largest double and come
// back, and whose MIN and MAX meet NaN wherever it stands among the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"

namespace sql_aggregates_test {

// One column "v" of a type code (19 or 7); each row's 8 bytes, and each row's
// own type code where the column mixes them.
struct Table {
  uint8_t type = 0;
  std::vector<uint64_t> rows;
  std::vector<uint8_t> types;
};
std::map<std::string, Table>* gTables = nullptr;

std::string Text(stringStorage* s) { return std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))); }

struct Cursor {
  const Table* table;  // nil: the field schema, one row naming "v"
  size_t rows;
  long at = -1;
  uint64_t value = 0;
};
Cursor* C(dbCursor c) { return static_cast<Cursor*>(c); }

void Close(dbCursor c) { delete C(c); }
int32_t ColumnCount(dbCursor) { return 1; }
stringStorage* ColumnName(dbCursor c, int32_t) {
  const char* name = C(c)->table ? "v" : "ColumnName";
  return stringStorage::FromBytes(name, uint32_t(strlen(name)), kEncodingASCII);
}
void ColumnValue(dbCursor c, int32_t, const void** data, uint8_t* type, int32_t* length) {
  Cursor* k = C(c);
  if (!k->table) {
    *data = "v", *type = kColumnText, *length = 1;
    return;
  }
  k->value = k->table->rows[size_t(k->at)];
  *data = &k->value, *length = 8;
  *type = k->table->types.empty() ? k->table->type : k->table->types[size_t(k->at)];
}
uint8_t NextRow(dbCursor c) { return size_t(++C(c)->at) < C(c)->rows; }

const VORNdbCursorDefinition kCursor = {4,       0,       Close,   ColumnCount, ColumnName, nullptr,
                                        ColumnValue, nullptr, NextRow, nullptr, nullptr,    nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr,    nullptr};

RuntimeObject* FieldSchema(dbDatabase, stringStorage* table) {
  if (!gTables->count(Text(table))) return nullptr;
  return VORNdbCursorFromDBCursor(new Cursor{nullptr, 1}, &kCursor);
}
RuntimeObject* GetTableCursor(dbDatabase, stringStorage* table, dbColumnListItem**, dbConditionNode*) {
  auto t = gTables->find(Text(table));
  if (t == gTables->end()) return nullptr;
  return VORNdbCursorFromDBCursor(new Cursor{&t->second, t->second.rows.size()}, &kCursor);
}

const VORNdbEngineDefinition kEngine = {4,       0,       {},      nullptr, nullptr, FieldSchema, nullptr,
                                        nullptr, nullptr, nullptr, GetTableCursor, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr};

uint64_t Bits(int64_t v) { return uint64_t(v); }
uint64_t Bits(double v) {
  uint64_t bits;
  memcpy(&bits, &v, 8);
  return bits;
}

class SQLAggregatesTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallSQLInterpreter();
    gTables = &m_tables;
    m_db = VORNdbDatabaseFromDBDatabase(&m_tables, &kEngine);
  }
  void TearDown() override {
    RuntimeUnlockObject(m_db);
    delete GetDBShutdownContext();
    gTables = nullptr;
  }
  // The DoubleValue of each column of the one row of a SELECT.
  std::vector<double> Row(const std::string& sql) {
    stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
    RuntimeObject* set = databaseSQLSelect(m_db, text);
    stringStorage::RemoveReference(text);
    std::vector<double> row;
    EXPECT_NE(set, nullptr) << sql;
    if (!set) return row;
    EXPECT_FALSE(cursorEOFGetter(set, 0)) << sql;
    for (int32_t i = 1; i <= cursorFieldCount(set, 0) && !cursorEOFGetter(set, 0); ++i) {
      RuntimeObject* field = cursorGetFieldByIndex(set, i);
      row.push_back(cursorFieldDoubleValueGetter(field, 0));
      RuntimeUnlockObject(field);
    }
    RuntimeUnlockObject(set);
    return row;
  }

  std::map<std::string, Table> m_tables;
  RuntimeObject* m_db = nullptr;
};

// Sums that pass 2^63 on the way carry the part beyond exactly and are
// rounded once: 2^64 + 2049 is nearer 2^64 + 4096 than 2^64. So is a mean:
// the exact sum divided by the count, (2^64 + 2049) / 3 rounded once.
TEST_F(SQLAggregatesTest, SumsOf64BitIntegersPassing2To63AreExact) {
  const int64_t most = INT64_MAX, least = INT64_MIN;
  const struct {
    std::vector<int64_t> values;
    double sum, mean;
  } cases[] = {
      {{most, 2, -most, -1}, 1, 0.25},
      {{most, most, -most, -most, 3}, 3, 0.6},
      {{least, least, most, most, 7}, 5, 1},
      {{least, least, -1}, -18446744073709551617.0, -6.148914691236517e+18},
      {{most, most, 2051}, 18446744073709555712.0, 6.148914691236518e+18},
      {{-most, -most, -2051}, -18446744073709555712.0, -6.148914691236518e+18},
      // -2^64 exactly: both words' carries (the low word wraps to 0).
      {{least, least}, -18446744073709551616.0, -9.223372036854776e+18},
  };
  for (const auto& c : cases) {
    Table& t = m_tables["s"];
    t = Table{kColumnInt64, {}, {}};
    for (int64_t v : c.values) t.rows.push_back(Bits(v));
    SCOPED_TRACE(testing::PrintToString(c.values));
    EXPECT_EQ(Row("SELECT sum(v), avg(v) FROM s"), (std::vector<double>{c.sum, c.mean}));
  }
}

// Integers and doubles mixed in one column are summed exactly and rounded
// once: the integers' sum meets the doubles' before any rounding. Random groups
// of integers up to 2^58 (their sums pass 2^53, where doubles lose units) and
// quarters below 2^20; the exact sum, in quarters, fits 64 bits, so its one
// rounding is the conversion of that integer to a double.
TEST_F(SQLAggregatesTest, MixedSumsOfIntegersAndDoublesAreRoundedOnce) {
  std::mt19937_64 random(20261215);
  int roundedApart = 0;  // groups whose integers, rounded before the doubles, put the sum an ulp off
  for (int group = 0; group < 400; ++group) {
    Table t{kColumnDouble, {}, {}};
    int64_t integers = 0, quarters = 0;  // the integers' sum, the doubles' in quarters
    const int rows = 2 + int(random() % 7);
    for (int i = 0; i < rows; ++i) {
      if (random() % 2) {
        const int64_t v = int64_t(random() % (uint64_t(1) << 58)) - (int64_t(1) << 57);
        t.rows.push_back(Bits(v)), t.types.push_back(kColumnInt64);
        integers += v;
      } else {
        const int64_t q = int64_t(random() % (uint64_t(1) << 23)) - (int64_t(1) << 22);
        t.rows.push_back(Bits(double(q) / 4)), t.types.push_back(kColumnDouble);
        quarters += q;
      }
    }
    m_tables["x"] = t;
    const double exact = double(integers * 4 + quarters) / 4;
    if (double(integers) + double(quarters) / 4 != exact) ++roundedApart;
    EXPECT_EQ(Row("SELECT sum(v) FROM x"), std::vector<double>{exact}) << "group " << group;
  }
  // The groups reach the sums where the order of roundings shows.
  EXPECT_GT(roundedApart, 10);
}

// Finite doubles never sum to NaN: a running sum that passes the largest
// double and comes back gives the exact sum rounded once, and only a sum out
// of range is an infinity (at the top, the tie between the largest double and
// 2^1024 goes to 2^1024). Infinities among the rows are the sum. A mean is
// the exact sum divided by the count, rounded once: finite whenever it is in
// range, however far the sum passes the largest double.
TEST_F(SQLAggregatesTest, SumsPassingTheLargestDoubleComeBack) {
  const double most = std::numeric_limits<double>::max(), inf = HUGE_VAL, tiny = 4.9406564584124654e-324;
  const double halfUlp = std::ldexp(1.0, 970);  // half an ulp of the largest double
  constexpr uint8_t kDouble = kColumnDouble;
  const struct {
    std::vector<double> values;
    std::vector<uint8_t> types;  // each row's type code, doubles when empty
    double sum, mean;
  } cases[] = {
      {{-1e308, -1e308, 1e308}, {}, -1e308, -3.333333333333333e+307},
      {{1e308, 1e308, -1e308}, {}, 1e308, 3.333333333333333e+307},
      {{1e308, 1e308, -1e308, -1e308, 5}, {}, 5, 1},
      {{1e308, 1e308, 1e308, -1e308, -1e308, -1e308, 0.1}, {}, 0.1, 0.014285714285714287},
      {{most, most, -most}, {}, most, 5.992310449541053e+307},
      {{-most, -most, most, most, -most}, {}, -most, -3.5953862697246315e+307},
      {{most, most, -most, tiny}, {}, most, 4.4942328371557893e+307},
      {{1e308, 1e308, -1e308, -1e308, tiny, tiny}, {}, 2 * tiny, 0},
      {{1e308, 1e308}, {}, inf, 1e308},
      {{-1e308, -1e308, 1e307}, {}, -inf, -6.333333333333334e+307},
      {{most, halfUlp}, {}, inf, 8.98846567431158e+307},
      {{most, halfUlp, -tiny}, {}, most, 5.992310449541053e+307},
      {{most, halfUlp / 2}, {}, most, 8.988465674311579e+307},
      // An integer among them.
      {{1e308, 1e308, -1e308, -1e308, 7}, {kDouble, kDouble, kDouble, kDouble, kColumnInt64}, 7, 1.4},
      {{-1e308, 9, -1e308, 1e308}, {kDouble, kColumnInt64, kDouble, kDouble}, -1e308, -2.5e+307},
      {{inf, -1e308, -1e308}, {}, inf, inf},
      {{-inf, 1e308, 1e308}, {}, -inf, -inf},
  };
  for (const auto& c : cases) {
    Table& t = m_tables["o"];
    t = Table{kColumnDouble, {}, c.types};
    for (size_t i = 0; i < c.values.size(); ++i)
      t.rows.push_back(!c.types.empty() && c.types[i] == kColumnInt64 ? Bits(int64_t(c.values[i])) : Bits(c.values[i]));
    SCOPED_TRACE(testing::PrintToString(c.values));
    EXPECT_EQ(Row("SELECT sum(v), avg(v) FROM o"), (std::vector<double>{c.sum, c.mean}));
  }
  // Infinities of both signs among the rows: NaN, as IEEE adds them.
  m_tables["o"] = Table{kColumnDouble, {Bits(inf), Bits(1.0), Bits(-inf)}, {}};
  EXPECT_TRUE(std::isnan(Row("SELECT sum(v) FROM o").at(0)));
}

// Random tables whose running sums pass the largest double and come back:
// pairs ±k·2^970 (k up to 2^53, so two of one sign overflow), up to two more
// big values ±k·2^971, and small values j·2^-1000. The exact sum is A·2^970 + B·2^-1000
// with A and B integers, B·2^-1000 far below an ulp of A·2^970: it is
// B·2^-1000 when A is 0, A·2^970 when that is a double, and else rounds as
// (4A + sign B)·2^968 does (the small part decides only a tie).
TEST_F(SQLAggregatesTest, RandomSumsAcrossTheRangeAreTheRoundedExactSum) {
  std::mt19937_64 random(20261216);
  int overflowing = 0, infinite = 0, cancelled = 0;
  for (int table = 0; table < 300; ++table) {
    std::vector<double> values;
    int64_t big = 0, small = 0;
    const auto addBig = [&](int64_t k) {
      values.push_back(std::ldexp(double(k), 970));
      big += k;
    };
    for (int pairs = 1 + int(random() % 4); pairs > 0; --pairs) {
      const int64_t k = int64_t((uint64_t(1) << 52) + random() % (uint64_t(1) << 52));
      addBig(k), addBig(-k);
    }
    // Extras ±k·2^971: two of one sign may pass the range or land near its top.
    for (int extra = int(random() % 3); extra > 0; --extra) {
      const int64_t k = int64_t((uint64_t(1) << 52) + random() % (uint64_t(1) << 52)) * (random() % 2 ? 1 : -1);
      values.push_back(std::ldexp(double(k), 971));
      big += 2 * k;
    }
    for (int n = int(random() % 5); n > 0; --n) {
      const int64_t j = int64_t(random() % (1 << 21)) - (1 << 20);
      values.push_back(std::ldexp(double(j), -1000));
      small += j;
    }
    std::shuffle(values.begin(), values.end(), random);
    double running = 0, exact;
    for (double v : values) running += v, overflowing += std::isinf(running) ? 1 : 0;
    if (big == 0) {
      exact = std::ldexp(double(small), -1000);
      ++cancelled;
    } else if (big > -(int64_t(1) << 53) && big < (int64_t(1) << 53)) {
      exact = std::ldexp(double(big), 970);  // exact, and far from a tie
    } else {
      exact = std::ldexp(double(4 * big + (small > 0) - (small < 0)), 968);
    }
    infinite += std::isinf(exact) ? 1 : 0;
    Table& t = m_tables["r"];
    t = Table{kColumnDouble, {}, {}};
    for (double v : values) t.rows.push_back(Bits(v));
    // The mean of a sum out of range: A·2^970 / n rounded once, the small
    // part (far below its ulp) deciding only which way an exact quotient is
    // left. |A| < 2^56, so |A|·2^7 and twice its quotient fit 64 bits, and the
    // quotient has more than 53 bits.
    double mean = exact / double(values.size());
    if (std::isinf(exact)) {
      const uint64_t magnitude = uint64_t(big < 0 ? -big : big) << 7, n = values.size();
      uint64_t twice = magnitude / n << 1;
      const int towardZero = (small > 0) != (big > 0) ? 1 : 0;
      if (magnitude % n != 0) twice |= 1;
      else if (small != 0) twice += towardZero ? uint64_t(-1) : 1;
      mean = std::ldexp(double(twice), 970 - 8) * (big < 0 ? -1 : 1);
    }
    EXPECT_EQ(Row("SELECT sum(v), avg(v) FROM r"), (std::vector<double>{exact, mean})) << "table " << table;
  }
  // The tables reach every case: running sums past the range, sums out of it, big parts cancelled.
  EXPECT_GT(overflowing, 50);
  EXPECT_GT(infinite, 5);
  EXPECT_GT(cancelled, 30);
}

// MIN and MAX skip NaN wherever it stands among the rows; a group of nothing
// but NaN gives NaN.
TEST_F(SQLAggregatesTest, MinAndMaxSkipNaNInAnyRowOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> orders[] = {{nan, 1, 2}, {1, nan, 2}, {2, 1, nan}, {nan, 2, nan, 1, nan}};
  for (const std::vector<double>& values : orders) {
    Table& t = m_tables["m"];
    t = Table{kColumnDouble, {}, {}};
    for (double v : values) t.rows.push_back(Bits(v));
    EXPECT_EQ(Row("SELECT min(v), max(v) FROM m"), (std::vector<double>{1, 2})) << testing::PrintToString(values);
  }
  m_tables["m"] = Table{kColumnDouble, {Bits(nan), Bits(nan)}, {}};
  std::vector<double> row = Row("SELECT min(v), max(v), count(*) FROM m");
  ASSERT_EQ(row.size(), 3u);
  EXPECT_TRUE(std::isnan(row[0]) && std::isnan(row[1])) << row[0] << " " << row[1];
  EXPECT_EQ(row[2], 2);
}

}  // namespace sql_aggregates_test
