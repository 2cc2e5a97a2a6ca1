// The Runtime class: live-object counters, the n-th live object, memory use.
#include "runtime/objects/RuntimeDebug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/UStr.h"

namespace {

// Answers questions about the live objects by position and reports memory use, through one shared
// object that is left out of both the numbering and the count. The identifier, class and reference
// count entry points find their object through RuntimeDebugObjectAt, which remembers its last
// result so that a walk in either direction need not restart at the head. That memory holds no
// reference; a freed-object observer and a comparison of the list's head and length guard against
// its going stale.
constexpr const char* kSource = "RuntimeDebug";

RuntimeObject* gRuntimeObject = nullptr;

// Where the last n-th-object lookup ended, so that walking the objects in turn
// costs one step each. The live-object list's head and length when it was
// taken tell whether the numbering has moved since: new objects go in at the
// head, and any free changes the length.
struct ObjectCursorState {
  int32_t index = -1;
  RuntimeObject* object = nullptr;
  RuntimeObject* listHead = nullptr;
  int32_t listLength = 0;
};
ObjectCursorState gCursor;

void ForgetFreedObject(RuntimeObject* object) {
  // Resets the whole state, so the next lookup walks from the head instead of following a freed
  // object's links.
  if (object == gCursor.object) gCursor = ObjectCursorState();
}

bool CursorIsCurrent() {
  // A lookup that ran past the oldest object stored nil, so it does not count as current and the
  // next one walks from the head.
  return gCursor.object && gCursor.listHead == GetLiveObjectListHead() && gCursor.listLength == GetLiveObjectCount();
}

RuntimeObject* SkipRuntimeObject(RuntimeObject* o, bool older) {
  // One step is enough because a single Runtime object is skipped; older says which way the caller
  // is walking.
  if (o && o == gRuntimeObject) return older ? o->older : o->newer;
  return o;
}

RuntimeObject* WalkFromNewest(int32_t n) {
  // If the list is Runtime, A, B, then n = 0 gives A, n = 1 gives B, and n = 2 runs off the end
  // and gives nil.
  RuntimeObject* o = SkipRuntimeObject(GetLiveObjectListHead(), true);
  for (int32_t i = 0; o && i < n; ++i) o = SkipRuntimeObject(o->older, true);
  return o;
}

// The first decimal field of the text, as uatol reads it.
int32_t FirstField(char* text) {
  char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  return uatol(p);
}

}  // namespace

ObjectDefinition* GetRuntimeDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  definition.className = string("Runtime");
  definition.objectSize = int32_t(sizeof(RuntimeDebugObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.markers[0] = 1;
  definition.finalizer = VQ_FUNCTION_REF(RuntimeDebugDestructor);

  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // One static array serves the three methods below; the intrinsic flag set at the end keeps it
  // from being deleted with them.
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "ObjectCount", integer, reinterpret_cast<void*>(&RuntimeDebugObjectCount),
       "RuntimeDebugObjectCount", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "MemoryUsed", integer, reinterpret_cast<void*>(&RuntimeDebugMemoryUsed),
       "RuntimeDebugMemoryUsed", nullptr, nullptr, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"ObjectID",
       integer,
       indexParameter,
       1,
       VQ_FUNCTION_REF(RuntimeDebugObjectID),
       {},
       kExtendsNone,
       kDescriptorConsole,
       0},
      {"ObjectClass",
       BuiltinType(kTypeString),
       indexParameter,
       1,
       VQ_FUNCTION_REF(RuntimeDebugObjectClass),
       {},
       kExtendsNone,
       kDescriptorConsole,
       0},
      {"ObjectRefs",
       integer,
       indexParameter,
       1,
       VQ_FUNCTION_REF(RuntimeDebugObjectRefs),
       {},
       kExtendsNone,
       kDescriptorConsole,
       0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, CountOf(properties)));
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  definition.intrinsic = true;
  return &definition;
}

RuntimeObject* RuntimeDebugObjectAt(RuntimeObject*, int32_t n) {
  // The static's initializer registers the observer once, on the first lookup and before anything
  // is remembered.
  static const bool observing = (AddObjectFreedObserver(ForgetFreedObject), true);
  (void)observing;
  if (n < 0) return nullptr;
  RuntimeObject* found;
  // Tested first, because comparing indexes means nothing once the numbering may have moved.
  if (!CursorIsCurrent()) {
    found = WalkFromNewest(n);
  } else if (n == gCursor.index) {
    found = gCursor.object;
  } else if (n == gCursor.index + 1) {
    // With index 5 remembered, 6 is one step older and 4 one step newer; distant indexes walk from
    // the newest object.
    found = SkipRuntimeObject(gCursor.object->older, true);
  } else if (n == gCursor.index - 1) {
    found = SkipRuntimeObject(gCursor.object->newer, false);
  } else {
    found = WalkFromNewest(n);
  }
  gCursor.index = n;
  gCursor.object = found;
  gCursor.listHead = GetLiveObjectListHead();
  gCursor.listLength = GetLiveObjectCount();
  return found;
}

extern "C" {

RuntimeObject* RuntimeDebugInstance() noexcept {
  if (!gRuntimeObject) gRuntimeObject = ObjectDefinition::NewInstance(GetRuntimeDefinition());
  // The global keeps the reference that creation gave, and this one is the caller's, so the object
  // outlasts a caller that releases it.
  RuntimeLockObject(gRuntimeObject);
  return gRuntimeObject;
}

void RuntimeDebugDestructor(RuntimeObject* object) noexcept {
  // Lets the next RuntimeDebugInstance make a new object, and stops the count and the walks from
  // allowing for this one.
  if (object == gRuntimeObject) gRuntimeObject = nullptr;
}

int32_t RuntimeDebugObjectCount(RuntimeObject*, int32_t) noexcept {
  // Matches the numbering, so valid positions run from 0 to this count minus 1.
  return GetLiveObjectCount() - (gRuntimeObject ? 1 : 0);
}

int32_t RuntimeDebugObjectID(RuntimeObject* self, int32_t n) noexcept {
  RuntimeObject* o = RuntimeDebugObjectAt(self, n);
  // Exclusive-or is its own inverse, so applying the mask again gives back the address's low 32
  // bits: 0x1000 becomes 0x7848B4 and returns to 0x1000. A missing object gives 0.
  return o ? int32_t(uint32_t(reinterpret_cast<uintptr_t>(o)) ^ kObjectIDMask) : 0;
}

stringStorage* RuntimeDebugObjectClass(RuntimeObject* self, int32_t n) noexcept {
  RuntimeObject* o = RuntimeDebugObjectAt(self, n);
  if (!o) return nullptr;
  RuntimeClass* cls = o->classPtr;
  if (!cls) {
    ReportFailedAssertion(kSource, __LINE__, "defn");
    return nullptr;
  }
  if (!cls->name) {
    ReportFailedAssertion(kSource, __LINE__, "defn->name");
    return nullptr;
  }
  // The class keeps its own reference to the name, so the caller needs a separate one to release.
  stringStorage::AddReference(cls->name);
  return cls->name;
}

int32_t RuntimeDebugObjectRefs(RuntimeObject* self, int32_t n) noexcept {
  RuntimeObject* o = RuntimeDebugObjectAt(self, n);
  // The lookup adds no reference, so the number is not raised by asking for it.
  return o ? o->refCount : 0;
}

int32_t RuntimeDebugMemoryUsed(RuntimeObject*, int32_t) noexcept {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/statm", long(getpid()));
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  char text[4096];
  // One byte is held back for the terminator written below; read adds none, and FirstField needs a
  // terminated text.
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  // The field counts pages, so 2500 pages of 4096 bytes give 10240000.
  return int32_t(int64_t(FirstField(text)) * int64_t(sysconf(_SC_PAGESIZE)));
}
}
