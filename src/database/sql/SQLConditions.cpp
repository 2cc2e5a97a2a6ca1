// WHERE clauses: the predicate and condition parsers, column resolution, the
// engine's condition trees, and the comparison of a stored value with a text
// for the leaves that only the interpreter can decide.
#include "database/sql/SQLConditions.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/engine/EngineCursor.h"
#include "database/engine/Keys.h"
#include "database/engine/UserTables.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/text/TextEntryPoints.h"

void SetSQLError(RuntimeObject* database, const SQLError& error) {
  VORNDatabaseSetError(database, error.code, error.message.c_str());
}

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

struct OperatorWord {
  const char* word;
  int32_t op;
};
constexpr OperatorWord kOperators[] = {{"<", kConditionLess},     {"<=", kConditionLessOrEqual},
                                       {"=", kConditionEqual},    {">=", kConditionGreaterOrEqual},
                                       {">", kConditionGreater},  {"<>", kConditionNotEqual},
                                       {"LIKE", kConditionLike}};

bool ReadOperator(SQLText& text, const std::string& o, int32_t& op, SQLError& error) {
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

bool ParseSQLPredicate(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error) {
  auto node = std::make_unique<SQLConditionNode>();
  std::string t = NextSQLToken(text);
  if (SameSQLWord(t, "upper") || SameSQLWord(t, "lower")) {
    node->function = SameSQLWord(t, "upper") ? kConditionUpper : kConditionLower;
    if (NextSQLToken(text) != "(") return error.Set(200, "Expected '('");
    t = NextSQLToken(text);
    if (NextSQLToken(text) != ")") return error.Set(200, "Expected ')'");
  }
  if (!IsSQLIdentifier(t)) return error.Set(201, "Invalid column/table identifier");
  node->column = t;
  std::string o = NextSQLToken(text);
  if (o == ".") {
    node->leftQualifier = t;
    node->column = NextSQLToken(text);
    if (!IsSQLIdentifier(node->column)) return error.Set(201, "Invalid column/table identifier");
    o = NextSQLToken(text);
  }
  if (!ReadOperator(text, o, node->op, error)) return false;
  if (node->op <= kConditionNotLike) {
    std::string v = NextSQLToken(text);
    if (IsSQLQuoted(v)) {
      node->value = SQLUnquoted(v);
    } else if (node->op == kConditionLike || node->op == kConditionNotLike) {
      return error.Set(201, "Quotes expected after LIKE operation");
    } else {
      node->value = v;
      if (IsSQLIdentifier(v)) {
        // A candidate: it compares as a column when a table has one of that name.
        node->valueKind = kSQLColumnReference;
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

bool ParseSQLCondition(SQLText& text, std::unique_ptr<SQLConditionNode>& out, SQLError& error) {
  std::unique_ptr<SQLConditionNode> predicate;
  if (!ParseSQLPredicate(text, predicate, error)) return false;
  std::string t = NextSQLToken(text);
  if (!SameSQLWord(t, "and") && !SameSQLWord(t, "or")) {
    PutBackSQLToken(text);
    out = std::move(predicate);
    return true;
  }
  auto node = std::make_unique<SQLConditionNode>();
  node->op = SameSQLWord(t, "and") ? kConditionAnd : kConditionOr;
  node->left = std::move(predicate);
  if (!ParseSQLCondition(text, node->right, error)) return false;
  out = std::move(node);
  return true;
}

bool ResolveConditionColumns(SQLConditionNode* node, const std::string& table, const std::string& column,
                             SQLError& error) {
  if (!node) return true;
  if (!node->IsLeaf())
    return ResolveConditionColumns(node->left.get(), table, column, error) &&
           ResolveConditionColumns(node->right.get(), table, column, error);
  if (!node->leftQualifier.empty()) {
    if (SameName(node->leftQualifier, table) && SameName(node->column, column)) {
      node->resolved = true;
      node->leftTable = table;
    }
  } else if (SameName(node->column, column)) {
    if (!node->leftTable.empty()) return error.Set(205, "Ambiguous column reference: " + node->column);
    node->leftTable = table;
    node->resolved = true;
  }
  if (node->valueKind == kSQLColumnReference && SameName(node->value, column)) {
    if (!node->rightQualifier.empty()) {
      if (SameName(node->rightQualifier, table)) node->rightResolved = true, node->rightTable = table;
    } else {
      if (!node->rightTable.empty()) return error.Set(205, "Ambiguous column reference: " + node->value);
      node->rightTable = table;
      node->rightResolved = true;
    }
  }
  return true;
}

bool CheckConditionResolved(SQLConditionNode* node, SQLError& error) {
  if (!node) return true;
  if (!node->IsLeaf())
    return CheckConditionResolved(node->left.get(), error) && CheckConditionResolved(node->right.get(), error);
  if (!node->resolved) return error.Set(206, "Unknown column: " + node->column);
  if (node->valueKind == kSQLColumnReference && !node->rightResolved) {
    if (!node->rightQualifier.empty()) return error.Set(206, "Unknown column: " + node->value);
    node->valueKind = kSQLLiteral;  // a bare word naming no column: its own text
  }
  return true;
}

namespace {

stringStorage* Storage(const std::string& s) {
  return stringStorage::FromBytes(s.data(), uint32_t(s.size()), kEncodingASCII);
}

}  // namespace

dbConditionNode* NewEngineLeaf(int32_t op, int32_t function, const std::string& column, const std::string* value) {
  auto* leaf = new dbConditionNode{nullptr, nullptr, op, function, Storage(column), nullptr};
  if (value && op <= kConditionNotLike) leaf->value = Storage(*value);
  return leaf;
}

dbConditionNode* NewNeverMetCondition(const std::string& column) {
  return new dbConditionNode{NewEngineLeaf(kConditionIsNull, 0, column, nullptr),
                             NewEngineLeaf(kConditionIsNotNull, 0, column, nullptr), kConditionAnd, 0, nullptr,
                             nullptr};
}

dbConditionNode* CopyConditionForEngine(const SQLConditionNode* node) {
  if (!node) return nullptr;
  if (!node->IsLeaf())
    return new dbConditionNode{CopyConditionForEngine(node->left.get()), CopyConditionForEngine(node->right.get()),
                               node->op, node->function, nullptr, nullptr};
  if (node->valueKind == kSQLColumnReference) return nullptr;
  return NewEngineLeaf(node->op, node->function, node->column, &node->value);
}

void FreeConditionTree(dbConditionNode* tree) {
  if (!tree) return;
  FreeConditionTree(tree->left);
  FreeConditionTree(tree->right);
  stringStorage::RemoveReference(tree->column);
  stringStorage::RemoveReference(tree->value);
  delete tree;
}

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
  if (!node) return false;
  if (!node->IsLeaf()) return HasColumnReference(node->left.get()) || HasColumnReference(node->right.get());
  return node->valueKind == kSQLColumnReference;
}

bool HasOr(const SQLConditionNode* node) {
  if (!node || node->IsLeaf()) return false;
  return node->op == kConditionOr || HasOr(node->left.get()) || HasOr(node->right.get());
}

// The engine's rules (see the built-in engine's conditions), over the interface's
// type codes: integers against the text's decimal integer, floats against its
// Val (single columns in single precision), dates and times field by field,
// booleans against "true", texts and blobs byte by byte or through the function.
namespace {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

bool Holds(int32_t op, int order) {
  switch (op) {
    case kConditionEqual: return order == 0;
    case kConditionLess: return order < 0;
    case kConditionGreater: return order > 0;
    case kConditionLessOrEqual: return order <= 0;
    case kConditionGreaterOrEqual: return order >= 0;
    case kConditionNotEqual: return order != 0;
    default: return false;
  }
}

int CompareBytes(const std::string& a, const std::string& b) {
  int c = memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c ? (c < 0 ? -1 : 1) : Order(a.size(), b.size());
}

std::string Cased(const std::string& s, int32_t function) {
  string text(s.data(), uint32_t(s.size()), kEncodingASCII);
  string converted = string::Adopt(function == kConditionLower ? StringLCase(text.Storage()) : StringUCase(text.Storage()));
  return std::string(converted.CString(), size_t(converted.Length()));
}

uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

}  // namespace

bool EvaluateSQLComparison(const FieldValue& stored, int32_t op, int32_t function, const std::string* text) {
  const bool isNull = stored.type == kColumnNull;
  if (op == kConditionIsNull) return isNull;
  if (op == kConditionIsNotNull) return !isNull;
  if (isNull || !text || op > kConditionNotLike) return false;
  const bool like = op == kConditionLike || op == kConditionNotLike;
  switch (stored.type) {
    case kColumnInt16:
    case kColumnInt32:
    case kColumnInt64:
      if (like) return false;
      return Holds(op, Order(FieldInt64(stored), vqdbDecimalInteger(*text)));
    case kColumnSingle:
    case kColumnDouble: {
      if (like) return false;
      double given = ValCore(string(text->data(), uint32_t(text->size()), kEncodingASCII), nullptr);
      double value = FieldDouble(stored);
      if (stored.type == kColumnSingle) return Holds(op, Order(float(value), float(given)));
      return Holds(op, Order(value, given));
    }
    case kColumnDate:
    case kColumnTime: {
      if (like || stored.length < 6) return false;
      uint16_t given[3] = {0, 0, 0};
      if (stored.type == kColumnDate ? !vqdbParseDate(*text, given) : !vqdbParseTime(*text, given))
        given[0] = given[1] = given[2] = 0;
      int order = 0;
      for (int i = 0; i < 3 && order == 0; ++i) order = Order(BigEndian16(stored.data + 2 * i), given[i]);
      return Holds(op, order);
    }
    case kColumnBoolean: {
      if (like || stored.length < 1) return false;
      return Holds(op, Order(uint8_t(stored.data[0] ? 1 : 0), uint8_t(vqdbSameName(*text, "true") ? 1 : 0)));
    }
    case kColumnText:
    case kColumnBytes:
    case kColumnBlob:
    case kColumnLongText:
    case kColumnLongBinary: {
      std::string value(reinterpret_cast<const char*>(stored.data), size_t(stored.length));
      std::string given = *text;
      if (function != kConditionNoFunction) value = Cased(value, function);
      if (like) {
        bool match = vqdbMatchLike(reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                                   reinterpret_cast<const uint8_t*>(given.data()), given.size());
        return op == kConditionLike ? match : !match;
      }
      return Holds(op, CompareBytes(value, given));
    }
    default: return false;
  }
}
