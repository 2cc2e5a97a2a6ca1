// The definitions of Window and ContainerControl, built from their descriptor
// tables. The order of every table is part of the interface with compiled code:
// mass-property blocks address properties by index (ContainerControl's continue
// after Window's 47), and events are fired by their number.
#include "windows/views/WindowClass.h"

#include <algorithm>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/views/WindowObjectEvents.h"

// The drag-and-drop members (windows/drag/), bound weakly: a program linked
// without those services reports their entry points as unavailable.
extern "C" {
// An unresolved weak function links with address zero, so a row in Window's method table may hold
// a null entry point; test the address before any direct call. C linkage carries no parameter
// types, so the linker can't notice if this signature drifts from its definition.
RuntimeObject* formNewDragItem(RuntimeObject*, int32_t, int32_t, int32_t, int32_t) __attribute__((weak));
void formAcceptTextDrop(RuntimeObject*) __attribute__((weak));
void formAcceptPictureDrop(RuntimeObject*) __attribute__((weak));
void formAcceptFileDrop(RuntimeObject*, stringStorage*) __attribute__((weak));
// Serves two rows of the method table, AcceptMacDataDrop and AcceptRawDataDrop, so a change of its
// parameters affects both.
void formAcceptMacDataDrop(RuntimeObject*, stringStorage*) __attribute__((weak));
}

namespace {

// Fills two neighbouring descriptor fields at once: the function's address and its name as text.
// ACCESSOR(boolGetter) becomes the address of boolGetter followed by "boolGetter". The cast drops
// the signature, so the compiler doesn't check that an accessor fits the type of its property.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Also two values, so that the fields after it stay in their places. In the setter's position it
// makes a property read-only, in the getter's position write-only.
#define NO_ACCESSOR nullptr, nullptr
// The byte offset of a member of WindowObject, stored as the row's parameter. The generic
// accessors (boolGetter, stringGetter, objGetter and the like) receive it as their second
// argument, which lets one function serve many fields. The accessor must match the member's type,
// as nothing checks it here.
#define FIELD(name) int32_t(offsetof(WindowObject, name))

// Marks a row kept under an older name. Such a row often sits beside its successor with the same
// accessors, as CloseBox does with CloseButton, so both names read and write the same state.
constexpr uint32_t kOldName = 0x8000;

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, function, ...) \
  (MethodDescriptor{name, result, parameters, count, function, FunctionRef(), kExtendsNone, __VA_ARGS__ + 0, 0})

// A required parameter: the optional mark, the fourth value, stays 0, and so does the default
// after it.
constexpr ParameterRecord Parameter(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }
// A parameter that the caller may leave out; value is then its default. It is an intptr_t whatever
// the declared type, so a boolean default is written as 0 or 1.
constexpr ParameterRecord Optional(const char* name, const TypeReference* type, intptr_t value) {
  return {name, type, 0, 1, value, 0};
}

// At namespace scope because two functions share it: GetContainerControlDefinition registers the
// table and ContainerFocusEventHandler reads the hooks from it. It can't be const, since the hooks
// start out null and are filled in later. Keep GotFocus first and LostFocus second; the lookup
// relies on these positions.
EventDescriptor gContainerEvents[] = {
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},
};

}  // namespace

void* ContainerFocusEventHandler(RuntimeObject* container, bool gotFocus) {
  // Row 0 is GotFocus and row 1 is LostFocus, so gotFocus == false selects index 1.
  const ObjectHook* hook = gContainerEvents[gotFocus ? 0 : 1].hook;
  // The hook is null as long as nothing has filled in the table's row; that case and a nil
  // container both give nil instead of reaching GetEventHandler.
  return hook && container ? GetEventHandler(container, hook) : nullptr;
}

// Builds the tables as function statics and hands them over in a ClassDescription. The method rows
// keep pointers to the parameter arrays, so those arrays must outlive the call and can't become
// plain locals.
ObjectDefinition* GetWindowDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // Types are named by the address of a constant and not through a definition getter. Window's own
  // tables can therefore mention Window without calling this function again while it is still
  // running.
  constexpr const TypeReference* window = &kWindowClass;
  constexpr const TypeReference* graphics = &kGraphicsClass;
  // The number after the accessors is the parameter that both of them receive. Shared accessors
  // use it as a selector: reading Height calls windowPosGetter(window, 3), and setting MaxWidth
  // calls windowMinMaxWidthHeightSetter(window, 2, value). The closing __vqf_ rows have no
  // accessors but still take up an index each. Inserting or removing a row moves the ones behind
  // it, and all of ContainerControl's indexes with them.
  static PropertyDescriptor properties[] = {
      {0, "Visible", boolean, ACCESSOR(WindowVisibleGetter), ACCESSOR(WindowVisibleSetter), 0, 0},
      {0, "Left", integer, ACCESSOR(windowPosGetter), ACCESSOR(windowPosSetter), 0, 0},
      {0, "Top", integer, ACCESSOR(windowPosGetter), ACCESSOR(windowPosSetter), 1, 0},
      {0, "Width", integer, ACCESSOR(windowPosGetter), ACCESSOR(windowPosSetter), 2, 0},
      {0, "Height", integer, ACCESSOR(windowPosGetter), ACCESSOR(windowPosSetter), 3, 0},
      {0, "Placement", integer, ACCESSOR(windowPlacementGetter), ACCESSOR(windowPlacementSetter), 0, 0},
      {0, "Title", text, ACCESSOR(windowTitleGetter), ACCESSOR(windowTitleSetter), 0, 0},
      {0, "FullScreen", boolean, ACCESSOR(windowFullScreenGetter), ACCESSOR(windowFullScreenSetter), 0, 0},
      {0, "MenuBarVisible", boolean, ACCESSOR(windowMenusVisibleGetter), ACCESSOR(windowMenusVisibleSetter), 0, 0},
      {kOldName, "CloseBox", boolean, ACCESSOR(windowCloseBoxGetter), ACCESSOR(windowCloseBoxSetter), 0, 0},
      {0, "CloseButton", boolean, ACCESSOR(windowCloseBoxGetter), ACCESSOR(windowCloseBoxSetter), 0, 0},
      {kOldName, "GrowIcon", boolean, ACCESSOR(windowGrowIconGetter), ACCESSOR(windowGrowIconSetter), 0, 0},
      {0, "Resizeable", boolean, ACCESSOR(windowGrowIconGetter), ACCESSOR(windowGrowIconSetter), 0, 0},
      {kOldName, "ZoomIcon", boolean, ACCESSOR(windowZoomIconGetter), ACCESSOR(windowZoomIconSetter), 0, 0},
      {0, "MaximizeButton", boolean, ACCESSOR(windowZoomIconGetter), ACCESSOR(windowZoomIconSetter), 0, 0},
      {0, "MinimizeButton", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(minimizeButton), 0},
      {0, "Frame", integer, ACCESSOR(windowFrameGetter), ACCESSOR(windowFrameSetter), 0, 0},
      {0x2, "Composite", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(composite), 0},
      {0, "LiveResize", boolean, ACCESSOR(windowLiveResizeGetter), ACCESSOR(windowLiveResizeSetter), 0, 0},
      {0, "Backdrop", &kPictureClass, ACCESSOR(windowBackdropGetter), ACCESSOR(windowBackdropSetter), 0,
       0},
      {0, "Graphics", graphics, ACCESSOR(windowGraphicsGetter), NO_ACCESSOR, 0, 0},
      {0, "HasBackColor", boolean, ACCESSOR(windowHasBackColorGetter), ACCESSOR(windowHasBackColorSetter), 0, 0},
      {0, "BackColor", BuiltinType(kTypeColor), ACCESSOR(windowBackColorGetter), ACCESSOR(windowBackColorSetter), 0,
       0},
      {0, "BalloonHelp", text, ACCESSOR(stringGetter), ACCESSOR(windowBalloonHelpSetter), FIELD(balloonHelp), 0},
      {0, "MinWidth", integer, ACCESSOR(windowMinMaxWidthHeightGetter), ACCESSOR(windowMinMaxWidthHeightSetter), 0,
       0},
      {0, "MinHeight", integer, ACCESSOR(windowMinMaxWidthHeightGetter), ACCESSOR(windowMinMaxWidthHeightSetter), 1,
       0},
      {0, "MaxWidth", integer, ACCESSOR(windowMinMaxWidthHeightGetter), ACCESSOR(windowMinMaxWidthHeightSetter), 2,
       0},
      {0, "MaxHeight", integer, ACCESSOR(windowMinMaxWidthHeightGetter), ACCESSOR(windowMinMaxWidthHeightSetter), 3,
       0},
      {0, "MacProcId", integer, ACCESSOR(intGetter), ACCESSOR(intSetter), FIELD(macProcId), 0},
      {0, "MouseCursor", &kMouseCursorClass, ACCESSOR(objGetter), ACCESSOR(formMouseCursorSetter),
       FIELD(mouseCursor), 0},
      {0, "ControlCount", integer, ACCESSOR(windowControlCountGetter), NO_ACCESSOR, 0, 0},
      {0, "FloaterProcess", text, ACCESSOR(stringGetter), ACCESSOR(stringSetter), FIELD(floaterProcess), 0},
      {0, "MouseX", integer, ACCESSOR(windowMouseXGetter), NO_ACCESSOR, 0, 0},
      {0, "MouseY", integer, ACCESSOR(windowMouseYGetter), NO_ACCESSOR, 0, 0},
      {kOldName, "MacWindowPtr", integer, ACCESSOR(windowWindowPtrGetter), NO_ACCESSOR, 0, 0},
      {kOldName, "WinHWND", integer, ACCESSOR(windowHWNDGetter), NO_ACCESSOR, 0, 0},
      {0, "Handle", integer, ACCESSOR(WindowHandleGetter), NO_ACCESSOR, 0, 0},
      {0x1, "DockItem", &kDockItemClass, ACCESSOR(WindowDockItemGetter), NO_ACCESSOR, 0, 0},
      {0, "MenuBar", &kMenuBarClass, ACCESSOR(WindowMenuBarGetter), ACCESSOR(WindowMenuBarSetter), 0, 0},
      {0, "Focus", &kRectControlClass, ACCESSOR(WindowFocusGetter), ACCESSOR(WindowFocusSetter), 0, 0},
      {0, "__vqf_mImp", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mControls", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mMenuHandlers", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mControlList", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mContentPane", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mInitialControlsCreated", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0, "__vqf_mFocusControl", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
  };
  // The default of facing, -1, is the value of the constant ShowWithinDefault below; change them
  // together.
  static ParameterRecord showWithin[] = {Parameter("parentWindow", window), Optional("facing", integer, -1)};
  static ParameterRecord parent[] = {Parameter("parentWindow", window)};
  // Refresh without an argument passes 1, so erasing the background is the default; RefreshRect
  // follows the same rule.
  static ParameterRecord erase[] = {Optional("eraseBackground", boolean, 1)};
  // Four required parameters and one optional, and the method row counts all five.
  static ParameterRecord eraseRect[] = {Parameter("x", integer), Parameter("y", integer), Parameter("width", integer),
                                        Parameter("height", integer), Optional("eraseBackground", boolean, 1)};
  // Used by NewDragItem. The array for _Move has the same shape but names its first two parameters
  // left and top, so the two aren't merged.
  static ParameterRecord rect[] = {Parameter("x", integer), Parameter("y", integer), Parameter("width", integer),
                                   Parameter("height", integer)};
  // Shared by AcceptFileDrop, AcceptMacDataDrop and AcceptRawDataDrop.
  static ParameterRecord type[] = {Parameter("type", text)};
  static ParameterRecord index[] = {Parameter("Index", integer)};
  // _asActive defaults to 0, so a caller must ask explicitly for the active look. ContainerControl
  // repeats this array for its own DrawInto row.
  static ParameterRecord drawInto[] = {Parameter("g", graphics), Parameter("x", integer), Parameter("y", integer),
                                       Optional("_asActive", boolean, 0)};
  static ParameterRecord drawBackground[] = {Parameter("g", graphics),       Parameter("x", integer),
                                             Parameter("y", integer),        Parameter("width", integer),
                                             Parameter("height", integer),   Parameter("srcLeft", integer),
                                             Parameter("srcTop", integer)};
  static ParameterRecord addControl[] = {Parameter("name", text), Parameter("obj", &kObjectClass)};
  // The handler is declared as a plain pointer, matching the void* of WindowAddMenuHandler; its
  // signature is not described here.
  static ParameterRecord addMenuHandler[] = {Parameter("name", text), Parameter("handler", BuiltinType(kTypePtr))};
  // Takes a class and not an instance, which WindowAllocateObject receives as a RuntimeClass*. The
  // method's declared result is the general Object type, whatever class is passed.
  static ParameterRecord newObject[] = {Parameter("classToCreate", BuiltinType(kTypeClass))};
  static ParameterRecord move[] = {Parameter("left", integer), Parameter("top", integer), Parameter("width", integer),
                                   Parameter("height", integer)};
  // Each row gives name, result type (null for none), parameter array, parameter count and
  // function. The count must equal the array's length, optional parameters included, because the
  // array is stored as a bare pointer and the static_assert below checks only the number of rows.
  // A row without a last argument gets flags 0 through the macro's "+ 0"; AcceptMacDataDrop passes
  // kOldName there. The row named Window is the constructor.
  static MethodDescriptor methods[] = {
      METHOD("Show", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeShowWindow)),
      METHOD("ShowWithin", nullptr, showWithin, 2, VQ_FUNCTION_REF(RuntimeShowWithinWindow)),
      METHOD("ShowModalWithin", nullptr, parent, 1, VQ_FUNCTION_REF(RuntimeShowModalWithinWindow)),
      METHOD("Hide", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeHideWindow)),
      METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeCloseWindow)),
      METHOD("Refresh", nullptr, erase, 1, VQ_FUNCTION_REF(formRefresh)),
      METHOD("RefreshRect", nullptr, eraseRect, 5, VQ_FUNCTION_REF(formRefreshRect)),
      METHOD("ShowModal", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeShowModal)),
      METHOD("NewDragItem", &kDragItemClass, rect, 4, VQ_FUNCTION_REF(formNewDragItem)),
      METHOD("AcceptTextDrop", nullptr, nullptr, 0, VQ_FUNCTION_REF(formAcceptTextDrop)),
      METHOD("AcceptPictureDrop", nullptr, nullptr, 0, VQ_FUNCTION_REF(formAcceptPictureDrop)),
      METHOD("AcceptFileDrop", nullptr, type, 1, VQ_FUNCTION_REF(formAcceptFileDrop)),
      METHOD("AcceptMacDataDrop", nullptr, type, 1, VQ_FUNCTION_REF(formAcceptMacDataDrop), kOldName),
      METHOD("AcceptRawDataDrop", nullptr, type, 1, VQ_FUNCTION_REF(formAcceptMacDataDrop)),
      METHOD("Control", &kControlClass, index, 1, VQ_FUNCTION_REF(windowControl)),
      METHOD("SetFocus", nullptr, nullptr, 0, VQ_FUNCTION_REF(formSetFocus)),
      METHOD("DrawInto", nullptr, drawInto, 4, VQ_FUNCTION_REF(formDrawInto)),
      METHOD("_DrawBackground", nullptr, drawBackground, 7, VQ_FUNCTION_REF(formDrawBackground)),
      METHOD("UpdateNow", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowForceUpdateFrontBuffer)),
      METHOD("_AddControl", nullptr, addControl, 2, VQ_FUNCTION_REF(WindowAddControl)),
      METHOD("_AddMenuHandler", nullptr, addMenuHandler, 2, VQ_FUNCTION_REF(WindowAddMenuHandler)),
      METHOD("Window", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowDefaultConstructor)),
      METHOD("Operator_Convert", BuiltinType(kTypeWindowPtr), nullptr, 0, VQ_FUNCTION_REF(WindowToWindowPtr)),
      METHOD("__New", &kObjectClass, newObject, 1, VQ_FUNCTION_REF(WindowAllocateObject)),
      METHOD("_Move", nullptr, move, 4, VQ_FUNCTION_REF(WindowMove)),
      METHOD("Maximize", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowMaximize)),
      METHOD("Minimize", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowMinimize)),
      METHOD("Restore", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowRestore)),
  };
  // Values are written as text, even the negative one. They are unique only within a group:
  // PlacementDefault and PlacementDrawerTopLeft are both "0", so a stored number can't be turned
  // back into a name without knowing which group applies.
  static ConstantDescriptor constants[] = {
      {0, "FrameTypeDocument", 1, "0"},        {0, "FrameTypeMovableModal", 1, "1"},
      {0, "FrameTypeModal", 1, "2"},           {0, "FrameTypeFloating", 1, "3"},
      {0, "FrameTypePlain", 1, "4"},           {0, "FrameTypeShadowed", 1, "5"},
      {0, "FrameTypeRounded", 1, "6"},         {0, "FrameTypeGlobalFloating", 1, "7"},
      {0, "FrameTypeSheet", 1, "8"},           {0, "FrameTypeMetal", 1, "9"},
      {0, "FrameTypeDrawer", 1, "10"},         {0, "FrameTypeModelessDialog", 1, "11"},
      {0, "PlacementDefault", 1, "0"},         {0, "PlacementParent", 1, "1"},
      {0, "PlacementMainScreen", 1, "2"},      {0, "PlacementParentScreen", 1, "3"},
      {0, "PlacementStagger", 1, "4"},         {0, "PlacementDrawerTopLeft", 1, "0"},
      {0, "PlacementDrawerCenter", 1, "1"},    {0, "PlacementDrawerBottomRight", 1, "2"},
      {0, "ShowWithinDefault", 1, "-1"},       {0, "ShowWithinTop", 1, "0"},
      {0, "ShowWithinBottom", 1, "1"},         {0, "ShowWithinRight", 1, "2"},
      {0, "ShowWithinLeft", 1, "3"},
  };
  // Stops the build when a row is added or lost, for instance when Window's properties become 48
  // while ContainerControl's indexes still count from 47. It doesn't notice two rows that have
  // changed places.
  static_assert(CountOf(properties) == 47 && CountOf(methods) == 28 && CountOf(constants) == 25, "Window tables");
  // Everything not assigned below keeps its empty value; Window, for one, sets no superGetter.
  ClassDescription description = {};
  description.className = "Window";
  description.flags = kDescriptorConsole;
  // Takes the larger of the two sizes: an instance never gets smaller than kWindowInstanceSize,
  // and it grows with WindowObject if that struct becomes bigger. The cast is needed because
  // std::max wants both arguments of one type.
  description.objectSize = std::max(kWindowInstanceSize, int32_t(sizeof(WindowObject)));
  // The initializer and finalizer belong to the class description and are separate from the
  // constructor, WindowDefaultConstructor, which is an ordinary row of the method table.
  description.initializer = VQ_FUNCTION_REF(RuntimeCreateWindow);
  description.finalizer = VQ_FUNCTION_REF(RuntimeViewDestructor);
  SetMemberTables(description, properties, methods, constants);
  // Window's events come from a table defined elsewhere. It arrives without its length, so the
  // count has to be set beside it and must agree with that table.
  description.events = WindowEventDescriptors();
  description.eventCount = kWindowEventCount;
  return DefineBuiltinClass(definition, description);
}

// Describes a container as a subclass of Window. It adds the embedding members and lists a number
// of Window's members again with flags of its own.
ObjectDefinition* GetContainerControlDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* rectControl = &kRectControlClass;
  constexpr const TypeReference* window = &kWindowClass;
  // Flags for rows that repeat a property of Window. The second is the first with kOldName added:
  // 0x14040 + 0x8000 = 0x1C040. Composite and DockItem spell theirs out below because they also
  // carry the low bit of their Window rows: 0x14042 and 0x14041.
  constexpr uint32_t kRedeclared = 0x14040, kRedeclaredOld = 0x1C040;
  // The first 17 rows have accessors of their own. For the pass-through ones the number is an
  // offset into the embedding control, not into WindowObject, which is why FIELD isn't used:
  // reading LockTop calls eWindowBoolPassThroughGetter(container, 79). These literals must follow
  // the control's layout, and the compiler can't check them. The remaining rows repeat Window's
  // properties without accessors, yet each still takes an index. Repeated names must match
  // Window's spelling and type.
  static PropertyDescriptor properties[] = {
      {0x40, "InitialParent", text, NO_ACCESSOR, ACCESSOR(eWindowInitialParentSetter), 0, 0},
      {0x41, "TabPanelIndex", integer, ACCESSOR(eWindowIntPassThroughGetter), ACCESSOR(eWindowTabPanelIndexSetter), 68,
       0},
      {0x1, "Parent", rectControl, ACCESSOR(eWindowParentGetter), ACCESSOR(eWindowParentSetter), 0, 0},
      {0x1, "Window", window, ACCESSOR(eWindowContainingWindowGettter), NO_ACCESSOR, 0, 0},
      {0x41, "_Control", rectControl, ACCESSOR(eWindowControlGetter), NO_ACCESSOR, 0, 0},
      {0, "LockLeft", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 78, 0},
      {0, "LockTop", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 79, 0},
      {0, "LockRight", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 80, 0},
      {0, "LockBottom", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 81,
       0},
      {0, "Enabled", boolean, ACCESSOR(eWindowEnabledGetter), ACCESSOR(eWindowEnabledSetter), 73, 0},
      {0, "AutoDeactivate", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowAutoDeactivateSetter), 74,
       0},
      {0, "AcceptFocus", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 136,
       0},
      {0, "AcceptTabs", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 137,
       0},
      {0, "UseFocusRing", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter), 138,
       0},
      {0, "HelpTag", text, ACCESSOR(eWindowStringPassThroughGetter), ACCESSOR(eWindowHelpTagSetter), 112, 0},
      {0, "DisabledBalloonHelp", text, ACCESSOR(eWindowStringPassThroughGetter),
       ACCESSOR(eWindowDisabledBalloonHelpSetter), 108, 0},
      {0, "EraseBackground", boolean, ACCESSOR(eWindowBoolPassThroughGetter), ACCESSOR(eWindowBoolPassThroughSetter),
       139, 0},
      {kRedeclared, "Placement", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "Title", text, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "FullScreen", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "MenuBarVisible", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclaredOld, "CloseBox", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "CloseButton", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclaredOld, "GrowIcon", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "Resizeable", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclaredOld, "ZoomIcon", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "MaximizeButton", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "MinimizeButton", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "Frame", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0x14042, "Composite", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "LiveResize", boolean, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "MacProcId", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "FloaterProcess", text, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclaredOld, "MacWindowPtr", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclaredOld, "WinHWND", integer, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {0x14041, "DockItem", &kDockItemClass, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
      {kRedeclared, "MenuBar", &kMenuBarClass, NO_ACCESSOR, NO_ACCESSOR, 0, 0},
  };
  // Left and top default to 0, width and height to -1. As -1 is no real size, EmbedWithin can tell
  // an omitted size from an explicit 0.
  static ParameterRecord withinWindow[] = {Parameter("containingWindow", window), Optional("left", integer, 0),
                                           Optional("top", integer, 0), Optional("width", integer, -1),
                                           Optional("height", integer, -1)};
  // Differs from withinWindow only in the first parameter, whose type is what separates the two
  // EmbedWithin overloads.
  static ParameterRecord withinControl[] = {Parameter("containingControl", rectControl), Optional("left", integer, 0),
                                            Optional("top", integer, 0), Optional("width", integer, -1),
                                            Optional("height", integer, -1)};
  // The page is required and comes before the optional position, which makes six parameters where
  // the other two embedding methods have five.
  static ParameterRecord withinPanel[] = {Parameter("containingPanel", &kPagePanelClass),
                                          Parameter("page", integer),
                                          Optional("left", integer, 0),
                                          Optional("top", integer, 0),
                                          Optional("width", integer, -1),
                                          Optional("height", integer, -1)};
  // Repeated from GetWindowDefinition, whose arrays are local to that function. Keep names, order
  // and defaults equal to those there, since both sets describe the same entry points.
  static ParameterRecord showWithin[] = {Parameter("parentWindow", window), Optional("facing", integer, -1)};
  static ParameterRecord parent[] = {Parameter("parentWindow", window)};
  static ParameterRecord drawInto[] = {Parameter("g", &kGraphicsClass), Parameter("x", integer),
                                       Parameter("y", integer), Optional("_asActive", boolean, 0)};
  // The method counterpart of kRedeclared: the same bits without 0x40.
  constexpr uint32_t kInherited = 0x14000;
  // The first three rows are the container's own; two share the name EmbedWithin but lead to
  // different functions. The rows with kInherited point to the same functions as Window's rows, so
  // they change a member's flags and not its behaviour. If Window binds one of these names to
  // another function, change it here too.
  static MethodDescriptor methods[] = {
      METHOD("EmbedWithin", nullptr, withinWindow, 5, VQ_FUNCTION_REF(EmbedWithin)),
      METHOD("EmbedWithin", nullptr, withinControl, 5, VQ_FUNCTION_REF(EmbedWithinControl)),
      METHOD("EmbedWithinPanel", nullptr, withinPanel, 6, VQ_FUNCTION_REF(EmbedWithinPanel)),
      METHOD("Show", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeShowWindow), kInherited),
      METHOD("ShowWithin", nullptr, showWithin, 2, VQ_FUNCTION_REF(RuntimeShowWithinWindow), kInherited),
      METHOD("ShowModalWithin", nullptr, parent, 1, VQ_FUNCTION_REF(RuntimeShowModalWithinWindow), kInherited),
      METHOD("Hide", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeHideWindow), kInherited),
      METHOD("Maximize", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowMaximize), kInherited),
      METHOD("Minimize", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowMinimize), kInherited),
      METHOD("Restore", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowRestore), kInherited),
      METHOD("DrawInto", nullptr, drawInto, 4, VQ_FUNCTION_REF(formDrawInto), kInherited),
      METHOD("UpdateNow", nullptr, nullptr, 0, VQ_FUNCTION_REF(WindowForceUpdateFrontBuffer), kInherited),
  };
  // Guards the row counts as in Window's definition; these 37 properties are numbered after
  // Window's 47.
  static_assert(CountOf(properties) == 37 && CountOf(methods) == 12, "ContainerControl tables");
  ClassDescription description = {};
  description.className = "ContainerControl";
  // The getter is stored and not called, so this function doesn't itself need Window to be defined
  // first.
  description.superGetter = GetWindowDefinition;
  description.flags = kDescriptorConsole | kDescriptorSecondTarget;
  // The same size as for Window: a container is a WindowObject too and adds no fields, which is
  // why functions that use AsWindowObject can take either.
  description.objectSize = std::max(kWindowInstanceSize, int32_t(sizeof(WindowObject)));
  // The fourth table here holds events, where Window passes constants. It must be gContainerEvents
  // itself: ContainerFocusEventHandler reads the hooks from that array, and with a copy registered
  // it would keep finding null.
  SetMemberTables(description, properties, methods, gContainerEvents);
  return DefineBuiltinClass(definition, description);
}

#undef ACCESSOR
#undef NO_ACCESSOR
#undef FIELD

// Nil is not a window, so the answer for it is false and callers needn't test first.
bool IsWindowObject(RuntimeObject* o) {
  // Looked up once, on the first call, and then kept. This happens before the nil test, so even a
  // first call with nil defines the class.
  static RuntimeClass* window = ObjectDefinition::GetRuntimeClass(GetWindowDefinition());
  return o && RuntimeObjectIsa(o, window);
}

// Works like IsWindowObject but against the subclass, so a plain window gives false.
bool IsContainerControl(RuntimeObject* o) {
  static RuntimeClass* container = ObjectDefinition::GetRuntimeClass(GetContainerControlDefinition());
  return o && RuntimeObjectIsa(o, container);
}

// The object must be a window or container: only nil is checked, not the class.
RuntimeObject* EmbeddingControlOf(RuntimeObject* window) {
  if (!window) return nullptr;
  WindowObject* w = AsWindowObject(window);
  // A native window of its own (imp) takes precedence, even if an embedding control is set.
  // Without one the field is returned as it is, so the result is nil for a container not yet
  // embedded. No reference is added here; a caller that keeps the control must take its own.
  return w->imp ? nullptr : w->embeddedWindowControl;
}
