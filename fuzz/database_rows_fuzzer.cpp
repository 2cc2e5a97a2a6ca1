// User tables over hostile database files: the input is a database file. Every
// table is walked, its values read (long values included), rows are updated
// (keys changed too) and deleted through one cursor while a second cursor walks
// the same table, rows are inserted, and the work is committed and rolled back.
// Nothing may read outside a buffer, hang, recurse without bound or report an
// internal inconsistency.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/engine/EngineCursor.h"
#include "database/engine/MemoryFiles.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

// Reads every value of the current row.
void ReadRow(vqdbCursor& cursor) {
  for (size_t i = 0; i < cursor.columns.size(); ++i) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(cursor, int32_t(i), &data, &type, &length);
    volatile uint8_t sink = 0;
    if (data && length > 0) sink = static_cast<const uint8_t*>(data)[length - 1];
    (void)sink;
    vqdbCursorType(cursor, int32_t(i));
    vqdbCursorRelease(cursor);
  }
}

// The input's bytes, handed out a few at a time for the choices below.
struct Choices {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return size ? data[at++ % size] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRuntimeErrorAlertHook(AbortOnAlert);
  memory_files::MemoryFileSystem fs;
  fs.Put("/f/db", std::vector<uint8_t>(data, data + size));
  vqdbError error;
  std::unique_ptr<vqdbFile> file = vqdbFile::Open("/f/db", error, fs);
  if (!file) return 0;
  file->SetCacheBound(8);
  vqdbDatabase db(std::move(file));
  if (!db.LoadTables()) return 0;
  std::vector<std::string> tables;
  if (std::unique_ptr<vqdbCursor> schema = vqdbOpenTableSchema(db)) {
    for (size_t n = 0; n < 16 && vqdbCursorStep(*schema); ++n) {
      const void* name;
      uint8_t type;
      int32_t length;
      vqdbCursorValue(*schema, 0, &name, &type, &length);
      if (name && length >= 0) tables.emplace_back(static_cast<const char*>(name), size_t(length));
    }
  }
  Choices choose{data, size};
  for (const std::string& table : tables) {
    vqdbOpenFieldSchema(db, table);
    std::unique_ptr<vqdbCursor> walker = vqdbOpenTableCursor(db, table, {"*"}, nullptr);
    std::unique_ptr<vqdbCursor> writer = vqdbOpenTableCursor(db, table, {"*"}, nullptr);
    if (!walker || !writer) continue;
    const size_t columns = writer->columns.size();
    for (size_t row = 0; row < 200; ++row) {
      bool walked = vqdbCursorStep(*walker);
      if (walked) ReadRow(*walker);
      bool wrote = vqdbCursorStep(*writer);
      if (!walked && !wrote) break;
      if (!wrote) continue;
      ReadRow(*writer);
      switch (choose.Next() % 6) {
        case 0: vqdbDeleteRow(*writer); break;
        case 1:
        case 2:
          if (columns) {
            // Any column, the key's included: a key change waits for the cursor's end.
            std::vector<vqdbEdit> edits{{int32_t(choose.Next() % columns), std::to_string(choose.Next() * 7), false}};
            if (choose.Next() & 1) edits.push_back({int32_t(choose.Next() % columns), std::string(choose.Next() * 40, 'v'), false});
            vqdbUpdateRow(*writer, edits);
          }
          break;
        case 3: {
          std::vector<vqdbTextValue> values;
          for (size_t i = 0; i < writer->columns.size(); ++i)
            values.push_back({writer->columns[i].name, std::to_string(choose.Next()), false});
          vqdbAddRecord(db, table, values);
          break;
        }
        case 4: vqdbDeleteRow(*walker); break;
        default: break;
      }
      if (choose.Next() % 16 == 0) vqdbUpdateKey(*writer, 0);
      if (choose.Next() % 32 == 0) {
        if (choose.Next() & 1) db.File()->Commit();
        else db.File()->Rollback();
      }
    }
    if (choose.Next() & 1) db.AddTableColumn(table, {"added", vqdb::kTypeLongText, true});
  }
  db.CreateTable("made", {{"id", vqdb::kTypeLong, false}, {"memo", vqdb::kTypeLongText, true}}, {0});
  vqdbAddRecord(db, "made", {{"id", "1", false}, {"memo", std::string(9000, 'm'), false}});
  if (choose.Next() & 1) db.File()->Commit();
  db.File()->Rollback();
  db.Close();
  return 0;
}
