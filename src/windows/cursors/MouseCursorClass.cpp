// The MouseCursor class: a 32-byte object owning its native cursor at byte 28.
#include "windows/cursors/MouseCursorClass.h"

#include <algorithm>

#include "runtime/image/ResourceManager.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

constexpr int32_t kMouseCursorInstanceSize = 32;

MouseCursorObject* AsMouseCursor(RuntimeObject* o) { return reinterpret_cast<MouseCursorObject*>(o); }

// The global functions' work, kept out of the entry points: GDK's calls would
// give an entry point a realigning prologue.
__attribute__((noinline)) RuntimeObject* NewGdkCursorObject(int32_t type) {
  // The record is handed straight on without being kept here, so the object maker is the one place
  // that decides its fate.
  return NewMouseCursorObject(NewGdkNativeCursor(type));
}

__attribute__((noinline)) void ReleaseNativeCursor(MouseCursorObject* o) {
  // Clearing the field after the delete lets a second run of the finalizer find nil, which
  // DeleteNativeCursor ignores.
  DeleteNativeCursor(o->native);
  o->native = nullptr;
}

RuntimeObject* NewResourceCursor(void* gdkCursor, int16_t) {
  return NewMouseCursorObject(AdoptGdkNativeCursor(static_cast<GdkCursor*>(gdkCursor)));
}

}  // namespace

ObjectDefinition* GetMouseCursorDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // The size is the larger of 32 and the real struct, so where wider pointers make the struct
  // outgrow 32 bytes, instances still have room for native.
  return CompleteBuiltinDefinition(definition, "MouseCursor",
                                   {std::max(kMouseCursorInstanceSize, int32_t(sizeof(MouseCursorObject))), {},
                                    VQ_FUNCTION_REF(mouseCursorDestructor), nullptr, 0, nullptr, 0});
}

// Owns native from the moment of the call: when no instance can be made, the cursor is deleted and
// nil returned, so callers have nothing to clean up.
RuntimeObject* NewMouseCursorObject(NativeCursor* native) {
  RuntimeObject* o = ObjectDefinition::NewInstance(GetMouseCursorDefinition());
  if (o) AsMouseCursor(o)->native = native;
  else DeleteNativeCursor(native);
  return o;
}

void InstallCursorResourceHook() {
  // The hooks are set as a whole, so the current set is read first and one entry changed; starting
  // from an empty set would drop the others.
  ResourceObjectHooks hooks = GetResourceObjectHooks();
  hooks.newMouseCursor = NewResourceCursor;
  SetResourceObjectHooks(hooks);
}

extern "C" {

void mouseCursorDestructor(RuntimeObject* cursor) noexcept {
  if (cursor) ReleaseNativeCursor(AsMouseCursor(cursor));
}

RuntimeObject* getArrowCursor() noexcept { return NewGdkCursorObject(kGdkCursorArrow); }
RuntimeObject* getWatchCursor() noexcept { return NewGdkCursorObject(kGdkCursorWatch); }
RuntimeObject* getIBeamCursor() noexcept { return NewGdkCursorObject(kGdkCursorXterm); }

}  // extern "C"
