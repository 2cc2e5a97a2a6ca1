// The Screen class, getScreen and getScreenCount, and the screen depth.
#include "windows/screens/Screens.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstddef>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/screens/WorkArea.h"

namespace {

// Presents the display as a single Screen object whose fields are filled from GDK and the work
// area when it is made. Each getScreen call builds a new object, so its numbers are a snapshot and
// the holder must unlock it. The accessors read those stored fields, while GetScreenAreas and
// GetScreenDepth make a screen of their own, copy what they need and release it. The depth is then
// remembered; the areas are read afresh on each call.
constexpr int32_t kScreenInstanceSize = 64;
#if defined(__i386__)
// Nine 4-byte fields fit from byte 28 through byte 60, which ends the object at 64, the instance
// size above.
static_assert(offsetof(ScreenObject, left) == 28 && offsetof(ScreenObject, availableHeight) == 60,
              "compiled code reads the Screen fields at these bytes");
#endif

ScreenObject* AsScreen(RuntimeObject* o) { return reinterpret_cast<ScreenObject*>(o); }

void FillScreen(ScreenObject* s) {
  s->left = s->top = 0;
  s->width = gdk_screen_width();
  s->height = gdk_screen_height();
  // The full screen stands in as the available area until a work area is read, and remains so when
  // there is no root window or the reading fails.
  s->availableLeft = s->availableTop = 0;
  s->availableWidth = s->width;
  s->availableHeight = s->height;
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) {
    s->depth = 24;
    return;
  }
  s->depth = gdk_drawable_get_depth(GDK_DRAWABLE(root));
  // Filled as left, top, width, height; the last two are sizes, not right and bottom edges.
  int32_t area[4];
  if (ReadWorkArea(root, area)) {
    s->availableLeft = area[0];
    s->availableTop = area[1];
    s->availableWidth = area[2];
    s->availableHeight = area[3];
  }
}

// getScreen's work, kept out of the entry point: GDK's calls would give the entry
// point a realigning prologue.
__attribute__((noinline)) RuntimeObject* NewScreen(int32_t index) {
  // The null for other indexes is also what ends the loops that count upward through
  // GetScreenAreas. It has to agree with getScreenCount.
  if (index != 0) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetScreenDefinition());
  if (o) FillScreen(AsScreen(o));
  return o;
}

// A nil object reads as 0 instead of being dereferenced.
int32_t ScreenField(RuntimeObject* o, int32_t ScreenObject::*field) { return o ? AsScreen(o)->*field : 0; }

}  // namespace

// A read-only accessor and its name.
#define GETTER(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetScreenDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Static because the class description keeps pointing at it. The first five properties have a
  // getter each; the Available ones share intGetter and are told apart by the field offset in
  // their descriptor, so these offsets must follow the struct.
  static PropertyDescriptor properties[] = {
      {0, "Left", integer, GETTER(screenLeftGetter), nullptr, nullptr, 0, 0},
      {0, "Top", integer, GETTER(screenTopGetter), nullptr, nullptr, 0, 0},
      {0, "Width", integer, GETTER(screenWidthGetter), nullptr, nullptr, 0, 0},
      {0, "Height", integer, GETTER(screenHeightGetter), nullptr, nullptr, 0, 0},
      {0, "Depth", integer, GETTER(screenDepthGetter), nullptr, nullptr, 0, 0},
      {0, "AvailableLeft", integer, GETTER(intGetter), nullptr, nullptr,
       int32_t(offsetof(ScreenObject, availableLeft)), 0},
      {0, "AvailableTop", integer, GETTER(intGetter), nullptr, nullptr,
       int32_t(offsetof(ScreenObject, availableTop)), 0},
      {0, "AvailableWidth", integer, GETTER(intGetter), nullptr, nullptr,
       int32_t(offsetof(ScreenObject, availableWidth)), 0},
      {0, "AvailableHeight", integer, GETTER(intGetter), nullptr, nullptr,
       int32_t(offsetof(ScreenObject, availableHeight)), 0},
      {0, "__vqf_mImp", integer, nullptr, nullptr, nullptr, nullptr, 0, 0},
  };
  static const ClassDescription description = {
      {std::max(kScreenInstanceSize, int32_t(sizeof(ScreenObject))), {}, {}, properties, CountOf(properties), nullptr,
       0},
      "Screen", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef GETTER

extern "C" {

int32_t getScreenCount() noexcept { return 1; }

RuntimeObject* getScreen(int32_t index) noexcept { return NewScreen(index); }

int32_t screenLeftGetter(RuntimeObject* o, int32_t) noexcept { return ScreenField(o, &ScreenObject::left); }
int32_t screenTopGetter(RuntimeObject* o, int32_t) noexcept { return ScreenField(o, &ScreenObject::top); }
int32_t screenWidthGetter(RuntimeObject* o, int32_t) noexcept { return ScreenField(o, &ScreenObject::width); }
int32_t screenHeightGetter(RuntimeObject* o, int32_t) noexcept { return ScreenField(o, &ScreenObject::height); }
int32_t screenDepthGetter(RuntimeObject* o, int32_t) noexcept { return ScreenField(o, &ScreenObject::depth); }

}  // extern "C"

// On false the output is left as it was, which lets AvailableArea try again with the same
// variable. Widths become edges here: an available top of 24 and height of 1056 give a bottom of
// 1080.
bool GetScreenAreas(int32_t index, ScreenAreas* areas) {
  RuntimeObject* o = getScreen(index);
  if (!o) return false;
  const ScreenObject* s = AsScreen(o);
  VQ::SetRect(&areas->full, int16_t(s->left), int16_t(s->top), int16_t(s->left + s->width),
              int16_t(s->top + s->height));
  VQ::SetRect(&areas->available, int16_t(s->availableLeft), int16_t(s->availableTop),
              int16_t(s->availableLeft + s->availableWidth), int16_t(s->availableTop + s->availableHeight));
  // Released only after both rectangles are built, since s points into the object.
  RuntimeUnlockObject(o);
  return true;
}

int32_t GetScreenDepth() {
  // 0 means not read yet. The 24 returned when no screen can be made is not stored, so the next
  // call tries again, whereas the 24 that FillScreen sets without a root window is kept.
  static int32_t depth = 0;
  if (depth) return depth;
  RuntimeObject* o = getScreen(0);
  if (!o) {
    ReportFailedAssertion("../Common/Linux/GTKHelper", 1166, "screen");
    return 24;
  }
  depth = AsScreen(o)->depth;
  RuntimeUnlockObject(o);
  return depth;
}
