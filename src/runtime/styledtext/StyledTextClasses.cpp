// The class definitions of StyledText, StyleRun, Range, Paragraph and the inert
// StyledTextPrinter, in the member order compiled code relies on.
#include <algorithm>
#include <cstddef>

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/styledtext/StyledTextObjects.h"

namespace {

// Builds each class as static tables of properties, methods and constants whose rows point at the
// entry points, then passes them in a ClassDescription to DefineBuiltinClass. The getter of
// StyledText calls those of StyleRun, Range and Paragraph, because its rows name these classes as
// parameter and result types. Paragraph names the getter of Range as its super class and so takes
// over the position properties. RegisterStyledTextClasses registers these four; the printer has
// only its getter here.
constexpr uint32_t kFlags = kDescriptorConsole;

// Expands to two initialisers, the function's address and its name as a string, so one use fills
// two neighbouring fields of a property row. The argument has to be the plain function name, since
// it is also turned into text. VQ_NO_ACCESSOR fills the same two fields with null, for a property
// that cannot be assigned.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

// Takes the larger of the given size and the host's struct, so that every field reached by
// offsetof lies inside the instance. With a constant of 24 and a struct of 32 bytes the result is
// 32; with 40 and 32 it stays 40.
template <typename T>
int32_t InstanceSize(int32_t size) {
  return std::max(size, int32_t(sizeof(T)));
}

// Everything starts zeroed, so the initializer, finalizer, super class and member tables stay
// empty unless the caller sets them before DefineBuiltinClass.
ClassDescription Describe(const char* name, int32_t size) {
  ClassDescription d = {};
  d.className = name;
  d.flags = kFlags;
  d.objectSize = size;
  return d;
}

}  // namespace

// StyledText has no property rows: even Text is a method row with a getter and a setter, because
// its data lives in the store and not in a field of the object.
ObjectDefinition* GetStyledTextDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Start, and Length defaulting to one character.
  static ParameterRecord span[] = {{"Start", integer, 0, 0, 0, 0}, {"Length", integer, 0, 1, 1, 0}};
  // Index has no default: its fields are zero where those of Length above are one.
  static ParameterRecord index[] = {{"Index", integer, 0, 0, 0, 0}};
  // The rows that name a class have it written after them, from its getter,
  // the getters called in the order of the rows.
  static ParameterRecord insert[] = {{"Run", nullptr, 0, 0, 0, 0}, {"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord append[] = {{"Run", nullptr, 0, 0, 0, 0}};
  // Not const, unlike the method tables of the other classes, because the class result types are
  // written into it below. A row with two functions can be read and assigned. ParagraphAlignment
  // has an empty first function, so it can only be assigned; the value is read through a
  // Paragraph's Alignment.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Text", text, nullptr, 0, VQ_FUNCTION_REF(StyledTextGetter), VQ_FUNCTION_REF(StyledTextSetter)),
      VQ_CONSOLE_METHOD("Bold", BuiltinType(kTypeBoolean), span, 2, VQ_FUNCTION_REF(StyledTextGetBold),
                    VQ_FUNCTION_REF(StyledTextSetBold)),
      VQ_CONSOLE_METHOD("Italic", BuiltinType(kTypeBoolean), span, 2, VQ_FUNCTION_REF(StyledTextGetItalic),
                    VQ_FUNCTION_REF(StyledTextSetItalic)),
      VQ_CONSOLE_METHOD("Underline", BuiltinType(kTypeBoolean), span, 2, VQ_FUNCTION_REF(StyledTextGetUnderline),
                    VQ_FUNCTION_REF(StyledTextSetUnderline)),
      VQ_CONSOLE_METHOD("Font", text, span, 2, VQ_FUNCTION_REF(StyledTextGetFont), VQ_FUNCTION_REF(StyledTextSetFont)),
      VQ_CONSOLE_METHOD("Size", integer, span, 2, VQ_FUNCTION_REF(StyledTextGetSize),
          VQ_FUNCTION_REF(StyledTextSetSize)),
      VQ_CONSOLE_METHOD("TextColor", BuiltinType(kTypeColor), span, 2, VQ_FUNCTION_REF(StyledTextGetColor),
                    VQ_FUNCTION_REF(StyledTextSetColor)),
      VQ_CONSOLE_METHOD("StyleRunCount", integer, nullptr, 0, VQ_FUNCTION_REF(StyledTextRunCountGetter)),
      VQ_CONSOLE_METHOD("StyleRun", nullptr, index, 1, VQ_FUNCTION_REF(StyledTextRunGetter)),
      VQ_CONSOLE_METHOD("StyleRunRange", nullptr, index, 1, VQ_FUNCTION_REF(TextRangeGetter)),
      VQ_CONSOLE_METHOD("InsertStyleRun", nullptr, insert, 2, VQ_FUNCTION_REF(InsertStyledTextRun)),
      VQ_CONSOLE_METHOD("AppendStyleRun", nullptr, append, 1, VQ_FUNCTION_REF(AppendStyledTextRun)),
      VQ_CONSOLE_METHOD("RemoveStyleRun", nullptr, index, 1, VQ_FUNCTION_REF(RemoveStyledTextRun)),
      VQ_CONSOLE_METHOD("ParagraphCount", integer, nullptr, 0, VQ_FUNCTION_REF(StyledTextParagraphCountGetter)),
      VQ_CONSOLE_METHOD("Paragraph", nullptr, index, 1, VQ_FUNCTION_REF(StyledTextParagraphGetter)),
      VQ_CONSOLE_METHOD("ParagraphAlignment", integer, index, 1, FunctionRef(),
          VQ_FUNCTION_REF(StyledTextSetAlignment)),
  };
  // A class type comes from a call and not from a constant, so it is filled in after the tables
  // exist. This has to happen before DefineBuiltinClass gets the description.
  insert[0].parameterType = GetStyleRunDefinition();
  append[0].parameterType = GetStyleRunDefinition();
  // The row is picked by its name, so the string must match a name in the table above. The rows
  // for inserting, appending and removing a run return nothing and keep their null result.
  SetResultType(methods, "StyleRun", GetStyleRunDefinition());
  SetResultType(methods, "StyleRunRange", GetRangeDefinition());
  SetResultType(methods, "Paragraph", GetParagraphDefinition());
  ClassDescription description =
      Describe("StyledText", InstanceSize<StyledTextObject>(kStyledTextInstanceSize));
  // The two belong together: the initializer creates the store that the finalizer deletes.
  description.initializer = VQ_FUNCTION_REF(StyledTextClassInitializer);
  description.finalizer = VQ_FUNCTION_REF(StyledTextClassFinalizer);
  SetMemberTables(description, methods);
  return DefineBuiltinClass(definition, description);
}

// The members of a StyleRun are plain fields behind the generic accessors, and no store is
// involved. Assigning to a run that a StyledText handed out therefore changes that run object
// alone.
ObjectDefinition* GetStyleRunDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The generic accessors find their field by the offset in the row, so the accessor's kind must
  // suit the field's type. TextColor uses the integer pair because a colour is held as one 32-bit
  // word.
  static PropertyDescriptor properties[] = {
      {kFlags, "Bold", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter),
       int32_t(offsetof(StyleRunObject, bold)), 0},
      {kFlags, "Italic", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter),
       int32_t(offsetof(StyleRunObject, italic)), 0},
      {kFlags, "Underline", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter),
       int32_t(offsetof(StyleRunObject, underline)), 0},
      {kFlags, "TextColor", BuiltinType(kTypeColor), VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(StyleRunObject, textColor)), 0},
      {kFlags, "Size", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(StyleRunObject, size)), 0},
      {kFlags, "Font", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(StyleRunObject, font)), 0},
      {kFlags, "Text", text, VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter),
       int32_t(offsetof(StyleRunObject, text)), 0},
  };
  // The constructor's one parameter is the text of the new run; the style is set afterwards
  // through the properties.
  static ParameterRecord value[] = {{"v", text, 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Constructor", nullptr, value, 1, VQ_FUNCTION_REF(StyleRunVQConstructor)),
  };
  ClassDescription description = Describe("StyleRun", InstanceSize<StyleRunObject>(kStyleRunInstanceSize));
  // The host's own finalizer (a run holds its Font and Text): no image binds
  // it by name, so it goes in without one and adds no entry to the table.
  description.finalizer = FunctionRef{reinterpret_cast<void*>(&StyleRunFinalizer), nullptr, 0, {0, 0, 0, 0}};
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetRangeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // EndPos is worked out on each read and has no setter and no field offset. A Range with StartPos
  // 3 and Length 4 answers 7, and 13 once Length is set to 10.
  static PropertyDescriptor properties[] = {
      {kFlags, "StartPos", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(RangeObject, startPos)), 0},
      {kFlags, "EndPos", integer, VQ_ACCESSOR(RangeEndPosGetter), VQ_NO_ACCESSOR, 0, 0},
      {kFlags, "Length", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(RangeObject, length)), 0},
  };
  ClassDescription description = Describe("Range", InstanceSize<RangeObject>(kRangeInstanceSize));
  SetMemberTables(description, properties);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetParagraphDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {
      {kFlags, "Alignment", BuiltinType(kTypeInteger), VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter),
       int32_t(offsetof(ParagraphObject, alignment)), 0},
  };
  // The values are the numbers that Alignment holds, written as text. A new record in the run
  // store has alignment 0, which is AlignDefault.
  static ConstantDescriptor constants[] = {{0, "AlignDefault", 1, "0"},
                                           {0, "AlignLeft", 1, "1"},
                                           {0, "AlignCenter", 1, "2"},
                                           {0, "AlignRight", 1, "3"}};
  ClassDescription description = Describe("Paragraph", InstanceSize<ParagraphObject>(kParagraphInstanceSize));
  // The rows of Range carry offsets into RangeObject, so they fit a Paragraph only while its range
  // part is at the very start of ParagraphObject.
  description.superGetter = GetRangeDefinition;
  SetMemberTables(description, properties, constants);
  return DefineBuiltinClass(definition, description);
}

// Declared for compiled code; nothing on this platform makes one.
ObjectDefinition* GetStyledTextPrinterDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Width reads the field, but its setter does nothing, so an assignment leaves the value as it
  // was. These rows have flags 0, unlike those of the other classes.
  static PropertyDescriptor properties[] = {
      {0, "EOF", BuiltinType(kTypeBoolean), VQ_ACCESSOR(styledPrinterEOF), VQ_NO_ACCESSOR, 0, 0},
      {0, "Width", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(styledPrinterWidthSetter),
       int32_t(offsetof(StyledTextPrinterObject, width)), 0},
  };
  static ParameterRecord block[] = {
      {"x", integer, 0, 0, 0, 0}, {"y", integer, 0, 0, 0, 0}, {"height", integer, 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      {"DrawBlock", nullptr, block, 3, VQ_FUNCTION_REF(styledPrinterDrawBlock), {}, kExtendsNone, 0, 0},
  };
  // Filled by hand because Describe would set kFlags, which this class does not carry.
  ClassDescription description = {};
  description.className = "StyledTextPrinter";
  description.objectSize = InstanceSize<StyledTextPrinterObject>(kStyledTextPrinterInstanceSize);
  description.finalizer = VQ_FUNCTION_REF(StyledTextDestructor);
  SetMemberTables(description, properties, methods);
  return DefineBuiltinClass(definition, description);
}

// The first call already runs the getters of the other three classes for its member types, so the
// later lines ask for definitions that have been requested before.
void RegisterStyledTextClasses() {
  RegisterIntrinsicClass(GetStyledTextDefinition());
  RegisterIntrinsicClass(GetStyleRunDefinition());
  RegisterIntrinsicClass(GetParagraphDefinition());
  RegisterIntrinsicClass(GetRangeDefinition());
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
