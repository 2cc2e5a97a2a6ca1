// Text styles: change detection by Assign, the style-bit view and the default.
#include <gtest/gtest.h>

#include "graphics/GraphicsDefaults.h"
#include "graphics/context/Graphics.h"

namespace {

// Builds styles from a font, a size and style bits, then checks how Assign compares them, how the
// bits read back, and what a context or the start-up default makes of them. SetStyleBits can only
// add, so the helper gives exactly the requested bits because it starts from a fresh style with
// none set.
TextStyle Style(const char* font, int16_t size, uint8_t bits) {
  TextStyle s;
  s.fontName = string(font);
  s.size = size;
  s.SetStyleBits(bits);
  return s;
}

TEST(TextStyle, AssignCopiesAndReportsOnlyARealChange) {
  struct Case {
    const char* name;
    TextStyle source;
    int32_t changed;
  };
  const Case cases[] = {
      {"identical", Style("System", 10, kStyleBold), 0},
      {"font name differs in case", Style("system", 10, kStyleBold), 1},
      {"size", Style("System", 11, kStyleBold), 1},
      {"italic", Style("System", 10, kStyleBold | kStyleItalic), 1},
      {"underline", Style("System", 10, kStyleBold | kStyleUnderline), 1},
      {"bold off", Style("System", 10, 0), 1},
  };
  for (const Case& c : cases) {
    TextStyle target = Style("System", 10, kStyleBold);
    stringStorage* before = target.fontName.Storage();
    EXPECT_EQ(target.Assign(c.source), c.changed) << c.name;
    // An identical style leaves the target's string storage alone. When anything differs, even
    // just the size, the font name is replaced too, although its text may be the same.
    EXPECT_EQ(target.fontName.Storage() == before, c.changed == 0) << c.name;
    EXPECT_STREQ(target.fontName.CString(), c.source.fontName.CString()) << c.name;
    EXPECT_EQ(target.size, c.source.size) << c.name;
    EXPECT_EQ(target.StyleBits(), c.source.StyleBits()) << c.name;
  }
}

TEST(TextStyle, StyleBitsAreOnlyEverAdded) {
  TextStyle fresh;
  EXPECT_TRUE(fresh.fontName.IsEmpty());
  EXPECT_EQ(fresh.size, 0);
  EXPECT_EQ(fresh.StyleBits(), 0);
  TextStyle s = Style("Serif", 12, kStyleBold);
  s.SetStyleBits(0);
  EXPECT_EQ(s.bold, 1);
  s.SetStyleBits(kStyleItalic | kStyleUnderline | kStyleCondensed);
  // Bold survives the call with 0, and the condensed bit is lost because a text style reports only
  // bold, italic and underline.
  EXPECT_EQ(s.StyleBits(), kStyleBold | kStyleItalic | kStyleUnderline);
}

TEST(TextStyle, SetOnAContextAsFontSizeAndBits) {
  Graphics g(nullptr);
  g.SetTextStyle(Style("Serif", 14, kStyleItalic | kStyleUnderline));
  EXPECT_STREQ(g.TextFont().CString(), "Serif");
  EXPECT_EQ(g.TextSize(), 14);
  EXPECT_EQ(g.StyleBits(), kStyleItalic | kStyleUnderline);
}

TEST(TextStyle, TheDefaultIsEmptyUntilStartUpFillsIt) {
  InitGraphicsDefaults();
  EXPECT_STREQ(gDefaultTextStyle.fontName.CString(), "System");
  EXPECT_EQ(gDefaultTextStyle.fontName.Encoding(), kEncodingASCII);
  // The default style has size 10, unlike a new context, which starts at 12.
  EXPECT_EQ(gDefaultTextStyle.size, 10);
  EXPECT_EQ(gDefaultTextStyle.StyleBits(), 0);
}

}  // namespace
