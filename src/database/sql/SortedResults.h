// Sorted and grouped results: the sorting cursor of ORDER BY and GROUP BY (rows
// in memory up to a budget, sorted runs on disk beyond it, merged once), the
// grouping cursor of GROUP BY and the aggregates, and the stored rows through
// which any result of the interpreter moves backwards.
#pragma once

#include <cstdint>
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

// The order of sorting: NULL first, then numbers by value, then texts through
// the collation table, then every other kind by type code and stored bytes.
int CompareSQLValues(const CopiedValue& x, const CopiedValue& y);
int CompareSQLRows(const SQLRow& a, const SQLRow& b, const std::vector<SQLSortKey>& keys);

// Bytes of copied values held in memory before sorted runs go to disk.
constexpr size_t kSortMemoryBudget = 640000;

// Rows in their final order: in memory, or in a record list on disk.
class SQLRecordReader;
class SQLRowStore {
 public:
  SQLRowStore();
  ~SQLRowStore();
  int32_t Count() const { return m_count; }
  // The row, or nil outside the store or on a failed read.
  const SQLRow* Row(int32_t i);

 private:
  friend class SQLRowSorter;
  std::vector<SQLRow> m_memory;
  TempRecordList* m_list = nullptr;
  int32_t m_count = 0;
  size_t m_columns = 0;
  int32_t m_cachedIndex = -1;
  SQLRow m_cached;
  std::unique_ptr<SQLRecordReader> m_reader;
};

// Collects rows and hands them back sorted by the keys and then every column;
// with ordered set, in the order they came. Each row reaches the disk at most
// twice: in its sorted run, and in the merged list.
class SQLRowSorter {
 public:
  SQLRowSorter(std::vector<SQLSortKey> keys, bool ordered);
  ~SQLRowSorter();
  // False when the disk failed.
  bool Add(SQLRow&& row);
  std::unique_ptr<SQLRowStore> Finish();
  bool Failed() const { return m_failed; }

 private:
  bool FlushBatch();
  bool Less(const SQLRow& a, const SQLRow& b) const;

  std::vector<SQLSortKey> m_keys;
  bool m_ordered;
  std::vector<SQLRow> m_batch;
  size_t m_batchBytes = 0;
  std::vector<TempRecordList*> m_runs;
  size_t m_columns = 0;
  bool m_failed = false;
};

// Reads every row of the source from its current row to EOF.
RuntimeObject* NewSortedCursor(RuntimeObject* source, const std::vector<SQLSortKey>& keys, int32_t hiddenCount);
struct SQLSelectItem;
RuntimeObject* NewGroupCursor(RuntimeObject* source, const std::vector<SQLSelectItem>& items, bool grouped,
                              const std::vector<SQLSortKey>& keys, int32_t hiddenCount, RuntimeObject* database,
                              stringStorage* sql);

// Reading a source row by row.
SQLRow CopySQLRow(RuntimeObject* set, int32_t columns);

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
  const CopiedValue* Value(int32_t column);
  bool Next();
  void Previous();
  void First();
  void Last();
  bool Active() const { return rows != nullptr; }
};
