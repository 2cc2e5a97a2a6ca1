// Listbox columns without a pane: width expressions and their errors, the
// layout of pixels, percentages and stars, the limits of a divider drag, the
// star rewrite after one, headings, and the header's buttons and hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "controls/listbox/ColumnLayout.h"
#include "controls/listbox/WidthExpression.h"
#include "support/AlertCapture.h"

namespace column_layout_test {

std::string Text(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

// A layout whose list area runs from 1 to 1 + listWidth, with the expressions given.
ColumnLayout* MakeLayout(int32_t listWidth, const std::vector<const char*>& expressions) {
  auto* layout = new ColumnLayout(listWidth + 3);
  layout->SetListArea(1, 1 + listWidth);
  layout->SetColumnCount(int32_t(expressions.size()));
  for (size_t c = 0; c < expressions.size(); c++)
    EXPECT_EQ("", Text(layout->SetWidthExpression(int32_t(c), string(expressions[c])))) << expressions[c];
  return layout;
}

std::vector<int32_t> Widths(const ColumnLayout& layout) {
  std::vector<int32_t> widths;
  for (int32_t c = 0; c < layout.ColumnCount(); c++) widths.push_back(layout.Column(c).width);
  return widths;
}

TEST(ListboxWidthExpression, KindAndValueFromTheLastCharacter) {
  struct Case {
    const char* text;
    WidthKind kind;
    double value;
  } cases[] = {
      {"", WidthKind::kStar, 1},        {"*", WidthKind::kStar, 1},        {"2*", WidthKind::kStar, 2},
      {"0.5*", WidthKind::kStar, 0.5},  {"80", WidthKind::kPixels, 80},    {"-5", WidthKind::kPixels, 0},
      {"25%", WidthKind::kPercent, 25}, {"%", WidthKind::kPercent, 0},     {"80px", WidthKind::kUnrecognized, 0},
      {"12 ", WidthKind::kUnrecognized, 0}, {"1e9", WidthKind::kPixels, kMaxWidthValue},
  };
  for (const Case& c : cases) {
    WidthExpression e = ParseWidthExpression(string(c.text));
    EXPECT_EQ(c.kind, e.kind) << c.text;
    EXPECT_DOUBLE_EQ(c.value, e.value) << c.text;
  }
}

TEST(ListboxColumnLayout, StarsShareTheRestAndTheLastStarTakesTheRemainder) {
  struct Case {
    std::vector<const char*> expressions;
    int32_t listWidth;
    std::vector<int32_t> widths;
  } cases[] = {
      {{"100", "*", "2*"}, 402, {100, 101, 203}},  // W 404: unit 101.33, share 202 of 203
      {{"25%", "*"}, 398, {100, 300}},             // W 400: 25 percent of it
      {{"*", "100"}, 298, {200, 100}},             // a fixed last column keeps its width
      {{"*", "*", "*"}, 98, {33, 33, 34}},
      {{"300", "200", "*"}, 398, {300, 200, 0}},   // nothing left: the star gets 0
      // Fixed widths overflowing the list leave every star nothing, the empty
      // expression (weight 1) included, and the last star gains nothing back.
      {{"1040", "", "0*"}, 400, {1040, 0, 0}},
      {{"500", "*", "2*"}, 98, {500, 0, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ColumnLayout> layout(MakeLayout(c.listWidth, c.expressions));
    EXPECT_EQ(c.widths, Widths(*layout)) << c.expressions[0] << " at " << c.listWidth;
    // The edges follow the widths from the list area's left.
    int32_t left = 1;
    for (int32_t col = 0; col < layout->ColumnCount(); col++) {
      EXPECT_EQ(left, layout->Column(col).left);
      left += c.widths[col];
      EXPECT_EQ(left, layout->Column(col).right);
    }
  }
  std::unique_ptr<ColumnLayout> layout(MakeLayout(402, {"100", "*", "2*"}));
  EXPECT_EQ(202, layout->LastStarShare());
  EXPECT_DOUBLE_EQ(3, layout->StarWeightSum());
}

TEST(ListboxColumnLayout, WithoutStarsAPercentageIsTakenOfTheListWidthAlone) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(398, {"25%"}));
  EXPECT_EQ(99, layout->Column(0).width);  // (398 x 25) / 100, no layout ran
  EXPECT_DOUBLE_EQ(0, layout->StarWeightSum());
  std::unique_ptr<ColumnLayout> pixels(MakeLayout(398, {"50", "60"}));
  EXPECT_EQ((std::vector<int32_t>{50, 60}), Widths(*pixels));
}

TEST(ListboxColumnLayout, RefusedExpressionsRaiseTheirMessageAndKeepTheStoredOne) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(398, {"40", "*"}));
  EXPECT_EQ("Unrecognized expression '40px'", Text(layout->SetWidthExpression(0, string("40px"))));
  EXPECT_EQ("40", Text(layout->GetWidthExpression(0)));
  EXPECT_EQ(40, layout->Column(0).width);
  EXPECT_EQ("MinWidthExpression doesn't support the Asterisk ('*') format.",
            Text(layout->SetMinWidthExpression(0, string("*"))));
  EXPECT_EQ("MaxWidthExpression doesn't support the Asterisk ('*') format.",
            Text(layout->SetMaxWidthExpression(0, string("2*"))));
  EXPECT_EQ("Unrecognized expression 'x'", Text(layout->SetMaxWidthExpression(0, string("x"))));
  EXPECT_EQ("0", Text(layout->GetMinWidthExpression(0)));
  EXPECT_EQ("-1", Text(layout->GetMaxWidthExpression(0)));
  EXPECT_EQ(-1, layout->Column(0).maximum);
}

TEST(ListboxColumnLayout, DirectPixelsAreReadBackInTheExpressionsOwnKind) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(400, {"50", "25%"}));
  layout->SetColumnWidthActual(0, 70);
  layout->SetColumnWidthActual(1, 150);
  EXPECT_EQ("70", Text(layout->GetWidthExpression(0)));
  EXPECT_EQ("37.5%", Text(layout->GetWidthExpression(1)));
  layout->SetColumnMinWidthActual(0, 12);
  EXPECT_EQ("12", Text(layout->GetMinWidthExpression(0)));
}

// A star column keeps its expression when its weights sum to 0 and pixels are
// set on it: typed as "0*", or left so by a drag that gave "100,*" the whole list.
TEST(ListboxColumnLayout, AStarColumnIsNeverRebuiltFromPixels) {
  AlertCapture alerts;
  std::unique_ptr<ColumnLayout> weightless(MakeLayout(400, {"0*"}));
  weightless->SetColumnWidthActual(0, 30);
  EXPECT_EQ("0*", Text(weightless->GetWidthExpression(0)));
  std::unique_ptr<ColumnLayout> dragged(MakeLayout(400, {"100", "*"}));
  dragged->SetColumnWidthActual(0, 100 + dragged->Column(1).width);
  EXPECT_EQ("0*", Text(dragged->GetWidthExpression(1)));
  dragged->SetColumnWidthActual(0, 50);
  dragged->SetColumnWidthActual(1, 30);
  EXPECT_EQ("50", Text(dragged->GetWidthExpression(0)));
  EXPECT_EQ("0*", Text(dragged->GetWidthExpression(1)));
  EXPECT_EQ((std::vector<std::string>{}), alerts.conditions());
}

TEST(ListboxColumnLayout, ConstrainedDragWidths) {
  struct Case {
    const char* what;
    std::vector<const char*> expressions;
    const char* maximum0;
    const char* maximum1;
    int32_t asked, x;
    int32_t code, width;
  } cases[] = {
      {"free", {"100", "100"}, "-1", "-1", 120, 121, kWidthFree, 120},
      {"at the minimum", {"100", "100"}, "-1", "-1", 5, 6, kWidthAtLower, 10},
      {"at the maximum", {"100", "100"}, "150", "-1", 300, 301, kWidthAtUpper, 150},
      // With stars the neighbour gives way down to its minimum (the last
      // column one pixel further) and up to its maximum, and the pointer
      // stops at the list area's edges.
      {"star neighbour's minimum", {"100", "*"}, "-1", "-1", 395, 396, kWidthAtUpper, 391},
      {"star neighbour's maximum", {"*", "100"}, "-1", "160", 100, 101, kWidthAtLower, 240},
      {"past the right edge", {"*", "*"}, "-1", "-1", 250, 405, kWidthAtUpper, 245},
      {"past the left edge", {"*", "*"}, "-1", "-1", 10, -9, kWidthAtLower, 20},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ColumnLayout> layout(MakeLayout(398, c.expressions));
    for (int32_t col : {0, 1}) EXPECT_EQ("", Text(layout->SetMinWidthExpression(col, string("10"))));
    EXPECT_EQ("", Text(layout->SetMaxWidthExpression(0, string(c.maximum0))));
    EXPECT_EQ("", Text(layout->SetMaxWidthExpression(1, string(c.maximum1))));
    int32_t w = c.asked;
    EXPECT_EQ(c.code, layout->ConstrainColumnWidth(0, &w, c.x)) << c.what;
    EXPECT_EQ(c.width, w) << c.what;
  }
}

TEST(ListboxColumnLayout, ADividerDragUnderStarsRewritesTheWeightsFromThePixels) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(402, {"100", "*", "2*"}));
  ASSERT_TRUE(layout->SetColumnWidthActual(1, 151));  // column 2 gives 50 pixels
  EXPECT_EQ((std::vector<int32_t>{100, 151, 153}), Widths(*layout));
  // The narrower star (151) is the unit; the last column counts by its share (152).
  EXPECT_EQ("1*", Text(layout->GetWidthExpression(1)));
  EXPECT_EQ("1.006623*", Text(layout->GetWidthExpression(2)));
  // The last column's divider does not move under stars.
  EXPECT_FALSE(layout->SetColumnWidthActual(2, 10));
  EXPECT_FALSE(layout->DividerDraggable(2));
  // A fixed column next to a star is re-expressed in pixels.
  ASSERT_TRUE(layout->SetColumnWidthActual(0, 120));
  EXPECT_EQ("120", Text(layout->GetWidthExpression(0)));
  EXPECT_EQ(131, layout->Column(1).width);
  // The next layout keeps what the user dragged to.
  layout->LayoutColumns();
  EXPECT_EQ(120, layout->Column(0).width);
  EXPECT_EQ(404, layout->Column(2).right - layout->Column(0).left);
}

// Every road a pixel value takes into a column holds it to the widest column
// and to no less than 0 (a maximum below 0 is none); values within reach come
// back as given.
TEST(ListboxColumnLayout, PixelValuesAreHeldToTheWidestColumnWhereverTheyAreSet) {
  struct Case {
    int32_t asked, kept, keptMaximum;
  } cases[] = {
      {0, 0, 0},           {1, 1, 1},           {32766, 32766, 32766}, {32767, 32767, 32767},
      {32768, 32767, 32767}, {100000000, 32767, 32767}, {INT32_MAX, 32767, 32767}, {-1, 0, -1},
      {INT32_MIN, 0, -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ColumnLayout> layout(MakeLayout(398, {"100", "100"}));
    layout->SetColumnWidthActual(0, c.asked);
    layout->SetColumnMinWidthActual(0, c.asked);
    layout->SetColumnMaxWidthActual(0, c.asked);
    EXPECT_EQ(c.kept, layout->Column(0).width) << c.asked;
    EXPECT_EQ(c.kept, layout->Column(0).minimum) << c.asked;
    EXPECT_EQ(c.keptMaximum, layout->Column(0).maximum) << c.asked;
    EXPECT_EQ(std::to_string(c.kept), Text(layout->GetWidthExpression(0))) << c.asked;
    // Under stars the neighbour gives what it has and takes no more than the widest.
    std::unique_ptr<ColumnLayout> stars(MakeLayout(398, {"100", "*"}));
    stars->SetColumnWidthActual(0, c.asked);
    EXPECT_EQ(c.kept, stars->Column(0).width) << c.asked;
    EXPECT_EQ(std::clamp(400 - c.kept, 0, 32767), stars->Column(1).width) << c.asked;
  }
}

// Under stars a neighbour held at 0 while its column grows past both keeps
// its share in step: the last star column gives and takes by the pixels it
// has, so a drag back moves it on from 0.
TEST(ListboxColumnLayout, ANeighbourHeldAtNothingGivesAndTakesFromNothing) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(398, {"*", "100", "*"}));
  ASSERT_EQ((std::vector<int32_t>{150, 100, 150}), Widths(*layout));
  ASSERT_TRUE(layout->SetColumnWidthActual(1, 1000));
  EXPECT_EQ((std::vector<int32_t>{150, 1000, 0}), Widths(*layout));
  EXPECT_EQ(0, layout->LastStarShare());
  // The user drags the divider back by 100 pixels inside the list area.
  int32_t w = 900;
  EXPECT_EQ(kWidthFree, layout->ConstrainColumnWidth(1, &w, 200));
  EXPECT_EQ(900, w);
  ASSERT_TRUE(layout->SetColumnWidthActual(1, w));
  EXPECT_EQ((std::vector<int32_t>{150, 900, 100}), Widths(*layout));
  EXPECT_EQ(100, layout->LastStarShare());
}

// A list area wider than the widest column: stars and percentages of it, by
// expression and by layout, are held too, and 64 columns at their widest,
// scrolled as far as they go either way, keep their edges in order with the
// header's buttons inside the list area.
TEST(ListboxColumnLayout, WidthsTakenFromAWideListAreaAndTheirEdgesScrolledAcross) {
  auto* wide = new ColumnLayout(60003);
  std::unique_ptr<ColumnLayout> layout(wide);
  layout->SetListArea(-30000, 30000);
  layout->SetColumnCount(3);
  EXPECT_EQ("", Text(layout->SetWidthExpression(0, string("100%"))));
  EXPECT_EQ("", Text(layout->SetMinWidthExpression(0, string("99999%"))));
  EXPECT_EQ("", Text(layout->SetMaxWidthExpression(0, string("75%"))));
  EXPECT_EQ(32767, layout->Column(0).width);
  EXPECT_EQ(32767, layout->Column(0).minimum);
  EXPECT_EQ(32767, layout->Column(0).maximum);
  EXPECT_EQ("", Text(layout->SetWidthExpression(1, string("10%"))));  // within reach: 6,000
  EXPECT_EQ(6000, layout->Column(1).width);
  EXPECT_EQ("", Text(layout->SetWidthExpression(0, string("1"))));
  EXPECT_EQ("", Text(layout->SetWidthExpression(1, string("*"))));
  EXPECT_EQ("", Text(layout->SetWidthExpression(2, string("100000%"))));
  // The star shares what the held percentage leaves: 60,002 - 1 - 32,767.
  EXPECT_EQ((std::vector<int32_t>{1, 27234, 32767}), Widths(*layout));
  EXPECT_EQ("", Text(layout->SetWidthExpression(2, string("1"))));
  EXPECT_EQ((std::vector<int32_t>{1, 32767, 1}), Widths(*layout));  // the star's 60,000 held

  std::unique_ptr<ColumnLayout> many(MakeLayout(300, std::vector<const char*>(64, "100000")));
  for (int32_t offset : {0, 1000000, INT32_MAX, INT32_MIN}) {
    many->SetHorizontalOffset(offset);
    many->ComputeColumnEdges();
    EXPECT_EQ(std::clamp<int64_t>(offset, -64 * 32767, 64 * 32767), many->HorizontalOffset()) << offset;
    for (int32_t col = 0; col < 64; col++) {
      EXPECT_EQ(32767, many->Column(col).right - many->Column(col).left) << offset << " " << col;
      if (col > 0) EXPECT_EQ(many->Column(col - 1).right, many->Column(col).left) << offset << " " << col;
    }
    for (const HeaderSlot& slot : many->HeaderSlots()) {
      EXPECT_GE(slot.left, 1) << offset;
      EXPECT_LE(slot.left, slot.right) << offset;
      EXPECT_LE(slot.right, 301) << offset;
    }
  }
}

TEST(ListboxColumnLayout, HeadingsDefaultToTheColumnNumber) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(300, {"*", "*", "*"}));
  EXPECT_EQ("0", Text(layout->Heading(0)));
  layout->SetHeading(-1, string("Name\t\tSize\rignored\tline"));
  EXPECT_EQ("Name", Text(layout->Heading(0)));
  EXPECT_EQ("1", Text(layout->Heading(1)));
  EXPECT_EQ("Size", Text(layout->Heading(2)));
  layout->SetHeading(2, string(""));
  EXPECT_EQ("2", Text(layout->Heading(2)));
  layout->SetHeading(70, string("out of range"));
  EXPECT_EQ("", Text(layout->Heading(70)));
}

TEST(ListboxColumnLayout, HeaderButtonsAndTheirHitTest) {
  std::unique_ptr<ColumnLayout> layout(MakeLayout(300, {"100", "100", "0", "*"}));
  layout->SetColumnsUserResizable(true);
  std::vector<HeaderSlot> slots = layout->HeaderSlots();
  ASSERT_EQ(6u, slots.size());
  EXPECT_TRUE(slots.front().filler);
  EXPECT_TRUE(slots.back().filler);
  EXPECT_EQ(1, slots[1].left);  // cut to the list area
  EXPECT_EQ(100, slots[1].right);
  EXPECT_EQ(100, slots[2].left);
  EXPECT_EQ(301, slots.back().right);
  struct Case {
    int32_t x, y;
    int32_t column;
    bool onDivider;
  } cases[] = {
      {50, 5, 0, false},   {97, 5, 0, true},   {102, 5, 0, true},  {103, 5, 1, false},
      {199, 5, 2, true},   // the zero-width column behind column 1's divider is pulled out
      {50, 40, -1, false},  // below the header strip
  };
  for (const Case& c : cases) {
    bool onDivider = true;
    EXPECT_EQ(c.column, layout->HeaderHitTest(c.x, c.y, 0, 20, &onDivider)) << c.x;
    EXPECT_EQ(c.onDivider, onDivider) << c.x;
  }
  layout->SetUserResizable(2, false);
  bool onDivider = true;
  EXPECT_EQ(1, layout->HeaderHitTest(199, 5, 0, 20, &onDivider));
  EXPECT_TRUE(onDivider);
  layout->SetColumnCount(0);
  EXPECT_TRUE(layout->HeaderSlots().empty());
}

}  // namespace column_layout_test
