// Running SQL through a Database object in tests: statements, the rows of a
// SELECT as "|"-joined texts, and the database's error.
#pragma once

#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"

namespace sql_test_support {

inline std::string Taken(stringStorage* s) {
  std::string text(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return text;
}

inline stringStorage* NewText(const std::string& s) {
  return stringStorage::FromBytes(s.data(), uint32_t(s.size()), kEncodingASCII);
}

// A text held for the length of a scope.
struct Text {
  explicit Text(const std::string& s) : s(NewText(s)) {}
  ~Text() { stringStorage::RemoveReference(s); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  stringStorage* s;
};

inline void Execute(RuntimeObject* db, const std::string& sql) {
  stringStorage* text = NewText(sql);
  databaseSQLExecute(db, text);
  stringStorage::RemoveReference(text);
}

inline RuntimeObject* Query(RuntimeObject* db, const std::string& sql) {
  stringStorage* text = NewText(sql);
  RuntimeObject* set = databaseSQLSelect(db, text);
  stringStorage::RemoveReference(text);
  return set;
}

inline std::string CurrentRow(RuntimeObject* set) {
  std::string row;
  for (int32_t i = 1; i <= cursorFieldCount(set, 0); ++i) {
    RuntimeObject* field = cursorGetFieldByIndex(set, i);
    row += (i > 1 ? "|" : "") + Taken(cursorFieldStringValueGetter(field, 0));
    RuntimeUnlockObject(field);
  }
  return row;
}

// Every row from the current one to EOF; the set is released.
inline std::vector<std::string> Rows(RuntimeObject* set) {
  std::vector<std::string> rows;
  for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) rows.push_back(CurrentRow(set));
  if (set) RuntimeUnlockObject(set);
  return rows;
}

inline std::vector<std::string> Select(RuntimeObject* db, const std::string& sql) { return Rows(Query(db, sql)); }

inline int32_t ErrorCode(RuntimeObject* db) { return databaseErrorCodeGetter(db, 0); }
inline std::string ErrorText(RuntimeObject* db) { return Taken(databaseErrorStringGetter(db, 0)); }

}  // namespace sql_test_support
