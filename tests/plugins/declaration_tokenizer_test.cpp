// The tokenizer of plug-in declarations: each kind of token on a table of texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/declarations/DeclarationTokenizer.h"

namespace declaration_tokenizer_test {

// A token of one punctuation character has that character as its code, so a lone dot is expected
// as '.' with the text ".". Equality takes in both members: the right code with the wrong text
// still fails.
struct Token {
  int32_t code;
  std::string text;
  bool operator==(const Token& o) const { return code == o.code && text == o.text; }
};

// Lets a failed comparison print its tokens as code and quoted text. The test framework finds it
// through the namespace of Token, so it has to stay beside the type.
std::ostream& operator<<(std::ostream& out, const Token& t) { return out << t.code << " \"" << t.text << '"'; }

// Runs one text through the tokenizer up to the end token, which is not put in the list. The
// tokenizer is given a pointer to the characters of source, and each token's text is copied out by
// its length before the next one is asked for.
std::vector<Token> Tokens(const std::string& source) {
  DeclarationTokenizer tokenizer;
  tokenizer.Begin(source.c_str());
  std::vector<Token> tokens;
  for (int32_t code; (code = tokenizer.Next()) != kTokenEnd;) {
    tokens.push_back({code, std::string(tokenizer.Text(), tokenizer.TextLength())});
    // The break comes after the 65th token, so an endless scan ends in a failed comparison and not
    // in a hanging test.
    if (tokens.size() > 64) break;  // a tokenizer that stops advancing
  }
  return tokens;
}

struct Case {
  const char* source;
  std::vector<Token> tokens;
};

class DeclarationTokenizerTable : public ::testing::TestWithParam<Case> {};

TEST_P(DeclarationTokenizerTable, GivesTheTokens) {
  EXPECT_EQ(Tokens(GetParam().source), GetParam().tokens) << GetParam().source;
}

// The cut points matter as much as the codes: "4e" has no digits after its e and splits into the
// integer 4 and the identifier e, "7." into 7 and a dot, and "&x" into '&' and x. The last
// argument names the cases by position, Text0, Text1 and so on, so a case put in the middle
// renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeclarationTokenizerTable,
    ::testing::Values(
        // Keywords in any case; Const reads as ByVal; the rest are identifiers.
        Case{"sub FUNCTION Const byval Extends assigns Foo _x ~y",
             {{kTokenSub, "sub"}, {kTokenFunction, "FUNCTION"}, {kTokenByVal, "Const"}, {kTokenByVal, "byval"},
              {kTokenExtends, "Extends"}, {kTokenAssigns, "assigns"}, {kTokenIdentifier, "Foo"},
              {kTokenIdentifier, "_x"}, {kTokenIdentifier, "~y"}}},
        Case{"Continue Soft Object", {{344, "Continue"}, {343, "Soft"}, {kTokenObject, "Object"}}},
        Case{"a\xC3\xA9z9", {{kTokenIdentifier, "a\xC3\xA9z9"}}},
        // The renamed record-set classes.
        Case{"databasecursor DatabaseCursorField DatabaseCursors",
             {{kTokenIdentifier, "RecordSet"}, {kTokenIdentifier, "DatabaseField"},
              {kTokenIdentifier, "DatabaseCursors"}}},
        // Numbers: the largest 32-bit integer and one past it, fractions, exponents.
        Case{"2147483647 2147483648 0000000001 12345678901 1.5 2e10 3E-2 4e .5 7.",
             {{kTokenIntegerLiteral, "2147483647"}, {kTokenFloatLiteral, "2147483648"},
              {kTokenIntegerLiteral, "0000000001"}, {kTokenFloatLiteral, "12345678901"},
              {kTokenFloatLiteral, "1.5"}, {kTokenFloatLiteral, "2e10"}, {kTokenFloatLiteral, "3E-2"},
              {kTokenIntegerLiteral, "4"}, {kTokenIdentifier, "e"}, {kTokenFloatLiteral, ".5"},
              {kTokenIntegerLiteral, "7"}, {'.', "."}}},
        Case{"&hFF &O17 &b101 &cFFEEDD &c1234567 &x",
             {{kTokenIntegerLiteral, "&hFF"}, {kTokenIntegerLiteral, "&O17"}, {kTokenIntegerLiteral, "&b101"},
              {kTokenColorLiteral, "&cFFEEDD"}, {kTokenLongColor, "&c1234567"}, {'&', "&"},
              {kTokenIdentifier, "x"}}},
        // Strings: doubled quotes stand for one; an unclosed one is its own token.
        Case{"\"a\"\"b\" \"\"", {{kTokenStringLiteral, "a\"b"}, {kTokenStringLiteral, ""}}},
        Case{"\"open", {{kTokenUnclosedString, "open"}}},
        Case{"#PRAGMA #If #elseif #Else #endif #other",
             {{kTokenPragma, "#PRAGMA"}, {kTokenHashIf, "#If"}, {kTokenHashElseIf, "#elseif"},
              {kTokenHashElse, "#Else"}, {kTokenHashEndIf, "#endif"}, {'#', "#"}, {kTokenIdentifier, "other"}}},
        Case{":= >= <= <> ... .. : > < = ( ) ,",
             {{kTokenAssign, ":="}, {kTokenGreaterEqual, ">="}, {kTokenLessEqual, "<="}, {kTokenNotEqual, "<>"},
              {kTokenEllipsis, "..."}, {kTokenTwoDots, ".."}, {':', ":"}, {'>', ">"}, {'<', "<"}, {'=', "="},
              {'(', "("}, {')', ")"}, {',', ","}}},
        // Comments end the scan, whichever way they are written.
        Case{"a // b c", {{kTokenIdentifier, "a"}}}, Case{"a ' b", {{kTokenIdentifier, "a"}}},
        Case{"a REM b", {{kTokenIdentifier, "a"}}}, Case{"a / b", {{kTokenIdentifier, "a"}, {'/', "/"},
                                                                    {kTokenIdentifier, "b"}}},
        Case{"\t  ", {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Text" + std::to_string(info.index); });

// Positions are offsets into the source, and the end is one past the last character: Foo covers 0
// to 3, the parenthesis is at 3, the space at 4, and x starts at 5.
TEST(DeclarationTokenizer, KeepsTheTokenPositions) {
  DeclarationTokenizer tokenizer;
  tokenizer.Begin("Foo( x");
  ASSERT_EQ(tokenizer.Next(), kTokenIdentifier);
  EXPECT_EQ(tokenizer.TokenStart(), 0u);
  EXPECT_EQ(tokenizer.TokenEnd(), 3u);
  ASSERT_EQ(tokenizer.Next(), '(');
  ASSERT_EQ(tokenizer.Next(), kTokenIdentifier);
  EXPECT_EQ(tokenizer.TokenStart(), 5u);
  // A token given back is answered by the next call before the scan goes on; after it comes the
  // end, which repeats however often it is asked for.
  tokenizer.GiveBackToken(kTokenIdentifier);
  EXPECT_EQ(tokenizer.Next(), kTokenIdentifier);
  EXPECT_EQ(tokenizer.Next(), kTokenEnd);
  EXPECT_EQ(tokenizer.Next(), kTokenEnd);
}

// The token text holds 2,047 bytes: a longer identifier or number is refused
// whole, and a string literal keeps its first 2,046 characters.
TEST(DeclarationTokenizer, RefusesTokensLongerThanItsText) {
  struct {
    std::string source;
    int32_t code;
    bool overflowed;
  } cases[] = {
      {std::string(2047, 'a'), kTokenIdentifier, false},
      {std::string(2048, 'a'), kTokenTooLong, true},
      {std::string(5000, '7'), kTokenTooLong, true},
      {"&h" + std::string(3000, 'F'), kTokenTooLong, true},
  };
  // A new tokenizer for each case keeps one case's overflow from showing in the next. The messages
  // print the length only, as the texts run to thousands of characters.
  for (const auto& c : cases) {
    DeclarationTokenizer tokenizer;
    tokenizer.Begin(c.source.c_str());
    EXPECT_EQ(tokenizer.Next(), c.code) << c.source.size();
    EXPECT_EQ(tokenizer.Overflowed(), c.overflowed) << c.source.size();
    EXPECT_LT(tokenizer.TextLength(), DeclarationTokenizer::kTextCapacity);
  }
  DeclarationTokenizer tokenizer;
  // Cutting a literal does not count as an overflow, unlike a long identifier, and the scan still
  // finds an identifier after it.
  std::string literal = "\"" + std::string(3000, 'q') + "\" x";
  tokenizer.Begin(literal.c_str());
  EXPECT_EQ(tokenizer.Next(), kTokenStringLiteral);
  EXPECT_EQ(tokenizer.TextLength(), 2046u);
  EXPECT_FALSE(tokenizer.Overflowed());
  EXPECT_EQ(tokenizer.Next(), kTokenIdentifier);
}

}  // namespace declaration_tokenizer_test
