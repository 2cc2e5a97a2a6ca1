// The installed font families and the Pango descriptions of the runtime's fonts.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "graphics/FontFamilies.h"
#include "graphics/UIFont.h"
#include "graphics/context/TextStyle.h"

namespace {

// Checks the list of font families and the Pango descriptions built from a TextStyle. Both need
// GTK initialised, which happens once for the suite, and an X display. SetUp sets the default UI
// font before each test, because "System", an empty name and size 0 resolve through it. The DejaVu
// families must be installed.
class FontFamiliesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override { SetDefaultUIFont("DejaVu Sans 10"); }
};

TEST_F(FontFamiliesTest, EntryZeroIsSystemThenThePangoFamilies) {
  int32_t count = CountFontFamilies();
  ASSERT_GT(count, 1);
  EXPECT_STREQ("System", GetFontFamilyName(0).CString());
  bool sawDejaVu = false;
  // Starts at 1 because entry 0 is the "System" entry, not an installed family.
  for (int32_t i = 1; i < count; ++i) {
    string name = GetFontFamilyName(i);
    EXPECT_FALSE(name.IsEmpty()) << i;
    EXPECT_EQ(kEncodingUTF8, name.Encoding());
    sawDejaVu = sawDejaVu || std::string(name.CString()) == "DejaVu Sans";
  }
  EXPECT_TRUE(sawDejaVu);
  // Valid indexes end at count - 1; one past the end and a negative index both give an empty
  // string.
  EXPECT_TRUE(GetFontFamilyName(count).IsEmpty());
  EXPECT_TRUE(GetFontFamilyName(-1).IsEmpty());
  EXPECT_EQ(count, CountFontFamilies());
}

TEST_F(FontFamiliesTest, DescriptionsResolveFamilySizeAndStyle) {
  // Positive sizes lose two points, so 14 gives 12; size 0 takes the 10 points set in SetUp.
  const struct {
    const char* name;
    int32_t size;
    bool bold, italic;
    const char* family;
    int32_t points;
  } cases[] = {
      {"System", 12, false, false, "DejaVu Sans", 10},
      {"", 0, true, false, "DejaVu Sans", 10},
      {"dejavu serif", 14, false, true, "DejaVu Serif", 12},  // found whatever the case
      {"DejaVu Sans Mono", 9, true, true, "DejaVu Sans Mono", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style;
    style.fontName = string(c.name);
    style.size = int16_t(c.size);
    style.bold = c.bold;
    style.italic = c.italic;
    PangoFontDescription* desc = style.MakePangoFontDescription();
    ASSERT_NE(nullptr, desc);
    EXPECT_STREQ(c.family, pango_font_description_get_family(desc));
    // Pango keeps sizes in units of 1/PANGO_SCALE point, so the expected points are scaled up.
    EXPECT_EQ(c.points * PANGO_SCALE, pango_font_description_get_size(desc));
    EXPECT_EQ(c.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, pango_font_description_get_weight(desc));
    EXPECT_EQ(c.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, pango_font_description_get_style(desc));
    // The caller owns the description and must free it.
    pango_font_description_free(desc);
  }
}

}  // namespace
