// The long values a cursor holds for the row version it stands on, read before
// a write through another cursor deleted them.
#include <algorithm>

#include "database/engine/EngineCursor.h"

using namespace vqdb;

namespace {

// The row id of the version the cursor stands on; false without one.
bool VersionOf(vqdbCursor& cursor, uint32_t& version) {
  if (!vqdbCursorOnRow(cursor)) return false;
  const uint8_t* entry = cursor.table->CurrentEntry();
  if (!entry || cursor.table->CurrentLength() < 10) return false;
  version = GetU32(entry + 6);
  return true;
}

}  // namespace

const vqdbHeldLongValue* vqdbHeldLongValueOf(vqdbCursor& cursor, uint32_t id) {
  if (cursor.held.empty()) return nullptr;
  uint32_t version;
  if (!VersionOf(cursor, version)) return nullptr;
  for (const vqdbHeldLongValue& held : cursor.held)
    if (held.id == id && held.version == version) return &held;
  return nullptr;
}

void vqdbKeepLongValuesOfHolders(vqdbDatabase& db, const vqdbCursor& writer, const std::vector<uint32_t>& ids) {
  if (ids.empty() || !writer.info) return;
  vqdbFile& file = *db.File();
  // Each value is read once, at the first cursor that names it.
  std::vector<vqdbHeldLongValue> read;
  db.ForEachCursor([&](vqdbCursor* holder) {
    // The version is told from the entry as the cursor last stood on it: the
    // cursors a write made stale are not made to find their place again.
    const uint8_t* entry;
    size_t length;
    if (holder == &writer || !holder->info || holder->info->id != writer.info->id || !holder->table ||
        holder->beforeFirst || !holder->table->StoodEntry(entry, length) || length < 10)
      return;
    const uint32_t version = GetU32(entry + 6);
    for (const vqdbColumnInfo& column : holder->info->columns) {
      FoundColumn value;
      vqdbFindColumn(entry, length, uint8_t(column.index), value);
      if (!IsBlobType(value.type)) continue;
      const uint32_t id = GetU32(value.value);
      if (std::find(ids.begin(), ids.end(), id) == ids.end() ||
          std::any_of(holder->held.begin(), holder->held.end(),
                      [&](const vqdbHeldLongValue& h) { return h.id == id && h.version == version; }))
        continue;
      auto known = std::find_if(read.begin(), read.end(), [id](const vqdbHeldLongValue& r) { return r.id == id; });
      if (known == read.end()) {
        // A value that cannot be read is not held: the version reads it as it
        // would have read it from the file. The write's own error is kept.
        const vqdbError before = file.LastError();
        std::shared_ptr<const std::vector<uint8_t>> bytes = vqdbReadBlob(file, id);
        if (before) file.SetError(before.code, before.message);
        else file.ClearError();
        known = read.insert(read.end(), vqdbHeldLongValue{0, id, std::move(bytes)});
      }
      if (known->bytes) holder->held.push_back(vqdbHeldLongValue{version, id, known->bytes});
    }
  });
}
