// The window order's changes and the walk over it while windows go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/window/WindowList.h"

namespace {

// Stand-ins for windows: the list only compares their addresses.
char gSlots[4];
// The pointers must never be dereferenced; each one only stands for its index into gSlots.
Window* W(int i) { return reinterpret_cast<Window*>(&gSlots[i]); }

// Spells the order from front to back, turning each address back into its index: slot 0 is 'a'.
std::string OrderText() {
  std::string text;
  for (int32_t i = 0; i < GetWindowListCount(); ++i) text += char('a' + (reinterpret_cast<char*>(GetWindowListEntry(i)) - gSlots));
  return text;
}

// Two lists are at work: the chain, changed by LinkWindow and UnlinkWindow, and the front-to-back
// order, changed by UpdateWindowOrder. Both outlive a test.
class WindowListTest : public testing::Test {
 protected:
  void SetUp() override {
    // Counts down because each window goes in at the front, so the last one in, a, ends up first.
    for (int i = 3; i >= 0; --i) {  // order "abcd", a in front
      LinkWindow(W(i));
      UpdateWindowOrder(W(i), kOrderInsertFront);
    }
  }
  void TearDown() override {
    // Some tests have already removed or unlinked a window, so both calls must tolerate being
    // repeated.
    for (int i = 0; i < 4; ++i) {
      UpdateWindowOrder(W(i), kOrderRemove);
      UnlinkWindow(W(i));
    }
  }
};

TEST_F(WindowListTest, OrderChangesByCode) {
  const struct {
    int window;
    int32_t code;
    const char* order;
  } cases[] = {
      {2, kOrderToFront, "cabd"},  {0, kOrderToFront, "acbd"},   {2, kOrderForward, "cabd"},
      {0, kOrderForward, "acbd"},  {1, kOrderBackward, "acdb"},  {3, kOrderBackward, "acbd"},
      {0, kOrderToBack, "cbda"},   {3, kOrderInsertFront, "dcba"}, {1, kOrderRemove, "dca"},
      {1, kOrderToFront, "dca"},   {1, kOrderToBack, "dca"},     {1, 9, "dca"},
      {0, kOrderBackward, "dca"},  {3, kOrderForward, "dca"},    // already at the ends
  };
  std::string expected = "abcd";
  ASSERT_EQ(expected, OrderText());
  // Each row starts from the order the previous one left, so rows cannot be moved or dropped
  // alone. Inserting d while it is listed moves it rather than adding it twice. Once b is removed,
  // moving it does not bring it back, and the unknown code 9 changes nothing.
  for (const auto& c : cases) {
    UpdateWindowOrder(W(c.window), c.code);
    EXPECT_EQ(c.order, OrderText()) << c.window << " code " << c.code;
  }
  EXPECT_EQ(W(3), GetFrontWindow());
  // Three windows remain, so index 3 is just past the end.
  EXPECT_EQ(nullptr, GetWindowListEntry(3));
  EXPECT_EQ(nullptr, GetWindowListEntry(-1));
}

TEST_F(WindowListTest, ChainIsNewestFirst) {
  EXPECT_EQ(4, GetWindowChainCount());
  EXPECT_EQ(W(0), GetWindowChainEntry(0));
  EXPECT_EQ(W(3), GetWindowChainEntry(3));
  EXPECT_EQ(nullptr, GetWindowChainEntry(4));
}

// The default -1 matches no window, so a plain Walk visits them all.
struct Walk {
  std::string visited;
  int closeAt = -1;     // unlinks windows c and d when visiting this one
  int refuseAt = -1;    // answers false here
};

bool Visit(Window* window, void* argument) {
  Walk* walk = static_cast<Walk*>(argument);
  int index = int(reinterpret_cast<char*>(window) - gSlots);
  walk->visited += char('a' + index);
  if (index == walk->closeAt) {
    // Unlinks windows the walk has not reached yet, from inside its own callback.
    UnlinkWindow(W(2));
    UnlinkWindow(W(3));
  }
  return index != walk->refuseAt;
}

TEST_F(WindowListTest, ForEachWindowSkipsClosedWindowsAndStopsAtFalse) {
  Walk all;
  EXPECT_TRUE(ForEachWindow(Visit, &all));
  EXPECT_EQ("abcd", all.visited);
  Walk refused;
  refused.refuseAt = 1;
  EXPECT_FALSE(ForEachWindow(Visit, &refused));
  // The window that answers false is itself visited; the ones after it are not.
  EXPECT_EQ("ab", refused.visited);
  Walk closing;
  closing.closeAt = 0;
  // Closing windows does not count as a refusal, so the walk still returns true.
  EXPECT_TRUE(ForEachWindow(Visit, &closing));
  EXPECT_EQ("ab", closing.visited);
}

}  // namespace
