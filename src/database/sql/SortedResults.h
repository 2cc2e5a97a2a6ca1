// Sorted and grouped results: the sorting cursor of ORDER BY and GROUP BY (rows
// in memory up to a budget, sorted runs on disk beyond it, merged once), the
// grouping cursor of GROUP BY and the aggregates, and the stored rows through
// which any result of the interpreter moves backwards.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/sql/SQLRows.h"
#include "database/sql/TempRecordList.h"

struct SQLSortKey {
  int32_t column = -1;  // 0-based in the select list
  bool descending = false;
};

using SQLRow = std::vector<CopiedValue>;

// The order of sorting: NULL first, then numbers by value (NaN after every
// other number), then texts through the collation table, then every other kind
// by type code and stored bytes.
int CompareSQLValues(const FieldValue& x, const FieldValue& y);
int CompareSQLValues(const CopiedValue& x, const CopiedValue& y);
int CompareSQLRows(const SQLRow& a, const SQLRow& b, const std::vector<SQLSortKey>& keys);

// The row's sort key: bytes whose order (CompareSQLSortKeys) is CompareSQLRows'
// order of the rows, keys and then every column.
void AppendSQLSortKey(const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys, std::string& out);
// The same written at out, which has room for SQLSortKeyBound bytes; answers its end.
// The columns marked in leftOut are not written: they must be columns in which
// two rows never differ once the keys and the earlier columns are equal, so
// that the order stays the same.
size_t SQLSortKeyBound(const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys);
char* PutSQLSortKey(char* out, const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys,
                    const std::vector<bool>* leftOut = nullptr);

// FieldInt64 of an integer value, a 32-bit one read in place (the common case
// of sort keys and aggregates).
inline int64_t SQLIntegerValue(const FieldValue& v) {
  if (v.type == kColumnInt32 && v.data && v.length >= 4) {
    int32_t i;
    memcpy(&i, v.data, 4);
    return i;
  }
  return FieldInt64(v);
}

// What a select list tells the sorter about its columns (SQLRowSorter's sameAs):
// column i repeats column sameAs[i] < i in every row, or is NULL in every row.
constexpr int32_t kSQLOwnValue = -1, kSQLNullInEveryRow = -2;

// Bytes appended at the end without being zeroed first.
class SQLBytes {
 public:
  SQLBytes() = default;
  SQLBytes(SQLBytes&& other) noexcept { *this = std::move(other); }
  SQLBytes& operator=(SQLBytes&& other) noexcept {
    m_data = std::move(other.m_data);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_size = other.m_capacity = 0;
    return *this;
  }
  size_t Size() const { return m_size; }
  char* Data() { return m_data.get(); }
  const char* Data() const { return m_data.get(); }
  // Room for n more bytes, written by the caller; a pointer into the buffer
  // stays valid until the buffer grows.
  char* Extend(size_t n) {
    Reserve(m_size + n);
    char* at = m_data.get() + m_size;
    m_size += n;
    return at;
  }
  void Reserve(size_t capacity) {
    if (capacity > m_capacity) Grow(capacity);
  }
  void Truncate(size_t size) { m_size = size; }
  // Removes the first n bytes.
  void DropFront(size_t n);

 private:
  void Grow(size_t capacity);

  std::unique_ptr<char[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};
// memcmp's order, then the shorter first. Keys differ within a few words, and
// this loop is cheaper than a library call per comparison.
inline int CompareSQLSortKeys(const char* a, size_t sizeA, const char* b, size_t sizeB) {
  const size_t n = sizeA < sizeB ? sizeA : sizeB;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t x, y;
    memcpy(&x, a + i, 4);
    memcpy(&y, b + i, 4);
    if (x != y) return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
  return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}
inline int CompareSQLSortKeys(const std::string& a, const std::string& b) {
  return CompareSQLSortKeys(a.data(), a.size(), b.data(), b.size());
}

// Bytes of copied values held in memory before sorted runs go to disk.
constexpr size_t kSortMemoryBudget = 640000;

// Rows in their final order: in memory, merged from sorted runs as they are
// read forwards, or (once a row is asked for out of turn) in one merged list.
class SQLRecordReader;
class SQLRunMerger;
// A sorted run: its records back to back in a temporary file.
struct SQLRun {
  DataFile* file = nullptr;
  int32_t count = 0;
};
class SQLRowStore {
 public:
  SQLRowStore();
  ~SQLRowStore();
  int32_t Count() const { return m_count; }
  // The row's values, pointing into the store: valid until another row is
  // asked for. Nil outside the store or on a failed read.
  const std::vector<FieldValue>* Row(int32_t i);

 private:
  friend class SQLRowSorter;
  bool MergeIntoList();

  // In memory: the records back to back, and where each row's record starts.
  SQLBytes m_records;
  std::vector<size_t> m_order;
  std::unique_ptr<SQLRunMerger> m_merger;
  TempRecordList* m_list = nullptr;
  std::unique_ptr<SQLRecordReader> m_reader;

  int32_t m_count = 0;
  size_t m_columns = 0;
  int32_t m_current = -1;
  std::vector<FieldValue> m_values;
};

// Collects rows and hands them back sorted by the keys and then every column;
// with ordered set, in the order they came. Each row reaches the disk at most
// twice: in its sorted run, and in the merged list.
class SQLRowSorter {
 public:
  // sameAs, when given, has an entry per column (kSQLOwnValue, kSQLNullInEveryRow
  // or the earlier column it repeats): a repeated value is read once, and the
  // sort key leaves out the columns that cannot tell two rows apart.
  SQLRowSorter(std::vector<SQLSortKey> keys, bool ordered, std::vector<int32_t> sameAs = {});
  ~SQLRowSorter();
  // False when the disk failed.
  bool Add(SQLRow&& row);
  // Adds the current row of a record set (its first columns values).
  bool AddCurrent(RuntimeObject* set, int32_t columns);
  std::unique_ptr<SQLRowStore> Finish();
  bool Failed() const { return m_failed; }

 private:
  // Ends the record begun at m_start (values bytes long): its key, its entry.
  // A sorted batch keeps each record's key after it, written as one more value.
  bool EndRecord(size_t bytes);
  void SortBatch();
  bool FlushBatch();

  // A row of the batch: its record at m_batch[at], bytes long, then its key
  // (a value: a 6-byte header, then keyBytes bytes); head is the key's first 8
  // bytes (big-endian, zeros past its end), which decide most comparisons alone.
  struct Entry {
    uint64_t head;
    size_t at;
    size_t bytes;
    size_t keyBytes;
  };

  std::vector<SQLSortKey> m_keys;
  bool m_ordered;
  std::vector<int32_t> m_sameAs;
  std::vector<bool> m_leftOut;   // of the key
  std::vector<size_t> m_valueAt;  // where the current record's values start in m_batch
  SQLBytes m_batch;
  std::vector<Entry> m_entries;
  size_t m_start = 0;
  size_t m_batchBytes = 0;
  std::vector<SQLRun> m_runs;
  size_t m_columns = 0;
  bool m_failed = false;
  std::vector<FieldValue> m_values;
};

// Reads every row of the source from its current row to EOF. Its rows are
// copies: edits and deletes are refused on the database. sameAs as for SQLRowSorter.
RuntimeObject* NewSortedCursor(RuntimeObject* source, const std::vector<SQLSortKey>& keys, int32_t hiddenCount,
                               RuntimeObject* database, std::vector<int32_t> sameAs = {});
// Whether the set is a sorted cursor's; the values of its current row, all at
// once, with the count of them its columnValue hands out (nil: no row, every
// value NULL). They are valid until the set moves.
bool IsSortedCursor(RuntimeObject* set);
const std::vector<FieldValue>* SortedCursorRow(RuntimeObject* set, int32_t* visible);
struct SQLSelectItem;
// Whether a grouped result stands on a row: 1 or 0; -1 for any other set.
int32_t GroupCursorRowCurrent(RuntimeObject* set);
RuntimeObject* NewGroupCursor(RuntimeObject* source, const std::vector<SQLSelectItem>& items, bool grouped,
                              const std::vector<SQLSortKey>& keys, int32_t hiddenCount, RuntimeObject* database,
                              stringStorage* sql);

// A result's way back: on the first backward move its statement runs again and
// its rows are kept in order, so the result moves over its own rows.
struct SQLRewind {
  RuntimeObject* database = nullptr;  // one reference
  stringStorage* sql = nullptr;       // one reference
  std::unique_ptr<SQLRowStore> rows;
  int32_t position = -1;              // the current row: -1 before the first, the count past the end
  void Set(RuntimeObject* database, stringStorage* sql);
  ~SQLRewind();
  // Stores the rows once; false when the statement no longer runs.
  bool Ensure();
  const FieldValue* Value(int32_t column);
  bool Next();
  void Previous();
  void First();
  void Last();
  bool Active() const { return rows != nullptr; }
  // Whether a kept row is current.
  bool OnRow() const { return rows && position >= 0 && position < rows->Count(); }
};
