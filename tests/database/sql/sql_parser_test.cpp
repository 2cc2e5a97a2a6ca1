// The SQL tokenizer and the condition parser: tokens of the awkward cases, the
// right-grouping of AND and OR, and each parse error with its code and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/sql/SQLConditions.h"
#include "database/sql/SQLTokenizer.h"

namespace sql_parser_test {

// Checks how SQL text becomes tokens, how a WHERE condition becomes a tree, and how that tree is
// tied to table columns and copied for an engine. Tokens drains a SQLText until the empty token
// that marks its end, and Shape writes a tree as one line, so that an expected result is a plain
// literal. The condition tests share one order: parse from a SQLText into a node and an SQLError,
// offer the tables' columns with ResolveConditionColumns, then ask CheckConditionResolved for a
// verdict. The parser moves the SQLText forward, so what it left unread can be checked afterwards.
std::vector<std::string> Tokens(const std::string& text) {
  SQLText t{text};
  std::vector<std::string> out;
  for (std::string token = NextSQLToken(t); !token.empty(); token = NextSQLToken(t)) out.push_back(token);
  return out;
}

TEST(SQLTokenizerTest, SplitsTheAwkwardCases) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a>=5", {"a", ">=", "5"}},
      {"x.y", {"x", ".", "y"}},
      {"a<>b<=c<d", {"a", "<>", "b", "<=", "c", "<", "d"}},
      {"[My Col] = 1", {"My Col", "=", "1"}},
      {"[unterminated name", {"unterminated name"}},
      {"'it''s'", {"'it's'"}},
      {"\"say \"\"hi\"\"\"", {"\"say \"hi\"\""}},
      {"'abc", {"'abc'"}},
      // Numbers take their exponent; an "e" without digits starts a word.
      {"-12.5e3", {"-12.5e3"}},
      {"1E+300<2e-5", {"1E+300", "<", "2e-5"}},
      {"1e", {"1", "e"}},
      {"5e+x", {"5", "e+x"}},
      {"-e5", {"-", "e5"}},
      // A negative infinity or NaN is one number, as the positive ones are one word.
      {"d>-inf AND d<>-NaN", {"d", ">", "-inf", "AND", "d", "<>", "-NaN"}},
      {"-Infinity)", {"-Infinity", ")"}},
      {"-info -in", {"-", "info", "-", "in"}},
      {"count(*)", {"count", "(", "*", ")"}},
      // UTF-8 names stay whole, at the start of a token and inside a word.
      {"\xC3\xA9t\xC3\xA9 = caf\xC3\xA9s", {"\xC3\xA9t\xC3\xA9", "=", "caf\xC3\xA9s"}},
      {" \t\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(SQLTokenizerTest, PuttingBackReadsTheSameTokenAgain) {
  SQLText t{"[a b] c"};
  EXPECT_EQ(NextSQLToken(t), "a b");
  // The source "[a b]" is two characters longer than its token "a b", so stepping back by the
  // token's length would land inside the brackets; the position where the token began has to be
  // restored.
  PutBackSQLToken(t);
  EXPECT_EQ(NextSQLToken(t), "a b");
  EXPECT_EQ(NextSQLToken(t), "c");
}

TEST(SQLTokenizerTest, IdentifiersAndNumbers) {
  EXPECT_TRUE(IsSQLIdentifier("a_1#"));
  // A blank is accepted because the tokenizer has already taken the brackets off such a name.
  EXPECT_TRUE(IsSQLIdentifier("My Col"));
  EXPECT_TRUE(IsSQLIdentifier("\xC3\xA9t\xC3\xA9"));
  EXPECT_FALSE(IsSQLIdentifier("1a"));
  EXPECT_FALSE(IsSQLIdentifier("_a"));
  EXPECT_FALSE(IsSQLIdentifier("a)"));
  EXPECT_FALSE(IsSQLIdentifier(""));
  // Digits alone count here: a leading zero passes, while a point or a sign is refused, although
  // the tokenizer reads "-12.5e3" as one token.
  EXPECT_TRUE(IsSQLNumber("0123"));
  EXPECT_FALSE(IsSQLNumber("1.5"));
  EXPECT_FALSE(IsSQLNumber("-1"));
}

// A tree as text: leaves "col op value", inner nodes "(left AND right)".
std::string Shape(const SQLConditionNode* n) {
  if (!n) return "nil";
  // Each inner node gets its own parentheses, so two trees with the same leaves but another
  // grouping give different texts.
  if (!n->IsLeaf()) return "(" + Shape(n->left.get()) + (n->op == kConditionAnd ? " AND " : " OR ") + Shape(n->right.get()) + ")";
  std::string s = (n->leftQualifier.empty() ? "" : n->leftQualifier + ".") + n->column + " " + std::to_string(n->op);
  if (n->function) s = "f" + std::to_string(n->function) + ":" + s;
  // The operators numbered after kConditionNotLike, IS NULL (8) and IS NOT NULL (9), have no right
  // side to print. For the others a column, a bare NULL and a literal print differently, which
  // keeps NULL apart from 'NULL'.
  if (n->op <= kConditionNotLike)
    s += n->valueKind == kSQLColumnReference ? " col:" + (n->rightQualifier.empty() ? "" : n->rightQualifier + ".") + n->value
         : n->valueKind == kSQLNull          ? std::string(" null")
                                              : " '" + n->value + "'";
  return s;
}

TEST(SQLConditionParserTest, ParsesPredicatesAndGroupsToTheRight) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // AND does not bind tighter than OR: whatever follows the first operator becomes its right side.
  // In the first case a row with a = 0 and c = 3 therefore fails, since a = 1 is required of the
  // whole condition.
  const Case cases[] = {
      {"a = 1 AND b = 2 OR c = 3", "(a 0 '1' AND (b 0 '2' OR c 0 '3'))"},
      {"a = 1 or b = 2 and c = 3", "(a 0 '1' OR (b 0 '2' AND c 0 '3'))"},
      {"name LIKE 'O''H%'", "name 6 'O'H%'"},
      {"name NOT LIKE \"x\"", "name 7 'x'"},
      {"t1.a = t2.b", "t1.a 0 col:t2.b"},
      {"a = Smith", "a 0 col:Smith"},
      {"a >= -5", "a 4 '-5'"},
      {"upper(name) = 'X'", "f2:name 0 'X'"},
      {"lower ( name ) <> 'x'", "f3:name 5 'x'"},
      {"a IS NULL and b is not null", "(a 8 AND b 9)"},
      {"[My Col] < 3", "My Col 1 '3'"},
      // A bare NULL is no value; quoted, it is the text.
      {"a = NULL OR b <> null AND c = 'NULL'", "(a 0 null OR (b 5 null AND c 0 'NULL'))"},
  };
  for (const Case& c : cases) {
    SQLText text{c.text};
    std::unique_ptr<SQLConditionNode> node;
    SQLError error;
    ASSERT_TRUE(ParseSQLCondition(text, node, error)) << c.text << ": " << error.message;
    EXPECT_EQ(Shape(node.get()), c.shape) << c.text;
    // A token left over would mean that the parser stopped early and accepted just the start of
    // the condition.
    EXPECT_TRUE(NextSQLToken(text).empty()) << c.text;
  }
}

TEST(SQLConditionParserTest, ReportsEachErrorWithItsCodeAndText) {
  struct Case {
    const char* text;
    int32_t code;
    const char* message;
  };
  // The lone "a" ends its message with a blank because the operator found there is the empty token
  // at the end of the text.
  const Case cases[] = {
      {"name LIKE x", 201, "Quotes expected after LIKE operation"},
      {"a IS NOT b", 201, "Invalid operator NOT"},
      {"a IS b", 201, "Invalid operator b"},
      {"a NOT b", 201, "Invalid operator b"},
      {"a ! 1", 201, "Invalid operator !"},
      {"a", 201, "Invalid operator "},
      {"1 = a", 201, "Invalid column/table identifier"},
      {"t.1 = a", 201, "Invalid column/table identifier"},
      {"a = t.'x'", 201, "Invalid column/table identifier"},
      {"upper name = 1", 200, "Expected '('"},
      {"upper(name = 1", 200, "Expected ')'"},
      {"a = 1 AND", 201, "Invalid column/table identifier"},
      // There is no grouping: a parenthesis is refused where a column is due.
      {"(a = 1)", 201, "Invalid column/table identifier"},
      {"a = 1 OR ((b = 2))", 201, "Invalid column/table identifier"},
  };
  for (const Case& c : cases) {
    SQLText text{c.text};
    std::unique_ptr<SQLConditionNode> node;
    SQLError error;
    EXPECT_FALSE(ParseSQLCondition(text, node, error)) << c.text;
    EXPECT_EQ(error.code, c.code) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
  }
}

TEST(SQLConditionParserTest, ResolutionFindsColumnsAndLeavesBareWordsAsText) {
  SQLText text{"a = b AND c = Smith AND t.a = u.z"};
  std::unique_ptr<SQLConditionNode> node;
  SQLError error;
  ASSERT_TRUE(ParseSQLCondition(text, node, error));
  // Each call offers one column of one table. Smith is never offered, which is what lets it end up
  // as a text.
  for (const char* column : {"a", "b", "c"}) ASSERT_TRUE(ResolveConditionColumns(node.get(), "t", column, error));
  // u.z names a table's column that does not exist: an error, not a text.
  EXPECT_FALSE(CheckConditionResolved(node.get(), error));
  EXPECT_EQ(error.message, "Unknown column: z");
  // The failed check leaves the tree usable: offering the missing column and checking again is
  // enough, without a new parse.
  ASSERT_TRUE(ResolveConditionColumns(node.get(), "u", "z", error));
  ASSERT_TRUE(CheckConditionResolved(node.get(), error));
  EXPECT_EQ(Shape(node.get()), "(a 0 col:b AND (c 0 'Smith' AND t.a 0 col:u.z))");
  // The same unqualified name in a second table is ambiguous.
  SQLText again{"a = 1"};
  ASSERT_TRUE(ParseSQLCondition(again, node, error));
  ASSERT_TRUE(ResolveConditionColumns(node.get(), "t", "a", error));
  // The capital A still matches a, so names are compared without regard to case. The second match
  // is not refused here; it comes out in the check below, with code 205.
  ASSERT_TRUE(ResolveConditionColumns(node.get(), "u", "A", error));
  EXPECT_FALSE(CheckConditionResolved(node.get(), error));
  EXPECT_EQ(error.code, 205);
  EXPECT_EQ(error.message, "Ambiguous column reference: a");
}

TEST(SQLConditionParserTest, EngineTreesCarryLiteralsAndLeaveColumnComparisonsOut) {
  SQLText text{"a = 'x' OR b < c"};
  std::unique_ptr<SQLConditionNode> node;
  SQLError error;
  ASSERT_TRUE(ParseSQLCondition(text, node, error));
  dbConditionNode* tree = CopyConditionForEngine(node.get(), nullptr);
  ASSERT_NE(tree, nullptr);
  // The OR stays although its right side cannot be handed over; the null child marks the place of
  // b < c. Dropping the OR as well would leave a = 'x' alone and lose rows that b < c accepts.
  EXPECT_EQ(tree->op, kConditionOr);
  ASSERT_NE(tree->left, nullptr);
  EXPECT_STREQ(stringStorage::CString(tree->left->column), "a");
  EXPECT_STREQ(stringStorage::CString(tree->left->value), "x");
  EXPECT_EQ(tree->right, nullptr);
  // The copy is a raw tree apart from the unique_ptr's nodes, so the caller has to free it.
  FreeConditionTree(tree);
  // Mirroring swaps the two operands and does not negate: a < b is b > a, not b >= a.
  EXPECT_EQ(MirrorComparison(kConditionLess), kConditionGreater);
  EXPECT_EQ(MirrorComparison(kConditionGreaterOrEqual), kConditionLessOrEqual);
  EXPECT_EQ(MirrorComparison(kConditionNotEqual), kConditionNotEqual);
}

}  // namespace sql_parser_test
