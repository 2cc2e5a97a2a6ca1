// The font-name and size conventions between the language and GTK.
#include <gtest/gtest.h>

#include "graphics/UIFont.h"

namespace {

// Checks the conversion of font names and sizes in both directions against the process-wide
// default UI font. Each fixture test runs with DejaVu Sans 11, and TearDown puts Sans 10 back so
// later tests don't inherit it.
class UIFontTest : public testing::Test {
 protected:
  void SetUp() override { SetDefaultUIFont("DejaVu Sans 11"); }
  void TearDown() override { SetDefaultUIFont("Sans 10"); }
};

TEST_F(UIFontTest, SizesMoveByTwoPointsAndZeroIsTheInterfaceSize) {
  // Towards GTK, 12 gives 10 and 1 gives -1 with no clamping, while 0 and below take the default's
  // 11. Back from GTK, 0 is no special case and gives 2.
  const struct {
    int32_t size;
    bool toGtk;
    int32_t expected;
  } cases[] = {{12, true, 10}, {0, true, 11}, {-3, true, 11}, {1, true, -1}, {10, false, 12}, {0, false, 2}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, ConvertFontSize(c.size, c.toGtk)) << c.size << " " << c.toGtk;
}

TEST_F(UIFontTest, SystemStandsForTheInterfaceFamily) {
  const struct {
    string name;
    bool toGtk;
    const char* expected;
  } cases[] = {
      {string("System"), true, "DejaVu Sans"}, {string("system"), true, "DejaVu Sans"},
      {string(), true, "DejaVu Sans"},         {string("Serif"), true, "Serif"},
      {string("dejavu sans"), false, "System"}, {string("Serif"), false, "Serif"},
      {string("System"), false, "System"},
  };
  for (const auto& c : cases) {
    // ResolveFontName rewrites its argument as well as returning the answer, so it gets a copy.
    string name = c.name;
    string answer = ResolveFontName(name, c.toGtk);
    EXPECT_STREQ(c.expected, answer.CString()) << c.name.CString();
    EXPECT_STREQ(c.expected, name.CString()) << c.name.CString();
  }
}

TEST(SetDefaultUIFont, EmptyFamilyAndZeroSizeFallBack) {
  // Pango reads "Bold" as a style word, which leaves the family empty.
  SetDefaultUIFont("Bold 0");
  EXPECT_STREQ("Sans", gDefaultUIFontFamily.CString());
  EXPECT_EQ(10, gDefaultUIFontSize);
  SetDefaultUIFont(nullptr);  // no setting: unchanged
  EXPECT_STREQ("Sans", gDefaultUIFontFamily.CString());
}

}  // namespace
