// The MDIWindow and DockItem classes: values kept, nothing done.
#include "windows/views/MDIWindowClass.h"

#include <algorithm>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

// The casts below work because header is the first member of MDIWindowObject. Nothing is tested
// here, so callers check for null before they use the result.
MDIWindowObject* M(RuntimeObject* o) { return reinterpret_cast<MDIWindowObject*>(o); }

// Expands to two initializers, the function's address and its name as text, so a single use fills
// two neighbouring descriptor fields. NO_ACCESSOR fills the same pair with nulls; dropping either
// half would shift the fields after it.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr
// The byte offset of a field, placed in the descriptor slot where the position properties put
// their selector.
#define FIELD(name) int32_t(offsetof(MDIWindowObject, name))

EventDescriptor gEvents[] = {
    {0, "Open", nullptr, nullptr, nullptr, 0},     {0, "Resized", nullptr, nullptr, nullptr, 0},
    {0, "Moved", nullptr, nullptr, nullptr, 0},    {0, "Minimize", nullptr, nullptr, nullptr, 0},
    {0, "Maximize", nullptr, nullptr, nullptr, 0}, {0, "Restore", nullptr, nullptr, nullptr, 0},
};

}  // namespace

ObjectDefinition* GetMDIWindowDefinition() {
  // Declares definitionSlot, which the return below hands on together with the description.
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Static, like the method table, because the description keeps pointers to it after this call
  // returns. Left, Top, Width and Height share one getter and one setter and differ only in the
  // selector 0 to 3, which must match the cases in MDIWindowPosGetter and MDIWindowPosSetter. The
  // size limits share the short accessors and differ in their field offset.
  static PropertyDescriptor properties[] = {
      {0x1, "Left", integer, ACCESSOR(MDIWindowPosGetter), ACCESSOR(MDIWindowPosSetter), 0, 0},
      {0x1, "Top", integer, ACCESSOR(MDIWindowPosGetter), ACCESSOR(MDIWindowPosSetter), 1, 0},
      {0x1, "Width", integer, ACCESSOR(MDIWindowPosGetter), ACCESSOR(MDIWindowPosSetter), 2, 0},
      {0x1, "Height", integer, ACCESSOR(MDIWindowPosGetter), ACCESSOR(MDIWindowPosSetter), 3, 0},
      {0x1, "MinWidth", integer, ACCESSOR(shortGetter), ACCESSOR(shortSetter), FIELD(minWidth), 0},
      {0x1, "MinHeight", integer, ACCESSOR(shortGetter), ACCESSOR(shortSetter), FIELD(minHeight), 0},
      {0x1, "MaxWidth", integer, ACCESSOR(shortGetter), ACCESSOR(shortSetter), FIELD(maxWidth), 0},
      {0x1, "MaxHeight", integer, ACCESSOR(shortGetter), ACCESSOR(shortSetter), FIELD(maxHeight), 0},
      {0, "Title", BuiltinType(kTypeString), ACCESSOR(MDIWindowTitleGetter), ACCESSOR(MDIWindowTitleSetter), 0, 0},
      {0, "Visible", BuiltinType(kTypeBoolean), ACCESSOR(MDIWindowVisibleGetter), ACCESSOR(MDIWindowVisibleSetter), 0,
       0},
      {0x1, "Handle", integer, ACCESSOR(MDIWindowHandleGetter), NO_ACCESSOR, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Maximize", nullptr, nullptr, 0, VQ_FUNCTION_REF(MDIWindowMaximize), FunctionRef(), kExtendsNone, 0, 0},
      {"Minimize", nullptr, nullptr, 0, VQ_FUNCTION_REF(MDIWindowMinimize), FunctionRef(), kExtendsNone, 0, 0},
      {"Restore", nullptr, nullptr, 0, VQ_FUNCTION_REF(MDIWindowRestore), FunctionRef(), kExtendsNone, 0, 0},
  };
  // The instance size is the larger of the fixed 56 and the real struct size. On i386 the header's
  // static_assert makes the two equal; where the object header is wider, sizeof wins and the last
  // fields still lie inside the instance.
  static const ClassDescription description = {
      {std::max(kMDIWindowInstanceSize, int32_t(sizeof(MDIWindowObject))), VQ_FUNCTION_REF(MDIWindowConstructor),
       VQ_FUNCTION_REF(MDIWindowDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "MDIWindow", nullptr, kDescriptorConsole | kDescriptorSecondTarget, false, gEvents, CountOf(gEvents), nullptr, 0,
      nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// The dock icon of another platform: its icon has no Graphics here and
// resetting or updating it does nothing.
struct DockItemObject {
  // Has to stay first, since the functions below cast between RuntimeObject and DockItemObject.
  RuntimeObject header;
  int32_t word;
  RuntimeObject* icon;  // counted
};

extern "C" {

// Clears the icon so that the finalizer finds either null or a counted reference, not leftover
// memory.
void DockItemInitializer(RuntimeObject* item) {
  if (!item) return;
  reinterpret_cast<DockItemObject*>(item)->word = 0;
  reinterpret_cast<DockItemObject*>(item)->icon = nullptr;
}

// Gives back the count held on the icon, then clears the field so that a second run would release
// nothing.
void DockItemFinalizer(RuntimeObject* item) {
  if (!item) return;
  RuntimeObject*& icon = reinterpret_cast<DockItemObject*>(item)->icon;
  if (icon) RuntimeUnlockObject(icon);
  icon = nullptr;
}

// A null item is reported as a failed assertion; a valid one gets null without any report.
RuntimeObject* DockItemIconGraphicsGetter(RuntimeObject* item, int32_t) {
  if (!item) ReportFailedAssertion("DockItem", __LINE__, "dockItem");
  return nullptr;
}

void DockItemResetIcon(RuntimeObject*) {}
void DockItemIconUpdate(RuntimeObject*) {}

}  // extern "C"

ObjectDefinition* GetDockItemDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  static PropertyDescriptor properties[] = {
      {0, "Graphics", &kGraphicsClass, reinterpret_cast<void*>(&DockItemIconGraphicsGetter),
       "DockItemIconGraphicsGetter", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"ResetIcon", nullptr, nullptr, 0, VQ_FUNCTION_REF(DockItemResetIcon), {}, kExtendsNone, 0, 0},
      {"UpdateNow", nullptr, nullptr, 0, VQ_FUNCTION_REF(DockItemIconUpdate), {}, kExtendsNone, 0, 0},
  };
  static const ClassDescription description = {
      {int32_t(sizeof(DockItemObject)), VQ_FUNCTION_REF(DockItemInitializer), VQ_FUNCTION_REF(DockItemFinalizer),
       properties, CountOf(properties), methods, CountOf(methods)},
      "DockItem", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR
#undef FIELD

extern "C" {

// Starts with an empty rectangle at the origin, size limits of 64 and 32000, which both fit the
// 16-bit fields, and visible set.
void MDIWindowConstructor(RuntimeObject* window) {
  if (!window) return;
  MDIWindowObject* m = M(window);
  m->bounds = VQ::Rect{0, 0, 0, 0};
  m->minWidth = m->minHeight = 64;
  m->maxWidth = m->maxHeight = 32000;
  m->visible = 1;
}

// The object holds no counted references, so there is nothing to release.
void MDIWindowDestructor(RuntimeObject*) {}

// Width and Height are not stored but computed from the edges: left 10 and right 110 read as width
// 100. A null window or an unknown selector gives 0.
int32_t MDIWindowPosGetter(RuntimeObject* window, int32_t selector) {
  if (!window) return 0;
  const VQ::Rect& b = M(window)->bounds;
  switch (selector) {
    case 0: return b.left;
    case 1: return b.top;
    case 2: return int16_t(b.right - b.left);
    case 3: return int16_t(b.bottom - b.top);
    default: return 0;
  }
}

// Setting Left or Top moves the rectangle and keeps its size, while setting Width or Height moves
// only the right or bottom edge. With left 30, a width of 50 puts right at 80. An unknown selector
// changes nothing.
void MDIWindowPosSetter(RuntimeObject* window, int32_t selector, int32_t value) {
  if (!window) return;
  VQ::Rect& b = M(window)->bounds;
  switch (selector) {
    // The right edge is moved first because the shift needs the old left. With left 10 and right
    // 110, setting Left to 30 gives right 110 + 30 - 10 = 130, then left 30, so the width stays
    // 100. Writing left first would make the shift zero and shrink the rectangle. Top and bottom
    // follow the same order.
    case 0: b.right = int16_t(b.right + value - b.left), b.left = int16_t(value); break;
    case 1: b.bottom = int16_t(b.bottom + value - b.top), b.top = int16_t(value); break;
    case 2: b.right = int16_t(b.left + value); break;
    case 3: b.bottom = int16_t(b.top + value); break;
    default: break;
  }
}

stringStorage* MDIWindowTitleGetter(RuntimeObject*, int32_t) { return nullptr; }
void MDIWindowTitleSetter(RuntimeObject*, int32_t, stringStorage*) {}
int32_t MDIWindowVisibleGetter(RuntimeObject* window, int32_t) { return window ? M(window)->visible : 0; }
// Stores the low byte of the value for the getter to return; no window is shown or hidden.
void MDIWindowVisibleSetter(RuntimeObject* window, int32_t, int32_t value) {
  if (window) M(window)->visible = uint8_t(value);
}
int32_t MDIWindowHandleGetter(RuntimeObject* window, int32_t) { return window ? M(window)->handle : 0; }
// The three state methods exist so that the method table has functions to name; they neither
// change the object nor fire the events declared above.
void MDIWindowMaximize(RuntimeObject*) {}
void MDIWindowMinimize(RuntimeObject*) {}
void MDIWindowRestore(RuntimeObject*) {}

}  // extern "C"
