// WHERE clauses: parsed into a tree of comparisons joined by AND and OR (equal
// precedence, grouped to the right), resolved against the tables of a
// statement, turned into the engine's condition trees, and evaluated here only
// where the engine cannot decide a leaf (a column compared with another column).
// Every walk over a tree is free of recursion (see ConditionTrees.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/classes/FieldValues.h"
#include "database/interface/EngineInterface.h"
#include "database/sql/SQLTokenizer.h"

// The first error of a statement: its code and text, set on the database.
struct SQLError {
  int32_t code = 0;
  std::string message;
  bool Set(int32_t c, const std::string& m) {
    code = c;
    message = m;
    return false;
  }
};
void SetSQLError(RuntimeObject* database, const SQLError& error);
// The error of a statement with a literal or bracketed name left open.
SQLError UnclosedTextError();

// A bare NULL compares with nothing: no row meets "= NULL" or "<> NULL".
enum SQLValueKind : int32_t { kSQLLiteral = 0, kSQLColumnReference = 1, kSQLNull = 2 };

struct SQLConditionNode {
  std::unique_ptr<SQLConditionNode> left, right;  // AND and OR only
  int32_t op = 0;                                 // a ConditionOperator
  int32_t function = 0;                           // a ConditionFunction
  std::string column;
  int32_t valueKind = kSQLLiteral;
  std::string value;           // the literal without quotes, or the right-hand column
  std::string leftQualifier;   // as written
  std::string leftTable;       // found by resolution
  std::string rightQualifier;  // as written
  std::string rightTable;      // found by resolution (or the qualifier)
  bool truth = false;          // the value is TRUE or FALSE written bare
  bool resolved = false;
  bool rightResolved = false;
  bool leftAmbiguous = false;  // an unqualified column that several tables have
  bool rightAmbiguous = false;
  bool IsLeaf() const { return op != kConditionAnd && op != kConditionOr; }
  SQLConditionNode() = default;
  SQLConditionNode(const SQLConditionNode&) = delete;
  SQLConditionNode& operator=(const SQLConditionNode&) = delete;
  ~SQLConditionNode();
};

// The most comparisons a condition holds: each costs a few hundred bytes in the
// parsed tree and in every copy for the engine, so a longer one is refused
// (201) before it can exhaust the memory.
constexpr size_t kMaxConditionComparisons = 200000;

bool ParseSQLPredicate(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error);
bool ParseSQLCondition(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error);

// Marks the leaves whose left column is this column of this table (ambiguous
// when an unqualified one is already someone else's), and the right-hand
// identifiers that name it. The errors wait for CheckConditionResolved, so that
// they name the first column of the condition whatever order the tables'
// columns come in.
bool ResolveConditionColumns(SQLConditionNode* node, const std::string& table, const std::string& column,
                             SQLError& error);
// The same for many columns of many tables, each finding at once the sides of
// leaves that name it (left-hand or right-hand): the sides are indexed once,
// a qualified one by its table and column, so that a column of one table
// never walks the leaves of the others. An unqualified side leaves the index
// once it is ambiguous (an error whatever else it names).
class SQLConditionColumns {
 public:
  explicit SQLConditionColumns(SQLConditionNode* node);
  void Resolve(const std::string& table, const std::string& column);

 private:
  struct Side {
    SQLConditionNode* leaf;
    bool right;
  };
  std::unordered_map<std::string, std::vector<Side>> m_sides;  // by folded qualifier and name
};
// At the first leaf, left to right, that has one: 205 for an ambiguous column,
// 206 for a left column no table has, or a qualified right-hand column no table
// has; an unqualified right-hand identifier that names no column becomes a literal.
bool CheckConditionResolved(SQLConditionNode* node, SQLError& error);

// The engine's tree for UPDATE and DELETE: column references (to columns of the
// same table, decided by the interpreter) become nil, which the engine takes as met.
dbConditionNode* CopyConditionForEngine(const SQLConditionNode* node, const VORNdbEngineDefinition* engine);
// The function of a literal leaf for that engine: the built-in engine is told a
// bare TRUE or FALSE is a truth, which its number columns meet as 1 or 0.
int32_t LiteralFunction(const SQLConditionNode& leaf, const VORNdbEngineDefinition* engine);
// The engine's tree with the same AND and OR nodes, each leaf made by leaf (nil
// for a leaf the engine is not to decide).
dbConditionNode* BuildEngineTree(const SQLConditionNode* node,
                                 const std::function<dbConditionNode*(const SQLConditionNode& leaf)>& leaf);
dbConditionNode* NewEngineLeaf(int32_t op, int32_t function, const std::string& column, const std::string* value);
// A tree no row meets: the column both NULL and not NULL.
dbConditionNode* NewNeverMetCondition(const std::string& column);
void FreeConditionTree(dbConditionNode* tree);
int32_t MirrorComparison(int32_t op);
bool HasColumnReference(const SQLConditionNode* node);

// One leaf decided with the engine's comparison rules: the stored value by its
// type code against a text (nil when the other side is NULL, which meets nothing
// but IS NOT NULL's own checks). against is the type code of the value the
// text was written from (kColumnNull for a literal): a number decides how it
// meets another column, whichever side it stands on; with a Single on either
// side, in single precision.
bool EvaluateSQLComparison(const FieldValue& stored, int32_t op, int32_t function, const std::string* text,
                           uint8_t against = kColumnNull);
// A text with upper() or lower() applied (unchanged without a function).
std::string ApplySQLFunction(const std::string& text, int32_t function);
