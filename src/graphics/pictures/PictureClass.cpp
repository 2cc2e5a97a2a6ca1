// The Picture class's definition: its properties, methods and constants.
#include <algorithm>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

// Builds the Picture class's definition from static tables that pair the names the language sees
// with the functions behind them. GetPictureDefinition gathers the tables into one description and
// passes it, with the definition, to DefineBuiltinClass. Once the definition has its class name,
// later calls return it at once. The accessor macros each fill two slots of a property's row, the
// function's address and its name as text.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define VQ_NO_ACCESSOR nullptr, nullptr

// Leaves the record's last four fields zero, so the lists below give just a name and a type.
constexpr ParameterRecord P(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }

}  // namespace

ObjectDefinition* GetPictureDefinition() {
  // A static object: its own tables name it as a constant.
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Mask and IndexedImage yield pictures themselves, so their type is this definition's address,
  // taken before its contents are filled in.
  constexpr const TypeReference* self = &definition;

  // The tables are static because the description, itself static, keeps pointers into them after
  // this call returns.
  static PropertyDescriptor properties[] = {
      {0, "Width", integer, VQ_ACCESSOR(pictureWidthGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Height", integer, VQ_ACCESSOR(pictureHeightGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Graphics", GetGraphicsDefinition(), VQ_ACCESSOR(pictureGraphicsGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Objects", &kGroup2DClass, VQ_ACCESSOR(pictureGroup2DGetter),
       VQ_ACCESSOR(pictureGroup2DSetter), 0, 0},
      {0, "Transparent", integer, VQ_ACCESSOR(pictureTransparentGetter), VQ_ACCESSOR(pictureTransparentSetter), 0, 0},
      {0, "RGBSurface", &kRGBSurfaceClass, VQ_ACCESSOR(pictureRGBSurfaceGetter), VQ_NO_ACCESSOR, 0,
       0},
      {0, "ImageCount", integer, VQ_ACCESSOR(pictureImageCountGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Mask", self, VQ_ACCESSOR(pictureMaskGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "Depth", integer, VQ_ACCESSOR(PictureDepthGetter), VQ_NO_ACCESSOR, 0, 0},
      {0, "HorizontalResolution", integer, VQ_ACCESSOR(PictureHResGetter), VQ_ACCESSOR(PictureHResSetter), 0, 0},
      {0, "VerticalResolution", integer, VQ_ACCESSOR(PictureVResGetter), VQ_ACCESSOR(PictureVResSetter), 0, 0},
      {0, "__vqf_mImp", integer, VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  static ParameterRecord constructor[] = {P("width", integer), P("height", integer), P("depth", integer)};
  static ParameterRecord indexed[] = {P("v", integer)};
  // The parameter counts 3 and 1 are written by hand and must match the lengths of the two lists
  // above.
  static MethodDescriptor methods[] = {
      {"Picture", nullptr, constructor, 3, VQ_FUNCTION_REF(PictureConstructor), {}, kExtendsNone, 0, 0},
      {"IndexedImage", self, indexed, 1, VQ_FUNCTION_REF(pictureIndexedImage), {}, kExtendsNone, 0, 0},
  };
  // The values are those that PictureObject's transparent field holds.
  static ConstantDescriptor constants[] = {{0, "TransparentNone", 1, "0"}, {0, "TransparentWhite", 1, "1"}};
  // The instance size is never below the offset where compiled subclasses place their fields, nor
  // below the struct's own size.
  static const ClassDescription description = {
      {std::max(kPictureInstanceSize, int32_t(sizeof(PictureObject))), {}, VQ_FUNCTION_REF(RuntimePictureDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "Picture", nullptr, 0, false, nullptr, 0, nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
