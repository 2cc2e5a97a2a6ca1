// WHERE clauses: the predicate and condition parsers, column resolution, the
// engine's condition trees, and the comparison of a stored value with a text
// for the leaves that only the interpreter can decide.
#include "database/sql/SQLConditions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "database/engine/ComparisonOrders.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/Keys.h"
#include "database/engine/TextCase.h"
#include "database/engine/UserTables.h"
#include "database/interface/ConditionTrees.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/text/TextEntryPoints.h"

// Turns the text of a WHERE clause into a tree of comparisons, binds the names in it to tables,
// and produces either an engine condition tree or a direct answer for one stored value. The order
// matters: parse, resolve with every column of every table, then check, because only the check
// reports errors and turns bare words that name no column into literals. Building an engine tree
// earlier would take such words for column references. Resolution writes its findings into the
// leaves themselves, which the later steps read. Failures travel as a false result with the code
// and message in SQLError.
void SetSQLError(RuntimeObject* database, const SQLError& error) {
  VORNDatabaseSetError(database, error.code, error.message.c_str());
}

SQLError UnclosedTextError() {
  SQLError error;
  error.Set(200, "A quoted text or bracketed name is not closed");
  return error;
}

namespace {

struct OperatorWord {
  const char* word;
  int32_t op;
};
// A whole token is matched against each word, so "<" standing before "<=" cannot take the longer
// operator's place.
constexpr OperatorWord kOperators[] = {{"<", kConditionLess},     {"<=", kConditionLessOrEqual},
                                       {"=", kConditionEqual},    {">=", kConditionGreaterOrEqual},
                                       {">", kConditionGreater},  {"<>", kConditionNotEqual},
                                       {"LIKE", kConditionLike}};

// The caller has already read o. More tokens are taken from text only after NOT, which needs LIKE,
// and after IS, which needs NULL or NOT NULL.
bool ReadOperator(SQLText& text, const std::string& o, int32_t& op, SQLError& error) {
  // The comma makes the result true whatever the operator's number. kConditionEqual is 0, so
  // returning the assignment alone would report "=" as a failure.
  for (const OperatorWord& w : kOperators)
    if (SameSQLWord(o, w.word)) return op = w.op, true;
  if (SameSQLWord(o, "NOT")) {
    std::string like = NextSQLToken(text);
    if (!SameSQLWord(like, "LIKE")) return error.Set(201, "Invalid operator " + like);
    return op = kConditionNotLike, true;
  }
  if (SameSQLWord(o, "IS")) {
    std::string k = NextSQLToken(text);
    if (SameSQLWord(k, "NULL")) return op = kConditionIsNull, true;
    if (!SameSQLWord(k, "NOT")) return error.Set(201, "Invalid operator " + k);
    if (!SameSQLWord(NextSQLToken(text), "NULL")) return error.Set(201, "Invalid operator NOT");
    return op = kConditionIsNotNull, true;
  }
  return error.Set(201, "Invalid operator " + o);
}

}  // namespace

// Reads one comparison: an optional upper() or lower() around the column, an optional qualifier,
// the operator and its value. out is filled only on success; on failure the tokens read so far
// stay consumed.
bool ParseSQLPredicate(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error) {
  auto node = std::make_unique<SQLConditionNode>();
  std::string t = NextSQLToken(text);
  // Tested before the token is taken as a column, so a token matching upper or lower starts a
  // function call and must be followed by a parenthesis.
  if (SameSQLWord(t, "upper") || SameSQLWord(t, "lower")) {
    node->function = SameSQLWord(t, "upper") ? kConditionUpper : kConditionLower;
    if (NextSQLToken(text) != "(") return error.Set(200, "Expected '('");
    t = NextSQLToken(text);
    if (NextSQLToken(text) != ")") return error.Set(200, "Expected ')'");
  }
  if (!IsSQLIdentifier(t)) return error.Set(201, "Invalid column/table identifier");
  node->column = t;
  std::string o = NextSQLToken(text);
  // The first name turns out to be a qualifier: "t.a = 1" first stores t as the column, then moves
  // it to leftQualifier and stores a instead.
  if (o == ".") {
    node->leftQualifier = t;
    node->column = NextSQLToken(text);
    if (!IsSQLIdentifier(node->column)) return error.Set(201, "Invalid column/table identifier");
    o = NextSQLToken(text);
  }
  if (!ReadOperator(text, o, node->op, error)) return false;
  // Operators up to kConditionNotLike take a value. IS NULL and IS NOT NULL are already complete
  // here.
  if (node->op <= kConditionNotLike) {
    std::string v = NextSQLToken(text);
    // Neither the end of the text nor the empty bracketed name is a value.
    if (v.empty())
      return SQLTextEnded(text) ? error.Set(200, "Expecting a value") : error.Set(201, "Invalid column/table identifier");
    if (SQLTokenIsSymbol(text)) return error.Set(201, "Invalid value " + v);
    // A quoted value stays a literal with truth false, so 'TRUE' and 'NULL' are plain texts,
    // unlike the same words written bare.
    if (IsSQLQuoted(v)) {
      node->value = SQLUnquoted(v);
    } else if (node->op == kConditionLike || node->op == kConditionNotLike) {
      return error.Set(201, "Quotes expected after LIKE operation");
    } else {
      node->value = v;
      // A bare TRUE or FALSE can still become a column candidate below; truth keeps the fact for
      // LiteralFunction if no column has that name.
      node->truth = SameSQLWord(v, "TRUE") || SameSQLWord(v, "FALSE");
      if (SameSQLWord(v, "NULL")) {
        node->valueKind = kSQLNull;
      } else if (IsSQLIdentifier(v)) {
        // A candidate: it compares as a column when a table has one of that name.
        node->valueKind = kSQLColumnReference;
        // Looks one token ahead for a qualified name. Any other token belongs to what follows the
        // predicate and is put back.
        if (NextSQLToken(text) == ".") {
          node->rightQualifier = v;
          node->value = NextSQLToken(text);
          if (!IsSQLIdentifier(node->value)) return error.Set(201, "Invalid column/table identifier");
        } else {
          PutBackSQLToken(text);
        }
      }
    }
  }
  out = std::move(node);
  return true;
}

// Predicates joined by AND and OR group to the right: each junction holds its
// predicate on the left and the rest of the chain on the right. The chain is
// built from its head down, however long it is.
bool ParseSQLCondition(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error) {
  // head owns the whole chain while it is being built, so an early return frees it and leaves out
  // untouched.
  std::unique_ptr<SQLConditionNode> head;
  // rest points at the empty slot where the next piece goes: first head, later the right side of
  // the newest junction. "a = 1 AND b = 2 OR c = 3" becomes AND(a, OR(b, c)), so the OR is decided
  // first.
  std::unique_ptr<SQLConditionNode>* rest = &head;
  for (size_t comparisons = 1;; ++comparisons) {
    // Checked before parsing, so the comparison one past the limit is refused without building its
    // node.
    if (comparisons > kMaxConditionComparisons)
      return error.Set(201, "Too many comparisons in the condition (at most " +
                                std::to_string(kMaxConditionComparisons) + ")");
    std::unique_ptr<SQLConditionNode> predicate;
    if (!ParseSQLPredicate(text, predicate, error)) return false;
    std::string t = NextSQLToken(text);
    if (!SameSQLWord(t, "and") && !SameSQLWord(t, "or")) {
      // The token ending the condition is left for the caller, which goes on parsing the statement
      // from there.
      PutBackSQLToken(text);
      *rest = std::move(predicate);
      out = std::move(head);
      return true;
    }
    auto node = std::make_unique<SQLConditionNode>();
    node->op = SameSQLWord(t, "and") ? kConditionAnd : kConditionOr;
    node->left = std::move(predicate);
    *rest = std::move(node);
    // Must follow the move into *rest, since it steps into the junction just stored there.
    rest = &(*rest)->right;
  }
}

// The default destruction of the unique_ptr children would recurse once per junction, and a long
// right-hand chain could exhaust the stack.
SQLConditionNode::~SQLConditionNode() { condition_trees::DismantleChildren(*this); }

namespace {

// Calls each for every leaf, left to right, until it answers false.
template <typename Node, typename Each>
bool EachLeaf(Node* node, Each each) {
  // Junctions are passed over, so the callbacks see comparisons only. The callers use the result
  // to learn whether the walk ran to its end.
  return condition_trees::VisitNodes(node, [&](Node& n) {
    if (!n.IsLeaf()) return condition_trees::kWalkOn;
    return each(n) ? condition_trees::kWalkOn : condition_trees::kWalkStop;
  });
}

// Expects each column of each table once. A qualified leaf needs both names to match and is never
// marked ambiguous here.
void ResolveLeft(SQLConditionNode& leaf, const std::string& table, const std::string& column) {
  if (!leaf.leftQualifier.empty()) {
    if (SameSQLName(leaf.leftQualifier, table) && SameSQLName(leaf.column, column)) {
      leaf.resolved = true;
      leaf.leftTable = table;
    }
  } else if (SameSQLName(leaf.column, column)) {
    // A table already recorded means an earlier match: with id in both a and b, the second call
    // sets the flag. A repeated call for the same column would do so too.
    if (!leaf.leftTable.empty()) leaf.leftAmbiguous = true;
    leaf.leftTable = table;
    leaf.resolved = true;
  }
}

void ResolveRight(SQLConditionNode& leaf, const std::string& table, const std::string& column) {
  // Quoted values and NULL are not column references, so they can never bind to a column that
  // happens to have the same name.
  if (leaf.valueKind == kSQLColumnReference && SameSQLName(leaf.value, column)) {
    if (!leaf.rightQualifier.empty()) {
      if (SameSQLName(leaf.rightQualifier, table)) leaf.rightResolved = true, leaf.rightTable = table;
    } else {
      if (!leaf.rightTable.empty()) leaf.rightAmbiguous = true;
      leaf.rightTable = table;
      leaf.rightResolved = true;
    }
  }
}

void ResolveLeaf(SQLConditionNode& leaf, const std::string& table, const std::string& column) {
  ResolveLeft(leaf, table, column);
  ResolveRight(leaf, table, column);
}

// The index key of a side: its folded qualifier (empty for none) and name.
std::string SideKey(const std::string& qualifier, const std::string& name) {
  // The zero character keeps the two parts apart: without it, qualifier "ab" with name "c" and
  // qualifier "a" with name "bc" would share a key.
  return FoldedSQLName(qualifier) + '\0' + FoldedSQLName(name);
}

}  // namespace

// Visits every leaf for each column, so the cost is leaves times columns. SQLConditionColumns
// gives the same marks through an index.
bool ResolveConditionColumns(SQLConditionNode* node, const std::string& table, const std::string& column,
                             SQLError&) {
  return EachLeaf(node, [&](SQLConditionNode& leaf) {
    ResolveLeaf(leaf, table, column);
    return true;
  });
}

// The index keeps plain pointers to the leaves, so the tree must outlive it. A leaf comparing two
// columns is entered twice, once for each side.
SQLConditionColumns::SQLConditionColumns(SQLConditionNode* node) {
  EachLeaf(node, [this](SQLConditionNode& leaf) {
    m_sides[SideKey(leaf.leftQualifier, leaf.column)].push_back({&leaf, false});
    if (leaf.valueKind == kSQLColumnReference) m_sides[SideKey(leaf.rightQualifier, leaf.value)].push_back({&leaf, true});
    return true;
  });
}

void SQLConditionColumns::Resolve(const std::string& table, const std::string& column) {
  // A column can be named in two ways, so two keys are looked up: "t.a" under its table, and "a"
  // under the empty qualifier.
  auto qualified = m_sides.find(SideKey(table, column));
  if (qualified != m_sides.end())
    for (const Side& side : qualified->second)
      (side.right ? ResolveRight : ResolveLeft)(*side.leaf, table, column);
  auto unqualified = m_sides.find(SideKey(std::string(), column));
  if (unqualified == m_sides.end()) return;
  std::vector<Side>& sides = unqualified->second;
  for (size_t i = 0; i < sides.size();) {
    SQLConditionNode& leaf = *sides[i].leaf;
    (sides[i].right ? ResolveRight : ResolveLeft)(leaf, table, column);
    // One further match settles the error, so the side is dropped and later tables with the same
    // column do not visit it again.
    if (sides[i].right ? leaf.rightAmbiguous : leaf.leftAmbiguous) {
      // The last side fills the gap and i stays put, so that side is handled next. The order of
      // sides may change because CheckConditionResolved walks the tree, not the index.
      sides[i] = sides.back();
      sides.pop_back();
    } else {
      ++i;
    }
  }
}

// Run this once all columns have been resolved; a column offered later would find its bare word
// already turned into a literal.
bool CheckConditionResolved(SQLConditionNode* node, SQLError& error) {
  return EachLeaf(node, [&](SQLConditionNode& leaf) {
    // Ambiguity is tested first because an ambiguous leaf is also marked resolved.
    if (leaf.leftAmbiguous) return error.Set(205, "Ambiguous column reference: " + leaf.column);
    if (!leaf.resolved) return error.Set(206, "Unknown column: " + leaf.column);
    if (leaf.rightAmbiguous) return error.Set(205, "Ambiguous column reference: " + leaf.value);
    if (leaf.valueKind == kSQLColumnReference && !leaf.rightResolved) {
      if (!leaf.rightQualifier.empty()) return error.Set(206, "Unknown column: " + leaf.value);
      leaf.valueKind = kSQLLiteral;  // a bare word naming no column: its own text
    }
    return true;
  });
}

namespace {

stringStorage* Storage(const std::string& s) {
  return stringStorage::FromBytes(s.data(), uint32_t(s.size()), kEncodingASCII);
}

}  // namespace

dbConditionNode* NewEngineLeaf(int32_t op, int32_t function, const std::string& column, const std::string* value) {
  auto* leaf = new dbConditionNode{nullptr, nullptr, op, function, Storage(column), nullptr};
  // The value stays null for IS NULL and IS NOT NULL, even when the caller passes a text, as
  // CopyConditionForEngine does for every leaf.
  if (value && op <= kConditionNotLike) leaf->value = Storage(*value);
  return leaf;
}

dbConditionNode* NewNeverMetCondition(const std::string& column) {
  return new dbConditionNode{NewEngineLeaf(kConditionIsNull, 0, column, nullptr),
                             NewEngineLeaf(kConditionIsNotNull, 0, column, nullptr), kConditionAnd, 0, nullptr,
                             nullptr};
}

// The callback may answer with nil or with a small tree of its own, such as the one from
// NewNeverMetCondition.
dbConditionNode* BuildEngineTree(const SQLConditionNode* node,
                                 const std::function<dbConditionNode*(const SQLConditionNode& leaf)>& leaf) {
  return condition_trees::CopyTree<dbConditionNode*>(node, [&](const SQLConditionNode& n) -> dbConditionNode* {
    if (n.IsLeaf()) return leaf(n);
    return new dbConditionNode{nullptr, nullptr, n.op, n.function, nullptr, nullptr};
  });
}

int32_t LiteralFunction(const SQLConditionNode& leaf, const VORNdbEngineDefinition* engine) {
  // Only the plain comparisons, from "=" to "<>", carry the truth mark. With upper(), lower() or
  // LIKE the word is compared as text.
  const bool truth = leaf.truth && leaf.function == kConditionNoFunction && leaf.op <= kConditionNotEqual;
  return truth && engine == &vqdbEngineDefinition ? int32_t(kvqdbTruth) : leaf.function;
}

// Needs a checked condition: a bare word still marked as a column reference would become nil and
// count as met. As nil is met, "a = 1 OR b = c" lets every row through, and the caller must still
// decide such rows itself.
dbConditionNode* CopyConditionForEngine(const SQLConditionNode* node, const VORNdbEngineDefinition* engine) {
  return BuildEngineTree(node, [engine](const SQLConditionNode& leaf) -> dbConditionNode* {
    if (leaf.valueKind == kSQLColumnReference) return nullptr;
    if (leaf.valueKind == kSQLNull && leaf.op <= kConditionNotLike) return NewNeverMetCondition(leaf.column);
    return NewEngineLeaf(leaf.op, LiteralFunction(leaf, engine), leaf.column, &leaf.value);
  });
}

// Accepts a null tree. Pending nodes are kept in a vector instead of on the call stack, and the
// children are saved before their parent is deleted.
void FreeConditionTree(dbConditionNode* tree) {
  std::vector<dbConditionNode*> pending;
  if (tree) pending.push_back(tree);
  while (!pending.empty()) {
    dbConditionNode* node = pending.back();
    pending.pop_back();
    if (node->left) pending.push_back(node->left);
    if (node->right) pending.push_back(node->right);
    stringStorage::RemoveReference(node->column);
    stringStorage::RemoveReference(node->value);
    delete node;
  }
}

// For swapping the two sides: "a < b" is the same as "b > a". Equal and not equal read the same
// both ways and come back unchanged.
int32_t MirrorComparison(int32_t op) {
  switch (op) {
    case kConditionLess: return kConditionGreater;
    case kConditionGreater: return kConditionLess;
    case kConditionLessOrEqual: return kConditionGreaterOrEqual;
    case kConditionGreaterOrEqual: return kConditionLessOrEqual;
    default: return op;
  }
}

bool HasColumnReference(const SQLConditionNode* node) {
  // The walk stops at the first column reference, and an unfinished walk is the sign that there is
  // one.
  return !EachLeaf(node, [](const SQLConditionNode& leaf) { return leaf.valueKind != kSQLColumnReference; });
}

// The engine's rules (see the built-in engine's conditions), over the interface's
// type codes: numbers against the number the whole text spells (none: only
// "<>" is met; single columns in single precision), dates and times field by
// field, Booleans as 1 or 0 against the text read as the language reads a
// Boolean, texts and blobs byte by byte or through the function.
namespace {

using vqdb::Holds;
using vqdb::HoldsForNumbers;
using vqdb::Order;
// op is handed to Holds without translation, so a change to either numbering must stop the build.
static_assert(kConditionEqual == 0 && kConditionLess == 1 && kConditionGreater == 2 && kConditionLessOrEqual == 3 &&
                  kConditionGreaterOrEqual == 4 && kConditionNotEqual == 5,
              "the interface numbers its comparisons as the engine's conditions do");

// Bytes compare as unsigned values, and length decides only when the shorter text is a prefix:
// "ab" comes before "abc", and "10" before "9".
int CompareBytes(const std::string& a, const std::string& b) {
  int c = memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c ? (c < 0 ? -1 : 1) : Order(a.size(), b.size());
}

}  // namespace

std::string ApplySQLFunction(const std::string& s, int32_t function) {
  if (function != kConditionUpper && function != kConditionLower) return s;
  const string converted =
      vqdbTextCase(reinterpret_cast<const uint8_t*>(s.data()), s.size(), function != kConditionLower);
  // The length is passed along so that a zero byte in the text does not cut it short.
  return std::string(converted.CString(), size_t(converted.Length()));
}

bool EvaluateSQLComparison(const FieldValue& stored, int32_t op, int32_t function, const std::string* text,
                           uint8_t against) {
  const bool isNull = stored.type == kColumnNull;
  if (op == kConditionIsNull) return isNull;
  if (op == kConditionIsNotNull) return !isNull;
  // NULL on either side meets no comparison, not even "<>" or NOT LIKE. The IS NULL tests must
  // therefore come before this line.
  if (isNull || !text || op > kConditionNotLike) return false;
  const bool like = op == kConditionLike || op == kConditionNotLike;
  // Against another column's number or Boolean, that column's kind decides.
  const int32_t mode = vqdbNumberModeOf(against);
  switch (stored.type) {
    case kColumnInt16:
    case kColumnInt32:
    case kColumnInt64: {
      // LIKE and NOT LIKE are both unmet on a number; one is not the opposite of the other here.
      if (like) return false;
      const vqdbTextNumber given = vqdbComparisonGiven(*text, mode, stored.type);
      // Against a Single, the integer is compared in single precision too, where 16777217 and
      // 16777216 are the same number.
      if (mode == kvqdbAgainstSingle) return Holds(op, vqdbRealOrder(double(FieldInt64(stored)), true, given));
      return Holds(op, vqdbIntegerOrder(FieldInt64(stored), given));
    }
    case kColumnSingle:
    case kColumnDouble: {
      if (like) return false;
      const vqdbTextNumber given = vqdbComparisonGiven(*text, mode, stored.type);
      const bool single = stored.type == kColumnSingle || mode == kvqdbAgainstSingle;
      return Holds(op, vqdbRealOrder(FieldDouble(stored), single, given));
    }
    case kColumnDate:
    case kColumnTime: {
      // vqdbDateTimeOrder receives the data without its length, so a value shorter than six bytes
      // has to be turned away first.
      if (like || stored.length < 6) return false;
      return Holds(op, vqdbDateTimeOrder(stored.type == kColumnDate, stored.data, *text));
    }
    case kColumnBoolean: {
      if (like || stored.length < 1) return false;
      // Any nonzero byte counts as true and is compared as 1.
      return Holds(op, vqdbIntegerOrder(stored.data[0] ? 1 : 0, vqdbComparisonGiven(*text, mode, stored.type)));
    }
    case kColumnText:
    case kColumnBytes:
    case kColumnBlob:
    case kColumnLongText:
    case kColumnLongBinary: {
      std::string value(reinterpret_cast<const char*>(stored.data), size_t(stored.length));
      // Against another column's number, the text is read as a number (as a
      // Boolean against a Boolean).
      if (mode) return !like && vqdbTextHoldsAgainst(op, mode, value, vqdbComparisonGiven(*text, mode, stored.type));
      std::string given = *text;
      // The function changes the stored value only. With upper(), a stored "Smith" equals 'SMITH'
      // but never 'smith'.
      if (function != kConditionNoFunction) value = ApplySQLFunction(value, function);
      if (like) {
        bool match = vqdbMatchLike(reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                                   reinterpret_cast<const uint8_t*>(given.data()), given.size());
        return op == kConditionLike ? match : !match;
      }
      return Holds(op, CompareBytes(value, given));
    }
    // A type code not listed above meets no comparison, "<>" included.
    default: return false;
  }
}
