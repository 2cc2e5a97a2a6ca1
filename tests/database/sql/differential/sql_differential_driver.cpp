// Runs SQL statements through the interpreter on a fresh built-in database, in
// the environment's locale, and prints every result in a canonical form that
// the differential script compares with SQLite's. Input, one statement a line: "E <sql>" executes,
// "Q <sql>" queries. Output per line: "#<n> <error code>", then "R" lines of
// tab-separated values: N (NULL), I<integer>, D<double>, F<single>, S<text>,
// T<date>, B<boolean>, X<type code> for anything else.
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "files/items/FolderItem.h"
#include "runtime/numbers/NumberTexts.h"

namespace {

std::string Escaped(const char* data, int32_t length) {
  std::string out;
  for (int32_t i = 0; i < length; ++i) {
    char c = data[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Value(const uint8_t* d, uint8_t type, int32_t length) {
  char buffer[64];
  switch (type) {
    case kColumnNull: return "N";
    case kColumnInt16: {
      int16_t v;
      memcpy(&v, d, 2);
      return "I" + std::to_string(v);
    }
    case kColumnInt32: {
      int32_t v;
      memcpy(&v, d, 4);
      return "I" + std::to_string(v);
    }
    case kColumnInt64: {
      int64_t v;
      memcpy(&v, d, 8);
      return "I" + std::to_string(v);
    }
    case kColumnSingle: {
      float v;
      memcpy(&v, d, 4);
      buffer[0] = 'F';
      PointDecimalPrintG(buffer + 1, sizeof buffer - 1, 9, double(v));
      return buffer;
    }
    case kColumnDouble: {
      double v;
      memcpy(&v, d, 8);
      buffer[0] = 'D';
      PointDecimalPrintG(buffer + 1, sizeof buffer - 1, 17, v);
      return buffer;
    }
    case kColumnDate:
      if (length < 6) return "X8";
      snprintf(buffer, sizeof buffer, "T%04d-%02d-%02d", d[0] << 8 | d[1], d[2] << 8 | d[3], d[4] << 8 | d[5]);
      return buffer;
    case kColumnBoolean: return length > 0 && d[0] ? "Btrue" : "Bfalse";
    case kColumnText:
    case kColumnLongText: return "S" + Escaped(reinterpret_cast<const char*>(d), length);
    default: return "X" + std::to_string(type);
  }
}

void PrintRows(RuntimeObject* set) {
  RecordSetObject* s = AsRecordSet(set);
  for (; !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
    std::string line = "R";
    int32_t n = cursorFieldCount(set, 0);
    for (int32_t i = 0; i < n; ++i) {
      const void* data = nullptr;
      uint8_t type = 0;
      int32_t length = 0;
      s->cursor->columnValue(s->handle, i, &data, &type, &length);
      line += (i ? "\t" : " ") + Value(static_cast<const uint8_t*>(data), type, length);
      if (s->cursor->releaseValue) s->cursor->releaseValue(s->handle);
    }
    std::cout << line << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The locale of the environment, as the host takes it: numbers stored and
  // compared must not follow it.
  setlocale(LC_ALL, "");
  InstallSQLInterpreter();
  char folder[] = "/tmp/vq-sql-differential-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  std::string path = std::string(folder) + "/d.vdb";
  RuntimeObject* item = NewFolderItem(string(path.c_str()));
  RuntimeObject* db = newVORNDatabase(item);
  RuntimeUnlockObject(item);
  if (!db) return 2;
  std::string line;
  for (int n = 1; std::getline(std::cin, line); ++n) {
    if (line.size() < 2) continue;
    std::string sql = line.substr(2);
    stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingUTF8);
    RuntimeObject* set = nullptr;
    if (line[0] == 'Q') set = databaseSQLSelect(db, text);
    else databaseSQLExecute(db, text);
    stringStorage::RemoveReference(text);
    std::cout << '#' << n << ' ' << databaseErrorCodeGetter(db, 0) << '\n';
    if (set) {
      PrintRows(set);
      RuntimeUnlockObject(set);
    }
  }
  std::cout.flush();
  databaseClose(db);
  RuntimeUnlockObject(db);
  unlink(path.c_str());
  rmdir(folder);
  (void)argc;
  (void)argv;
  return 0;
}
