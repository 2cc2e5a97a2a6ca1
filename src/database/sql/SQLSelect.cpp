// SELECT: the parser, validation against each table's field schema, and the join
// cursor, a nested loop that asks the engine for one table cursor per table and
// outer row with the part of the condition that the table can decide. ORDER BY
// and GROUP BY put the sorted and grouped results on top.
#include "database/sql/SQLSelect.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ConditionTrees.h"
#include "database/interface/WorkCounts.h"
#include "database/sql/SQLConditions.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLRows.h"
#include "database/sql/SortedResults.h"

namespace {

// A statement holds at most this many sort keys.
constexpr size_t kMaxSortKeys = 32;
// A join holds an open cursor of the engine per table (some kilobytes each):
// a longer FROM list is refused (201) before it can exhaust the memory.
constexpr size_t kMaxJoinTables = 10000;

stringStorage* Storage(const std::string& s) {
  return stringStorage::FromBytes(s.data(), uint32_t(s.size()), kEncodingASCII);
}

struct SQLTableEntry {
  std::string name;  // the alias, else the table name
  std::string tableName;
  RuntimeObject* cursor = nullptr;    // the engine's set for the current outer rows
  RuntimeObject* database = nullptr;  // one reference
};

// A key names a select position, or (pending) a hidden item still to be numbered.
struct PendingKey {
  SQLSortKey key;
  int32_t position = -1;  // 1-based select position as written; -1 for a hidden item
  int32_t hidden = -1;    // index among the hidden items
};

struct JoinState {
  std::vector<SQLSelectItem> items;
  std::vector<SQLTableEntry> tables;
  std::unique_ptr<SQLConditionNode> condition;
  int32_t hiddenCount = 0;
  bool checkRows = false;  // some leaf only the interpreter can decide
  int32_t valueTable = -1;
  int32_t delivered = 0;
  bool ended = false;
  SQLRewind rewind;
  ~JoinState() {
    for (SQLTableEntry& t : tables) {
      if (t.cursor) {
        cursorClose(t.cursor);
        RuntimeUnlockObject(t.cursor);
      }
      if (t.database) RuntimeUnlockObject(t.database);
    }
  }
  // The FROM positions of each table name by its folded name, in FROM order:
  // every lookup costs the same however long the list.
  std::unordered_map<std::string, std::vector<int32_t>> positions;
  int32_t TableIndex(const std::string& name) const {
    auto at = positions.find(FoldedSQLName(name));
    return at == positions.end() ? -1 : at->second.front();
  }
  // Each leaf's tables, resolved once: opening a table looks only at the
  // leaves that concern it, so a join opens each table at the same cost
  // however many tables and comparisons it has. A condition is a chain grouped
  // to the right, leaf junction (rest): nil, met by every row, drops out of an
  // AND and makes an OR met. Up to the first OR each table is given its own
  // leaves joined by AND; from there on (the tail) at most one table, the
  // owner, can be narrowed, and only it walks the tail.
  struct LeafTables {
    const SQLConditionNode* leaf;
    int32_t left, right;  // FROM positions of its columns' tables, -1 for none
    int32_t owner;        // the only table whose rows it can narrow, -1 for none
  };
  std::vector<LeafTables> leaves;             // in the condition's order
  std::vector<int32_t> junctions;             // the junction after each leaf but the last
  bool chain = false;                         // every junction's left side is a leaf
  size_t tailStart = 0;                       // the first leaf followed by OR; leaves.size() for none
  int32_t tailOwner = -1;                     // the table the tail can narrow, -1 for none
  std::vector<bool> ownerInRest;              // per tail leaf i: the owner can be narrowed by leaf i on
  std::vector<size_t> tailNext;               // per tail leaf i: the next one at or after it that matters
  std::vector<std::vector<size_t>> leavesOf;  // per table, its leaves before the tail
  std::vector<std::vector<size_t>> itemsOf;   // per table, the select items it delivers
  void Resolve();
  void ResolveLeaves();
};

void Release(RuntimeObject* set) {
  if (!set) return;
  cursorClose(set);
  RuntimeUnlockObject(set);
}

// ---------------------------------------------------------------------------
// The condition of one table.

const std::string& LeftTableOf(const SQLConditionNode* n) {
  return n->leftQualifier.empty() ? n->leftTable : n->leftQualifier;
}
const std::string& RightTableOf(const SQLConditionNode* n) {
  return n->rightQualifier.empty() ? n->rightTable : n->rightQualifier;
}

// The text and type of a column of an earlier table's current row; false when
// the table has no such column.
bool CurrentText(JoinState& join, int32_t table, const std::string& column, std::string& text, uint8_t& type) {
  RuntimeObject* set = join.tables[size_t(table)].cursor;
  int32_t at = FindSetColumn(set, column);
  if (at < 0) return false;
  CopiedValue v = ReadSetColumn(set, at);
  type = v.type;
  text = ComparisonText(v.View());
  return true;
}

// The leaf of table t's column against the value of an earlier row's column,
// of that type. A number or a Boolean decides how it meets another column,
// whichever side it stands on: the built-in engine is told its kind, and
// compares with it as numbers do (a text column reading its value as a number,
// or as a Boolean against a Boolean; anything against a Single in single
// precision; a Boolean as 1 or 0). Another engine compares by its own
// rules, except with a Single: that leaf does not narrow the table, and the
// interpreter decides every joined row from then on.
dbConditionNode* ColumnLeaf(JoinState& join, int32_t t, int32_t op, int32_t function, const std::string& column,
                            const std::string& text, uint8_t type) {
  const int32_t mode = vqdbNumberModeOf(type);
  if (mode && AsDatabase(join.tables[size_t(t)].database)->engine == &vqdbEngineDefinition)
    return NewEngineLeaf(op, mode, column, &text);
  if (type == kColumnSingle) {
    join.checkRows = true;
    return nullptr;
  }
  return NewEngineLeaf(op, function, column, &text);
}

// The leaf of table t for one comparison, or nil when t's rows are not
// narrowed by it.
dbConditionNode* TableLeaf(JoinState& join, int32_t t, const JoinState::LeafTables& resolved) {
  db_work::SetupStep();
  const SQLConditionNode& w = *resolved.leaf;
  const int32_t left = resolved.left, right = resolved.right;
  std::string text;
  uint8_t type = kColumnNull;
  if (left == t) {
    if (w.valueKind == kSQLNull && w.op <= kConditionNotLike) return NewNeverMetCondition(w.column);
    if (w.valueKind != kSQLColumnReference)
      return NewEngineLeaf(w.op, LiteralFunction(w, AsDatabase(join.tables[size_t(t)].database)->engine), w.column,
                           &w.value);
    if (right < 0 || right >= t || !CurrentText(join, right, w.value, text, type)) return nullptr;
    // Compared with NULL, no row is met.
    if (type == kColumnNull) return NewNeverMetCondition(w.column);
    return ColumnLeaf(join, t, w.op, w.function, w.column, text, type);
  }
  if (w.valueKind == kSQLColumnReference && right == t && left >= 0 && left < t) {
    if (!CurrentText(join, left, w.column, text, type)) return nullptr;
    if (type == kColumnNull) return NewNeverMetCondition(w.value);
    // upper() and lower() name the earlier table's column: they are applied to
    // its value here, and t's column is compared as it is.
    const std::string given = ApplySQLFunction(text, w.function);
    return ColumnLeaf(join, t, MirrorComparison(w.op), kConditionNoFunction, w.value, given, type);
  }
  return nullptr;
}

// The table a leaf can narrow (TableLeaf gives nil for every other): the table
// of its left column, or of a column reference the later of the two tables.
int32_t OwnerOf(const SQLConditionNode& n, int32_t left, int32_t right) {
  if (n.valueKind != kSQLColumnReference) return left;
  return left >= 0 && right >= 0 && left != right ? std::max(left, right) : -1;
}

void JoinState::ResolveLeaves() {
  leavesOf.assign(tables.size(), {});
  chain = true;
  const SQLConditionNode* node = condition.get();
  for (; node; node = node->IsLeaf() ? nullptr : node->right.get()) {
    const SQLConditionNode* leaf = node->IsLeaf() ? node : node->left.get();
    if (!node->IsLeaf()) junctions.push_back(node->op);
    if (!leaf || !leaf->IsLeaf()) {
      chain = false;
      break;
    }
    const int32_t left = TableIndex(LeftTableOf(leaf));
    const int32_t right = leaf->valueKind == kSQLColumnReference ? TableIndex(RightTableOf(leaf)) : -1;
    leaves.push_back({leaf, left, right, OwnerOf(*leaf, left, right)});
  }
  if (!chain || leaves.empty()) return;
  tailStart = leaves.size();
  for (size_t i = 0; i < junctions.size() && tailStart == leaves.size(); ++i)
    if (junctions[i] == kConditionOr) tailStart = i;
  for (size_t i = 0; i < std::min(tailStart, leaves.size()); ++i)
    if (leaves[i].owner >= 0) leavesOf[size_t(leaves[i].owner)].push_back(i);
  if (tailStart == leaves.size()) return;
  // The tail is leaf OR (rest): only the leaf's table can be narrowed by it.
  tailOwner = leaves[tailStart].owner;
  const size_t last = leaves.size() - 1;
  ownerInRest.assign(leaves.size(), false);
  tailNext.assign(leaves.size(), last);
  for (size_t i = last + 1; i-- > tailStart;) {
    const bool own = tailOwner >= 0 && leaves[i].owner == tailOwner;
    if (i == last) {
      ownerInRest[i] = own;
      continue;
    }
    ownerInRest[i] = junctions[i] == kConditionAnd ? own || ownerInRest[i + 1] : own && ownerInRest[i + 1];
    tailNext[i] = own || junctions[i] == kConditionOr ? i : tailNext[i + 1];
  }
  if (!ownerInRest[tailStart]) tailOwner = -1;
}

void JoinState::Resolve() {
  for (size_t i = 0; i < tables.size(); ++i) positions[FoldedSQLName(tables[i].name)].push_back(int32_t(i));
  ResolveLeaves();
  itemsOf.assign(tables.size(), {});
  for (size_t i = 0; i < items.size(); ++i) {
    const SQLSelectItem& item = items[i];
    auto at = positions.find(FoldedSQLName(item.qualifier.empty() ? item.resolvedTable : item.qualifier));
    // COUNT reads no value.
    if (item.kind == kSQLCount || at == positions.end()) continue;
    for (int32_t t : at->second) itemsOf[size_t(t)].push_back(i);
  }
}

// The tail for its owner t: the chain copied from its first OR with the leaves
// of other tables left out of its ANDs; an OR whose side is met is met.
dbConditionNode* BuildTail(JoinState& join, int32_t t) {
  dbConditionNode* tail = nullptr;
  dbConditionNode** hole = &tail;
  const size_t last = join.leaves.size() - 1;
  for (size_t i = join.tailNext[join.tailStart];; i = join.tailNext[i + 1]) {
    const bool own = join.leaves[i].owner == t;
    if (i == last) {
      if (own) *hole = TableLeaf(join, t, join.leaves[i]);
      return tail;
    }
    const bool and_ = join.junctions[i] == kConditionAnd;
    if (!and_ && !join.ownerInRest[i]) return tail;
    dbConditionNode* leaf = own ? TableLeaf(join, t, join.leaves[i]) : nullptr;
    if (!leaf) {
      if (!and_) return tail;
      continue;
    }
    if (and_ && !join.ownerInRest[i + 1]) {
      *hole = leaf;
      return tail;
    }
    *hole = new dbConditionNode{leaf, nullptr, join.junctions[i], 0, nullptr, nullptr};
    hole = &(*hole)->right;
  }
}

// A table's condition: its own leaves before the first OR joined by AND, in
// the condition's order, then the tail when the table owns it.
dbConditionNode* BuildTableCondition(JoinState& join, int32_t t) {
  if (!join.chain) {
    return BuildEngineTree(join.condition.get(), [&join, t](const SQLConditionNode& leaf) {
      const int32_t left = join.TableIndex(LeftTableOf(&leaf));
      const int32_t right = leaf.valueKind == kSQLColumnReference ? join.TableIndex(RightTableOf(&leaf)) : -1;
      return TableLeaf(join, t, {&leaf, left, right, OwnerOf(leaf, left, right)});
    });
  }
  std::vector<dbConditionNode*> own;
  for (size_t at : join.leavesOf[size_t(t)])
    if (dbConditionNode* leaf = TableLeaf(join, t, join.leaves[at])) own.push_back(leaf);
  if (t == join.tailOwner)
    if (dbConditionNode* tail = BuildTail(join, t)) own.push_back(tail);
  dbConditionNode* tree = own.empty() ? nullptr : own.back();
  for (size_t i = own.size(); i > 1; --i)
    tree = new dbConditionNode{own[i - 2], tree, kConditionAnd, 0, nullptr, nullptr};
  return tree;
}

// ---------------------------------------------------------------------------
// The join.

bool OpenTable(JoinState& join, int32_t t) {
  SQLTableEntry& entry = join.tables[size_t(t)];
  DatabaseObject* db = AsDatabase(entry.database);
  if (!db->engine || !db->engine->getTableCursor) return false;
  dbConditionNode* tree = BuildTableCondition(join, t);
  stringStorage* name = Storage(entry.tableName);
  stringStorage* star = Storage("*");
  dbColumnListItem item = {nullptr, star};
  dbColumnListItem* list = &item;
  entry.cursor = db->engine->getTableCursor(db->handle, name, &list, tree);
  FreeConditionTree(tree);
  stringStorage::RemoveReference(name);
  stringStorage::RemoveReference(star);
  if (!entry.cursor) return false;
  std::vector<std::string> names = SetColumnNames(entry.cursor);
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t at : join.itemsOf[size_t(t)]) {
      SQLSelectItem& item = join.items[at];
      if (SameSQLName(item.column, names[i])) {
        item.sourceTable = t;
        item.sourceColumn = int32_t(i);
      }
    }
  return true;
}

void CloseTable(JoinState& join, int32_t t) {
  RuntimeObject* cursor = join.tables[size_t(t)].cursor;
  join.tables[size_t(t)].cursor = nullptr;
  cursorClose(cursor);
  RuntimeUnlockObject(cursor);
}

bool RowMeetsCondition(JoinState& join) {
  if (!join.checkRows) return true;
  return EvaluateSQLCondition(join.condition.get(), [&join](const std::string& table) -> RuntimeObject* {
    int32_t t = join.TableIndex(table);
    return t >= 0 ? join.tables[size_t(t)].cursor : nullptr;
  });
}

// The nested loop, walked without recursion however many tables there are.
// Between calls either no table is open (before the first row) or every table
// is, on the joined row last handed out. A table that comes to its end, or
// cannot be opened, hands the move back to the table before it; the first
// table's end is the join's.
bool AdvanceJoin(JoinState& join) {
  const int32_t count = int32_t(join.tables.size());
  if (count == 0) return false;
  int32_t t = 0;
  while (t < count && join.tables[size_t(t)].cursor) ++t;
  bool move = t == count;  // a row is current: the last table moves on
  if (move) t = count - 1;
  for (;;) {
    RuntimeObject* cursor = join.tables[size_t(t)].cursor;
    bool ended;
    if (move) {
      cursorMoveNext(cursor);
      ended = cursorEOFGetter(cursor, 0) != 0;
      if (ended) CloseTable(join, t);
    } else {
      ended = !OpenTable(join, t);
      if (!ended && cursorEOFGetter(join.tables[size_t(t)].cursor, 0)) {
        CloseTable(join, t);
        ended = true;
      }
    }
    if (ended) {
      if (t == 0) return false;
      --t;
      move = true;
    } else if (t + 1 < count) {
      ++t;  // the next table opens for this row
      move = false;
    } else if (RowMeetsCondition(join)) {
      return true;
    } else {
      move = true;
    }
  }
}

JoinState* Join(dbCursor c) { return static_cast<JoinState*>(c); }

void JoinClose(dbCursor c) { delete Join(c); }
int32_t JoinColumnCount(dbCursor c) { return int32_t(Join(c)->items.size()) - Join(c)->hiddenCount; }
stringStorage* JoinColumnName(dbCursor c, int32_t i) {
  JoinState* j = Join(c);
  if (i < 0 || i >= JoinColumnCount(c)) return nullptr;
  const SQLSelectItem& item = j->items[size_t(i)];
  return Storage(item.qualifier.empty() ? item.column : item.qualifier + "." + item.column);
}
int32_t JoinRowCount(dbCursor c) {
  RuntimeObject* first = Join(c)->tables.empty() ? nullptr : Join(c)->tables[0].cursor;
  return first ? RecordSetRecordCount(first) : 0;
}
void JoinColumnValue(dbCursor c, int32_t i, const void** data, uint8_t* type, int32_t* length) {
  JoinState* j = Join(c);
  *data = nullptr, *type = kColumnNull, *length = 0;
  j->valueTable = -1;
  if (i < 0 || i >= int32_t(j->items.size())) return;
  if (j->rewind.Active()) {
    if (const FieldValue* v = j->rewind.Value(i)) *data = v->data, *type = v->type, *length = v->length;
    return;
  }
  const SQLSelectItem& item = j->items[size_t(i)];
  if (item.sourceTable < 0) return;
  RuntimeObject* set = j->tables[size_t(item.sourceTable)].cursor;
  RecordSetObject* s = set ? AsRecordSet(set) : nullptr;
  if (!s || !s->handle || !s->cursor->columnValue) return;
  s->cursor->columnValue(s->handle, item.sourceColumn, data, type, length);
  j->valueTable = item.sourceTable;
}
void JoinReleaseValue(dbCursor c) {
  JoinState* j = Join(c);
  if (j->valueTable < 0) return;
  RuntimeObject* set = j->tables[size_t(j->valueTable)].cursor;
  j->valueTable = -1;
  if (set && AsRecordSet(set)->handle && AsRecordSet(set)->cursor->releaseValue)
    AsRecordSet(set)->cursor->releaseValue(AsRecordSet(set)->handle);
}
uint8_t JoinNextRow(dbCursor c) {
  JoinState* j = Join(c);
  if (j->rewind.Active()) return j->rewind.Next() ? 1 : 0;
  if (j->ended) return 0;
  if (AdvanceJoin(*j)) {
    ++j->delivered;
    return 1;
  }
  j->ended = true;
  return 0;
}
// Edits reach the table of a single-table result read forwards. A join's rows,
// and the copies served after a backward move, are not the engine's: changing
// them is refused on the database.
RuntimeObject* SingleTable(dbCursor c) {
  JoinState* j = Join(c);
  return j->tables.size() == 1 && !j->rewind.Active() ? j->tables[0].cursor : nullptr;
}
void JoinDeleteRow(dbCursor c) {
  if (RuntimeObject* set = SingleTable(c))
    cursorDeleteRecord(set);
  else
    ReportUnchangeableRow(Join(c)->rewind.database);
}
uint8_t JoinUpdateKey(dbCursor c, int32_t i, const char** name, int32_t* nameLength, const char** condition,
                      int32_t* conditionLength) {
  JoinState* j = Join(c);
  if (j->rewind.Active() || i < 0 || i >= int32_t(j->items.size())) return 0;
  const SQLSelectItem& item = j->items[size_t(i)];
  if (item.sourceTable < 0 || !j->tables[size_t(item.sourceTable)].cursor) return 0;
  return GetColumnUpdateKey(j->tables[size_t(item.sourceTable)].cursor, item.sourceColumn + 1, name, nameLength,
                            condition, conditionLength);
}
// The edits, their columns turned from the select list's into the table's,
// go to the table: with their kinds to the built-in engine, as a list of
// nodes to an engine compiled apart.
void JoinUpdateTypedRow(dbCursor c, const dbTypedEdit* edits, size_t count) {
  JoinState* j = Join(c);
  RuntimeObject* set = SingleTable(c);
  if (!set) return ReportUnchangeableRow(j->rewind.database);
  RecordSetObject* s = AsRecordSet(set);
  if (!s->handle || !s->cursor->updateRow) return;
  std::vector<dbTypedEdit> copies;
  for (size_t i = 0; i < count; ++i) {
    const int32_t column = edits[i].column;
    if (column >= 0 && column < int32_t(j->items.size()) && j->items[size_t(column)].sourceColumn >= 0)
      copies.push_back({j->items[size_t(column)].sourceColumn, edits[i].value, edits[i].kind});
  }
  if (s->cursor == &vqdbCursorDefinition) return vqdbCursorUpdateTypedRow(s->handle, copies.data(), copies.size());
  std::vector<dbEditNode> nodes;
  for (const dbTypedEdit& e : copies) nodes.push_back({nullptr, e.column, e.value});
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
  s->cursor->updateRow(s->handle, nodes.empty() ? nullptr : &nodes[0]);
}
// Through the interface, edits come without kinds: texts.
void JoinUpdateRow(dbCursor c, dbEditNode* edits) {
  std::vector<dbTypedEdit> typed;
  for (dbEditNode* e = edits; e; e = e->next) typed.push_back({e->column, e->value, kColumnText});
  JoinUpdateTypedRow(c, typed.data(), typed.size());
}
void JoinEdit(dbCursor c) {
  RuntimeObject* first = Join(c)->tables.empty() ? nullptr : Join(c)->tables[0].cursor;
  if (first) cursorEdit(first);
}
// The first backward move keeps the result's own rows; the current row stays current.
void StartRewind(JoinState* j) {
  if (j->rewind.Active()) return;
  j->rewind.position = j->ended ? INT32_MAX : j->delivered - 1;
  if (!j->rewind.Ensure()) return;
  j->rewind.position = std::min(j->rewind.position, j->rewind.rows->Count());
  for (size_t t = 0; t < j->tables.size(); ++t)
    if (j->tables[t].cursor) CloseTable(*j, int32_t(t));
}
void JoinPrevRow(dbCursor c) {
  StartRewind(Join(c));
  Join(c)->rewind.Previous();
}
void JoinFirstRow(dbCursor c) {
  StartRewind(Join(c));
  Join(c)->rewind.First();
}
void JoinLastRow(dbCursor c) {
  StartRewind(Join(c));
  Join(c)->rewind.Last();
}
int32_t JoinColumnType(dbCursor c, int32_t i) {
  JoinState* j = Join(c);
  if (i < 0 || i >= int32_t(j->items.size())) return -1;
  const SQLSelectItem& item = j->items[size_t(i)];
  if (item.sourceTable < 0) return -1;
  RuntimeObject* set = j->tables[size_t(item.sourceTable)].cursor;
  return set ? RecordSetColumnType(set, item.sourceColumn) : -1;
}

const VORNdbCursorDefinition kJoinCursor = {
    4,           0,           JoinClose,   JoinColumnCount, JoinColumnName, JoinRowCount,
    JoinColumnValue, JoinReleaseValue, JoinNextRow, JoinDeleteRow, nullptr, JoinUpdateKey,
    JoinUpdateRow, JoinEdit,  JoinPrevRow, JoinFirstRow,   JoinLastRow,    JoinColumnType};

// ---------------------------------------------------------------------------
// Parsing.

struct SelectParse {
  RuntimeObject* database;
  SQLText text;
  SQLError error;
  std::vector<SQLSelectItem> items;
  std::vector<SQLSelectItem> hidden;
  std::vector<SQLTableEntry> tables;
  std::unique_ptr<SQLConditionNode> condition;
  std::vector<PendingKey> keys;
  bool aggregate = false;
  bool grouped = false;
  // The groups' order as written after GROUP BY: its column again, or a select
  // position naming it; nothing else orders groups.
  std::vector<SQLSelectItem> groupOrder;
  int32_t groupOrderPosition = -1;
  std::string Next() { return NextSQLToken(text); }
  // Whether the token last read was the end of the statement.
  bool Ended() const { return SQLTextEnded(text); }
};

// [qualifier "."] column, as a select item, an aggregate's argument or a key.
bool ReadColumn(SelectParse& p, SQLSelectItem& item, const std::string& first, bool allowStar, const char* firstError) {
  if (!(allowStar && first == "*") && !IsSQLIdentifier(first)) return p.error.Set(201, firstError);
  item.column = first;
  if (p.Next() == ".") {
    item.qualifier = first;
    item.column = p.Next();
    if (!(allowStar && item.column == "*") && !IsSQLIdentifier(item.column))
      return p.error.Set(201, "Invalid column name");
  } else {
    PutBackSQLToken(p.text);
  }
  return true;
}

struct FunctionWord {
  const char* word;
  int32_t kind;
};
constexpr FunctionWord kFunctions[] = {{"min", kSQLMin}, {"max", kSQLMax}, {"sum", kSQLSum}, {"avg", kSQLAvg}};

bool ReadSelectList(SelectParse& p) {
  for (;;) {
    SQLSelectItem item;
    std::string t = p.Next();
    if (t != "*" && !IsSQLIdentifier(t)) return p.error.Set(201, "Invalid column/table name");
    std::string k = p.Next();
    if (k == "(") {
      if (SameSQLWord(t, "count")) {
        if (p.Next() != "*") return p.error.Set(201, "Only COUNT(*) supported");
        item.kind = kSQLCount;
        item.column = "*";
      } else {
        for (const FunctionWord& f : kFunctions)
          if (SameSQLWord(t, f.word)) item.kind = f.kind;
        if (item.kind == kSQLPlain) return p.error.Set(201, "Unsupported SELECT function");
        if (!ReadColumn(p, item, p.Next(), false, "Invalid column/table name")) return false;
      }
      if (p.Next() != ")") return p.error.Set(200, "Expected ')'");
      p.aggregate = true;
    } else {
      PutBackSQLToken(p.text);
      if (!ReadColumn(p, item, t, true, "Invalid column/table name")) return false;
    }
    p.items.push_back(item);
    std::string next = p.Next();
    if (SameSQLWord(next, "from")) return true;
    if (next != ",") return p.error.Set(200, "Expecting ','");
  }
}

bool EndsFromList(const SelectParse& p, const std::string& k) {
  return p.Ended() || SameSQLWord(k, "where") || SameSQLWord(k, "order") || SameSQLWord(k, "group");
}

bool ReadFromList(SelectParse& p, std::string& k) {
  for (;;) {
    SQLTableEntry entry;
    entry.tableName = entry.name = p.Next();
    if (entry.tableName.empty()) return p.error.Set(201, "Invalid table name");
    k = p.Next();
    if (!EndsFromList(p, k) && k != ",") {
      if (!IsSQLIdentifier(k)) return p.error.Set(201, "Invalid table name");
      entry.name = k;
      k = p.Next();
      if (!EndsFromList(p, k) && k != ",") return p.error.Set(200, "Expecting ','");
    }
    if (p.tables.size() == kMaxJoinTables)
      return p.error.Set(201, "Too many tables in the FROM list (at most " + std::to_string(kMaxJoinTables) + ")");
    p.tables.push_back(entry);
    if (k != ",") return true;
  }
}

bool AddKey(SelectParse& p, PendingKey key) {
  if (p.keys.size() >= kMaxSortKeys) return p.error.Set(201, "Too many sort keys");
  p.keys.push_back(key);
  return true;
}

// ASC or DESC, when the token is one; k then moves on.
void ReadDirection(SelectParse& p, std::string& k, bool& descending) {
  if (!SameSQLWord(k, "asc") && !SameSQLWord(k, "desc")) return;
  descending = SameSQLWord(k, "desc");
  k = p.Next();
}

bool ReadOrderBy(SelectParse& p, std::string& k) {
  if (!SameSQLWord(p.Next(), "by")) return p.error.Set(200, "Expecting 'BY'");
  for (;;) {
    PendingKey key;
    std::string t = p.Next();
    if (IsSQLNumber(t)) {
      key.position = t.size() > 9 ? INT32_MAX : std::stoi(t);
    } else {
      SQLSelectItem item;
      if (!ReadColumn(p, item, t, false, p.keys.empty() ? "Invalid ORDER BY column" : "Invalid column index"))
        return false;
      key.hidden = int32_t(p.hidden.size());
      p.hidden.push_back(item);
    }
    k = p.Next();
    ReadDirection(p, k, key.key.descending);
    if (!AddKey(p, key)) return false;
    if (k != ",") return true;
  }
}

// GROUP BY column [ASC | DESC] [ORDER BY the same column [ASC | DESC]]; an
// ORDER BY decides the direction alone. HAVING, LIMIT or a misspelt AND would
// otherwise leave every group, and are refused.
bool ReadGroupBy(SelectParse& p) {
  if (!p.keys.empty()) return p.error.Set(201, "ORDER BY can't be used in conjunction with GROUP BY");
  if (!SameSQLWord(p.Next(), "by")) return p.error.Set(200, "Expecting 'BY'");
  SQLSelectItem item;
  if (!ReadColumn(p, item, p.Next(), false, "Invalid GROUP BY column")) return false;
  PendingKey key;
  std::string k = p.Next();
  if (k == ",") return p.error.Set(201, "Only single GROUP BY columns currently supported");
  ReadDirection(p, k, key.key.descending);
  if (SameSQLWord(k, "order")) {
    if (!SameSQLWord(p.Next(), "by")) return p.error.Set(200, "Expecting 'BY'");
    // ORDER BY sets the direction, ascending unless it says otherwise.
    key.key.descending = false;
    std::string t = p.Next();
    if (IsSQLNumber(t)) {
      p.groupOrderPosition = t.size() > 9 ? INT32_MAX : std::stoi(t);
    } else {
      SQLSelectItem order;
      if (!ReadColumn(p, order, t, false, "Invalid ORDER BY column")) return false;
      p.groupOrder.push_back(order);
    }
    k = p.Next();
    ReadDirection(p, k, key.key.descending);
    if (k == ",") return p.error.Set(201, "Only the GROUP BY column can order the groups");
  }
  if (!p.Ended()) return p.error.Set(200, "Expecting the end of the statement");
  key.hidden = int32_t(p.hidden.size());
  p.hidden.push_back(item);
  p.grouped = true;
  return AddKey(p, key);
}

// ---------------------------------------------------------------------------
// Validation.

bool ResolveItem(SelectParse& p, std::vector<SQLSelectItem>& items, const SQLTableEntry& table,
                 const std::string& column) {
  for (size_t i = 0; i < items.size(); ++i) {
    SQLSelectItem& item = items[i];
    // COUNT(*) counts rows and names no column of any table.
    if (item.kind == kSQLCount) {
      item.resolved = true;
      continue;
    }
    if (!item.qualifier.empty() && !SameSQLName(item.qualifier, table.name)) continue;
    if (item.column == "*" && item.kind == kSQLPlain) {
      SQLSelectItem expanded;
      expanded.column = column;
      expanded.qualifier = item.qualifier;
      if (item.qualifier.empty()) expanded.resolvedTable = table.name;
      expanded.resolved = true;
      items.insert(items.begin() + long(i), expanded);
      ++i;
      continue;
    }
    if (!SameSQLName(item.column, column)) {
      continue;
    } else if (item.qualifier.empty() && !item.resolvedTable.empty()) {
      return p.error.Set(205, "Ambiguous column reference: " + item.column);
    }
    item.resolved = true;
    if (item.qualifier.empty()) item.resolvedTable = table.name;
  }
  return true;
}

bool ValidateSQLSelect(SelectParse& p) {
  SQLConditionColumns conditionColumns(p.condition.get());
  for (const SQLTableEntry& table : p.tables) {
    stringStorage* name = Storage(table.tableName);
    RuntimeObject* schema = databaseFieldSchema(p.database, name);
    stringStorage::RemoveReference(name);
    if (!schema) return p.error.Set(202, "Invalid table " + table.tableName);
    std::vector<std::string> columns;
    bool ok = true;
    for (; !cursorEOFGetter(schema, 0); cursorMoveNext(schema)) {
      if (cursorFieldCount(schema, 0) < 1) {
        ok = p.error.Set(203, "Internal validation error");
        break;
      }
      CopiedValue v = ReadSetColumn(schema, 0);
      string text = FieldText(v.View());
      columns.emplace_back(text.CString(), size_t(text.Length()));
    }
    cursorClose(schema);
    RuntimeUnlockObject(schema);
    if (!ok) return false;
    for (const std::string& column : columns) {
      if (!ResolveItem(p, p.items, table, column) || !ResolveItem(p, p.hidden, table, column) ||
          !ResolveItem(p, p.groupOrder, table, column))
        return false;
      conditionColumns.Resolve(table.name, column);
    }
  }
  for (std::vector<SQLSelectItem>* list : {&p.items, &p.hidden, &p.groupOrder}) {
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const SQLSelectItem& i) { return i.column == "*" && i.kind == kSQLPlain; }),
                list->end());
    for (const SQLSelectItem& item : *list)
      if (!item.resolved) return p.error.Set(206, "Unknown column: " + item.column);
  }
  return CheckConditionResolved(p.condition.get(), p.error);
}

const std::string& TableOf(const SQLSelectItem& item) {
  return item.qualifier.empty() ? item.resolvedTable : item.qualifier;
}
bool SameColumn(const SQLSelectItem& a, const SQLSelectItem& b) {
  return a.kind == kSQLPlain && b.kind == kSQLPlain && SameSQLName(a.column, b.column) &&
         SameSQLName(TableOf(a), TableOf(b));
}

// The ORDER BY after GROUP BY names the group column, by name or by position.
bool CheckGroupOrder(SelectParse& p) {
  if (p.groupOrder.empty() && p.groupOrderPosition < 0) return true;
  const SQLSelectItem& group = p.hidden.back();
  const int32_t at = p.groupOrderPosition;
  const SQLSelectItem* order = p.groupOrder.empty() ? nullptr : &p.groupOrder.front();
  if (!order && at >= 1 && at <= int32_t(p.items.size())) order = &p.items[size_t(at - 1)];
  if (!order && at >= 0) return p.error.Set(201, "Invalid column index");
  return SameColumn(*order, group) || p.error.Set(201, "Only the GROUP BY column can order the groups");
}

// Whether some leaf cannot be decided by the engine table by table: a column
// compared with a column of its own table, or an OR over several tables.
bool NeedsRowCheck(const SQLConditionNode* node, bool severalTables) {
  return !condition_trees::VisitNodes(node, [severalTables](const SQLConditionNode& n) {
    const bool check = n.IsLeaf() ? n.valueKind == kSQLColumnReference && SameSQLName(LeftTableOf(&n), RightTableOf(&n))
                                  : n.op == kConditionOr && severalTables;
    return check ? condition_trees::kWalkStop : condition_trees::kWalkOn;
  });
}

RuntimeObject* NewJoinCursor(SelectParse& p, bool showHidden, RuntimeObject* database, stringStorage* sql) {
  auto* join = new JoinState;
  join->items = p.items;
  join->items.insert(join->items.end(), p.hidden.begin(), p.hidden.end());
  join->hiddenCount = showHidden ? 0 : int32_t(p.hidden.size());
  join->tables = p.tables;
  for (SQLTableEntry& t : join->tables) {
    t.database = database;
    RuntimeLockObject(database);
  }
  join->condition = std::move(p.condition);
  join->checkRows = NeedsRowCheck(join->condition.get(), join->tables.size() > 1);
  join->Resolve();
  join->rewind.Set(database, sql);
  return VORNdbCursorFromDBCursor(join, &kJoinCursor);
}

// Per column of the join (the select list, then the hidden columns): the first
// earlier column naming the same column of the same table, whose value it
// repeats in every row; COUNT(*) reads no value and is NULL in every row.
std::vector<int32_t> RepeatedColumns(const std::vector<SQLSelectItem>& items) {
  std::vector<int32_t> sameAs(items.size(), kSQLOwnValue);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == kSQLCount) {
      sameAs[i] = kSQLNullInEveryRow;
      continue;
    }
    for (size_t j = 0; j < i; ++j)
      if (items[j].kind != kSQLCount && SameSQLName(items[j].column, items[i].column) &&
          SameSQLName(TableOf(items[j]), TableOf(items[i]))) {
        sameAs[i] = int32_t(j);
        break;
      }
  }
  return sameAs;
}

}  // namespace

RuntimeObject* InterpretSQLSelect(RuntimeObject* database, stringStorage* sql) {
  if (!database) return nullptr;
  SelectParse p{database, {SQLStatementText(sql)}, {}, {}, {}, {}, {}, {}, false, false, {}, -1};
  auto fail = [&]() -> RuntimeObject* {
    SetSQLError(database, p.error);
    return nullptr;
  };
  if (!SQLTextClosed(p.text.text)) return p.error = UnclosedTextError(), fail();
  if (!SameSQLWord(p.Next(), "select")) return p.error.Set(200, "Expected 'SELECT'"), fail();
  if (!ReadSelectList(p)) return fail();
  std::string k;
  if (!ReadFromList(p, k)) return fail();
  if (SameSQLWord(k, "where")) {
    if (!ParseSQLCondition(p.text, p.condition, p.error)) return fail();
    k = p.Next();
  }
  if (SameSQLWord(k, "order")) {
    if (!ReadOrderBy(p, k)) return fail();
  }
  if (SameSQLWord(k, "group")) {
    if (!ReadGroupBy(p)) return fail();
  } else if (!p.Ended()) {
    // A misspelt AND or keyword must not leave a wider result than was asked for.
    return p.error.Set(200, "Expecting the end of the statement"), fail();
  }
  if (!ValidateSQLSelect(p) || !CheckGroupOrder(p)) return fail();
  const int32_t visible = int32_t(p.items.size());
  std::vector<SQLSortKey> keys;
  for (const PendingKey& key : p.keys) {
    SQLSortKey sort = key.key;
    if (key.hidden >= 0) {
      sort.column = visible + key.hidden;
    } else {
      if (key.position < 1 || key.position > visible) return p.error.Set(201, "Invalid column index"), fail();
      sort.column = key.position - 1;
    }
    keys.push_back(sort);
  }
  const int32_t hiddenCount = int32_t(p.hidden.size());
  std::vector<SQLSelectItem> items = p.items;
  items.insert(items.end(), p.hidden.begin(), p.hidden.end());
  RuntimeObject* result = nullptr;
  if (p.grouped || p.aggregate) {
    RuntimeObject* join = NewJoinCursor(p, true, database, sql);
    RuntimeObject* source = join;
    if (p.grouped) {
      source = NewSortedCursor(join, keys, 0, database, RepeatedColumns(items));
      Release(join);
    }
    // The grouping cursor reads its source as it goes and holds its own reference.
    if (source) result = NewGroupCursor(source, items, p.grouped, keys, hiddenCount, database, sql);
    if (source) RuntimeUnlockObject(source);
  } else if (!keys.empty()) {
    RuntimeObject* join = NewJoinCursor(p, true, database, sql);
    result = NewSortedCursor(join, keys, hiddenCount, database, RepeatedColumns(items));
    Release(join);
  } else {
    result = NewJoinCursor(p, false, database, sql);
  }
  if (result) KeepResultStatement(result, database, sql);
  return result;
}

int32_t SQLResultRowCurrent(RuntimeObject* set) {
  int32_t visible;
  if (IsSortedCursor(set)) return SortedCursorRow(set, &visible) ? 1 : 0;
  if (!set || !AsRecordSet(set)->handle || AsRecordSet(set)->cursor != &kJoinCursor)
    return GroupCursorRowCurrent(set);
  const JoinState* j = Join(AsRecordSet(set)->handle);
  if (j->rewind.Active()) return j->rewind.OnRow() ? 1 : 0;
  return !j->ended && j->delivered > 0 ? 1 : 0;
}

bool SQLResultUpdateRow(RuntimeObject* set, const dbTypedEdit* edits, size_t count) {
  const VORNdbCursorDefinition* cursor = set && AsRecordSet(set)->handle ? AsRecordSet(set)->cursor : nullptr;
  if (cursor == &kJoinCursor) {
    JoinUpdateTypedRow(AsRecordSet(set)->handle, edits, count);
  } else if (cursor == &vqdbCursorDefinition) {
    vqdbCursorUpdateTypedRow(AsRecordSet(set)->handle, edits, count);
  } else {
    return false;
  }
  return true;
}

bool SQLResultStepsBackOverCopies(RuntimeObject* set) {
  if (!set || !AsRecordSet(set)->handle || AsRecordSet(set)->cursor != &kJoinCursor) return false;
  return Join(AsRecordSet(set)->handle)->tables.size() == 1;
}

// The built-in engine's cursor, standing in a table, under the interpreter's
// result of one table; nil for any other set.
static vqdbCursor* OneTableEngineCursor(RuntimeObject* set) {
  if (!SQLResultStepsBackOverCopies(set)) return nullptr;
  RuntimeObject* table = Join(AsRecordSet(set)->handle)->tables[0].cursor;
  if (!table || !AsRecordSet(table)->handle || AsRecordSet(table)->cursor != &vqdbCursorDefinition) return nullptr;
  auto* engine = static_cast<vqdbCursor*>(AsRecordSet(table)->handle);
  return engine->table ? engine : nullptr;
}

SQLStepBack SQLResultStepBack(RuntimeObject* set) {
  vqdbCursor* engine = OneTableEngineCursor(set);
  if (!engine) return SQLStepBack::kNotMade;
  JoinState* j = Join(AsRecordSet(set)->handle);
  if (j->rewind.Active() || j->ended) return SQLStepBack::kNotMade;
  RuntimeObject* table = j->tables[0].cursor;
  // The step meets the rows where they now stand: a key change made through
  // the set goes in first, and rows its walk passed over are met again.
  engine->table->TurnBack();
  DiscardEdits(AsRecordSet(set));
  DiscardEdits(AsRecordSet(table));
  AsRecordSet(table)->eof = 0;
  AsRecordSet(set)->eof = 0;
  for (;;) {
    if (!vqdbCursorStepBack(*engine)) {
      j->delivered = 0;
      return SQLStepBack::kNoRowBefore;
    }
    if (RowMeetsCondition(*j)) break;
  }
  if (j->delivered > 1) --j->delivered;
  if (AsRecordSet(set)->rowNumber > 0) --AsRecordSet(set)->rowNumber;
  return SQLStepBack::kMoved;
}

SQLSeek SQLResultSeekRow(RuntimeObject* set, const std::string& identity) {
  if (identity.empty() || !SQLResultStepsBackOverCopies(set)) return SQLSeek::kNotMade;
  JoinState* j = Join(AsRecordSet(set)->handle);
  if (j->rewind.Active()) return SQLSeek::kNotMade;
  // A walk that ended let go of its table: the table is opened anew.
  if (!j->tables[0].cursor && !OpenTable(*j, 0)) return SQLSeek::kNotMade;
  RuntimeObject* table = j->tables[0].cursor;
  if (!AsRecordSet(table)->handle || AsRecordSet(table)->cursor != &vqdbCursorDefinition) return SQLSeek::kNotMade;
  auto* engine = static_cast<vqdbCursor*>(AsRecordSet(table)->handle);
  DiscardEdits(AsRecordSet(set));
  DiscardEdits(AsRecordSet(table));
  const vqdbSeekAnswer answer = vqdbCursorSeekRow(*engine, vqdb::Key(identity.begin(), identity.end()));
  if (answer == vqdbSeekAnswer::kNotMade) {
    // The walk could not be taken up: the set stands past its end.
    j->ended = true;
    AsRecordSet(set)->eof = 1;
    return SQLSeek::kNotMade;
  }
  j->ended = false;
  AsRecordSet(table)->eof = 0;
  AsRecordSet(set)->eof = 0;
  if (answer == vqdbSeekAnswer::kAbsent) return SQLSeek::kGone;
  const bool inQuery =
      (!engine->condition || vqdbEvaluateCondition(*engine, engine->condition.get())) && RowMeetsCondition(*j);
  return inQuery ? SQLSeek::kOnQueryRow : SQLSeek::kOutOfQuery;
}

vqdbCursor* SQLResultEngineCursor(RuntimeObject* set) { return OneTableEngineCursor(set); }

bool SQLResultOnQueryRow(RuntimeObject* set) {
  vqdbCursor* engine = OneTableEngineCursor(set);
  if (!engine || AsRecordSet(set)->eof || !vqdbCursorOnRow(*engine)) return false;
  const uint8_t* entry = engine->table->CurrentEntry();
  if (!entry || entry[2] != vqdb::kLive) return false;
  if (engine->condition && !vqdbEvaluateCondition(*engine, engine->condition.get())) return false;
  return RowMeetsCondition(*Join(AsRecordSet(set)->handle));
}

void SQLResultFinishChanges(RuntimeObject* set) {
  if (vqdbCursor* engine = OneTableEngineCursor(set)) engine->table->Finish();
}

bool RecordSetEditReachesEngine(RuntimeObject* set) {
  const VORNdbCursorDefinition* cursor = set && AsRecordSet(set)->handle ? AsRecordSet(set)->cursor : nullptr;
  if (cursor != &kJoinCursor) return cursor && cursor->edit;
  JoinState* j = Join(AsRecordSet(set)->handle);
  // The table cursors are the engine's own.
  RuntimeObject* first = j->tables.empty() ? nullptr : j->tables[0].cursor;
  const VORNdbCursorDefinition* table = first && AsRecordSet(first)->handle ? AsRecordSet(first)->cursor : nullptr;
  return table && table->edit;
}
