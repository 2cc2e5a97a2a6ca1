// Blob values in "sys$blob": data chunks of at most 4000 bytes and chunk lists of
// at most 500 items [blob id][length] chained through their first item. Reads and
// deletes visit each row at most once, so a damaged list (naming itself, or one
// sub-list many times) fails instead of running away.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "database/engine/PageBytes.h"
#include "database/engine/TableTree.h"

using namespace vqdb;

namespace {

constexpr size_t kChunkBytes = 4000;
constexpr size_t kListItems = 500;
constexpr uint32_t kChunkKind = 0;
constexpr uint32_t kListKind = 1;
constexpr size_t kRowHead = 20;  // entry head, row id, column id and type, length, kind
const char* const kBlobTable = "sys$blob";

std::unique_ptr<vqdbTableCursor> OpenBlobTable(vqdbFile& file) {
  std::unique_ptr<vqdbTableCursor> cursor = file.OpenTableCursor(kBlobTable, nullptr, nullptr, 0);
  if (!cursor && !file.LastError()) file.SetError(kvqdbInternalError, "the database has no sys$blob table");
  return cursor;
}

// Where a row id's key sorts among the others: its bytes least significant first.
uint32_t KeyOrder(uint32_t id) {
  return (id & 0xFF) << 24 | (id & 0xFF00) << 8 | (id >> 8 & 0xFF00) | id >> 24;
}

// One cursor serves every row of a value: each insert and search starts again
// from the root, which it reads from the table's catalog record. The row's head
// and its key are built in the caller's buffers, which keep their room from one
// chunk to the next; the payload goes to the page straight from the value.
bool WriteRow(vqdbTableCursor& cursor, std::vector<uint8_t>& row, Key& key, uint32_t kind, const uint8_t* payload,
              size_t length, uint32_t id) {
  vqdbFile& file = cursor.File();
  row.resize(kRowHead);
  uint8_t* head = row.data();
  PutU16(head, uint16_t(kRowHead + length));
  head[2] = kLive;
  PutU24(head + 3, file.Generation() & 0xFFFFFF);
  PutU32(head + 6, id);
  head[10] = 1;
  head[11] = kTypeBinary;
  PutU32(head + 12, uint32_t(length + 4));
  PutU32(head + 16, kind);
  RowIDKey(id, key);
  return cursor.InsertChecked(row.data(), kRowHead, payload, length, key, false);
}

// The live row of an id: its kind and payload copied out (a chunk's appended to
// chunks instead, when given). False when missing or not a well-formed blob row.
// The id's key is built in the caller's buffer.
bool FindRow(vqdbTableCursor& cursor, Key& key, uint32_t id, uint32_t& kind, std::vector<uint8_t>& payload,
             bool remove, std::vector<uint8_t>* chunks = nullptr) {
  vqdbFile& file = cursor.File();
  RowIDKey(id, key);
  if (!cursor.Reset() || !cursor.Seek(key)) return false;
  while (cursor.Next()) {
    const uint8_t* row = cursor.CurrentEntry();
    size_t length = cursor.CurrentLength();
    if (GetU32(row + 6) == id && row[2] == kLive) {
      // One binary column holding the kind word and the payload; anything else is
      // not a blob row.
      if (length < kRowHead || row[10] != 1 || row[11] != kTypeBinary || GetU32(row + 12) != length - 16)
        return file.SetError(kvqdbInternalError, "the database is damaged: a malformed blob row");
      kind = GetU32(row + 16);
      std::vector<uint8_t>& to = chunks && kind == kChunkKind ? *chunks : payload;
      if (&to == &payload) to.clear();
      const size_t start = to.size();
      to.resize(start + (length - kRowHead));
      CopyBytes(to.data() + start, row + kRowHead, length - kRowHead);
      return !remove || cursor.DeleteCurrent();
    }
    if (vqdbCompareKeys(cursor.CurrentKey(), key) > 0) break;
  }
  return false;
}

// The row ids a read or delete has visited. A value's rows come in nearly
// ascending ids (its lists come after their chunks), so an id usually goes in
// at or near the end of a sorted list: a search and a short move, where a hash
// set allocated a node for each. An id that would go further in (only a
// damaged value's order) goes to a hash set, so no visit moves more than a few
// ids whatever the order. False when the id was visited already.
class VisitedRows {
 public:
  bool Visit(uint32_t id) {
    // Its place, looked for from the end: usually one or two steps.
    const size_t n = m_sorted.size();
    size_t at = n;
    while (at > 0 && n - at < kNearEnd && m_sorted[at - 1] > id) --at;
    const bool near = at == 0 || m_sorted[at - 1] <= id;
    if (near ? at > 0 && m_sorted[at - 1] == id : std::binary_search(m_sorted.begin(), m_sorted.begin() + at, id))
      return false;
    if (!m_others.empty() && m_others.count(id)) return false;
    if (near) m_sorted.insert(m_sorted.begin() + at, id);
    else m_others.insert(id);
    return true;
  }

 private:
  static constexpr size_t kNearEnd = 16;
  std::vector<uint32_t> m_sorted;
  std::unordered_set<uint32_t> m_others;
};

// A list being read or deleted: its items and the next one to visit. Lists are
// followed with a stack of their own rather than by recursion: a value nests one
// list per 500 chunks, so its depth grows with its length, and only the rows
// themselves (each visited once) bound it.
struct OpenList {
  std::vector<uint8_t> items;
  size_t at = 0;
};

// Reads the chunks a list names in the order of their keys rather than the
// list's: one search, then steps from row to row, each leaf entered once
// however many of the value's chunks it holds (a chunk further on than a few
// rows is searched for). Each chunk lands at its place in out, after the
// chunks the list names before it. Only a sound list of chunks is read this
// way: false, with out as it was and no error set, when an item claims no
// length or more than a chunk holds, names a row twice or one visited
// already, or a row is missing, not a chunk or not of the length claimed;
// the caller then reads row by row, which tells what is wrong.
bool ReadChunksInKeyOrder(vqdbTableCursor& cursor, Key& key, const std::vector<uint8_t>& items, VisitedRows& seen,
                          std::vector<uint8_t>& out) {
  struct Chunk {
    uint32_t order, id, at, size;
  };
  std::vector<Chunk> chunks(items.size() / 8);
  uint32_t total = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const uint32_t id = GetU32(items.data() + i * 8), size = GetU32(items.data() + i * 8 + 4);
    if (size == 0 || size > kChunkBytes || !seen.Visit(id)) return false;
    chunks[i] = Chunk{KeyOrder(id), id, total, size};
    total += size;
  }
  std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.order < b.order; });
  const size_t base = out.size();
  out.resize(base + total);
  // The cursor stands on the row before the next chunk's, or nowhere yet; the
  // rows it steps over rise in key order, or the tree is not what it seems.
  bool placed = false;
  uint32_t lastOrder = 0;
  auto read = [&](const Chunk& chunk) {
    constexpr size_t kStepsBeforeSearch = 8;
    bool sought = false;
    for (size_t steps = 0;; ++steps) {
      if (!placed || (steps == kStepsBeforeSearch && !sought)) {
        RowIDKey(chunk.id, key);
        if (!cursor.Reset() || !cursor.Seek(key)) return false;
        placed = sought = true;
        lastOrder = 0;
      }
      if (!cursor.Next()) return false;
      const uint8_t* row = cursor.CurrentEntry();
      const size_t length = cursor.CurrentLength();
      if (length < kRowHead) return false;
      const uint32_t order = KeyOrder(GetU32(row + 6));
      if (order < lastOrder || order > chunk.order) return false;
      lastOrder = order;
      if (order < chunk.order || row[2] != kLive) continue;
      if (row[10] != 1 || row[11] != kTypeBinary || GetU32(row + 12) != length - 16 ||
          GetU32(row + 16) != kChunkKind || length - kRowHead != chunk.size)
        return false;
      CopyBytes(out.data() + base + chunk.at, row + kRowHead, chunk.size);
      return true;
    }
  };
  for (const Chunk& chunk : chunks) {
    if (!read(chunk)) {
      out.resize(base);
      return false;
    }
  }
  return true;
}

bool ReadInto(vqdbTableCursor& cursor, uint32_t blobID, std::vector<uint8_t>& out, bool inKeyOrder) {
  vqdbFile& file = cursor.File();
  VisitedRows seen;
  std::vector<OpenList> lists;
  Key key;
  uint32_t id = blobID;
  for (;;) {
    if (!seen.Visit(id))
      return file.SetError(kvqdbInternalError, "the database is damaged: a blob list names a row twice");
    uint32_t kind;
    std::vector<uint8_t> payload;
    if (!FindRow(cursor, key, id, kind, payload, false, &out)) return false;
    if (kind == kListKind) {
      if (payload.size() % 8 || payload.size() / 8 > kListItems) return false;
      // Room for the chunks the list names (a nested list's item carries no size;
      // a chunk holds at most 4000 bytes whatever a damaged item claims), growing
      // by at least half so that nested lists do not copy the value often.
      size_t named = 0;
      for (size_t at = 0; at < payload.size(); at += 8)
        named += std::min<size_t>(GetU32(payload.data() + at + 4), kChunkBytes);
      if (out.size() + named > out.capacity())
        out.reserve(std::max(out.size() + named, out.capacity() + out.capacity() / 2));
      // A list of chunks only (a nested list's item claims no length) is read
      // whole in key order; one that names lists is followed item by item.
      bool chunksOnly = inKeyOrder;
      for (size_t at = 0; chunksOnly && at < payload.size(); at += 8) chunksOnly = GetU32(payload.data() + at + 4) != 0;
      if (!chunksOnly) lists.push_back(OpenList{std::move(payload), 0});
      else if (!ReadChunksInKeyOrder(cursor, key, payload, seen, out)) return false;
    } else if (kind != kChunkKind) {
      return false;
    }
    while (!lists.empty() && lists.back().at >= lists.back().items.size()) lists.pop_back();
    if (lists.empty()) return true;
    OpenList& list = lists.back();
    id = GetU32(list.items.data() + list.at);
    list.at += 8;
  }
}

bool DeleteRows(vqdbTableCursor& cursor, uint32_t blobID) {
  VisitedRows seen;
  std::vector<OpenList> lists;
  Key key;
  uint32_t id = blobID;
  bool first = true, found = false;
  for (;;) {
    uint32_t kind;
    std::vector<uint8_t> payload;
    // The items' own results are not looked at: what is left of a damaged value goes.
    if (seen.Visit(id) && FindRow(cursor, key, id, kind, payload, true)) {
      if (first) found = true;
      if (kind == kListKind && payload.size() / 8 <= kListItems) lists.push_back(OpenList{std::move(payload), 0});
    }
    first = false;
    while (!lists.empty() && lists.back().at + 8 > lists.back().items.size()) lists.pop_back();
    if (lists.empty()) return found;
    OpenList& list = lists.back();
    id = GetU32(list.items.data() + list.at);
    list.at += 8;
  }
}

}  // namespace

bool vqdbFile::WriteBlobChunk(const uint8_t* bytes, size_t length, uint32_t& id) {
  if (length > kChunkBytes) return false;
  auto cursor = OpenBlobTable(*this);
  std::vector<uint8_t> row;
  Key key;
  return cursor && WriteRow(*cursor, row, key, kChunkKind, bytes, length, id = NextRowID());
}

bool vqdbFile::WriteBlobList(const uint8_t* items, size_t count, uint32_t& id) {
  if (count > kListItems) return false;
  auto cursor = OpenBlobTable(*this);
  std::vector<uint8_t> row;
  Key key;
  return cursor && WriteRow(*cursor, row, key, kListKind, items, count * 8, id = NextRowID());
}

bool vqdbFile::WriteBlob(const uint8_t* bytes, size_t length, uint32_t& blobID) {
  if (length <= kChunkBytes) return WriteBlobChunk(bytes, length, blobID);
  auto cursor = OpenBlobTable(*this);
  if (!cursor) return false;
  // The rows get their ids as they always have: each chunk's in turn, a full
  // list's after its 500 chunks, the last list's at the end. They go into the
  // tree in the order of their keys, one after another where the value's rows
  // are all the table holds nearby, instead of each into the middle of a page
  // the one before it filled.
  struct Row {
    uint32_t order, id, kind;
    size_t from, length;  // in the value for a chunk, in lists for a list
  };
  std::vector<Row> rows;
  std::vector<uint8_t> lists, items;
  rows.reserve(length / kChunkBytes + length / kChunkBytes / kListItems + 2);
  items.reserve(kListItems * 8);
  auto addList = [&](uint32_t id) {
    rows.push_back(Row{KeyOrder(id), id, kListKind, lists.size(), items.size()});
    lists.insert(lists.end(), items.begin(), items.end());
    items.clear();
  };
  auto append = [&](uint32_t id, uint32_t size) {
    items.resize(items.size() + 8);
    PutU32(items.data() + items.size() - 8, id);
    PutU32(items.data() + items.size() - 4, size);
  };
  for (size_t at = 0; at < length;) {
    size_t size = std::min(kChunkBytes, length - at);
    if (items.size() == kListItems * 8) {
      uint32_t listID = NextRowID();
      addList(listID);
      append(listID, 0);
    }
    uint32_t chunkID = NextRowID();
    rows.push_back(Row{KeyOrder(chunkID), chunkID, kChunkKind, at, size});
    append(chunkID, uint32_t(size));
    at += size;
  }
  const uint32_t valueID = NextRowID();
  addList(valueID);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
  std::vector<uint8_t> row;
  Key key;
  for (const Row& r : rows) {
    const uint8_t* payload = r.kind == kChunkKind ? bytes + r.from : lists.data() + r.from;
    if (!WriteRow(*cursor, row, key, r.kind, payload, r.length, r.id)) return false;
  }
  blobID = valueID;
  return true;
}

std::unique_ptr<std::vector<uint8_t>> vqdbReadBlob(vqdbFile& file, uint32_t blobID) {
  auto cursor = file.OpenTableCursor(kBlobTable, nullptr, nullptr, 0);
  if (!cursor) return nullptr;
  auto value = std::make_unique<std::vector<uint8_t>>();
  // A value read in key order that turns out not to be sound is read again row
  // by row, from the error it began with, which fails where the value is damaged.
  const vqdbError before = file.LastError();
  if (ReadInto(*cursor, blobID, *value, true)) return value;
  value->clear();
  if (before) file.SetError(before.code, before.message);
  else file.ClearError();
  if (!ReadInto(*cursor, blobID, *value, false)) return nullptr;
  return value;
}

bool vqdbDeleteBlob(vqdbFile& file, uint32_t blobID) {
  auto cursor = file.OpenTableCursor(kBlobTable, nullptr, nullptr, 0);
  if (!cursor) return false;
  return DeleteRows(*cursor, blobID);
}
