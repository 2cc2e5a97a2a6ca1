// The ContextualMenu control and its native menu: a root MenuItem whose
// children are the rows, popped up where GTK places it.
#include "windows/menus/ContextualMenu.h"

#include <algorithm>
#include <cstddef>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/PopUpMenus.h"
#include "windows/menus/XMenuGTK.h"

// Keeps the rows of a ContextualMenu control in a native menu and turns the user's choice into the
// control's Action event. The native object is made on first use by NativeMenu and hangs on the
// control until DeleteAllRows or the destructor deletes it. Opening runs the menu until it is
// hidden; a row activated meanwhile reaches the static ActionHandler, which finds its way back
// through the owner link of the top item and records the row's text. Only after the menu has
// closed does the control's Open raise Action with that text.
class ContextualMenuGTK {
 public:
  // The static ActionHandler receives only the activated item, so the root carries a link back to
  // this object.
  ContextualMenuGTK() : mRoot(NewMenuItemWithText(string("TopLevel"))) {
    if (XMenuGTK* master = XMenuOf(mRoot)) {
      master->SetOwnerLink(this);
      master->SetActionHandler(ActionHandler);
    }
  }
  ~ContextualMenuGTK() {
    // The link is cleared before the reference is released: should the root outlive this object,
    // ActionHandler finds no owner and ignores the activation.
    if (XMenuGTK* master = XMenuOf(mRoot)) master->SetOwnerLink(nullptr);
    RuntimeUnlockObject(mRoot);
  }
  // A copy would release mRoot a second time, and the root's owner link can name only one object.
  ContextualMenuGTK(const ContextualMenuGTK&) = delete;
  ContextualMenuGTK& operator=(const ContextualMenuGTK&) = delete;

  void AddRow(const string& text) {
    RuntimeObject* row = NewMenuItemWithText(text);
    if (!row) return;
    MenuOf(row)->SetTag(nullptr);
    MenuOf(mRoot)->AppendChild(row);
    // Drops the reference held since creation; from here the row belongs to the root's children.
    RuntimeUnlockObject(row);
  }

  // True when a row was chosen; its text in *text.
  bool Open(string* text) {
    // Values for a menu opened outside any event. Button 0 tells GTK that no button press started
    // the menu, so it also stays 0 for a key press or a button release, although their time is
    // still taken.
    guint button = 0;
    guint32 time = GDK_CURRENT_TIME;
    if (GdkEvent* event = gtk_get_current_event()) {
      time = gdk_event_get_time(event);
      if (event->type == GDK_BUTTON_PRESS) button = event->button.button;
      // gtk_get_current_event returns a copy that the caller must free.
      gdk_event_free(event);
    }
    // The object is reused from one opening to the next. Without this reset, dismissing the menu
    // would report the previous choice again.
    mChosen = false;
    mChosenText = string();
    // Does not return until the menu is hidden; ActionHandler fills in the two members during this
    // call.
    RunMenuUntilHidden(XMenuOf(mRoot)->MenuWidget(), nullptr, button, time);
    *text = mChosenText;
    return mChosen;
  }

 private:
  static void ActionHandler(XMenuGTK* activated) {
    XMenuGTK* parent = activated->GetParentItem();
    // An item without a parent is a root and not a row, so it is reported and never counts as a
    // choice.
    if (!parent) {
      ReportFailedAssertion("../Common/Linux/ContextualMenuGTK", 81, "parent");
      return;
    }
    XMenuGTK* top = activated->TopItem();
    if (auto* owner = static_cast<ContextualMenuGTK*>(top->OwnerLink())) {
      owner->mChosen = true;
      owner->mChosenText = activated->Text();
    }
  }

  // A counted reference, released by the destructor.
  RuntimeObject* mRoot;
  bool mChosen = false;
  // The chosen row's text, read when it was activated.
  string mChosenText;
};

namespace {

ContextualMenuObject* AsMenu(RuntimeObject* o) { return reinterpret_cast<ContextualMenuObject*>(o); }

// Open finds the handler through gEvents[0], so Action must stay the first entry.
EventDescriptor gEvents[] = {{0, "Action", "item As String", nullptr, nullptr, 0}};

// Creates the menu when the control has none, so adding a row after DeleteAllRows starts from an
// empty menu.
ContextualMenuGTK* NativeMenu(RuntimeObject* control) {
  ContextualMenuObject* c = AsMenu(control);
  if (!c->menu) c->menu = new ContextualMenuGTK();
  return c->menu;
}

void DeleteNativeMenu(RuntimeObject* control) {
  ContextualMenuGTK* menu = AsMenu(control)->menu;
  // The field is emptied before the delete, so nothing that runs during destruction can reach the
  // dying menu through the control. A control that never had a menu passes through harmlessly.
  AsMenu(control)->menu = nullptr;
  delete menu;
}

__attribute__((noinline)) void Destroy(RuntimeObject* control) {
  if (!control) {
    ReportFailedAssertion("../Common/runcmm", 42, "ctl");
    return;
  }
  DeleteNativeMenu(control);
}

__attribute__((noinline)) void AddRow(RuntimeObject* control, const string& text) {
  if (control) NativeMenu(control)->AddRow(text);
}

__attribute__((noinline)) void Open(RuntimeObject* control) {
  if (!control) return;
  // Keeps the control alive through the menu's run and the Action handler, either of which may
  // drop the last other reference.
  RuntimeLockObject(control);
  ContextualMenuGTK* menu = NativeMenu(control);
  gRuntimeGlobals.popupMenuActive = 1;
  string text;
  bool chosen = menu->Open(&text);
  // Cleared before Action is raised, so the handler already runs with no popup marked active.
  gRuntimeGlobals.popupMenuActive = 0;
  if (chosen)
    if (auto action = reinterpret_cast<void (*)(RuntimeObject*, stringStorage*)>(GetEventHandler(control, gEvents[0].hook)))
      action(control, text.Storage());
  RuntimeUnlockObject(control);
}

}  // namespace

#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetContextualMenuDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // Both names read and write the same field, useCMM, so setting one changes the other.
  static PropertyDescriptor properties[] = {
      {0x8000, "UseCMM", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       int32_t(offsetof(ContextualMenuObject, useCMM)), 0},
      {0x8000, "UseMacCMM", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       int32_t(offsetof(ContextualMenuObject, useCMM)), 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(NilCreatePane)}};
  static ParameterRecord text[] = {{"Text", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"DeleteAllRows", nullptr, nullptr, 0, VQ_FUNCTION_REF(contextualMenuResetContent), {}, kExtendsNone, 0, 0},
      {"AddRow", nullptr, text, 1, VQ_FUNCTION_REF(contextualMenuAddRow), {}, kExtendsNone, 0, 0},
      {"AddSeparator", nullptr, nullptr, 0, VQ_FUNCTION_REF(contextualMenuAddSeparator), {}, kExtendsNone, 0, 0},
      {"Open", nullptr, nullptr, 0, VQ_FUNCTION_REF(contextualMenuOpen), {}, kExtendsNone, 0, 0},
  };
  // The instance size is at least 132 bytes and follows the structure once that grows beyond it.
  static const ClassDescription description = {
      {std::max(int32_t(132), int32_t(sizeof(ContextualMenuObject))), {},
       VQ_FUNCTION_REF(RuntimeContextualMenuDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "ContextualMenu", GetControlDefinition, 0, false, gEvents, CountOf(gEvents), handlers, CountOf(handlers), nullptr,
      0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR

extern "C" {
void RuntimeContextualMenuDestructor(RuntimeObject* control) { Destroy(control); }
// Discards the whole native menu instead of removing its rows; the next use builds another.
void contextualMenuResetContent(RuntimeObject* control) {
  if (control) DeleteNativeMenu(control);
}
void contextualMenuAddRow(RuntimeObject* control, stringStorage* text) { AddRow(control, string(text)); }
// A separator is an ordinary row with the text "-", so AddRow called with "-" gives the same
// result.
void contextualMenuAddSeparator(RuntimeObject* control) { AddRow(control, string("-")); }
void contextualMenuOpen(RuntimeObject* control) { Open(control); }
}
