// Sub-pane trees in a real GTK window: where a new pane goes, how visibility,
// enabling and page states pass down the tree, the layout of locked children,
// the lifetime of panes closed inside their own callbacks, and bounds changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "graphics/panes/Pane.h"
#include "support/AlertCapture.h"
#include "windows/panes/ControlObject.h"
#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

bool Has(const Log& log, const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }

// Fixture for a window that starts empty and is never shown on screen. Panes made through Add
// belong to the tree, and Dispose in TearDown closes whatever a test left in it. The panes write
// to mLog even from their destructors; the log is a fixture member, so it is still there when
// TearDown runs. The pointers in mPanes are plain copies and dangle once their pane is deleted.
class PaneTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new TestWindow(300, 200, &mLog);
  }
  void TearDown() override {
    mWindow->Dispose();
    Pump();
  }
  // The parent passed here is only the starting point: a pane made with the window as parent may
  // end up inside another pane whose bounds enclose it. A name used twice makes mPanes point to
  // the later pane.
  TestPane* Add(const char* name, SubPane* parent, const VQ::Rect& r, int32_t panel = 0) {
    auto* pane = new TestPane(name, parent, r, &mLog, panel);
    mPanes[name] = pane;
    return pane;
  }
  TestPane* P(const char* name) { return mPanes[name]; }

  Log mLog;
  TestWindow* mWindow = nullptr;
  std::map<std::string, TestPane*> mPanes;
};

TEST_F(PaneTreeTest, ANewPaneGoesIntoTheEnclosingPaneOfItsPanelElseTheWindow) {
  TestPane* box = Add("box", mWindow, R(10, 10, 100, 100));
  TestPane* inside = Add("inside", mWindow, R(20, 20, 50, 50));
  // Lies within box as well (20 to 50 down, 60 to 90 across), but with panel index 1 against box's
  // 0, so it stays a child of the window.
  TestPane* otherPanel = Add("other panel", mWindow, R(20, 60, 50, 90), 1);
  TestPane* outside = Add("outside", mWindow, R(20, 120, 50, 150));
  TestPane* nested = Add("nested", inside, R(25, 25, 30, 30));

  EXPECT_EQ(box, inside->GetParent());
  EXPECT_EQ(mWindow, otherPanel->GetParent());
  EXPECT_EQ(mWindow, outside->GetParent());
  EXPECT_EQ(inside, nested->GetParent());
  EXPECT_EQ(mWindow, GetPaneWindow(nested));
  EXPECT_TRUE(mWindow->HasChild(nested, true));
  EXPECT_FALSE(mWindow->HasChild(nested, false));
  // The pane list holds every pane made with the window as parent, in order.
  const SimpleVector<SubPane*>& list = mWindow->PaneList();
  // Four and not five, because nested was made with inside as its parent. A pane that moved into
  // box still counts, since the list goes by the parent given at creation.
  ASSERT_EQ(4u, list.size());
  EXPECT_EQ(box, list[0]);
  EXPECT_EQ(outside, list[3]);
  // The widgets sit in the content area at the panes' places.
  gint x = 0, y = 0;
  // All widgets sit directly in the one content area however deep their panes are nested, so the
  // position is in window coordinates: 20, not 10 relative to box.
  gtk_container_child_get(GTK_CONTAINER(mWindow->GetWidget()), inside->GetWidget(), "x", &x, "y", &y, nullptr);
  EXPECT_EQ(20, x);
  EXPECT_EQ(20, y);
}

struct PropagationCase {
  const char* name;
  std::function<void(PaneTreeTest*, TestPane* parent, TestPane* a, TestPane* b)> steps;
  // Visible is the pane's own answer, shown is the visible flag of its GTK widget. That flag is
  // the widget's own and does not depend on the window being on screen.
  bool parentShown, aVisible, aShown, bVisible, bShown;
};

// PaneTreeTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PropagationTest : public PaneTreeTest, public testing::WithParamInterface<PropagationCase> {};

TEST_P(PropagationTest, VisibilityPassesDownTheTree) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* a = Add("a", parent, R(20, 20, 40, 40));
  TestPane* b = Add("b", parent, R(50, 50, 60, 60));
  GetParam().steps(this, parent, a, b);
  EXPECT_EQ(GetParam().parentShown, parent->WidgetShown());
  EXPECT_EQ(GetParam().aVisible, a->IsVisible());
  EXPECT_EQ(GetParam().aShown, a->WidgetShown());
  EXPECT_EQ(GetParam().bVisible, b->IsVisible());
  EXPECT_EQ(GetParam().bShown, b->WidgetShown());
}

const PropagationCase kPropagationCases[] = {
    {"hiding the parent hides the children",
     [](PaneTreeTest*, TestPane* parent, TestPane*, TestPane*) { parent->SetVisible(false); }, false, false, false,
     false, false},
    {"a child is not shown while its parent is hidden",
     [](PaneTreeTest*, TestPane* parent, TestPane* a, TestPane*) {
       parent->SetVisible(false);
       // Refused rather than remembered: a's own visible flag stays false too, unlike a pane on a
       // tab page that is not shown.
       a->SetVisible(true);
     },
     false, false, false, false, false},
    {"showing the parent shows children hidden one by one",
     [](PaneTreeTest*, TestPane* parent, TestPane* a, TestPane* b) {
       a->SetVisible(false);
       b->SetVisible(false);
       parent->SetVisible(false);
       // Showing the parent overwrites the children's own flags, so the earlier hiding of a and b
       // is lost.
       parent->SetVisible(true);
     },
     true, true, true, true, true},
    {"a hidden child stays hidden while its parent shows",
     [](PaneTreeTest*, TestPane*, TestPane* a, TestPane*) { a->SetVisible(false); }, true, false, false, true, true},
    {"hide and show by state change codes",
     [](PaneTreeTest*, TestPane* parent, TestPane* a, TestPane*) {
       parent->ApplyStateChange(kPaneHide);
       a->ApplyStateChange(kPaneShow);
     },
     false, false, false, false, false},
};

// gtest accepts only letters, digits and underscores in these names and needs them to be unique,
// so two descriptions must not differ only in punctuation.
INSTANTIATE_TEST_SUITE_P(Trees, PropagationTest, testing::ValuesIn(kPropagationCases),
                         [](const testing::TestParamInfo<PropagationCase>& info) { return CaseName(info.param.name); });

TEST_F(PaneTreeTest, EnablingPassesDownAndIsRefusedUnderADisabledParent) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* child = Add("child", parent, R(20, 20, 40, 40));
  TestPane* grandchild = Add("grandchild", child, R(25, 25, 30, 30));
  parent->SetEnabled(false, false);
  EXPECT_FALSE(grandchild->IsEnabled());
  // This reads the widget's own sensitive flag, not the one combined with its ancestors, so it
  // shows that the disabling reached the grandchild's widget itself.
  EXPECT_FALSE(grandchild->WidgetSensitive());
  child->SetEnabled(true, false);
  EXPECT_FALSE(child->IsEnabled());
  parent->ApplyStateChange(kPaneEnable);
  EXPECT_TRUE(grandchild->IsEnabled());
  EXPECT_TRUE(grandchild->WidgetSensitive());
}

TEST_F(PaneTreeTest, APaneOnAPageNotShownStoresVisibilityUntilThePageShows) {
  TestPane* tabs = Add("tabs", mWindow, R(10, 10, 150, 250));
  // Has to come before the child is made: page 1 is then current while the child carries panel
  // index 2, which is why its panel does not count as shown.
  tabs->MakeTabPanel(1);
  TestPane* onPage2 = Add("page 2", tabs, R(40, 20, 60, 60), 2);
  onPage2->SetPanelIndex(2);
  EXPECT_FALSE(onPage2->IsPanelShown());
  EXPECT_FALSE(onPage2->WidgetShown());
  onPage2->SetVisible(false);
  // Both calls are stored while the widget stays hidden; SetPanelShown later combines the stored
  // flag with the page's state.
  onPage2->SetVisible(true);
  EXPECT_TRUE(onPage2->IsVisible());
  EXPECT_FALSE(onPage2->WidgetShown());
  onPage2->SetPanelShown(true);
  EXPECT_TRUE(onPage2->WidgetShown());
  // Hidden while on another page: showing the page only stores panel-shown.
  onPage2->SetPanelShown(false);
  onPage2->SetVisible(false);
  onPage2->SetPanelShown(true);
  EXPECT_FALSE(onPage2->WidgetShown());
}

TEST_F(PaneTreeTest, StateChangesOutsideFiveToEightOnlyReachTheChildren) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  Add("child", parent, R(20, 20, 40, 40));
  // Making the panes may already have logged entries, and the comparison below is with the whole
  // log. It thereby also shows that no widget was shown or hidden.
  mLog.clear();
  parent->ApplyStateChange(3);
  EXPECT_EQ((Log{"parent state 3", "child state 3"}), mLog);
  EXPECT_TRUE(parent->IsVisible() && parent->IsEnabled());
}

TEST_F(PaneTreeTest, SetBoundsMovesTheWidgetAndChildrenAndNothingForTheSameBounds) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* child = Add("child", parent, R(20, 20, 40, 40));
  mLog.clear();
  // Starts from no current pane, so that the check below would notice a SetBounds that made the
  // parent current although nothing changed.
  SetCurrentPane(nullptr);
  parent->SetBounds(R(10, 10, 100, 100), true);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(nullptr, currentPane);

  // The size stays 90 by 90 and the origin moves 5 down and 20 right, so the child goes from (20,
  // 20) to top 25, left 40.
  parent->SetBounds(R(15, 30, 105, 120), false);
  EXPECT_TRUE(Has(mLog, "parent current"));
  EXPECT_EQ(25, child->Top());
  EXPECT_EQ(40, child->Left());
  EXPECT_TRUE(Has(mLog, "child bounds") && Has(mLog, "parent bounds"));
  gint x = 0, y = 0;
  gtk_container_child_get(GTK_CONTAINER(mWindow->GetWidget()), child->GetWidget(), "x", &x, "y", &y, nullptr);
  EXPECT_EQ(40, x);
  EXPECT_EQ(25, y);
  ClearCurrentPane();
}

struct LockCase {
  const char* name;
  uint8_t left, top, right, bottom;
  VQ::Rect expected;  // the child (20, 20, 40, 60) after its parent grew by 30 wide, 10 high
};

class LockedLayoutTest : public PaneTreeTest, public testing::WithParamInterface<LockCase> {};

TEST_P(LockedLayoutTest, LockedChildrenFollowTheParentsNewSize) {
  TestPane* parent = Add("parent", mWindow, R(0, 0, 100, 100));
  TestPane* child = Add("child", parent, R(20, 20, 40, 60));
  ControlObject control = {};
  control.lockLeft = GetParam().left, control.lockTop = GetParam().top;
  control.lockRight = GetParam().right, control.lockBottom = GetParam().bottom;
  // Starts equal to the pane's bounds, so the comparison after the resize shows that the new
  // layout was written to the bound control as well.
  control.bounds = child->Bounds();
  child->SetRunControl(&control);
  parent->Resize(R(0, 0, 110, 130), false);
  const VQ::Rect& e = GetParam().expected;
  EXPECT_TRUE(VQ::EqualRect(&e, &child->Bounds()))
      << child->Top() << "," << child->Left() << "," << child->Bounds().bottom << "," << child->Bounds().right;
  EXPECT_TRUE(VQ::EqualRect(&e, &control.bounds));
  EXPECT_TRUE(VQ::EqualRect(&parent->Bounds(), &parent->SavedBounds()));
}

// An edge locked on the far side keeps its distance to the parent's edge. With right alone, left
// goes from 20 to 50 and right from 60 to 90, keeping the width of 40; with left as well, left
// stays at 20 and the width becomes 70. An axis without locks behaves as if locked at left or top.
const LockCase kLockCases[] = {
    {"no lock", 0, 0, 0, 0, R(20, 20, 40, 60)},
    {"left and top", 1, 1, 0, 0, R(20, 20, 40, 60)},
    {"left and right stretch", 1, 0, 1, 0, R(20, 20, 40, 90)},
    {"right alone moves", 0, 0, 1, 0, R(20, 50, 40, 90)},
    {"top and bottom stretch", 0, 1, 0, 1, R(20, 20, 50, 60)},
    {"bottom alone moves", 0, 0, 0, 1, R(30, 20, 50, 60)},
    {"all four stretch both ways", 1, 1, 1, 1, R(20, 20, 50, 90)},
};

INSTANTIATE_TEST_SUITE_P(Locks, LockedLayoutTest, testing::ValuesIn(kLockCases),
                         [](const testing::TestParamInfo<LockCase>& info) { return CaseName(info.param.name); });

// Lifetime: the pane stays alive while a callback holds it and its last unlock
// deletes it. Run natively under ASan, a touch of a deleted pane fails.
TEST_F(PaneTreeTest, UnlockAtZeroDeletesAtOnce) {
  TestPane* pane = Add("pane", mWindow, R(10, 10, 50, 50));
  // No Lock came before, so the count is already zero and this call deletes the pane. True means
  // it is gone: the pointer must not be used afterwards.
  EXPECT_TRUE(pane->Unlock());
  EXPECT_TRUE(Has(mLog, "pane deleted"));
  EXPECT_EQ(0u, mWindow->PaneList().size());
  EXPECT_EQ(0u, mWindow->ChildCount());
}

TEST_F(PaneTreeTest, APaneClosedInItsOwnCallbackLivesUntilTheCallbackEnds) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* pane = Add("pane", parent, R(20, 20, 50, 50));
  LoggingDelegate delegate(&mLog);
  pane->SetDelegate(&delegate);
  // The callback lock is taken on every ancestor too, so neither the parent nor the window can go
  // while the handler runs.
  ASSERT_TRUE(pane->LockForCallback());
  EXPECT_EQ(1, parent->LockCount());
  EXPECT_EQ(1, mWindow->LockCount());
  // The application's handler closes its own control.
  pane->Close();
  // The delegate hears of the closing at once; only the deletion waits for the lock.
  EXPECT_TRUE(Has(mLog, "pane closed"));
  EXPECT_FALSE(Has(mLog, "pane deleted"));
  EXPECT_TRUE(pane->IsClosing());
  EXPECT_FALSE(pane->LockForCallback());
  pane->Close();  // closing again changes nothing
  // True tells the caller that the pane no longer exists. The ancestors' locks are released as
  // well, as the parent's count of 0 shows.
  EXPECT_TRUE(pane->UnlockAfterCallback());
  EXPECT_TRUE(Has(mLog, "pane deleted"));
  EXPECT_EQ(0u, parent->ChildCount());
  EXPECT_EQ(0, parent->LockCount());
  EXPECT_EQ(1, std::count(mLog.begin(), mLog.end(), "pane closed"));
  // A callback that closes nothing answers false.
  ASSERT_TRUE(parent->LockForCallback());
  EXPECT_FALSE(parent->UnlockAfterCallback());
}

TEST_F(PaneTreeTest, ClosingAParentFromAChildsCallbackDeletesBothWhenItEnds) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* child = Add("child", parent, R(20, 20, 50, 50));
  ASSERT_TRUE(child->LockForCallback());
  // The child's callback lock also holds the parent, so closing only marks them; the child's
  // unlock then deletes both.
  parent->Close();
  EXPECT_FALSE(Has(mLog, "parent deleted"));
  EXPECT_TRUE(child->UnlockAfterCallback());
  EXPECT_TRUE(Has(mLog, "child deleted") && Has(mLog, "parent deleted"));
  EXPECT_EQ(0u, mWindow->PaneList().size());
}

TEST_F(PaneTreeTest, ALockedChildOutlivesItsClosedParent) {
  TestPane* parent = Add("parent", mWindow, R(10, 10, 100, 100));
  TestPane* held = Add("held", parent, R(20, 20, 50, 50));
  Add("free", parent, R(60, 60, 70, 70));
  // A plain Lock holds this pane alone, not its ancestors, so the parent is deleted at once by its
  // Close.
  held->Lock();  // as a hit test holds the pane it tests
  parent->Close();
  EXPECT_TRUE(Has(mLog, "parent deleted"));
  EXPECT_TRUE(Has(mLog, "free deleted"));
  EXPECT_FALSE(Has(mLog, "held deleted"));
  EXPECT_TRUE(held->IsClosing());
  // The link is cleared as the parent goes, so the surviving child does not point to a deleted
  // pane.
  EXPECT_EQ(nullptr, held->GetParent());
  EXPECT_TRUE(held->Unlock());
  EXPECT_TRUE(Has(mLog, "held deleted"));
  EXPECT_EQ(0u, mWindow->PaneList().size());
}

TEST_F(PaneTreeTest, ASecondControlBindingIsReportedAndReplacesTheFirst) {
  TestPane* pane = Add("pane", mWindow, R(10, 10, 50, 50));
  ControlObject first = {}, second = {};
  pane->SetRunControl(&first);
  // Made after the first binding, so the recorded condition comes from the second one, which
  // reports and still takes effect.
  AlertCapture alerts;
  pane->SetRunControl(&second);
  EXPECT_EQ(std::vector<std::string>{"mRunControl == nil"}, alerts.conditions());
  EXPECT_EQ(&second, pane->RunControl());
  // The alerts accumulate, so the list still begins with the one from the second binding.
  pane->SetParent(nullptr);
  EXPECT_EQ((std::vector<std::string>{"mRunControl == nil", "newParent"}), alerts.conditions());
}

}  // namespace
