// The Graphics class's definition: its properties, methods and constants.
#include <algorithm>

#include "graphics/language/GraphicsObject.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

// Expands to two initialisers, the function's address as an untyped pointer and its name as a
// string, so one use fills two neighbouring fields of a property row. The name is made from the
// argument itself and so can't drift from the function that is bound.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the same two fields with nulls. In the setter's place it leaves a property without a write
// accessor, as for Width and Height; the __vqf_mImp row uses it in both places and has no
// accessor.
#define VQ_NO_ACCESSOR nullptr, nullptr

constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }
// Differs from P in the fourth field, which is 1, and in the fifth, which carries the value. The 1
// is what tells a default of 0 from no default: Default("sx", integer, 0) and P("sx", integer)
// would otherwise give the same record.
constexpr ParameterRecord Default(const char* name, const TypeReference* type, intptr_t value) {
  return {name, type, 0, 1, value, 0};
}

// A null address gives an empty FunctionRef, without even the name, so a row never names a
// function that has no code behind it.
FunctionRef WeakRef(void* code, const char* name) { return code ? FunctionRef{code, name, 0, {0, 0, 0, 0}} : FunctionRef(); }

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...) VQ_METHOD_ROW(0, name, result, parameters, count, __VA_ARGS__)

}  // namespace

// Builds the class's tables and hands them to DefineBuiltinClass. They point at one another:
// method rows at parameter arrays, the polygon parameter at the array type, and the description at
// the properties, methods and constants. They are static so that these addresses stay good after
// the return.
ObjectDefinition* GetGraphicsDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* colour = BuiltinType(kTypeColor);
  constexpr const TypeReference* picture = &kPictureClass;
  constexpr const TypeReference* object2D = &kObject2DClass;
  static const ArrayTypeReference integers = {{kArrayTypeKind}, integer, 1};

  static PropertyDescriptor properties[] = {
      {0, "ForeColor", colour, VQ_ACCESSOR(graphicsForeColorGetter), VQ_ACCESSOR(graphicsForeColorSetter), 0, 0},
      {0, "Width", integer, VQ_ACCESSOR(graphicsWidthGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Height", integer, VQ_ACCESSOR(graphicsHeightGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "TextFont", text, VQ_ACCESSOR(graphicsTextFontGetter), VQ_ACCESSOR(graphicsTextFontSetter), 0, 0},
      {0, "TextSize", integer, VQ_ACCESSOR(graphicsTextSizeGetter), VQ_ACCESSOR(graphicsTextSizeSetter), 0, 0},
      {0, "Copies", integer, VQ_ACCESSOR(graphicsCopiesGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "FirstPage", integer, VQ_ACCESSOR(graphicsFirstPageGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "LastPage", integer, VQ_ACCESSOR(graphicsLastPageGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Bold", boolean, VQ_ACCESSOR(graphicsBoldGetter), VQ_ACCESSOR(graphicsBoldSetter), 0, 0},
      {0, "Italic", boolean, VQ_ACCESSOR(graphicsItalicGetter), VQ_ACCESSOR(graphicsItalicSetter), 0, 0},
      {0, "Underline", boolean, VQ_ACCESSOR(graphicsUnderlineGetter), VQ_ACCESSOR(graphicsUnderlineSetter), 0, 0},
      {0, "PenWidth", integer, VQ_ACCESSOR(graphicsPenWidthGetter), VQ_ACCESSOR(graphicsPenWidthSetter), 0, 0},
      {0, "PenHeight", integer, VQ_ACCESSOR(graphicsPenHeightGetter), VQ_ACCESSOR(graphicsPenHeightSetter), 0, 0},
      {0, "UseOldRenderer", boolean, VQ_ACCESSOR(graphicsUseOldRendererGetter),
       VQ_ACCESSOR(graphicsUseOldRendererSetter), 0, 0},
      {0, "__vqf_mImp", integer, VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };

  // Shared by six method rows, from ClearRect to _DrawFocusRing, so a change here alters the
  // signature of them all. It takes a corner and a size, while the line array below takes two end
  // points.
  static ParameterRecord rect[] = {P("x", integer), P("y", integer), P("width", integer), P("height", integer)};
  static ParameterRecord line[] = {P("x1", integer), P("y1", integer), P("x2", integer), P("y2", integer)};
  static ParameterRecord roundRect[] = {P("x", integer),      P("y", integer),        P("width", integer),
                                        P("height", integer), P("arcWidth", integer), P("arcHeight", integer)};
  // Only the image and its position are required. The four sizes default to -10000 and the sx and
  // sy offsets to 0, so a passed size of 0 stays distinct from an omitted one.
  static ParameterRecord drawPicture[] = {
      P("image", picture),          P("x", integer),  P("y", integer),
      Default("w1", integer, -10000), Default("h1", integer, -10000), Default("sx", integer, 0),
      Default("sy", integer, 0),      Default("w2", integer, -10000), Default("h2", integer, -10000)};
  static ParameterRecord drawString[] = {P("str", text), P("x", integer), P("y", integer),
                                         Default("width", integer, 0), Default("condense", boolean, 0)};
  static ParameterRecord drawObject[] = {P("object2D", object2D), Default("deltaX", integer, 0),
                                         Default("deltaY", integer, 0)};
  static ParameterRecord oneText[] = {P("Text", text)};
  static ParameterRecord wrappedText[] = {P("Text", text), P("WrapWidth", integer)};
  static ParameterRecord point[] = {P("x", integer), P("y", integer)};
  // Takes the address of the array type above, which is why that type is static too. DrawPolygon
  // and FillPolygon share this record.
  static ParameterRecord polygon[] = {P("points", &integers)};
  static ParameterRecord handle[] = {P("type", integer)};

  // The count in each row is written by hand and must equal the length of the parameter array
  // beside it: adding a parameter to rect means changing the 4 in six rows. A null result type
  // marks a method that returns nothing. Pixel has a second function, its setter, so it can be
  // assigned to as well as read.
  static MethodDescriptor methods[] = {
      METHOD("ClearRect", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsClearRect)),
      METHOD("DrawLine", nullptr, line, 4, VQ_FUNCTION_REF(RuntimeGraphicsDrawLine)),
      METHOD("DrawOval", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsDrawOval)),
      METHOD("DrawRect", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsDrawRect)),
      METHOD("DrawRoundRect", nullptr, roundRect, 6, VQ_FUNCTION_REF(RuntimeGraphicsDrawRoundRect)),
      METHOD("FillOval", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsFillOval)),
      METHOD("FillRect", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsFillRect)),
      METHOD("FillRoundRect", nullptr, roundRect, 6, VQ_FUNCTION_REF(RuntimeGraphicsFillRoundRect)),
      METHOD("DrawPicture", nullptr, drawPicture, 9, VQ_FUNCTION_REF(RuntimeGraphicsDrawPicture)),
      METHOD("DrawString", nullptr, drawString, 5, VQ_FUNCTION_REF(RuntimeGraphicsDrawStringCondensed)),
      METHOD("DrawObject", nullptr, drawObject, 3,
             WeakRef(reinterpret_cast<void*>(RuntimeGraphicsDrawObjectXY), "RuntimeGraphicsDrawObjectXY")),
      METHOD("StringWidth", integer, oneText, 1, VQ_FUNCTION_REF(RuntimeGraphicsStringWidth)),
      METHOD("StringHeight", integer, wrappedText, 2, VQ_FUNCTION_REF(RuntimeGraphicsStringHeight)),
      METHOD("StringDirection", integer, oneText, 1, VQ_FUNCTION_REF(RuntimeGraphicsStringDirection)),
      METHOD("TextHeight", integer, nullptr, 0, VQ_FUNCTION_REF(RuntimeGraphicsTextHeight)),
      METHOD("TextAscent", integer, nullptr, 0, VQ_FUNCTION_REF(RuntimeGraphicsTextAscent)),
      METHOD("NextPage", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeGraphicsNextPage)),
      METHOD("DrawStopIcon", nullptr, point, 2, VQ_FUNCTION_REF(graphicsDrawStopIcon)),
      METHOD("DrawNoteIcon", nullptr, point, 2, VQ_FUNCTION_REF(graphicsDrawNoteIcon)),
      METHOD("DrawCautionIcon", nullptr, point, 2, VQ_FUNCTION_REF(graphicsDrawCautionIcon)),
      METHOD("Pixel", colour, point, 2, VQ_FUNCTION_REF(graphicsPixelGetter), VQ_FUNCTION_REF(graphicsPixelSetter)),
      METHOD("DrawPolygon", nullptr, polygon, 1, VQ_FUNCTION_REF(graphicsDrawPolygon)),
      METHOD("FillPolygon", nullptr, polygon, 1, VQ_FUNCTION_REF(graphicsFillPolygon)),
      METHOD("_DrawFocusRing", nullptr, rect, 4, VQ_FUNCTION_REF(RuntimeGraphicsDrawFocusRing)),
      METHOD("Handle", integer, handle, 1, VQ_FUNCTION_REF(RuntimeGraphicsHandleGetter)),
  };
  // The values are held as text, even for numbers: "-1" to "1" for the text directions and "1" to
  // "4" for the handle types, which are meant for the type parameter of Handle.
  static ConstantDescriptor constants[] = {
      {0, "TextDirectionUnknown", 1, "-1"}, {0, "TextDirectionLeftToRight", 1, "0"},
      {0, "TextDirectionRightToLeft", 1, "1"}, {0, "HandleTypeHDC", 1, "1"},
      {0, "HandleTypeCGrafPtr", 1, "2"},     {0, "HandleTypeGdkDrawablePtr", 1, "3"},
      {0, "HandleTypeGdkGCPtr", 1, "4"},
  };
  // The instance size is the larger of the declared constant and the real struct, so an instance
  // always has room for GraphicsObject: with 40 and 48 it would be 48. The cast gives std::max two
  // arguments of one type. CountOf keeps these table lengths right when rows are added, unlike the
  // parameter counts in the method rows.
  static const ClassDescription description = {
      {std::max(kGraphicsInstanceSize, int32_t(sizeof(GraphicsObject))), {}, VQ_FUNCTION_REF(RuntimeGraphicsDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "Graphics", nullptr, 0, false, nullptr, 0, nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
