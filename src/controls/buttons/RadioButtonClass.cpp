// The RadioButton class definition and its hidden action class: their tables,
// in the order that fixes event indexes, property indexes and method order for
// compiled code.
#include <algorithm>

#include "controls/ClassTables.h"
#include "controls/buttons/RadioButtonObject.h"
#include "controls/buttons/ToggleActionSource.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "windows/controls/ControlClasses.h"

// Describes the radio button and its hidden action class to the runtime, each from static tables
// passed to a shared builder. The radio button offers bound parts but, unlike the check box, has
// no data source properties or data receivers. The event array is global and its size comes from
// the radio event enum.
EventDescriptor gRadioEvents[kRadioEventCount] = {VQ_BUTTON_EVENTS};

namespace {

// Yields an address and the matching name, filling the getter or setter pair of a row in one go.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

}  // namespace

ObjectDefinition* GetRadioButtonDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Value has no second name here, whereas the check box also lists it as State.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(radioTitleGetter), ACCESSOR(radioTitleSetter), 0, 0},
      {0, "Value", boolean, ACCESSOR(radioValueGetter), ACCESSOR(radioValueSetter), 0, 0},
      VQ_TEXT_STYLE_PROPERTIES(radio, text, integer, boolean),
  };
  static ParameterRecord name[] = {{"v", text, 0, 0, 0, 0}};
  // The result is typed as plain Object, so the declaration does not reveal the hidden action
  // class.
  static MethodDescriptor methods[] = {
      {"getBoundPart", &kObjectClass, name, 1, VQ_FUNCTION_REF(radioGetBoundPart), {}, kExtendsNone, 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(RadioCreatePane)}};
  static ObjectDefinition* (*const interfaces[])() = {GetBindingPartInterfaceDefinition};
  // Takes the larger of the declared size and the struct's real size, so an instance always has
  // room for all its fields.
  static const ClassDescription description = {
      {std::max(kRadioButtonInstanceSize, int32_t(sizeof(RadioButtonObject))), {}, VQ_FUNCTION_REF(radioDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "RadioButton", GetRectControlDefinition, 0, false, gRadioEvents, CountOf(gRadioEvents), handlers,
      CountOf(handlers), nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// Follows the check box's action class, differing only in the name and the three functions; its
// own static tables keep the two classes apart.
ObjectDefinition* GetSysRadioButtonActionDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ToggleActionTables tables;
  return DefineToggleActionClass(definition, tables, {"Sys$RadioButtonAction", VQ_FUNCTION_REF(radioButtonActionDestructor),
                                              VQ_FUNCTION_REF(rbaAddActionNotificationReceiver),
                                              VQ_FUNCTION_REF(rbaRemoveActionNotificationReceiver)});
}
