// The edit mask as plain code: the matcher on masks of every kind of
// character, and the filter's answer to typed keys, deletions and a new
// mask, refusing a key whose result does not fit without touching the text.
#include <gtest/gtest.h>

#include <string>

#include "controls/fields/EditMask.h"

namespace edit_mask_test {

struct MatchCase {
  const char* mask;
  const char* text;
  bool fits;
  const char* accepted;
  const char* literals;
};

TEST(EditMaskMatcher, MasksOfEveryKind) {
  const MatchCase cases[] = {
      {"###-####", "555", true, "555", "-"},
      {"###-####", "555-1", true, "555-1", ""},
      {"###-####", "55a", false, "55", ""},
      {"(###)", "", true, "", "("},
      {"(###)", "5", false, "", ""},
      {"(###)", "(12", true, "(12", ""},
      {"(###)", "(123", true, "(123", ")"},
      {"##", "123", false, "12", ""},
      {">", "abc", true, "ABC", ""},           // the switch alone takes any length
      {"<", "AbC", true, "abc", ""},
      {">?", "bc", true, "BC", ""},            // past the mask the case mode still takes
      {"9#", "x", false, "", ""},              // the optional digit is skipped, # refuses
      {"9#", "5", true, "5", ""},
      {"9#", "56", true, "56", ""},
      {"\\#9", "#", true, "#", ""},
      {"\\#9", "5", false, "", ""},
      {"#\\", "1", true, "1", ""},             // a trailing backslash ends the literal run
      {"#\\", "12", false, "1", ""},
      {"?", "7", false, "", ""},
      {"A", "7", true, "7", ""},
      {"A", "-", false, "", ""},
      {"a#", "-1", false, "", ""},             // nothing is taken for a, then - is no digit
      {"a#", "b1", true, "b1", ""},
      {"&&", "x\xc3\xa9", true, "x\xc3\xa9", ""},  // beyond ASCII is taken
      {"#", "\xc3\xa9", false, "", ""},        // a non-ASCII letter is no digit
      {"#,###.##", "1", true, "1", ","},       // a separator literal is the whole separator
      {"#,###.##", "1,234.5", true, "1,234.5", ""},
      {"##/##", "12", true, "12", "/"},
      {"##:##", "12:3", true, "12:3", ""},
      {">##-##", "12x", true, "12X", ""},      // in a case mode a literal's misfit stands
  };
  EditMaskEnvironment environment;
  for (const MatchCase& c : cases) {
    EditMaskMatch m = MatchEditMask(c.text, c.mask, environment);
    EXPECT_EQ(m.fits, c.fits) << c.mask << " / " << c.text;
    EXPECT_EQ(m.accepted, c.accepted) << c.mask << " / " << c.text;
    EXPECT_EQ(m.literals, c.literals) << c.mask << " / " << c.text;
    EXPECT_FALSE(m.reservedTilde);
  }
}

std::string LocaleUpper(const std::string& ch) { return ch == "\xc3\xa9" ? "\xc3\x89" : ch == "b" ? "B" : ch; }

TEST(EditMaskMatcher, SeparatorsAndCaseComeFromTheCaller) {
  EditMaskEnvironment environment;
  environment.thousands = ".";
  environment.decimal = ",";
  environment.upper = LocaleUpper;
  EXPECT_EQ(MatchEditMask("1", "#,###", environment).literals, ".");
  EXPECT_TRUE(MatchEditMask("1.234,5", "#,###.#", environment).fits);
  EXPECT_FALSE(MatchEditMask("1,234", "#,###", environment).fits);
  EditMaskMatch upper = MatchEditMask("\xc3\xa9" "b", ">&&", environment);
  EXPECT_EQ(upper.accepted, "\xc3\x89" "B");
}

TEST(EditMaskMatcher, ATildeReachedIsReportedOneNotReachedEndsTheLiterals) {
  EditMaskEnvironment environment;
  EXPECT_TRUE(MatchEditMask("12", "#~", environment).reservedTilde);
  EXPECT_TRUE(MatchEditMask("1", "~#", environment).reservedTilde);
  EXPECT_FALSE(MatchEditMask("1", "#~", environment).reservedTilde);
  EditMaskMatch m = MatchEditMask("1", "#-~-", environment);
  EXPECT_FALSE(m.reservedTilde);
  EXPECT_EQ(m.literals, "-");
}

struct FilterCase {
  const char* description;
  const char* mask;
  const char* text;
  int32_t start, length, position;
  const char* insertion;
  bool applied;
  const char* result;   // the new text when applied
  int32_t caret;
  const char* candidate;  // when it misfits
  int32_t misfitPosition;
  bool newMask = false;
};

TEST(EditMaskFilter, KeysDeletionsAndNewMasks) {
  const FilterCase cases[] = {
      {"third digit brings the hyphen", "###-####", "55", 2, 0, 2, "5", true, "555-", 4, "", 0},
      {"then a digit after it", "###-####", "555-", 4, 0, 4, "1", true, "555-1", 5, "", 0},
      {"a first key before the parenthesis", "(###)", "", 0, 0, 0, "5", false, "", 0, "5", 1},
      {"a third digit into ##", "##", "12", 2, 0, 2, "3", false, "", 0, "123", 3},
      {"a wrong key in the middle", "##-##", "12-34", 1, 0, 1, "x", false, "", 0, "1x2-34", 2},
      {"a non-ASCII letter into digits", "###", "1", 1, 0, 1, "\xc3\xa9", false, "", 0, "1\xc3\xa9", 2},
      {"a digit typed over a selection", "####", "1234", 1, 2, 1, "9", true, "194", 2, "", 0},
      {"a deletion that fits", "##-##", "12-34", 4, 1, 4, "", true, "12-3", 4, "", 0},
      {"a deletion in the middle that leaves a misfit", "##-##", "12-34", 1, 1, 1, "", false, "", 0, "1-34", 2},
      {"the trailing literal can be deleted", "###-####", "555-", 3, 1, 3, "", true, "555", 3, "", 0},
      {"a new mask on fitting text adds the literal run", "###-####", "555", 0, 0, 3, "", true, "555-", 4, "", 0, true},
      {"a new mask on a misfit keeps what fits", "###-####", "55a", 0, 0, 3, "", true, "55", 2, "55a", 3, true},
      {"the caret never passes the end", "###", "12345", 0, 0, 5, "", true, "123", 3, "12345", 4, true},
      // Backspace at the start and Delete at the end remove nothing: text
      // the program set stays whole, even where it does not fit.
      {"backspace at the start", "###", "12a", 0, 0, 0, "", false, "", 0, "", 0},
      {"delete at the end", "###", "12a", 3, 1, 3, "", false, "", 0, "", 0},
      {"delete at the end of fitting text", "###-####", "555", 3, 1, 3, "", false, "", 0, "", 0},
  };
  EditMaskEnvironment environment;
  for (const FilterCase& c : cases) {
    EditMaskInput input;
    input.text = c.text;
    input.start = c.start;
    input.length = c.length;
    input.position = c.position;
    input.insertion = c.insertion;
    input.newMask = c.newMask;
    EditMaskOutcome out = FilterEditMaskInput(input, c.mask, environment);
    EXPECT_EQ(out.applied, c.applied) << c.description;
    if (c.applied) {
      EXPECT_EQ(out.text, c.result) << c.description;
      EXPECT_EQ(out.selectionStart, c.caret) << c.description;
      EXPECT_EQ(out.selectionLength, 0) << c.description;
    }
    EXPECT_EQ(out.misfit, c.candidate[0] != '\0') << c.description;
    if (out.misfit) {
      EXPECT_EQ(out.candidate, c.candidate) << c.description;
      EXPECT_EQ(out.misfitPosition, c.misfitPosition) << c.description;
    }
  }
}

TEST(EditMaskFilter, ATildeRefusesTheKeyAndCharactersAreCodePoints) {
  EditMaskEnvironment environment;
  EditMaskInput input;
  input.text = "1";
  input.start = input.position = 1;
  input.insertion = "2";
  EditMaskOutcome out = FilterEditMaskInput(input, "#~", environment);
  EXPECT_TRUE(out.reservedTilde);
  EXPECT_FALSE(out.applied);

  // Positions count characters: an insertion after two two-byte letters.
  input.text = "\xc3\xa9\xc3\xa8";
  input.start = input.position = 2;
  input.insertion = "x";
  out = FilterEditMaskInput(input, "&&&", environment);
  EXPECT_TRUE(out.applied);
  EXPECT_EQ(out.text, "\xc3\xa9\xc3\xa8x");
  EXPECT_EQ(out.selectionStart, 3);
  EXPECT_EQ(Utf8CharacterCount(out.text), 3);
}

}  // namespace edit_mask_test
