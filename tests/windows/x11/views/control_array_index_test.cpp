// The indexes controls added while the program runs take under one name: the
// lowest free one, also after members closed and the array closed up.
#include "windows/views/WindowClass.h"
#include "windows/x11/views/view_fixture.h"

namespace control_array_index_test {

class ControlArrayIndexTest : public views::ViewFixture {
 protected:
  // A control registered through the window class's addition: before the
  // window is shown with the index its design gives, afterwards with the index
  // the window chooses.
  RuntimeObject* Add(RuntimeObject* w, const char* name, int32_t designIndex = 0) {
    RuntimeObject* c = ObjectDefinition::NewInstance(GetTestControlDefinition());
    AsControl(c)->visible = AsControl(c)->enabled = 1;
    VQ::SetRect(&AsControl(c)->bounds, 0, 0, 10, 10);
    AsControl(c)->index = designIndex;
    string n(name);
    WindowAddControl(w, n.Storage(), c);
    mControls.push_back(c);
    return c;
  }
  int32_t IndexOf(RuntimeObject* c) { return AsControl(c)->index; }
};

TEST_F(ControlArrayIndexTest, AddedMembersTakeTheLowestFreeIndexAfterGapsAndClosedMembers) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  Add(w, "Row", 0);
  Add(w, "Row", 2);
  Show(w);
  ASSERT_EQ(AsWindowObject(w)->initialControlsCreated, 1);

  // The gap the design left is filled first, then the array grows.
  RuntimeObject* a = Add(w, "Row");
  RuntimeObject* b = Add(w, "Row");
  RuntimeObject* c = Add(w, "Row");
  EXPECT_EQ(IndexOf(a), 1);
  EXPECT_EQ(IndexOf(b), 3);
  EXPECT_EQ(IndexOf(c), 4);

  // Closing member 1 moves 2, 3 and 4 down one each: 4 is free again, not 5.
  ControlClose(a);
  panes::Pump();
  EXPECT_EQ(IndexOf(b), 2);
  EXPECT_EQ(IndexOf(c), 3);
  RuntimeObject* d = Add(w, "Row");
  EXPECT_EQ(IndexOf(d), 4);

  // Names are one array whatever their case; another name starts its own at 0.
  RuntimeObject* e = Add(w, "ROW");
  RuntimeObject* f = Add(w, "Column");
  EXPECT_EQ(IndexOf(e), 5);
  EXPECT_EQ(IndexOf(f), 0);

  // Closing the last member frees its index only.
  ControlClose(e);
  panes::Pump();
  RuntimeObject* g = Add(w, "Row");
  EXPECT_EQ(IndexOf(g), 5);
}

}  // namespace control_array_index_test
