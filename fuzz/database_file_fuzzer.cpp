// Opening and loading database files from hostile bytes: the input is a 4-byte
// big-endian length, that many bytes of database file, then the bytes of a journal
// beside it (none when empty). The file is opened (recovering what the journal or
// the header asks), every page is loaded and every entry's key and columns read,
// then a small transaction is committed and another rolled back. Nothing may read
// outside a buffer, hang or report an internal inconsistency.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Keys.h"
#include "database/engine/MemoryFiles.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

void ReadEverything(vqdbFile& db) {
  const uint8_t keyColumns[2] = {1, 0};
  for (uint32_t n = 0; n < db.PageCount(); ++n) {
    vqdbRecordTracking* page = db.GetPage(n);
    if (!page) continue;
    uint32_t type = vqdb::GetU32(page->Image() + vqdb::kPageType);
    for (vqdb::EntryWalk walk(page->Image()); !walk.AtEnd(); walk.Next()) {
      vqdb::EntryKey(type, walk.Entry(), walk.Length(), keyColumns, type == vqdb::kDataLeaf ? 2 : 0);
      if (type != vqdb::kDataLeaf) continue;
      for (uint8_t id = 0; id < 4; ++id) {
        vqdb::FoundColumn column;
        if (vqdb::vqdbFindColumn(walk.Entry(), walk.Length(), id, column)) vqdb::ColumnValue(column);
      }
    }
    db.ReleasePage(page);
  }
}

// Changes the first page a little: a new root page, and page 0's used bytes
// rewritten as they are.
void Change(vqdbFile& db) {
  db.NewRootPage(vqdb::kDataLeaf);
  if (vqdbRecordTracking* page = db.GetPage(0)) {
    if (db.MarkDirty(page)) vqdb::PutU16(page->Image() + vqdb::kPageUsed, vqdb::GetU16(page->Image() + vqdb::kPageUsed));
    db.ReleasePage(page);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRuntimeErrorAlertHook(AbortOnAlert);
  if (size < 4) return 0;
  size_t length = vqdb::GetU32(data);
  if (length > size - 4) length = size - 4;
  memory_files::MemoryFileSystem fs;
  fs.Put("/f/db", std::vector<uint8_t>(data + 4, data + 4 + length));
  if (size > 4 + length) fs.Put("/f/db-journal", std::vector<uint8_t>(data + 4 + length, data + size));
  vqdbError error;
  auto db = vqdbFile::Open("/f/db", error, fs);
  if (!db) return 0;
  db->SetCacheBound(4);
  ReadEverything(*db);
  Change(*db);
  db->Commit();
  Change(*db);
  db->Rollback();
  ReadEverything(*db);
  db->Close();
  return 0;
}
