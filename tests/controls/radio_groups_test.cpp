// The radio group table through a sequence of joins, moves between parents,
// panel-index changes and leaves: one record and one anchor per (parent, panel
// index), member counts, and every anchor destroyed with its last member.
#include <gtest/gtest.h>

#include <set>

#include "controls/buttons/RadioGroups.h"

namespace radio_groups_test {

int gNextAnchor = 1;
std::set<intptr_t> gLiveAnchors;

void* MakeAnchor() {
  intptr_t id = gNextAnchor++;
  gLiveAnchors.insert(id);
  return reinterpret_cast<void*>(id);
}
void DestroyAnchor(void* anchor) { EXPECT_EQ(gLiveAnchors.erase(reinterpret_cast<intptr_t>(anchor)), 1u); }

TEST(RadioGroups, JoinsMovesPanelChangesAndLeaves) {
  SetRadioAnchorHooks({MakeAnchor, DestroyAnchor});
  const size_t before = RadioGroupCount();
  int window = 0, box = 0;  // two parent panes
  // Three buttons in the window on panel 1, one on panel 2.
  RadioGroupRecord* a = JoinRadioGroup(nullptr, &window, 1);
  RadioGroupRecord* b = JoinRadioGroup(nullptr, &window, 1);
  RadioGroupRecord* c = JoinRadioGroup(nullptr, &window, 1);
  RadioGroupRecord* d = JoinRadioGroup(nullptr, &window, 2);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_NE(a, d);
  EXPECT_EQ(a->members, 3);
  EXPECT_EQ(RadioGroupCount(), before + 2);
  EXPECT_EQ(gLiveAnchors.size(), 2u);

  // c moves into a group box: a group of its own there.
  c = JoinRadioGroup(c, &box, 1);
  EXPECT_EQ(FindRadioGroup(&box, 1), c);
  EXPECT_EQ(c->members, 1);
  EXPECT_EQ(a->members, 2);

  // d's panel index changes to 1: it leaves panel 2's group (whose anchor goes)
  // and joins a's, through the record it remembers.
  d = JoinRadioGroup(d, &window, 1);
  EXPECT_EQ(d, a);
  EXPECT_EQ(a->members, 3);
  EXPECT_EQ(FindRadioGroup(&window, 2), nullptr);
  EXPECT_EQ(gLiveAnchors.size(), 2u);

  // Leaving a record twice through a stale pointer takes nothing more away.
  LeaveRadioGroup(c);
  EXPECT_EQ(FindRadioGroup(&box, 1), nullptr);
  LeaveRadioGroup(c);
  EXPECT_EQ(a->members, 3);

  for (RadioGroupRecord* r : {a, b, d}) LeaveRadioGroup(r);
  EXPECT_EQ(FindRadioGroup(&window, 1), nullptr);
  EXPECT_EQ(RadioGroupCount(), before);
  EXPECT_TRUE(gLiveAnchors.empty()) << "every anchor destroyed with its last member";
  SetRadioAnchorHooks({});
}

}  // namespace radio_groups_test
