// The rules of tab and page panels that need no display: the captions of a
// TabDefinition, the page a PagePanel's Value selects, and the tab under a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/panels/PanelPages.h"
#include "runtime/text/EndOfLine.h"

namespace panel_pages_test {

std::vector<std::string> Captions(const char* definition) {
  // As the pane does: every line ending becomes a carriage return first.
  string endOfLine("\r");
  string converted = string::Adopt(RuntimeReplaceLineEndings(string(definition).Storage(), endOfLine.Storage()));
  std::vector<std::string> out;
  for (const string& caption : SplitTabDefinition(converted)) out.push_back(caption.CString());
  return out;
}

TEST(TabDefinition, EachLineIsATabAndAnEmptyLineAnEmptyTab) {
  struct Case {
    const char* definition;
    std::vector<std::string> captions;
  } cases[] = {
      {"A\r\nB\r\nC", {"A", "B", "C"}},
      {"A\nB", {"A", "B"}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"", {}},
      {"\r", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.captions, Captions(c.definition)) << c.definition;
}

TEST(PagePanelValue, NegativeOrTooLargeSelectsTheLastPage) {
  struct Case {
    int32_t value, count, page;
  } cases[] = {{0, 3, 0}, {2, 3, 2}, {-1, 3, 2}, {3, 3, 2}, {-5, 3, 2}, {0, 0, -1}, {-1, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.page, PagePanelTargetPage(c.value, c.count)) << c.value << " of " << c.count;
}

TEST(TabAtPoint, OnlyTheTabRowOfNorthAndSouthPanelsHasTabs) {
  // Captions 20 and 30 wide: tabs at 0..30 and 31..71 in rows 24 high of a 100-high pane.
  const std::vector<int32_t> widths = {20, 30};
  struct Case {
    int32_t x, y, facing, tab;
  } cases[] = {
      {0, 0, 0, 0},    {30, 24, 0, 0},  {31, 10, 0, 1},  {71, 10, 0, 1}, {72, 10, 0, -1},
      {10, 25, 0, -1}, {10, 80, 0, -1}, {10, 76, 1, 0},  {40, 99, 1, 1}, {10, 75, 1, -1},
      {10, 10, 2, -1}, {10, 10, 3, -1}, {40, 90, 2, -1}, {40, 90, 3, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.tab, TabIndexAtPoint(c.x, c.y, c.facing, 24, 100, widths))
        << "(" << c.x << ", " << c.y << ") facing " << c.facing;
}

}  // namespace panel_pages_test
