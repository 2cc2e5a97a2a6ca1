// Sorting the listbox's rows without a display: hierarchical fixtures whose
// folders keep their subtrees, stability in both directions, the
// application's comparison and how a descending sort reads its result, and a
// comparison that changes the rows or answers at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/inert_rows_host.h"
#include "controls/listbox/rows/ListSort.h"

namespace list_sort_test {

// Two columns; the internal-failure reports are kept.
class SortRowsHost : public InertRowsHost {
 public:
  SortRowsHost() : InertRowsHost(2) {}
  void ReportInternalError(int, const char* condition) override { errors.push_back(condition); }
  std::vector<std::string> errors;
};

// The application's comparison, as a function of the two rows.
class Comparer : public ListSortHost {
 public:
  bool CompareRows(int32_t row1, int32_t row2, int32_t column, int32_t* result) override {
    calls++;
    lastColumn = column;
    return compare(row1, row2, result);
  }
  std::function<bool(int32_t, int32_t, int32_t*)> compare;
  int calls = 0;
  int32_t lastColumn = -1;
};

class ListSortTest : public ::testing::Test {
 protected:
  // Rows "text:depth" (depth 0 when left out); a folder when a deeper row follows.
  void Fill(const std::vector<std::string>& rows) {
    for (size_t i = 0; i < rows.size(); i++) {
      const size_t colon = rows[i].find(':');
      const int depth = colon == std::string::npos ? 0 : std::atoi(rows[i].c_str() + colon + 1);
      CellEntry* cell = new CellEntry(0);
      cell->mText = string(rows[i].substr(0, colon).c_str());
      list.AppendRowEntry(cell, int16_t(depth), -1);
    }
  }
  // Texts of column 0 with their depths, as Fill takes them.
  std::string Rows() {
    std::string s;
    for (int32_t r = 0; r < list.Count(); r++) {
      s += s.empty() ? "" : " ";
      s += list.GetCellText(false, r, 0).CString();
      if (list.RowDepth(r) > 0) s += ":" + std::to_string(list.RowDepth(r));
    }
    return s;
  }
  SortRowsHost host;
  ListRows list{&host};
};

TEST_F(ListSortTest, EveryLevelSortsUnderItsOwnFolder) {
  struct Case {
    int32_t direction;
    const char* expected;
  };
  const Case cases[] = {
      {kSortAscending, "a:0 b:0 b1:1 b2:1 b2x:2 b2y:2 b3:1 c:0 c1:1 c2:1"},
      {kSortDescending, "c:0 c2:1 c1:1 b:0 b3:1 b2:1 b2y:2 b2x:2 b1:1 a:0"},
      {kSortNone, "c:0 c2:1 c1:1 a:0 b:0 b3:1 b1:1 b2:1 b2y:2 b2x:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    list.DestroyAll();
    Fill({"c", "c2:1", "c1:1", "a", "b", "b3:1", "b1:1", "b2:1", "b2y:2", "b2x:2"});
    EXPECT_TRUE(SortListRows(list, 0, c.direction, nullptr));
    std::string expected = c.expected;
    // Depth 0 is written without its suffix.
    for (size_t at; (at = expected.find(":0")) != std::string::npos;) expected.erase(at, 2);
    EXPECT_EQ(expected, Rows());
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(ListSortTest, EqualTextsKeepTheirOrderInBothDirections) {
  // Case is ignored and a missing cell sorts as the empty text, first.
  Fill({"b", "B", "a", "b", "A", "c", ""});
  for (int32_t r = 0; r < list.Count(); r++) list.SetCellText(r, 1, string(std::to_string(r).c_str()), false);
  auto column1 = [&] {
    std::string s;
    for (int32_t r = 0; r < list.Count(); r++) s += list.GetCellText(false, r, 1).CString();
    return s;
  };
  ASSERT_TRUE(SortListRows(list, 0, kSortAscending, nullptr));
  EXPECT_EQ("6240135", column1());
  ASSERT_TRUE(SortListRows(list, 0, kSortDescending, nullptr));
  EXPECT_EQ("5013246", column1());
  // Column 5 has no cells at all: nothing moves.
  ASSERT_TRUE(SortListRows(list, 5, kSortAscending, nullptr));
  EXPECT_EQ("5013246", column1());

  // Rows enough that sorted runs are merged, of three texts (one in two cases):
  // each text's rows keep their order from before, whichever way the sort goes.
  const char* const texts[] = {"b", "a", "c", "B", "A", "a", "c"};
  for (int32_t direction : {kSortAscending, kSortDescending}) {
    SCOPED_TRACE(direction);
    list.DestroyAll();
    std::vector<std::string> rows;
    for (int i = 0; i < 70; i++) rows.push_back(texts[(i * 5 + i / 7) % 7]);
    Fill(rows);
    for (int32_t r = 0; r < list.Count(); r++) list.SetCellText(r, 1, string(std::to_string(r).c_str()), false);
    std::vector<int> expected(rows.size());
    for (size_t i = 0; i < rows.size(); i++) expected[i] = int(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      return strcasecmp(rows[size_t(a)].c_str(), rows[size_t(b)].c_str()) * direction < 0;
    });
    ASSERT_TRUE(SortListRows(list, 0, direction, nullptr));
    std::vector<int> sorted;
    for (int32_t r = 0; r < list.Count(); r++) sorted.push_back(std::atoi(list.GetCellText(false, r, 1).CString()));
    EXPECT_EQ(expected, sorted);
  }
}

TEST_F(ListSortTest, TheApplicationsComparisonAndItsDescendingMeaning) {
  // Column 1 holds numbers the application compares as numbers.
  Fill({"a", "b", "c", "d", "e"});
  const char* numbers[] = {"10", "9", "100", "9", "1"};
  for (int32_t r = 0; r < 5; r++) list.SetCellText(r, 1, string(numbers[r]), false);
  Comparer numeric;
  numeric.compare = [&](int32_t r1, int32_t r2, int32_t* result) {
    const int a = std::atoi(list.GetCellText(false, r1, 1).CString());
    const int b = std::atoi(list.GetCellText(false, r2, 1).CString());
    *result = a < b ? -7 : (a > b ? 7 : 0);  // any size: only the sign counts
    return true;
  };
  ASSERT_TRUE(SortListRows(list, 1, kSortAscending, &numeric));
  EXPECT_EQ("e b d a c", Rows());
  EXPECT_EQ(1, numeric.lastColumn);
  ASSERT_TRUE(SortListRows(list, 1, kSortDescending, &numeric));
  EXPECT_EQ("c a b d e", Rows());

  // Result 0 with true keeps the order both ways; false leaves it to the texts.
  Comparer equal;
  equal.compare = [](int32_t, int32_t, int32_t* result) { return *result == 0; };
  for (int32_t direction : {kSortAscending, kSortDescending}) {
    ASSERT_TRUE(SortListRows(list, 0, direction, &equal));
    EXPECT_EQ("c a b d e", Rows());
  }
  Comparer declining;
  declining.compare = [](int32_t, int32_t, int32_t* result) {
    *result = -1;
    return false;
  };
  ASSERT_TRUE(SortListRows(list, 0, kSortAscending, &declining));
  EXPECT_EQ("a b c d e", Rows());
  EXPECT_GT(declining.calls, 0);
}

TEST_F(ListSortTest, AComparisonThatRemovesARowStopsTheSortWithTheRowsIntact) {
  Fill({"e", "d", "c", "b", "a", "f:1", "g"});
  Comparer remover;
  remover.compare = [&](int32_t, int32_t, int32_t* result) {
    if (list.Count() == 7) list.RemoveRow(6);
    *result = 1;
    return true;
  };
  EXPECT_FALSE(SortListRows(list, 0, kSortAscending, &remover));
  EXPECT_EQ("e d c b a f:1", Rows());
  EXPECT_EQ(1, remover.calls);
}

TEST_F(ListSortTest, ARandomComparisonLosesNoRowAndDeepChainsSort) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300; i++) texts.push_back("r" + std::to_string(i));
  Fill(texts);
  Comparer random;
  unsigned seed = 7;
  random.compare = [&](int32_t, int32_t, int32_t* result) {
    seed = seed * 1103515245u + 12345u;
    *result = int32_t((seed >> 16) % 3) - 1;
    return true;
  };
  ASSERT_TRUE(SortListRows(list, 0, kSortAscending, &random));
  std::vector<bool> seen(300, false);
  for (int32_t r = 0; r < list.Count(); r++) seen[size_t(std::atoi(list.GetCellText(false, r, 0).CString() + 1))] = true;
  EXPECT_EQ(std::vector<bool>(300, true), seen);

  // Each row one level deeper than the one before (a chain of 20,000 rows),
  // and rows deeper than their parent's next level: no recursion to exhaust,
  // every subtree stays under its row.
  list.DestroyAll();
  std::vector<std::string> chain;
  for (int i = 0; i < 20000; i++) chain.push_back("x:" + std::to_string(i));
  Fill(chain);
  ASSERT_TRUE(SortListRows(list, 0, kSortDescending, nullptr));
  EXPECT_EQ(19999, list.RowDepth(19999));
  list.DestroyAll();
  Fill({"b", "z:3", "y:1", "x:3", "a"});
  ASSERT_TRUE(SortListRows(list, 0, kSortAscending, nullptr));
  EXPECT_EQ("a b y:1 x:3 z:3", Rows());
}

}  // namespace list_sort_test
