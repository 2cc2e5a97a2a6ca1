// The sorting cursor: copies its source, sorts batches of rows within the
// memory budget with a stable sort by their byte keys, spills each sorted batch
// as a run, and merges the runs (k-way) as the result is read.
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

int CompareCollated(const FieldValue& a, const FieldValue& b) {
  const size_t an = a.data ? size_t(std::max(a.length, 0)) : 0, bn = b.data ? size_t(std::max(b.length, 0)) : 0;
  for (size_t i = 0; i < std::min(an, bn); ++i) {
    uint8_t x = vqdb::kCollation[a.data[i]], y = vqdb::kCollation[b.data[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  return Order(an, bn);
}

static_assert(std::numeric_limits<long double>::digits >= 64, "every 64-bit integer is exact in a long double");
long double AsLongDouble(const FieldValue& v) {
  if (IsInteger(v.type)) return static_cast<long double>(FieldInt64(v));
  return FieldDouble(v);
}

}  // namespace

int CompareSQLValues(const FieldValue& x, const FieldValue& y) {
  int rank = Order(Rank(x.type), Rank(y.type));
  if (rank) return rank;
  switch (Rank(x.type)) {
    case 0: return 0;
    case 1: {
      if (IsInteger(x.type) && IsInteger(y.type)) return Order(SQLIntegerValue(x), SQLIntegerValue(y));
      // Integers and doubles meet exactly in a long double (an integer made a
      // double first would round above 2^53).
      const long double a = AsLongDouble(x), b = AsLongDouble(y);
      // NaN equals no number; it goes after all of them, so the order stays total.
      if (std::isnan(a) || std::isnan(b)) return Order(std::isnan(a), std::isnan(b));
      return Order(a, b);
    }
    case 2: return CompareCollated(x, y);
    default: {
      if (int t = Order(x.type, y.type)) return t;
      const size_t an = x.data ? size_t(std::max(x.length, 0)) : 0, bn = y.data ? size_t(std::max(y.length, 0)) : 0;
      int c = std::min(an, bn) ? memcmp(x.data, y.data, std::min(an, bn)) : 0;
      return c ? (c < 0 ? -1 : 1) : Order(an, bn);
    }
  }
}

int CompareSQLValues(const CopiedValue& x, const CopiedValue& y) { return CompareSQLValues(x.View(), y.View()); }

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

void SQLBytes::Grow(size_t capacity) {
  const size_t grown = std::max(capacity, m_capacity * 2 + 4096);
  std::unique_ptr<char[]> data(new char[grown]);
  if (m_size) memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = grown;
}

void SQLBytes::DropFront(size_t n) {
  n = std::min(n, m_size);
  memmove(m_data.get(), m_data.get() + n, m_size - n);
  m_size -= n;
}

namespace {

// A record holds a row's values back to back: per value a 16-bit type code, a
// 32-bit length (host order, as the data file's WriteShort and WriteLong write
// them) and the bytes. Runs and merged lists store records as they are built.
constexpr size_t kValueHeader = 6;

char* PutValueHeader(char* at, uint8_t type, int32_t length) {
  const int16_t code = int16_t(type);
  memcpy(at, &code, 2);
  memcpy(at + 2, &length, 4);
  return at + kValueHeader;
}

void AppendToRecord(SQLBytes& record, uint8_t type, const void* data, int32_t length) {
  char* at = PutValueHeader(record.Extend(kValueHeader + size_t(length)), type, length);
  // Numbers are copied in place: most values are 4 or 8 bytes long.
  if (length == 4)
    memcpy(at, data, 4);
  else if (length == 8)
    memcpy(at, data, 8);
  else if (length > 0)
    memcpy(at, data, size_t(length));
}

// The first columns values of a record, pointing into it; false when it is short.
bool ParseRecord(const char* record, size_t size, size_t columns, std::vector<FieldValue>& values) {
  values.resize(columns);
  size_t at = 0;
  for (FieldValue& v : values) {
    int16_t type = 0;
    int32_t length = 0;
    if (size - at < kValueHeader) return false;
    memcpy(&type, record + at, 2);
    memcpy(&length, record + at + 2, 4);
    at += kValueHeader;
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
  return CompareSQLSortKeys(a, sizeA, b, sizeB) < 0;
}

// Records are written to a file a large block at a time.
constexpr size_t kFileBlock = 65536;

}  // namespace

// Reads records in order from where the data file stands, a large block at a time.
class SQLRecordReader {
 public:
  void Start(DataFile* file) {
    m_file = file;
    m_begin = m_end = 0;
  }
  // The next record of columns values, valid until the next read; *size is its
  // length and *last where its last value's header starts. Nil at the end of
  // the file or on a damaged record.
  const char* Next(size_t columns, size_t* size, size_t* last) {
    // Most records lie whole in the block: they are used where they lie.
    if (Whole(columns, size, last) || (Refill() && Whole(columns, size, last))) {
      const char* record = m_buffer.data() + m_begin;
      m_begin += *size;
      return record;
    }
    // A record larger than the block is gathered from several reads.
    m_large.clear();
    for (size_t i = 0; i < columns; ++i) {
      char header[kValueHeader];
      int32_t length = 0;
      if (!Take(header, kValueHeader)) return nullptr;
      memcpy(&length, header + 2, 4);
      if (length < 0) return nullptr;
      *last = m_large.size();
      m_large.append(header, kValueHeader);
      const size_t at = m_large.size();
      m_large.resize(at + size_t(length));
      if (length > 0 && !Take(&m_large[at], size_t(length))) return nullptr;
    }
    *size = m_large.size();
    return m_large.data();
  }

 private:
  bool Whole(size_t columns, size_t* size, size_t* last) const {
    size_t at = m_begin;
    for (size_t i = 0; i < columns; ++i) {
      int32_t length = 0;
      if (m_end - at < kValueHeader) return false;
      memcpy(&length, m_buffer.data() + at + 2, 4);
      if (length < 0 || size_t(length) > m_end - at - kValueHeader) return false;
      *last = at - m_begin;
      at += kValueHeader + size_t(length);
    }
    *size = at - m_begin;
    return true;
  }
  // Moves what is left to the front of the block and reads on behind it.
  bool Refill() {
    if (!m_file) return false;
    memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    int32_t got = 0;
    if (m_end == m_buffer.size()) return false;
    m_file->Read(m_buffer.data() + m_end, int32_t(m_buffer.size() - m_end), &got);
    if (got <= 0) return false;
    m_end += size_t(got);
    return true;
  }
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
  std::vector<char> m_buffer = std::vector<char>(kFileBlock);
  size_t m_begin = 0, m_end = 0;
  std::string m_large;
};

// The k-way merge of sorted runs, one record at a time: the smallest key of all
// runs' heads next; equal keys in run order, so the merge is as stable as the
// batches. Keyed runs carry each record's key after it as one more value.
class SQLRunMerger {
 public:
  SQLRunMerger(std::vector<SQLRun> runs, size_t columns, bool keyed)
      : m_runs(std::move(runs)), m_columns(columns), m_keyed(keyed), m_heads(m_runs.size()) {
    for (const SQLRun& run : m_runs) m_count += run.count;
  }
  ~SQLRunMerger() {
    for (const SQLRun& run : m_runs) CloseTemporaryDataFile(run.file);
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
      if (!m_runs[r].file->SetPosition(0)) return false;
      head.reader.Start(m_runs[r].file);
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
      if (done->next < m_runs[done->run].count) {
        if (!Load(*done)) return nullptr;
        m_queue.push(done);
      }
    }
    if (m_queue.empty()) return nullptr;
    m_current = m_queue.top();
    m_queue.pop();
    *bytes = m_current->bytes;
    return m_current->record;
  }

 private:
  struct Head {
    const char* record = nullptr;  // in the reader's block
    size_t bytes = 0;              // the record's own bytes
    const char* key = nullptr;
    size_t keyBytes = 0;
    size_t run = 0;
    int32_t next = 0;
    SQLRecordReader reader;
  };
  struct Later {
    bool operator()(const Head* a, const Head* b) const {
      const int c = CompareSQLSortKeys(a->key, a->keyBytes, b->key, b->keyBytes);
      return c != 0 ? c > 0 : a->run > b->run;
    }
  };
  using Queue = std::priority_queue<Head*, std::vector<Head*>, Later>;

  bool Load(Head& head) {
    size_t size = 0, last = 0;
    head.record = head.reader.Next(m_columns + (m_keyed ? 1 : 0), &size, &last);
    if (!head.record) return false;
    // Without a key every head compares equal and the runs follow each other.
    head.bytes = m_keyed ? last : size;
    head.key = head.record + head.bytes + (m_keyed ? kValueHeader : 0);
    head.keyBytes = size - size_t(head.key - head.record);
    ++head.next;
    return true;
  }

  std::vector<SQLRun> m_runs;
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
  const char* record = nullptr;
  size_t bytes = 0;
  if (!m_list && !m_merger) {
    record = m_records.Data() + m_order[size_t(i)];
    bytes = m_records.Size() - m_order[size_t(i)];
  } else if (m_merger && i == previous + 1) {
    record = m_merger->Next(&bytes);
  } else {
    if (m_merger && !MergeIntoList()) return nullptr;
    // Walking forwards reads on from where the last record ended.
    if (previous < 0 || i != previous + 1) {
      DataFile* file = SeekRecord(m_list, i);
      if (!file) return nullptr;
      m_reader->Start(file);
    }
    size_t last = 0;
    record = m_reader->Next(m_columns, &bytes, &last);
  }
  if (!record || !ParseRecord(record, bytes, m_columns, m_values)) return nullptr;
  m_current = i;
  return &m_values;
}

SQLRowSorter::SQLRowSorter(std::vector<SQLSortKey> keys, bool ordered, std::vector<int32_t> sameAs)
    : m_keys(std::move(keys)), m_ordered(ordered), m_sameAs(std::move(sameAs)) {
  // A column is left out of the key when it is NULL in every row, repeats an
  // earlier column, or has the same value as a key: by the time it would be
  // compared, two rows are equal in it.
  auto first = [this](size_t i) {
    return m_sameAs[i] >= 0 && size_t(m_sameAs[i]) < i ? size_t(m_sameAs[i]) : i;
  };
  m_leftOut.assign(m_sameAs.size(), false);
  for (size_t i = 0; i < m_sameAs.size(); ++i) {
    bool out = m_sameAs[i] != kSQLOwnValue;
    for (const SQLSortKey& key : m_keys)
      out = out || (key.column >= 0 && size_t(key.column) < m_sameAs.size() && size_t(key.column) != i &&
                    first(size_t(key.column)) == i);
    m_leftOut[i] = out;
  }
}

SQLRowSorter::~SQLRowSorter() {
  for (const SQLRun& run : m_runs) CloseTemporaryDataFile(run.file);
}

bool SQLRowSorter::Add(SQLRow&& row) {
  m_start = m_batch.Size();
  size_t bytes = 0;
  for (const CopiedValue& v : row) {
    AppendToRecord(m_batch, v.type, v.bytes.data(), int32_t(v.bytes.size()));
    bytes += v.bytes.size();
  }
  m_columns = row.size();
  return EndRecord(bytes);
}

bool SQLRowSorter::AddCurrent(RuntimeObject* set, int32_t columns) {
  m_start = m_batch.Size();
  RecordSetObject* s = set ? AsRecordSet(set) : nullptr;
  const bool readable = s && s->handle && s->cursor && s->cursor->columnValue && !s->eof;
  size_t bytes = 0;
  m_valueAt.resize(size_t(std::max(columns, 0)));
  for (int32_t i = 0; i < columns; ++i) {
    m_valueAt[size_t(i)] = m_batch.Size();
    const int32_t same = size_t(i) < m_sameAs.size() ? m_sameAs[size_t(i)] : kSQLOwnValue;
    if (same >= 0 && same < i) {
      // A column read a second time: the earlier copy's header and bytes again.
      const size_t at = m_valueAt[size_t(same)], n = m_valueAt[size_t(same) + 1] - at;
      char* to = m_batch.Extend(n);
      const char* from = m_batch.Data() + at;
      // A number (its header and at most 8 bytes) is copied in place.
      if (n <= kValueHeader + 8)
        for (size_t b = 0; b < n; ++b) to[b] = from[b];
      else
        memcpy(to, from, n);
      bytes += n - kValueHeader;
      continue;
    }
    if (same == kSQLNullInEveryRow) {
      // Nothing to read: the source would hand out NULL.
      AppendToRecord(m_batch, kColumnNull, nullptr, 0);
      continue;
    }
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
  Entry entry{0, m_start, m_batch.Size() - m_start, 0};
  if (!m_ordered) {
    ParseRecord(m_batch.Data() + m_start, entry.bytes, m_columns, m_values);
    const size_t bound = kValueHeader + SQLSortKeyBound(m_values.data(), m_values.size(), m_keys);
    const char* before = m_batch.Data();
    m_batch.Reserve(m_batch.Size() + bound);
    // The values point into the batch: read them again where it moved.
    if (m_batch.Data() != before) ParseRecord(m_batch.Data() + m_start, entry.bytes, m_columns, m_values);
    char* header = m_batch.Extend(bound);
    char* key = header + kValueHeader;
    char* end = PutSQLSortKey(key, m_values.data(), m_values.size(), m_keys, &m_leftOut);
    entry.keyBytes = size_t(end - key);
    PutValueHeader(header, kColumnBytes, int32_t(entry.keyBytes));
    m_batch.Truncate(size_t(end - m_batch.Data()));
    entry.head = KeyHead(key, entry.keyBytes);
  }
  m_entries.push_back(entry);
  m_batchBytes += bytes;
  m_start = m_batch.Size();
  return true;
}

void SQLRowSorter::SortBatch() {
  if (m_ordered) return;
  const char* base = m_batch.Data();
  std::stable_sort(m_entries.begin(), m_entries.end(), [base](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return KeyLess(base + a.at + a.bytes + kValueHeader, a.keyBytes, base + b.at + b.bytes + kValueHeader,
                   b.keyBytes);
  });
}

bool SQLRowSorter::FlushBatch() {
  SortBatch();
  SQLRun run{OpenTemporaryDataFile(), 0};
  if (!run.file) return !(m_failed = true);
  m_runs.push_back(run);
  // The run is written a block at a time, each record with its key.
  SQLBytes block;
  for (const Entry& entry : m_entries) {
    const size_t written = entry.bytes + (m_ordered ? 0 : kValueHeader + entry.keyBytes);
    memcpy(block.Extend(written), m_batch.Data() + entry.at, written);
    if (block.Size() >= kFileBlock) {
      if (!run.file->Write(block.Data(), int32_t(block.Size()))) return !(m_failed = true);
      block.Truncate(0);
    }
  }
  if (block.Size() > 0 && !run.file->Write(block.Data(), int32_t(block.Size()))) return !(m_failed = true);
  run.file->Flush();
  m_runs.back().count = int32_t(m_entries.size());
  m_entries.clear();
  // A record begun after the batch stays, at the start.
  m_batch.DropFront(m_start);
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
  ~SortedState() {
    if (database) RuntimeUnlockObject(database);
  }
  RuntimeObject* database = nullptr;  // one reference; where a refused edit is reported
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
void SortedDeleteRow(dbCursor c) { ReportUnchangeableRow(Sorted(c)->database); }
void SortedUpdateRow(dbCursor c, dbEditNode*) { ReportUnchangeableRow(Sorted(c)->database); }
void SortedLastRow(dbCursor c) {
  if (SortedRowCount(c) > 0) Sorted(c)->current = SortedRowCount(c) - 1;
}

const VORNdbCursorDefinition kSortedCursor = {
    4,       0,       SortedClose,   SortedColumnCount, SortedColumnName, SortedRowCount,
    SortedColumnValue, SortedReleaseValue, SortedNextRow, SortedDeleteRow, nullptr, nullptr,
    SortedUpdateRow, nullptr, SortedPrevRow, SortedFirstRow, SortedLastRow, nullptr};

}  // namespace

bool IsSortedCursor(RuntimeObject* set) {
  return set && AsRecordSet(set)->handle && AsRecordSet(set)->cursor == &kSortedCursor;
}

const std::vector<FieldValue>* SortedCursorRow(RuntimeObject* set, int32_t* visible) {
  *visible = 0;
  if (!IsSortedCursor(set)) return nullptr;
  SortedState* s = Sorted(AsRecordSet(set)->handle);
  *visible = s->visible;
  return s->run ? s->run->Row(s->current) : nullptr;
}

RuntimeObject* NewSortedCursor(RuntimeObject* source, const std::vector<SQLSortKey>& keys, int32_t hiddenCount,
                               RuntimeObject* database, std::vector<int32_t> sameAs) {
  auto state = std::make_unique<SortedState>();
  if (database) RuntimeLockObject(database);
  state->database = database;
  state->names = SetColumnNames(source);
  const int32_t n = int32_t(state->names.size());
  state->visible = std::max(0, n - hiddenCount);
  // The select list's columns are the source's, in order.
  if (sameAs.size() != size_t(n)) sameAs.clear();
  SQLRowSorter sorter(keys, false, std::move(sameAs));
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
