// The ten shape classes' definitions, built once each from static descriptors,
// and their registration.
#include <algorithm>
#include <initializer_list>

#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace {

// Describes the shape classes to the runtime as tables of properties and methods. Each getter
// holds its tables as static data, writes in the values that are not constant (field offsets and
// item types), and passes them to DefineBuiltinClass by way of Define. A property row carries the
// byte offset at which its accessor finds the field, so rows and offsets must stay in the same
// order. Superclasses are named by their getters, and RegisterShapeClasses runs all the getters
// and registers the results.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the address and name places of an accessor the property does not have, such as the setter
// of a read-only one.
#define VQ_NO_ACCESSOR nullptr, nullptr

// Being constexpr, this and P let the tables be filled with constants before any code runs.
constexpr const TypeReference* Type(BuiltinTypeIndex index) { return BuiltinType(index); }
// Only the name and type of a parameter matter here; the other four members are zero.
constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }

// The property rows are constant data: a row of a plain field names the
// generic accessors of its type, and SetFieldOffsets then writes where each
// field lies (a record's fields are found through a probe, not offsetof), in
// row order.
#define VQ_FIELD(name, type, getter, setter) {0, name, Type(type), VQ_ACCESSOR(getter), VQ_ACCESSOR(setter), 0, 0}
// These shorthands suit fields that can be stored as given. Where a write must do more, such as
// moving a group's items or checking a range, the row uses VQ_FIELD with a setter of its own.
#define VQ_DOUBLE_FIELD(name) VQ_FIELD(name, kTypeDouble, doubleGetter, doubleSetter)
#define VQ_INTEGER_FIELD(name) VQ_FIELD(name, kTypeInteger, intGetter, intSetter)
#define VQ_BOOLEAN_FIELD(name) VQ_FIELD(name, kTypeBoolean, boolGetter, boolSetter)
#define VQ_STRING_FIELD(name) VQ_FIELD(name, kTypeString, stringGetter, stringSetter)
// The count comes from Group2DCount and not from a field, so the row needs no offset and its
// tables skip SetFieldOffsets. It has no setter, which makes it read-only.
#define VQ_COUNT_PROPERTY {0, "Count", Type(kTypeInteger), VQ_ACCESSOR(Group2DCount), VQ_NO_ACCESSOR, 0, 0}

// Walks rows and offsets in step: for RectShape the first offset goes to Width and the second to
// Height. Nothing compares the lengths, so an extra offset would write past the table and a
// missing one would leave the last row at 0.
__attribute__((noinline)) void SetFieldOffsets(PropertyDescriptor* rows, std::initializer_list<int32_t> offsets) {
  for (int32_t at : offsets) (rows++)->parameter = at;
}

// Gathers what differs between the shape classes. A nil super marks the root class, and an empty
// finalizer marks a class that adds nothing to release.
ObjectDefinition* Define(ObjectDefinition& definition, const char* name, ObjectDefinition* (*super)(),
                         int32_t size, FunctionRef initializer, FunctionRef finalizer, PropertyDescriptor* properties,
                         int32_t propertyCount, const MethodDescriptor* methods, int32_t methodCount) {
  // Everything starts at zero, so the members not set below stay nil or 0.
  ClassDescription d = {};
  d.className = name;
  // The getter itself is stored, not its result, so this function does not need the superclass to
  // be defined yet.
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

// The item-list members shared by Group2D and FigureShape. Their parameter rows
// name the item type, which SetItemType writes (the item class comes from its
// getter).
struct ListParameters {
  // The method rows point at these arrays, so each class keeps its ListParameters in static
  // storage. Each class also needs its own copy, because the item types differ.
  ParameterRecord item[1], indexed[2], index[1];
};
// The item types start as nil because an item class is known only once its getter has run;
// SetItemType fills the gaps. In the two-entry list the index comes before the item.
#define VQ_LIST_PARAMETERS(itemName) \
  {{P(itemName, nullptr)}, {P("index", Type(kTypeInteger)), P(itemName, nullptr)}, {P("index", Type(kTypeInteger))}}
// The five list methods, in this order, the third (Item) returning the item type.
#define VQ_LIST_METHODS(list)                                                                        \
  {"Append", nullptr, list.item, 1, VQ_FUNCTION_REF(Group2DAppend), {}, kExtendsNone, 0, 0},         \
      {"Insert", nullptr, list.indexed, 2, VQ_FUNCTION_REF(Group2DInsert), {}, kExtendsNone, 0, 0},  \
      {"Item",         nullptr, list.index, 1, VQ_FUNCTION_REF(Group2DGetItem),                      \
       VQ_FUNCTION_REF(Group2DSetItem), kAssignsLast, 0, 0},                                         \
      {"Remove", nullptr, list.item, 1, VQ_FUNCTION_REF(Group2DRemoveByObject), {}, kExtendsNone, 0, 0}, \
      {"Remove", nullptr, list.index, 1, VQ_FUNCTION_REF(Group2DRemoveByIndex), {}, kExtendsNone, 0, 0}

// Append, Insert and the first Remove see the item type through the parameter arrays they point
// at, so writing the arrays is enough for them. Item returns the type, so its own row is changed:
// index 2 is right only while the list methods stand first in the table.
void SetItemType(ListParameters& list, MethodDescriptor* methods, const TypeReference* itemType) {
  list.item[0].parameterType = itemType;
  list.indexed[1].parameterType = itemType;
  methods[2].returnType = itemType;
}

}  // namespace

// The root of the shape classes: it has no superclass, and no finalizer because its constructor
// acquires nothing.
ObjectDefinition* GetObject2DDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = Object2DRecord;
  // X, Y, Rotation and Scale share one setter, which tells them apart by offset and carries a
  // group's items or a curve's points along. Fill and Border are stored as fractions but read and
  // written as percentages, so 0.25 reads as 25. The last row has a field but no accessors.
  static PropertyDescriptor properties[] = {
      VQ_FIELD("X", kTypeDouble, doubleGetter, Object2DDoubleSetter),
      VQ_FIELD("Y", kTypeDouble, doubleGetter, Object2DDoubleSetter),
      VQ_FIELD("Rotation", kTypeDouble, doubleGetter, Object2DDoubleSetter),
      VQ_FIELD("Scale", kTypeDouble, doubleGetter, Object2DDoubleSetter),
      VQ_FIELD("Fill", kTypeDouble, doublePercentGetter, doublePercentSetter),
      VQ_FIELD("FillColor", kTypeColor, intGetter, intSetter),
      VQ_FIELD("Border", kTypeDouble, doublePercentGetter, doublePercentSetter),
      VQ_FIELD("BorderColor", kTypeColor, intGetter, intSetter),
      VQ_DOUBLE_FIELD("BorderWidth"),
      {0, "__vqf_mImp", Type(kTypeInteger), VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  // Ten offsets for ten rows. Swapping Fill and FillColor, for example, would make the integer
  // accessors read half of a double.
  SetFieldOffsets(properties, {ShapeField(&R::x), ShapeField(&R::y), ShapeField(&R::rotation), ShapeField(&R::scale),
                               ShapeField(&R::fill), ShapeField(&R::fillColor), ShapeField(&R::border),
                               ShapeField(&R::borderColor), ShapeField(&R::borderWidth), ShapeField(&R::mImp)});
  // The record extends those of its superclasses, so its size covers the inherited fields too. The
  // same holds for the classes below.
  return Define(definition, "Object2D", nullptr, int32_t(sizeof(R)), VQ_FUNCTION_REF(Object2DConstructor), {},
                properties, CountOf(properties), nullptr, 0);
}

// Adds a size to the inherited position. RoundRectShape, OvalShape and PixmapShape build on it and
// so do not list Width and Height again.
ObjectDefinition* GetRectShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = RectShapeRecord;
  static PropertyDescriptor properties[] = {VQ_DOUBLE_FIELD("Width"), VQ_DOUBLE_FIELD("Height")};
  SetFieldOffsets(properties, {ShapeField(&R::width), ShapeField(&R::height)});
  // The count in the method row must equal the length of this array, here 2.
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
  // The integer Segments comes before the two doubles, and the offsets below follow the same
  // order.
  static PropertyDescriptor properties[] = {VQ_INTEGER_FIELD("Segments"), VQ_DOUBLE_FIELD("CornerWidth"),
                                            VQ_DOUBLE_FIELD("CornerHeight")};
  SetFieldOffsets(properties, {ShapeField(&R::segments), ShapeField(&R::cornerWidth), ShapeField(&R::cornerHeight)});
  return Define(definition, "RoundRectShape", GetRectShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(RoundRectShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

// The oval's extent is the inherited Width and Height, so only Segments is new.
ObjectDefinition* GetOvalShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {VQ_INTEGER_FIELD("Segments")};
  SetFieldOffsets(properties, {ShapeField(&OvalShapeRecord::segments)});
  return Define(definition, "OvalShape", GetRectShapeDefinition, int32_t(sizeof(OvalShapeRecord)),
                VQ_FUNCTION_REF(OvalShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetArcShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = ArcShapeRecord;
  // The start angle has its own setter, which brings any finite value into one turn from 0 up to 2
  // pi. The arc angle is stored as given.
  static PropertyDescriptor properties[] = {VQ_FIELD("StartAngle", kTypeDouble, doubleGetter, ArcStartAngleSetter),
                                            VQ_DOUBLE_FIELD("ArcAngle")};
  SetFieldOffsets(properties, {ShapeField(&R::startAngle), ShapeField(&R::arcAngle)});
  // Extending OvalShape gives the arc Segments as well as Width and Height.
  return Define(definition, "ArcShape", GetOvalShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(ArcShapeConstructor), {}, properties, CountOf(properties), nullptr, 0);
}

ObjectDefinition* GetPixmapShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = PixmapShapeRecord;
  constexpr const TypeReference* picture = &kPictureClass;
  // Image holds a reference to an object and so uses the object accessors; the four source fields
  // are plain integers.
  static PropertyDescriptor properties[] = {
      {0, "Image", picture, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(objSetter), 0, 0},
      VQ_INTEGER_FIELD("SourceLeft"),
      VQ_INTEGER_FIELD("SourceTop"),
      VQ_INTEGER_FIELD("SourceWidth"),
      VQ_INTEGER_FIELD("SourceHeight")};
  SetFieldOffsets(properties, {ShapeField(&R::image), ShapeField(&R::sourceLeft), ShapeField(&R::sourceTop),
                               ShapeField(&R::sourceWidth), ShapeField(&R::sourceHeight)});
  static ParameterRecord image[] = {P("image", picture)};
  // Two constructors share one name and differ by their parameters. The one without parameters is
  // the same function that serves as initializer below; the other takes the picture and its size.
  static MethodDescriptor methods[] = {
      {"PixmapShape", nullptr, nullptr, 0, VQ_FUNCTION_REF(PixmapShapeConstructor), {}, kExtendsNone, 0, 0},
      {"PixmapShape", nullptr, image, 1, VQ_FUNCTION_REF(PixmapShapeImageCtor), {}, kExtendsNone, 0, 0}};
  // A finalizer is needed here because the record holds a reference to its image.
  return Define(definition, "PixmapShape", GetRectShapeDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(PixmapShapeConstructor), VQ_FUNCTION_REF(PixmapShapeDestructor), properties,
                CountOf(properties), methods, CountOf(methods));
}

ObjectDefinition* GetStringShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = StringShapeRecord;
  // Text and TextFont hold counted strings and use the string accessors. StringShapeDestructor
  // releases both, while the size and the flags need no cleanup.
  static PropertyDescriptor properties[] = {VQ_STRING_FIELD("Text"),     VQ_STRING_FIELD("TextFont"),
                                            VQ_DOUBLE_FIELD("TextSize"), VQ_BOOLEAN_FIELD("Bold"),
                                            VQ_BOOLEAN_FIELD("Italic"),  VQ_BOOLEAN_FIELD("Underline")};
  SetFieldOffsets(properties, {ShapeField(&R::text), ShapeField(&R::textFont), ShapeField(&R::textSize),
                               ShapeField(&R::bold), ShapeField(&R::italic), ShapeField(&R::underline)});
  return Define(definition, "StringShape", GetObject2DDefinition, int32_t(sizeof(R)),
                VQ_FUNCTION_REF(StringShapeConstructor), VQ_FUNCTION_REF(StringShapeDestructor), properties,
                CountOf(properties), nullptr, 0);
}

// The inherited X and Y are the start of the curve, and X2 and Y2 its end.
ObjectDefinition* GetCurveShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  using R = CurveShapeRecord;
  // Order is checked when written: values outside 0 to 2 raise an exception and leave the field
  // alone.
  static PropertyDescriptor properties[] = {VQ_DOUBLE_FIELD("X2"), VQ_DOUBLE_FIELD("Y2"),
                                            VQ_FIELD("Order", kTypeInteger, intGetter, CurveOrderSetter),
                                            VQ_INTEGER_FIELD("Segments")};
  SetFieldOffsets(properties, {ShapeField(&R::x2), ShapeField(&R::y2), ShapeField(&R::order), ShapeField(&R::segments)});
  static ParameterRecord index[] = {P("index", Type(kTypeInteger))};
  // Each row carries a getter and a setter, so the control points read and assign like indexed
  // properties. The setter takes the same index with the new value last, as kAssignsLast says.
  // Valid indexes are 0 and 1.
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
  static PropertyDescriptor properties[] = {VQ_COUNT_PROPERTY};
  static ListParameters list = VQ_LIST_PARAMETERS("object2D");
  static MethodDescriptor methods[] = {VQ_LIST_METHODS(list)};
  // Calls the item class's getter, so Object2D is defined by the time its type is written. This
  // has to come before Define, which passes the tables on.
  SetItemType(list, methods, GetObject2DDefinition());
  return Define(definition, "Group2D", GetObject2DDefinition, int32_t(sizeof(Group2DRecord)),
                VQ_FUNCTION_REF(Group2DConstructor), VQ_FUNCTION_REF(Group2DDestructor), properties,
                CountOf(properties), methods, CountOf(methods));
}

// Not a subclass of Group2D, though it has the same record and list functions. The difference lies
// in the item type, CurveShape, and in the methods that add curves from coordinates.
ObjectDefinition* GetFigureShapeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static PropertyDescriptor properties[] = {VQ_COUNT_PROPERTY};
  static ListParameters list = VQ_LIST_PARAMETERS("curveShape");
  constexpr const TypeReference* single = Type(kTypeSingle);
  // The coordinates are singles, unlike the double properties of the shapes. Each list starts with
  // the two end points: a line needs no more, 4 values; a quad adds one control point, 6; a cubic
  // adds two, 8.
  static ParameterRecord line[] = {P("x1", single), P("y1", single), P("x2", single), P("y2", single)};
  static ParameterRecord quad[] = {P("x1", single), P("y1", single), P("x2", single),
                                   P("y2", single), P("cx1", single), P("cy1", single)};
  static ParameterRecord cubic[] = {P("x1", single),  P("y1", single),  P("x2", single),  P("y2", single),
                                    P("cx1", single), P("cy1", single), P("cx2", single), P("cy2", single)};
  // The list methods must stay at the front, since SetItemType changes the row at index 2. New
  // methods belong after them.
  static MethodDescriptor methods[] = {
      VQ_LIST_METHODS(list),
      {"AddLine", nullptr, line, 4, VQ_FUNCTION_REF(FigureShapeAddLine), {}, kExtendsNone, 0, 0},
      {"AddQuad", nullptr, quad, 6, VQ_FUNCTION_REF(FigureShapeAddQuad), {}, kExtendsNone, 0, 0},
      {"AddCubic", nullptr, cubic, 8, VQ_FUNCTION_REF(FigureShapeAddCubic), {}, kExtendsNone, 0, 0}};
  SetItemType(list, methods, GetCurveShapeDefinition());
  return Define(definition, "FigureShape", GetObject2DDefinition, int32_t(sizeof(Group2DRecord)),
                VQ_FUNCTION_REF(FigureShapeConstructor), VQ_FUNCTION_REF(FigureShapeDestructor), properties,
                CountOf(properties), methods, CountOf(methods));
}

// The list runs from superclass to subclass and from item class to list class: RectShape precedes
// OvalShape, OvalShape precedes ArcShape, and CurveShape precedes FigureShape. A class added here
// should keep to that order.
void RegisterShapeClasses() {
  for (ObjectDefinition* (*getter)() :
       {GetObject2DDefinition, GetRectShapeDefinition, GetRoundRectShapeDefinition, GetOvalShapeDefinition,
        GetArcShapeDefinition, GetPixmapShapeDefinition, GetStringShapeDefinition, GetCurveShapeDefinition,
        GetGroup2DDefinition, GetFigureShapeDefinition})
    RegisterIntrinsicClass(getter());
}

#undef VQ_COUNT_PROPERTY
#undef VQ_LIST_METHODS
#undef VQ_LIST_PARAMETERS
#undef VQ_STRING_FIELD
#undef VQ_BOOLEAN_FIELD
#undef VQ_INTEGER_FIELD
#undef VQ_DOUBLE_FIELD
#undef VQ_FIELD
#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
