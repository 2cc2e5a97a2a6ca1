// The definition of the DragItem class, built from its descriptor tables; the
// order of the property table is part of the interface with compiled code.
#include <algorithm>
#include <cstddef>

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/drag/DragItem.h"

// Expands to two initialisers, the function's address and its name as text, so one use fills two
// neighbouring fields of a property row. The cast drops the function's type: the compiler will not
// notice an accessor whose parameters or result do not fit the property, so check each pairing by
// hand.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Fills the same two fields with null, which keeps the later values of the row in their places.
// Destination and Handle use it where a setter would stand.
#define VQ_NO_ACCESSOR nullptr, nullptr

namespace {

// Set on the three Mac-named methods; their Raw-named twins run the same functions with 0 here, so
// a change to one of those functions changes both names.
constexpr uint32_t kMacMask = 0x8000;

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...)                                                    \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _),                \
                    VQ_SECOND_ARGUMENT(__VA_ARGS__, FunctionRef(), _), kExtendsNone, 0,                \
                    VQ_THIRD_ARGUMENT(__VA_ARGS__, 0, 0, _)})

}  // namespace

ObjectDefinition* GetDragItemDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The number after the accessors is 0 where a dedicated function does the work. MouseCursor and
  // Destination share the general objGetter instead, and pass the offset of their field in
  // DragItemObject; offsetof keeps that right when fields move.
  static PropertyDescriptor properties[] = {
      {0, "Text", text, VQ_ACCESSOR(dragItemTextGetter), VQ_ACCESSOR(dragItemTextSetter), 0, 0},
      {0, "Picture", &kPictureClass, VQ_ACCESSOR(dragItemPictureGetter), VQ_ACCESSOR(dragItemPictureSetter),
       0, 0},
      {0, "FolderItem", &kFolderItemClass, VQ_ACCESSOR(dragItemFolderItemGetter),
       VQ_ACCESSOR(dragItemFolderItemSetter), 0, 0},
      {0, "MouseCursor", &kMouseCursorClass, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(objSetter),
       int32_t(offsetof(DragItemObject, cursor)), 0},
      {0, "DropLeft", integer, VQ_ACCESSOR(dragItemDropLeft), VQ_ACCESSOR(DragItemDropLeftSetter), 0, 0},
      {0, "DropTop", integer, VQ_ACCESSOR(dragItemDropTop), VQ_ACCESSOR(DragItemDropTopSetter), 0, 0},
      {0, "DropWidth", integer, VQ_ACCESSOR(dragItemDropWidth), VQ_ACCESSOR(DragItemDropWidthSetter), 0, 0},
      {0, "DropHeight", integer, VQ_ACCESSOR(dragItemDropHeight), VQ_ACCESSOR(DragItemDropHeightSetter), 0, 0},
      {0, "Destination", &kObjectClass, VQ_ACCESSOR(objGetter), VQ_NO_ACCESSOR,
       int32_t(offsetof(DragItemObject, destination)), 0},
      {0, "Handle", integer, VQ_ACCESSOR(dragItemGetHandle), VQ_NO_ACCESSOR, 0, 0},
  };
  // Shared by the six data methods, each of which states its count of 1 by hand.
  static ParameterRecord macType[] = {{"macType", text, 0, 0, 0, 0}};
  // The order must match the integer parameters of DragItemAddItem, and the 4 in the AddItem row
  // must match the number of entries here.
  static ParameterRecord rect[] = {{"left", integer, 0, 0, 0, 0},
                                   {"top", integer, 0, 0, 0, 0},
                                   {"width", integer, 0, 0, 0, 0},
                                   {"height", integer, 0, 0, 0, 0}};
  // After the count come up to three optional values: the function, a second one that takes the
  // assigned value, and the mask. MacDataAvailable has no second function but needs the mask, so
  // it passes an empty FunctionRef() to hold the place; without it the mask would land in the
  // second function's field.
  static MethodDescriptor methods[] = {
      METHOD("TextAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(DragItemTextAvailable)),
      METHOD("PictureAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(DragItemPictureAvailable)),
      METHOD("Drag", nullptr, nullptr, 0, VQ_FUNCTION_REF(DragItemDrag)),
      METHOD("FolderItemAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(DragItemFolderItemAvailable)),
      METHOD("MacDataAvailable", boolean, macType, 1, VQ_FUNCTION_REF(DragItemMacDataAvailable), FunctionRef(),
             kMacMask),
      METHOD("RawDataAvailable", boolean, macType, 1, VQ_FUNCTION_REF(DragItemMacDataAvailable)),
      METHOD("MacData", text, macType, 1, VQ_FUNCTION_REF(DragItemGetMacData), VQ_FUNCTION_REF(DragItemSetMacData),
             kMacMask),
      METHOD("RawData", text, macType, 1, VQ_FUNCTION_REF(DragItemGetMacData), VQ_FUNCTION_REF(DragItemSetMacData)),
      METHOD("PrivateMacData", text, macType, 1, VQ_FUNCTION_REF(DragItemGetMacData),
             VQ_FUNCTION_REF(DragItemSetPrivateMacData), kMacMask),
      METHOD("PrivateRawData", text, macType, 1, VQ_FUNCTION_REF(DragItemGetMacData),
             VQ_FUNCTION_REF(DragItemSetPrivateMacData)),
      METHOD("NextItem", boolean, nullptr, 0, VQ_FUNCTION_REF(DragItemNextItem)),
      METHOD("AddItem", nullptr, rect, 4, VQ_FUNCTION_REF(DragItemAddItem)),
  };
  // The values are text and are not tied to the DragAction enum, so both must be changed together:
  // DragActionMove is "2" here and kDragActionMove is 2 there.
  static ConstantDescriptor constants[] = {{0, "DragActionDefault", 1, "0"},
                                           {0, "DragActionCopy", 1, "1"},
                                           {0, "DragActionMove", 1, "2"},
                                           {0, "DragActionLink", 1, "3"}};
  // The instance size is the larger of the fixed 100 and the real struct: a struct of 96 bytes
  // would still give 100, one of 120 gives 120, so the fields always fit. The description only
  // points to the tables above, which are static so that those pointers outlive the call.
  static const ClassDescription description = {
      {std::max(kDragItemInstanceSize, int32_t(sizeof(DragItemObject))), VQ_FUNCTION_REF(DragItemInitializer),
       VQ_FUNCTION_REF(DragItemFinalizer), properties, CountOf(properties), methods, CountOf(methods)},
      "DragItem", nullptr, 0, false, nullptr, 0, nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
