// The sorting cursor: copies its source, sorts batches of rows within the
// memory budget with a stable sort, spills each sorted batch as a run, and merges
// the runs once at the end (k-way) into the result's record list.
#include "database/sql/SortedResults.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/Keys.h"
#include "database/sql/SQLInterpreter.h"
#include "runtime/loop/BackgroundTask.h"

namespace {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

bool IsInteger(uint8_t t) { return t == kColumnInt16 || t == kColumnInt32 || t == kColumnInt64; }
bool IsNumber(uint8_t t) { return IsInteger(t) || t == kColumnSingle || t == kColumnDouble; }
bool IsText(uint8_t t) { return t == kColumnText || t == kColumnLongText; }
int Rank(uint8_t t) { return t == kColumnNull ? 0 : IsNumber(t) ? 1 : IsText(t) ? 2 : 3; }

int CompareCollated(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = vqdb::kCollation[static_cast<uint8_t>(a[i])], y = vqdb::kCollation[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return Order(a.size(), b.size());
}

}  // namespace

int CompareSQLValues(const CopiedValue& x, const CopiedValue& y) {
  int rank = Order(Rank(x.type), Rank(y.type));
  if (rank) return rank;
  switch (Rank(x.type)) {
    case 0: return 0;
    case 1:
      if (IsInteger(x.type) && IsInteger(y.type)) return Order(FieldInt64(x.View()), FieldInt64(y.View()));
      return Order(static_cast<long double>(IsInteger(x.type) ? FieldInt64(x.View()) : FieldDouble(x.View())),
                   static_cast<long double>(IsInteger(y.type) ? FieldInt64(y.View()) : FieldDouble(y.View())));
    case 2: return CompareCollated(x.bytes, y.bytes);
    default: {
      if (int t = Order(x.type, y.type)) return t;
      int c = memcmp(x.bytes.data(), y.bytes.data(), std::min(x.bytes.size(), y.bytes.size()));
      return c ? (c < 0 ? -1 : 1) : Order(x.bytes.size(), y.bytes.size());
    }
  }
}

int CompareSQLRows(const SQLRow& a, const SQLRow& b, const std::vector<SQLSortKey>& keys) {
  for (const SQLSortKey& key : keys) {
    if (key.column < 0 || size_t(key.column) >= a.size() || size_t(key.column) >= b.size()) continue;
    int c = CompareSQLValues(a[size_t(key.column)], b[size_t(key.column)]);
    if (c) return key.descending ? -c : c;
  }
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (int c = CompareSQLValues(a[i], b[i])) return c;
  return 0;
}

namespace {

size_t RowBytes(const SQLRow& row) {
  size_t n = 0;
  for (const CopiedValue& v : row) n += v.bytes.size();
  return n;
}

// A record is built whole and written in one call: per value a 16-bit type
// code, a 32-bit length (host order, as the data file's WriteShort and
// WriteLong write them) and the bytes.
bool WriteRow(TempRecordList* list, const SQLRow& row, std::string& scratch) {
  DataFile* file = AppendRecord(list);
  if (!file) return false;
  scratch.clear();
  for (const CopiedValue& v : row) {
    const int16_t type = int16_t(v.type);
    const int32_t length = int32_t(v.bytes.size());
    scratch.append(reinterpret_cast<const char*>(&type), 2);
    scratch.append(reinterpret_cast<const char*>(&length), 4);
    scratch += v.bytes;
  }
  return file->Write(scratch.data(), int32_t(scratch.size()));
}

}  // namespace

// Reads records in order from where the data file stands, a large block at a time.
class SQLRecordReader {
 public:
  void Start(DataFile* file) {
    m_file = file;
    m_begin = m_end = 0;
  }
  bool ReadRow(size_t columns, SQLRow& row) {
    row.resize(columns);
    for (CopiedValue& v : row) {
      int16_t type = 0;
      int32_t length = 0;
      if (!Take(&type, 2) || !Take(&length, 4) || length < 0) return false;
      v.type = uint8_t(type);
      v.bytes.resize(size_t(length));
      if (length > 0 && !Take(&v.bytes[0], size_t(length))) return false;
    }
    return true;
  }

 private:
  bool Take(void* out, size_t n) {
    char* to = static_cast<char*>(out);
    while (n > 0) {
      if (m_begin == m_end) {
        int32_t got = 0;
        if (!m_file || (!m_file->Read(m_buffer.data(), int32_t(m_buffer.size()), &got) && got <= 0) || got <= 0)
          return false;
        m_begin = 0;
        m_end = size_t(got);
      }
      size_t step = std::min(n, m_end - m_begin);
      memcpy(to, m_buffer.data() + m_begin, step);
      m_begin += step;
      to += step;
      n -= step;
    }
    return true;
  }

  DataFile* m_file = nullptr;
  std::vector<char> m_buffer = std::vector<char>(65536);
  size_t m_begin = 0, m_end = 0;
};

SQLRowStore::SQLRowStore() : m_reader(std::make_unique<SQLRecordReader>()) {}
SQLRowStore::~SQLRowStore() { FreeTempRecordList(m_list); }

const SQLRow* SQLRowStore::Row(int32_t i) {
  if (i < 0 || i >= m_count) return nullptr;
  if (!m_list) return &m_memory[size_t(i)];
  if (m_cachedIndex == i) return &m_cached;
  // Walking forwards reads on from where the last record ended.
  if (m_cachedIndex < 0 || i != m_cachedIndex + 1) {
    DataFile* file = SeekRecord(m_list, i);
    if (!file) return nullptr;
    m_reader->Start(file);
  }
  m_cachedIndex = -1;
  // Every record of a result has the first record's column count.
  if (!m_reader->ReadRow(m_columns, m_cached)) return nullptr;
  m_cachedIndex = i;
  return &m_cached;
}

SQLRowSorter::SQLRowSorter(std::vector<SQLSortKey> keys, bool ordered) : m_keys(std::move(keys)), m_ordered(ordered) {}

SQLRowSorter::~SQLRowSorter() {
  for (TempRecordList* run : m_runs) FreeTempRecordList(run);
}

bool SQLRowSorter::Less(const SQLRow& a, const SQLRow& b) const {
  return !m_ordered && CompareSQLRows(a, b, m_keys) < 0;
}

bool SQLRowSorter::Add(SQLRow&& row) {
  const size_t bytes = RowBytes(row);
  m_columns = row.size();
  // A row too large for what is left goes after the batch; one larger than the
  // whole budget is a batch of its own.
  if (!m_batch.empty() && m_batchBytes + bytes > kSortMemoryBudget && !FlushBatch()) return false;
  m_batch.push_back(std::move(row));
  m_batchBytes += bytes;
  return true;
}

bool SQLRowSorter::FlushBatch() {
  std::stable_sort(m_batch.begin(), m_batch.end(), [this](const SQLRow& a, const SQLRow& b) { return Less(a, b); });
  TempRecordList* run = NewTempRecordList();
  if (!run) return !(m_failed = true);
  m_runs.push_back(run);
  std::string scratch;
  for (const SQLRow& row : m_batch)
    if (!WriteRow(run, row, scratch)) return !(m_failed = true);
  run->data->Flush();
  m_batch.clear();
  m_batchBytes = 0;
  return true;
}

std::unique_ptr<SQLRowStore> SQLRowSorter::Finish() {
  auto store = std::make_unique<SQLRowStore>();
  store->m_columns = m_columns;
  if (m_failed) return nullptr;
  if (m_runs.empty()) {
    std::stable_sort(m_batch.begin(), m_batch.end(), [this](const SQLRow& a, const SQLRow& b) { return Less(a, b); });
    store->m_count = int32_t(m_batch.size());
    store->m_memory = std::move(m_batch);
    return store;
  }
  if (!m_batch.empty() && !FlushBatch()) return nullptr;
  // The k-way merge: the smallest head of all runs next; equal heads in run
  // order, so the merge is as stable as the batches.
  struct Head {
    SQLRow row;
    size_t run;
    int32_t next;
    SQLRecordReader reader;
  };
  std::vector<Head> heads(m_runs.size());
  auto later = [this](const Head* a, const Head* b) {
    int c = m_ordered ? 0 : CompareSQLRows(a->row, b->row, m_keys);
    return c != 0 ? c > 0 : a->run > b->run;
  };
  std::priority_queue<Head*, std::vector<Head*>, decltype(later)> queue(later);
  for (size_t r = 0; r < m_runs.size(); ++r) {
    heads[r].run = r;
    heads[r].next = 1;
    DataFile* file = SeekRecord(m_runs[r], 0);
    if (!file) return nullptr;
    heads[r].reader.Start(file);
    if (!heads[r].reader.ReadRow(m_columns, heads[r].row)) return nullptr;
    queue.push(&heads[r]);
  }
  TempRecordList* merged = NewTempRecordList();
  if (!merged) return nullptr;
  store->m_list = merged;
  std::string scratch;
  while (!queue.empty()) {
    Head* head = queue.top();
    queue.pop();
    if (!WriteRow(merged, head->row, scratch)) return nullptr;
    TempRecordList* run = m_runs[head->run];
    if (head->next < RecordCount(run)) {
      if (!head->reader.ReadRow(m_columns, head->row)) return nullptr;
      ++head->next;
      queue.push(head);
    }
    RuntimeBackgroundTask();
  }
  merged->data->Flush();
  store->m_count = RecordCount(merged);
  for (TempRecordList* run : m_runs) FreeTempRecordList(run);
  m_runs.clear();
  return store;
}

SQLRow CopySQLRow(RuntimeObject* set, int32_t columns) {
  SQLRow row(size_t(std::max(columns, 0)));
  for (int32_t i = 0; i < columns; ++i) row[size_t(i)] = ReadSetColumn(set, i);
  return row;
}

// ---------------------------------------------------------------------------
// The sorted cursor.

namespace {

struct SortedState {
  std::vector<std::string> names;
  int32_t visible = 0;
  std::unique_ptr<SQLRowStore> run;
  int32_t current = -1;
};

SortedState* Sorted(dbCursor c) { return static_cast<SortedState*>(c); }

void SortedClose(dbCursor c) { delete Sorted(c); }
int32_t SortedColumnCount(dbCursor c) { return Sorted(c)->visible; }
stringStorage* SortedColumnName(dbCursor c, int32_t i) {
  SortedState* s = Sorted(c);
  if (i < 0 || i >= s->visible) return nullptr;
  const std::string& name = s->names[size_t(i)];
  return stringStorage::FromBytes(name.data(), uint32_t(name.size()), kEncodingASCII);
}
int32_t SortedRowCount(dbCursor c) { return Sorted(c)->run ? Sorted(c)->run->Count() : 0; }
void SortedColumnValue(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  SortedState* s = Sorted(c);
  const SQLRow* row = s->run ? s->run->Row(s->current) : nullptr;
  if (!row || i < 0 || i >= s->visible || size_t(i) >= row->size()) {
    *data = nullptr, *type = kColumnNull, *length = 0;
    return;
  }
  const CopiedValue& v = (*row)[size_t(i)];
  *data = v.bytes.data(), *type = v.type, *length = int32_t(v.bytes.size());
}
void SortedReleaseValue(dbCursor) {}
uint8_t SortedNextRow(dbCursor c) {
  SortedState* s = Sorted(c);
  if (s->current < SortedRowCount(c)) ++s->current;
  return s->current < SortedRowCount(c) ? 1 : 0;
}
void SortedPrevRow(dbCursor c) {
  if (Sorted(c)->current > 0) --Sorted(c)->current;
}
void SortedFirstRow(dbCursor c) { Sorted(c)->current = 0; }
void SortedLastRow(dbCursor c) {
  if (SortedRowCount(c) > 0) Sorted(c)->current = SortedRowCount(c) - 1;
}

const VORNdbCursorDefinition kSortedCursor = {
    4,       0,       SortedClose,   SortedColumnCount, SortedColumnName, SortedRowCount,
    SortedColumnValue, SortedReleaseValue, SortedNextRow, nullptr, nullptr, nullptr,
    nullptr, nullptr, SortedPrevRow, SortedFirstRow, SortedLastRow, nullptr};

}  // namespace

RuntimeObject* NewSortedCursor(RuntimeObject* source, const std::vector<SQLSortKey>& keys, int32_t hiddenCount) {
  auto state = std::make_unique<SortedState>();
  state->names = SetColumnNames(source);
  const int32_t n = int32_t(state->names.size());
  state->visible = std::max(0, n - hiddenCount);
  SQLRowSorter sorter(keys, false);
  for (; source && !cursorEOFGetter(source, 0); cursorMoveNext(source)) {
    if (!sorter.Add(CopySQLRow(source, n))) return nullptr;
    RuntimeBackgroundTask();
  }
  state->run = sorter.Finish();
  if (!state->run) return nullptr;
  return VORNdbCursorFromDBCursor(state.release(), &kSortedCursor);
}

// ---------------------------------------------------------------------------
// Moving backwards over a result that streams.

void SQLRewind::Set(RuntimeObject* db, stringStorage* text) {
  if (db) RuntimeLockObject(db);
  stringStorage::AddReference(text);
  database = db;
  sql = text;
}

SQLRewind::~SQLRewind() {
  stringStorage::RemoveReference(sql);
  if (database) RuntimeUnlockObject(database);
}

bool SQLRewind::Ensure() {
  if (rows) return true;
  if (!database) return false;
  RuntimeObject* fresh = InterpretSQLSelect(database, sql);
  if (!fresh) return false;
  const int32_t n = cursorFieldCount(fresh, 0);
  SQLRowSorter keeper({}, true);
  for (; !cursorEOFGetter(fresh, 0); cursorMoveNext(fresh)) {
    keeper.Add(CopySQLRow(fresh, n));
    RuntimeBackgroundTask();
  }
  cursorClose(fresh);
  RuntimeUnlockObject(fresh);
  rows = keeper.Finish();
  return rows != nullptr;
}

const CopiedValue* SQLRewind::Value(int32_t column) {
  const SQLRow* row = rows ? rows->Row(position) : nullptr;
  return row && column >= 0 && size_t(column) < row->size() ? &(*row)[size_t(column)] : nullptr;
}

bool SQLRewind::Next() {
  if (position < rows->Count()) ++position;
  return position < rows->Count();
}
void SQLRewind::Previous() {
  if (Ensure() && position > 0) --position;
}
void SQLRewind::First() {
  if (Ensure()) position = 0;
}
void SQLRewind::Last() {
  if (Ensure() && rows->Count() > 0) position = rows->Count() - 1;
}
