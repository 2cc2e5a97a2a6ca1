// The StaticText class definition: its tables, in the order that fixes event
// indexes and property indexes for compiled code; most properties read their
// field through the generic accessors at the offset the descriptor names.
#include <algorithm>
#include <cstddef>

#include "controls/display/PaneMouseEvents.h"
#include "controls/display/StaticTextObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

namespace {

// Builds the StaticText definition that ties property, method and event names to the entry points
// and to fields of StaticTextObject. Compiled code and the runtime reach the fields through these
// tables, so a field, its offset and its accessor's width have to change together. AcceleratorKey
// comes before the three shared mouse events, and StaticTextEventDescriptor indexes the same table
// by enum value.
EventDescriptor gStaticTextEvents[kStaticTextEventCount] = {
    {0, "AcceleratorKey", nullptr, nullptr, nullptr, 0},
    VQ_PANE_MOUSE_EVENTS,
};

// Supplies an accessor's address and its name as text from one argument, so the two can't drift
// apart.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Also accepts nested members such as style.bold. The offset tells a shared accessor which field
// it serves.
#define FIELD(name) int32_t(offsetof(StaticTextObject, name))

}  // namespace

ObjectDefinition* GetStaticTextDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // Text and Caption are two names for one field, with the same getter and setter, so setting
  // either changes both. Bold, Italic and Underline share one setter and differ only in offset.
  // The short accessors serve TextAlign and TextSize, while TextColor uses the int ones.
  // DataSource has offset 0 because its own accessors go straight to the field.
  static PropertyDescriptor properties[] = {
      {0, "Text", text, ACCESSOR(stringGetter), ACCESSOR(staticCaptionSetter), FIELD(text), 0},
      {0, "Caption", text, ACCESSOR(stringGetter), ACCESSOR(staticCaptionSetter), FIELD(text), 0},
      {0, "TextAlign", integer, ACCESSOR(shortGetter), ACCESSOR(staticTextAlignSetter), FIELD(alignment), 0},
      {0, "TextColor", color, ACCESSOR(intGetter), ACCESSOR(staticTextColorSetter), FIELD(color), 0},
      {0, "TextFont", text, ACCESSOR(stringGetter), ACCESSOR(staticTextFontSetter), FIELD(style.fontName), 0},
      {0, "TextSize", integer, ACCESSOR(shortGetter), ACCESSOR(staticTextSizeSetter), FIELD(style.size), 0},
      {0, "Bold", boolean, ACCESSOR(boolGetter), ACCESSOR(staticAttributeSetter), FIELD(style.bold), 0},
      {0, "Italic", boolean, ACCESSOR(boolGetter), ACCESSOR(staticAttributeSetter), FIELD(style.italic), 0},
      {0, "Underline", boolean, ACCESSOR(boolGetter), ACCESSOR(staticAttributeSetter), FIELD(style.underline), 0},
      {0, "MultiLine", boolean, ACCESSOR(boolGetter), ACCESSOR(StaticTextMultilineSetter), FIELD(multiLine), 0},
      {0, "DataSource", text, ACCESSOR(StaticTextDataSourceGetter), ACCESSOR(StaticTextDataSourceSetter), 0, 0},
      {0, "DataField", text, ACCESSOR(stringGetter), ACCESSOR(StaticTextDataFieldSetter), FIELD(dataField), 0},
  };
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  // setString takes a single string and ends in the same work as the Text setter, so a call
  // through it also updates the pane.
  static MethodDescriptor methods[] = {
      {"setString", nullptr, str, 1, VQ_FUNCTION_REF(StaticTextSetString), {}, kExtendsNone, 0, 0},
  };
  // The values 0, 1 and 2 are the ones the pane's SetAlignment uses as indexes for left, center
  // and right.
  static ConstantDescriptor constants[] = {
      {0, "AlignLeft", 1, "0"}, {0, "AlignCenter", 1, "1"}, {0, "AlignRight", 1, "2"}};
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(StaticTextCreatePane)}};
  // The table holds a function, not a definition, so the interface's definition need not exist
  // when this table is initialized.
  static ObjectDefinition* (*const interfaces[])() = {GetStringInterfaceDefinition};
  // The instance size is the larger of the fixed size and sizeof, so an object has room for its
  // fields where the struct is bigger than the constant. The destructor named here releases the
  // object's strings.
  static const ClassDescription description = {
      {std::max(kStaticTextInstanceSize, int32_t(sizeof(StaticTextObject))), {}, VQ_FUNCTION_REF(StaticTextDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "StaticText", GetRectControlDefinition, 0, false, gStaticTextEvents, CountOf(gStaticTextEvents), handlers,
      CountOf(handlers), constants, CountOf(constants), interfaces, CountOf(interfaces)};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// The enum value is used unchecked as an index, so it must be below kStaticTextEventCount.
const EventDescriptor& StaticTextEventDescriptor(StaticTextEvent event) { return gStaticTextEvents[event]; }
