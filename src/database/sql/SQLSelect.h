// The SELECT interpreter's parts that the sorted and grouped results share.
#pragma once

#include <cstdint>
#include <string>

enum SQLItemKind : int32_t { kSQLPlain = 0, kSQLCount = 1, kSQLAvg = 2, kSQLSum = 3, kSQLMin = 4, kSQLMax = 5 };

struct SQLSelectItem {
  std::string column;  // "*" for all columns
  std::string qualifier;
  std::string resolvedTable;
  int32_t sourceTable = -1;
  int32_t sourceColumn = -1;
  int32_t kind = kSQLPlain;
  bool resolved = false;
};

// The built-in engine's cursor under the interpreter's result of one table,
// standing in its table; nil for any other set or once its walk ended.
struct vqdbCursor;
struct RuntimeObject;
vqdbCursor* SQLResultEngineCursor(RuntimeObject* set);
