// The ten shape classes' definitions, built once each from static descriptors,
// and their registration.
#include <algorithm>

#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace {

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

constexpr const TypeReference* Type(BuiltinTypeIndex index) { return BuiltinType(index); }
constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }

// A read-write property of a plain field through the generic accessors of its type.
template <typename R, typename T>
PropertyDescriptor Field(const char* name, BuiltinTypeIndex type, T R::*member) {
  const int32_t at = ShapeField(member);
  switch (type) {
    case kTypeDouble: return {0, name, Type(type), VQ_ACCESSOR(doubleGetter), VQ_ACCESSOR(doubleSetter), at, 0};
    case kTypeBoolean: return {0, name, Type(type), VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), at, 0};
    case kTypeString: return {0, name, Type(type), VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(stringSetter), at, 0};
    default: return {0, name, Type(type), VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter), at, 0};
  }
}

ObjectDefinition* Define(ObjectDefinition& definition, const char* name, ObjectDefinition* (*super)(),
                         int32_t size, FunctionRef initializer, FunctionRef finalizer, PropertyDescriptor* properties,
                         int32_t propertyCount, const MethodDescriptor* methods, int32_t methodCount) {
  ClassDescription d = {};
  d.className = name;
  d.superGetter = super;
  d.objectSize = size;
  d.initializer = initializer;
  d.finalizer = finalizer;
  d.properties = properties;
  d.propertyCount = propertyCount;
  d.methods = methods;
  d.methodCount = methodCount;
  return DefineBuiltinClass(definition, d);
}

// The item-list members shared by Group2D and FigureShape, with their item type.
struct ListMembers {
  ParameterRecord item[1], indexed[2], index[1];
  MethodDescriptor methods[5];
  explicit ListMembers(const TypeReference* itemType, const char* itemName)
      : item{P(itemName, itemType)},
        indexed{P("index", Type(kTypeInteger)), P(itemName, itemType)},
        index{P("index", Type(kTypeInteger))},
        methods{
            {"Append", nullptr, item, 1, VQ_FUNCTION_REF(Group2DAppend), {}, kExtendsNone, 0, 0},
            {"Insert", nullptr, indexed, 2, VQ_FUNCTION_REF(Group2DInsert), {}, kExtendsNone, 0, 0},
            {"Item", itemType, index, 1, VQ_FUNCTION_REF(Group2DGetItem), VQ_FUNCTION_REF(Group2DSetItem),
             kAssignsLast, 0, 0},
            {"Remove", nullptr, item, 1, VQ_FUNCTION_REF(Group2DRemoveByObject), {}, kExtendsNone, 0, 0},
            {"Remove", nullptr, index, 1, VQ_FUNCTION_REF(Group2DRemoveByIndex), {}, kExtendsNone, 0, 0},
        } {}
};

PropertyDescriptor CountProperty() {
  return {0, "Count", Type(kTypeInteger), VQ_ACCESSOR(Group2DCount), VQ_NO_ACCESSOR, 0, 0};
}

}  // namespace

ObjectDefinition* GetObject2DDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = Object2DRecord;
  auto Geometry = [](const char* name, double R::*member) {
    return PropertyDescriptor{0, name, Type(kTypeDouble), VQ_ACCESSOR(doubleGetter), VQ_ACCESSOR(Object2DDoubleSetter),
                              ShapeField(member), 0};
  };
  auto Percent = [](const char* name, double R::*member) {
    return PropertyDescriptor{0,       name, Type(kTypeDouble), VQ_ACCESSOR(doublePercentGetter),
                              VQ_ACCESSOR(doublePercentSetter), ShapeField(member), 0};
  };
  static PropertyDescriptor properties[] = {
      Geometry("X", &R::x),
      Geometry("Y", &R::y),
      Geometry("Rotation", &R::rotation),
      Geometry("Scale", &R::scale),
      Percent("Fill", &R::fill),
      Field("FillColor", kTypeColor, &R::fillColor),
      Percent("Border", &R::border),
      Field("BorderColor", kTypeColor, &R::borderColor),
      Field("BorderWidth", kTypeDouble, &R::borderWidth),
      {0, "__vqf_mImp", Type(kTypeInteger), VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, ShapeField(&R::mImp), 0},
  };
  return Define(definition, "Object2D", nullptr, int32_t(sizeof(R)), VQ_FUNCTION_REF(Object2DConstructor), {},
                properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetRectShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = RectShapeRecord;
  static PropertyDescriptor properties[] = {Field("Width", kTypeDouble, &R::width),
                                            Field("Height", kTypeDouble, &R::height)};
  static ParameterRecord point[] = {P("x", Type(kTypeDouble)), P("y", Type(kTypeDouble))};
  static MethodDescriptor methods[] = {
      {"Contains", Type(kTypeBoolean), point, 2, VQ_FUNCTION_REF(RectShapeContains), {}, kExtendsNone, 0, 0}};
  return Define(definition, "RectShape", GetObject2DDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(RectShapeConstructor), {}, properties, CountOf(properties), methods,
                CountOf(methods));
}

ObjectDefinition* GetRoundRectShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = RoundRectShapeRecord;
  static PropertyDescriptor properties[] = {Field("Segments", kTypeInteger, &R::segments),
                                            Field("CornerWidth", kTypeDouble, &R::cornerWidth),
                                            Field("CornerHeight", kTypeDouble, &R::cornerHeight)};
  return Define(definition, "RoundRectShape", GetRectShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(RoundRectShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetOvalShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {Field("Segments", kTypeInteger, &OvalShapeRecord::segments)};
  return Define(definition, "OvalShape", GetRectShapeDefinition, int32_t(sizeof(OvalShapeRecord)),
                VQ_FUNCTION_REF(OvalShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetArcShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = ArcShapeRecord;
  static PropertyDescriptor properties[] = {
      {0, "StartAngle", Type(kTypeDouble), VQ_ACCESSOR(doubleGetter), VQ_ACCESSOR(ArcStartAngleSetter),
       ShapeField(&R::startAngle), 0},
      Field("ArcAngle", kTypeDouble, &R::arcAngle)};
  return Define(definition, "ArcShape", GetOvalShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(ArcShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetPixmapShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = PixmapShapeRecord;
  constexpr const TypeReference* picture = &kPictureClass;
  static PropertyDescriptor properties[] = {
      {0, "Image", picture, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(objSetter), ShapeField(&R::image), 0},
      Field("SourceLeft", kTypeInteger, &R::sourceLeft),
      Field("SourceTop", kTypeInteger, &R::sourceTop),
      Field("SourceWidth", kTypeInteger, &R::sourceWidth),
      Field("SourceHeight", kTypeInteger, &R::sourceHeight)};
  static ParameterRecord image[] = {P("image", picture)};
  static MethodDescriptor methods[] = {
      {"PixmapShape", nullptr, nullptr, 0, VQ_FUNCTION_REF(PixmapShapeConstructor), {}, kExtendsNone, 0, 0},
      {"PixmapShape", nullptr, image, 1, VQ_FUNCTION_REF(PixmapShapeImageCtor), {}, kExtendsNone, 0, 0}};
  return Define(definition, "PixmapShape", GetRectShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(PixmapShapeConstructor), VQ_FUNCTION_REF(PixmapShapeDestructor), properties,
                CountOf(properties), methods, CountOf(methods));
}

ObjectDefinition* GetStringShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = StringShapeRecord;
  static PropertyDescriptor properties[] = {
      Field("Text", kTypeString, &R::text),        Field("TextFont", kTypeString, &R::textFont),
      Field("TextSize", kTypeDouble, &R::textSize), Field("Bold", kTypeBoolean, &R::bold),
      Field("Italic", kTypeBoolean, &R::italic),    Field("Underline", kTypeBoolean, &R::underline)};
  return Define(definition, "StringShape", GetObject2DDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(StringShapeConstructor), VQ_FUNCTION_REF(StringShapeDestructor), properties,
                CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetCurveShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = CurveShapeRecord;
  static PropertyDescriptor properties[] = {
      Field("X2", kTypeDouble, &R::x2), Field("Y2", kTypeDouble, &R::y2),
      {0, "Order", Type(kTypeInteger), VQ_ACCESSOR(intGetter), VQ_ACCESSOR(CurveOrderSetter), ShapeField(&R::order),
       0},
      Field("Segments", kTypeInteger, &R::segments)};
  static ParameterRecord index[] = {P("index", Type(kTypeInteger))};
  static MethodDescriptor methods[] = {
      {"ControlX", Type(kTypeDouble), index, 1, VQ_FUNCTION_REF(CurveGetControlX), VQ_FUNCTION_REF(CurveSetControlX),
       kAssignsLast, 0, 0},
      {"ControlY", Type(kTypeDouble), index, 1, VQ_FUNCTION_REF(CurveGetControlY), VQ_FUNCTION_REF(CurveSetControlY),
       kAssignsLast, 0, 0}};
  return Define(definition, "CurveShape", GetObject2DDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(CurveShapeConstructor), {}, properties, CountOf(properties), methods,
                CountOf(methods));
}

ObjectDefinition* GetGroup2DDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {CountProperty()};
  static ListMembers list(GetObject2DDefinition(), "object2D");
  return Define(definition, "Group2D", GetObject2DDefinition, int32_t(sizeof(Group2DRecord)),
                VQ_FUNCTION_REF(Group2DConstructor), VQ_FUNCTION_REF(Group2DDestructor), properties,
                CountOf(properties), list.methods, CountOf(list.methods));
}

ObjectDefinition* GetFigureShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {CountProperty()};
  static ListMembers list(GetCurveShapeDefinition(), "curveShape");
  constexpr const TypeReference* single = Type(kTypeSingle);
  static ParameterRecord line[] = {P("x1", single), P("y1", single), P("x2", single), P("y2", single)};
  static ParameterRecord quad[] = {P("x1", single), P("y1", single), P("x2", single),
                                   P("y2", single), P("cx1", single), P("cy1", single)};
  static ParameterRecord cubic[] = {P("x1", single),  P("y1", single),  P("x2", single),  P("y2", single),
                                    P("cx1", single), P("cy1", single), P("cx2", single), P("cy2", single)};
  static MethodDescriptor methods[] = {
      list.methods[0], list.methods[1], list.methods[2], list.methods[3], list.methods[4],
      {"AddLine", nullptr, line, 4, VQ_FUNCTION_REF(FigureShapeAddLine), {}, kExtendsNone, 0, 0},
      {"AddQuad", nullptr, quad, 6, VQ_FUNCTION_REF(FigureShapeAddQuad), {}, kExtendsNone, 0, 0},
      {"AddCubic", nullptr, cubic, 8, VQ_FUNCTION_REF(FigureShapeAddCubic), {}, kExtendsNone, 0, 0}};
  return Define(definition, "FigureShape", GetObject2DDefinition, int32_t(sizeof(Group2DRecord)),
                VQ_FUNCTION_REF(FigureShapeConstructor), VQ_FUNCTION_REF(FigureShapeDestructor), properties,
                CountOf(properties), methods, CountOf(methods));
}

void RegisterShapeClasses() {
  for (ObjectDefinition* (*getter)() :
       {GetObject2DDefinition, GetRectShapeDefinition, GetRoundRectShapeDefinition, GetOvalShapeDefinition,
        GetArcShapeDefinition, GetPixmapShapeDefinition, GetStringShapeDefinition, GetCurveShapeDefinition,
        GetGroup2DDefinition, GetFigureShapeDefinition})
    RegisterIntrinsicClass(getter());
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
