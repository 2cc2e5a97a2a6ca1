// Helpers of the engine tests: a database made in a test folder, conditions built
// from their parts, and the rows of a cursor rendered as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/Format.h"

namespace engine_tables {

using namespace vqdb;

inline std::unique_ptr<vqdbConditionNode> Leaf(int32_t op, const std::string& column, const std::string& text = "",
                                               int32_t function = 0) {
  auto node = std::make_unique<vqdbConditionNode>();
  node->op = op;
  node->column = column;
  node->text = text;
  node->function = function;
  return node;
}

inline std::unique_ptr<vqdbConditionNode> Join(int32_t op, std::unique_ptr<vqdbConditionNode> left,
                                               std::unique_ptr<vqdbConditionNode> right) {
  auto node = std::make_unique<vqdbConditionNode>();
  node->op = op;
  node->left = std::move(left);
  node->right = std::move(right);
  return node;
}

// A value as a test reads it: integers and floats in decimal, dates "y-m-d", times
// "h:m:s", booleans "true"/"false", texts and blobs as their bytes, NULL "NULL".
inline std::string Render(const void* data, uint8_t type, int32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  char buffer[64];
  switch (type) {
    case 0: return "NULL";
    case kTypeShort: return std::to_string(*static_cast<const int16_t*>(data));
    case kTypeLong: return std::to_string(*static_cast<const int32_t*>(data));
    case kTypeSingle: snprintf(buffer, sizeof buffer, "%.9g", double(*static_cast<const float*>(data))); return buffer;
    case kTypeDouble: snprintf(buffer, sizeof buffer, "%.17g", *static_cast<const double*>(data)); return buffer;
    case kTypeDate:
    case kTypeTime: {
      const char* separator = type == kTypeDate ? "-" : ":";
      return std::to_string(GetU16(bytes)) + separator + std::to_string(GetU16(bytes + 2)) + separator +
             std::to_string(GetU16(bytes + 4));
    }
    case kTypeBoolean: return *bytes ? "true" : "false";
    default: return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
  }
}

// Every row of the cursor, its values joined by "|".
inline std::vector<std::string> Rows(vqdbCursor& cursor) {
  std::vector<std::string> rows;
  while (vqdbCursorStep(cursor)) {
    std::string row;
    for (size_t i = 0; i < cursor.columns.size(); ++i) {
      const void* data;
      uint8_t type;
      int32_t length;
      vqdbCursorValue(cursor, int32_t(i), &data, &type, &length);
      row += (i ? "|" : "") + Render(data, type, length);
      vqdbCursorRelease(cursor);
    }
    rows.push_back(row);
  }
  return rows;
}

// A column of the cursor's current row, "none" without one.
inline std::string ColumnText(vqdbCursor& cursor, int32_t column) {
  const void* data;
  uint8_t type;
  int32_t length;
  vqdbCursorValue(cursor, column, &data, &type, &length);
  std::string value = data ? Render(data, type, length) : "none";
  vqdbCursorRelease(cursor);
  return value;
}

// The first column of the cursor's current row, "none" without one.
inline std::string FirstColumn(vqdbCursor& cursor) { return ColumnText(cursor, 0); }

inline std::vector<std::string> Select(vqdbDatabase& db, const std::string& table, std::vector<std::string> columns,
                                       std::unique_ptr<vqdbConditionNode> condition = nullptr) {
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, table, columns, std::move(condition));
  EXPECT_TRUE(cursor) << db.LastErrorText();
  return cursor ? Rows(*cursor) : std::vector<std::string>{"no cursor"};
}

// Commits, closes the database and opens its file again.
inline void Reopen(std::unique_ptr<vqdbDatabase>& db, const std::string& path) {
  vqdbCommit(db.get());
  ASSERT_TRUE(db->Close()) << db->LastErrorText();
  db.reset();
  vqdbError error;
  db = vqdbOpenDatabase(path, error);
  ASSERT_TRUE(db) << error.message;
}

inline void Insert(vqdbDatabase& db, const std::string& table, const std::vector<vqdbTextValue>& values) {
  vqdbAddRecord(db, table, values);
  EXPECT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
}

}  // namespace engine_tables
