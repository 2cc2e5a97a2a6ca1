// The definitions of Control, RectControl and _PaneChild, built from their
// descriptor tables. The order of every table is part of the interface with
// compiled code: mass-property blocks address properties by index, and events
// are fired by their number.
#include "windows/controls/ControlClasses.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/SubPane.h"

// Members whose services come with later parts of the program (drag and drop,
// drawing through a Graphics object): until then their entry points are
// reported as unavailable.
extern "C" {
// Static tables describe three classes, and each Get...Definition function passes its tables to
// DefineBuiltinClassIn. Control is the root, RectControl builds on it, and _PaneChild stands apart
// with bare signatures. Events of the first two share one numbering that runs on from Control's
// table into RectControl's; ControlEventHook turns a number into a hook and builds the class
// first. The functions at the end use this to find handlers, to tell whether an object still takes
// events, and to fire Close once per control until ForgetControlClose clears the record.
void controlAcceptTextDrop(RuntimeObject*) __attribute__((weak));
// A weak function that nobody defines gets a null address instead of failing the link, so the
// method tables below can name it either way. A direct call would need a test for null first.
void controlAcceptPictureDrop(RuntimeObject*) __attribute__((weak));
void controlAcceptFileDrop(RuntimeObject*, stringStorage*) __attribute__((weak));
void controlAcceptMacDataDrop(RuntimeObject*, stringStorage*) __attribute__((weak));
RuntimeObject* controlNewDragItem(RuntimeObject*, int32_t, int32_t, int32_t, int32_t) __attribute__((weak));
void RuntimeControlDrawInto(RuntimeObject*, RuntimeObject*, int32_t, int32_t) __attribute__((weak));
}

namespace {

// A lower limit for the instance size, not the size itself: the descriptions take the larger of
// this and sizeof(ControlObject), which grows with the pointer size.
constexpr int32_t kControlInstanceSize = 124;

// Gives both the address of the accessor and its name as text, and so fills two fields of a
// property row; a row therefore needs ACCESSOR or NO_ACCESSOR twice, for the getter and then the
// setter.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
#define NO_ACCESSOR nullptr, nullptr
// The byte offset of a field in ControlObject, for accessors that work on any field, such as
// stringGetter and intGetter. Rows whose accessors know their field carry 0 instead.
#define FIELD(name) int32_t(offsetof(ControlObject, name))

// These rows are events 0 to 2 of ControlEvent. The table must stay writable and at file level,
// because ControlEventHook reads hooks from it that are not set here.
EventDescriptor gControlEvents[] = {
    {0, "CreatePane", nullptr, nullptr, nullptr, 0},
    {0, "Open", nullptr, nullptr, nullptr, 0},
    {0, "Close", nullptr, nullptr, nullptr, 0},
};

// The numbering goes on from the table above: MouseMove is row 0 here and event 3, KeyDown is row
// 10 and event 13. A row added to Control's table would shift all of these.
EventDescriptor gRectControlEvents[] = {
    {0, "MouseMove", "X As Integer, Y As Integer", nullptr, nullptr, 0},
    {0, "MouseEnter", nullptr, nullptr, nullptr, 0},
    {0, "MouseExit", nullptr, nullptr, nullptr, 0},
    {0, "DropObject", "obj As DragItem, action As Integer", nullptr, nullptr, 0},
    {0, "MouseWheel", "X As Integer, Y As Integer, deltaX as Integer, deltaY as Integer", "Boolean", nullptr, 0},
    {0, "ConstructContextualMenu", "base as MenuItem, x as Integer, y as Integer", "Boolean", nullptr, 0},
    {0, "ContextualMenuAction", "hitItem as MenuItem", "Boolean", nullptr, 0},
    {0, "DragEnter", "obj As DragItem, action As Integer", "Boolean", nullptr, 0},
    {0, "DragExit", "obj As DragItem, action As Integer", nullptr, nullptr, 0},
    {0, "DragOver", "x As Integer, y As Integer, obj As DragItem, action As Integer", "Boolean", nullptr, 0},
    {0, "KeyDown", "Key As String", "Boolean", nullptr, 0},
};

// Catches a row added or removed without a change to the enum. It compares only the totals, so two
// rows in swapped order would pass.
static_assert(CountOf(gControlEvents) + CountOf(gRectControlEvents) == kControlEventCount, "control events");

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, function, ...) \
  (MethodDescriptor{name, result, parameters, count, function, FunctionRef(), kExtendsNone, __VA_ARGS__ + 0, 0})

}  // namespace

ObjectDefinition* GetControlDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The position of a row is its index, so rows may not be reordered or removed. The rows that
  // start with __vqf_ have no accessors but still occupy indexes 8 to 13. TabPanelIndex is read
  // directly from its field but written through a setter of its own.
  static PropertyDescriptor properties[] = {
      {0x84, "Name", text, ACCESSOR(stringGetter), ACCESSOR(stringSetter), FIELD(name), 0},
      {0x84, "Index", integer, ACCESSOR(intGetter), ACCESSOR(intSetter), FIELD(index), 0},
      {0x41, "TabPanelIndex", integer, ACCESSOR(intGetter), ACCESSOR(ControlTabPanelIndexSetter), FIELD(tabPanelIndex),
       0},
      {0, "PanelIndex", integer, ACCESSOR(ControlPanelIndexGetter), ACCESSOR(ControlPanelIndexSetter), 0, 0},
      {0, "MouseX", integer, ACCESSOR(controlMouseXGetter), NO_ACCESSOR, 0, 0},
      {0, "MouseY", integer, ACCESSOR(controlMouseYGetter), NO_ACCESSOR, 0, 0},
      {0, "Window", &kWindowClass, ACCESSOR(controlWindowGetter), NO_ACCESSOR, 0, 0},
      {0, "Handle", integer, ACCESSOR(controlMacControlHandleGetter), NO_ACCESSOR, 0, 0},
      {0, "__vqf_mImp", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mIndex", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mInitialParent", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mName", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mPanelIndex", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mWindow", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
  };
  // This is the method an application calls; the event of the same name is a separate entry in
  // gControlEvents and is fired by FireControlClose.
  static MethodDescriptor methods[] = {METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(ControlClose))};
  // Control has no superclass, hence the null after the name. Its initializer and finalizer are
  // the only ones named in these descriptions.
  static const ClassDescription description = {
      {std::max(kControlInstanceSize, int32_t(sizeof(ControlObject))), VQ_FUNCTION_REF(RuntimeControlInitializer),
       VQ_FUNCTION_REF(RuntimeControlFinalizer), properties, CountOf(properties), methods, CountOf(methods)},
      "Control", nullptr, 0, false, gControlEvents, CountOf(gControlEvents), nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// RectControl adds properties, methods and events but no storage: the fields its rows refer to are
// already part of ControlObject, so its size is computed just like Control's.
ObjectDefinition* GetRectControlDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Left, Top, Width and Height share one getter and one setter; for them the offset column holds
  // a selector from 0 to 3, not a byte offset. Active has no setter, and InitialParent has no
  // getter, so it can only be written. The text and cursor rows read their field directly but are
  // written through setters of their own.
  static PropertyDescriptor properties[] = {
      {0, "HelpTag", text, ACCESSOR(stringGetter), ACCESSOR(controlHelpTagSetter), FIELD(helpTag), 0},
      {0, "BalloonHelp", text, ACCESSOR(stringGetter), ACCESSOR(controlBalloonHelpSetter), FIELD(balloonHelp), 0},
      {0, "DisabledBalloonHelp", text, ACCESSOR(stringGetter), ACCESSOR(controlDisabledBalloonHelpSetter),
       FIELD(disabledBalloonHelp), 0},
      {0, "MouseCursor", &kMouseCursorClass, ACCESSOR(objGetter), ACCESSOR(controlMouseCursorSetter),
       FIELD(mouseCursor), 0},
      {0, "Visible", boolean, ACCESSOR(controlVisibleGetter), ACCESSOR(ControlVisibleSetter), 0, 0},
      {0, "Left", integer, ACCESSOR(ctlPosGetter), ACCESSOR(ctlPosSetter), 0, 0},
      {0, "Top", integer, ACCESSOR(ctlPosGetter), ACCESSOR(ctlPosSetter), 1, 0},
      {0, "Width", integer, ACCESSOR(ctlPosGetter), ACCESSOR(ctlPosSetter), 2, 0},
      {0, "Height", integer, ACCESSOR(ctlPosGetter), ACCESSOR(ctlPosSetter), 3, 0},
      {0, "Enabled", boolean, ACCESSOR(controlEnabledGetter), ACCESSOR(controlEnabledSetter), 0, 0},
      {0, "Active", boolean, ACCESSOR(controlActiveGetter), NO_ACCESSOR, 0, 0},
      {0, "AutoDeactivate", boolean, ACCESSOR(controlAutoDeactivateGetter), ACCESSOR(controlAutoDeactivateSetter), 0,
       0},
      {0, "LockLeft", boolean, ACCESSOR(controlLockLeftGetter), ACCESSOR(controlLockLeftSetter), 0, 0},
      {0, "LockTop", boolean, ACCESSOR(controlLockTopGetter), ACCESSOR(controlLockTopSetter), 0, 0},
      {0, "LockRight", boolean, ACCESSOR(controlLockRightGetter), ACCESSOR(controlLockRightSetter), 0, 0},
      {0, "LockBottom", boolean, ACCESSOR(controlLockBottomGetter), ACCESSOR(controlLockBottomSetter), 0, 0},
      {0, "Parent", &kRectControlClass, ACCESSOR(ControlParentGetter), ACCESSOR(ControlParentSetter), 0,
       0},
      {0x40, "InitialParent", text, NO_ACCESSOR, ACCESSOR(ControlInitialParentSetter), 0, 0},
  };
  constexpr const TypeReference* graphics = &kGraphicsClass;
  static ParameterRecord drawInto[] = {
      {"graphics", graphics, 0, 0, 0, 0}, {"left", integer, 0, 0, 0, 0}, {"top", integer, 0, 0, 0, 0}};
  // Shared by Refresh and Invalidate. The parameter is optional, with 1 (true) as its default.
  static ParameterRecord erase[] = {{"eraseBackground", boolean, 0, 1, 1, 0}};
  // Shared by RefreshRect and InvalidateRect, so a change here alters the signature of both.
  static ParameterRecord eraseRect[] = {{"x", integer, 0, 0, 0, 0},      {"y", integer, 0, 0, 0, 0},
                                        {"width", integer, 0, 0, 0, 0},  {"height", integer, 0, 0, 0, 0},
                                        {"eraseBackground", boolean, 0, 1, 1, 0}};
  // Serves the three drop methods that take a type.
  static ParameterRecord type[] = {{"type", text, 0, 0, 0, 0}};
  static ParameterRecord rect[] = {{"x", integer, 0, 0, 0, 0},
                                   {"y", integer, 0, 0, 0, 0},
                                   {"width", integer, 0, 0, 0, 0},
                                   {"height", integer, 0, 0, 0, 0}};
  static ParameterRecord menuHandler[] = {{"name", text, 0, 0, 0, 0}, {"handler", BuiltinType(kTypePtr), 0, 0, 0, 0}};
  static ParameterRecord move[] = {{"left", integer, 0, 0, 0, 0},
                                   {"top", integer, 0, 0, 0, 0},
                                   {"width", integer, 0, 0, 0, 0},
                                   {"height", integer, 0, 0, 0, 0}};
  // The number after each parameter table is its length, written by hand, and has to be kept equal
  // to the rows of that table: eraseRect has 5, move has 4. AcceptMacDataDrop and
  // AcceptRawDataDrop are two names for one function. The entry named like the class itself is
  // bound to its default constructor.
  static MethodDescriptor methods[] = {
      METHOD("DrawInto", nullptr, drawInto, 3, VQ_FUNCTION_REF(RuntimeControlDrawInto)),
      METHOD("Refresh", nullptr, erase, 1, VQ_FUNCTION_REF(RuntimeControlRefresh)),
      METHOD("RefreshRect", nullptr, eraseRect, 5, VQ_FUNCTION_REF(RuntimeControlRefreshRect)),
      METHOD("Invalidate", nullptr, erase, 1, VQ_FUNCTION_REF(RuntimeControlInvalidate)),
      METHOD("InvalidateRect", nullptr, eraseRect, 5, VQ_FUNCTION_REF(RuntimeControlInvalidateRect)),
      METHOD("SetFocus", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeSetFocus)),
      METHOD("AcceptTextDrop", nullptr, nullptr, 0, VQ_FUNCTION_REF(controlAcceptTextDrop)),
      METHOD("AcceptPictureDrop", nullptr, nullptr, 0, VQ_FUNCTION_REF(controlAcceptPictureDrop)),
      METHOD("AcceptFileDrop", nullptr, type, 1, VQ_FUNCTION_REF(controlAcceptFileDrop)),
      METHOD("AcceptMacDataDrop", nullptr, type, 1, VQ_FUNCTION_REF(controlAcceptMacDataDrop)),
      METHOD("AcceptRawDataDrop", nullptr, type, 1, VQ_FUNCTION_REF(controlAcceptMacDataDrop)),
      METHOD("NewDragItem", &kDragItemClass, rect, 4, VQ_FUNCTION_REF(controlNewDragItem)),
      METHOD("_AddMenuHandler", nullptr, menuHandler, 2, VQ_FUNCTION_REF(ControlAddMenuHandler)),
      METHOD("RectControl", nullptr, nullptr, 0, VQ_FUNCTION_REF(RectControlDefaultConstructor)),
      METHOD("_Move", nullptr, move, 4, VQ_FUNCTION_REF(RuntimeControlMove)),
      METHOD("_DefaultHeight", integer, nullptr, 0, VQ_FUNCTION_REF(RuntimeControlDefaultHeight)),
  };
  // The two empty braces stand where Control names its initializer and finalizer: RectControl
  // brings none of its own.
  static const ClassDescription description = {
      {std::max(kControlInstanceSize, int32_t(sizeof(ControlObject))), {}, {}, properties, CountOf(properties), methods,
       CountOf(methods)},
      "RectControl", GetControlDefinition, 0, false, gRectControlEvents, CountOf(gRectControlEvents), nullptr, 0,
      nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// Describes signatures only: each method has an empty function reference, the instance size is 0,
// and there are no properties, events or superclass.
ObjectDefinition* GetPaneChildDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* window = &kWindowClass;
  static ParameterRecord owner[] = {{"owner", window, 0, 0, 0, 0}};
  static ParameterRecord index[] = {{"index", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      METHOD("_SetWindow", nullptr, owner, 1, FunctionRef()),
      METHOD("Window", window, nullptr, 0, FunctionRef()),
      METHOD("_Index", BuiltinType(kTypeInteger), nullptr, 0, FunctionRef()),
      METHOD("_SetIndex", nullptr, index, 1, FunctionRef()),
  };
  static const ClassDescription description = {
      {0, {}, {}, nullptr, 0, methods, CountOf(methods)},
      "_PaneChild", nullptr, 0, true, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR
#undef FIELD

// The event must be below kControlEventCount, since the index is not checked. Numbers 0 to 2 are
// looked up in Control's table; from the others 3 is subtracted, so event 13 reads row 10 of
// RectControl's table.
const ObjectHook* ControlEventHook(ControlEvent event) {
  if (event < CountOf(gControlEvents)) {
    // The definition is requested for its effect and its result is dropped: the hook in the table
    // is of use only once the class has been defined.
    GetControlDefinition();
    return gControlEvents[event].hook;
  }
  GetRectControlDefinition();
  return gRectControlEvents[event - CountOf(gControlEvents)].hook;
}

// The result is null when the object has no handler for the event, so callers test it before
// calling.
void* ControlEventHandler(RuntimeObject* control, ControlEvent event) {
  return GetEventHandler(control, ControlEventHook(event));
}

// The class is looked up on the first call and kept. Nil is not a control, and objects of
// subclasses are.
bool IsControlObject(RuntimeObject* o) {
  static RuntimeClass* control = ObjectDefinition::GetRuntimeClass(GetControlDefinition());
  return o && RuntimeObjectIsa(o, control);
}

// Refuses only a control whose pane counts as closed. Objects that are not controls, nil among
// them, pass, and so does a control without a pane, for instance before its pane is created.
bool ObjectTakesEvents(RuntimeObject* o) {
  if (!IsControlObject(o)) return true;
  SubPane* pane = AsControl(o)->pane;
  return !pane || !pane->CountsAsClosed();
}

namespace {
// The controls that heard Close, until their objects are freed.
std::unordered_set<const ControlObject*>& CloseHeard() {
  // Allocated once and never deleted, so the set can still be used by controls that are freed
  // while the program exits. It holds bare addresses and keeps no control alive.
  static auto* heard = new std::unordered_set<const ControlObject*>;
  return *heard;
}
}  // namespace

// Has to be called when the object is freed. Otherwise a new control placed at the same address
// would be taken for one that already heard Close, and its handler would never run.
void ForgetControlClose(ControlObject* c) { CloseHeard().erase(c); }

void FireControlClose(ControlObject* c) {
  // The control is recorded before its handler runs, so a handler that closes the same control
  // again ends here instead of recursing. A control without a handler is recorded as well.
  if (!CloseHeard().insert(c).second) return;
  // The cast fits the Close row of the event table, which has neither parameters nor a result; the
  // handler receives just the object.
  if (auto close = reinterpret_cast<void (*)(RuntimeObject*)>(
          GetEventHandler(&c->header, ControlEventHook(kControlClose))))
    close(&c->header);
}
