// Current rows of record sets, and conditions decided on them.
#include "database/sql/SQLRows.h"

#include <cstring>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineCursor.h"
#include "database/interface/ConditionTrees.h"
#include "runtime/strings/UStr.h"

// Copies column values out of a set's current row and decides a whole condition tree on them.
// EvaluateSQLCondition asks its row source for the set of each leaf's table, finds the column by
// name, copies its value and passes both sides to EvaluateSQLComparison, the right one as text.
// Nothing is kept between calls, so each leaf evaluated looks its columns up again by name.
void ReportUnchangeableRow(RuntimeObject* database) {
  if (database)
    VORNDatabaseSetError(database, kUnchangeableRowError,
                         "The current row is a copy made by the query and cannot be changed or deleted");
}

// A negative column, a missing set or one past its end gives the default NULL value, so the -1 of
// FindSetColumn can be passed straight in.
CopiedValue ReadSetColumn(RuntimeObject* set, int32_t column) {
  CopiedValue out;
  if (column < 0) return out;
  RecordSetObject* s = set ? AsRecordSet(set) : nullptr;
  if (!s || !s->handle || !s->cursor || !s->cursor->columnValue || s->eof) return out;
  const void* data = nullptr;
  uint8_t type = 0;
  int32_t length = 0;
  s->cursor->columnValue(s->handle, column, &data, &type, &length);
  out.type = type;
  // The bytes must be copied before releaseValue below; an empty value keeps its type, which tells
  // it from NULL.
  if (data && length > 0) out.bytes.assign(static_cast<const char*>(data), size_t(length));
  if (s->cursor->releaseValue) s->cursor->releaseValue(s->handle);
  return out;
}

std::vector<std::string> SetColumnNames(RuntimeObject* set) {
  std::vector<std::string> names;
  int32_t count = cursorFieldCount(set, 0);
  for (int32_t i = 0; i < count; ++i) {
    string name = string::Adopt(ColumnNameOf(set, i));
    names.emplace_back(name.CString(), size_t(name.Length()));
  }
  return names;
}

int32_t FindSetColumn(RuntimeObject* set, const std::string& name) {
  std::vector<std::string> names = SetColumnNames(set);
  // With duplicate names the first column wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (ustrcasecmpASCII(names[i].c_str(), name.c_str()) == 0) return int32_t(i);
  return -1;
}

std::string ComparisonText(const FieldValue& value) {
  float single = 0;
  double number = 0;
  // A value shorter than its type is not read as a number but falls through to FieldText.
  if (value.type == kColumnSingle && value.data && value.length >= int32_t(sizeof single)) {
    memcpy(&single, value.data, sizeof single);
    return vqdbNumberText(single);
  }
  if (value.type == kColumnDouble && value.data && value.length >= int32_t(sizeof number)) {
    memcpy(&number, value.data, sizeof number);
    return vqdbNumberText(number);
  }
  string text = FieldText(value);
  return std::string(text.CString(), size_t(text.Length()));
}

bool EvaluateSQLCondition(const SQLConditionNode* node, const SQLRowSource& rows) {
  return condition_trees::EvaluateTree(node, [&rows](const SQLConditionNode& leaf) {
    RuntimeObject* leftSet = rows(leaf.leftTable);
    CopiedValue left = ReadSetColumn(leftSet, FindSetColumn(leftSet, leaf.column));
    if (leaf.valueKind == kSQLNull) return EvaluateSQLComparison(left.View(), leaf.op, leaf.function, nullptr);
    if (leaf.valueKind == kSQLLiteral) {
      // A bare TRUE or FALSE meets a number as the 1 or 0 a truth writes.
      const bool number = vqdbNumberModeOf(left.type) != 0 && left.type != kColumnBoolean;
      // For example, an integer column against a bare TRUE is compared with kColumnBoolean; a text
      // column, or one under upper(), gets kColumnNull, as for any other literal.
      const uint8_t against = leaf.truth && leaf.function == kConditionNoFunction && number ? kColumnBoolean : kColumnNull;
      return EvaluateSQLComparison(left.View(), leaf.op, leaf.function, &leaf.value, against);
    }
    RuntimeObject* rightSet = rows(leaf.rightTable);
    CopiedValue right = ReadSetColumn(rightSet, FindSetColumn(rightSet, leaf.value));
    // A NULL on the right takes the same path as a written NULL, not that of an empty text.
    if (right.type == kColumnNull) return EvaluateSQLComparison(left.View(), leaf.op, leaf.function, nullptr);
    const std::string given = ComparisonText(right.View());
    return EvaluateSQLComparison(left.View(), leaf.op, leaf.function, &given, right.type);
  });
}
