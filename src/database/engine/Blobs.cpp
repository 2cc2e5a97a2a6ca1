// Blob values in "sys$blob": data chunks of at most 4000 bytes and chunk lists of
// at most 500 items [blob id][length] chained through their first item. Reads and
// deletes visit each row at most once and bound the chain's depth, so a damaged
// list (naming itself, or one sub-list many times) fails instead of running away.
#include <cstring>
#include <unordered_set>

#include "database/engine/TableTree.h"

using namespace vqdb;

namespace {

constexpr size_t kChunkBytes = 4000;
constexpr size_t kListItems = 500;
constexpr uint32_t kChunkKind = 0;
constexpr uint32_t kListKind = 1;
constexpr size_t kRowHead = 20;  // entry head, row id, column id and type, length, kind
// Lists nest one level per 500 × 4000 bytes written; no value a record can name
// comes near this depth.
constexpr int kMaxListDepth = 64;
const char* const kBlobTable = "sys$blob";

bool WriteRow(vqdbFile& file, uint32_t kind, const uint8_t* payload, size_t length, uint32_t& id) {
  std::vector<uint8_t> row(kRowHead + length);
  id = file.NextRowID();
  PutU16(row.data(), uint16_t(row.size()));
  row[2] = kLive;
  PutU24(row.data() + 3, file.Generation() & 0xFFFFFF);
  PutU32(row.data() + 6, id);
  row[10] = 1;
  row[11] = kTypeBinary;
  PutU32(row.data() + 12, uint32_t(length + 4));
  PutU32(row.data() + 16, kind);
  if (length) memcpy(row.data() + kRowHead, payload, length);
  std::unique_ptr<vqdbTableCursor> cursor = file.OpenTableCursor(kBlobTable, nullptr, nullptr, 0);
  if (!cursor) return file.LastError() ? false : file.SetError(kvqdbInternalError, "the database has no sys$blob table");
  return cursor->InsertChecked(row, RowIDKey(id), false);
}

// The live row of an id: its kind and payload copied out. False when missing or
// not a well-formed blob row.
bool FindRow(vqdbFile& file, uint32_t id, uint32_t& kind, std::vector<uint8_t>& payload, bool remove) {
  std::unique_ptr<vqdbTableCursor> cursor = file.OpenTableCursor(kBlobTable, nullptr, nullptr, 0);
  if (!cursor) return false;
  Key key = RowIDKey(id);
  if (!cursor->Seek(key)) return false;
  while (cursor->Next()) {
    const uint8_t* row = cursor->CurrentEntry();
    size_t length = cursor->CurrentLength();
    if (GetU32(row + 6) == id && row[2] == kLive) {
      // One binary column holding the kind word and the payload; anything else is
      // not a blob row.
      if (length < kRowHead || row[10] != 1 || row[11] != kTypeBinary || GetU32(row + 12) != length - 16)
        return file.SetError(kvqdbInternalError, "the database is damaged: a malformed blob row");
      kind = GetU32(row + 16);
      payload.assign(row + kRowHead, row + length);
      return !remove || cursor->DeleteCurrent();
    }
    if (vqdbCompareKeys(cursor->CurrentKey(), key) > 0) break;
  }
  return false;
}

bool ReadInto(vqdbFile& file, uint32_t id, std::vector<uint8_t>& out, std::unordered_set<uint32_t>& seen, int depth) {
  if (depth > kMaxListDepth || !seen.insert(id).second)
    return file.SetError(kvqdbInternalError, "the database is damaged: a blob list names a row twice");
  uint32_t kind;
  std::vector<uint8_t> payload;
  if (!FindRow(file, id, kind, payload, false)) return false;
  if (kind == kChunkKind) {
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
  }
  if (kind != kListKind || payload.size() % 8 || payload.size() / 8 > kListItems) return false;
  for (size_t at = 0; at < payload.size(); at += 8)
    if (!ReadInto(file, GetU32(payload.data() + at), out, seen, depth + 1)) return false;
  return true;
}

bool DeleteRows(vqdbFile& file, uint32_t id, std::unordered_set<uint32_t>& seen, int depth) {
  if (depth > kMaxListDepth || !seen.insert(id).second) return false;
  uint32_t kind;
  std::vector<uint8_t> payload;
  if (!FindRow(file, id, kind, payload, true)) return false;
  if (kind == kListKind && payload.size() / 8 <= kListItems)
    for (size_t at = 0; at + 8 <= payload.size(); at += 8) DeleteRows(file, GetU32(payload.data() + at), seen, depth + 1);
  return true;
}

}  // namespace

bool vqdbFile::WriteBlobChunk(const uint8_t* bytes, size_t length, uint32_t& id) {
  return length <= kChunkBytes && WriteRow(*this, kChunkKind, bytes, length, id);
}

bool vqdbFile::WriteBlobList(const uint8_t* items, size_t count, uint32_t& id) {
  return count <= kListItems && WriteRow(*this, kListKind, items, count * 8, id);
}

bool vqdbFile::WriteBlob(const uint8_t* bytes, size_t length, uint32_t& blobID) {
  if (length <= kChunkBytes) return WriteBlobChunk(bytes, length, blobID);
  std::vector<uint8_t> items;
  items.reserve(kListItems * 8);
  auto append = [&](uint32_t id, uint32_t size) {
    items.resize(items.size() + 8);
    PutU32(items.data() + items.size() - 8, id);
    PutU32(items.data() + items.size() - 4, size);
  };
  for (size_t at = 0; at < length;) {
    size_t size = std::min(kChunkBytes, length - at);
    if (items.size() == kListItems * 8) {
      uint32_t listID;
      if (!WriteBlobList(items.data(), kListItems, listID)) return false;
      items.clear();
      append(listID, 0);
    }
    uint32_t chunkID;
    if (!WriteBlobChunk(bytes + at, size, chunkID)) return false;
    append(chunkID, uint32_t(size));
    at += size;
  }
  return WriteBlobList(items.data(), items.size() / 8, blobID);
}

std::unique_ptr<std::vector<uint8_t>> vqdbReadBlob(vqdbFile& file, uint32_t blobID) {
  auto value = std::make_unique<std::vector<uint8_t>>();
  std::unordered_set<uint32_t> seen;
  if (!ReadInto(file, blobID, *value, seen, 0)) return nullptr;
  return value;
}

bool vqdbDeleteBlob(vqdbFile& file, uint32_t blobID) {
  std::unordered_set<uint32_t> seen;
  return DeleteRows(file, blobID, seen, 0);
}
