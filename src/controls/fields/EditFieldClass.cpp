// The EditField class definition: its tables, in the order that fixes event
// indexes, property indexes and method order for compiled code.
#include <algorithm>
#include <cstddef>

#include "controls/fields/EditFieldObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

// Describes the EditField class to the runtime through static tables that tie each language name
// to the C functions behind it. GetEditFieldDefinition sets up the field's services, gathers the
// tables into one ClassDescription and hands that to DefineBuiltinClass. The event table stands
// outside the function because EditFieldEventDescriptor indexes it too. Properties that are plain
// fields carry an offset into EditFieldObject for the generic accessors, while the others name
// functions of their own.
void InstallEditFieldServices();

namespace {

// An EditFieldEvent value is used directly as the index here, so a row moved without its enum
// value would make callers get another event's descriptor. The array is sized by kEditEventCount:
// one row too many fails to compile, but a missing one leaves a zeroed row at the end without any
// warning. Parameters and results are written as language text, not as the ParameterRecord arrays
// the methods use; MouseDown is the one event with a result.
EventDescriptor gEditFieldEvents[kEditEventCount] = {
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "SelChange", nullptr, nullptr, nullptr, 0},
    {0, "TextChange", nullptr, nullptr, nullptr, 0},
    {0x20, "EnableMenuItems", nullptr, nullptr, nullptr, 0},
    {0, "ValidationError", "InvalidText As String, StartPosition As Integer", nullptr, nullptr, 0},
};

// Expands to two initialisers, the function's address and its name as text, which fill two
// neighbouring fields of a PropertyDescriptor. The expansion must stay without parentheses around
// the whole, or it would become a comma expression with a single value and shift the rest of the
// row.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the same two fields with nulls, so that a row without a setter keeps its later values in
// place; TextStyleData and FormattedText use it.
#define NO_ACCESSOR nullptr, nullptr
// Rows with a generic accessor such as boolGetter need this offset, since one function serves many
// properties and only the offset tells it which field is meant. The setters written for one
// property, such as editTextColorSetter, leave their offset argument unused.
#define FIELD(member) int32_t(offsetof(EditFieldObject, member))

// The descriptor flag of the properties that reach the pane only when it is made.
constexpr uint32_t kMadeWithPane = 0x80;

}  // namespace

// The tables are static locals, so pointers to them stay valid after the function returns.
ObjectDefinition* GetEditFieldDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // Done before the class is defined, so that the services are in place when the definition is
  // handed out.
  InstallEditFieldServices();
  // These four are compile-time constants shared by the tables below, where a null type in a
  // method row means that the method answers nothing.
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // A row reads: flags, name, type, getter and its name, setter and its name, field offset, and a
  // closing 0. Its position is the property's index, with Text at 0 and TextStyleData at 1, so a
  // row inserted in the middle would renumber those after it. TextColor, BackColor and Alignment
  // read the stored field generically but write through their own setters, because the pane has to
  // be told as well. ScrollBar and ScrollBarVertical share both accessors and so are two names for
  // one value.
  static PropertyDescriptor properties[] = {
      {0, "Text", text, ACCESSOR(editTextGetter), ACCESSOR(editTextSetter), 0, 0},
      {0, "TextStyleData", text, ACCESSOR(editTextStyleDataGetter), NO_ACCESSOR, 0, 0},
      {kMadeWithPane, "Border", boolean, ACCESSOR(editBorderGetter), ACCESSOR(editBorderSetter), 0, 0},
      {0, "MultiLine", boolean, ACCESSOR(editMultiLineGetter), ACCESSOR(editMultiLineSetter), 0, 0},
      {0, "ReadOnly", boolean, ACCESSOR(editReadOnlyGetter), ACCESSOR(editReadOnlySetter), 0, 0},
      {0, "Password", boolean, ACCESSOR(editPasswordGetter), ACCESSOR(editPasswordSetter), 0, 0},
      {kMadeWithPane, "Styled", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(styled), 0},
      {kMadeWithPane, "AcceptTabs", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(acceptTabs), 0},
      {0, "TextColor", color, ACCESSOR(intGetter), ACCESSOR(editTextColorSetter), FIELD(textColor), 0},
      {0, "BackColor", color, ACCESSOR(intGetter), ACCESSOR(editBackColorSetter), FIELD(backColor), 0},
      {kMadeWithPane, "ScrollBarHorizontal", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter),
       FIELD(horizontalScrollBar), 0},
      {kMadeWithPane, "ScrollBarVertical", boolean, ACCESSOR(editScrollBarGetter), ACCESSOR(editScrollBarSetter), 0,
       0},
      {kMadeWithPane, "ScrollBar", boolean, ACCESSOR(editScrollBarGetter), ACCESSOR(editScrollBarSetter), 0, 0},
      {0, "TextFont", text, ACCESSOR(editTextFontGetter), ACCESSOR(editTextFontSetter), 0, 0},
      {0, "TextSize", integer, ACCESSOR(editTextSizeGetter), ACCESSOR(editTextSizeSetter), 0, 0},
      {0, "Bold", boolean, ACCESSOR(editBoldGetter), ACCESSOR(editBoldSetter), 0, 0},
      {0, "Italic", boolean, ACCESSOR(editItalicGetter), ACCESSOR(editItalicSetter), 0, 0},
      {0, "Underline", boolean, ACCESSOR(editUnderlineGetter), ACCESSOR(editUnderlineSetter), 0, 0},
      {0, "SelStart", integer, ACCESSOR(editSelStartGetter), ACCESSOR(editSelStartSetter), 0, 0},
      {0, "SelLength", integer, ACCESSOR(editSelLengthGetter), ACCESSOR(editSelLengthSetter), 0, 0},
      {0, "SelText", text, ACCESSOR(editSelTextGetter), ACCESSOR(editSelTextSetter), 0, 0},
      {0, "LimitText", integer, ACCESSOR(editLimitTextGetter), ACCESSOR(editLimitTextSetter), 0, 0},
      {0, "SelBold", boolean, ACCESSOR(editSelBoldGetter), ACCESSOR(editSelBoldSetter), 0, 0},
      {0, "SelUnderline", boolean, ACCESSOR(editSelUnderlineGetter), ACCESSOR(editSelUnderlineSetter), 0, 0},
      {0, "SelItalic", boolean, ACCESSOR(editSelItalicGetter), ACCESSOR(editSelItalicSetter), 0, 0},
      {0, "SelOutline", boolean, ACCESSOR(editSelOutlineGetter), ACCESSOR(editSelOutlineSetter), 0, 0},
      {0, "SelShadow", boolean, ACCESSOR(editSelShadowGetter), ACCESSOR(editSelShadowSetter), 0, 0},
      {0, "SelCondense", boolean, ACCESSOR(editSelCondenseGetter), ACCESSOR(editSelCondenseSetter), 0, 0},
      {0, "SelExtend", boolean, ACCESSOR(editSelExtendGetter), ACCESSOR(editSelExtendSetter), 0, 0},
      {0, "SelPlain", boolean, ACCESSOR(editSelPlainGetter), ACCESSOR(editSelPlainSetter), 0, 0},
      {0, "SelTextFont", text, ACCESSOR(editSelTextFontGetter), ACCESSOR(editSelTextFontSetter), 0, 0},
      {0, "SelTextSize", integer, ACCESSOR(editSelTextSizeGetter), ACCESSOR(editSelTextSizeSetter), 0, 0},
      {0, "SelTextColor", color, ACCESSOR(editSelTextColorGetter), ACCESSOR(editSelTextColorSetter), 0, 0},
      {0, "LiveUpdate", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(liveUpdate), 0},
      {kMadeWithPane, "UseFocusRing", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(useFocusRing), 0},
      {0, "DataSource", text, ACCESSOR(EditDataSourceGetter), ACCESSOR(EditDataSourceSetter), 0, 0},
      {0, "DataField", text, ACCESSOR(stringGetter), ACCESSOR(EditDataFieldSetter), FIELD(dataField), 0},
      {0, "Alignment", integer, ACCESSOR(intGetter), ACCESSOR(EditAlignmentSetter), FIELD(alignment), 0},
      {0, "SelAlignment", integer, ACCESSOR(EditSelAlignmentGetter), ACCESSOR(EditSelAlignmentSetter), 0, 0},
      {0, "Format", text, ACCESSOR(stringGetter), ACCESSOR(stringSetter), FIELD(format), 0},
      {0, "FormattedText", text, ACCESSOR(stringGetter), NO_ACCESSOR, FIELD(formattedText), 0},
      {0, "Mask", text, ACCESSOR(stringGetter), ACCESSOR(EditMaskSetter), FIELD(mask), 0},
      {0, "StyledText", &kStyledTextClass, ACCESSOR(StyledTextObjectGetter),
       ACCESSOR(StyledTextObjectSetter), 0, 0},
  };
  // Parameter lists for the method table. An array's length is repeated by hand as the count in
  // the method row, 2 for this one, so the two must be changed together.
  static ParameterRecord textAndStyle[] = {{"text", text, 0, 0, 0, 0}, {"style", text, 0, 0, 0, 0}};
  static ParameterRecord str[] = {{"Str", text, 0, 0, 0, 0}};
  static ParameterRecord printer[] = {{"g", &kGraphicsClass, 0, 0, 0, 0}, {"width", integer, 0, 0, 0, 0}};
  // Shared by LineNumAtCharPos and CharPosAtLineNum, which each take a single integer.
  static ParameterRecord value[] = {{"v", integer, 0, 0, 0, 0}};
  static ParameterRecord point[] = {{"x", integer, 0, 0, 0, 0}, {"y", integer, 0, 0, 0, 0}};
  static ParameterRecord appended[] = {{"text", text, 0, 0, 0, 0}};
  // A row gives name, result type, parameters and their count, then the function. Unlike property
  // accessors, these functions get no offset: the object comes first and the declared parameters
  // follow, so CharPosAtXY with its two integers matches editCharPosAtXY(field, x, y).
  // ScrollPosition and ScrollPositionX fill the second function slot too, with a setter, and can
  // therefore be read and assigned.
  static MethodDescriptor methods[] = {
      {"ToggleSelectionBold", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionBold), {}, kExtendsNone, 0, 0},
      {"ToggleSelectionUnderline", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionUnderline), {},
       kExtendsNone, 0, 0},
      {"ToggleSelectionItalic", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionItalic), {}, kExtendsNone, 0,
       0},
      {"ToggleSelectionShadow", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionShadow), {}, kExtendsNone, 0,
       0},
      {"ToggleSelectionOutline", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionOutline), {}, kExtendsNone, 0,
       0},
      {"ToggleSelectionCondense", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionCondense), {}, kExtendsNone,
       0, 0},
      {"ToggleSelectionExtend", nullptr, nullptr, 0, VQ_FUNCTION_REF(editToggleSelectionExtend), {}, kExtendsNone, 0,
       0},
      {"SetTextAndStyle", nullptr, textAndStyle, 2, VQ_FUNCTION_REF(editSetTextAndStyle), {}, kExtendsNone, 0, 0},
      {"setString", nullptr, str, 1, VQ_FUNCTION_REF(editSetString), {}, kExtendsNone, 0, 0},
      {"styledTextPrinter", &kStyledTextPrinterClass, printer, 2, VQ_FUNCTION_REF(editStyleTextPrinter),
       {}, kExtendsNone, 0, 0},
      {"ScrollPosition", integer, nullptr, 0, VQ_FUNCTION_REF(editScrollPositionGetter),
       VQ_FUNCTION_REF(editScrollPositionSetter), kExtendsNone, 0, 0},
      {"ScrollPositionX", integer, nullptr, 0, VQ_FUNCTION_REF(EditScrollPositionXGetter),
       VQ_FUNCTION_REF(EditScrollPositionXSetter), kExtendsNone, 0, 0},
      {"LineNumAtCharPos", integer, value, 1, VQ_FUNCTION_REF(editLineNumAtCharPos), {}, kExtendsNone, 0, 0},
      {"CharPosAtLineNum", integer, value, 1, VQ_FUNCTION_REF(editCharPosAtLineNum), {}, kExtendsNone, 0, 0},
      {"CharPosAtXY", integer, point, 2, VQ_FUNCTION_REF(editCharPosAtXY), {}, kExtendsNone, 0, 0},
      {"InsertionPosAtXY", integer, point, 2, VQ_FUNCTION_REF(editInsertionPosAtXY), {}, kExtendsNone, 0, 0},
      {"Copy", nullptr, nullptr, 0, VQ_FUNCTION_REF(editCopyToClipboard), {}, kExtendsNone, 0, 0},
      {"Paste", nullptr, nullptr, 0, VQ_FUNCTION_REF(editPasteFromClipboard), {}, kExtendsNone, 0, 0},
      {"SelectAll", nullptr, nullptr, 0, VQ_FUNCTION_REF(editSelectAll), {}, kExtendsNone, 0, 0},
      {"AppendText", nullptr, appended, 1, VQ_FUNCTION_REF(editAppendText), {}, kExtendsNone, 0, 0},
  };
  // The values are text and count from AlignDefault at 0. A static text numbers its alignment
  // differently: 2 is centre here but right there.
  static ConstantDescriptor constants[] = {
      {0, "AlignDefault", 1, "0"}, {0, "AlignLeft", 1, "1"}, {0, "AlignCenter", 1, "2"}, {0, "AlignRight", 1, "3"}};
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(EditCreatePane)}};
  // The binding code looks up "setString" by name through this same interface, and the setString
  // row above is this class's method of that name.
  static ObjectDefinition* (*const interfaces[])() = {GetStringInterfaceDefinition};
  // Takes the larger of the fixed instance size and the struct's real size: where pointers are
  // wider the struct can outgrow the constant, and its last fields would then lie beyond the
  // object. The cast is needed because std::max wants both arguments of one type. CountOf keeps
  // the table lengths right when rows are added.
  static const ClassDescription description = {
      {std::max(kEditFieldInstanceSize, int32_t(sizeof(EditFieldObject))), {}, VQ_FUNCTION_REF(RuntimeEditDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "EditField", GetRectControlDefinition, 0, false, gEditFieldEvents, CountOf(gEditFieldEvents), handlers,
      CountOf(handlers), constants, CountOf(constants), interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}

// A router exists only for an object of the class, so the hooks are written by then.
const EventDescriptor& EditFieldEventDescriptor(EditFieldEvent event) { return gEditFieldEvents[event]; }
