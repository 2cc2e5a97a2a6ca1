// Instance event handlers, the exchange of self and me, per-control menu
// handlers, pane-backed accessors and the control text style.
#include "windows/controls/ControlInstanceServices.h"

#include <cstdlib>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/support/StringMap.h"
#include "windows/controls/ControlClasses.h"
#include "windows/panes/SubPane.h"

namespace {

// Ties event handlers, menu handlers and properties to single control objects. Installing an event
// handler gives the object its own event table, then fills the slot with the event's name. When a
// window or container implements a handler for a control, the exchange functions move the control
// from self to me and put the window or container into self. The pane accessors work on a field of
// the pane and fall back to the object's field while there is no pane. Several broken
// preconditions are reported as failed assertions under the source name below.
constexpr const char* kSource = "../Common/runctl";

// The cast only gives the generic accessors a base address to which they apply the pane offset.
RuntimeObject* PaneAsObject(ControlObject* c) { return reinterpret_cast<RuntimeObject*>(c->pane); }

bool IsRectControl(RuntimeObject* o) {
  // The class is looked up on the first call and kept for later ones.
  static RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  return o && RuntimeObjectIsa(o, rect);
}

// Pane-backed accessors: the pane's copy wins once there is a pane; setters
// store into both and redraw the pane.
template <typename T, T (*Get)(RuntimeObject*, int32_t) noexcept>
T PaneGet(RuntimeObject* o, int32_t packed) {
  if (!o) return T();
  ControlObject* c = AsControl(o);
  // The parameter carries both offsets: 0x01400020 means offset 20 (0x014) in the pane and offset
  // 32 (0x020) in the object.
  return c->pane ? Get(PaneAsObject(c), PaneAccessorPaneOffset(packed)) : Get(o, PaneAccessorObjectOffset(packed));
}

template <typename T, void (*Set)(RuntimeObject*, int32_t, T) noexcept>
void PaneSet(RuntimeObject* o, int32_t packed, T value) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  // The pane's field is set before the redraw is requested, so that the pane draws with the new
  // value.
  if (c->pane) {
    Set(PaneAsObject(c), PaneAccessorPaneOffset(packed), value);
    c->pane->Invalidate(true);
  }
  // The object's field is written in either case, so the value can still be read once closing has
  // cleared the control's pane.
  Set(o, PaneAccessorObjectOffset(packed), value);
}

}  // namespace

TextStyle GetControlTextStyle(const ControlTextStyleBlock* block) {
  TextStyle style;
  // Without a block the caller gets the style's default values.
  if (!block) return style;
  style.fontName = string(block->fontName);
  style.size = block->size;
  style.bold = block->bold;
  style.italic = block->italic;
  style.underline = block->underline;
  return style;
}

namespace {

__attribute__((noinline)) void InstallInstanceHandler(RuntimeObject* target, stringStorage* eventName, void* handler) {
  if (!target) {
    ReportFailedAssertion(kSource, 2285, "target");
    return;
  }
  RuntimeClass* cls = target->classPtr;
  if (!cls) {
    ReportFailedAssertion(kSource, 2286, "target->classPtr");
    return;
  }
  string name(eventName);
  int32_t match = -1;
  // The search runs from the last entry to the first, so of two entries with the same name the
  // later one is used.
  for (int32_t i = cls->eventCount; i-- > 0;)
    if (cls->eventTable[i].name && string(cls->eventTable[i].name).Compare(name) == 0) {
      match = i;
      break;
    }
  // An event name the class does not have is ignored without a report, and before the table is
  // copied.
  if (match < 0) return;
  // The first instance handler gives the object a private copy of its class's
  // table; the copy shares the class's event names and is freed with the object.
  if (target->eventTable == cls->eventTable) {
    // The whole table is copied, so each event keeps its class index, which is how match and the
    // ControlEvent numbers address it.
    size_t bytes = sizeof(EventEntry) * size_t(cls->eventCount);
    EventEntry* copy = static_cast<EventEntry*>(malloc(bytes));
    memcpy(copy, cls->eventTable, bytes);
    target->eventTable = copy;
  }
  // The copy starts with the class's own vectors, so a handler found here may come from the class
  // as well as from an earlier installation.
  if (target->eventTable[match].vector) {
    string message = string("Attempting to implement an event that was already implemented. Class ") +
                     string(cls->name) + string(", Event ") + name;
    ReportFailedAssertion(kSource, 2312, "NULL == target->eventTable[ctr].vector", message.CString());
  }
  // Only this object's table changes; other objects of the class keep theirs.
  target->eventTable[match].vector = handler;
}

__attribute__((noinline)) RuntimeObject* ExchangeSelfAndMe(RuntimeObject** selfVar, RuntimeObject** meVar) {
  if (!selfVar) ReportFailedAssertion(kSource, 2188, "selfVar");
  if (!meVar) ReportFailedAssertion(kSource, 2189, "meVar");
  if (!selfVar || !meVar) return nullptr;
  // The control passes from self to me without a lock, so the reference self held goes with it.
  RuntimeObject* o = *selfVar;
  *meVar = o;
  if (IsControlObject(o)) {
    RuntimeObject* window = AsControl(o)->window;
    // The window is a new value for self and needs a reference of its own.
    RuntimeLockObject(window);
    *selfVar = window;
    return window;
  }
  // Objects that are not controls can still report their window through the _PaneChild interface.
  static RuntimeClass* paneChild = ObjectDefinition::GetRuntimeClass(GetPaneChildDefinition());
  if (o && RuntimeObjectIsa(o, paneChild)) {
    MethodEntry* vtable = RuntimeLookupInterfaceVtable(o, paneChild);
    if (!vtable) {
      ReportFailedAssertion(kSource, 2199, "vtable");
      return *selfVar;
    }
    // The window getter is the interface's entry 1; if that entry is empty, self becomes nil.
    auto window = reinterpret_cast<RuntimeObject* (*)(RuntimeObject*)>(vtable[1].code);
    *selfVar = window ? window(o) : nullptr;
    return *selfVar;
  }
  // For any other object self is left alone, so self and me name the same object.
  ReportFailedAssertion(kSource, 2204, "0", "Non-control object has a window event implementation");
  return *selfVar;
}

__attribute__((noinline)) void ExchangeSelfAndMeClass(RuntimeObject** selfVar, RuntimeObject** meVar, RuntimeClass* cls) {
  if (!selfVar || !meVar) return;
  RuntimeObject* o = *selfVar;
  *meVar = o;
  RuntimeObject* found = nullptr;
  RuntimeObject* current = o;
  // This lock matches the parents, which ControlParentGetter returns locked, so each round can
  // unlock current in the same way.
  RuntimeLockObject(current);
  // The object itself is never compared with cls; the search starts at its parent. For a button in
  // a group box of class cls, the first round finds the box. The loop leaves with the found object
  // still locked, and self takes over that reference.
  while (IsRectControl(current)) {
    RuntimeObject* parent = ControlParentGetter(current, 0);
    RuntimeUnlockObject(current);
    current = parent;
    if (current && cls && RuntimeObjectIsa(current, cls)) {
      found = current;
      break;
    }
  }
  // The chain ended at nil or at an object that is no RectControl; the reference still held is
  // released and self becomes nil.
  if (!found) {
    RuntimeUnlockObject(current);
    string message = string("couldn't find ") + string(cls ? cls->name : nullptr) + string(" in container chain");
    ReportFailedAssertion(kSource, 2240, "0", message.CString());
  }
  *selfVar = found;
}

__attribute__((noinline)) void AddMenuHandler(RuntimeObject* control, stringStorage* name, void* handler) {
  if (!control) ReportFailedAssertion(kSource, 1968, "self");
  if (!name) ReportFailedAssertion(kSource, 1969, "name");
  // A nil handler is ignored without a report, unlike a nil control or name.
  if (!control || !name || !handler) return;
  ControlObject* c = AsControl(control);
  // The map is created with the first handler and deleted by the control's finalizer. The field is
  // untyped, so both places must cast to the same StringMap<void*>.
  if (!c->menuHandlers) c->menuHandlers = new StringMap<void*>(256);
  static_cast<StringMap<void*>*>(c->menuHandlers)->AddEntry(string(name), handler);
}

}  // namespace

extern "C" {

void RuntimeInstallInstanceEventHandler(RuntimeObject* target, stringStorage* eventName, void* handler) {
  InstallInstanceHandler(target, eventName, handler);
}

RuntimeObject* RuntimeExchangeSelfAndMe(RuntimeObject** selfVar, RuntimeObject** meVar) {
  return ExchangeSelfAndMe(selfVar, meVar);
}

void RuntimeExchangeSelfAndMeClass(RuntimeObject** selfVar, RuntimeObject** meVar, RuntimeClass* cls) {
  ExchangeSelfAndMeClass(selfVar, meVar, cls);
}

// The caller already knows the new self, so nothing is looked up, and no reference is taken or
// released.
void RuntimeExchangeSelfAndMeObj(RuntimeObject** selfVar, RuntimeObject** meVar, RuntimeObject* object) {
  if (!selfVar || !meVar) return;
  *meVar = *selfVar;
  *selfVar = object;
}

void ControlAddMenuHandler(RuntimeObject* control, stringStorage* name, void* handler) {
  AddMenuHandler(control, name, handler);
}

void NilCreatePane(RuntimeObject*) {}

// Each entry point pairs the pane logic with one generic accessor; booleans and shorts travel as
// int32_t.
stringStorage* paneStringGetter(RuntimeObject* o, int32_t packed) { return PaneGet<stringStorage*, stringGetter>(o, packed); }
int32_t paneBoolGetter(RuntimeObject* o, int32_t packed) { return PaneGet<int32_t, boolGetter>(o, packed); }
int32_t paneIntGetter(RuntimeObject* o, int32_t packed) { return PaneGet<int32_t, intGetter>(o, packed); }
int32_t paneShortGetter(RuntimeObject* o, int32_t packed) { return PaneGet<int32_t, shortGetter>(o, packed); }
RuntimeObject* paneObjGetter(RuntimeObject* o, int32_t packed) { return PaneGet<RuntimeObject*, objGetter>(o, packed); }
void paneStringSetter(RuntimeObject* o, int32_t packed, stringStorage* value) {
  PaneSet<stringStorage*, stringSetter>(o, packed, value);
}
void paneBoolSetter(RuntimeObject* o, int32_t packed, int32_t value) { PaneSet<int32_t, boolSetter>(o, packed, value); }
void paneIntSetter(RuntimeObject* o, int32_t packed, int32_t value) { PaneSet<int32_t, intSetter>(o, packed, value); }
void paneShortSetter(RuntimeObject* o, int32_t packed, int32_t value) { PaneSet<int32_t, shortSetter>(o, packed, value); }
void paneObjSetter(RuntimeObject* o, int32_t packed, RuntimeObject* value) {
  PaneSet<RuntimeObject*, objSetter>(o, packed, value);
}

}  // extern "C"
