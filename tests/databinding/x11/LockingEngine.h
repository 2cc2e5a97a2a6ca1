// A database engine that locks rows as a server does, for the DataControl's
// tests: a cursor's edit takes the lock of its current row, or answers the lock
// error when another cursor or another user holds it; an update or delete of
// such a row is refused with the same error, and so is a date that is no date.
// Every edit and write answers with its own error (0 when it went through), in
// the engine's last error or, when asked, in the Database object's own error,
// which the engine then never clears; asked to keep its last error, the engine
// leaves it standing until its next refusal. Asked to, it takes dates with a
// month or day of one digit too, storing them in its own form. A commit answers 0, or its own
// error when asked to refuse. The table "people" has the text columns
// name and born; its rows keep their order, new ones go at the end.
//
// The engine serves SQL itself (any SELECT gives every row), with its own
// moves in every direction, or leaves SELECT to the runtime's interpreter,
// which reads the rows through its table cursors.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/EngineInterface.h"

namespace locking_engine {

constexpr int32_t kLockedError = 35;
constexpr int32_t kBadDateError = 22;
constexpr int32_t kCommitError = 40;

struct Row {
  std::string name, born;
  bool lockedByOther = false;  // another user holds it
  int32_t holder = 0;          // the cursor that locked it, 0 none
};

struct Engine {
  std::vector<Row> rows;
  int32_t error = 0;
  std::string message;
  RuntimeObject* reportTo = nullptr;  // when set, refusals go to this Database's own error
  bool keepsLastError = false;        // what went through leaves the last error standing
  bool refusesCommit = false;         // a commit answers kCommitError
  bool ownDateForm = false;           // takes "2001-2-4" too, stored as "2001-02-04"
  int32_t cursors = 0;                // cursors made so far

  void Answer(int32_t code, const char* text) {
    if (reportTo) {
      if (code != 0) VORNDatabaseSetError(reportTo, code, text);
      return;
    }
    if (code == 0 && keepsLastError) return;
    error = code;
    message = text ? text : "";
  }
  // The names of the rows in order, "|" between them.
  std::string Names() const {
    std::string names;
    for (const Row& r : rows) names += (names.empty() ? "" : "|") + r.name;
    return names;
  }
};

struct Cursor {
  Engine* engine;
  int32_t id;
  bool schema = false;  // the field schema: one row per column name
  long at = -1;
  std::string value;
};

inline Engine* E(dbDatabase db) { return static_cast<Engine*>(db); }
inline Cursor* C(dbCursor c) { return static_cast<Cursor*>(c); }
inline const char* const kColumns[] = {"name", "born"};

inline long RowsOf(Cursor* c) { return c->schema ? 2 : long(c->engine->rows.size()); }
inline Row* Current(Cursor* c) {
  return !c->schema && c->at >= 0 && c->at < RowsOf(c) ? &c->engine->rows[size_t(c->at)] : nullptr;
}
// Whether the cursor may change its row; answers the lock error when not.
inline bool Free(Cursor* c, Row* r) {
  if (r->lockedByOther || (r->holder != 0 && r->holder != c->id)) {
    c->engine->Answer(kLockedError, "The row is locked by another user");
    return false;
  }
  return true;
}
inline bool IsDate(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}
// Whether the engine takes the text as a date, put in its own form.
inline bool TakeDate(const Engine& engine, std::string& s) {
  if (IsDate(s) || !engine.ownDateForm) return IsDate(s);
  const size_t first = s.find('-'), second = s.find('-', first + 1);
  if (first != 4 || second == std::string::npos || second - first > 3 || s.size() - second > 3 ||
      s.size() - second < 2 || second - first < 2)
    return false;
  const std::string form = s.substr(0, 5) + (second - first == 2 ? "0" : "") + s.substr(5, second - 4) +
                           (s.size() - second == 2 ? "0" : "") + s.substr(second + 1);
  if (!IsDate(form)) return false;
  s = form;
  return true;
}
inline std::string Text(stringStorage* s) {
  return s ? std::string(stringStorage::CString(s), size_t(stringStorage::Length(s))) : std::string();
}

inline void Release(Cursor* c) {
  for (Row& r : c->engine->rows)
    if (r.holder == c->id) r.holder = 0;
}
inline void CursorClose(dbCursor c) {
  Release(C(c));
  delete C(c);
}
inline int32_t ColumnCount(dbCursor c) { return C(c)->schema ? 1 : 2; }
inline stringStorage* ColumnName(dbCursor c, int32_t i) {
  const char* name = C(c)->schema ? "ColumnName" : kColumns[i & 1];
  return stringStorage::FromBytes(name, uint32_t(strlen(name)), kEncodingASCII);
}
inline int32_t RowCount(dbCursor c) { return int32_t(RowsOf(C(c))); }
inline void ColumnValue(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  Cursor* k = C(c);
  if (k->schema) {
    k->value = k->at >= 0 && k->at < 2 ? kColumns[k->at] : "";
  } else {
    Row* r = Current(k);
    k->value = !r ? "" : i == 0 ? r->name : r->born;
  }
  *data = k->value.data(), *type = kColumnText, *length = int32_t(k->value.size());
}
inline uint8_t NextRow(dbCursor c) {
  if (C(c)->at < RowsOf(C(c))) ++C(c)->at;
  return C(c)->at < RowsOf(C(c)) ? 1 : 0;
}
inline void PrevRow(dbCursor c) {
  if (C(c)->at > 0) --C(c)->at;
}
inline void FirstRow(dbCursor c) { C(c)->at = 0; }
inline void LastRow(dbCursor c) { C(c)->at = RowsOf(C(c)) - 1; }
inline void DeleteRow(dbCursor c) {
  Row* r = Current(C(c));
  if (!r || !Free(C(c), r)) return;
  C(c)->engine->rows.erase(C(c)->engine->rows.begin() + C(c)->at);
  C(c)->engine->Answer(0, nullptr);
}
inline void UpdateRow(dbCursor c, dbEditNode* edits) {
  Row* r = Current(C(c));
  if (!r || !Free(C(c), r)) return;
  std::string born = r->born;
  for (dbEditNode* e = edits; e; e = e->next)
    if (e->column == 1 && !TakeDate(*C(c)->engine, born = Text(e->value)))
      return C(c)->engine->Answer(kBadDateError, "Not a date");
  for (dbEditNode* e = edits; e; e = e->next)
    if (e->column == 0) r->name = Text(e->value);
  r->born = born;
  C(c)->engine->Answer(0, nullptr);
}
inline void Edit(dbCursor c) {
  Row* r = Current(C(c));
  if (!r || !Free(C(c), r)) return;
  Release(C(c));
  r->holder = C(c)->id;
  C(c)->engine->Answer(0, nullptr);
}

inline const VORNdbCursorDefinition kCursor = {
    4,         0,          CursorClose, ColumnCount, ColumnName, RowCount, ColumnValue, nullptr, NextRow,
    DeleteRow, nullptr,    nullptr,     UpdateRow,   Edit,       PrevRow,  FirstRow,    LastRow, nullptr};

inline RuntimeObject* NewCursor(Engine* engine, bool schema) {
  return VORNdbCursorFromDBCursor(new Cursor{engine, ++engine->cursors, schema}, &kCursor);
}
inline RuntimeObject* Select(dbDatabase db, stringStorage*) { return NewCursor(E(db), false); }
inline RuntimeObject* TableCursor(dbDatabase db, stringStorage*, dbColumnListItem**, dbConditionNode*) {
  return NewCursor(E(db), false);
}
inline RuntimeObject* FieldSchema(dbDatabase db, stringStorage*) { return NewCursor(E(db), true); }
inline void AddRecord(dbDatabase db, stringStorage*, dbRecordColumn* columns) {
  Row row;
  for (dbRecordColumn* c = columns; c; c = c->next) (Text(c->name) == "name" ? row.name : row.born) = Text(c->value);
  if (!TakeDate(*E(db), row.born)) return E(db)->Answer(kBadDateError, "Not a date");
  E(db)->rows.push_back(row);
  E(db)->Answer(0, nullptr);
}
inline void Commit(dbDatabase db) {
  if (E(db)->refusesCommit) return E(db)->Answer(kCommitError, "Commit refused");
  E(db)->Answer(0, nullptr);
}
inline int32_t LastErrorCode(dbDatabase db) { return E(db)->error; }
inline stringStorage* LastErrorString(dbDatabase db) {
  const std::string& m = E(db)->message;
  return E(db)->error ? stringStorage::FromBytes(m.data(), uint32_t(m.size()), kEncodingASCII) : nullptr;
}

// With SQL of its own, and without (the interpreter's SELECT over getTableCursor).
inline const VORNdbEngineDefinition kOwnSQL = {
    4,       0,       {},      nullptr,       nullptr,         FieldSchema, Select,  nullptr, nullptr, AddRecord,
    nullptr, nullptr, nullptr, nullptr,       LastErrorCode,   LastErrorString, Commit,  nullptr, nullptr};
inline const VORNdbEngineDefinition kTableCursors = {
    4,       0,           {},      nullptr, nullptr,       FieldSchema,     nullptr, nullptr, nullptr, AddRecord,
    TableCursor, nullptr, nullptr, nullptr, LastErrorCode, LastErrorString, Commit,  nullptr, nullptr};

}  // namespace locking_engine
