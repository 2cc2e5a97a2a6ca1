// The RGBSurface class's definition: four methods, no properties.
#include <algorithm>

#include "graphics/pictures/RGBSurface.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"

namespace {

// Describes the RGBSurface class to the runtime through static tables: parameter lists feed the
// method table, which feeds the class description that DefineBuiltinClassIn turns into the
// definition. The method entries refer to the extern "C" functions of RGBSurfaceMembers.cpp, and
// MakeSurface there asks for this definition whenever it creates a surface.
constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }

}  // namespace

ObjectDefinition* GetRGBSurfaceDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  static const ArrayTypeReference integerArray = {{kArrayTypeKind}, BuiltinType(kTypeInteger), 1};

  static ParameterRecord point[] = {P("x", integer), P("y", integer)};
  static ParameterRecord fill[] = {P("x", integer), P("y", integer), P("fillColor", color)};
  static ParameterRecord map[] = {P("map", &integerArray)};
  static ParameterRecord maps[] = {P("redMap", &integerArray), P("greenMap", &integerArray),
                                   P("blueMap", &integerArray)};
  // The number after each parameter list must equal that list's length. Pixel lists only x and y;
  // its setter takes the assigned colour as one more argument after them. The two Transform
  // entries differ by taking one map or three.
  static MethodDescriptor methods[] = {
      {"Pixel", color, point, 2, VQ_FUNCTION_REF(rgbSurfaceGetPixel), VQ_FUNCTION_REF(rgbSurfaceSetPixel),
       kAssignsLast, 0, 0},
      {"FloodFill", nullptr, fill, 3, VQ_FUNCTION_REF(rgbSurfaceSeedFill), {}, kExtendsNone, 0, 0},
      {"Transform", nullptr, map, 1, VQ_FUNCTION_REF(rgbSurfaceTransform), {}, kExtendsNone, 0, 0},
      {"Transform", nullptr, maps, 3, VQ_FUNCTION_REF(rgbSurfaceTransformRGB), {}, kExtendsNone, 0, 0},
  };
  // The instance size is at least sizeof(RGBSurfaceObject), because the native code casts
  // instances to that struct and writes its fields.
  static const ClassDescription description = {
      {std::max(kRGBSurfaceInstanceSize, int32_t(sizeof(RGBSurfaceObject))), {}, VQ_FUNCTION_REF(RGBSurfaceDestructor),
       nullptr, 0, methods, CountOf(methods)},
      "RGBSurface", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}
