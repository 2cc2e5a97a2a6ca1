// Allocations refused around a real listbox pane: its initial value given
// with each allocation refused in turn; its pane, its header's nodes and
// buttons refused as it is made or columns are added. No exception ever; the
// rows are the old ones or all the new ones, a pane refused leaves the list
// without one, as before, and the header has a button for every column once
// the pane is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/listbox/RuntimeListbox.h"
#include "controls/listbox/refusing_allocator.h"
#include "controls/x11/control_view_fixture.h"
#include "graphics/context/Graphics.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/GtkDefaults.h"
#include "windows/x11/views/view_fixture.h"

extern "C" {
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column);
int32_t listCountGetter(RuntimeObject* list, int32_t);
void RuntimeListInitialValueSetter(RuntimeObject* list, int32_t, stringStorage* text);
void ListboxCreatePane(RuntimeObject* list);
void listColumnCountSetter(RuntimeObject* list, int32_t, int32_t count);
void listBind(RuntimeObject* list, RuntimeObject* provider);
}

namespace listbox_pane_refusal_allocator_test {

// A data provider of three rows, each row a tuple of four fields "r.f".
struct TestTuple {
  RuntimeObject header;
  int32_t row;
};

extern "C" {
void PaneRefusalReceiverAdded(RuntimeObject*, RuntimeObject*) {}
int32_t PaneRefusalCount(RuntimeObject*) { return 3; }
RuntimeObject* PaneRefusalRow(RuntimeObject*, int32_t row);
int32_t PaneRefusalFieldCount(RuntimeObject*) { return 4; }
stringStorage* PaneRefusalField(RuntimeObject* tuple, int32_t field) {
  const std::string text = std::to_string(reinterpret_cast<TestTuple*>(tuple)->row) + "." + std::to_string(field);
  return string(text.c_str()).ExtractStringStorage();
}
}

#define TEST_METHOD(name, code) \
  {name, nullptr, nullptr, 0, {reinterpret_cast<void*>(&code), #code, 0, {}}, {}, kExtendsNone, 0, 0}

ObjectDefinition* TestClass(ObjectDefinition& d, const char* name, const MethodDescriptor* methods, int32_t methodCount,
                            ObjectDefinition* (*const* interfaces)()) {
  if (!d.className.IsEmpty()) return &d;
  ClassDescription c = {};
  c.className = name;
  c.objectSize = int32_t(sizeof(TestTuple));
  c.methods = methods;
  c.methodCount = methodCount;
  c.interfaces = interfaces;
  c.interfaceCount = 1;
  ObjectDefinition* out = DefineBuiltinClass(d, c);
  RegisterIntrinsicClass(out);
  return out;
}

RuntimeObject* PaneRefusalRow(RuntimeObject*, int32_t row) {
  static ObjectDefinition d;
  static const MethodDescriptor methods[] = {TEST_METHOD("FieldCount", PaneRefusalFieldCount),
                                             TEST_METHOD("getIndString", PaneRefusalField)};
  static ObjectDefinition* (*const interfaces[])() = {GetTupleInterfaceDefinition};
  RuntimeObject* tuple = ObjectDefinition::NewInstance(TestClass(d, "PaneRefusalTuple", methods, 2, interfaces));
  reinterpret_cast<TestTuple*>(tuple)->row = row;
  return tuple;
}

RuntimeObject* NewProvider() {
  static ObjectDefinition d;
  static const MethodDescriptor methods[] = {
      TEST_METHOD("addListDataNotificationReceiver", PaneRefusalReceiverAdded),
      TEST_METHOD("removeListDataNotificationReceiver", PaneRefusalReceiverAdded),
      TEST_METHOD("GetCount", PaneRefusalCount), TEST_METHOD("GetRow", PaneRefusalRow)};
  static ObjectDefinition* (*const interfaces[])() = {GetListDataProviderDefinition};
  return ObjectDefinition::NewInstance(TestClass(d, "PaneRefusalProvider", methods, 4, interfaces));
}

using Rows = std::vector<std::string>;

class ListboxPaneRefusal : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
  }
  RuntimeObject* NewList(int32_t columns, bool heading) {
    RuntimeObject* o = ObjectDefinition::NewInstance(GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 313, 93);
    AsListbox(o)->columnCount = columns;
    AsListbox(o)->hasHeading = heading ? 1 : 0;
    mControls.push_back(o);
    return o;
  }
  static RuntimeListbox* PaneOf(RuntimeObject* o) { return dynamic_cast<RuntimeListbox*>(AsControl(o)->pane); }
  static Rows RowsOf(RuntimeObject* o) {
    Rows rows;
    for (int32_t r = 0; r < listCountGetter(o, 0); r++)
      rows.push_back(string::Adopt(listGetCell(o, r, 0)).CString());
    return rows;
  }
  // The columns without a button of their own under the header.
  static int32_t Unbuttoned(RuntimeListbox* pane) {
    int32_t missing = 0;
    for (int32_t c = 0; c < pane->CommonListbox::ColumnCount(); c++) missing += pane->HeaderButton(c) == nullptr;
    return missing;
  }
  static void DrawNow(RuntimeListbox* pane) {
    panes::Pump();
    ASSERT_TRUE(pane->LockForCallback());
    Graphics* g = pane->NewGraphics();
    ASSERT_NE(g, nullptr);
    pane->Draw(g);
    DeleteGraphics(g);
    pane->UnlockAfterCallback();
  }
};

// Longer than a std::string holds without a block of its own.
const char kValue[] = "alpha line\rbeta line\r\ngamma line";
const Rows kValueRows = {"alpha line", "beta line", "gamma line"};

TEST_F(ListboxPaneRefusal, EveryEntryWithEachAllocationRefusedMakesAllOrNothing) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* shown = NewList(2, true);
  TestWindowAddControl(w, shown);
  Show(w);
  ASSERT_NE(PaneOf(shown), nullptr);
  // A list whose pane goes on the shown window.
  auto OnWindow = [&](RuntimeObject* o) {
    AsControl(o)->nativeWindow = AsControl(shown)->nativeWindow;
    return o;
  };
  struct Case {
    const char* entry;
    // 0: each allocation refused in turn; else every block of this size refused.
    size_t refusedSize;
    // Makes the list the change is made on.
    std::function<RuntimeObject*()> make;
    std::function<void(RuntimeObject*)> change;
    // Checks what the change left, refused or not; true once it was made whole.
    std::function<bool(RuntimeObject*)> check;
  };
  auto withPane = [&](int32_t columns, bool heading) {
    return [&, columns, heading] {
      RuntimeObject* o = OnWindow(NewList(columns, heading));
      ListboxCreatePane(o);
      return o;
    };
  };
  auto addColumns = [](RuntimeObject* o) { listColumnCountSetter(o, 0, 5); };
  // Buttons for the two columns there were or for all, and for all once drawn.
  auto checkHeader = [&](RuntimeObject* o) {
    RuntimeListbox* pane = PaneOf(o);
    const int32_t missing = Unbuttoned(pane);
    EXPECT_TRUE(missing == 0 || missing == pane->CommonListbox::ColumnCount() - 2) << missing;
    DrawNow(pane);
    EXPECT_EQ(0, Unbuttoned(pane));
    return missing == 0;
  };
  auto withValue = [&] {
    RuntimeObject* o = OnWindow(NewList(3, true));
    RuntimeListInitialValueSetter(o, 0, string(kValue).Storage());
    return o;
  };
  // No pane, as before, and one made whole once granted; or one made whole.
  auto checkPane = [&](RuntimeObject* o) {
    const bool made = PaneOf(o) != nullptr;
    if (!made) {
      EXPECT_EQ(0, AsListbox(o)->paneBuilt);
      ListboxCreatePane(o);
    }
    RuntimeListbox* pane = PaneOf(o);
    EXPECT_NE(pane, nullptr);
    if (!pane) return false;
    // Under a heading, the value's first line is the headings'.
    EXPECT_EQ(Rows(kValueRows.begin() + 1, kValueRows.end()), RowsOf(o));
    DrawNow(pane);
    EXPECT_EQ(0, Unbuttoned(pane));
    return made;
  };
  std::string read;
  const Case cases[] = {
      {"the initial value given", 0,
       [&] {
         RuntimeObject* o = withPane(1, false)();
         string old("old");
         RuntimeListAddRow(o, old.Storage());
         return o;
       },
       [](RuntimeObject* o) { RuntimeListInitialValueSetter(o, 0, string(kValue).Storage()); },
       [](RuntimeObject* o) {
         const Rows rows = RowsOf(o);
         EXPECT_TRUE(rows == Rows{"old"} || rows == kValueRows) << rows.size() << " rows";
         return rows == kValueRows;
       }},
      {"a provider's rows drawn and read", 0,
       [&] {
         RuntimeObject* o = withPane(3, false)();
         RuntimeObject* provider = NewProvider();
         listBind(o, provider);
         RuntimeUnlockObject(provider);
         panes::Pump();
         return o;
       },
       [&](RuntimeObject* o) {
         RuntimeListbox* pane = PaneOf(o);
         ASSERT_TRUE(pane->LockForCallback());
         // The context is the drawing library's, granted apart.
         const int64_t left = std::exchange(gGranted, -1);
         Graphics* g = pane->NewGraphics();
         gGranted = left;
         pane->Draw(g);
         DeleteGraphics(g);
         pane->UnlockAfterCallback();
         read = string::Adopt(listGetCell(o, 1, -1)).CString();
       },
       [&](RuntimeObject*) {
         // A row read without the room for its fields reads none.
         EXPECT_TRUE(read.empty() || read == "2.1\t2.2\t2.3\t2.4") << read;
         return !read.empty();
       }},
      {"columns added, their header's nodes refused", sizeof(CommonListboxHeader), withPane(2, true), addColumns,
       checkHeader},
      {"columns added, their buttons refused", sizeof(BevelButton), withPane(2, true), addColumns, checkHeader},
      {"the pane refused", sizeof(RuntimeListbox), withValue, [](RuntimeObject* o) { ListboxCreatePane(o); },
       checkPane},
      {"the pane made, its header's buttons refused", sizeof(BevelButton), withValue,
       [](RuntimeObject* o) { ListboxCreatePane(o); }, checkPane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    if (c.refusedSize) {
      RuntimeObject* o = c.make();
      gRefusedSize = c.refusedSize;
      const bool ran = WithinGrant(-1, [&] { c.change(o); });
      gRefusedSize = 0;
      if (ran) c.check(o);
      continue;
    }
    bool whole = false;
    for (int64_t granted = 0; granted < 400 && !whole; granted++) {
      SCOPED_TRACE(granted);
      RuntimeObject* o = c.make();
      ASSERT_NE(o, nullptr);
      if (!WithinGrant(granted, [&] { c.change(o); })) continue;
      whole = c.check(o);
    }
    EXPECT_TRUE(whole);
  }
}

}  // namespace listbox_pane_refusal_allocator_test
