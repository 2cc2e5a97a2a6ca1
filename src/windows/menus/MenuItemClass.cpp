// The definitions of MenuItem, MenuBar, _MenuBarInstaller and the standard
// items, and the standard items' actions. The order of every table is part of
// the interface with compiled code.
#include "windows/menus/MenuItemClass.h"

#include <algorithm>

#include "runtime/app/ApplicationObject.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/variants/Variant.h"
#include "windows/menus/PopUpMenus.h"

namespace {

// Describes the menu classes in static tables and hands each description to DefineBuiltinClass
// through the class's getter. MenuBar and the standard items name GetMenuItemDefinition as their
// superclass, so they build on MenuItem's members and events. Quit and Prefs put a native function
// behind MenuItem's Action, and that function calls the Action event which the standard item
// declares anew. The event tables are shared state: the hooks in them are what the handler lookups
// at the end of the file and in OwnAction go by, so a class must be defined before its hooks are
// read.
constexpr int32_t kMenuItemInstanceSize = 48;
constexpr int32_t kMenuBarInstallerInstanceSize = 24;

// Expands to two initializers, the function's address and its name as a string. A property row
// takes one such pair for the getter and one for the setter; NO_ACCESSOR fills a pair with nulls
// so that the later columns keep their places.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr

// MenuItemEventHook uses a MenuItemEvent value as the index into this table, so the rows must stay
// in the order of that enumeration.
EventDescriptor gMenuItemEvents[] = {
    {0, "Action", nullptr, "Boolean", nullptr, 0},
    {0, "EnableMenu", nullptr, nullptr, nullptr, 0},
};
// Quit and Prefs each have a table of their own, apart from MenuItem's, because an Action declared
// here needs a hook different from the one the native action answers to.
EventDescriptor gQuitEvents[] = {{0, "Action", nullptr, "Boolean", nullptr, 0}};
EventDescriptor gPrefsEvents[] = {{0, "Action", nullptr, "Boolean", nullptr, 0}};

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, function) \
  (MethodDescriptor{name, result, parameters, count, function, FunctionRef(), kExtendsNone, 0, 0})

// The larger size wins: 48 bytes, unless the header and the node pointer together need more on the
// platform.
int32_t MenuItemSize() { return std::max(kMenuItemInstanceSize, int32_t(sizeof(MenuItemObject))); }

// A standard item: a MenuItem subclass that may declare its own Action for
// its subclasses and implement MenuItem's Action natively.
ObjectDefinition* DefineStandardItem(ObjectDefinition& definition, const char* name, EventDescriptor* events,
                                     const ClassFunctionDescriptor* handlers) {
  ClassDescription description = {};
  description.className = name;
  description.superGetter = GetMenuItemDefinition;
  description.objectSize = MenuItemSize();
  description.events = events;
  // The counts come from the pointers alone, so a table passed in must have exactly one row; a
  // second row would go unnoticed. With null for both, as for AppleMenuItem, the class adds
  // neither an event nor a handler.
  description.eventCount = events ? 1 : 0;
  description.classFunctions = handlers;
  description.classFunctionCount = handlers ? 1 : 0;
  return DefineBuiltinClass(definition, description);
}

using ActionHandler = int32_t (*)(RuntimeObject*);

// Looks through the standard item's own hook. Going through MenuItem's hook could find the native
// action again, and QuitAction or PrefsAction would then call itself.
ActionHandler OwnAction(RuntimeObject* item, EventDescriptor* events) {
  return reinterpret_cast<ActionHandler>(GetEventHandler(item, events[0].hook));
}

// A subclass keeps the application running by answering True from its Action. With no handler, or
// with one that answers False, ApplicationQuit is called. The result is 1 either way, so the
// dispatcher ends its search and runs the enabling pass.
__attribute__((noinline)) int32_t QuitAction(RuntimeObject* item) {
  ActionHandler action = OwnAction(item, gQuitEvents);
  if (action && action(item)) return 1;
  ApplicationQuit(nullptr, 1);
  return 1;
}

__attribute__((noinline)) int32_t PrefsAction(RuntimeObject* item) {
  // The handler's answer is dropped, unlike in QuitAction: there is no default step that it could
  // hold back, and the item counts as handled even without a handler.
  if (ActionHandler action = OwnAction(item, gPrefsEvents)) action(item);
  return 1;
}

}  // namespace

ObjectDefinition* GetMenuItemDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* menuItem = &kMenuItemClass;
  // CommandKey and KeyboardShortcut share one pair of accessors, so a value set under one name is
  // read back under the other. Icon goes to the enabled icon's accessors; the disabled icon has no
  // row. The __vqf_ rows have no accessors, but they hold positions in the table like the others.
  static PropertyDescriptor properties[] = {
      {0, "Name", text, ACCESSOR(RuntimeMenuItemNameGetter), ACCESSOR(RuntimeMenuItemNameSetter), 0, 0},
      {0, "Index", integer, ACCESSOR(RuntimeMenuItemIndexGetter), ACCESSOR(RuntimeMenuItemIndexSetter), 0, 0},
      {0, "Tag", GetVariantDefinition(), ACCESSOR(RuntimeMenuItemTagGetter), ACCESSOR(RuntimeMenuItemTagSetter), 0, 0},
      {0, "BalloonHelp", text, ACCESSOR(RuntimeMenuItemBalloonHelpGetter), ACCESSOR(RuntimeMenuItemBalloonHelpSetter),
       0, 0},
      {0, "DisabledBalloonHelp", text, ACCESSOR(RuntimeMenuItemDisabledHelpGetter),
       ACCESSOR(RuntimeMenuItemDisabledHelpSetter), 0, 0},
      {0, "Text", text, ACCESSOR(RuntimeMenuItemTextGetter), ACCESSOR(RuntimeMenuItemTextSetter), 0, 0},
      {0, "Checked", boolean, ACCESSOR(RuntimeMenuItemCheckedGetter), ACCESSOR(RuntimeMenuItemCheckedSetter), 0, 0},
      {0, "Enabled", boolean, ACCESSOR(RuntimeMenuItemEnabledGetter), ACCESSOR(RuntimeMenuItemEnabledSetter), 0, 0},
      {0, "Visible", boolean, ACCESSOR(RuntimeMenuItemVisibleGetter), ACCESSOR(RuntimeMenuItemVisibleSetter), 0, 0},
      {0x8000, "CommandKey", text, ACCESSOR(RuntimeMenuItemCommandKeyGetter),
       ACCESSOR(RuntimeMenuItemCommandKeySetter), 0, 0},
      {0, "KeyboardShortcut", text, ACCESSOR(RuntimeMenuItemCommandKeyGetter),
       ACCESSOR(RuntimeMenuItemCommandKeySetter), 0, 0},
      {0, "_Bold", boolean, ACCESSOR(RuntimeMenuItemBoldGetter), ACCESSOR(RuntimeMenuItemBoldSetter), 0, 0},
      {0, "_Italic", boolean, ACCESSOR(RuntimeMenuItemItalicsGetter), ACCESSOR(RuntimeMenuItemItalicsSetter), 0, 0},
      {0, "_Underline", boolean, ACCESSOR(RuntimeMenuItemUnderlineGetter), ACCESSOR(RuntimeMenuItemUnderlineSetter), 0,
       0},
      {0, "AutoEnable", boolean, ACCESSOR(RuntimeMenuItemAutoEnableGetter), ACCESSOR(RuntimeMenuItemAutoEnableSetter),
       0, 0},
      {1, "__vqf_mImp", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {1, "__vqf_mName", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {1, "__vqf_mTag", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {1, "__vqf_mIndex", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {1, "__vqf_mChildren", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "Icon", &kPictureClass, ACCESSOR(RuntimeMenuItemEnabledIconGetter),
       ACCESSOR(RuntimeMenuItemEnabledIconSetter), 0, 0},
  };
  // The records are static because the method rows below point at them, and those rows outlive
  // this call.
  static ParameterRecord index[] = {{"index", integer, 0, 0, 0, 0}};
  static ParameterRecord name[] = {{"name", text, 0, 0, 0, 0}};
  static ParameterRecord item[] = {{"item", menuItem, 0, 0, 0, 0}};
  static ParameterRecord indexItem[] = {{"index", integer, 0, 0, 0, 0}, {"item", menuItem, 0, 0, 0, 0}};
  static ParameterRecord nameIndex[] = {{"name", text, 0, 0, 0, 0}, {"index", integer, 0, 0, 0, 0}};
  static ParameterRecord textTag[] = {{"Text", text, 0, 0, 0, 0}, {"Tag", GetVariantDefinition(), 0, 1, 0, 0}};
  static ParameterRecord point[] = {{"GlobalMouseX", integer, 0, 0, 0, 0}, {"GlobalMouseY", integer, 0, 0, 0, 0}};
  static ParameterRecord swap[] = {{"name", text, 0, 0, 0, 0}, {"swapWith", menuItem, 0, 0, 0, 0}};
  // The third and fourth columns belong together: the count must equal the length of the parameter
  // array, as with indexItem and 2 for Insert. Rows of the same name are overloads told apart by
  // their parameters; the three Remove rows take an index, an item or a name.
  static MethodDescriptor methods[] = {
      METHOD("Enable", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeEnableMenu)),
      METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeCloseMenuItem)),
      METHOD("Item", menuItem, index, 1, VQ_FUNCTION_REF(RuntimeMenuItemItem)),
      METHOD("Count", integer, nullptr, 0, VQ_FUNCTION_REF(RuntimeMenuItemCount)),
      METHOD("Child", menuItem, name, 1, VQ_FUNCTION_REF(RuntimeMenuItemChild)),
      METHOD("Append", nullptr, item, 1, VQ_FUNCTION_REF(RuntimeMenuItemAppend)),
      METHOD("Insert", nullptr, indexItem, 2, VQ_FUNCTION_REF(RuntimeMenuItemInsert)),
      METHOD("Remove", nullptr, index, 1, VQ_FUNCTION_REF(RuntimeMenuItemRemoveIndex)),
      METHOD("Remove", nullptr, item, 1, VQ_FUNCTION_REF(RuntimeMenuItemRemoveItem)),
      METHOD("Remove", nullptr, name, 1, VQ_FUNCTION_REF(RuntimeMenuItemRemoveByName)),
      METHOD("_Lookup", menuItem, name, 1, VQ_FUNCTION_REF(RuntimeMenuItemLookup)),
      METHOD("_Lookup", menuItem, nameIndex, 2, VQ_FUNCTION_REF(RuntimeMenuItemLookupArray)),
      METHOD("Constructor", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeMenuItemDefaultConstructor)),
      METHOD("Constructor", nullptr, textTag, 2, VQ_FUNCTION_REF(MenuItemConstructor)),
      METHOD("PopUp", menuItem, nullptr, 0, VQ_FUNCTION_REF(RuntimeMenuItemPopUpByCursor)),
      METHOD("PopUp", menuItem, point, 2, VQ_FUNCTION_REF(RuntimeMenuItemPopUp)),
      METHOD("_Swap", nullptr, swap, 2, VQ_FUNCTION_REF(RuntimeMenuItemSwap)),
  };
  static ConstantDescriptor constants[] = {{0, "TextSeparator", 1, "-"}};
  ClassDescription description = {};
  description.className = "MenuItem";
  description.objectSize = MenuItemSize();
  description.initializer = VQ_FUNCTION_REF(MenuItemInitializer);
  description.finalizer = VQ_FUNCTION_REF(MenuItemFinalizer);
  SetMemberTables(description, properties, methods, gMenuItemEvents, constants);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetMenuBarDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord installThis[] = {{"installThis", &kMenuItemClass, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      METHOD("_InstallClone", nullptr, installThis, 1, VQ_FUNCTION_REF(MenuBarInstallClone))};
  ClassDescription description = {};
  description.className = "MenuBar";
  description.superGetter = GetMenuItemDefinition;
  // A menu bar has the same layout as a menu item and adds no fields, so MenuOf can read its node
  // in the same way.
  description.objectSize = MenuItemSize();
  description.initializer = VQ_FUNCTION_REF(MenuBarInitializer);
  SetMemberTables(description, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetMenuBarInstallerDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord owner[] = {{"owner", &kMenuBarClass, 0, 0, 0, 0}};
  // The row has an empty function reference because this is an interface: it only declares
  // _Install, and the code comes from the class that implements it.
  static MethodDescriptor methods[] = {METHOD("_Install", nullptr, owner, 1, FunctionRef())};
  ClassDescription description = {};
  description.className = "_MenuBarInstaller";
  description.isInterface = true;
  description.objectSize = kMenuBarInstallerInstanceSize;
  SetMemberTables(description, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetQuitMenuItemDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handlers[] = {{"Action", VQ_FUNCTION_REF(QuitMenuAction)}};
  // An empty class name marks storage that has not been defined yet. The first call fills it in,
  // and later calls answer the same definition without building it again.
  return definition.className.IsEmpty() ? DefineStandardItem(definition, "QuitMenuItem", gQuitEvents, handlers)
                                        : &definition;
}

ObjectDefinition* GetPrefsMenuItemDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ClassFunctionDescriptor handlers[] = {{"Action", VQ_FUNCTION_REF(PrefsMenuAction)}};
  return definition.className.IsEmpty() ? DefineStandardItem(definition, "PrefsMenuItem", gPrefsEvents, handlers)
                                        : &definition;
}

// Passes neither events nor handlers, so an Action on this item is MenuItem's own event, with no
// native step in between as Quit and Prefs have.
ObjectDefinition* GetAppleMenuItemDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return definition.className.IsEmpty() ? DefineStandardItem(definition, "AppleMenuItem", nullptr, nullptr)
                                        : &definition;
}

#undef ACCESSOR
#undef NO_ACCESSOR

void RegisterMenuClasses() {
  // Calling the getters here also defines the classes, so what is registered is a finished
  // definition.
  RegisterIntrinsicClass(GetMenuBarInstallerDefinition());
  RegisterIntrinsicClass(GetMenuBarDefinition());
  RegisterIntrinsicClass(GetMenuItemDefinition());
}

const ObjectHook* MenuItemEventHook(MenuItemEvent event) {
  // Called for its effect, not its result: defining the class is what gives the table its hooks.
  // Without it, a caller that came before any other use of MenuItem would get an unset hook.
  GetMenuItemDefinition();
  return gMenuItemEvents[event].hook;
}

void* MenuItemEventHandler(RuntimeObject* item, MenuItemEvent event) {
  // A nil item gives a nil handler, so callers need only the one test on the result. They cast it
  // themselves: Action answers an int32_t, while EnableMenu answers nothing.
  return item ? GetEventHandler(item, MenuItemEventHook(event)) : nullptr;
}

bool IsMenuItemObject(RuntimeObject* o) {
  return o && RuntimeObjectIsa(o, ObjectDefinition::GetRuntimeClass(GetMenuItemDefinition()));
}

RuntimeObject* NewMenuItemWithText(const string& text) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetMenuItemDefinition());
  // Sets the text through the same setter that the Text property uses. If no instance could be
  // made, nil is returned; otherwise the object goes to the caller as NewInstance gave it, with no
  // reference added or released here.
  if (item) RuntimeMenuItemTextSetter(item, 0, text.Storage());
  return item;
}

extern "C" {
// The entry points with C linkage that the handler tables of Quit and Prefs refer to; the work is
// done in the file's private functions.
int32_t QuitMenuAction(RuntimeObject* item) { return QuitAction(item); }
int32_t PrefsMenuAction(RuntimeObject* item) { return PrefsAction(item); }
}
