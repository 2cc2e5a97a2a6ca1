// The CheckBox class definition and its hidden action class: their tables, in
// the order that fixes event indexes, property indexes and method order for
// compiled code.
#include <algorithm>
#include <cstddef>

#include "controls/ClassTables.h"
#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/ToggleActionSource.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

// Describes two classes to the runtime: the check box, and the hidden action class whose
// definition checkBoxGetBoundPart passes on to make a bound part. Both functions gather static
// tables and hand them, with storage for the definition, to a shared builder. The event array
// stands outside them because toggle delivery also reads it, through CheckBoxEventDescriptor, so
// its rows must keep the order of the CheckBoxEvent enum.
EventDescriptor gCheckBoxEvents[kCheckBoxEventCount] = {VQ_BUTTON_EVENTS};

namespace {

// Fills two neighbouring fields of a property row, the function's address and its name as text:
// ACCESSOR(checkBoxValueGetter) gives the pointer, then "checkBoxValueGetter".
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

}  // namespace

ObjectDefinition* GetCheckBoxDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Value and State name the same getter and setter, so both work on the one stored byte.
  // DataField is read by the general stringGetter, which needs the field's offset in the row; its
  // setter is the box's own because a new name must also rebind the pane.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(checkBoxTitleGetter), ACCESSOR(checkBoxTitleSetter), 0, 0},
      {0, "Value", boolean, ACCESSOR(checkBoxValueGetter), ACCESSOR(checkBoxValueSetter), 0, 0},
      {0, "State", boolean, ACCESSOR(checkBoxValueGetter), ACCESSOR(checkBoxValueSetter), 0, 0},
      VQ_TEXT_STYLE_PROPERTIES(checkBox, text, integer, boolean),
      {0, "DataSource", text, ACCESSOR(CheckBoxDataSourceGetter), ACCESSOR(CheckBoxDataSourceSetter), 0, 0},
      {0, "DataField", text, ACCESSOR(stringGetter), ACCESSOR(CheckBoxDataFieldSetter),
       int32_t(offsetof(CheckBoxObject, dataField)), 0},
  };
  static ParameterRecord value[] = {{"value", BuiltinType(kTypeBoolean), 0, 0, 0, 0}};
  static ParameterRecord name[] = {{"v", BuiltinType(kTypeString), 0, 0, 0, 0}};
  // One parameter record serves both the add and the remove row below.
  static ParameterRecord receiver[] = {{"receiver", GetDataNotificationReceiverDefinition(), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"getBoolean", boolean, nullptr, 0, VQ_FUNCTION_REF(checkBoxGetBoolean), {}, kExtendsNone, 0, 0},
      {"setBoolean", nullptr, value, 1, VQ_FUNCTION_REF(checkBoxSetBoolean), {}, kExtendsNone, 0, 0},
      {"addDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(checkBoxAddDataNotificationReceiver), {},
       kExtendsNone, 0, 0},
      {"removeDataNotificationReceiver", nullptr, receiver, 1,
       VQ_FUNCTION_REF(checkBoxRemoveDataNotificationReceiver), {}, kExtendsNone, 0, 0},
      {"getBoundPart", &kObjectClass, name, 1, VQ_FUNCTION_REF(checkBoxGetBoundPart), {}, kExtendsNone, 0,
       0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(CheckBoxCreatePane)}};
  // Holds functions, not built definitions, so listing an interface here does not build it.
  static ObjectDefinition* (*const interfaces[])() = {GetBooleanProviderDefinition, GetDataNotifierDefinition,
                                                       GetBindingPartInterfaceDefinition};
  // The larger size wins. On i386 the last receiver field starts at 164 and ends at 168, so the
  // declared 172 is used and subclass fields start there; where wider pointers push the struct
  // past 172, sizeof takes over.
  static const ClassDescription description = {
      {std::max(kCheckBoxInstanceSize, int32_t(sizeof(CheckBoxObject))), {}, VQ_FUNCTION_REF(checkBoxDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "CheckBox", GetRectControlDefinition, 0, false, gCheckBoxEvents, CountOf(gCheckBoxEvents), handlers,
      CountOf(handlers), nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}

// The name and these three functions are all this class supplies to the shared toggle builder; the
// static tables give it storage of its own that outlives the call.
ObjectDefinition* GetSysCheckBoxActionDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  static ToggleActionTables tables;
  return DefineToggleActionClass(definition, tables, {"Sys$CheckBoxAction", VQ_FUNCTION_REF(checkBoxActionDestructor),
                                              VQ_FUNCTION_REF(cbaAddActionNotificationReceiver),
                                              VQ_FUNCTION_REF(cbaRemoveActionNotificationReceiver)});
}
