// Classes that only the test host registers, so that images can place controls
// on windows before the real control and window classes exist:
//   TestControl  a RectControl whose CreatePane makes a pane over a
//                GtkDrawingArea (WidgetKind 0), a GtkButton (WidgetKind 1) or
//                an empty GtkFixed, which asks for no size (WidgetKind 2),
//                and that counts what reaches its pane;
//   TestWindow   a class whose objects are window records, with the window
//                events in their order and methods to add controls, show and
//                close;
//   TestDataControl  a stand-in for the data control, keeping the list of
//                controls bound to it and loading them with its Value as text,
//                or as a Boolean where they take one (see TestClasses.h).
#include <gtk/gtk.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TestClasses.h"

#include "controls/DataBoundControls.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/variants/Variant.h"
#include "windows/GtkLookup.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/menus/MenuDispatch.h"
#include "windows/panes/SubPane.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"

// The bound-control lists of the controls library, where the program has it.
void SetDataControlHooks(const DataControlHooks& hooks) __attribute__((weak));
// A weak function that no linked object defines has a null address, and calling it would crash.
// Every use of these declarations therefore tests the function's own address first.
DataControlHooks GetDataControlHooks() __attribute__((weak));
void ClearDataBoundControls(BoundControlEntry** list) __attribute__((weak));
extern "C" {
int32_t RuntimeComboBoxCountGetter(RuntimeObject* popup, int32_t) __attribute__((weak));
stringStorage* RuntimeComboBoxGetRow(RuntimeObject* popup, int32_t row) __attribute__((weak));
void RuntimeComboBoxSelectionSetter(RuntimeObject* popup, int32_t, int32_t index) __attribute__((weak));
}

namespace {

// A plain cast with no class check: it holds only for objects whose record is a TestControlObject.
TestControlObject* AsTest(RuntimeObject* o) { return reinterpret_cast<TestControlObject*>(o); }

// The pane counts what reaches it in its owner's record, not in itself, so the totals outlive the
// pane. It counts only while it is the owner's current pane.
class TestControlPane : public ContainerPane {
 public:
  // VQ::Point takes the vertical coordinate first, hence top before left and bottom before right.
  TestControlPane(TestControlObject* owner, SubPane* parent, const VQ::Rect& r)
      : ContainerPane(parent, owner->control.tabPanelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}),
        mOwner(owner) {
    // Any kind other than 1 and 2, not just 0, ends up as a drawing area.
    GtkWidget* widget = owner->widgetKind == 1   ? gtk_button_new_with_label("Test")
                        : owner->widgetKind == 2 ? gtk_fixed_new()
                                                 : gtk_drawing_area_new();
    g_signal_connect(widget, "expose-event", G_CALLBACK(OnExpose), this);
    SetWidget(widget);
    AttachWidgetToWindow(true);
    // A request of -1 by -1 unsets the explicit size, so a GtkFixed without children asks for
    // nothing. It stands after the attaching so that it has the last word over a size requested
    // there.
    if (owner->widgetKind == 2) gtk_widget_set_size_request(widget, -1, -1);
    // The extracted reference belongs to the pane, and the destructor gives it back.
    mText = string("pane text").ExtractStringStorage();
  }
  // The byte offset of the pane's copy of the text, for pane-backed accessors.
  static int32_t TextOffset(TestControlPane* pane) {
    // Taken from the addresses of a live pane, because offsetof is only conditionally supported
    // for a class with virtual functions and bases. The result is the same for every
    // TestControlPane.
    return int32_t(reinterpret_cast<char*>(&pane->mText) - reinterpret_cast<char*>(pane));
  }
  // A resize moves through SetBounds: one call each.
  void SetBounds(const VQ::Rect& r, bool invalidate) override {
    if (!mResizing) Count();
    ContainerPane::SetBounds(r, invalidate);
  }
  // The flag has to be up before the base class runs and down again afterwards. With paneMoves at
  // 0, Resize counts 1, the SetBounds it leads to finds mResizing true and adds nothing, and a
  // later direct SetBounds makes 2. Without the flag the one resize would already read 2.
  void Resize(const VQ::Rect& r, bool invalidate) override {
    Count();
    mResizing = true;
    ContainerPane::Resize(r, invalidate);
    mResizing = false;
  }

 private:
  // TestControlCreatePane stores the pane only after the constructor has returned, so moves made
  // while the pane is being built are left out, as are those of a pane the control no longer
  // points to.
  void Count() {
    if (mOwner->control.pane == this) ++mOwner->paneMoves;
  }
  // FALSE lets the signal go on to the widget's own drawing; TRUE would stop it there and the
  // button would stay blank.
  static gboolean OnExpose(GtkWidget*, GdkEventExpose*, gpointer data) {
    TestControlPane* pane = static_cast<TestControlPane*>(data);
    if (pane->mOwner->control.pane == pane) ++pane->mOwner->exposes;
    return FALSE;
  }
  ~TestControlPane() override { stringStorage::RemoveReference(mText); }
  // Held without a reference, yet read on each move and expose, so the control has to outlive its
  // pane.
  TestControlObject* mOwner;
  stringStorage* mText;
  bool mResizing = false;
};

// A null object and a control without a pane both read as 0, so a getter's 0 does not tell
// "hidden" or "disabled" from "no pane".
int32_t PaneFlag(RuntimeObject* o, bool (SubPane::*flag)() const) {
  SubPane* pane = o ? AsControl(o)->pane : nullptr;
  return pane && (pane->*flag)() ? 1 : 0;
}

// Registers the control with the window under its key, as the window class's
// _AddControl does, and gives it a pane when the window has its native window.
void AddControl(RuntimeObject* window, RuntimeObject* control) {
  ControlMap* map = WindowControlMap(window);
  if (!map || !control) return;
  ControlObject* c = AsControl(control);
  // This reference is the map's own; TestWindowFinalizer gives it back when it empties the map.
  RuntimeLockObject(control);
  // The link back to the window takes no reference, as the two would otherwise keep each other
  // alive. The window's finalizer clears it instead.
  c->window = window;
  // The key is built from the name and index as they are now, so both must be set before the
  // control is added.
  map->AddEntry(ControlKey(string(c->name), c->index), control);
  if (RuntimeViewWindow* view = AsWindowObject(window)->imp) {
    // Must come before the pane is asked for: TestControlCreatePane leaves without making one when
    // nativeWindow is null.
    c->nativeWindow = view;
    CreateControlPane(view, c);
  }
}

}  // namespace

extern "C" {

void TestControlCreatePane(RuntimeObject* o) {
  TestControlObject* t = AsTest(o);
  ControlObject* c = &t->control;
  RuntimeViewWindow* window = static_cast<RuntimeViewWindow*>(c->nativeWindow);
  if (!window) return;
  c->pane = new TestControlPane(t, window, c->bounds);
  // The pane starts out directly in the window and moves into the parent control's pane only if
  // that one exists already, so a parent has to get its pane before its children. Since c->pane is
  // set by now, any SetBounds this move causes is counted.
  if (c->initialParent && AsControl(c->initialParent)->pane) c->pane->SetParent(AsControl(c->initialParent)->pane);
}

void TestControlFinalizer(RuntimeObject* o) {
  stringStorage::RemoveReference(AsTest(o)->text);
  AsTest(o)->text = nullptr;
}

int32_t TestControlPaneVisibleGetter(RuntimeObject* o, int32_t) { return PaneFlag(o, &SubPane::IsVisible); }
int32_t TestControlPaneEnabledGetter(RuntimeObject* o, int32_t) { return PaneFlag(o, &SubPane::IsEnabled); }
int32_t TestControlPaneTextOffsetGetter(RuntimeObject* o, int32_t) {
  // The cast is unchecked and relies on the control's pane having come from TestControlCreatePane.
  // 0 stands for "no pane" and cannot be a real offset, because the text lies behind the base
  // class part.
  SubPane* pane = o ? AsControl(o)->pane : nullptr;
  return pane ? TestControlPane::TextOffset(static_cast<TestControlPane*>(pane)) : 0;
}
int32_t TestControlHasPaneGetter(RuntimeObject* o, int32_t) { return o && AsControl(o)->pane ? 1 : 0; }

// The window owns both maps until its finalizer deletes them. TestWindowAddMenuHandler uses
// menuHandlers without a null test, so it has to exist from the start.
void TestWindowInitializer(RuntimeObject* o) {
  WindowObject* w = AsWindowObject(o);
  w->visible = 1;
  w->resizeable = 1;
  w->controls = new ControlMap(256);
  w->menuHandlers = new StringMap<void*>(256);
}

void TestWindowFinalizer(RuntimeObject* o) {
  WindowObject* w = AsWindowObject(o);
  if (ControlMap* map = w->controls) {
    // Detached before the walk, so that code run by the release of a control does not find a
    // half-emptied map through the window.
    w->controls = nullptr;
    StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
    RuntimeObject* c = nullptr;
    while (it->Next(&c)) {
      // Done before the unlock, which may free the control. A control that someone else still
      // holds would otherwise keep a pointer to the dead window; one that has since been given to
      // another window keeps its link.
      if (IsControlObject(c) && AsControl(c)->window == o) AsControl(c)->window = nullptr;
      RuntimeUnlockObject(c);
    }
    delete it;
    delete map;
  }
  // The values are plain code addresses, so there is nothing to release entry by entry.
  delete w->menuHandlers;
  w->menuHandlers = nullptr;
  RuntimeUnlockObject(w->menuBar);
  w->menuBar = nullptr;
  stringStorage::RemoveReference(w->title);
  w->title = nullptr;
}

void TestWindowAddControl(RuntimeObject* window, RuntimeObject* control) { AddControl(window, control); }
void TestWindowShow(RuntimeObject* window) { CreateWindowImp(window); }
int32_t TestWindowClose(RuntimeObject* window) { return TryCloseWindow(window, false) ? 1 : 0; }
// The keys of the window's control map, in order, separated by commas.
stringStorage* TestWindowControlKeys(RuntimeObject* window) {
  ControlMap* map = WindowControlMap(window);
  if (!map) return nullptr;
  string keys;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
  while (it->Next()) {
    // The comma goes before every key but the first: keys "a" and "b" give "a,b", and an empty map
    // gives an empty text.
    if (!keys.IsEmpty()) keys += ",";
    keys += it->Key();
  }
  delete it;
  return keys.ExtractStringStorage();
}
int32_t TestWindowIsOpen(RuntimeObject* window) { return window && AsWindowObject(window)->imp ? 1 : 0; }
// Stores the handler under the menu-item name, as the window class's _AddMenuHandler does.
void TestWindowAddMenuHandler(RuntimeObject* window, stringStorage* name, void* handler) {
  if (window && name && handler) AsWindowObject(window)->menuHandlers->AddEntry(string(name), handler);
}
// Runs the menu item through the dispatcher as if chosen in this window.
int32_t TestWindowDispatchMenuItem(RuntimeObject* window, RuntimeObject* item) {
  // A null or unopened window gives a null view, and the item still goes to the dispatcher with
  // it.
  RuntimeViewWindow* view = window ? AsWindowObject(window)->imp : nullptr;
  return DispatchMenuItemAction(item, view) ? 1 : 0;
}

}  // extern "C"

// Expands to two initializers, the function's address and its name as text, which fill two
// neighbouring fields of a property row. That is why a property without a setter needs two nullptr
// in its place.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetTestControlDefinition() {
  static ObjectDefinition definition;
  // The class name doubles as the "already built" mark, so later calls return the same definition
  // without defining the class again.
  if (!definition.className.IsEmpty()) return &definition;
  const TypeReference* integer = BuiltinType(kTypeInteger);
  const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // Static, like the handler table below, because the description passes on only pointers to them.
  static PropertyDescriptor properties[] = {
      {0, "WidgetKind", integer, ACCESSOR(intGetter), ACCESSOR(intSetter),
       int32_t(offsetof(TestControlObject, widgetKind)), 0},
      {0, "Exposes", integer, ACCESSOR(intGetter), nullptr, nullptr, int32_t(offsetof(TestControlObject, exposes)), 0},
      {0, "Text", BuiltinType(kTypeString), ACCESSOR(stringGetter), ACCESSOR(stringSetter),
       int32_t(offsetof(TestControlObject, text)), 0},
      {0, "PaneMoves", integer, ACCESSOR(intGetter), nullptr, nullptr, int32_t(offsetof(TestControlObject, paneMoves)),
       0},
      {0, "PaneVisible", boolean, ACCESSOR(TestControlPaneVisibleGetter), nullptr, nullptr, 0, 0},
      {0, "PaneEnabled", boolean, ACCESSOR(TestControlPaneEnabledGetter), nullptr, nullptr, 0, 0},
      {0, "HasPane", boolean, ACCESSOR(TestControlHasPaneGetter), nullptr, nullptr, 0, 0},
      {0, "PaneTextOffset", integer, ACCESSOR(TestControlPaneTextOffsetGetter), nullptr, nullptr, 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(TestControlCreatePane)}};
  ClassDescription description = {};
  description.className = "TestControl";
  description.superGetter = GetRectControlDefinition;
  description.objectSize = int32_t(sizeof(TestControlObject));
  description.finalizer = VQ_FUNCTION_REF(TestControlFinalizer);
  description.properties = properties;
  description.propertyCount = CountOf(properties);
  description.classFunctions = handlers;
  description.classFunctionCount = CountOf(handlers);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetTestWindowDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  static ParameterRecord control[] = {{"control", ClassTypeNamed("RectControl"), 0, 0, 0, 0}};
  static ParameterRecord menuHandler[] = {{"name", BuiltinType(kTypeString), 0, 0, 0, 0},
                                          {"handler", BuiltinType(kTypePtr), 0, 0, 0, 0}};
  static ParameterRecord menuItem[] = {{"item", ClassTypeNamed("MenuItem"), 0, 0, 0, 0}};
  // The number after each parameter table has to match its length: 1 for control and menuItem, 2
  // for menuHandler, 0 where there is none.
  static MethodDescriptor methods[] = {
      {"AddControl", nullptr, control, 1, VQ_FUNCTION_REF(TestWindowAddControl), {}, kExtendsNone, 0, 0},
      {"Show", nullptr, nullptr, 0, VQ_FUNCTION_REF(TestWindowShow), {}, kExtendsNone, 0, 0},
      {"Close", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(TestWindowClose), {}, kExtendsNone, 0, 0},
      {"ControlKeys", BuiltinType(kTypeString), nullptr, 0, VQ_FUNCTION_REF(TestWindowControlKeys), {}, kExtendsNone, 0,
       0},
      {"IsOpen", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(TestWindowIsOpen), {}, kExtendsNone, 0, 0},
      {"AddMenuHandler", nullptr, menuHandler, 2, VQ_FUNCTION_REF(TestWindowAddMenuHandler), {}, kExtendsNone, 0, 0},
      {"DispatchMenuItem", BuiltinType(kTypeBoolean), menuItem, 1, VQ_FUNCTION_REF(TestWindowDispatchMenuItem), {},
       kExtendsNone, 0, 0},
  };
  ClassDescription description = {};
  description.className = "TestWindow";
  // The larger of the two sizes, so that the record has room both for WindowObject as compiled
  // here and for the instance size set for windows.
  description.objectSize = std::max(kWindowInstanceSize, int32_t(sizeof(WindowObject)));
  description.initializer = VQ_FUNCTION_REF(TestWindowInitializer);
  description.finalizer = VQ_FUNCTION_REF(TestWindowFinalizer);
  description.methods = methods;
  description.methodCount = CountOf(methods);
  description.events = WindowEventDescriptors();
  description.eventCount = kWindowEventCount;
  return DefineBuiltinClass(definition, description);
}

namespace {

TestDataControlObject* AsTestDataControl(RuntimeObject* o) { return reinterpret_cast<TestDataControlObject*>(o); }

// The hooks installed before the stand-in's (the real data control's), which
// serve every object that is no stand-in.
DataControlHooks gOtherDataControls = {};

BoundControlEntry** TestDataControlBoundList(RuntimeObject* o) {
  if (ObjectIsA(o, GetTestDataControlDefinition())) return &AsTestDataControl(o)->bound;
  return gOtherDataControls.boundListOf ? gOtherDataControls.boundListOf(o) : nullptr;
}

// A popup menu or combo box selects the first row whose text is the Value (any case).
void SelectMatchingRow(RuntimeObject* popup, stringStorage* value) {
  if (!RuntimeComboBoxCountGetter || !RuntimeComboBoxGetRow || !RuntimeComboBoxSelectionSetter) return;
  const int32_t count = RuntimeComboBoxCountGetter(popup, 0);
  for (int32_t row = 0; row < count; ++row) {
    // Adopt takes over the reference the row getter returned, so each row's text is released as
    // the loop goes on. With rows "Red", "Green", "green" and the value "GREEN", row 1 is selected
    // and row 2 is not looked at; without a match the selection stays as it was.
    if (string::Adopt(RuntimeComboBoxGetRow(popup, row)).Compare(string(value)) != 0) continue;
    RuntimeComboBoxSelectionSetter(popup, 0, row);
    return;
  }
}

void TestDataControlLoad(RuntimeObject* o) {
  if (!ObjectIsA(o, GetTestDataControlDefinition())) {
    if (gOtherDataControls.loadBoundControls) gOtherDataControls.loadBoundControls(o);
    return;
  }
  TestDataControlObject* d = AsTestDataControl(o);
  // Counts the request itself, so it rises even when no control is bound.
  d->loads += 1;
  // The next link is read after the control has been given its value, so the entry must still be
  // in the list by then.
  for (BoundControlEntry* e = d->bound; e; e = e->next) {
    if (e->kind == kBoundPopupMenu) {
      SelectMatchingRow(e->control, d->value);
      continue;
    }
    // Text comes first: a control that offers both interfaces gets the string, and one that offers
    // neither is passed over.
    void* setString = FindInterfaceMethod(e->control, GetStringInterfaceDefinition(), string("setString"));
    if (setString) reinterpret_cast<void (*)(RuntimeObject*, stringStorage*)>(setString)(e->control, d->value);
    // A Boolean control is given True for the text "True" (any case), else False.
    else if (void* setBoolean = FindInterfaceMethod(e->control, GetBooleanProviderDefinition(), string("setBoolean")))
      reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(setBoolean)(e->control,
                                                                      string(d->value).Compare(string("True")) == 0);
  }
}

void TestDataControlFinalizer(RuntimeObject* o) {
  // The entries go while the object that holds the list head still exists. Without the controls
  // library no hooks were installed, so there is no list to clear.
  if (ClearDataBoundControls) ClearDataBoundControls(&AsTestDataControl(o)->bound);
  stringStorage::RemoveReference(AsTestDataControl(o)->value);
  AsTestDataControl(o)->value = nullptr;
}

}  // namespace

// Both hooks call this for each object they are asked about, so the early return is the usual
// path. Setting the Value property only stores the text; the bound controls change when the load
// hook runs.
ObjectDefinition* GetTestDataControlDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  static PropertyDescriptor properties[] = {
      {0, "Value", BuiltinType(kTypeString), ACCESSOR(stringGetter), ACCESSOR(stringSetter),
       int32_t(offsetof(TestDataControlObject, value)), 0},
      {0, "Loads", BuiltinType(kTypeInteger), ACCESSOR(intGetter), nullptr, nullptr,
       int32_t(offsetof(TestDataControlObject, loads)), 0},
  };
  ClassDescription description = {};
  description.className = "TestDataControl";
  description.superGetter = GetRectControlDefinition;
  description.objectSize = int32_t(sizeof(TestDataControlObject));
  description.finalizer = VQ_FUNCTION_REF(TestDataControlFinalizer);
  description.properties = properties;
  description.propertyCount = CountOf(properties);
  return DefineBuiltinClass(definition, description);
}

void InstallTestDataControlHooks() {
  if (!SetDataControlHooks) return;
  DataControlHooks installed = GetDataControlHooks ? GetDataControlHooks() : DataControlHooks{};
  if (installed.boundListOf != TestDataControlBoundList) gOtherDataControls = installed;
  SetDataControlHooks(DataControlHooks{TestDataControlBoundList, TestDataControlLoad});
}

#undef ACCESSOR

// The newer GTK functions whose names start with one of the comma-separated
// prefixes of VQ_TEST_HIDDEN_GTK_FUNCTIONS are not found, so that images run
// the older widgets' roads.
bool HiddenByEnvironment(const char* name) {
  const char* list = getenv("VQ_TEST_HIDDEN_GTK_FUNCTIONS");
  if (!list) return false;
  std::string prefixes = list;
  // With "ab,c" the first pass takes "ab" and sets start to 3, the second takes "c" and sets it to
  // 5, past the size of 4, which ends the loop. After a trailing comma start equals the size,
  // where substr still gives an empty text.
  for (size_t start = 0; start <= prefixes.size();) {
    size_t end = prefixes.find(',', start);
    if (end == std::string::npos) end = prefixes.size();
    std::string prefix = prefixes.substr(start, end - start);
    // Empty prefixes are skipped because a comparison over zero characters matches every name and
    // would hide all the functions.
    if (!prefix.empty() && std::strncmp(name, prefix.c_str(), prefix.size()) == 0) return true;
    start = end + 1;
  }
  return false;
}

void RegisterTestClasses() {
  // The filter goes in before the classes are registered, so it already applies to lookups made
  // from then on. A variable that is set but empty installs it too, and it then hides nothing.
  if (getenv("VQ_TEST_HIDDEN_GTK_FUNCTIONS")) SetGtkFunctionFilter(HiddenByEnvironment);
  RegisterIntrinsicClass(GetTestControlDefinition());
  RegisterIntrinsicClass(GetTestWindowDefinition());
  RegisterIntrinsicClass(GetTestDataControlDefinition());
  InstallTestDataControlHooks();
}
