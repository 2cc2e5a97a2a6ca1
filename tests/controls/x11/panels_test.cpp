// Tab and page panels on real windows: the pages their definitions and Value
// give, the controls shown only on the current page, tabs and pages inserted
// and removed with the controls on them moving or closing, captions, the tab
// under a point, and the bounds every entry point checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/panels/PagePanelPane.h"
#include "controls/panels/TabPanelObject.h"
#include "controls/panels/TabPanelPane.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/RaiseCapture.h"
#include "windows/GtkDefaults.h"
#include "windows/Windows.h"
#include "windows/controls/ControlPages.h"
#include "windows/views/RuntimeViewWindow.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace panels_test {

int gChanges = 0;

RuntimeObject* gClosedWindow = nullptr;  // closed by the next handler call

extern "C" void ClosesTheWindow(RuntimeObject*) {
  if (RuntimeObject* w = gClosedWindow) {
    gClosedWindow = nullptr;
    TryCloseWindow(w, false);
  }
}

RuntimeObject* gClosedControl = nullptr;  // closed by the next ClosesTheControl

extern "C" void ClosesTheControl(RuntimeObject*) {
  if (RuntimeObject* c = gClosedControl) {
    gClosedControl = nullptr;
    ControlClose(c);
  }
}

extern "C" void PanelsOnChange(RuntimeObject* o) {
  ++gChanges;
  ClosesTheWindow(o);
}

std::string Adopted(stringStorage* s) {
  std::string out = stringStorage::CString(s);
  stringStorage::RemoveReference(s);
  return out;
}

class PanelsTest : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    gChanges = 0;
  }

  // A panel of the class at (10, 10) 300 x 200 with a Change counter; for a
  // TabPanel, its TabDefinition and Facing.
  RuntimeObject* NewPanel(RuntimeObject* w, ObjectDefinition* definition, const char* tabs = "", int32_t facing = 0,
                          const char* name = "Panel", int left = 10) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    Place(o, name, left, 10, 300, 200, 0);
    if (definition == GetTabPanelDefinition()) {
      stringSetter(o, int32_t(offsetof(TabPanelObject, tabDefinition)), string(tabs).Storage());
      reinterpret_cast<TabPanelObject*>(o)->facing = facing;
    }
    views::Install(o, "Change", reinterpret_cast<void*>(&PanelsOnChange));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    return o;
  }
  // A test control on the page (counted from 1; 0: on no page) inside the panel.
  // A shown window with a panel of the class of three pages "A", "B" and "C",
  // a control on each (onPage), the second page shown.
  RuntimeObject* ThreePagesShowingTheSecond(ObjectDefinition* definition, RuntimeObject* onPage[3]) {
    const bool tabs = definition == GetTabPanelDefinition();
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* panel = NewPanel(w, definition, "A\rB\rC");
    const char* names[] = {"OnFirst", "OnSecond", "OnThird"};
    for (int32_t page = 1; page <= 3; ++page) onPage[page - 1] = OnPage(w, names[page - 1], page, 30 * page);
    Show(w);
    if (!tabs)
      for (int i = 0; i < 3; ++i) PagePanelAppendPage(panel);
    (tabs ? tabPanelValueSetter : PagePanelValueSetter)(panel, 0, 1);
    return panel;
  }

  RuntimeObject* OnPage(RuntimeObject* w, const char* name, int32_t page, int left = -1) {
    RuntimeObject* c = ObjectDefinition::NewInstance(GetTestControlDefinition());
    Place(c, name, left >= 0 ? left : 20 + 30 * int(mControls.size()), 60, 20, 20, page);
    TestWindowAddControl(w, c);
    mControls.push_back(c);
    return c;
  }
  static void Place(RuntimeObject* o, const char* name, int left, int top, int width, int height, int32_t page) {
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    AsControl(o)->tabPanelIndex = page;
    VQ::SetRect(&AsControl(o)->bounds, int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
  }
  static bool Shown(RuntimeObject* c) {
    SubPane* pane = AsControl(c)->pane;
    return pane && pane->IsPanelShown();
  }
  static int32_t Value(RuntimeObject* panel) {
    auto getter = IsTabPanelObject(panel) ? tabPanelValueGetter : PagePanelValueGetter;
    return getter(panel, 0);
  }
  static std::vector<std::string> Captions(RuntimeObject* panel) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < PagePanelCountGetter(panel, 0); ++i) out.push_back(Adopted(tabPanelCaptionGetter(panel, i)));
    return out;
  }
};

TEST_F(PanelsTest, TheDefinitionGivesTheTabsAndOnlyTheCurrentTabsControlsShow) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetTabPanelDefinition(), "A\r\nB\r\nC");
  RuntimeObject* a = OnPage(w, "OnA", 1);
  RuntimeObject* b = OnPage(w, "OnB", 2);
  RuntimeObject* outside = OnPage(w, "Nowhere", 0);
  Show(w);
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Captions(panel));
  EXPECT_EQ(0, Value(panel));
  EXPECT_TRUE(Shown(a));
  EXPECT_FALSE(Shown(b));
  EXPECT_TRUE(Shown(outside));
  EXPECT_EQ(AsControl(panel)->pane, AsControl(b)->pane->FamilyParent());

  tabPanelValueSetter(panel, 0, 1);
  EXPECT_EQ(1, gChanges);
  EXPECT_EQ(1, Value(panel));
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(Shown(b));
  // Hidden with the panel, back on its page when the panel shows again.
  ControlVisibleSetter(panel, 0, 0);
  ControlVisibleSetter(panel, 0, 1);
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(Shown(b));
  // Applied again for the window, nothing changes.
  ApplyPanelPageVisibility(AsWindowObject(w)->imp);
  EXPECT_FALSE(Shown(a));
  EXPECT_TRUE(Shown(b));
}

TEST_F(PanelsTest, ValueSelectsOnlyAnExistingTab) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetTabPanelDefinition(), "A\rB\rC");
  Show(w);
  RaiseCapture capture;
  tabPanelValueSetter(panel, 0, 3);
  EXPECT_EQ((std::vector<std::string>{"OutOfBoundsException"}), capture.classNames());
  EXPECT_EQ(0, Value(panel));
  EXPECT_EQ(0, gChanges);
  tabPanelValueSetter(panel, 0, -1);
  EXPECT_EQ(2, Value(panel));
  EXPECT_EQ(1, gChanges);
  for (int32_t index : {-1, 3}) {
    capture.clear();
    EXPECT_EQ("", Adopted(tabPanelCaptionGetter(panel, index)));
    tabPanelCaptionSetter(panel, index, string("X").Storage());
    TabPanelRemoveTab(panel, index);
    EXPECT_EQ(3u, capture.count()) << index;
  }
  capture.clear();
  TabPanelInsertTab(panel, 4, string("X").Storage());
  TabPanelInsertTab(panel, -1, string("X").Storage());
  EXPECT_EQ(2u, capture.count());
  EXPECT_EQ(3, PagePanelCountGetter(panel, 0));
}

TEST_F(PanelsTest, InsertingATabMovesTheCaptionsAndTheControlsAfterIt) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetTabPanelDefinition(), "A\rB");
  RuntimeObject* a = OnPage(w, "OnA", 1);
  RuntimeObject* b = OnPage(w, "OnB", 2);
  Show(w);
  TabPanelInsertTab(panel, 0, string("New").Storage());
  EXPECT_EQ((std::vector<std::string>{"New", "A", "B"}), Captions(panel));
  EXPECT_EQ(2, AsControl(a)->tabPanelIndex);
  EXPECT_EQ(3, AsControl(b)->tabPanelIndex);
  EXPECT_EQ(2, AsControl(a)->pane->PanelIndex());
  // The first tab, current before, is now the new one, with nothing on it.
  EXPECT_EQ(0, Value(panel));
  EXPECT_FALSE(Shown(a));
  EXPECT_FALSE(Shown(b));
  tabPanelValueSetter(panel, 0, 1);
  EXPECT_TRUE(Shown(a));
}

TEST_F(PanelsTest, RemovingTheCurrentLastTabClosesItsControlsAndSelectsTheOneBefore) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetTabPanelDefinition(), "A\rB\rC");
  RuntimeObject* b = OnPage(w, "OnB", 2);
  RuntimeObject* c = OnPage(w, "OnC", 3);
  Show(w);
  tabPanelValueSetter(panel, 0, 2);
  gChanges = 0;
  TabPanelRemoveTab(panel, 2);
  EXPECT_EQ(nullptr, AsControl(c)->pane);
  EXPECT_EQ(1, gChanges);
  EXPECT_EQ(1, Value(panel));
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), Captions(panel));
  EXPECT_TRUE(Shown(b));
  // A tab before the current one: the current tab's controls keep showing.
  TabPanelRemoveTab(panel, 0);
  EXPECT_EQ(1, AsControl(b)->tabPanelIndex);
  EXPECT_EQ(0, Value(panel));
  EXPECT_TRUE(Shown(b));
}

TEST_F(PanelsTest, ACaptionReadsBackWithoutItsMnemonicMark) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetTabPanelDefinition(), "A\rB");
  Show(w);
  tabPanelCaptionSetter(panel, 1, string("&Second && last").Storage());
  EXPECT_EQ("Second & last", Adopted(tabPanelCaptionGetter(panel, 1)));
  TabPanelAppendTab(panel, string("&Third").Storage());
  EXPECT_EQ((std::vector<std::string>{"A", "Second & last", "Third"}), Captions(panel));
}

TEST_F(PanelsTest, OnlyTheTabRowOfANorthFacingPanelHasTabs) {
  RuntimeObject* w = NewWindow(100, 100, 700, 300);
  RuntimeObject* north = NewPanel(w, GetTabPanelDefinition(), "First\rSecond");
  RuntimeObject* east = NewPanel(w, GetTabPanelDefinition(), "First\rSecond", 2, "East", 350);
  EXPECT_EQ(-1, TabPanelTabClickedOn(north, 5, 5));
  Show(w);
  EXPECT_EQ(0, TabPanelTabClickedOn(north, 5, 5));
  const int32_t second = TabPanelTabClickedOn(north, 60, 5);
  EXPECT_EQ(1, second);
  EXPECT_EQ(-1, TabPanelTabClickedOn(north, 5, 150));
  for (auto [x, y] : {std::pair{5, 5}, {290, 100}, {60, 190}}) EXPECT_EQ(-1, TabPanelTabClickedOn(east, x, y));
}

TEST_F(PanelsTest, PagePanelValueAndPagesMoveTheControlsOnThem) {
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* panel = NewPanel(w, GetPagePanelDefinition());
  RuntimeObject* one = OnPage(w, "One", 1);
  RuntimeObject* three = OnPage(w, "Three", 3);
  // Before the pane nothing counts pages.
  PagePanelAppendPage(panel);
  EXPECT_EQ(0, reinterpret_cast<PagePanelObject*>(panel)->panelCount);
  EXPECT_EQ(0, PagePanelCountGetter(panel, 0));
  Show(w);
  for (int i = 0; i < 3; ++i) PagePanelAppendPage(panel);
  EXPECT_EQ(3, PagePanelCountGetter(panel, 0));
  EXPECT_TRUE(Shown(one));
  EXPECT_FALSE(Shown(three));

  PagePanelValueSetter(panel, 0, -1);
  EXPECT_EQ(2, Value(panel));
  EXPECT_EQ(1, gChanges);
  EXPECT_FALSE(Shown(one));
  EXPECT_TRUE(Shown(three));

  RaiseCapture capture;
  PagePanelInsertPage(panel, 4);
  PagePanelRemovePage(panel, 3);
  EXPECT_EQ(2u, capture.count());

  PagePanelInsertPage(panel, 1);
  EXPECT_EQ(4, PagePanelCountGetter(panel, 0));
  EXPECT_EQ(1, AsControl(one)->tabPanelIndex);
  EXPECT_EQ(4, AsControl(three)->tabPanelIndex);
  EXPECT_FALSE(Shown(three));  // the third page is the new, empty one
  PagePanelRemovePage(panel, 0);
  EXPECT_EQ(nullptr, AsControl(one)->pane);
  EXPECT_EQ(3, AsControl(three)->tabPanelIndex);
  EXPECT_EQ(3, PagePanelCountGetter(panel, 0));

  // Without pages, page 0 holds no control.
  for (int i = 0; i < 3; ++i) PagePanelRemovePage(panel, 0);
  EXPECT_EQ(0, PagePanelCountGetter(panel, 0));
  PagePanelValueSetter(panel, 0, 0);
  EXPECT_EQ(-1, Value(panel));
}

// A page removed before, at or after the shown one (the second of three, each
// with a control), of a page panel and of a tab panel: the shown page is the
// one it was, its number lowered when a page before it went; the removed
// page's control closes.
TEST_F(PanelsTest, RemovingAPageKeepsTheShownPageWhereItCan) {
  const struct {
    int32_t removed;
    int32_t value;      // after the removal
    int32_t shownPage;  // whose control shows, counted from 1 before the removal
  } cases[] = {{0, 0, 2}, {1, 1, 3}, {2, 1, 2}};
  for (ObjectDefinition* definition : {GetPagePanelDefinition(), GetTabPanelDefinition()})
    for (const auto& c : cases) {
      const bool tabs = definition == GetTabPanelDefinition();
      SCOPED_TRACE(std::string(tabs ? "tab panel" : "page panel") + ", removed " + std::to_string(c.removed));
      RuntimeObject* onPage[3];
      RuntimeObject* panel = ThreePagesShowingTheSecond(definition, onPage);
      ASSERT_TRUE(Shown(onPage[1]));
      PagePanelRemovePage(panel, c.removed);
      EXPECT_EQ(c.value, Value(panel));
      EXPECT_EQ(nullptr, AsControl(onPage[c.removed])->pane);
      for (int32_t page = 1; page <= 3; ++page)
        if (page != c.removed + 1) EXPECT_EQ(page == c.shownPage, Shown(onPage[page - 1])) << "page " << page;
    }
}

// A page inserted before, at, after and past the shown one (the second of
// three, each with a control), into a page panel and a tab panel: Value stays,
// and the page shown is always the one it names (the new page or the one
// before the shown one, when the insertion moved the shown one up).
TEST_F(PanelsTest, InsertingAPageShowsThePageValueNames) {
  for (ObjectDefinition* definition : {GetPagePanelDefinition(), GetTabPanelDefinition()})
    for (int32_t inserted = 0; inserted <= 3; ++inserted) {
      const bool tabs = definition == GetTabPanelDefinition();
      SCOPED_TRACE(std::string(tabs ? "tab panel" : "page panel") + ", inserted " + std::to_string(inserted));
      RuntimeObject* onPage[3];
      RuntimeObject* panel = ThreePagesShowingTheSecond(definition, onPage);
      ASSERT_TRUE(Shown(onPage[1]));
      PagePanelInsertPage(panel, inserted);
      EXPECT_EQ(4, PagePanelCountGetter(panel, 0));
      EXPECT_EQ(1, Value(panel));
      for (int32_t page = 1; page <= 3; ++page) {
        const int32_t now = AsControl(onPage[page - 1])->tabPanelIndex;
        EXPECT_EQ(now == 2, Shown(onPage[page - 1])) << "page " << page << ", now " << now;
      }
      EXPECT_EQ(inserted > 1, Shown(onPage[1]));
    }
}

// The Close of a control on the page removed (the first of two there), or the
// Change of the page the removal shows, closes the window, or the first
// control's Close closes the second: the removal stops with the window, and
// nothing reaches the closed panel or the other control's closed pane (the
// native build runs this under ASan).
TEST_F(PanelsTest, RemovingAPageWhoseHandlersCloseTheWindowStops) {
  for (ObjectDefinition* definition : {GetPagePanelDefinition(), GetTabPanelDefinition()})
    for (const char* event : {"Close", "Change", "Close of the other"})
      for (int32_t removed = 0; removed < 3; ++removed) {
        const bool tabs = definition == GetTabPanelDefinition();
        SCOPED_TRACE(std::string(tabs ? "tab panel" : "page panel") + ", " + event + ", removed " +
                     std::to_string(removed));
        RuntimeObject* w = NewWindow(100, 100, 400, 300);
        RuntimeObject* panel = NewPanel(w, definition, "A\rB\rC");
        RuntimeObject* onPage[3];
        for (int32_t page = 1; page <= 3; ++page) onPage[page - 1] = OnPage(w, "On", page, 30 * page);
        // A second control on the removed page, closed after the first one's handler ran.
        RuntimeObject* alsoOnIt = OnPage(w, "AlsoOn", removed + 1, 30 * removed + 45);
        Show(w);
        if (!tabs)
          for (int i = 0; i < 3; ++i) PagePanelAppendPage(panel);
        (tabs ? tabPanelValueSetter : PagePanelValueSetter)(panel, 0, 1);
        const bool closesOther = std::string(event) == "Close of the other";
        if (std::string(event) != "Change")
          for (RuntimeObject* o : {onPage[removed], alsoOnIt})
            views::Install(o, "Close", reinterpret_cast<void*>(closesOther ? &ClosesTheControl : &ClosesTheWindow));
        if (closesOther) gClosedControl = alsoOnIt;
        else gClosedWindow = w;
        PagePanelRemovePage(panel, removed);
        const bool closed = !closesOther && gClosedWindow == nullptr;
        gClosedWindow = gClosedControl = nullptr;
        if (closesOther) EXPECT_EQ(nullptr, AsControl(alsoOnIt)->pane);
        if (closed) EXPECT_TRUE(!AsControl(panel)->pane || AsControl(panel)->pane->CountsAsClosed());
        panes::Pump();
      }
}

}  // namespace panels_test
