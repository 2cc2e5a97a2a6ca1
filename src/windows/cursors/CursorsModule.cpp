// The _Cursors module and the table of standard cursor kinds.
#include "windows/cursors/CursorsModule.h"

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/cursors/CursorBitmaps.h"
#include "windows/cursors/MouseCursorClass.h"

namespace {

// Maps the numbers of the standard cursor kinds to native cursors and offers them as properties of
// one shared module object. A getter passes its kind to StandardCursor, which on first use has
// NewStandardNativeCursor look the kind up in kStandardKinds, wraps the result in a MouseCursor
// object and keeps it in a slot for later calls. The kind constants, the table's order and the
// slots all use the same numbering, so they have to change together.
enum class Source : uint8_t { kNone, kDefault, kGdk, kBitmap };

struct StandardKind {
  Source source;
  // Read only for kGdk and kBitmap; the other sources carry 0 here.
  int32_t value;  // the GDK cursor type or the CursorBitmap
};

constexpr StandardKind Bitmap(CursorBitmap which) { return {Source::kBitmap, int32_t(which)}; }

// The position of an entry is its kind number. The three kNone entries hold places 13 to 15, so
// that the magnifiers and the invisible cursor stay at 16 to 18; removing them would renumber
// those. A kind differs from the CursorBitmap value it carries: kind 10 is bitmap 6.
constexpr StandardKind kStandardKinds[] = {
    Bitmap(CursorBitmap::kHandOpen),
    Bitmap(CursorBitmap::kHandClosed),
    Bitmap(CursorBitmap::kArrowEastWest),
    Bitmap(CursorBitmap::kArrowNorthSouth),
    Bitmap(CursorBitmap::kArrowNortheastSouthwest),
    Bitmap(CursorBitmap::kArrowNorthwestSoutheast),
    {Source::kGdk, kGdkCursorFleur},
    {Source::kGdk, kGdkCursorXterm},
    {Source::kDefault, 0},
    {Source::kGdk, kGdkCursorWatch},
    Bitmap(CursorBitmap::kSplitterEastWest),
    Bitmap(CursorBitmap::kSplitterNorthSouth),
    Bitmap(CursorBitmap::kFingerPointer),
    {Source::kNone, 0},
    {Source::kNone, 0},
    {Source::kNone, 0},
    Bitmap(CursorBitmap::kMagnifyLarger),
    Bitmap(CursorBitmap::kMagnifySmaller),
    Bitmap(CursorBitmap::kInvisible),
};
constexpr int32_t kKindCount = CountOf(kStandardKinds);

// The kinds the module's properties answer.
enum : int32_t {
  // These must match the positions in kStandardKinds. They count up from 0 to 12, and the explicit
  // 16 below skips the empty places.
  kHandOpen = 0, kHandClosed, kEastWest, kNorthSouth, kNorthEastSouthWest, kNorthWestSouthEast, kAllDirections,
  kIBeam, kStandardPointer, kWait, kSplitterEastWest, kSplitterNorthSouth, kFingerPointer,
  kMagnifyLarger = 16, kMagnifySmaller, kInvisible,
};

// The kept object of a kind, made on first use; counted for the caller.
__attribute__((noinline)) RuntimeObject* StandardCursor(int32_t kind) {
  // One slot per kind, null until its first request. The index is not checked, so callers must
  // pass 0 to 18, as the getters do with their constants.
  static RuntimeObject* kept[kKindCount] = {};
  RuntimeObject*& object = kept[kind];
  // Because object is a reference into the array, this assignment fills the slot itself, and the
  // next call for the kind finds it there.
  if (!object) object = NewMouseCursorObject(NewStandardNativeCursor(kind));
  // Done on every call, also for an object already kept, because each caller receives a count of
  // its own to release.
  RuntimeLockObject(object);
  return object;
}

__attribute__((noinline)) RuntimeObject* SharedCursorsInstance() {
  static RuntimeObject* instance = nullptr;
  // The definition is completed through GetCursorsDefinition before the only instance is made from
  // it; later calls just add a count.
  if (!instance) instance = ObjectDefinition::NewInstance(GetCursorsDefinition());
  RuntimeLockObject(instance);
  return instance;
}

}  // namespace

NativeCursor* NewStandardNativeCursor(int32_t kind) {
  // Checked before the table is indexed: -1 and 19 both give the default cursor, while 13 passes
  // and gives null below.
  if (kind < 0 || kind >= kKindCount) return NewDefaultNativeCursor();
  const StandardKind& k = kStandardKinds[kind];
  switch (k.source) {
    case Source::kNone: return nullptr;
    case Source::kDefault: return NewDefaultNativeCursor();
    case Source::kGdk: return NewGdkNativeCursor(k.value);
    // The stored number goes back to its enumerator: kind 16 carries 9, which selects the
    // kMagnifyLarger record.
    case Source::kBitmap: return NewBitmapNativeCursor(CursorBitmapRecord(CursorBitmap(k.value)));
  }
  // Each enumerator returns above, so this only gives the function a result for a source outside
  // the enumeration.
  return NewDefaultNativeCursor();
}

// A read-only MouseCursor property and its getter.
// A row of the constant property table; its type, the MouseCursor class known
// from its getter, is written after the table.
#define CURSOR(name, getter)                                                                                   \
  {kDescriptorProtected, name, nullptr, reinterpret_cast<void*>(&(getter)), #getter, nullptr, nullptr, 0, 0}

ObjectDefinition* GetCursorsDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  const TypeReference* mouseCursor = GetMouseCursorDefinition();
  // Static, like the method table below, so the descriptors outlive this call.
  static PropertyDescriptor properties[] = {
      CURSOR("HandOpen", GetHandOpenCursor),
      CURSOR("HandClosed", GetHandClosedCursor),
      CURSOR("FingerPointer", GetFingerPointerCursor),
      CURSOR("ArrowEastWest", GetEastWestCursor),
      CURSOR("ArrowNorthSouth", GetNorthSouthCursor),
      CURSOR("ArrowNortheastSouthwest", GetNorthEastSouthWestCursor),
      CURSOR("ArrowNorthwestSoutheast", GetNorthWestSouthEastCursor),
      CURSOR("ArrowAllDirections", GetAllDirectionsCursor),
      CURSOR("SplitterEastWest", GetSplitterEastWestCursor),
      CURSOR("SplitterNorthSouth", GetSplitterNorthSouthCursor),
      CURSOR("StandardPointer", GetStandardPointerCursor),
      CURSOR("IBeam", GetTheIBeamCursor),
      CURSOR("Wait", GetWaitCursor),
      CURSOR("MagnifyLarger", GetMagLargeCursor),
      CURSOR("MagnifySmaller", GetMagSmallCursor),
      CURSOR("InvisibleCursor", GetInvisibleCursor),
  };
  // The class pointer comes from a call at run time, so the rows start with a null type and
  // receive it here, before the table is handed on. A property added to the table is covered too,
  // and so must also be a MouseCursor.
  for (PropertyDescriptor& property : properties) property.type = mouseCursor;
  static MethodDescriptor methods[] = {
      {"Show", nullptr, nullptr, 0, VQ_FUNCTION_REF(ShowMouseCursor), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Hide", nullptr, nullptr, 0, VQ_FUNCTION_REF(HideMouseCursor), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  // The instance size is that of a plain RuntimeObject: the module object has no fields of its
  // own, and the kept cursors live in StandardCursor's static array.
  return CompleteBuiltinDefinition(definition, "_Cursors",
                                   {int32_t(sizeof(RuntimeObject)), {}, {}, properties, CountOf(properties), methods,
                                    CountOf(methods)});
}

#undef CURSOR

extern "C" {

RuntimeObject* GetCursorsClass() noexcept { return SharedCursorsInstance(); }

// Neither the module object nor the parameter is used, here or in the getters below: the kind is
// fixed by the function, so whichever instance asks gets the same kept object.
RuntimeObject* GetHandOpenCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kHandOpen); }
RuntimeObject* GetHandClosedCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kHandClosed); }
RuntimeObject* GetFingerPointerCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kFingerPointer); }
RuntimeObject* GetEastWestCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kEastWest); }
RuntimeObject* GetNorthSouthCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kNorthSouth); }
RuntimeObject* GetNorthEastSouthWestCursor(RuntimeObject*, int32_t) noexcept {
  return StandardCursor(kNorthEastSouthWest);
}
RuntimeObject* GetNorthWestSouthEastCursor(RuntimeObject*, int32_t) noexcept {
  return StandardCursor(kNorthWestSouthEast);
}
RuntimeObject* GetAllDirectionsCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kAllDirections); }
RuntimeObject* GetSplitterEastWestCursor(RuntimeObject*, int32_t) noexcept {
  return StandardCursor(kSplitterEastWest);
}
RuntimeObject* GetSplitterNorthSouthCursor(RuntimeObject*, int32_t) noexcept {
  return StandardCursor(kSplitterNorthSouth);
}
RuntimeObject* GetStandardPointerCursor(RuntimeObject*, int32_t) noexcept {
  return StandardCursor(kStandardPointer);
}
RuntimeObject* GetTheIBeamCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kIBeam); }
RuntimeObject* GetWaitCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kWait); }
RuntimeObject* GetMagLargeCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kMagnifyLarger); }
RuntimeObject* GetMagSmallCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kMagnifySmaller); }
RuntimeObject* GetInvisibleCursor(RuntimeObject*, int32_t) noexcept { return StandardCursor(kInvisible); }

// Both calls are accepted and leave the pointer as it is, so a program needs no balance between
// Hide and Show here.
void ShowMouseCursor(RuntimeObject*) noexcept {}
void HideMouseCursor(RuntimeObject*) noexcept {}

}  // extern "C"
