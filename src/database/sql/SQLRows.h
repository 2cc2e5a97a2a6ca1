// Reading the current row of a RecordSet by column, and deciding a whole
// condition on current rows: the interpreter's part of WHERE, used only where a
// leaf compares two columns or an OR spans tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/sql/SQLConditions.h"

// A value copied out of an engine (the engine's bytes are not kept past releaseValue).
struct CopiedValue {
  uint8_t type = kColumnNull;
  std::string bytes;
  FieldValue View() const {
    return FieldValue{reinterpret_cast<const uint8_t*>(bytes.data()), type, int32_t(bytes.size())};
  }
};

CopiedValue ReadSetColumn(RuntimeObject* set, int32_t column);
// The 0-based column of that name (ignoring case), -1 when there is none.
int32_t FindSetColumn(RuntimeObject* set, const std::string& name);
// The column names of a set, in order.
std::vector<std::string> SetColumnNames(RuntimeObject* set);

// Rows that the interpreter hands out from its own copies (kept for moving
// backwards, sorted, grouped or joined) are no table's rows: an edit or delete
// of one is refused with this error on the database, so it is never taken for
// done while the table stays as it was.
constexpr int32_t kUnchangeableRowError = 201;
void ReportUnchangeableRow(RuntimeObject* database);

// A value as the text that a comparison reads back as the same value: floats
// and doubles with as many digits as that takes (StringValue's 7 and 10 digits
// would lose what tells two close numbers apart), everything else as StringValue.
std::string ComparisonText(const FieldValue& value);

// The set whose current row holds a table's columns (nil when none).
using SQLRowSource = std::function<RuntimeObject*(const std::string& table)>;
bool EvaluateSQLCondition(const SQLConditionNode* node, const SQLRowSource& rows);
