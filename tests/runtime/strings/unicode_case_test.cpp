// Unicode case mapping of single code points by the Unicode 3.2 case-pair table.
#include <gtest/gtest.h>

#include "runtime/strings/UnicodeCase.h"

namespace {

// Checks the two single-code-point case maps in two ways: hand-picked rows with the expected
// result of each map, then a sweep over the BMP that holds the maps against each other.
// Upper-casing gives the lowest code among those that share a folding, and leaves a code alone
// when no other code folds to it. So the maps are not inverses: U+017F lowers to U+0073, which
// uppers to U+0053.
struct MappingCase {
  const char* why;
  uint32_t in;
  uint32_t upper;
  uint32_t lower;
};

// Each row gives both mappings of one code point.
const MappingCase kMappings[] = {
    {"first pair", 0x0041, 0x0041, 0x0061},
    {"first folding", 0x0061, 0x0041, 0x0061},
    {"last pair", 0xFF3A, 0xFF3A, 0xFF5A},
    {"last folding", 0xFF5A, 0xFF3A, 0xFF5A},
    {"s: U+017F also folds to s but has the higher code", 0x0073, 0x0053, 0x0073},
    {"long s", 0x017F, 0x017F, 0x0073},
    {"sigma: capital sigma has the lowest code", 0x03C3, 0x03A3, 0x03C3},
    {"final sigma", 0x03C2, 0x03C2, 0x03C3},
    {"lunate sigma folded to sigma in 3.2", 0x03F2, 0x03F2, 0x03C3},
    {"mu: the micro sign is the lowest code", 0x03BC, 0x00B5, 0x03BC},
    {"micro sign", 0x00B5, 0x00B5, 0x03BC},
    {"iota: U+0345 is the lowest code", 0x03B9, 0x0345, 0x03B9},
    {"ypogegrammeni", 0x0345, 0x0345, 0x03B9},
    {"k: K beats the Kelvin sign", 0x006B, 0x004B, 0x006B},
    {"Kelvin sign", 0x212A, 0x212A, 0x006B},
    {"a ring: U+00C5 beats the Angstrom sign", 0x00E5, 0x00C5, 0x00E5},
    {"titlecase digraph", 0x01C5, 0x01C5, 0x01C6},
    {"dz digraph: U+01C4 is the lowest code", 0x01C6, 0x01C4, 0x01C6},
    {"capital with prosgegrammeni (status S)", 0x1F88, 0x1F88, 0x1F80},
    {"its folding", 0x1F80, 0x1F88, 0x1F80},
    {"Latin capital A grave", 0x00C0, 0x00C0, 0x00E0},
    {"sharp s has only a full folding", 0x00DF, 0x00DF, 0x00DF},
    {"capital I with dot has only full and Turkic foldings", 0x0130, 0x0130, 0x0130},
    {"dotless i is nobody's folding", 0x0131, 0x0131, 0x0131},
    {"Georgian capital: its small letter came after 3.2", 0x10A0, 0x10A0, 0x10A0},
    {"capital lunate sigma came after 3.2", 0x03F9, 0x03F9, 0x03F9},
    {"capital sharp s came after 3.2", 0x1E9E, 0x1E9E, 0x1E9E},
    {"digit", 0x0031, 0x0031, 0x0031},
    {"zero", 0x0000, 0x0000, 0x0000},
    {"noncharacter", 0xFFFF, 0xFFFF, 0xFFFF},
    {"supplementary whose low half is 'A'", 0x10041, 0x10041, 0x10041},
    {"supplementary whose low half is 'a'", 0x10061, 0x10061, 0x10061},
    {"Deseret capital stays outside the table", 0x10400, 0x10400, 0x10400},
};

TEST(UnicodeCase, CodePointMappings) {
  for (const auto& c : kMappings) {
    // The row's label goes into the failure message, since one loop serves every row and the
    // source position would not tell which failed.
    EXPECT_EQ(UnicodeCharToUpper(c.in), c.upper) << c.why;
    EXPECT_EQ(UnicodeCharToLower(c.in), c.lower) << c.why;
  }
}

// Over the whole BMP, lower-casing lands on a code point that upper-casing maps
// back to a code with the same folding: the two maps describe the same pairs.
TEST(UnicodeCase, MappingsAgreeAcrossTheBMP) {
  int pairs = 0;
  // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop.
  for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    uint32_t lower = UnicodeCharToLower(cp);
    if (lower == cp) continue;
    ++pairs;
    uint32_t upper = UnicodeCharToUpper(lower);
    EXPECT_NE(upper, lower) << std::hex << cp;
    // The code point itself folds to this lower case, so the lowest such code cannot lie above it:
    // U+212A lowers to U+006B, whose upper case is U+004B.
    EXPECT_LE(upper, cp) << std::hex << cp;
    EXPECT_EQ(UnicodeCharToLower(upper), lower) << std::hex << cp;
  }
  // Without this count, two maps that changed nothing would skip every iteration and pass.
  EXPECT_EQ(pairs, 724);
}

}  // namespace
