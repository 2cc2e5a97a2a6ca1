// The Toolbar, ToolItem and ToolButton class definitions: their tables, in the
// order that fixes event indexes, property indexes and method order for
// compiled code.
#include <algorithm>
#include <cstddef>

#include "controls/toolbar/ToolbarObjects.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

namespace {

// ToolbarEventDescriptor indexes this table with a ToolbarEvent value, so the rows must keep the
// order of that enumeration. Surplus rows fail to compile, but a missing one would be left zeroed.
EventDescriptor gToolbarEvents[kToolbarEventCount] = {
    {0, "Action", "item As ToolItem", nullptr, nullptr, 0},
    {0, "DropDownMenuAction", "item As ToolItem, hitItem As MenuItem", nullptr, nullptr, 0},
};

// Expands to two initialisers, the function's address and its name as text. A property row
// therefore holds a getter pair and then a setter pair, and NO_ACCESSOR fills both places of a
// pair so that the following fields stay in position.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, function) \
  (MethodDescriptor{name, result, parameters, count, function, FunctionRef(), kExtendsNone, 0, 0})

// The lock properties hide RectControl's: always locked to the left, top and right.
constexpr uint32_t kHiddenLockFlags = 0x14040;

}  // namespace

// The tables are static because the description refers to them by pointer, and those pointers must
// stay valid after the function returns. The macro supplies definitionSlot, which the last line
// hands on together with the description.
ObjectDefinition* GetToolbarDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* item = &kToolItemClass;
  // These rows carry no accessors and no offset; they only redeclare the names with the hidden
  // flags. The values themselves are set when CreatePaneWork locks left, top and right.
  static PropertyDescriptor properties[] = {
      {kHiddenLockFlags, "LockLeft", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kHiddenLockFlags, "LockTop", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kHiddenLockFlags, "LockRight", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kHiddenLockFlags, "LockBottom", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
  };
  static ParameterRecord itemParameter[] = {{"item", item, 0, 0, 0, 0}};
  // Shared by Item and Remove, which both take a position rather than an item. The count in a
  // method row is written by hand and must match the length of its parameter array.
  static ParameterRecord index[] = {{"zeroBasedIndex", integer, 0, 0, 0, 0}};
  static ParameterRecord insert[] = {{"zeroBasedIndex", integer, 0, 0, 0, 0}, {"item", item, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      METHOD("Append", nullptr, itemParameter, 1, VQ_FUNCTION_REF(ToolbarAppendItem)),
      METHOD("Count", integer, nullptr, 0, VQ_FUNCTION_REF(ToolbarItemCount)),
      METHOD("Insert", nullptr, insert, 2, VQ_FUNCTION_REF(ToolbarInsertItem)),
      METHOD("Item", item, index, 1, VQ_FUNCTION_REF(ToolbarGetItem)),
      METHOD("Remove", nullptr, index, 1, VQ_FUNCTION_REF(ToolbarRemoveItem)),
  };
  // Connects the CreatePane handler to ToolbarCreatePane, which builds the native pane and fills
  // it with the buttons already in the list.
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(ToolbarCreatePane)}};
  // The instance size is the larger of the fixed constant and the real structure. With a constant
  // of 100 and a structure of 120 bytes, 120 would be used, so a grown structure still fits. The
  // base class is given as a function, not as a finished definition.
  static const ClassDescription description = {
      {std::max(kToolbarInstanceSize, int32_t(sizeof(ToolbarObject))), VQ_FUNCTION_REF(ToolbarInitializer),
       VQ_FUNCTION_REF(ToolbarFinalizer), properties, CountOf(properties), methods, CountOf(methods)},
      "Toolbar", GetRectControlDefinition, 0, false, gToolbarEvents, CountOf(gToolbarEvents), handlers,
      CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// A class without base, methods or events: items act only through their properties and the toolbar
// that holds them.
ObjectDefinition* GetToolItemDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // Reading goes straight to the field at the given offset. Writing Enabled or HelpTag goes
  // through a setter that also rebuilds the item in its toolbars, whereas Name uses the generic
  // setter and so causes no rebuild.
  static PropertyDescriptor properties[] = {
      {0, "Enabled", boolean, ACCESSOR(boolGetter), ACCESSOR(ToolItemEnabledSetter),
       int32_t(offsetof(ToolItemObject, enabled)), 0},
      {0, "Name", text, ACCESSOR(stringGetter), ACCESSOR(stringSetter), int32_t(offsetof(ToolItemObject, name)), 0},
      {0, "HelpTag", text, ACCESSOR(stringGetter), ACCESSOR(ToolItemHelpTagSetter),
       int32_t(offsetof(ToolItemObject, helpTag)), 0},
  };
  static const ClassDescription description = {
      {std::max(kToolItemInstanceSize, int32_t(sizeof(ToolItemObject))), VQ_FUNCTION_REF(ToolItemInitializer),
       VQ_FUNCTION_REF(ToolItemFinalizer), properties, CountOf(properties), nullptr, 0},
      "ToolItem", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// Naming GetToolItemDefinition as the base gives buttons Enabled, Name and HelpTag as well. Those
// setters work on a button through AsToolItem, so the item's fields must keep their offsets inside
// ToolButtonObject.
ObjectDefinition* GetToolButtonDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Pushed has offset 0 because its own accessors ignore that argument and reach the field by
  // name. The other getters are generic and need the true offset, so a wrong offsetof would read a
  // different field.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(stringGetter), ACCESSOR(ToolButtonCaptionSetter),
       int32_t(offsetof(ToolButtonObject, caption)), 0},
      {0, "Icon", &kPictureClass, ACCESSOR(objGetter), ACCESSOR(ToolButtonIconSetter),
       int32_t(offsetof(ToolButtonObject, icon)), 0},
      {0, "Style", integer, ACCESSOR(intGetter), ACCESSOR(ToolButtonStyleSetter),
       int32_t(offsetof(ToolButtonObject, style)), 0},
      {0, "Pushed", boolean, ACCESSOR(ToolButtonPushedGetter), ACCESSOR(ToolButtonPushedSetter), 0, 0},
      {0, "DropDownMenu", &kMenuItemClass, ACCESSOR(objGetter), ACCESSOR(ToolButtonDropDownMenuSetter),
       int32_t(offsetof(ToolButtonObject, dropDownMenu)), 0},
  };
  // The values are held as text and must agree with the kToolStyle constants, since the Style
  // setter stores the number as given. Assigning ToolStyleToggleButton stores 2, which PushedWork
  // then compares with kToolStyleToggleButton.
  static ConstantDescriptor constants[] = {
      {0, "ToolStylePushButton", 1, "0"}, {0, "ToolStyleSeparator", 1, "1"},
      {0, "ToolStyleToggleButton", 1, "2"}, {0, "ToolStyleDropDown", 1, "3"},
      {0, "ToolStyleSeparateDropDown", 1, "4"}, {0, "ToolStyleSpace", 1, "5"},
      {0, "ToolStyleFlexibleSpace", 1, "6"},
  };
  static const ClassDescription description = {
      {std::max(kToolButtonInstanceSize, int32_t(sizeof(ToolButtonObject))), VQ_FUNCTION_REF(ToolButtonInitializer),
       VQ_FUNCTION_REF(ToolButtonFinalizer), properties, CountOf(properties), nullptr, 0},
      "ToolButton", GetToolItemDefinition, 0, false, nullptr, 0, nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR

// The index is not checked, so the event must be below kToolbarEventCount.
const EventDescriptor& ToolbarEventDescriptor(ToolbarEvent event) { return gToolbarEvents[event]; }

// Decides which list entries get a widget, and so also how list positions map to pane positions.
// The class is looked up on the first call and kept; a null object gives false without reaching
// the class test.
bool IsToolButtonObject(RuntimeObject* o) {
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetToolButtonDefinition());
  return o && RuntimeObjectIsa(o, cls);
}
