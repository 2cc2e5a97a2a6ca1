// Handlers that close their control's window: the window's panes close only
// once the last callback lets go of them, and until then they count as closed.
// After a handler closed the window, another setter, push or page change of
// any control fires nothing. A setter whose report runs a handler that closes
// the pane's window (nothing holding it) or container keeps the pane until the
// report is done.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/PushButtonObject.h"
#include "controls/buttons/RadioButtonObject.h"
#include "controls/display/GroupBoxObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "controls/panels/TabPanelObject.h"
#include "controls/popups/PopupMenuObject.h"
#include "controls/scrollers/RangeControlObject.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/views/WindowClass.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace closing_window_handlers_test {

int gFired = 0;
RuntimeObject* gWindow = nullptr;  // closed by the first handler call
RuntimeObject* gBox = nullptr;     // or this control, closed with its children

extern "C" void ClosingHandler(RuntimeObject*) {
  ++gFired;
  if (RuntimeObject* w = gWindow) {
    gWindow = nullptr;
    TryCloseWindow(w, false);
  }
  if (RuntimeObject* box = gBox) {
    gBox = nullptr;
    ControlClose(box);
  }
}

void Text(void (*setter)(RuntimeObject*, int32_t, stringStorage*), RuntimeObject* o, const char* text) {
  setter(o, 0, string(text).Storage());
}

class ClosingWindowHandlers : public ControlViewFixture {
 protected:
  // A visible, enabled control of the class with the name, at the bounds.
  RuntimeObject* NewControl(ObjectDefinition* definition, const char* name, int left, int top, int right, int bottom) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
    mControls.push_back(o);
    return o;
  }
};

// The window is held as the handler of an enclosing event holds it: its panes
// outlive the handler that closes it, and the second change finds them closing.
TEST_F(ClosingWindowHandlers, FireOnceWhenTheyCloseTheWindow) {
  using Change = void (*)(RuntimeObject*);
  const struct {
    const char* what;
    ObjectDefinition* (*definition)();
    const char* event;
    Change first, second;
    Change prepare;  // after the pane is made, before the window is held
  } cases[] = {
      // From the value 50 of 0 ... 100, each setter moves the value.
      {"scroll bar Value", GetScrollBarDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 70); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 20); }},
      {"slider Maximum", GetSliderDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 30); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 10); }},
      {"scroll bar Minimum", GetScrollBarDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 60); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 80); }},
      {"slider Maximum below the minimum", GetSliderDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, -10); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 20); }},
      {"push button Action", GetPushButtonDefinition, "Action", pushButtonPush, pushButtonPush},
      {"tab panel Change", GetTabPanelDefinition, "Change",
       [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 1); },
       [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 2); }},
      {"page panel Change", GetPagePanelDefinition, "Change",
       [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 1); },
       [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 2); },
       [](RuntimeObject* panel) {
         for (int i = 0; i < 3; ++i) PagePanelAppendPage(panel);
       }},
      {"check box Value", GetCheckBoxDefinition, "Action", [](RuntimeObject* o) { checkBoxValueSetter(o, 0, 1); },
       [](RuntimeObject* o) { checkBoxValueSetter(o, 0, 0); }},
      {"radio button Value", GetRadioButtonDefinition, "Action", [](RuntimeObject* o) { radioValueSetter(o, 0, 1); },
       [](RuntimeObject* o) {
         radioValueSetter(o, 0, 0);
         radioValueSetter(o, 0, 1);
       }},
      {"listbox ListIndex", GetListboxDefinition, "Change", [](RuntimeObject* o) { listSelectionSetter(o, 0, 1); },
       [](RuntimeObject* o) { listSelectionSetter(o, 0, 2); },
       [](RuntimeObject* o) {
         for (const char* row : {"a", "b", "c"}) RuntimeListAddRow(o, string(row).Storage());
       }},
      {"popup menu ListIndex", GetPopupMenuDefinition, "Change",
       [](RuntimeObject* o) { RuntimeComboBoxSelectionSetter(o, 0, 1); },
       [](RuntimeObject* o) { RuntimeComboBoxSelectionSetter(o, 0, 2); },
       [](RuntimeObject* o) {
         for (const char* row : {"a", "b", "c"}) RuntimeComboBoxAddRow(o, string(row).Storage());
       }},
      {"combo box ListIndex", GetComboBoxDefinition, "Change",
       [](RuntimeObject* o) { RuntimeComboBoxSelectionSetter(o, 0, 1); },
       [](RuntimeObject* o) { RuntimeComboBoxSelectionSetter(o, 0, 2); },
       [](RuntimeObject* o) {
         for (const char* row : {"a", "b", "c"}) RuntimeComboBoxAddRow(o, string(row).Storage());
       }},
      {"combo box Text", GetComboBoxDefinition, "TextChanged",
       [](RuntimeObject* o) { Text(RuntimeComboBoxTextSetter, o, "x"); },
       [](RuntimeObject* o) { Text(RuntimeComboBoxTextSetter, o, "y"); }},
      {"edit field Text", GetEditFieldDefinition, "TextChange", [](RuntimeObject* o) { Text(editTextSetter, o, "x"); },
       [](RuntimeObject* o) { Text(editTextSetter, o, "y"); }},
      {"edit field SelText", GetEditFieldDefinition, "TextChange",
       [](RuntimeObject* o) { Text(editSelTextSetter, o, "x"); },
       [](RuntimeObject* o) { Text(editSelTextSetter, o, "y"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* o = NewControl(c.definition(), "Closer", 10, 10, 310, 210);
    if (c.definition == GetTabPanelDefinition)
      stringSetter(o, int32_t(offsetof(TabPanelObject, tabDefinition)), string("A\rB\rC").Storage());
    if (c.definition == GetScrollBarDefinition || c.definition == GetSliderDefinition) {
      RangeControlObject* r = AsRangeControl(o);
      r->minimum = 0, r->value = 50, r->maximum = 100, r->lineStep = 1, r->pageStep = 10, r->liveScroll = 1;
    }
    views::Install(o, c.event, reinterpret_cast<void*>(&ClosingHandler));
    TestWindowAddControl(w, o);
    Show(w);
    if (c.prepare) c.prepare(o);
    ASSERT_NE(AsControl(o)->pane, nullptr);
    SubPane* held = AsWindowObject(w)->imp;
    ASSERT_TRUE(held->LockForCallback());
    gFired = 0;
    gWindow = w;
    c.first(o);
    EXPECT_EQ(gWindow, nullptr) << "the handler ran";
    c.second(o);
    EXPECT_EQ(gFired, 1);
    EXPECT_TRUE(held->UnlockAfterCallback()) << "the window closed with the last unlock";
    EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    panes::Pump();
  }
}

// The edit field's setters report the change to a TextChange handler that
// closes the field's window, nothing holding it (as when a Timer's Action sets
// the text), or the group box that holds the field: the report holds the pane,
// which goes only when the setter is done, and the handler runs once.
TEST_F(ClosingWindowHandlers, EditFieldSettersKeepThePaneAcrossTheirReport) {
  using Change = void (*)(RuntimeObject*);
  const struct {
    const char* what;
    Change set;
  } setters[] = {
      {"Text", [](RuntimeObject* o) { Text(editTextSetter, o, "x"); }},
      {"SelText", [](RuntimeObject* o) { Text(editSelTextSetter, o, "x"); }},
      {"AppendText", [](RuntimeObject* o) { editAppendText(o, string("x").Storage()); }},
      // "abc" does not fit the mask: the field re-matches it and finds a misfit.
      {"Mask", [](RuntimeObject* o) { Text(EditMaskSetter, o, "###"); }},
  };
  for (bool closeBox : {false, true}) {
    for (const auto& c : setters) {
      SCOPED_TRACE(std::string(c.what) + (closeBox ? ", the group box closed" : ", the window closed"));
      RuntimeObject* w = NewWindow(100, 100, 400, 300);
      RuntimeObject* box = NewControl(GetGroupBoxDefinition(), "Box", 10, 10, 390, 290);
      TestWindowAddControl(w, box);
      RuntimeObject* field = NewControl(GetEditFieldDefinition(), "Field", 30, 40, 230, 70);
      TestWindowAddControl(w, field);
      Show(w);
      ASSERT_NE(AsControl(field)->pane, nullptr);
      ASSERT_EQ(AsControl(field)->pane->FamilyParent(), AsControl(box)->pane) << "the box holds the field";
      Text(editTextSetter, field, "abc");
      views::Install(field, "TextChange", reinterpret_cast<void*>(&ClosingHandler));
      gFired = 0;
      if (closeBox)
        gBox = box;
      else
        gWindow = w;
      c.set(field);
      EXPECT_EQ(gFired, 1);
      EXPECT_EQ(gWindow, nullptr);
      EXPECT_EQ(gBox, nullptr);
      EXPECT_EQ(AsControl(field)->pane, nullptr) << "the pane went with the setter's end";
      EXPECT_EQ(AsControl(box)->pane, nullptr);
      EXPECT_EQ(AsWindowObject(w)->imp == nullptr, !closeBox);
      c.set(field);
      EXPECT_EQ(gFired, 1) << "a field without a pane reports nothing";
      panes::Pump();
    }
  }
}

// A window closing takes the keyboard focus from the control that has it before
// the control's Close: the control's LostFocus fires then, as when the focus
// moves on, so that a handler that saves the field's text on LostFocus still
// runs; then its Close, then the window's.
std::string gOrder;
extern "C" void RecordLostFocus(RuntimeObject*) { gOrder += "LostFocus "; }
extern "C" void RecordClose(RuntimeObject*) { gOrder += "Close "; }
extern "C" void RecordWindowClose(RuntimeObject*) { gOrder += "window Close"; }

TEST_F(ClosingWindowHandlers, TheFocusedControlLosesTheFocusAsItsWindowCloses) {
  const struct {
    const char* what;
    ObjectDefinition* (*definition)();
  } cases[] = {
      {"edit field", GetEditFieldDefinition},
      {"listbox", GetListboxDefinition},
      {"scroll bar", GetScrollBarDefinition},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* o = NewControl(c.definition(), "Focused", 10, 10, 210, 60);
    views::Install(o, "LostFocus", reinterpret_cast<void*>(&RecordLostFocus));
    views::Install(o, "Close", reinterpret_cast<void*>(&RecordClose));
    views::Install(w, "Close", reinterpret_cast<void*>(&RecordWindowClose));
    TestWindowAddControl(w, o);
    Show(w);
    ASSERT_NE(AsControl(o)->pane, nullptr);
    SetFocusPane(AsControl(o)->pane);
    ASSERT_EQ(GetFocusPane(), AsControl(o)->pane);
    gOrder.clear();
    TryCloseWindow(w, false);
    EXPECT_EQ(gOrder, "LostFocus Close window Close");
    EXPECT_EQ(GetFocusPane(), nullptr);
    panes::Pump();
  }
}

// A handler closes the window (held, as the handler of an enclosing event
// holds it) and then closes a control of it, or the group box holding it: the
// control heard its Close as the window closed, and hears no second one.
TEST_F(ClosingWindowHandlers, AControlClosedAfterItsWindowHearsOneClose) {
  for (bool inBox : {false, true}) {
    SCOPED_TRACE(inBox ? "its group box closed" : "the control closed");
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* box = NewControl(GetGroupBoxDefinition(), "Box", 10, 10, 310, 210);
    RuntimeObject* o = NewControl(GetPushButtonDefinition(), "Closed", 20, 30, 120, 60);
    views::Install(o, "Close", reinterpret_cast<void*>(&RecordClose));
    TestWindowAddControl(w, box);
    TestWindowAddControl(w, o);
    Show(w);
    ASSERT_NE(AsControl(o)->pane, nullptr);
    SubPane* held = AsWindowObject(w)->imp;
    ASSERT_TRUE(held->LockForCallback());
    gOrder.clear();
    TryCloseWindow(w, false);
    EXPECT_EQ(gOrder, "Close ");
    ControlClose(inBox ? box : o);
    EXPECT_EQ(gOrder, "Close ");
    EXPECT_TRUE(held->UnlockAfterCallback());
    panes::Pump();
  }
}

// Close handlers that close other controls, the window or the container while
// a close is under way: each control hears Close once, whoever closes it.
std::vector<std::pair<RuntimeObject*, RuntimeObject*>> gClosesOnClose;  // control, the control its Close closes
std::string gHeard;
RuntimeObject* gWindowClosesControl = nullptr;  // what the window's Close handler closes

std::string NameOfControl(RuntimeObject* o) {
  stringStorage* name = AsControl(o)->name;
  return name ? std::string(stringStorage::CString(name), size_t(stringStorage::Length(name))) : "?";
}
extern "C" void HearCloseAndCloseAnother(RuntimeObject* o) {
  gHeard += NameOfControl(o) + " ";
  for (auto& pair : gClosesOnClose)
    if (pair.first == o && pair.second) {
      RuntimeObject* other = pair.second;
      pair.second = nullptr;
      ControlClose(other);
    }
}
extern "C" void WindowCloseClosesAControl(RuntimeObject*) {
  gHeard += "window ";
  if (RuntimeObject* c = gWindowClosesControl) {
    gWindowClosesControl = nullptr;
    ControlClose(c);
  }
}

TEST_F(ClosingWindowHandlers, EachControlHearsCloseOnce) {
  // Controls A, B, C side by side, and the check box K in the group box G.
  enum { A, B, C, G, K, kWindow };
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> closes;  // the first's Close closes the second
    int windowCloses;                          // what the window's Close handler closes, -1 nothing
    int closed;                                // what is closed: a control, or the window
    const char* heard;
  } cases[] = {
      {"A closes B, B closes A, A closed", {{A, B}, {B, A}}, -1, A, "A B K G C window "},
      {"A closes B, B closes A, the window closed", {{A, B}, {B, A}}, -1, kWindow, "K G C B A window "},
      {"the window's Close closes C", {}, C, kWindow, "K G C B A window "},
      {"K closes its group box, K closed", {{K, G}}, -1, K, "K G C B A window "},
      {"K closes its group box, the box closed", {{K, G}}, -1, G, "K G C B A window "},
      {"K closes its group box, the window closed", {{K, G}}, -1, kWindow, "K G C B A window "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* w = NewWindow(100, 100, 500, 300);
    RuntimeObject* controls[] = {
        NewControl(GetPushButtonDefinition(), "A", 10, 10, 60, 40),
        NewControl(GetPushButtonDefinition(), "B", 70, 10, 120, 40),
        NewControl(GetPushButtonDefinition(), "C", 130, 10, 180, 40),
        NewControl(GetGroupBoxDefinition(), "G", 10, 100, 300, 280),
        NewControl(GetCheckBoxDefinition(), "K", 30, 130, 150, 160),
    };
    for (RuntimeObject* o : controls) {
      views::Install(o, "Close", reinterpret_cast<void*>(&HearCloseAndCloseAnother));
      TestWindowAddControl(w, o);
    }
    views::Install(w, "Close", reinterpret_cast<void*>(&WindowCloseClosesAControl));
    Show(w);
    ASSERT_EQ(AsControl(controls[K])->pane->FamilyParent(), AsControl(controls[G])->pane) << "the box holds K";
    gClosesOnClose.clear();
    for (const auto& pair : c.closes) gClosesOnClose.push_back({controls[pair.first], controls[pair.second]});
    gWindowClosesControl = c.windowCloses >= 0 ? controls[c.windowCloses] : nullptr;
    gHeard.clear();
    if (c.closed != kWindow) ControlClose(controls[c.closed]);
    TryCloseWindow(w, false);
    EXPECT_EQ(gHeard, c.heard);
    for (RuntimeObject* o : controls) EXPECT_EQ(AsControl(o)->pane, nullptr);
    panes::Pump();
  }
}


// Closes in nested places: the window W holds the button P and the container
// control E, whose container window T holds the group box G with the check
// box K. A Close handler closes the window, its own closer, or a control
// before or after itself; whatever closes what, each control and window hears
// Close once, and all of them once W is closed.
std::map<RuntimeObject*, std::string> gNames;
std::map<std::string, int> gHeardTimes;
std::vector<std::pair<RuntimeObject*, RuntimeObject*>> gNestedCloses;  // heard Close, then closes

void CloseObject(RuntimeObject* o) {
  if (IsControlObject(o))
    ControlClose(o);
  else
    TryCloseWindow(o, false);
}
extern "C" void HearCloseInNest(RuntimeObject* o) {
  ++gHeardTimes[gNames[o]];
  for (auto& pair : gNestedCloses)
    if (pair.first == o && pair.second) {
      RuntimeObject* other = pair.second;
      pair.second = nullptr;
      CloseObject(other);
    }
}

TEST_F(ClosingWindowHandlers, NestedClosesHearCloseOnce) {
  enum { W, P, T, E, G, K };
  const struct {
    const char* what;
    int closed;
    std::vector<std::pair<int, int>> closes;  // the first's Close closes the second
  } cases[] = {
      {"K closes W, K closed", K, {{K, W}}},
      {"K closes W, G closed", G, {{K, W}}},
      {"K closes W, E closed", E, {{K, W}}},
      {"K closes W, T closed", T, {{K, W}}},
      {"K closes W, W closed", W, {{K, W}}},
      {"K closes E, K closed", K, {{K, E}}},
      {"K closes E, W closed", W, {{K, E}}},
      {"G closes E, E closed", E, {{G, E}}},
      {"G closes K, G closed", G, {{G, K}}},
      {"T closes G, W closed", W, {{T, G}}},
      {"T closes W, E closed", E, {{T, W}}},
      {"P closes W, W's closes P, P closed", P, {{P, W}, {W, P}}},
      {"W's closes K, K closes W, W closed", W, {{W, K}, {K, W}}},
      {"K closes P, P closes K, W closed", W, {{K, P}, {P, K}}},
      {"K closes P, P closes G, K closed", K, {{K, P}, {P, G}}},
      {"P closes T, T closes W, P closed", P, {{P, T}, {T, W}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* w = NewWindow(100, 100, 500, 400);
    RuntimeObject* t = ObjectDefinition::NewInstance(GetContainerControlDefinition());
    mWindows.push_back(t);
    VQ::SetRect(&AsWindowObject(t)->bounds, 0, 0, 300, 250);
    AsWindowObject(t)->visible = 1;
    RuntimeObject* p = NewControl(GetPushButtonDefinition(), "P", 10, 10, 60, 40);
    RuntimeObject* g = NewControl(GetGroupBoxDefinition(), "G", 10, 10, 280, 230);
    RuntimeObject* k = NewControl(GetCheckBoxDefinition(), "K", 30, 40, 150, 70);
    TestWindowAddControl(t, g);
    TestWindowAddControl(t, k);
    TestWindowAddControl(w, p);
    Show(w);
    EmbedWithin(t, w, 20, 60, -1, -1);
    RuntimeObject* e = AsWindowObject(t)->embeddedWindowControl;
    ASSERT_NE(e, nullptr);
    ASSERT_NE(AsControl(k)->pane, nullptr);
    RuntimeObject* objects[] = {w, p, t, e, g, k};
    const char* names[] = {"W", "P", "T", "E", "G", "K"};
    gNames.clear();
    for (int i = 0; i < 6; ++i) gNames[objects[i]] = names[i];
    for (RuntimeObject* o : {w, p, t, g, k}) views::Install(o, "Close", reinterpret_cast<void*>(&HearCloseInNest));
    gNestedCloses.clear();
    for (const auto& pair : c.closes) gNestedCloses.push_back({objects[pair.first], objects[pair.second]});
    gHeardTimes.clear();
    CloseObject(objects[c.closed]);
    for (const auto& [name, times] : gHeardTimes) EXPECT_EQ(times, 1) << name << " after the first close";
    TryCloseWindow(w, false);
    panes::Pump();
    // E's Close is T's: the container window hears it.
    EXPECT_EQ(gHeardTimes, (std::map<std::string, int>{{"W", 1}, {"P", 1}, {"T", 1}, {"G", 1}, {"K", 1}}));
    for (RuntimeObject* o : {p, g, k}) EXPECT_EQ(AsControl(o)->pane, nullptr) << gNames[o];
    EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
  }
}

}  // namespace closing_window_handlers_test
