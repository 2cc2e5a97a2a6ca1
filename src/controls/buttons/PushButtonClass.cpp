// The PushButton class definition: its tables, in the order that fixes event
// indexes, property indexes and method order for compiled code.
#include <algorithm>

#include "controls/ClassTables.h"
#include "controls/buttons/PushButtonObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "windows/controls/ControlClasses.h"

// Describes the push button to the runtime through static tables that one function gathers into a
// class description. Unlike the check box it needs no hidden action class, since the button itself
// lists the action source interface and takes the receivers. The event array is global so that
// PushButtonEventDescriptor can index it by enum value, which ties its row order to
// PushButtonEvent.
EventDescriptor gPushButtonEvents[kPushButtonEventCount] = {VQ_BUTTON_EVENTS};

namespace {

#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

}  // namespace

ObjectDefinition* GetPushButtonDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Default and Cancel have separate accessors here, but both setters end in the same SetMarkWork.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(pushButtonTitleGetter), ACCESSOR(pushButtonTitleSetter), 0, 0},
      {0, "Default", boolean, ACCESSOR(pushButtonDefaultGetter), ACCESSOR(pushButtonDefaultSetter), 0, 0},
      {0, "Cancel", boolean, ACCESSOR(pushButtonCancelGetter), ACCESSOR(pushButtonCancelSetter), 0, 0},
      VQ_TEXT_STYLE_PROPERTIES(pushButton, text, integer, boolean),
  };
  // Shared by the add and remove rows, which take the same single argument.
  static ParameterRecord receiver[] = {{"receiver", GetActionNotificationReceiverDefinition(), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"addActionNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(pbAddActionNotificationReceiver), {},
       kExtendsNone, 0, 0},
      {"removeActionNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(pbRemoveActionNotificationReceiver),
       {}, kExtendsNone, 0, 0},
      {"Push", nullptr, nullptr, 0, VQ_FUNCTION_REF(pushButtonPush), {}, kExtendsNone, 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(PushButtonCreatePane)}};
  static ObjectDefinition* (*const interfaces[])() = {GetActionSourceDefinition};
  // Static, as are the tables it points to, so the pointers stay good after the return. On i386
  // the receivers field at 148 ends at 152, equal to the declared size, so std::max changes
  // nothing there; a larger struct elsewhere would win.
  static const ClassDescription description = {
      {std::max(kPushButtonInstanceSize, int32_t(sizeof(PushButtonObject))), {}, VQ_FUNCTION_REF(PushButtonDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "PushButton", GetRectControlDefinition, 0, false, gPushButtonEvents, CountOf(gPushButtonEvents), handlers,
      CountOf(handlers), nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}
