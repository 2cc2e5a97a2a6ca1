// The sorting cursor: copies its source, sorts batches of rows within the
// memory budget with a stable sort, spills each sorted batch as a run, and merges
// the runs once at the end (k-way) into the result's record list.
#include "database/sql/SortedResults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

static_assert(std::numeric_limits<long double>::digits >= 64, "every 64-bit integer is exact in a long double");
long double AsLongDouble(const CopiedValue& v) {
  if (IsInteger(v.type)) return static_cast<long double>(FieldInt64(v.View()));
  return FieldDouble(v.View());
}

}  // namespace

int CompareSQLValues(const CopiedValue& x, const CopiedValue& y) {
  int rank = Order(Rank(x.type), Rank(y.type));
  if (rank) return rank;
  switch (Rank(x.type)) {
    case 0: return 0;
    case 1: {
      if (IsInteger(x.type) && IsInteger(y.type)) return Order(FieldInt64(x.View()), FieldInt64(y.View()));
      // Integers and doubles meet exactly in a long double (an integer made a
      // double first would round above 2^53).
      const long double a = AsLongDouble(x), b = AsLongDouble(y);
      // NaN equals no number; it goes after all of them, so the order stays total.
      if (std::isnan(a) || std::isnan(b)) return Order(std::isnan(a), std::isnan(b));
      return Order(a, b);
    }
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

// A record holds a row's values back to back: per value a 16-bit type code, a
// 32-bit length (host order, as the data file's WriteShort and WriteLong write
// them) and the bytes. Runs and merged lists store records as they are built.
void AppendToRecord(std::string& record, uint8_t type, const void* data, int32_t length) {
  const int16_t code = int16_t(type);
  record.append(reinterpret_cast<const char*>(&code), 2);
  record.append(reinterpret_cast<const char*>(&length), 4);
  if (length > 0) record.append(static_cast<const char*>(data), size_t(length));
}

// The first columns values of a record, pointing into it; false when it is short.
bool ParseRecord(const char* record, size_t size, size_t columns, std::vector<FieldValue>& values) {
  values.resize(columns);
  size_t at = 0;
  for (FieldValue& v : values) {
    int16_t type = 0;
    int32_t length = 0;
    if (size - at < 6) return false;
    memcpy(&type, record + at, 2);
    memcpy(&length, record + at + 2, 4);
    at += 6;
    if (length < 0 || size_t(length) > size - at) return false;
    v = FieldValue{reinterpret_cast<const uint8_t*>(record + at), uint8_t(type), length};
    at += size_t(length);
  }
  return true;
}

uint64_t KeyHead(const char* key, size_t size) {
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < size ? uint8_t(key[i]) : 0);
  return head;
}

bool KeyLess(const char* a, size_t sizeA, const char* b, size_t sizeB) {
  const int c = memcmp(a, b, std::min(sizeA, sizeB));
  return c != 0 ? c < 0 : sizeA < sizeB;
}

}  // namespace

// Reads records in order from where the data file stands, a large block at a time.
class SQLRecordReader {
 public:
  void Start(DataFile* file) {
    m_file = file;
    m_begin = m_end = 0;
  }
  // The raw record of columns values, as it was written; *last is where its
  // last value's header starts.
  bool ReadRecord(size_t columns, std::string& record, size_t* last) {
    record.clear();
    for (size_t i = 0; i < columns; ++i) {
      char header[6];
      int32_t length = 0;
      if (!Take(header, 6)) return false;
      memcpy(&length, header + 2, 4);
      if (length < 0) return false;
      *last = record.size();
      record.append(header, 6);
      const size_t at = record.size();
      record.resize(at + size_t(length));
      if (length > 0 && !Take(&record[at], size_t(length))) return false;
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

// The k-way merge of sorted runs, one record at a time: the smallest key of all
// runs' heads next; equal keys in run order, so the merge is as stable as the
// batches. Keyed runs carry each record's key after it as one more value.
class SQLRunMerger {
 public:
  SQLRunMerger(std::vector<TempRecordList*> runs, size_t columns, bool keyed)
      : m_runs(std::move(runs)), m_columns(columns), m_keyed(keyed), m_heads(m_runs.size()) {
    for (TempRecordList* run : m_runs) m_count += RecordCount(run);
  }
  ~SQLRunMerger() {
    for (TempRecordList* run : m_runs) FreeTempRecordList(run);
  }
  int32_t Count() const { return m_count; }

  // Places every run at its first record.
  bool Start() {
    m_queue = Queue();
    m_current = nullptr;
    for (size_t r = 0; r < m_runs.size(); ++r) {
      Head& head = m_heads[r];
      head.run = r;
      head.next = 0;
      DataFile* file = SeekRecord(m_runs[r], 0);
      if (!file) return false;
      head.reader.Start(file);
      if (!Load(head)) return false;
      m_queue.push(&head);
    }
    return true;
  }

  // The next record in order (its first *bytes bytes), valid until the next
  // call; nil at the end or when a run cannot be read.
  const char* Next(size_t* bytes) {
    if (m_current) {
      Head* done = m_current;
      m_current = nullptr;
      if (done->next < RecordCount(m_runs[done->run])) {
        if (!Load(*done)) return nullptr;
        m_queue.push(done);
      }
    }
    if (m_queue.empty()) return nullptr;
    m_current = m_queue.top();
    m_queue.pop();
    *bytes = m_current->bytes;
    return m_current->record.data();
  }

 private:
  struct Head {
    std::string record;  // the record, then its key as a value
    size_t bytes = 0;    // the record's own bytes
    size_t run = 0;
    int32_t next = 0;
    SQLRecordReader reader;
    const char* Key() const { return record.data() + bytes + 6; }
    size_t KeyBytes() const { return record.size() - bytes - 6; }
  };
  struct Later {
    bool operator()(const Head* a, const Head* b) const {
      const int c = memcmp(a->Key(), b->Key(), std::min(a->KeyBytes(), b->KeyBytes()));
      if (c != 0) return c > 0;
      if (a->KeyBytes() != b->KeyBytes()) return a->KeyBytes() > b->KeyBytes();
      return a->run > b->run;
    }
  };
  using Queue = std::priority_queue<Head*, std::vector<Head*>, Later>;

  bool Load(Head& head) {
    size_t last = 0;
    if (!head.reader.ReadRecord(m_columns + (m_keyed ? 1 : 0), head.record, &last)) return false;
    // Without a key every head compares equal and the runs follow each other.
    head.bytes = m_keyed ? last : head.record.size();
    if (!m_keyed) head.record.append(6, '\0');
    ++head.next;
    return true;
  }

  std::vector<TempRecordList*> m_runs;
  size_t m_columns;
  bool m_keyed;
  std::vector<Head> m_heads;
  Queue m_queue;
  Head* m_current = nullptr;
  int32_t m_count = 0;
};

SQLRowStore::SQLRowStore() : m_reader(std::make_unique<SQLRecordReader>()) {}
SQLRowStore::~SQLRowStore() { FreeTempRecordList(m_list); }

// Rows asked for out of turn: the runs are merged again from their starts into
// one list, which is read by row number from then on.
bool SQLRowStore::MergeIntoList() {
  std::unique_ptr<SQLRunMerger> merger = std::move(m_merger);
  TempRecordList* list = NewTempRecordList();
  if (!list) return false;
  m_list = list;
  if (!merger->Start()) return false;
  size_t bytes = 0;
  for (int32_t i = 0; i < m_count; ++i) {
    const char* record = merger->Next(&bytes);
    DataFile* file = record ? AppendRecord(list) : nullptr;
    if (!file || !file->Write(record, int32_t(bytes))) return false;
    RuntimeBackgroundTask();
  }
  list->data->Flush();
  m_current = -1;
  return true;
}

const std::vector<FieldValue>* SQLRowStore::Row(int32_t i) {
  if (i < 0 || i >= m_count) return nullptr;
  if (m_current == i) return &m_values;
  const int32_t previous = m_current;
  m_current = -1;
  if (!m_list && !m_merger) {
    const size_t at = m_order[size_t(i)];
    if (!ParseRecord(m_records.data() + at, m_records.size() - at, m_columns, m_values)) return nullptr;
  } else if (m_merger && i == previous + 1) {
    size_t bytes = 0;
    const char* record = m_merger->Next(&bytes);
    if (!record || !ParseRecord(record, bytes, m_columns, m_values)) return nullptr;
  } else {
    if (m_merger && !MergeIntoList()) return nullptr;
    // Walking forwards reads on from where the last record ended.
    if (previous < 0 || i != previous + 1) {
      DataFile* file = SeekRecord(m_list, i);
      if (!file) return nullptr;
      m_reader->Start(file);
    }
    size_t last = 0;
    if (!m_reader->ReadRecord(m_columns, m_record, &last) ||
        !ParseRecord(m_record.data(), m_record.size(), m_columns, m_values))
      return nullptr;
  }
  m_current = i;
  return &m_values;
}

SQLRowSorter::SQLRowSorter(std::vector<SQLSortKey> keys, bool ordered) : m_keys(std::move(keys)), m_ordered(ordered) {}

SQLRowSorter::~SQLRowSorter() {
  for (TempRecordList* run : m_runs) FreeTempRecordList(run);
}

bool SQLRowSorter::Add(SQLRow&& row) {
  m_start = m_batch.size();
  size_t bytes = 0;
  for (const CopiedValue& v : row) {
    AppendToRecord(m_batch, v.type, v.bytes.data(), int32_t(v.bytes.size()));
    bytes += v.bytes.size();
  }
  m_columns = row.size();
  return EndRecord(bytes);
}

bool SQLRowSorter::AddCurrent(RuntimeObject* set, int32_t columns) {
  m_start = m_batch.size();
  RecordSetObject* s = set ? AsRecordSet(set) : nullptr;
  const bool readable = s && s->handle && s->cursor && s->cursor->columnValue && !s->eof;
  size_t bytes = 0;
  for (int32_t i = 0; i < columns; ++i) {
    const void* data = nullptr;
    uint8_t type = kColumnNull;
    int32_t length = 0;
    if (readable) s->cursor->columnValue(s->handle, i, &data, &type, &length);
    if (!data || length < 0) length = 0;
    // The engine's bytes are copied before they are released.
    AppendToRecord(m_batch, type, data, length);
    if (readable && s->cursor->releaseValue) s->cursor->releaseValue(s->handle);
    bytes += size_t(length);
  }
  m_columns = size_t(std::max(columns, 0));
  return EndRecord(bytes);
}

bool SQLRowSorter::EndRecord(size_t bytes) {
  // A row too large for what is left goes after the batch; one larger than the
  // whole budget is a batch of its own.
  if (!m_entries.empty() && m_batchBytes + bytes > kSortMemoryBudget && !FlushBatch()) return false;
  Entry entry{0, m_start, m_batch.size() - m_start, 0};
  if (!m_ordered) {
    ParseRecord(m_batch.data() + m_start, entry.bytes, m_columns, m_values);
    m_key.clear();
    AppendSQLSortKey(m_values.data(), m_values.size(), m_keys, m_key);
    entry.keyBytes = m_key.size();
    entry.head = KeyHead(m_key.data(), m_key.size());
    AppendToRecord(m_batch, kColumnBytes, m_key.data(), int32_t(m_key.size()));
  }
  m_entries.push_back(entry);
  m_batchBytes += bytes;
  m_start = m_batch.size();
  return true;
}

void SQLRowSorter::SortBatch() {
  if (m_ordered) return;
  const char* base = m_batch.data();
  std::stable_sort(m_entries.begin(), m_entries.end(), [base](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return KeyLess(base + a.at + a.bytes + 6, a.keyBytes, base + b.at + b.bytes + 6, b.keyBytes);
  });
}

bool SQLRowSorter::FlushBatch() {
  SortBatch();
  TempRecordList* run = NewTempRecordList();
  if (!run) return !(m_failed = true);
  m_runs.push_back(run);
  for (const Entry& entry : m_entries) {
    DataFile* file = AppendRecord(run);
    const size_t written = entry.bytes + (m_ordered ? 0 : 6 + entry.keyBytes);
    if (!file || !file->Write(m_batch.data() + entry.at, int32_t(written))) return !(m_failed = true);
  }
  run->data->Flush();
  m_entries.clear();
  // A record begun after the batch stays, at the start.
  m_batch.erase(0, m_start);
  m_start = 0;
  m_batchBytes = 0;
  return true;
}

std::unique_ptr<SQLRowStore> SQLRowSorter::Finish() {
  if (m_failed) return nullptr;
  auto store = std::make_unique<SQLRowStore>();
  store->m_columns = m_columns;
  if (m_runs.empty()) {
    SortBatch();
    store->m_order.reserve(m_entries.size());
    for (const Entry& entry : m_entries) store->m_order.push_back(entry.at);
    store->m_count = int32_t(m_entries.size());
    store->m_records = std::move(m_batch);
    m_entries.clear();
    return store;
  }
  if (!m_entries.empty() && !FlushBatch()) return nullptr;
  // The runs are merged as the result is read, so no row is written a second
  // time unless the result is walked out of order.
  store->m_merger = std::make_unique<SQLRunMerger>(std::move(m_runs), m_columns, !m_ordered);
  m_runs.clear();
  store->m_count = store->m_merger->Count();
  if (!store->m_merger->Start()) return nullptr;
  return store;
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
  const std::vector<FieldValue>* row = s->run ? s->run->Row(s->current) : nullptr;
  if (!row || i < 0 || i >= s->visible || size_t(i) >= row->size()) {
    *data = nullptr, *type = kColumnNull, *length = 0;
    return;
  }
  const FieldValue& v = (*row)[size_t(i)];
  *data = v.data, *type = v.type, *length = v.length;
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
    if (!sorter.AddCurrent(source, n)) return nullptr;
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
    keeper.AddCurrent(fresh, n);
    RuntimeBackgroundTask();
  }
  cursorClose(fresh);
  RuntimeUnlockObject(fresh);
  rows = keeper.Finish();
  return rows != nullptr;
}

const FieldValue* SQLRewind::Value(int32_t column) {
  const std::vector<FieldValue>* row = rows ? rows->Row(position) : nullptr;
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
