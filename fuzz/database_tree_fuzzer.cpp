// Tree walks and blob reads over hostile database files: the input is a database
// file. Every table of the catalog is scanned, seeks for keys taken from the input
// descend each tree, a record is inserted into each table (splitting full pages),
// and blob ids from the input are read and deleted. Nothing may read outside a
// buffer, hang, recurse without bound or report an internal inconsistency.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/engine/MemoryFiles.h"
#include "database/engine/TableTree.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRuntimeErrorAlertHook(AbortOnAlert);
  memory_files::MemoryFileSystem fs;
  fs.Put("/f/db", std::vector<uint8_t>(data, data + size));
  vqdbError error;
  auto db = vqdbFile::Open("/f/db", error, fs);
  if (!db) return 0;
  db->SetCacheBound(8);
  std::vector<std::string> names;
  {
    vqdbTableCursor catalog(*db, nullptr, nullptr, nullptr, 0);
    for (size_t n = 0; n < 64 && catalog.NextMatch(); ++n) {
      if (catalog.CurrentLength() < 18) continue;
      names.emplace_back(reinterpret_cast<const char*>(catalog.CurrentEntry() + 18), catalog.CurrentLength() - 18);
    }
  }
  const uint8_t keyColumns[] = {0, 1};
  for (const std::string& name : names) {
    auto cursor = db->OpenTableCursor(name, nullptr, keyColumns, 2);
    if (!cursor) continue;
    while (cursor->NextMatch()) cursor->GetColumn(1);
    for (size_t at = 0; at + 8 <= size && at < 64 * 8; at += 64) {
      vqdb::Key key(data + at, data + at + 8);
      if (cursor->Reset() && cursor->Seek(key)) cursor->NextMatch();
    }
    cursor.reset();
    vqdb::Value values[2];
    values[0].i32 = int32_t(size);
    std::string text(size % 3000, 'k');
    values[1].bytes = reinterpret_cast<const uint8_t*>(text.data());
    values[1].length = uint32_t(text.size());
    vqdb::vqdbFieldDescriptor fields[] = {{0, vqdb::kTypeLong, 0}, {1, vqdb::kTypeText, 1}};
    vqdbInsertRecord(*db, name, vqdb::vqdbBuildRecord(fields, 2, values), keyColumns, 2, true);
  }
  for (size_t at = 0; at + 4 <= size && at < 64 * 4; at += 4 * 7) {
    // 64-bit: a file's next row id may be the largest one.
    uint32_t id = uint32_t(vqdb::GetU32(data + at) % (uint64_t(db->PeekNextRowID()) + 1));
    vqdbReadBlob(*db, id);
    vqdbDeleteBlob(*db, id);
  }
  uint8_t bytes[5000] = {};
  uint32_t id;
  if (db->WriteBlob(bytes, sizeof bytes, id)) vqdbReadBlob(*db, id);
  db->Rollback();
  db->Close();
  return 0;
}
