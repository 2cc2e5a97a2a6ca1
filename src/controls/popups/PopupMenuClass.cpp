// The PopupMenu, ComboBox and sys$popupRowTag class definitions: their tables,
// in the order that fixes event indexes, property indexes and method order for
// compiled code.
#include <algorithm>
#include <cstddef>

#include "controls/popups/PopupMenuObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"

namespace {

// Describes three classes to the runtime through static tables, each built and registered by its
// own definition function. ComboBox names PopupMenu as its superclass and adds properties and
// events, with both using the PopupMenuObject layout; the row-tag class stands alone and has only
// methods and interfaces. The event tables live at file level because the descriptor functions at
// the end hand out their rows to the code that fires events. Those functions index by enum value,
// so the rows here must keep the order of PopupMenuEvent.
EventDescriptor gPopupMenuEvents[kPopupEventCount] = {
    {0, "Change", nullptr, nullptr, nullptr, 0},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "MouseUp", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
};

// Same rule as above, with the order of ComboBoxEvent. KeyDown declares one String and a Boolean
// result, which is the shape FireKeyDown relies on when it passes the key's storage and returns
// the handler's answer.
EventDescriptor gComboBoxEvents[kComboEventCount] = {
    {0, "TextChanged", nullptr, nullptr, nullptr, 0},
    {0, "KeyDown", "key as String", "Boolean", nullptr, 0},
};

// Expands to two initializers, the function's address and its name as text, so one use fills two
// neighbouring fields of a property row.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Also two initializers: with just one, each later value in the row would land a field too early.
#define NO_ACCESSOR nullptr, nullptr
// The generic accessors serve many properties, and this offset tells them which member to use.
// Rows whose accessors find the value themselves pass 0.
#define FIELD(member) int32_t(offsetof(PopupMenuObject, member))

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...)                                                    \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _),                \
                    VQ_SECOND_ARGUMENT(__VA_ARGS__, FunctionRef(), _), kExtendsNone, 0, 0})

}  // namespace

// The tables are local statics because some entries call other definition functions, such as the
// one for Variant. They are filled on the first pass through, not during program start, when the
// order between source files is not fixed.
ObjectDefinition* GetPopupMenuDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // ListCount and Text have no setter and are read-only here. DataField reads through the generic
  // getter but writes through its own setter, because a new field name must also rebind the pane.
  static PropertyDescriptor properties[] = {
      {0, "TextFont", text, ACCESSOR(RuntimeComboBoxTextFontGetter), ACCESSOR(RuntimeComboBoxTextFontSetter), 0, 0},
      {0, "TextSize", integer, ACCESSOR(RuntimeComboBoxTextSizeGetter), ACCESSOR(RuntimeComboBoxTextSizeSetter), 0, 0},
      {0, "Bold", boolean, ACCESSOR(RuntimeComboBoxBoldGetter), ACCESSOR(RuntimeComboBoxBoldSetter), 0, 0},
      {0, "Italic", boolean, ACCESSOR(RuntimeComboBoxItalicGetter), ACCESSOR(RuntimeComboBoxItalicSetter), 0, 0},
      {0, "Underline", boolean, ACCESSOR(RuntimeComboBoxUnderlineGetter), ACCESSOR(RuntimeComboBoxUnderlineSetter), 0,
       0},
      {0, "ListCount", integer, ACCESSOR(RuntimeComboBoxCountGetter), NO_ACCESSOR, 0, 0},
      {0, "ListIndex", integer, ACCESSOR(RuntimeComboBoxSelectionGetter), ACCESSOR(RuntimeComboBoxSelectionSetter), 0,
       0},
      {0, "Text", text, ACCESSOR(RuntimeComboBoxTextGetter), NO_ACCESSOR, 0, 0},
      {0, "InitialValue", text, ACCESSOR(stringGetter), ACCESSOR(popupInitialValueSetter), FIELD(initialValue), 0},
      {0, "DataSource", text, ACCESSOR(PopupDataSourceGetter), ACCESSOR(PopupDataSourceSetter), 0, 0},
      {0, "DataField", text, ACCESSOR(stringGetter), ACCESSOR(PopupDataFieldSetter), FIELD(dataField), 0},
  };
  // One record array can serve several methods: index is used by RemoveRow, List and RowTag. The
  // count in a method's row must match the array it names, as with the 2 for insert.
  static ParameterRecord textParameter[] = {{"Text", text, 0, 0, 0, 0}};
  static ParameterRecord items[] = {{"items", &kStringArrayType, 0, 0, 0, 0}};
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord insert[] = {{"row", integer, 0, 0, 0, 0}, {"str", text, 0, 0, 0, 0}};
  static ParameterRecord receiver[] = {{"receiver", GetDataNotificationReceiverDefinition(), 0, 0, 0, 0}};
  static ParameterRecord data[] = {{"data", GetListDataProviderDefinition(), 0, 0, 0, 0}};
  static ParameterRecord name[] = {{"v", text, 0, 0, 0, 0}};
  // RowTag is the one row with two functions, the first to read a tag and the second to set it. In
  // the other rows the macro fills the second place with an empty FunctionRef.
  static MethodDescriptor methods[] = {
      METHOD("DeleteAllRows", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeComboBoxEmpty)),
      METHOD("AddRow", nullptr, textParameter, 1, VQ_FUNCTION_REF(RuntimeComboBoxAddRow)),
      METHOD("AddRows", nullptr, items, 1, VQ_FUNCTION_REF(RuntimeComboBoxAddRows)),
      METHOD("AddSeparator", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeComboBoxAddSeparator)),
      METHOD("RemoveRow", nullptr, index, 1, VQ_FUNCTION_REF(RuntimeComboBoxRemoveRow)),
      METHOD("List", text, index, 1, VQ_FUNCTION_REF(RuntimeComboBoxGetRow)),
      METHOD("InsertRow", nullptr, insert, 2, VQ_FUNCTION_REF(RuntimeComboBoxInsertRow)),
      METHOD("getString", text, nullptr, 0, VQ_FUNCTION_REF(RuntimeComboBoxGetString)),
      METHOD("addDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(popupAddDNR)),
      METHOD("removeDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(popupRemoveDNR)),
      METHOD("dataAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(popupDataAvailable)),
      METHOD("BindList", nullptr, data, 1, VQ_FUNCTION_REF(popupBindList)),
      METHOD("RowTag", GetVariantDefinition(), index, 1, VQ_FUNCTION_REF(getPopupRowTag),
             VQ_FUNCTION_REF(setPopupRowTag)),
      METHOD("getBoundPart", &kObjectClass, name, 1, VQ_FUNCTION_REF(popupGetBoundPart)),
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(PopupMenuCreatePane)}};
  // Holds the getters themselves, not their results, so listing an interface here does not build
  // its definition.
  static ObjectDefinition* (*const interfaces[])() = {GetStringProviderDefinition, GetDataNotifierDefinition,
                                                       GetDataAvailableProviderDefinition, GetListInterfaceDefinition,
                                                       GetBindingPartInterfaceDefinition};
  // The instance size is the larger of the fixed constant and the struct's real size. If the
  // constant were 200 and the struct grew to 216 bytes, 216 would be used, so the last members
  // still fit.
  static const ClassDescription description = {
      {std::max(kPopupMenuInstanceSize, int32_t(sizeof(PopupMenuObject))), {}, VQ_FUNCTION_REF(popupMenuDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "PopupMenu", GetRectControlDefinition, 0, false, gPopupMenuEvents, CountOf(gPopupMenuEvents), handlers,
      CountOf(handlers), nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetComboBoxDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Text appears again here with a setter, since a combo box's text can be assigned while a
  // popup's cannot. UseFocusRing uses the generic accessors both ways; AutoComplete does so for
  // reading only.
  static PropertyDescriptor properties[] = {
      {0, "AutoComplete", boolean, ACCESSOR(boolGetter), ACCESSOR(RuntimeComboBoxAutoCompleteSetter),
       FIELD(autoComplete), 0},
      {0, "Text", text, ACCESSOR(RuntimeComboBoxTextGetter), ACCESSOR(RuntimeComboBoxTextSetter), 0, 0},
      {0, "UseFocusRing", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(useFocusRing), 0},
      {0, "SelStart", integer, ACCESSOR(RuntimeComboBoxSelStartGetter), ACCESSOR(RuntimeComboBoxSelStartSetter), 0, 0},
      {0, "SelLength", integer, ACCESSOR(RuntimeComboBoxSelLengthGetter), ACCESSOR(RuntimeComboBoxSelLengthSetter), 0,
       0},
  };
  // The size follows the same rule as PopupMenu's, because inherited functions treat a ComboBox as
  // a PopupMenuObject too. There are no methods, class functions or interfaces of its own in this
  // description.
  static const ClassDescription description = {
      {std::max(kPopupMenuInstanceSize, int32_t(sizeof(PopupMenuObject))), {}, {}, properties, CountOf(properties),
       nullptr, 0},
      "ComboBox", GetPopupMenuDefinition, 0, false, gComboBoxEvents, CountOf(gComboBoxEvents), nullptr, 0, nullptr, 0,
      nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

ObjectDefinition* GetSysPopupRowTagDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  static ParameterRecord receiver[] = {{"receiver", GetDataNotificationReceiverDefinition(), 0, 0, 0, 0}};
  // dataChanged is what lets a provider sit in its popup's receiver list. The two receiver methods
  // manage a separate list, that of the parts bound to the provider.
  static MethodDescriptor methods[] = {
      METHOD("getString", text, nullptr, 0, VQ_FUNCTION_REF(popupRowTagGetString)),
      METHOD("addDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(popupRowTagAddDNR)),
      METHOD("removeDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(popupRowTagRemoveDNR)),
      METHOD("dataAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(popupRowTagDataAvailable)),
      METHOD("dataChanged", nullptr, nullptr, 0, VQ_FUNCTION_REF(popupRowTagDataChanged)),
  };
  static ObjectDefinition* (*const interfaces[])() = {GetStringProviderDefinition, GetDataNotifierDefinition,
                                                       GetDataAvailableProviderDefinition,
                                                       GetDataNotificationReceiverDefinition};
  // The destructor entry matters for memory: it takes the provider out of the popup's table.
  // Without it the popup's death would write through a pointer to a provider already freed.
  static const ClassDescription description = {
      {std::max(kPopupRowTagInstanceSize, int32_t(sizeof(PopupRowTagObject))), {},
       VQ_FUNCTION_REF(popupRowTagDestructor), nullptr, 0, methods, CountOf(methods)},
      "sys$popupRowTag", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR
#undef FIELD

// Does no range check, so the value must be a real event and not the count. The result refers to
// the table's own row, not to a copy.
const EventDescriptor& PopupMenuEventDescriptor(PopupMenuEvent event) { return gPopupMenuEvents[event]; }
const EventDescriptor& ComboBoxEventDescriptor(ComboBoxEvent event) { return gComboBoxEvents[event]; }

bool IsComboBoxObject(RuntimeObject* o) {
  // The class is looked up on the first call and kept. That happens before the null test, so even
  // a first call with nil builds the ComboBox definition; the answer for nil is false.
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetComboBoxDefinition());
  return o && RuntimeObjectIsa(o, cls);
}
