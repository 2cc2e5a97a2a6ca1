// The grouping cursor: folds runs of equal group values of its (sorted) source
// into one row, with COUNT, AVG, SUM, MIN and MAX over each run.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/sql/SQLSelect.h"
#include "database/sql/SortedResults.h"

namespace {

// A sum rounded once: every integer and finite double added exactly into one
// fixed-point number wide enough for any of them (a double's 2098 bits, an
// integer's 64, and room for 2^31 rows), the total rounded to the nearest
// double at the end. A running mean or a plain double sum would let a group of
// -3, -1, 3 and 1 average to 5.6e-17; a double running sum that passes the
// largest double on the way would be lost even when the total comes back
// within range ({-1e308, -1e308, 1e308} is -1e308).
struct ExactSum {
  // The sum is the sum of words[i] * 2^(32 i - kPoint): the smallest subnormal,
  // 2^-1074, is bit 14 of words[0], and 1 is bit 0 of words[34]. Words are
  // 32-bit digits held in 64 bits, so that an addition carries nothing until
  // 2^30 of them have been made.
  static constexpr int kPoint = 1088;
  static constexpr int kWords = 70;
  int64_t words[kWords] = {};
  int32_t uncarried = 0;
  // Infinities and NaN among the rows stand apart: they are the sum.
  double beyond = 0;
  bool finite = true;

  void AddBeyond(double a) {
    beyond = finite ? a : beyond + a;
    finite = false;
  }
  void AddDouble(double a) {
    if (!std::isfinite(a)) return AddBeyond(a);
    uint64_t bits;
    memcpy(&bits, &a, 8);
    const int biased = int((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0) mantissa |= uint64_t(1) << 52;
    if (mantissa == 0) return;
    // a = ±mantissa · 2^exponent, subnormals at 2^-1074.
    const int exponent = biased != 0 ? biased - 1075 : -1074;
    AddScaled(mantissa, exponent + kPoint, (bits >> 63) != 0);
  }
  void AddInteger(int64_t a) {
    AddScaled(a < 0 ? 0 - uint64_t(a) : uint64_t(a), kPoint, a < 0);
  }
  // Adds ±m · 2^(bit - kPoint); m has at most 53 bits unless bit is a word's first.
  void AddScaled(uint64_t m, int bit, bool negative) {
    const int word = bit >> 5, shift = bit & 31;
    const uint64_t rest = shift ? m >> (32 - shift) : m >> 32;
    const int64_t digits[3] = {int64_t((m << shift) & 0xFFFFFFFFu), int64_t(rest & 0xFFFFFFFFu), int64_t(rest >> 32)};
    for (int i = 0; i < 3; ++i) words[word + i] += negative ? -digits[i] : digits[i];
    if (++uncarried == 1 << 30) Carry();
  }
  // Every word but the last back to a digit of 0 to 2^32 - 1; the last keeps the sign.
  void Carry() {
    for (int i = 0; i + 1 < kWords; ++i) {
      const int64_t carry = words[i] >> 32;  // rounds toward minus infinity
      words[i] = int64_t(uint64_t(words[i]) & 0xFFFFFFFFu);
      words[i + 1] += carry;
    }
    uncarried = 0;
  }
  bool Bit(int at) const { return ((uint64_t(words[at >> 5]) >> (at & 31)) & 1) != 0; }
  // Whether any bit below the given one is set.
  bool AnyBelow(int at) const {
    if (at <= 0) return false;
    const int word = (at - 1) >> 5;
    if (uint64_t(words[word]) & ((uint64_t(2) << ((at - 1) & 31)) - 1)) return true;
    for (int i = 0; i < word; ++i)
      if (words[i]) return true;
    return false;
  }
  // The carried, non-negative sum rounded to nearest, ties to even; past the
  // largest double, infinity.
  double RoundedMagnitude() const {
    int top = kWords - 1;
    while (top >= 0 && words[top] == 0) --top;
    if (top < 0) return 0;
    const int high = top * 32 + 63 - __builtin_clzll(uint64_t(words[top]));
    // 53 bits from the highest, none below 2^-1074.
    const int low = std::max(high - 52, kPoint - 1074);
    uint64_t m = 0;
    for (int at = high; at >= low; --at) m = m << 1 | (Bit(at) ? 1 : 0);
    if (low > 0 && Bit(low - 1) && ((m & 1) || AnyBelow(low - 1))) ++m;
    return std::ldexp(double(m), low - kPoint);
  }
  double Total() const { return Quotient(1); }
  // The sum divided by a count of rows before it is rounded: a mean within
  // range stays finite however far its sum would pass the largest double.
  double Quotient(uint32_t divisor) const {
    if (!finite) return beyond / divisor;
    ExactSum all = *this;
    all.Carry();
    const bool negative = all.words[kWords - 1] < 0;
    if (negative) {
      for (int64_t& w : all.words) w = -w;
      all.Carry();
    }
    if (divisor > 1) {
      // Long division by 32-bit digits; a remainder sets the lowest bit, far
      // below the smallest subnormal, so that the rounding sees the quotient
      // was not exact.
      uint64_t rest = 0;
      for (int i = kWords - 1; i >= 0; --i) {
        const uint64_t part = rest << 32 | uint64_t(all.words[i]);
        all.words[i] = int64_t(part / divisor);
        rest = part % divisor;
      }
      if (rest) all.words[0] |= 1;
    }
    const double magnitude = all.RoundedMagnitude();
    return negative ? -magnitude : magnitude;
  }
};

struct GroupNode {
  int32_t position = 0;  // in the select list and the source
  int32_t kind = kSQLPlain;
  int32_t rows = 0;     // COUNT
  int32_t numbers = 0;  // the rows that had a number
  ExactSum sum;         // SUM and AVG
  double accumulator = 0;  // MIN and MAX while folding, then every aggregate's value
  CopiedValue saved;  // plain items: the group's first row
};

struct GroupState {
  int32_t visible = 0;
  RuntimeObject* source = nullptr;  // one reference
  std::vector<GroupNode> nodes;     // one per visible item, in select order
  int32_t groupColumn = -1;
  int32_t delivered = 0;  // groups handed out so far
  bool ended = false;
  SQLRewind rewind;
  const CopiedValue* out = nullptr;
  CopiedValue scratch;
};

GroupState* Group(dbCursor c) { return static_cast<GroupState*>(c); }

void ReleaseSource(GroupState* g) {
  if (RuntimeObject* source = g->source) {
    g->source = nullptr;
    cursorClose(source);
    RuntimeUnlockObject(source);
  }
}

bool IsNumber(uint8_t t) {
  return t == kColumnInt16 || t == kColumnInt32 || t == kColumnInt64 || t == kColumnSingle || t == kColumnDouble;
}

// The source's value of a column, read in place: the bytes stay the cursor's
// until releaseValue.
struct PeekedValue {
  explicit PeekedValue(RuntimeObject* set, int32_t column) : s(AsRecordSet(set)) {
    s->cursor->columnValue(s->handle, column, &data, &value.type, &value.length);
    value.data = static_cast<const uint8_t*>(data);
    if (!value.data) value.length = 0;
  }
  ~PeekedValue() {
    if (s->cursor->releaseValue) s->cursor->releaseValue(s->handle);
  }
  RecordSetObject* s;
  const void* data = nullptr;
  FieldValue value{nullptr, 0, 0};
};

inline void Accumulate(GroupNode& node, const FieldValue& v) {
  ++node.rows;
  if (node.kind == kSQLCount || !IsNumber(v.type)) return;
  const bool integer = v.type == kColumnInt16 || v.type == kColumnInt32 || v.type == kColumnInt64;
  const double a = integer ? double(SQLIntegerValue(v)) : FieldDouble(v);
  const bool first = node.numbers == 0;
  ++node.numbers;
  switch (node.kind) {
    // AVG divides the sum of the rows that had a number by their count, once
    // the group is folded: a row without one neither counts nor moves it.
    case kSQLSum:
    case kSQLAvg:
      if (integer)
        node.sum.AddInteger(SQLIntegerValue(v));
      else
        node.sum.AddDouble(a);
      break;
    // NaN is skipped, as fmin and fmax skip it, wherever it stands among the
    // rows: it stays only while nothing else came.
    case kSQLMin:
      if (first || std::isnan(node.accumulator) || a < node.accumulator) node.accumulator = a;
      break;
    case kSQLMax:
      if (first || std::isnan(node.accumulator) || a > node.accumulator) node.accumulator = a;
      break;
    default: break;
  }
}

// Group values are equal as the sort holds them equal: -0.0 and 0.0, or an
// integer and a double of the same value, make one group.
bool SameGroupValue(const FieldValue& a, const CopiedValue& b) { return CompareSQLValues(a, b.View()) == 0; }

// Reads the source's values a column at a time through its cursor, each
// released before the next is read.
struct CursorValues {
  RuntimeObject* source;
  void Begin() {}
  template <typename Use>
  void Read(int32_t column, Use use) {
    use(PeekedValue(source, column).value);
  }
};

// Reads a sorted cursor's current row whole, in place.
struct SortedValues {
  RuntimeObject* source;
  const std::vector<FieldValue>* row = nullptr;
  int32_t visible = 0;
  void Begin() { row = SortedCursorRow(source, &visible); }
  template <typename Use>
  void Read(int32_t column, Use use) {
    static const FieldValue none{nullptr, kColumnNull, 0};
    use(row && column >= 0 && column < visible && size_t(column) < row->size() ? (*row)[size_t(column)] : none);
  }
};

// Folds the source's rows, from the current one, while they hold the group's value.
template <typename Values>
void FoldGroup(GroupState* g, const CopiedValue& groupValue, Values values) {
  const FieldValue none{nullptr, kColumnNull, 0};
  RecordSetObject* source = AsRecordSet(g->source);
  for (; !source->eof; cursorMoveNext(g->source)) {
    values.Begin();
    bool same = true;
    if (g->groupColumn >= 0)
      values.Read(g->groupColumn, [&](const FieldValue& v) { same = SameGroupValue(v, groupValue); });
    if (!same) break;
    for (GroupNode& node : g->nodes) {
      if (node.kind == kSQLPlain) continue;
      if (node.kind == kSQLCount) {
        Accumulate(node, none);
        continue;
      }
      values.Read(node.position, [&node](const FieldValue& v) { Accumulate(node, v); });
    }
  }
  for (GroupNode& node : g->nodes) {
    if (node.kind == kSQLSum) node.accumulator = node.sum.Total();
    if (node.kind == kSQLAvg && node.numbers > 0) node.accumulator = node.sum.Quotient(uint32_t(node.numbers));
  }
}

uint8_t GroupNextRow(dbCursor c) {
  GroupState* g = Group(c);
  if (g->rewind.Active()) return g->rewind.Next() ? 1 : 0;
  if (!g->source) return 0;
  for (GroupNode& node : g->nodes) {
    node.rows = node.numbers = 0;
    node.sum = ExactSum();
    node.accumulator = 0;
    node.saved = CopiedValue();
  }
  if (cursorEOFGetter(g->source, 0)) {
    // Aggregates without GROUP BY make one row even over no rows: a count of 0,
    // the others (and plain columns) NULL.
    if (g->groupColumn < 0 && g->delivered == 0) {
      ++g->delivered;
      return 1;
    }
    ReleaseSource(g);
    g->ended = true;
    return 0;
  }
  for (GroupNode& node : g->nodes)
    if (node.kind == kSQLPlain) node.saved = ReadSetColumn(g->source, node.position);
  CopiedValue groupValue;
  if (g->groupColumn >= 0) groupValue = ReadSetColumn(g->source, g->groupColumn);
  if (IsSortedCursor(g->source))
    FoldGroup(g, groupValue, SortedValues{g->source});
  else
    FoldGroup(g, groupValue, CursorValues{g->source});
  ++g->delivered;
  return 1;
}

void GroupClose(dbCursor c) {
  ReleaseSource(Group(c));
  delete Group(c);
}
int32_t GroupColumnCount(dbCursor c) { return Group(c)->visible; }
stringStorage* GroupColumnName(dbCursor c, int32_t i) {
  // Grouped columns have empty names; an empty text is the nil string.
  (void)c;
  (void)i;
  return nullptr;
}

void GroupColumnValue(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  GroupState* g = Group(c);
  *data = nullptr, *type = kColumnNull, *length = 0;
  if (i < 0 || i >= g->visible) return;
  if (g->rewind.Active()) {
    if (const FieldValue* v = g->rewind.Value(i)) *data = v->data, *type = v->type, *length = v->length;
    return;
  }
  if (g->ended || g->delivered == 0) return;
  const GroupNode& node = g->nodes[size_t(i)];
  CopiedValue& out = g->scratch;
  if (node.kind == kSQLPlain) {
    out = node.saved;
  } else if (node.kind == kSQLCount) {
    out.type = kColumnInt32;
    out.bytes.assign(reinterpret_cast<const char*>(&node.rows), 4);
  } else if (node.numbers == 0) {
    // Over no number, SUM, AVG, MIN and MAX have no value.
    out = CopiedValue();
  } else {
    out.type = kColumnDouble;
    out.bytes.assign(reinterpret_cast<const char*>(&node.accumulator), 8);
  }
  *data = out.bytes.data(), *type = out.type, *length = int32_t(out.bytes.size());
}
void GroupReleaseValue(dbCursor) {}

// The first backward move keeps the result's rows; the current group stays current.
void StartRewind(GroupState* g) {
  if (g->rewind.Active()) return;
  g->rewind.position = g->ended ? INT32_MAX : g->delivered - 1;
  if (g->rewind.Ensure()) {
    g->rewind.position = std::min(g->rewind.position, g->rewind.rows->Count());
    ReleaseSource(g);
  }
}
void GroupPrevRow(dbCursor c) {
  StartRewind(Group(c));
  Group(c)->rewind.Previous();
}
void GroupFirstRow(dbCursor c) {
  StartRewind(Group(c));
  Group(c)->rewind.First();
}
void GroupLastRow(dbCursor c) {
  StartRewind(Group(c));
  Group(c)->rewind.Last();
}

// A group is no table's row: an edit or delete of it is refused on the database.
void GroupDeleteRow(dbCursor c) { ReportUnchangeableRow(Group(c)->rewind.database); }
void GroupUpdateRow(dbCursor c, dbEditNode*) { ReportUnchangeableRow(Group(c)->rewind.database); }

const VORNdbCursorDefinition kGroupCursor = {
    4,       0,       GroupClose,    GroupColumnCount, GroupColumnName, nullptr,
    GroupColumnValue, GroupReleaseValue, GroupNextRow, GroupDeleteRow, nullptr, nullptr,
    GroupUpdateRow, nullptr, GroupPrevRow, GroupFirstRow, GroupLastRow, nullptr};

}  // namespace

int32_t GroupCursorRowCurrent(RuntimeObject* set) {
  if (!set || !AsRecordSet(set)->handle || AsRecordSet(set)->cursor != &kGroupCursor) return -1;
  const GroupState* g = Group(AsRecordSet(set)->handle);
  if (g->rewind.Active()) return g->rewind.OnRow() ? 1 : 0;
  return !g->ended && g->delivered > 0 ? 1 : 0;
}

RuntimeObject* NewGroupCursor(RuntimeObject* source, const std::vector<SQLSelectItem>& items, bool grouped,
                              const std::vector<SQLSortKey>& keys, int32_t hiddenCount, RuntimeObject* database,
                              stringStorage* sql) {
  auto* g = new GroupState;
  g->visible = int32_t(items.size()) - hiddenCount;
  g->source = source;
  RuntimeLockObject(source);
  for (int32_t i = 0; i < g->visible; ++i) {
    GroupNode node;
    node.position = i;
    node.kind = items[size_t(i)].kind;
    g->nodes.push_back(node);
  }
  g->groupColumn = grouped && !keys.empty() ? keys[0].column : -1;
  g->rewind.Set(database, sql);
  return VORNdbCursorFromDBCursor(g, &kGroupCursor);
}
